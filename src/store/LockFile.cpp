#include "store/LockFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include "domain/OutsideText.h"
#include "store/SystemCalls.h"

namespace velmora {

namespace {

// The file name of the program a process runs, as QLockFile writes and compares it; empty where
// it cannot be read.
QString programOf(qint64 pid) {
  const QByteArray proc = "/proc/" + QByteArray::number(pid);
  char target[4096];
  const ssize_t n = systemCalls().readlink((proc + "/exe").constData(), target, sizeof target - 1);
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

// Whether the process `pid` of this machine, not this one, runs as this program for this user: the
// only owner whose lock, its file lock free, still counts as taken. A process that has ended and
// waits to be reaped (a zombie) has no program to read, nor has a kernel thread: neither holds it.
bool runsAsThisProgram(qint64 pid) {
  if (pid == QCoreApplication::applicationPid() || pid > INT32_MAX) return false;
  if (systemCalls().kill(pid_t(pid), 0) != 0 && errno == ESRCH) return false;
  struct stat st {};
  if (statPath(("/proc/" + QByteArray::number(pid)).constData(), &st) != 0 || st.st_uid != ::geteuid()) return false;
  const QString program = programOf(pid);
  return !program.isEmpty() && program == programOf(QCoreApplication::applicationPid());
}

// The PID namespace of the process whose /proc folder is `proc`, as the system names it
// ("pid:[inode]"); empty where it cannot be read.
QByteArray pidSpaceOf(const QByteArray& proc) {
  char target[64];
  const ssize_t n = systemCalls().readlink((proc + "/ns/pid").constData(), target, sizeof target);
  return n > 0 ? QByteArray(target, int(n)) : QByteArray();
}
const QByteArray& ownPidSpace() {
  static const QByteArray space = pidSpaceOf("/proc/self");
  return space;
}

// Whether the owner `pid` of a lock written in the PID namespace `space` (not this process's) runs
// as this program: where that namespace's processes are seen from here (it lies beneath this one,
// or this is the system's first, which sees them all), the one with that PID there tells; where
// they cannot be seen, nothing tells it ended, and it counts as running.
bool runsInItsPidSpace(const QByteArray& space, qint64 pid) {
  // The system's first PID namespace has this fixed inode.
  bool seen = ownPidSpace() == "pid:[4026531836]";
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 here = entry.toLongLong(&number);
    const QByteArray proc = "/proc/" + entry.toLatin1();
    if (!number || pidSpaceOf(proc) != space) continue;
    seen = true;
    QFile status(QFile::decodeName(proc + "/status"));
    if (!status.open(QIODevice::ReadOnly)) continue;
    // Its PID in each namespace from this one's down to its own.
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("NSpid:") && line.simplified().split(' ').last().toLongLong() == pid)
        return runsAsThisProgram(here);
    }
  }
  return !seen;
}

// The lock files this process holds. Where file locks are not to be had, a lock naming this very
// process is its own only when it is one of these: else it was written by an earlier run that had
// the same PID (in a fresh process namespace, which starts every run at the same small PID).
std::mutex heldMutex;
std::vector<std::pair<dev_t, ino_t>> heldFiles;
bool heldHere(const struct stat& st) {
  const std::lock_guard<std::mutex> guard(heldMutex);
  return std::find(heldFiles.begin(), heldFiles.end(), std::make_pair(st.st_dev, st.st_ino)) != heldFiles.end();
}
void noteHeld(const struct stat& st, bool held) {
  const std::lock_guard<std::mutex> guard(heldMutex);
  const auto file = std::make_pair(st.st_dev, st.st_ino);
  if (held)
    heldFiles.push_back(file);
  else if (const auto at = std::find(heldFiles.begin(), heldFiles.end(), file); at != heldFiles.end())
    heldFiles.erase(at);
}

