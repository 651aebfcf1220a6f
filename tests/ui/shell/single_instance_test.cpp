#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/SingleInstance.h"
#include "support/FullDisk.h"
#include "support/ImmutableFile.h"
#include "support/InjectedFileLock.h"
#include "support/OwnWords.h"
#include "support/Timing.h"

namespace {

QProcessEnvironment isolatedEnvironment(const QString& root) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* dir : {"config", "data", "runtime"}) QDir().mkpath(root + "/" + dir);
  QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert("XDG_CONFIG_HOME", root + "/config");
  env.insert("XDG_DATA_HOME", root + "/data");
  env.insert("XDG_RUNTIME_DIR", root + "/runtime");
  env.insert("USER", "vtest" + QString::number(QCoreApplication::applicationPid()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("VELMORA_UNATTENDED", "1");
  return env;
}

// The hash of a data folder's path that earlier builds named their locks by.
QString keyHash(const QString& path) {
  return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// A home of its own for one start that ends by itself soon: its folders, and the program's data
// folder in it.
struct Home {
  QTemporaryDir root;
  QProcessEnvironment env = isolatedEnvironment(root.path());
  const QString data = root.path() + "/data/Velmora/Velmora";
  Home() {
    env.insert("VELMORA_EXIT_AFTER_MS", "300");
    QDir().mkpath(data);
  }
};

bool waitFor(const std::function<bool()>& condition, int ms) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(20);
  }
  return true;
}

}  // namespace

// Two real processes: the second start refuses to run, says why, and asks the first to come forward.
TEST(SingleInstance, SecondCopyEndsAndWakesTheFirst) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QProcessEnvironment env = isolatedEnvironment(root.path());
  const QString data = root.path() + "/data/Velmora/Velmora";
  const auto locked = [&] { return QFileInfo::exists(data + "/" + velmora::SingleInstance::kLockName); };

  QProcess first;
  env.insert("VELMORA_EXIT_AFTER_MS", "8000");
  first.setProcessEnvironment(env);
  first.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(first.waitForStarted(5000));
  // The lock lies in the data folder itself.
  ASSERT_TRUE(waitFor(locked, 5000)) << "the first copy never took its lock";
  // The start window comes up after the lock; wait until the data folder has its templates.
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(root.path() + "/data/Velmora/Velmora/Gailv.mdb"); }, 5000));
  // A copy of the last build, which looks only at its own lock's name, finds that held too.
  QLockFile lastBuilds(data + "/.velmora-" + keyHash(QFileInfo(data).canonicalFilePath()) + ".lock");
  EXPECT_FALSE(lastBuilds.tryLock(0));

  QProcess second;
  env.insert("VELMORA_EXIT_AFTER_MS", "5000");
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(second.waitForFinished(5000));
  EXPECT_EQ(second.exitCode(), 0);
  const QString said = QString::fromUtf8(second.readAllStandardError());
  EXPECT_TRUE(said.contains(QStringLiteral("此程序已经执行,无法重复执行本程序,否则严重影响本程序执行速度!")))
      << said.toStdString();

  // The first copy tells (on its standard output) when a later one asked it to come forward.
  auto woken = [&first] {
    QByteArray out;
    return waitFor(
        [&] {
          first.waitForReadyRead(50);
          out += first.readAllStandardOutput();
          return out.contains("activation requested");
        },
        4000);
  };
  EXPECT_TRUE(woken());
  EXPECT_EQ(first.state(), QProcess::Running);
  const auto refusedAndWakes = [&](const QProcessEnvironment& started) {
    QProcess beside;
    beside.setProcessEnvironment(started);
    beside.start(QStringLiteral(VELMORA_BINARY));
    ASSERT_TRUE(beside.waitForFinished(5000));
    EXPECT_TRUE(QString::fromUtf8(beside.readAllStandardError()).contains(QStringLiteral("此程序已经执行")));
    EXPECT_TRUE(woken());
  };

  // The same data folder reached through a symbolic link is the same folder: refused as well.
  ASSERT_TRUE(QFile::link(root.path() + "/data", root.path() + "/datalink"));
  QProcessEnvironment linked = env;
  linked.insert("XDG_DATA_HOME", root.path() + "/datalink");
  refusedAndWakes(linked);

  // The running copy's lock with no owner left to read in it (emptied): still held by that copy,
  // so still a running copy, woken at once.
  ASSERT_TRUE(QFile::resize(data + "/" + velmora::SingleInstance::kLockName, 0));
  refusedAndWakes(env);

  // So is the folder reached through a bind mount (another path, no link to resolve), where this
  // test may mount one.
  const QString bound = root.path() + "/bound";
  ASSERT_TRUE(QDir().mkpath(bound));
  const bool mounted = ::mount(QFile::encodeName(root.path() + "/data").constData(), QFile::encodeName(bound).constData(),
                               nullptr, MS_BIND, nullptr) == 0;
  const auto unmount = qScopeGuard([&] {
    if (mounted) ::umount2(QFile::encodeName(bound).constData(), MNT_DETACH);
  });
  if (mounted) {
    QProcessEnvironment throughAMount = env;
    throughAMount.insert("XDG_DATA_HOME", bound);
    refusedAndWakes(throughAMount);
  } else {
    std::printf("skipped: no bind mount can be made here\n");
  }

  // A copy started with another runtime folder works on the same data folder: refused as well.
  QProcessEnvironment otherRuntime = env;
  QDir().mkpath(root.path() + "/runtime2");
  QFile::setPermissions(root.path() + "/runtime2", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  otherRuntime.insert("XDG_RUNTIME_DIR", root.path() + "/runtime2");
  refusedAndWakes(otherRuntime);

  // So does a copy started under another user name.
  QProcessEnvironment otherUser = env;
  otherUser.insert("USER", env.value("USER") + "b");
  refusedAndWakes(otherUser);

  // A copy on another data folder (another home) runs beside it and wakes nobody.
  QProcessEnvironment elsewhere = env;
  QDir().mkpath(root.path() + "/data2");
  elsewhere.insert("XDG_DATA_HOME", root.path() + "/data2");
  elsewhere.insert("VELMORA_EXIT_AFTER_MS", "300");
  QProcess other;
  other.setProcessEnvironment(elsewhere);
  other.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(other.waitForFinished(8000));
  EXPECT_FALSE(QString::fromUtf8(other.readAllStandardError()).contains(QStringLiteral("此程序已经执行")));
  first.waitForReadyRead(200);
  EXPECT_FALSE(first.readAllStandardOutput().contains("activation requested"));

  first.terminate();
  first.waitForFinished(5000);

  // Once the first copy has ended, a new start runs normally.
  QProcess third;
  env.insert("VELMORA_EXIT_AFTER_MS", "300");
  third.setProcessEnvironment(env);
  third.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(third.waitForFinished(8000));
  EXPECT_FALSE(QString::fromUtf8(third.readAllStandardError()).contains(QStringLiteral("此程序已经执行")));
}

