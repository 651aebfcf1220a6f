#pragma once
#include <QObject>
#include <functional>
#include <memory>

class QLocalServer;

namespace velmora {

class LockFile;

// Keeps the program to one running copy per key (the data folder). The first copy holds a
// lock file and listens on a local socket; a second copy finds the lock, asks the first to come
// forward and ends.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The lock file lies in `lockFolder` (the data folder the copy works on), or else in the
  // runtime folder. The local socket that wakes the first copy is found through the runtime folder.
  explicit SingleInstance(const QString& key, const QString& lockFolder = QString(), QObject* parent = nullptr);

  // The key of a copy on `folder` (which exists), whoever runs it: the folder is named by its
  // canonical path, so a copy that reaches it through a symbolic link or another spelling gets the
  // same key.
  static QString keyForDataFolder(const QString& folder);
  ~SingleInstance() override;

  // Alone: this is the only running copy, and it now holds the lock. AnotherCopy: a running copy
  // of this machine holds it (its file lock is held, or its owner runs here as this program); a
  // lock left by a run that ended is removed, or else told as CannotLock. CannotLock: no lock file
  // can be made in the lock's folder (it cannot be written, the disk is full), or what stands at
  // the lock's name is no copy's lock and cannot be removed (a folder, a file the program may not
  // remove), or the lock is of another machine, whose copy cannot be told running or not from
  // here; `why` then names it and the cause, in the player's words.
  enum class Start { Alone, AnotherCopy, CannotLock };
  Start acquire(QString* why = nullptr);

  // Asks the running copy to bring its window to the front. Returns whether it answered.
  bool signalRunningCopy();

  // Called in the first copy when a later one asked it to come forward.
  void onActivationRequest(std::function<void()> handler) { handler_ = std::move(handler); }

 private:
  QString key_;
  std::unique_ptr<LockFile> lock_;
  QLocalServer* server_ = nullptr;
  std::function<void()> handler_;
  QString lockFolder_;
};

}  // namespace velmora