// What a lock file says of its owner, read as QLockFile reads it.
struct Written {
  bool ok = false;
  qint64 pid = 0;
  QString host, machine;
  QByteArray boot, pidSpace;
};
Written ownerIn(const QByteArray& bytes) {
  const QList<QByteArray> lines = bytes.split('\n');
  Written owner;
  if (lines.size() < 3) return owner;
  owner.pid = lines[0].toLongLong(&owner.ok);
  owner.ok = owner.ok && owner.pid > 0;
  owner.host = QString::fromUtf8(lines[2]);
  owner.machine = QString::fromUtf8(lines.value(3));
  owner.boot = lines.value(4);
  owner.pidSpace = lines.value(5);
  return owner;
}

QByteArray ownContents() {
  return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
         programOf(QCoreApplication::applicationPid()).toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
         '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n' + ownPidSpace() + '\n';
}

qint64 ageMs(const struct stat& st) {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const qint64 ms = (qint64(now.tv_sec) - st.st_mtim.tv_sec) * 1000 + (now.tv_nsec - st.st_mtim.tv_nsec) / 1000000;
  return std::llabs(ms);
}
}  // namespace

enum class LockFile::Seen { Free, NotALock, Unseen, Changed, Held, Elsewhere, Dead, Ownerless };

LockFile::LockFile(QString path) : path_(std::move(path)), name_(QFile::encodeName(QFileInfo(path_).fileName())) {}

LockFile::~LockFile() { unlock(); }

void LockFile::unlock() {
  if (fd_ < 0) return;
  // Removed before its file lock is let go, and only while the name is still this lock: no one
  // else removes a held lock, so nothing can take the name in between.
  if (namesMade()) systemCalls().unlinkat(folder_->descriptor(), name_.constData(), 0);
  noteHeld(made_, false);
  systemCalls().close(fd_);
  fd_ = -1;
}