// The bytes QLockFile writes as the owner of a lock: those of this process, a live copy on this host.
QByteArray ownerOfALiveCopy(const QString& folder) {
  QLockFile own(folder + "/owner.lock");
  if (!own.tryLock(0)) return {};
  QFile written(folder + "/owner.lock");
  return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

bool makeFile(const QString& path, const QByteArray& bytes, qint64 ageSeconds = 0) {
  QFile f(path);
  // Written out before its time is set: what is still buffered would set it anew.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) return false;
  return !ageSeconds ||
         f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

// Makes the file or folder `path` read-only, also for the superuser (for whom the mode bits stop
// nothing) by making it immutable where the file system allows that; `undo` gets how to make it
// writable again. False (the row skipped, told) where it cannot be done.
bool makeReadOnly(const QString& path, std::function<void()>* undo) {
  if (velmora::test::setImmutable(path, true)) {
    *undo = [path] { velmora::test::setImmutable(path, false); };
    return true;
  }
  if (::geteuid() == 0) {
    std::printf("skipped: this file system cannot make %s read-only for the superuser\n", qPrintable(path));
    return false;
  }
  const QFileDevice::Permissions before = QFile::permissions(path);
  const QFileDevice::Permissions writing =
      QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  if (!QFile::setPermissions(path, before & ~writing)) return false;
  *undo = [path, before] { QFile::setPermissions(path, before); };
  return true;
}

// The owner lines the program writes into its lock: `pid`, the program, a host (this one), this
// machine and a boot (this one).
QByteArray ownerLines(qint64 pid, const QByteArray& host = QSysInfo::machineHostName().toUtf8(),
                      const QByteArray& boot = QSysInfo::bootUniqueId()) {
  return QByteArray::number(pid) + "\nvelmora\n" + host + "\n" + QSysInfo::machineUniqueId() + "\n" + boot + "\n";
}

// The PID of a process that has ended.
qint64 endedProcess() {
  QProcess ended;
  ended.start(QStringLiteral("/bin/true"));
  if (!ended.waitForStarted(5000)) return 0;
  const qint64 pid = ended.processId();
  ended.waitForFinished(5000);
  return pid;
}

// The lock file of a run that is over, as its program wrote it: its owner's PID (a process that
// has ended), the program, this host, this machine and this boot.
QByteArray ownerOfADeadRun() {
  const qint64 pid = endedProcess();
  return pid ? ownerLines(pid) : QByteArray();
}

// A child process that has ended and is not yet reaped (a zombie), while this lives.
struct Unreaped {
  pid_t pid = ::fork();
  Unreaped() {
    if (pid == 0) ::_exit(0);
  }
  Unreaped(const Unreaped&) = delete;
  Unreaped& operator=(const Unreaped&) = delete;
  ~Unreaped() {
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
  // Whether the system shows it ended and not reaped.
  bool isZombie() const {
    for (int tries = 0; tries < 500; ++tries) {
      QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
      if (!stat.open(QIODevice::ReadOnly)) return false;
      const QByteArray line = stat.readAll();
      const qsizetype at = line.lastIndexOf(')');
      if (at >= 0 && line.mid(at + 2, 1) == "Z") return true;
      QThread::msleep(2);
    }
    return false;
  }
};

// A lock file held as a copy of the program holds it (its file lock), while this lives.
struct HeldAsACopyHoldsIt {
  int fd = -1;
  bool hold(const QString& path) {
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  }
  ~HeldAsACopyHoldsIt() {
    if (fd >= 0) ::close(fd);
  }
};

// A start whose lock cannot be taken says 已经执行 only where a running copy of this machine holds
// it: its file lock is held (also with no owner to read in it), or its owner runs here, in this
// boot, as this program, and is not the new copy itself. A lock left by a run that is over (its
// owner dead, ended and not yet reaped, of an earlier boot whatever the computer was called then,
// a live process of another program or of none to read; no owner to read, past a short grace for a
// copy writing it right now) is removed and the start runs. A lock of another machine, whose copy
// cannot be told running or not from here, is told by that machine and the file's name; where a
// lock cannot be removed or replaced (the data folder cannot be written, the disk is full), or
// what stands at the lock's name is no lock file, the start names the folder and that cause; both
// end with an error.
TEST(SingleInstance, OnlyALockHeldByAnotherCopyIsToldAsASecondCopy) {
  enum class Kind {
    None,
    HeldByAnotherCopy,
    HeldWithNoOwner,
    OwnerOnAnotherHost,
    OwnerOnAnotherMachine,
    BeingWrittenByAStartingCopy,
    DeadOwner,
    DeadOwnerUnderAnotherHostName,
    EarlierBootUnderAnotherHostName,
    OwnPid,
    Zombie,
    OwnerOfUnreadableProgram,
    LiveOwnerOfAnotherProgram,
    OldEmptyLock,
    GarbledLock,
    FolderAtTheName,
    PipeAtTheName,
    EmptyLockNotRemovable,
  };
  enum class Place { Writable, NotWritable, FullDisk, FileSizeLimit };
  enum class Outcome { SecondCopy, Starts, Refused };
  const struct {
    const char* name;
    Kind kind;
    Place place;
    Outcome outcome;
    const char* cause;  // what the message says of the cause
  } cases[] = {
      {"held by another copy", Kind::HeldByAnotherCopy, Place::Writable, Outcome::SecondCopy, "此程序已经执行"},
      {"held by another copy, the folder not writable", Kind::HeldByAnotherCopy, Place::NotWritable,
       Outcome::SecondCopy, "此程序已经执行"},
      {"held by another copy, the disk full", Kind::HeldByAnotherCopy, Place::FullDisk, Outcome::SecondCopy,
       "此程序已经执行"},
      {"held with no owner in it", Kind::HeldWithNoOwner, Place::Writable, Outcome::SecondCopy, "此程序已经执行"},
      {"held with no owner in it, the disk full", Kind::HeldWithNoOwner, Place::FullDisk, Outcome::SecondCopy,
       "此程序已经执行"},
      {"an owner on another host", Kind::OwnerOnAnotherHost, Place::Writable, Outcome::Refused,
       "另一台电脑（another-host.invalid）"},
      {"an owner on another machine", Kind::OwnerOnAnotherMachine, Place::Writable, Outcome::Refused,
       "另一台电脑（another-host.invalid）"},
      {"an empty lock a starting copy writes", Kind::BeingWrittenByAStartingCopy, Place::Writable,
       Outcome::SecondCopy, "此程序已经执行"},
      {"a dead owner", Kind::DeadOwner, Place::Writable, Outcome::Starts, ""},
      // The computer renamed (by its owner, by the network, a home copied into a container) since.
      {"a dead owner of this machine under another host name", Kind::DeadOwnerUnderAnotherHostName, Place::Writable,
       Outcome::Starts, ""},
      {"a running copy's PID of an earlier boot under another host name", Kind::EarlierBootUnderAnotherHostName,
       Place::Writable, Outcome::Starts, ""},
      // A dead copy's lock in a fresh process namespace, which starts each run at the same PID.
      {"the new copy's own PID", Kind::OwnPid, Place::Writable, Outcome::Starts, ""},
      {"a copy ended and not yet reaped", Kind::Zombie, Place::Writable, Outcome::Starts, ""},
      {"an owner whose program cannot be read", Kind::OwnerOfUnreadableProgram, Place::Writable, Outcome::Starts, ""},
      {"a dead owner, the folder not writable", Kind::DeadOwner, Place::NotWritable, Outcome::Refused, "无法写入"},
      {"a dead owner, the disk full", Kind::DeadOwner, Place::FullDisk, Outcome::Refused, "磁盘已满"},
      {"a live owner of another program", Kind::LiveOwnerOfAnotherProgram, Place::Writable, Outcome::Starts, ""},
      {"a live owner of another program, the folder not writable", Kind::LiveOwnerOfAnotherProgram,
       Place::NotWritable, Outcome::Refused, "无法写入"},
      {"a live owner of another program, the disk full", Kind::LiveOwnerOfAnotherProgram, Place::FullDisk,
       Outcome::Refused, "磁盘已满"},
      {"an old empty lock", Kind::OldEmptyLock, Place::Writable, Outcome::Starts, ""},
      {"an old empty lock, the folder not writable", Kind::OldEmptyLock, Place::NotWritable, Outcome::Refused,
       "无法写入"},
      {"an old empty lock, the disk full", Kind::OldEmptyLock, Place::FullDisk, Outcome::Refused, "磁盘已满"},
      {"a garbled lock", Kind::GarbledLock, Place::Writable, Outcome::Starts, ""},
      {"a folder at the lock's name", Kind::FolderAtTheName, Place::Writable, Outcome::Refused, "不是普通文件"},
      {"a pipe at the lock's name", Kind::PipeAtTheName, Place::Writable, Outcome::Refused, "不是普通文件"},
      {"an empty lock not removable", Kind::EmptyLockNotRemovable, Place::Writable, Outcome::Refused, "无法删除它"},
      {"no lock, the folder not writable", Kind::None, Place::NotWritable, Outcome::Refused, "无法写入"},
      {"no lock, the disk full", Kind::None, Place::FullDisk, Outcome::Refused, "所在的磁盘已满"},
      {"no lock, no room for a file", Kind::None, Place::FileSizeLimit, Outcome::Refused, "超出了允许的文件大小"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Home home;
    ASSERT_TRUE(home.root.isValid());
    const QTemporaryDir& root = home.root;
    QProcessEnvironment& env = home.env;
    const QString& data = home.data;
    std::optional<velmora::test::FullDisk> disk;
    if (c.place == Place::FullDisk) {
      disk.emplace(data);
      if (!disk->ok()) {
        std::printf("skipped: no file system can be mounted here for a full disk (%s)\n", c.name);
        continue;
      }
    }
    const QString lockName = velmora::SingleInstance::kLockName;
    const QString lockPath = data + "/" + lockName;
    QLockFile held(lockPath);
    HeldAsACopyHoldsIt heldAsACopy;
    std::function<void()> restore = [] {};
    std::function<void()> whileRunning = [] {};
    QStringList planted;  // what the start leaves in the data folder
    QProcess run, running;
    run.setProcessEnvironment(env);
    QString program = QStringLiteral(VELMORA_BINARY);
    QStringList arguments;
    std::optional<Unreaped> zombie;
    switch (c.kind) {
      case Kind::None:
        break;
      case Kind::HeldByAnotherCopy:
        ASSERT_TRUE(held.tryLock(0));
        planted << lockName;
        break;
      case Kind::HeldWithNoOwner:
        ASSERT_TRUE(makeFile(lockPath, QByteArray(), 60));
        ASSERT_TRUE(heldAsACopy.hold(lockPath));
        planted << lockName;
        break;
      case Kind::OwnerOnAnotherHost:
        ASSERT_TRUE(makeFile(lockPath, "1\nvelmora\nanother-host.invalid\n", 60));
        planted << lockName;
        break;
      case Kind::OwnerOnAnotherMachine:
        ASSERT_TRUE(makeFile(lockPath,
                             "1\nvelmora\nanother-host.invalid\n0123456789abcdef0123456789abcdef\n"
                             "fedcba98-7654-3210-fedc-ba9876543210\n",
                             60));
        planted << lockName;
        break;
      case Kind::DeadOwnerUnderAnotherHostName: {
        const qint64 pid = endedProcess();
        ASSERT_NE(pid, 0);
        ASSERT_TRUE(makeFile(lockPath, ownerLines(pid, "renamed-host.invalid"), 60));
        break;
      }
      case Kind::EarlierBootUnderAnotherHostName: {
        // A copy of the program running now on another data folder: in this boot its PID runs as
        // the program, but the lock was written before the computer last started.
        QProcessEnvironment elsewhere = env;
        QDir().mkpath(root.path() + "/data2");
        elsewhere.insert("XDG_DATA_HOME", root.path() + "/data2");
        elsewhere.insert("VELMORA_EXIT_AFTER_MS", "20000");
        running.setProcessEnvironment(elsewhere);
        running.start(QStringLiteral(VELMORA_BINARY));
        ASSERT_TRUE(running.waitForStarted(5000));
        ASSERT_TRUE(makeFile(lockPath,
                             ownerLines(running.processId(), "renamed-host.invalid",
                                        "fedcba98-7654-3210-fedc-ba9876543210"),
                             60));
        break;
      }
      case Kind::OwnPid:
        // The copy runs as PID 1 of a process namespace of its own.
        if (QProcess::execute(QStringLiteral("unshare"), {"--pid", "--fork", "--mount-proc", "/bin/true"}) != 0) {
          std::printf("skipped: no process namespace can be made here (%s)\n", c.name);
          continue;
        }
        ASSERT_TRUE(makeFile(lockPath, ownerLines(1), 60));
        program = QStringLiteral("unshare");
        arguments = QStringList{"--pid", "--fork", "--mount-proc", QStringLiteral(VELMORA_BINARY)};
        break;
      case Kind::Zombie:
        zombie.emplace();
        ASSERT_TRUE(zombie->isZombie());
        ASSERT_TRUE(makeFile(lockPath, ownerLines(zombie->pid), 60));
        break;
      case Kind::OwnerOfUnreadableProgram:
        // A kernel thread: alive, its program not to be read.
        if (!QFile::symLinkTarget(QStringLiteral("/proc/2/exe")).isEmpty() || !QFileInfo::exists("/proc/2")) {
          std::printf("skipped: no process here whose program cannot be read (%s)\n", c.name);
          continue;
        }
        ASSERT_TRUE(makeFile(lockPath, ownerLines(2), 60));
        break;
      case Kind::BeingWrittenByAStartingCopy:
        // Made just now; a moment after the start began, it is held and its owner written.
        ASSERT_TRUE(makeFile(lockPath, QByteArray()));
        whileRunning = [&] {
          QThread::msleep(500);
          ASSERT_TRUE(heldAsACopy.hold(lockPath));
          ASSERT_TRUE(makeFile(lockPath, ownerOfALiveCopy(root.path())));
        };
        planted << lockName;
        break;
      case Kind::DeadOwner: {
        const QByteArray owner = ownerOfADeadRun();
        ASSERT_FALSE(owner.isEmpty());
        ASSERT_TRUE(makeFile(lockPath, owner, 60));
        break;
      }
      case Kind::LiveOwnerOfAnotherProgram: {
        // This test's own process: alive, on this host, and not the program.
        const QByteArray owner = ownerOfALiveCopy(root.path());
        QFile::remove(root.path() + "/owner.lock");
        ASSERT_FALSE(owner.isEmpty());
        ASSERT_TRUE(makeFile(lockPath, owner, 60));
        break;
      }
      case Kind::OldEmptyLock:
        ASSERT_TRUE(makeFile(lockPath, QByteArray(), 60));
        break;
      case Kind::GarbledLock:
        ASSERT_TRUE(makeFile(lockPath, QByteArray("\x01\xff garbled\nvelmora\n", 19), 60));
        break;
      case Kind::FolderAtTheName:
        ASSERT_TRUE(QDir().mkdir(lockPath));
        planted << lockName;
        break;
      case Kind::PipeAtTheName:
        ASSERT_EQ(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);
        planted << lockName;
        break;
      case Kind::EmptyLockNotRemovable:
        // A file the program may not open for writing is one it does not remove as a stale lock.
        ASSERT_TRUE(makeFile(lockPath, QByteArray(), 60));
        if (!makeReadOnly(lockPath, &restore)) continue;
        planted << lockName;
        break;
    }
    // A lock the start cannot remove stays where it was; on a full disk one no copy holds is removed,
    // and the start's own lock finds no room (a second name keeps the old one's room taken).
    if (c.outcome == Outcome::Refused && c.place == Place::NotWritable && c.kind != Kind::None) planted << lockName;
    if (c.outcome == Outcome::Refused && c.place == Place::FullDisk && QFileInfo(lockPath).size() > 0) {
      ASSERT_EQ(::link(QFile::encodeName(lockPath).constData(), QFile::encodeName(data + "/kept").constData()), 0);
      planted << "kept";
    }
    switch (c.place) {
      case Place::Writable:
        break;
      case Place::NotWritable:
        if (!makeReadOnly(data, &restore)) continue;
        break;
      case Place::FullDisk:
        ASSERT_TRUE(disk->fill());
        planted << velmora::test::FullDisk::fillName();
        break;
      case Place::FileSizeLimit:
        run.setChildProcessModifier([] {
          const rlimit limit{16, 16};
          setrlimit(RLIMIT_FSIZE, &limit);
        });
        break;
    }
    planted.sort();
    run.start(program, arguments);
    whileRunning();
    const bool ended = run.waitForFinished(10000);
    restore();
    if (running.state() != QProcess::NotRunning) {
      running.kill();
      running.waitForFinished(5000);
    }
    ASSERT_TRUE(ended);
    const QString said = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.cause))) << said.toStdString();
    if (c.outcome == Outcome::SecondCopy) {
      EXPECT_EQ(run.exitCode(), 0);
      EXPECT_TRUE(QFileInfo::exists(lockPath));
      continue;
    }
    EXPECT_FALSE(said.contains(QStringLiteral("已经执行"))) << said.toStdString();
    if (c.outcome == Outcome::Starts) {
      EXPECT_EQ(run.exitCode(), 0) << said.toStdString();
      // The start window's templates are made after the lock; the lock goes with the run.
      EXPECT_TRUE(QFileInfo::exists(data + "/Gailv.mdb"));
      EXPECT_FALSE(QFileInfo::exists(lockPath));
      continue;
    }
    EXPECT_EQ(run.exitCode(), 1);
    // A full disk is not a used-up quota.
    EXPECT_FALSE(said.contains(QStringLiteral("配额"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("数据文件夹 ") + QDir::toNativeSeparators(data))) << said.toStdString();
    if (c.kind == Kind::FolderAtTheName || c.kind == Kind::PipeAtTheName || c.kind == Kind::EmptyLockNotRemovable ||
        c.kind == Kind::OwnerOnAnotherHost || c.kind == Kind::OwnerOnAnotherMachine) {
      EXPECT_TRUE(said.contains(QDir::toNativeSeparators(lockPath) + QStringLiteral(" 移走"))) << said.toStdString();
    }
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), planted);
  }
}

