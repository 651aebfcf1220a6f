#include "store/LockFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmora {

namespace {
// The file name of the program a process runs, as QLockFile writes and compares it; empty where
// it cannot be read.
QString programOf(qint64 pid) {
  const QByteArray proc = "/proc/" + QByteArray::number(pid);
  char target[4096];
  const ssize_t n = ::readlink((proc + "/exe").constData(), target, sizeof target - 1);
  if (n > 0) {
    QString exe = QFile::decodeName(QByteArray(target, n));
    // A program replaced on disk while it runs (an update) is still the program.
    if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
    return QFileInfo(exe).fileName();
  }
  QFile cmdline(QFile::decodeName(proc + "/cmdline"));
  if (!cmdline.open(QIODevice::ReadOnly)) return {};
  return QFileInfo(QFile::decodeName(cmdline.read(4096).split('\0').value(0))).fileName();
}

// Whether the process `pid` of this host runs, as this program, for this user: the only owner
// whose lock, unheld, still counts as taken. One whose program cannot be read is taken as running.
bool runsAsThisProgram(qint64 pid) {
  if (pid == QCoreApplication::applicationPid()) return true;
  if (pid > INT32_MAX || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)) return false;
  struct stat st {};
  if (::stat(("/proc/" + QByteArray::number(pid)).constData(), &st) != 0) return errno != ENOENT;
  if (st.st_uid != ::geteuid()) return false;
  const QString program = programOf(pid);
  return program.isEmpty() || program == programOf(QCoreApplication::applicationPid());
}

// What a lock file says of its owner, read as QLockFile reads it.
struct Written {
  bool ok = false;
  qint64 pid = 0;
  QString host;
  QByteArray machine, boot;
};
Written ownerIn(const QByteArray& bytes) {
  const QList<QByteArray> lines = bytes.split('\n');
  Written owner;
  if (lines.size() < 3) return owner;
  owner.pid = lines[0].toLongLong(&owner.ok);
  owner.ok = owner.ok && owner.pid > 0;
  owner.host = QString::fromUtf8(lines[2]);
  owner.machine = lines.value(3);
  owner.boot = lines.value(4);
  return owner;
}

QByteArray ownContents() {
  return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
         programOf(QCoreApplication::applicationPid()).toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
         '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

qint64 ageMs(const struct stat& st) {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const qint64 ms = (qint64(now.tv_sec) - st.st_mtim.tv_sec) * 1000 + (now.tv_nsec - st.st_mtim.tv_nsec) / 1000000;
  return std::llabs(ms);
}
}  // namespace

enum class LockFile::Seen { Free, NotALock, Unseen, Changed, Held, Dead, Ownerless };

LockFile::LockFile(QString path) : path_(std::move(path)), name_(QFile::encodeName(QFileInfo(path_).fileName())) {}

LockFile::~LockFile() { unlock(); }

void LockFile::unlock() {
  if (fd_ < 0) return;
  // Removed before its file lock is let go, and only while the name is still this lock: no one
  // else removes a held lock, so nothing can take the name in between.
  struct stat now {};
  if (::fstatat(folder_->descriptor(), name_.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, made_))
    ::unlinkat(folder_->descriptor(), name_.constData(), 0);
  ::close(fd_);
  fd_ = -1;
}

