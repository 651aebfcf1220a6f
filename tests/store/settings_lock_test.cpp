#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSysInfo>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/FileAccess.h"
#include "store/LockFile.h"
#include "store/SettingsStore.h"
#include "support/InjectedFileLock.h"
#include "support/TestEnv.h"
#include "support/Timing.h"

using namespace velmora;

namespace {

// Far above the wait for a lock another writer holds for one write (with the syncs of the write
// itself on a disk other test programs keep busy), far below the old waits (5 s, or for good on a
// pipe) and the start's wait for a young lock (3 s).
constexpr qint64 kBoundMs = 2000;

const QByteArray kOld = "[Option]\nUsernum=1\n\n[User1]\nName=old\n";

bool makeFile(const QString& path, const QByteArray& bytes, qint64 ageSeconds = 0) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) return false;
  return !ageSeconds ||
         f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(not readable)");
}

// The owner QLockFile writes: a PID, its program, this host, this machine and a boot (this one).
QByteArray ownerLines(qint64 pid, const QByteArray& boot = QSysInfo::bootUniqueId()) {
  return QByteArray::number(pid) + "\nvelmora\n" + QSysInfo::machineHostName().toUtf8() + "\n" +
         QSysInfo::machineUniqueId() + "\n" + boot + "\n";
}

// Run with VELMORA_PAUSE_AS_A_COPY set, this program stands for a live copy of the program: it
// waits, from before anything else, until it is killed.
const bool pausedAsACopy = [] {
  if (qEnvironmentVariableIsSet("VELMORA_PAUSE_AS_A_COPY"))
    for (;;) ::pause();
  return false;
}();

// The lines the program writes of a lock's owner: `pid` of the PID namespace `pidSpace`, on a
// machine of `host` and `machine` in `boot`.
QByteArray ownerLines(qint64 pid, const QByteArray& host, const QByteArray& machine, const QByteArray& boot,
                      const QByteArray& pidSpace) {
  return QByteArray::number(pid) + "\nvelmora\n" + host + "\n" + machine + "\n" + boot + "\n" + pidSpace + "\n";
}

// The PID namespace of the process `pid`, as the system names it.
QByteArray pidSpaceOf(qint64 pid) {
  char target[64];
  const ssize_t n = ::readlink(QByteArray("/proc/" + QByteArray::number(pid) + "/ns/pid").constData(), target, sizeof target);
  return n > 0 ? QByteArray(target, int(n)) : QByteArray();
}

// A live process of this program other than this one (a copy of this process, waiting), while this lives.
struct LiveCopy {
  pid_t pid = ::fork();
  LiveCopy() {
    if (pid == 0) {
      for (;;) ::pause();
    }
  }
  ~LiveCopy() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  LiveCopy(const LiveCopy&) = delete;
  LiveCopy& operator=(const LiveCopy&) = delete;
};

// A settings file with its old contents, the failures its writes tell, and a write of two values.
struct SettingsFile {
  test::TestEnv env;
  const QString file = SettingsStore::fileFor("TRNZ");
  const QString lock = file + ".lock";
  QStringList told;
  qint64 tookMs = 0;
  SettingsFile() {
    EXPECT_TRUE(makeFile(file, kOld));
    SettingsStore::onWriteFailure([this](const QString& message) { told << message; });
  }
  ~SettingsFile() { SettingsStore::onWriteFailure({}); }
  bool write() {
    QElapsedTimer watched;
    watched.start();
    const bool written = SettingsStore::setMany("TRNZ", {{"Option", "Usernum", "2"}, {"User2", "Name", "new"}});
    tookMs = watched.elapsed();
    return written;
  }
};