// A copy of an earlier build knows only the lock name it used: a start beside one held (by a live
// copy, as that build held it) is told a copy runs, and the copy listening on that build's socket is
// asked to come forward. The names: in the data folder, a hash of the folder's path as that copy
// had it (whatever the path, whatever its user), with the user's name before that; in the runtime
// folder, this user's by a hash of the folder's canonical path, of its path as written, and by the
// user alone. A lock of a run that is over, under any of these names, is no copy: the start runs.
TEST(SingleInstance, AStartBesideAHeldLockOfAnEarlierBuildIsASecondCopy) {
  enum class Where { DataFolder, RuntimeFolder };
  const struct {
    const char* name;
    Where where;
    // The earlier copy's key: USER, CANONICAL and WRITTEN stand for this user and the hashes of the
    // folder's canonical path and of its path as written.
    const char* key;
    bool live;
  } cases[] = {
      {"keyed by the folder", Where::DataFolder, "velmora-CANONICAL", true},
      {"keyed by the folder reached by another path", Where::DataFolder, "velmora-0123456789ab", true},
      {"keyed by the user and the folder", Where::DataFolder, "velmora-USER-CANONICAL", true},
      {"keyed by another user and the folder", Where::DataFolder, "velmora-someone-else-CANONICAL", true},
      {"in the runtime folder, keyed by the user and the canonical folder", Where::RuntimeFolder,
       "velmora-USER-CANONICAL", true},
      {"in the runtime folder, keyed by the user and the folder as written", Where::RuntimeFolder,
       "velmora-USER-WRITTEN", true},
      {"in the runtime folder, keyed by the user", Where::RuntimeFolder, "velmora-USER", true},
      {"keyed by the folder, a run that is over", Where::DataFolder, "velmora-CANONICAL", false},
      {"in the runtime folder, keyed by the user, a run that is over", Where::RuntimeFolder, "velmora-USER", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Home home;
    // Reached through a link, so that the folder as written is not its canonical path.
    const QString root = home.root.path(), data = home.data;
    ASSERT_TRUE(QFile::link(root + "/data", root + "/datalink"));
    home.env.insert("XDG_DATA_HOME", root + "/datalink");
    const QString key = QString::fromUtf8(c.key)
                            .replace("USER", home.env.value("USER"))
                            .replace("CANONICAL", keyHash(QFileInfo(data).canonicalFilePath()))
                            .replace("WRITTEN", keyHash(root + "/datalink/Velmora/Velmora"));
    const QString lockPath =
        c.where == Where::DataFolder ? data + "/." + key + ".lock" : root + "/runtime/" + key + ".lock";
    QLockFile held(lockPath);
    if (c.live) {
      ASSERT_TRUE(held.tryLock(0));
    } else {
      ASSERT_TRUE(makeFile(lockPath, ownerOfADeadRun(), 60));
    }
    QLocalServer::removeServer(key);
    QLocalServer earlierCopy;
    ASSERT_TRUE(earlierCopy.listen(key));

    QProcess run;
    run.setProcessEnvironment(home.env);
    run.start(QStringLiteral(VELMORA_BINARY));
    ASSERT_TRUE(run.waitForFinished(10000));
    const QString said = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 0) << said.toStdString();
    if (c.live) {
      EXPECT_TRUE(QFileInfo::exists(lockPath));
      EXPECT_TRUE(said.contains(QStringLiteral("此程序已经执行"))) << said.toStdString();
      EXPECT_TRUE(earlierCopy.hasPendingConnections() || earlierCopy.waitForNewConnection(2000));
      EXPECT_FALSE(QFileInfo::exists(data + "/" + velmora::SingleInstance::kLockName));
    } else {
      EXPECT_FALSE(said.contains(QStringLiteral("已经执行"))) << said.toStdString();
      EXPECT_TRUE(QFileInfo::exists(data + "/Gailv.mdb"));
      EXPECT_FALSE(earlierCopy.hasPendingConnections());
    }
    held.unlock();
  }
}

