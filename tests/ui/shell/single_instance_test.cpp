#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/SingleInstance.h"
#include "support/ImmutableFile.h"
#include "support/OwnWords.h"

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
  const QString lockPattern = ".velmora-" + env.value("USER") + "-*.lock";
  const auto locked = [&] { return !QDir(data).entryList({lockPattern}, QDir::Files | QDir::Hidden).isEmpty(); };

  QProcess first;
  env.insert("VELMORA_EXIT_AFTER_MS", "8000");
  first.setProcessEnvironment(env);
  first.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(first.waitForStarted(5000));
  // The lock lies in the data folder itself.
  ASSERT_TRUE(waitFor(locked, 5000)) << "the first copy never took its lock";
  // The start window comes up after the lock; wait until the data folder has its templates.
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(root.path() + "/data/Velmora/Velmora/Gailv.mdb"); }, 5000));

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

  // The same data folder reached through a symbolic link is the same folder: refused as well.
  ASSERT_TRUE(QFile::link(root.path() + "/data", root.path() + "/datalink"));
  QProcessEnvironment linked = env;
  linked.insert("XDG_DATA_HOME", root.path() + "/datalink");
  QProcess throughLink;
  throughLink.setProcessEnvironment(linked);
  throughLink.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(throughLink.waitForFinished(5000));
  EXPECT_TRUE(QString::fromUtf8(throughLink.readAllStandardError()).contains(QStringLiteral("此程序已经执行")));
  EXPECT_TRUE(woken());

  // A copy started with another runtime folder works on the same data folder: refused as well.
  QProcessEnvironment otherRuntime = env;
  QDir().mkpath(root.path() + "/runtime2");
  QFile::setPermissions(root.path() + "/runtime2", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  otherRuntime.insert("XDG_RUNTIME_DIR", root.path() + "/runtime2");
  QProcess besideRuntime;
  besideRuntime.setProcessEnvironment(otherRuntime);
  besideRuntime.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(besideRuntime.waitForFinished(5000));
  EXPECT_TRUE(QString::fromUtf8(besideRuntime.readAllStandardError()).contains(QStringLiteral("此程序已经执行")));
  EXPECT_TRUE(woken());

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
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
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

// A start whose lock cannot be taken says 已经执行 only where another copy holds it, or where the
// lock names a live owner (also one on another host, whose running cannot be told from here). A
// lock file no owner can be read from (empty, as a crash or a full disk leaves it, or garbled) is
// no copy's: past a short grace for a copy writing it right now, the start removes it and runs.
// Where the data folder cannot take the lock at all (it cannot be written; no room for a file in
// it), or what stands at the lock's name is no lock file (a folder, a pipe) or cannot be removed,
// the start names it and that cause, and ends with an error.
TEST(SingleInstance, OnlyALockHeldByAnotherCopyIsToldAsASecondCopy) {
  enum class Kind {
    HeldByAnotherCopy,
    OwnerOfALiveCopy,
    OwnerOnAnotherHost,
    BeingWrittenByAStartingCopy,
    OldEmptyLock,
    GarbledLock,
    FolderAtTheName,
    PipeAtTheName,
    EmptyLockNotRemovable,
    EmptyLockInAFolderNotWritable,
    FolderNotWritable,
    NoRoom
  };
  enum class Outcome { SecondCopy, Starts, Refused };
  const struct {
    const char* name;
    Kind kind;
    Outcome outcome;
    const char* cause;  // what the message says of the cause
  } cases[] = {{"held by another copy", Kind::HeldByAnotherCopy, Outcome::SecondCopy, "此程序已经执行"},
               {"the owner of a live copy, no file lock", Kind::OwnerOfALiveCopy, Outcome::SecondCopy, "此程序已经执行"},
               {"an owner on another host", Kind::OwnerOnAnotherHost, Outcome::SecondCopy, "此程序已经执行"},
               {"an empty lock a starting copy writes", Kind::BeingWrittenByAStartingCopy, Outcome::SecondCopy,
                "此程序已经执行"},
               {"an old empty lock", Kind::OldEmptyLock, Outcome::Starts, ""},
               {"a garbled lock", Kind::GarbledLock, Outcome::Starts, ""},
               {"a folder at the lock's name", Kind::FolderAtTheName, Outcome::Refused, "不是普通文件"},
               {"a pipe at the lock's name", Kind::PipeAtTheName, Outcome::Refused, "不是普通文件"},
               {"an empty lock not removable", Kind::EmptyLockNotRemovable, Outcome::Refused, "无法删除它"},
               {"an empty lock in a folder not writable", Kind::EmptyLockInAFolderNotWritable, Outcome::Refused,
                "无法写入"},
               {"the folder not writable", Kind::FolderNotWritable, Outcome::Refused, "无法写入"},
               {"no room for a file", Kind::NoRoom, Outcome::Refused, "超出了允许的文件大小"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QProcessEnvironment env = isolatedEnvironment(root.path());
    env.insert("VELMORA_EXIT_AFTER_MS", "300");
    const QString data = root.path() + "/data/Velmora/Velmora";
    ASSERT_TRUE(QDir().mkpath(data));
    const QString lockName = "." + velmora::SingleInstance::keyForDataFolder(data, env.value("USER")) + ".lock";
    const QString lockPath = data + "/" + lockName;
    QLockFile held(lockPath);
    std::function<void()> restore = [] {};
    std::function<void()> whileRunning = [] {};
    QStringList planted;  // what the start leaves in the data folder
    QProcess run;
    run.setProcessEnvironment(env);
    switch (c.kind) {
      case Kind::HeldByAnotherCopy:
        ASSERT_TRUE(held.tryLock(0));
        break;
      case Kind::OwnerOfALiveCopy: {
        const QByteArray owner = ownerOfALiveCopy(root.path());
        ASSERT_FALSE(owner.isEmpty());
        ASSERT_TRUE(makeFile(lockPath, owner, 60));
        break;
      }
      case Kind::OwnerOnAnotherHost:
        ASSERT_TRUE(makeFile(lockPath, "1\nvelmora\nanother-host.invalid\n", 60));
        break;
      case Kind::BeingWrittenByAStartingCopy:
        // Made just now, its owner written a moment after the start began: well within the grace.
        ASSERT_TRUE(makeFile(lockPath, QByteArray()));
        whileRunning = [&] {
          QThread::msleep(500);
          const QByteArray owner = ownerOfALiveCopy(root.path());
          ASSERT_FALSE(owner.isEmpty());
          ASSERT_TRUE(makeFile(lockPath, owner));
        };
        break;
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
      case Kind::EmptyLockInAFolderNotWritable:
        ASSERT_TRUE(makeFile(lockPath, QByteArray(), 60));
        planted << lockName;
        [[fallthrough]];
      case Kind::FolderNotWritable:
        if (!makeReadOnly(data, &restore)) continue;
        break;
      case Kind::NoRoom:
        run.setChildProcessModifier([] {
          const rlimit limit{16, 16};
          setrlimit(RLIMIT_FSIZE, &limit);
        });
        break;
    }
    run.start(QStringLiteral(VELMORA_BINARY));
    whileRunning();
    const bool ended = run.waitForFinished(10000);
    restore();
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
    EXPECT_TRUE(said.contains(QStringLiteral("数据文件夹 ") + QDir::toNativeSeparators(data))) << said.toStdString();
    if (c.kind == Kind::FolderAtTheName || c.kind == Kind::PipeAtTheName || c.kind == Kind::EmptyLockNotRemovable) {
      EXPECT_TRUE(said.contains(QDir::toNativeSeparators(lockPath) + QStringLiteral(" 移走"))) << said.toStdString();
    }
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), planted);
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
    velmora::SingleInstance guard(QStringLiteral("velmora-test"), c.folder);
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