// A live copy of this program (this very test program, paused) while this lives: started from a
// copy of its file that is then replaced (as an update replaces a running program), or as PID 1
// of a PID namespace of its own. `pid` and `pidSpace` are as its lock would name them.
struct PausedCopy {
  enum class How { ProgramReplaced, OwnPidSpace };
  QTemporaryDir folder;
  QProcess process;
  qint64 pid = 0;
  QByteArray pidSpace;
  bool start(How how) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELMORA_PAUSE_AS_A_COPY", "1");
    process.setProcessEnvironment(env);
    const QString self = QCoreApplication::applicationFilePath();
    const QString copy = folder.path() + "/" + QFileInfo(self).fileName();
    if (how == How::ProgramReplaced) {
      if (!QFile::copy(self, copy)) return false;
      process.start(copy);
    } else {
      process.start(QStringLiteral("unshare"), {"--pid", "--fork", "--mount-proc", self});
    }
    if (!process.waitForStarted(5000)) return false;
    // The process that runs the program: the one started, or the child it runs as PID 1.
    qint64 runs = process.processId();
    for (int tries = 0; tries < 500; ++tries) {
      if (how == How::OwnPidSpace) {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(process.processId()));
        runs = children.open(QIODevice::ReadOnly) ? children.readAll().trimmed().toLongLong() : 0;
      }
      if (runs > 0 && QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(runs))).fileName() ==
                          QFileInfo(self).fileName())
        break;
      QThread::msleep(10);
    }
    pid = how == How::OwnPidSpace ? 1 : runs;
    pidSpace = pidSpaceOf(runs);
    if (how == How::OwnPidSpace) return pidSpace != pidSpaceOf(QCoreApplication::applicationPid());
    // Replaced as an update replaces it: a new file renamed over the one it runs.
    return QFile::copy(self, copy + ".new") && ::rename(QFile::encodeName(copy + ".new").constData(),
                                                        QFile::encodeName(copy).constData()) == 0 &&
           QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(runs)).endsWith(QLatin1String(" (deleted)"));
  }
  ~PausedCopy() {
    process.kill();
    process.waitForFinished(5000);
  }
};

}  // namespace

// What stands at a settings file's lock is judged before the lock is taken: a pipe, a folder or a
// loop of links there is no lock, and a lock another writer holds (its file lock, or its owner
// this program, still running) is waited on only as long as one write takes. The write returns
// soon, told once by its cause naming the lock, and the file stays as it was.
TEST(SettingsLock, AWriteWhoseLockCannotBeHadReturnsSoonToldByItsCause) {
  const LiveCopy writer;
  const struct {
    const char* name;
    std::function<bool(const QString& lock)> plant;
    const char* cause;
  } cases[] = {
      {"a pipe", [](const QString& lock) { return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; },
       "不是普通文件"},
      {"a folder", [](const QString& lock) { return ::mkdir(QFile::encodeName(lock).constData(), 0700) == 0; },
       "不是普通文件"},
      {"a loop of links",
       [](const QString& lock) {
         return ::symlink(QFile::encodeName(QFileInfo(lock).fileName()).constData(),
                          QFile::encodeName(lock).constData()) == 0;
       },
       "不是普通文件"},
      {"a lock another writer holds", [](const QString&) { return true; }, "正被另一个程序（进程"},
      {"a lock its running writer is letting go",
       [&writer](const QString& lock) { return writer.pid > 0 && makeFile(lock, ownerLines(writer.pid)); },
       "正被另一个程序（进程"},
      // With no machine id to write (a small container), and the computer renamed since.
      {"a running writer's lock of this boot, with no machine id, under another host name",
       [&writer](const QString& lock) {
         return writer.pid > 0 && makeFile(lock, ownerLines(writer.pid, "renamed-host.invalid", "",
                                                            QSysInfo::bootUniqueId(), pidSpaceOf(writer.pid)));
       },
       "正被另一个程序（进程"},
      // A home moved to a new computer of the same name, or the system installed anew: told by
      // the other machine's id, and how to go on.
      {"a lock left on another computer of this one's name",
       [](const QString& lock) {
         return makeFile(lock, ownerLines(1, QSysInfo::machineHostName().toUtf8(), "0123456789abcdef0123456789abcdef",
                                          "fedcba98-7654-3210-fedc-ba9876543210", "pid:[4026531836]"));
       },
       "另一台电脑（机器标识 0123456789abcdef0123456789abcdef）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFile settings;
    QLockFile held(settings.lock);
    if (std::string(c.name) == "a lock another writer holds") {
      ASSERT_TRUE(held.tryLock(0));
    }
    ASSERT_TRUE(c.plant(settings.lock));
    EXPECT_FALSE(settings.write());
    EXPECT_LT(settings.tookMs, test::boundMs(kBoundMs));
    ASSERT_EQ(settings.told.size(), 1);
    const QString& told = settings.told[0];
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.cause))) << told.toStdString();
    EXPECT_TRUE(told.contains(settings.lock)) << told.toStdString();
    if (told.contains(QStringLiteral("另一台电脑"))) {
      EXPECT_TRUE(told.contains(QStringLiteral("请把 ") + settings.lock + QStringLiteral(" 移走"))) << told.toStdString();
    }
    EXPECT_EQ(bytesOf(settings.file).toStdString(), kOld.toStdString());
  }
}