// Where the file system's file locks fail or are emulated (an exclusive lock needs a file open for
// writing), the start's lock is had by making its file exclusively and judged by the owner it names:
// beside no lock or a dead run's lock the copy runs, alone; a second copy on the folder is told a
// copy runs; the lock goes with the copy.
TEST(SingleInstance, WhereFileLocksFailOrAreEmulatedOneCopyRuns) {
  const struct {
    const char* name;
    velmora::test::FileLocks locks;
    bool deadRunsLock;
  } cases[] = {{"no file locks, no lock", velmora::test::FileLocks::Fail, false},
               {"no file locks, a dead run's lock", velmora::test::FileLocks::Fail, true},
               {"emulated file locks, no lock", velmora::test::FileLocks::NeedAWritableFile, false},
               {"emulated file locks, a dead run's lock", velmora::test::FileLocks::NeedAWritableFile, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString lockPath = root.path() + "/" + velmora::SingleInstance::kLockName;
    if (c.deadRunsLock) {
      ASSERT_TRUE(makeFile(lockPath, ownerOfADeadRun(), 60));
    }
    const velmora::test::InjectedFileLocks injected(c.locks);
    auto first = std::make_unique<velmora::SingleInstance>(root.path());
    QString why;
    QElapsedTimer watched;
    watched.start();
    EXPECT_EQ(first->acquire(&why), velmora::SingleInstance::Start::Alone) << why.toStdString();
    EXPECT_LT(watched.elapsed(), velmora::test::boundMs(1000));
    QLockFile asQtSeesIt(lockPath);
    qint64 pid = 0;
    QString host, app;
    EXPECT_TRUE(asQtSeesIt.getLockInfo(&pid, &host, &app));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
    velmora::SingleInstance second(root.path());
    EXPECT_EQ(second.acquire(&why), velmora::SingleInstance::Start::AnotherCopy) << why.toStdString();
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(lockPath));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
  }
}

