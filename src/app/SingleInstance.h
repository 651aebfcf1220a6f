#pragma once
#include <QObject>
#include <functional>
#include <memory>

class QLocalServer;

namespace velmora {

class LockFile;

// Keeps the program to one running copy per data folder. The first copy holds a lock file of a
// name fixed inside the folder, so that every copy on the folder meets it, whatever path leads it
// there (a link, a bind mount, another spelling where case is ignored), and listens on a local
// socket named by the folder's device and inode; a second copy finds the lock, asks the first to
// come forward and ends. The lock names earlier builds used are looked at too: a copy of such a
// build holding one of them runs on this folder; and the last build's name is held as well.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The lock's name in the data folder.
  static inline const QString kLockName = QStringLiteral(".velmora.lock");

  // Alone: this is the only running copy, and it now holds the lock. AnotherCopy: a running copy
  // of this machine holds it, or a lock of an earlier build on the folder (its file lock is held,
  // or its owner runs here as this program); a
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
  QString folder_;
  std::unique_ptr<LockFile> lock_;
  // Taken too under the name the last build gives the lock, which is all a copy of it looks at.
  std::unique_ptr<LockFile> lastBuildsLock_;
  QLocalServer* server_ = nullptr;
  // The local socket of the running copy found (a copy of an earlier build listens on its own).
  QString runningServer_;
  std::function<void()> handler_;
};

}  // namespace velmora