bool LockFile::namesMade() const {
  struct stat now {};
  return lstatAt(folder_->descriptor(), name_.constData(), &now) == 0 && sameFile(now, made_);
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
  // Opened for writing where it may be: where file locks are emulated by the ranges' locks of a
  // network file system, only such a descriptor takes the exclusive lock its removal needs.
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  *fd = openAt(folder_->descriptor(), name_.constData(), O_RDWR | kFlags);
  if (*fd < 0 && errno != ENOENT && errno != ELOOP)
    *fd = openAt(folder_->descriptor(), name_.constData(), O_RDONLY | kFlags);
  if (*fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return Seen::Changed;
    error_ = errno;
    return Seen::Unseen;
  }
  if (systemCalls().fstat(*fd, st) != 0 || !S_ISREG(st->st_mode) || !sameFile(*st, at.st)) return Seen::Changed;
  char bytes[4096];
  const ssize_t n = systemCalls().pread(*fd, bytes, sizeof bytes, 0);
  const Written owner = ownerIn(n > 0 ? QByteArray(bytes, int(n)) : QByteArray());
  owner_ = owner.ok ? LockFile::Owner{owner.pid, owner.host, owner.machine} : LockFile::Owner{};
  // Of another machine: whether its owner runs cannot be told from here, as QLockFile has it. A
  // lock without the machine's id is told by its host name alone. One of this boot was written
  // here, whatever the machine is called now and whether it has an id.
  const bool thisBoot = !owner.boot.isEmpty() && owner.boot == QSysInfo::bootUniqueId();
  const bool elsewhere =
      owner.ok && !thisBoot &&
      (owner.machine.isEmpty() ? !owner.host.isEmpty() && owner.host != QSysInfo::machineHostName()
                               : owner.machine != QString::fromUtf8(QSysInfo::machineUniqueId()));
  // Where the file system has no file locks to give, the owner alone tells.
  bool fileLocksTell = false;
  if (systemCalls().flock(*fd, LOCK_SH | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return elsewhere ? Seen::Elsewhere : Seen::Held;
  } else {
    systemCalls().flock(*fd, LOCK_UN);
    fileLocksTell = true;
  }
  if (!owner.ok) return Seen::Ownerless;
  if (elsewhere) return Seen::Elsewhere;
  // Of this machine before its last start (whatever the machine was called then): no process of it runs.
  if (!owner.boot.isEmpty() && !thisBoot) return Seen::Dead;
  // Its PID one of another PID namespace (a container, a sandbox): a live copy of the program
  // there holds its file lock where there are file locks to hold; else it is judged there.
  if (!owner.pidSpace.isEmpty() && owner.pidSpace != ownPidSpace())
    return !fileLocksTell && runsInItsPidSpace(owner.pidSpace, owner.pid) ? Seen::Held : Seen::Dead;
  if (owner.pid == QCoreApplication::applicationPid()) return heldHere(*st) ? Seen::Held : Seen::Dead;
  return runsAsThisProgram(owner.pid) ? Seen::Held : Seen::Dead;
}

bool LockFile::make() {
  const int fd = openAt(folder_->descriptor(), name_.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666);
  if (fd < 0 || systemCalls().fstat(fd, &made_) != 0) {
    error_ = errno;
    if (fd >= 0) systemCalls().close(fd);
    return false;
  }
  // Its file lock before its owner: a copy looking at it meanwhile finds it held, or young. A look
  // holds it shared for a moment only. Where the file system has no file locks to give, the
  // exclusive making and the owner keep the others out, as for QLockFile.
  int refused = 0;
  for (int tries = 0; tries < 100; ++tries) {
    refused = systemCalls().flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if (refused != EWOULDBLOCK) break;
    ::usleep(1000);
  }
  const bool written = refused != EWOULDBLOCK && writeFully(fd, ownContents());
  const int failed = refused == EWOULDBLOCK ? EWOULDBLOCK : written ? 0 : errno;
  // A copy stalled since its making finds its file removed as ownerless (and maybe another made at
  // the name): not its lock, and the name looked at again.
  const bool named = namesMade();
  if (written && named) {
    noteHeld(made_, true);
    fd_ = fd;
    return true;
  }
  error_ = named ? failed : EEXIST;
  // Never left behind: a lock file no one holds keeps the others waiting.
  if (named) systemCalls().unlinkat(folder_->descriptor(), name_.constData(), 0);
  systemCalls().close(fd);
  return false;
}

LockFile::Removal LockFile::removeJudged(int fd, const struct stat& judged) {
  // Held by this process alone, the file cannot be removed by anyone else meanwhile (every remover
  // holds it first), nor a new lock made at the name while it stands there. Where the file system
  // has no file locks to give, the owner judged alone decides, as for QLockFile.
  const bool heldAlone = systemCalls().flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (!heldAlone && errno == EWOULDBLOCK) return Removal::Busy;
  struct stat now {};
  if (lstatAt(folder_->descriptor(), name_.constData(), &now) != 0 || !sameFile(now, judged))
    return Removal::Changed;
  // Held alone, the judged file is the name's until it goes: removed at once, which needs no room
  // on the disk.
  if (heldAlone) {
    if (folder_->remove(name_)) return Removal::Removed;
    error_ = errno;
    return error_ == ENOENT ? Removal::Changed : Removal::Failed;
  }
  // Where there are no file locks, another copy may remove the judged file right now and make its
  // own lock at the name: what the name holds is first moved to a name of this copy's own, and
  // removed only if it is the judged file; another copy's lock goes back to its name.
  QByteArray aside;
  const int placeholder = folder_->makeOwnFile(OwnFile::Write, ".lock", 0600, &aside);
  if (placeholder < 0) {
    error_ = errno;
    return Removal::Failed;
  }
  systemCalls().close(placeholder);
  if (systemCalls().renameat2(folder_->descriptor(), name_.constData(), folder_->descriptor(), aside.constData(), 0) !=
      0) {
    error_ = errno;
    folder_->remove(aside);
    return error_ == ENOENT ? Removal::Changed : Removal::Failed;
  }
  struct stat moved {};
  if (lstatAt(folder_->descriptor(), aside.constData(), &moved) != 0 || !sameFile(moved, judged)) {
    // Where a third copy has made its lock at the name meanwhile, this one stays aside.
    folder_->renameToNew(aside, name_);
    return Removal::Changed;
  }
  if (folder_->remove(aside)) return Removal::Removed;
  error_ = errno;
  folder_->renameToNew(aside, name_);
  return Removal::Failed;
}

bool LockFile::openFolder(QString* why) {
  if (folder_) return true;
  const QString folder = QFileInfo(path_).absolutePath();
  QString refused;
  folder_ = HeldFolder::open(folder, &refused, path_);
  if (folder_) return true;
  struct stat st {};
  error_ = statPath(QFile::encodeName(folder).constData(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (!error_ && why) *why = refused;
  return false;
}

std::optional<LockFile::Outcome> LockFile::holder() {
  error_ = 0;
  owner_ = {};
  if (!openFolder(nullptr)) return std::nullopt;
  int fd = -1;
  struct stat st {};
  const Seen seen = look(&fd, &st);
  if (fd >= 0) systemCalls().close(fd);
  if (seen == Seen::Held) return Outcome::Held;
  if (seen == Seen::Elsewhere) return Outcome::HeldElsewhere;
  return std::nullopt;
}

LockFile::Outcome LockFile::take(const Wait& wait, QString* why) {
  const QString named = QDir::toNativeSeparators(path_);
  const auto told = [&](Outcome outcome) {
    if (!why) return outcome;
    switch (outcome) {
      case Outcome::Taken: break;
      case Outcome::Held:
        *why = !owner_.pid ? QStringLiteral("锁文件 %1 正被另一个程序占用").arg(named)
                           : QStringLiteral("锁文件 %1 正被另一个程序（进程 %2）占用").arg(named).arg(owner_.pid);
        break;
      case Outcome::HeldElsewhere:
        *why = QStringLiteral("锁文件 %1 正被另一台电脑（%2）上的程序占用：从这台电脑无法知道那里的程序是否还在运行。"
                              "如果那台电脑上的程序已经退出（或者这个文件夹是从那台电脑搬过来的），请把 %1 移走")
                   .arg(named, owner_.machineName());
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
  if (!openFolder(why)) return error_ ? told(Outcome::CannotMake) : Outcome::CannotMake;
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
      case Seen::Unseen: systemCalls().close(fd); return told(Outcome::CannotMake);
      case Seen::Changed: break;
      case Seen::Held: held = true; break;
      case Seen::Elsewhere: systemCalls().close(fd); return told(Outcome::HeldElsewhere);
      case Seen::Ownerless:
        // A copy may be writing its owner into a lock it has just made: however long this copy has
        // waited, a lock that young is its maker's.
        if (ageMs(st) < wait.graceMs) break;
        [[fallthrough]];
      case Seen::Dead:
        removal = removeJudged(fd, st);
        // Held for a moment by another copy that looks at it or removes it.
        held = removal == Removal::Busy;
        break;
    }
    if (fd >= 0) systemCalls().close(fd);
    if (removal == Removal::Removed) continue;
    if (removal == Removal::Failed) return told(Outcome::CannotRemove);
    if (held && watched.elapsed() >= wait.heldMs) return told(Outcome::Held);
    if (watched.elapsed() >= bound) return told(Outcome::Held);
    QThread::msleep(held ? 10 : 5);
  }
}

QString LockFile::Owner::machineName() const {
  // A computer of this one's name (a home moved to a new computer, a system installed anew) is
  // told by its id.
  if (machine.isEmpty() || (!host.isEmpty() && host != QSysInfo::machineHostName())) return quotedOutside(host);
  return QStringLiteral("机器标识 %1").arg(quotedOutside(machine));
}

}  // namespace velmora