// Where file locks are not to be had, copies in PID namespaces of their own (each its PID 1, as
// containers and sandboxes run it) or here still run as one: a copy's lock says which PID namespace
// its PID belongs to, and a lock of another namespace is judged there where that namespace can be
// seen (it lies beneath this one), else held. One whose namespace has ended, seen from the system's
// first namespace (which sees all), is no copy's.
TEST(SingleInstance, WhereFileLocksFailCopiesInPidNamespacesOfTheirOwnRunAsOne) {
  if (QProcess::execute(QStringLiteral("unshare"), {"--pid", "--fork", "--mount-proc", "/bin/true"}) != 0) {
    GTEST_SKIP() << "no process namespace can be made here";
  }
  const struct {
    const char* name;
    bool firstInItsOwn, secondInItsOwn, firstKilled;
    const char* second;  // what the second copy says
  } cases[] = {{"both in namespaces of their own", true, true, false, "another"},
               {"the first in a namespace of its own, the second here", true, false, false, "another"},
               {"the first here, the second in a namespace of its own", false, true, false, "another"},
               {"the first killed in a namespace of its own, the second here", true, false, true, "alone"}};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VELMORA_NO_FILE_LOCKS", "1");
  const auto started = [&](QProcess& copy, bool inItsOwn, const QString& folder) {
    copy.setProcessEnvironment(env);
    if (inItsOwn)
      copy.start(QStringLiteral("unshare"),
                 {"--pid", "--fork", "--mount-proc", "--kill-child", QStringLiteral(LOCK_CONTENDER), folder});
    else
      copy.start(QStringLiteral(LOCK_CONTENDER), {folder});
    copy.write("g");
    while (copy.waitForReadyRead(10000) && !copy.canReadLine()) {
    }
    return QString::fromUtf8(copy.readLine()).trimmed();
  };
  char ns[64] = {};
  const bool firstNamespace = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1) > 0 && QByteArray(ns) == "pid:[4026531836]";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.firstKilled && !firstNamespace) {
      std::printf("skipped: this is not the system's first PID namespace (%s)\n", c.name);
      continue;
    }
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QProcess first, second;
    ASSERT_EQ(started(first, c.firstInItsOwn, root.path()), "alone");
    if (c.firstKilled) {
      // Its namespace ends with its PID 1, which the system kills as its starter dies.
      QFile lock(root.path() + "/" + velmora::SingleInstance::kLockName);
      ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
      const QByteArray space = lock.readAll().split('\n').value(5);
      ASSERT_FALSE(space.isEmpty());
      first.kill();
      first.waitForFinished(5000);
      const auto inUse = [&space] {
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
          if (QFile::symLinkTarget("/proc/" + entry + "/ns/pid").endsWith(QString::fromLatin1(space))) return true;
        }
        return false;
      };
      ASSERT_TRUE(waitFor([&] { return !inUse(); }, 5000));
      ASSERT_TRUE(lock.exists());
    }
    EXPECT_EQ(started(second, c.secondInItsOwn, root.path()), c.second);
    for (QProcess* copy : {&first, &second}) {
      copy->closeWriteChannel();
      if (!copy->waitForFinished(5000)) copy->kill();
    }
  }
}

