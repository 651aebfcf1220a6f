#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QStringList>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "store/LockFile.h"
#include "store/SettingsStore.h"
#include "support/TestEnv.h"
#include "support/Timing.h"

using namespace velmora;

namespace {

// Far above the wait for a lock another writer holds for one write, far below the old waits (5 s,
// or for good on a pipe).
constexpr qint64 kBoundMs = 1000;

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

// The owner QLockFile writes: a PID, its program, this host.
QByteArray ownerLines(qint64 pid) {
  return QByteArray::number(pid) + "\nvelmora\n" + QSysInfo::machineHostName().toUtf8() + "\n";
}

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
       [](const QString& lock) { return makeFile(lock, ownerLines(QCoreApplication::applicationPid())); },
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
// its first byte; garbled), or naming a writer that is over, is no writer's: past a short grace for
// a writer writing its owner right now, it is removed and the write lands, soon, without a word.
TEST(SettingsLock, ALockOfNoWriterIsRemovedAndTheWriteLands) {
  const struct {
    const char* name;
    QByteArray lock;
    qint64 ageSeconds;
  } cases[] = {{"an empty lock made just now", QByteArray(), 0},
               {"an old empty lock", QByteArray(), 60},
               {"a garbled lock made just now", QByteArray("\x01\xff garbled\n", 11), 0},
               {"a lock of a writer that is over", ownerLines(0x7ffffff0), 0}};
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
