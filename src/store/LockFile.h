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
// see it as a live lock. Where the file system has no file locks to give (or emulates them so that
// a descriptor must be open for writing), the lock is had by making its file exclusively and judged
// by its owner, as QLockFile does there. What stands at the name is judged before anything is taken
// or removed: only a lock held by a process, or whose owner runs on this machine in this boot as
// this program (another process than this one), or lies on another machine, keeps the lock from
// being taken. A lock that names a dead owner, or no owner at all once it is old enough for its
// maker to have written one, is removed, but only while the name still holds the very file that was
// judged and (where file locks are had) this process holds that file's lock: a lock made anew beside
// it by another starting copy is never the one removed, and a copy that finds its own new file so
// removed does not take the lock.
class LockFile {
 public:
  explicit LockFile(QString path);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  enum class Outcome {
    Taken,
    Held,          // a live owner on this machine holds it (see owner())
    HeldElsewhere, // its owner is on another machine (see owner()), whose running cannot be told from here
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
    QString host, machine;
    // Its machine as the player is told it: by its host name, else by its id.
    QString machineName() const;
  };
  const Owner& owner() const { return owner_; }

 private:
  enum class Seen;
  Seen look(int* fd, struct stat* st);
  bool make();
  // Whether the name still leads to the file this made.
  bool namesMade() const;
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