// Ten copies released at one instant on a lock no copy holds, with no owner to read (empty, as a
// crash leaves it, or garbled): exactly one runs, every other one is told a copy runs. The old lock
// goes only while its name still holds it: a lock made anew beside it by one of the copies is
// never the one removed.
TEST(SingleInstance, CopiesReleasedAtOneInstantOnAnOwnerlessLockRunAsOne) {
  const struct {
    const char* name;
    QByteArray lock;
  } cases[] = {{"an empty lock", QByteArray()}, {"a garbled lock", QByteArray("\x01\xff garbled\nvelmora\n", 19)}};
  constexpr int kCopies = 10, kTries = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int attempt = 0; attempt < kTries; ++attempt) {
      QTemporaryDir root;
      ASSERT_TRUE(root.isValid());
      ASSERT_TRUE(makeFile(root.path() + "/" + velmora::SingleInstance::kLockName, c.lock, 60));
      std::vector<std::unique_ptr<QProcess>> copies;
      for (int i = 0; i < kCopies; ++i) {
        copies.push_back(std::make_unique<QProcess>());
        copies.back()->start(QStringLiteral(LOCK_CONTENDER), {root.path()});
      }
      for (auto& copy : copies) ASSERT_TRUE(copy->waitForStarted(5000));
      for (auto& copy : copies) copy->write("g");
      for (auto& copy : copies) copy->waitForBytesWritten(1000);
      QStringList said;
      for (auto& copy : copies) {
        while (!copy->canReadLine() && copy->waitForReadyRead(10000)) {
        }
        said << QString::fromUtf8(copy->readLine()).trimmed();
      }
      for (auto& copy : copies) {
        copy->closeWriteChannel();
        copy->waitForFinished(5000);
      }
      EXPECT_EQ(said.count("alone"), 1) << attempt << ": " << said.join(", ").toStdString();
      EXPECT_EQ(said.count("another"), kCopies - 1) << attempt << ": " << said.join(", ").toStdString();
    }
  }
}

