#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

#include "store/FileAccess.h"

namespace velmora {

// A lock file in QLockFile's format (owner's PID, program, host, machine and boot on lines of their
// own; the file held by flock while it is taken), so that QSettings in other processes and the
// program's older copies, which lock the same names with QLockFile, keep out while it is held and
// see it as a live lock. What stands at the name is judged before anything is taken or removed:
// only a lock held by a process, or whose owner runs on this host as this program, or lies on
// another host, keeps the lock from being taken. A lock that names a dead owner, or no owner at
// all once a copy still writing its owner would have done so, is removed, but only while the name
// still holds the very file that was judged and this process holds that file's lock: a lock made
// anew beside it by another starting copy is never the one removed.
class LockFile {
 public:
  explicit LockFile(QString path);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  enum class Outcome {
    Taken,
    Held,          // a live owner holds it (see owner())
    NotALockFile,  // a folder, a pipe, a link, a device stands at the name
    CannotMake,    // no lock file could be made, or the name not looked at (error())
    CannotRemove,  // a lock no one holds that could not be removed (error())
  };
  // How long to wait: `graceMs`, the age under which a lock with no owner to read is left to a
  // copy that may be writing its owner right now; `heldMs`, how long a live owner is waited for.
  struct Wait {
    qint64 graceMs;
    qint64 heldMs;
  };
  // Takes the lock; `why` gets the cause of any other outcome, in the player's words, naming the lock.
  Outcome take(const Wait& wait, QString* why = nullptr);
  void unlock();
  bool isTaken() const { return fd_ >= 0; }

  const QString& path() const { return path_; }
  int error() const { return error_; }
  // The owner of a lock found held, as its file names it (pid 0: none readable).
  struct Owner {
    qint64 pid = 0;
    QString host;
  };
  const Owner& owner() const { return owner_; }

 private:
  enum class Seen;
  Seen look(int* fd, struct stat* st);
  bool make();
  enum class Removal { Removed, Busy, Changed, Failed };
  Removal removeJudged(int fd, const struct stat& judged);

  QString path_;
  QByteArray name_;
  std::optional<HeldFolder> folder_;
  int fd_ = -1;
  struct stat made_ {};
  int error_ = 0;
  Owner owner_;
};

}  // namespace velmora
