#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
                ownerLines(writer.pid, "0123456789abcdef0123456789abcdef"), 0}};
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

// The program's lock is a QLockFile's to QSettings and to older copies of the program, which lock
// the same names with QLockFile: they find its owner, cannot take it or remove it while it is
// held, and take it once it is let go; and it finds theirs held.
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
  enum class Found { NoLock, DeadWriter, LiveWriter };
  const struct {
    const char* name;
    test::FileLocks locks;
    Found found;
  } cases[] = {{"no file locks, no lock", test::FileLocks::Fail, Found::NoLock},
               {"no file locks, a dead writer's lock", test::FileLocks::Fail, Found::DeadWriter},
               {"no file locks, a live writer's lock", test::FileLocks::Fail, Found::LiveWriter},
               {"emulated file locks, no lock", test::FileLocks::NeedAWritableFile, Found::NoLock},
               {"emulated file locks, a dead writer's lock", test::FileLocks::NeedAWritableFile, Found::DeadWriter},
               {"emulated file locks, a live writer's lock", test::FileLocks::NeedAWritableFile, Found::LiveWriter}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFile settings;
    if (c.found == Found::DeadWriter) {
      ASSERT_TRUE(makeFile(settings.lock, ownerLines(0x7ffffff0), 60));
    }
    if (c.found == Found::LiveWriter) {
      ASSERT_TRUE(makeFile(settings.lock, ownerLines(writer.pid)));
    }
    const test::InjectedFileLocks injected(c.locks);
    const bool written = settings.write();
    EXPECT_LT(settings.tookMs, test::boundMs(kBoundMs));
    if (c.found == Found::LiveWriter) {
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