// Where no lock file can be made, the cause is told in the player's words, never in the system's
// own (English) text: a lock folder that is missing, that is a file, whose name is too long.
TEST(SingleInstance, TheCauseOfNoLockIsToldInChinese) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(makeFile(root.path() + "/file", "x"));
  const struct {
    const char* name;
    QString folder;
    const char* cause;
  } cases[] = {{"missing", root.path() + "/missing", "不存在"},
               {"a file", root.path() + "/file", "不是文件夹"},
               {"a name too long", root.path() + "/" + QString(300, QChar('n')), "文件名太长"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    velmora::SingleInstance guard(c.folder);
    QString why;
    ASSERT_EQ(guard.acquire(&why), velmora::SingleInstance::Start::CannotLock);
    EXPECT_TRUE(why.contains(c.cause)) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("数据文件夹 ") + c.folder)) << why.toStdString();
    EXPECT_TRUE(velmora::test::inOwnWords(why, {c.folder})) << why.toStdString();
  }
}

// What the program's own exports and downloads killed midway left goes as the program starts; the
// workbooks and the player's files stay, also those named like a workbook followed by anything.
TEST(ProgramStart, RemovesOnlyItsOwnLeftovers) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QProcessEnvironment env = isolatedEnvironment(root.path());
  const QString data = root.path() + "/data/Velmora/Velmora";
  ASSERT_TRUE(QDir().mkpath(data + "/P"));
  const QStringList stale = {".velmora-export-1x2y3z.xlsx", "P/.velmora-download-a1b2c3.mdb"};
  const QStringList kept = {"Zuhe.xlsx", "mine.xlsx.backup", "Budget.XLSX.2024v1", "plan.xlsx.old123",
                            "Zuhe.xlsx.Ab12Cd", "notes.txt.Ab12Cd"};
  for (const QString& name : stale + kept) {
    QFile f(data + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QProcess run;
  env.insert("VELMORA_EXIT_AFTER_MS", "300");
  run.setProcessEnvironment(env);
  run.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(run.waitForFinished(8000));
  for (const QString& name : stale) EXPECT_FALSE(QFileInfo::exists(data + "/" + name)) << name.toStdString();
  for (const QString& name : kept) EXPECT_TRUE(QFileInfo::exists(data + "/" + name)) << name.toStdString();
}

// Under a file-size limit too small for the template databases, the write fails and the program
// says why and ends, instead of being killed by the limit's signal.
TEST(ProgramStart, FileSizeLimitIsAFailedWriteNotAKill) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QProcessEnvironment env = isolatedEnvironment(root.path());
  QProcess run;
  run.setProcessEnvironment(env);
  run.setChildProcessModifier([] {
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  run.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(run.waitForFinished(10000));
  const QString said = QString::fromUtf8(run.readAllStandardError());
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << said.toStdString();
  EXPECT_EQ(run.exitCode(), 1) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("无法在数据文件夹中建立模板数据库"))) << said.toStdString();
}