LockFile::Seen LockFile::look(int* fd, struct stat* st) {
  const Standing at = standingAt(folder_->descriptor(), name_);
  switch (at.kind) {
    case Standing::Kind::Nothing: return Seen::Free;
    case Standing::Kind::File: break;
    case Standing::Kind::Unseen: error_ = at.error; return Seen::Unseen;
    default: return Seen::NotALock;
  }
  // Never waiting on what took the name since the look: the judgement below concerns this open file.
  *fd = ::openat(folder_->descriptor(), name_.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return Seen::Changed;
    error_ = errno;
    return Seen::Unseen;
  }
  if (::fstat(*fd, st) != 0 || !S_ISREG(st->st_mode) || !sameFile(*st, at.st)) return Seen::Changed;
  char bytes[4096];
  const ssize_t n = ::pread(*fd, bytes, sizeof bytes, 0);
  const Written owner = ownerIn(n > 0 ? QByteArray(bytes, int(n)) : QByteArray());
  owner_ = owner.ok ? LockFile::Owner{owner.pid, owner.host} : LockFile::Owner{};
  // A file system without file locks leaves the owner alone to tell.
  if (::flock(*fd, LOCK_SH | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Seen::Held;
  } else {
    ::flock(*fd, LOCK_UN);
  }
  if (!owner.ok) return Seen::Ownerless;
  // On another host its running cannot be told from here, as QLockFile has it.
  if (!owner.host.isEmpty() && owner.host != QSysInfo::machineHostName()) return Seen::Held;
  // Of this machine before its last start: no process of it runs.
  if (owner.machine == QSysInfo::machineUniqueId() && !owner.boot.isEmpty() && owner.boot != QSysInfo::bootUniqueId())
    return Seen::Dead;
  return runsAsThisProgram(owner.pid) ? Seen::Held : Seen::Dead;
}

bool LockFile::make() {
  const int fd = ::openat(folder_->descriptor(), name_.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  // Its file lock before its owner: a copy looking at it meanwhile finds it held, or young. A
  // look holds it shared for a moment only.
  bool locked = false;
  for (int tries = 0; tries < 100 && !(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0); ++tries) ::usleep(1000);
  const bool ok = locked && ::fstat(fd, &made_) == 0 && writeFully(fd, ownContents());
  if (ok) {
    // On the disk, as QLockFile has it: the owner of a lock left by a crash stays readable.
    ::fdatasync(fd);
    fd_ = fd;
    return true;
  }
  error_ = locked ? errno : EWOULDBLOCK;
  if (locked) {
    struct stat now {};
    if (::fstatat(folder_->descriptor(), name_.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, made_))
      ::unlinkat(folder_->descriptor(), name_.constData(), 0);
  }
  ::close(fd);
  return false;
}

LockFile::Removal LockFile::removeJudged(int fd, const struct stat& judged) {
  // Held by this process alone, the file cannot be removed by anyone else meanwhile (every remover
  // holds it first), nor a new lock made at the name while it stands there.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Removal::Busy;
    error_ = errno;
    return Removal::Failed;
  }
  struct stat now {};
  if (::fstatat(folder_->descriptor(), name_.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(now, judged))
    return Removal::Changed;
  if (::unlinkat(folder_->descriptor(), name_.constData(), 0) == 0) return Removal::Removed;
  error_ = errno;
  return errno == ENOENT ? Removal::Changed : Removal::Failed;
}

LockFile::Outcome LockFile::take(const Wait& wait, QString* why) {
  const QString named = QDir::toNativeSeparators(path_);
  const auto told = [&](Outcome outcome) {
    if (!why) return outcome;
    switch (outcome) {
      case Outcome::Taken: break;
      case Outcome::Held:
        *why = !owner_.pid ? QStringLiteral("锁文件 %1 正被另一个程序占用").arg(named)
               : owner_.host.isEmpty() || owner_.host == QSysInfo::machineHostName()
                   ? QStringLiteral("锁文件 %1 正被另一个程序（进程 %2）占用").arg(named).arg(owner_.pid)
                   : QStringLiteral("锁文件 %1 正被另一台电脑（%2）上的程序占用").arg(named, owner_.host);
        break;
      case Outcome::NotALockFile:
        *why = QStringLiteral("%1 不是普通文件：那里只能是一个锁文件或者什么也没有").arg(named);
        break;
      case Outcome::CannotMake:
        *why = QStringLiteral("无法建立锁文件 %1：%2").arg(named, systemCause(error_));
        break;
      case Outcome::CannotRemove:
        *why = QStringLiteral("锁文件 %1 不属于任何正在运行的程序，但无法删除它：%2").arg(named, systemCause(error_));
        break;
    }
    return outcome;
  };
  if (fd_ >= 0) return Outcome::Taken;
  error_ = 0;
  owner_ = {};
  if (!folder_) {
    const QString folder = QFileInfo(path_).absolutePath();
    QString refused;
    folder_ = HeldFolder::open(folder, &refused, path_);
    if (!folder_) {
      struct stat st {};
      error_ = ::stat(QFile::encodeName(folder).constData(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
      if (!error_ && why) *why = refused;
      return error_ ? told(Outcome::CannotMake) : Outcome::CannotMake;
    }
  }
  // Removals that meet other copies doing the same end soon: past this, the lock counts as held.
  const qint64 bound = std::max(wait.graceMs, wait.heldMs) + 200;
  QElapsedTimer watched;
  watched.start();
  while (true) {
    int fd = -1;
    struct stat st {};
    const Seen seen = look(&fd, &st);
    bool held = false;
    Removal removal = Removal::Changed;
    switch (seen) {
      case Seen::Free:
        if (make()) return Outcome::Taken;
        // Made by another copy in between, or being judged by one right now: looked at again.
        if (error_ != EEXIST && error_ != EWOULDBLOCK) return told(Outcome::CannotMake);
        break;
      case Seen::NotALock: return told(Outcome::NotALockFile);
      case Seen::Unseen: ::close(fd); return told(Outcome::CannotMake);
      case Seen::Changed: break;
      case Seen::Held: held = true; break;
      case Seen::Ownerless:
        // A copy may be writing its owner into a lock it has just made.
        if (ageMs(st) < wait.graceMs && watched.elapsed() < wait.graceMs) break;
        [[fallthrough]];
      case Seen::Dead:
        removal = removeJudged(fd, st);
        // Held for a moment by another copy that looks at it or removes it.
        held = removal == Removal::Busy;
        break;
    }
    if (fd >= 0) ::close(fd);
    if (removal == Removal::Removed) continue;
    if (removal == Removal::Failed) return told(Outcome::CannotRemove);
    if (held && watched.elapsed() >= wait.heldMs) return told(Outcome::Held);
    if (watched.elapsed() >= bound) return told(Outcome::Held);
    QThread::msleep(held ? 10 : 5);
  }
}

}  // namespace velmora