// A lock no writer holds with no owner to read in it (empty: a writer ended between its making and
// its first byte; garbled), or naming a writer that is over (dead, of an earlier boot, this very
// process with its file lock free), is no writer's: past a short grace for a writer writing its
// owner right now, it is removed and the write lands, soon, without a word.
TEST(SettingsLock, ALockOfNoWriterIsRemovedAndTheWriteLands) {
  const LiveCopy writer;
  ASSERT_GT(writer.pid, 0);
  const struct {
    const char* name;
    QByteArray lock;
    qint64 ageSeconds;
  } cases[] = {{"an empty lock made just now", QByteArray(), 0},
               {"an old empty lock", QByteArray(), 60},
               {"a garbled lock made just now", QByteArray("\x01\xff garbled\n", 11), 0},
               {"a lock of a writer that is over", ownerLines(0x7ffffff0), 0},
               // Its PID now this process's own: a run before the computer's last start, or a run
               // ended in a fresh process namespace, which starts every run at the same PID.
               {"a lock of this process's PID from an earlier boot",
                ownerLines(QCoreApplication::applicationPid(), "0123456789abcdef0123456789abcdef"), 0},
               {"a lock of this process's PID, this boot", ownerLines(QCoreApplication::applicationPid()), 0},
               // Its PID a writer's in this boot, but none of the writers it had then runs.
               {"a lock of a running writer's PID from an earlier boot",
                ownerLines(writer.pid, "0123456789abcdef0123456789abcdef"), 0},
               // Of this machine, which has no id to write, renamed since.
               {"a lock of a writer that is over, of this boot, with no machine id, under another host name",
                ownerLines(0x7ffffff0, "renamed-host.invalid", "", QSysInfo::bootUniqueId(), ""), 0},
               // A live writer there would hold its file lock.
               {"a lock of a writer in another PID namespace, its file lock free",
                ownerLines(1, QSysInfo::machineHostName().toUtf8(), QSysInfo::machineUniqueId(),
                           QSysInfo::bootUniqueId(), "pid:[1]"),
                0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFile settings;
    ASSERT_TRUE(makeFile(settings.lock, c.lock, c.ageSeconds));
    EXPECT_TRUE(settings.write());
    EXPECT_LT(settings.tookMs, test::boundMs(kBoundMs));
    EXPECT_EQ(settings.told, QStringList());
    EXPECT_EQ(SettingsStore::get("TRNZ", "User2", "Name"), "new");
    EXPECT_FALSE(QFileInfo::exists(settings.lock));
  }
}

// A dead writer's lock on a disk with no room for a new file: where file locks are had, the lock
// held alone is removed at once and taken anew in its place; where there are none, it must first be
// moved to a name of the remover's own, which cannot be made, and that is told by its cause.
TEST(SettingsLock, ADeadLockOnAFullDiskIsRemovedWhereFileLocksAreHad) {
  const struct {
    const char* name;
    std::optional<test::FileLocks> locks;
    LockFile::Outcome outcome;
  } cases[] = {{"file locks", std::nullopt, LockFile::Outcome::Taken},
               {"emulated file locks", test::FileLocks::NeedAWritableFile, LockFile::Outcome::Taken},
               {"no file locks", test::FileLocks::Fail, LockFile::Outcome::CannotRemove}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("TRNZ.ini.lock");
    ASSERT_TRUE(makeFile(path, ownerLines(0x7ffffff0)));
    std::optional<test::InjectedFileLocks> locks;
    if (c.locks) locks.emplace(*c.locks);
    test::ReplacedSystemCalls calls;
    // No room for a file of the program's own; the lock's own name is made where it was removed.
    calls->openat = [](int dir, const char* name, int flags, mode_t mode) {
      if ((flags & O_CREAT) && QByteArray(name).startsWith(".velmora-")) {
        errno = ENOSPC;
        return -1;
      }
      return theSystemsCalls().openat(dir, name, flags, mode);
    };
    LockFile lock(path);
    QString why;
    EXPECT_EQ(lock.take({300, 300}, &why), c.outcome);
    if (c.outcome == LockFile::Outcome::Taken) {
      EXPECT_TRUE(lock.isTaken());
    } else {
      EXPECT_TRUE(why.contains(systemCause(ENOSPC))) << why.toStdString();
      EXPECT_TRUE(QFileInfo::exists(path));
    }
  }
}

// The program's lock is a QLockFile's to QSettings and to older copies of the program, which lock
// the same names with QLockFile (and read no more of it than their lines): they find its owner,
// cannot take it or remove it while it is held, and take it once it is let go; and it finds theirs
// held.
TEST(SettingsLock, TheLockIsAQLockFileToOtherWriters) {
  test::TestEnv env;
  const QString path = SettingsStore::fileFor("TRNZ") + ".lock";
  LockFile own(path);
  ASSERT_EQ(own.take({300, 300}), LockFile::Outcome::Taken);
  QLockFile other(path);
  qint64 pid = 0;
  QString host, program;
  ASSERT_TRUE(other.getLockInfo(&pid, &host, &program));
  EXPECT_EQ(pid, QCoreApplication::applicationPid());
  EXPECT_EQ(host, QSysInfo::machineHostName());
  // Past what QLockFile reads, the PID namespace its PID belongs to.
  EXPECT_EQ(bytesOf(path).split('\n').value(5), pidSpaceOf(QCoreApplication::applicationPid()));
  EXPECT_FALSE(other.tryLock(0));
  EXPECT_FALSE(other.removeStaleLockFile());
  EXPECT_TRUE(QFileInfo::exists(path));
  own.unlock();
  EXPECT_FALSE(QFileInfo::exists(path));
  ASSERT_TRUE(other.tryLock(0));
  LockFile again(path);
  QString why;
  EXPECT_EQ(again.take({300, 100}, &why), LockFile::Outcome::Held);
  EXPECT_TRUE(why.contains(path)) << why.toStdString();
  other.unlock();
  EXPECT_EQ(again.take({300, 100}), LockFile::Outcome::Taken);
}

// Where the file system's file locks fail (none to be had) or are emulated so that an exclusive lock
// needs a file open for writing, the lock is had by making its file exclusively and judged by the
// owner it names: beside no lock or a dead writer's, the write lands without a word and leaves no
// lock behind; a live writer's lock keeps it out, told.
TEST(SettingsLock, WhereFileLocksFailOrAreEmulatedTheLockIsJudgedByItsOwner) {
  const LiveCopy writer;
  ASSERT_GT(writer.pid, 0);
  enum class Found { NoLock, DeadWriter, LiveWriter, LiveWriterOfAReplacedProgram, LiveWriterInItsOwnPidSpace };
  const struct {
    const char* name;
    test::FileLocks locks;
    Found found;
  } cases[] = {{"no file locks, no lock", test::FileLocks::Fail, Found::NoLock},
               {"no file locks, a dead writer's lock", test::FileLocks::Fail, Found::DeadWriter},
               {"no file locks, a live writer's lock", test::FileLocks::Fail, Found::LiveWriter},
               {"emulated file locks, no lock", test::FileLocks::NeedAWritableFile, Found::NoLock},
               {"emulated file locks, a dead writer's lock", test::FileLocks::NeedAWritableFile, Found::DeadWriter},
               {"emulated file locks, a live writer's lock", test::FileLocks::NeedAWritableFile, Found::LiveWriter},
               {"no file locks, a live writer whose program file was replaced", test::FileLocks::Fail,
                Found::LiveWriterOfAReplacedProgram},
               // Its PID 1, as is every writer's that runs first in a PID namespace of its own.
               {"no file locks, a live writer in a PID namespace of its own", test::FileLocks::Fail,
                Found::LiveWriterInItsOwnPidSpace}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFile settings;
    if (c.found == Found::DeadWriter) {
      ASSERT_TRUE(makeFile(settings.lock, ownerLines(0x7ffffff0), 60));
    }
    if (c.found == Found::LiveWriter) {
      ASSERT_TRUE(makeFile(settings.lock, ownerLines(writer.pid)));
    }
    PausedCopy copy;
    if (c.found == Found::LiveWriterOfAReplacedProgram || c.found == Found::LiveWriterInItsOwnPidSpace) {
      if (!copy.start(c.found == Found::LiveWriterInItsOwnPidSpace ? PausedCopy::How::OwnPidSpace
                                                                   : PausedCopy::How::ProgramReplaced)) {
        std::printf("skipped: no such copy can be started here (%s)\n", c.name);
        continue;
      }
      ASSERT_TRUE(makeFile(settings.lock, ownerLines(copy.pid, QSysInfo::machineHostName().toUtf8(),
                                                     QSysInfo::machineUniqueId(), QSysInfo::bootUniqueId(),
                                                     copy.pidSpace)));
    }
    const bool live = c.found != Found::NoLock && c.found != Found::DeadWriter;
    const test::InjectedFileLocks injected(c.locks);
    const bool written = settings.write();
    EXPECT_LT(settings.tookMs, test::boundMs(kBoundMs));
    if (live) {
      EXPECT_FALSE(written);
      ASSERT_EQ(settings.told.size(), 1);
      EXPECT_TRUE(settings.told[0].contains(QStringLiteral("正被另一个程序（进程"))) << settings.told[0].toStdString();
      EXPECT_EQ(bytesOf(settings.file).toStdString(), kOld.toStdString());
      EXPECT_TRUE(QFileInfo::exists(settings.lock));
      continue;
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(settings.told, QStringList());
    EXPECT_EQ(SettingsStore::get("TRNZ", "User2", "Name"), "new");
    EXPECT_FALSE(QFileInfo::exists(settings.lock));
  }
}

namespace {
bool sameFileAt(const QString& path, const struct stat& made) {
  struct stat now {};
  return ::lstat(QFile::encodeName(path).constData(), &now) == 0 && sameFile(now, made);
}
}  // namespace

// A lock file its maker has made but not yet locked nor written its owner into is the maker's: a
// copy stalled between the two (the other copy meanwhile removing the file as ownerless and making
// its own) finds the name no longer leads to its file and does not take the lock; and a young lock
// is left to its maker however long the other copy has already waited.
TEST(SettingsLock, ALockBeingMadeIsNeverTakenFromItsMaker) {
  const struct {
    const char* name;
    int pauseMs;
    LockFile::Wait wait;
  } stalls[] = {{"a writer's wait", 500, {300, 300}}, {"a start's wait", 3500, {3000, 100}}};
  for (const auto& c : stalls) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    const QString path = SettingsStore::fileFor("TRNZ") + ".lock";
    LockFile first(path), second(path);
    std::atomic<LockFile::Outcome> firstGot{LockFile::Outcome::CannotMake};
    {
      const test::StalledMaker stall(c.pauseMs);
      std::thread maker([&] { firstGot = first.take(c.wait); });
      QElapsedTimer watched;
      watched.start();
      while (!test::StalledMaker::stalled() && watched.elapsed() < test::boundMs(2000)) QThread::msleep(1);
      const LockFile::Outcome secondGot = second.take(c.wait);
      maker.join();
      EXPECT_EQ(int(firstGot.load() == LockFile::Outcome::Taken) + int(secondGot == LockFile::Outcome::Taken), 1)
          << int(firstGot.load()) << " " << int(secondGot);
    }
  }

  SCOPED_TRACE("made anew after a long wait on a held lock");
  test::TestEnv env;
  const QString path = SettingsStore::fileFor("TRNZ") + ".lock";
  const LiveCopy writer;
  ASSERT_TRUE(makeFile(path, ownerLines(writer.pid)));
  const int held = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  LockFile waiting(path);
  std::atomic<LockFile::Outcome> got{LockFile::Outcome::Taken};
  // Past its grace for a lock with no owner by the time the new lock is made.
  std::thread waiter([&] { got = waiting.take({1000, 2000}); });
  QThread::msleep(1100);
  // Another copy removes the held lock's file as it ends and a third makes its own at once.
  ASSERT_TRUE(makeFile(path + ".new", QByteArray()));
  ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
  ::close(held);
  struct stat made {};
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &made), 0);
  QThread::msleep(100);
  EXPECT_TRUE(sameFileAt(path, made));
  // Its maker goes on: its lock, then its owner.
  const int maker = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  EXPECT_EQ(::flock(maker, LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(writeFully(maker, ownerLines(writer.pid)));
  waiter.join();
  EXPECT_EQ(got.load(), LockFile::Outcome::Held);
  EXPECT_TRUE(sameFileAt(path, made));
  ::close(maker);
}

namespace {
// The removals of a lock in turn: every copy that removes the lock's name (moves it aside or unlinks
// it) waits there, right after its judgement, until all the copies that will come have come, and
// then they go on one at a time, each once the one before has its answer. A removal of any other
// file than the planted lock at the name is counted.
struct RemovalsInTurn {
  static inline std::atomic<bool> armed{false};
  static inline std::atomic<int> copies{0}, arrived{0}, turn{0}, othersRemoved{0};
  static inline QByteArray lockName;
  static inline struct stat planted {};
  static inline thread_local int myTurn = -1;

  explicit RemovalsInTurn(const QString& lock, int copyCount) {
    lockName = QFile::encodeName(QFileInfo(lock).fileName());
    EXPECT_EQ(::lstat(QFile::encodeName(lock).constData(), &planted), 0);
    copies = copyCount;
    arrived = turn = othersRemoved = 0;
    armed = true;
    calls_->renameat2 = [](int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
      if (lockName == from) waitForTurn(fromDir);
      return theSystemsCalls().renameat2(fromDir, from, toDir, to, flags);
    };
    calls_->unlinkat = [](int dir, const char* name, int flags) {
      if (lockName == name) waitForTurn(dir);
      return theSystemsCalls().unlinkat(dir, name, flags);
    };
  }
  ~RemovalsInTurn() { armed = false; }
  // Called by each copy once its take has its answer.
  static void done() {
    if (myTurn >= 0) ++turn;
  }

 private:
  static void waitForTurn(int dir) {
    if (armed && myTurn < 0) {
      myTurn = arrived++;
      QElapsedTimer waited;
      waited.start();
      while (arrived < copies && waited.elapsed() < 500) QThread::msleep(1);
      while (turn < myTurn) QThread::msleep(1);
    }
    struct stat now {};
    if (lstatAt(dir, lockName.constData(), &now) == 0 && !sameFile(now, planted)) ++othersRemoved;
  }
  test::ReplacedSystemCalls calls_;
};
}  // namespace

// Ten copies on one lock of no writer (its writer dead, or no owner to read), each paused between
// its judgement and its removal until all have judged, then let go one by one: exactly one takes
// the lock, whether file locks are had or not. A copy that finds its judged file gone never removes
// the lock a copy made since; where file locks are had, no copy so much as moves it.
TEST(SettingsLock, CopiesRemovingOneStaleLockAtOnceTakeItOnce) {
  enum class Locks { Had, None, Emulated };
  const struct {
    const char* name;
    Locks locks;
    QByteArray lock;
  } cases[] = {{"file locks, a dead writer's lock", Locks::Had, ownerLines(0x7ffffff0)},
               {"file locks, a lock with no owner", Locks::Had, QByteArray()},
               {"no file locks, a dead writer's lock", Locks::None, ownerLines(0x7ffffff0)},
               {"no file locks, a lock with no owner", Locks::None, QByteArray()},
               {"emulated file locks, a dead writer's lock", Locks::Emulated, ownerLines(0x7ffffff0)}};
  constexpr int kCopies = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    const QString path = SettingsStore::fileFor("TRNZ") + ".lock";
    ASSERT_TRUE(makeFile(path, c.lock, 60));
    std::optional<test::InjectedFileLocks> injected;
    if (c.locks != Locks::Had)
      injected.emplace(c.locks == Locks::None ? test::FileLocks::Fail : test::FileLocks::NeedAWritableFile);
    std::vector<std::unique_ptr<LockFile>> locks;
    for (int i = 0; i < kCopies; ++i) locks.push_back(std::make_unique<LockFile>(path));
    std::atomic<int> taken{0};
    {
      const RemovalsInTurn inTurn(path, kCopies);
      std::vector<std::thread> copies;
      for (auto& lock : locks) {
        copies.emplace_back([&, lock = lock.get()] {
          if (lock->take({300, 50}) == LockFile::Outcome::Taken) ++taken;
          RemovalsInTurn::done();
        });
      }
      for (std::thread& copy : copies) copy.join();
      if (c.locks != Locks::None) {
        EXPECT_EQ(RemovalsInTurn::othersRemoved.load(), 0);
      }
    }
    EXPECT_EQ(taken.load(), 1);
    EXPECT_TRUE(QFileInfo::exists(path));
  }
}
