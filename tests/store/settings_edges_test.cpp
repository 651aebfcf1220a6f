#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "store/FileAccess.h"
#include "store/SettingsStore.h"
#include "support/FileSizeLimit.h"
#include "support/FullDisk.h"
#include "support/LinkSwaps.h"
#include "support/ReplacedSystemCalls.h"
#include "support/TestEnv.h"
#include "support/Timing.h"

using namespace velmora;

namespace {

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(not readable)");
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList ownFilesIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".velmora-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// The program's own folder for the copies it writes and parses settings in.
QString privateFolder() {
  return QStringLiteral("%1/velmora-%2")
      .arg(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
      .arg(::geteuid());
}

// What the store tells while it lives: the failed reads and the failed writes apart.
struct Told {
  QStringList reads, writes;
  Told() {
    SettingsStore::onReadFailure([this](const QString& m) { reads << m; });
    SettingsStore::onWriteFailure([this](const QString& m) { writes << m; });
  }
  ~Told() {
    SettingsStore::onReadFailure({});
    SettingsStore::onWriteFailure({});
  }
};

// Runs `work` on a thread of its own and tells whether it ended within `quietMs`. One that did not
// is freed by opening the pipe at `pipe` for writing (a reader waiting on it then reads its end),
// so that the test goes on to report it.
bool endsWithin(qint64 quietMs, const std::function<void()>& work, const QString& pipe) {
  std::promise<void> ended;
  std::future<void> done = ended.get_future();
  std::thread worker([&] {
    work();
    ended.set_value();
  });
  const bool inTime = done.wait_for(std::chrono::milliseconds(test::boundMs(quietMs))) == std::future_status::ready;
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  worker.join();
  return inTime;
}

// Something that is no file at a settings file's name kept the program from ever showing a window
// (a pipe: the read waited for a writer for good), or was read as no settings without a word (a
// folder). Each is told once, by what stands there, the defaults used; a write to it is refused and
// told by that cause; neither waits, and what stands there stays.
TEST(SettingsEdges, WhatIsNoFileAtASettingsNameIsToldAndNeverWaitedOn) {
  const struct {
    const char* what;
    std::function<bool(const QString&)> make;
    const char* named;
  } kinds[] = {
      {"a pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }, "命名管道"},
      {"a folder", [](const QString& p) { return QDir().mkdir(p); }, "文件夹"},
      {"a loop of links", [](const QString& p) { return QFile::link(p, p); }, "循环"},
  };
  for (const char* app : {"TRNZ", "Vantro甲"}) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(app) + ": " + kind.what);
      test::TestEnv env;
      const QString file = SettingsStore::fileFor(app);
      ASSERT_TRUE(kind.make(file));
      const QString native = QDir::toNativeSeparators(file);
      Told told;
      QString value;
      QStringList sections;
      EXPECT_TRUE(endsWithin(
          2000,
          [&] {
            value = SettingsStore::get(app, "Option", "Usernum", "1");
            sections = SettingsStore::sections(app);
            SettingsStore::get(app, "Option", "Ftopt", "1");
          },
          file));
      EXPECT_EQ(value, "1");
      EXPECT_EQ(sections, QStringList());
      EXPECT_EQ(told.reads.size(), 1);
      for (const QString& m : told.reads) {
        EXPECT_TRUE(m.contains(native)) << m.toStdString();
        EXPECT_TRUE(m.contains(QString::fromUtf8(kind.named))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("默认设置"))) << m.toStdString();
      }
      EXPECT_TRUE(endsWithin(2000, [&] { SettingsStore::set(app, "Option", "Usernum", "2"); }, file));
      EXPECT_EQ(told.writes.size(), 1);
      for (const QString& m : told.writes) {
        EXPECT_TRUE(m.contains(native)) << m.toStdString();
        EXPECT_TRUE(m.contains(QString::fromUtf8(kind.named))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("可能是"))) << m.toStdString();
      }
      const QFileInfo standing(file);
      EXPECT_FALSE(standing.isFile() && !standing.isSymLink());
    }
  }
}

// The writer's own copy, replaced by a link to another file between its making and its use, had
// QSettings write through the link, and the other file's text became the settings file's: nothing
// outside is written, the settings file stays, and the write is told.
TEST(SettingsEdges, TheWritersCopySwappedForALinkWritesNothingOutside) {
  test::TestEnv env;
  const QString file = SettingsStore::fileFor("TRNZ");
  const QByteArray old = "[Option]\nUsernum=1\n\n[User1]\nPassword=" + QByteArray(64, 'a') + "\n";
  ASSERT_TRUE(writeBytes(file, old));
  const QString outside = env.root() + "/outside.ini";
  const QByteArray theirs = "[Option]\nUsernum=7\n";
  ASSERT_TRUE(writeBytes(outside, theirs));
  test::swapped::linkTo = outside;
  static int made = 0;
  made = 0;
  setAfterOwnFileMadeForTests([](const QString& path) {
    if (made++ == 0) test::swapped::putLink(path);
  });
  Told told;
  SettingsStore::set("TRNZ", "Option", "Usernum", "2");
  setAfterOwnFileMadeForTests(nullptr);
  EXPECT_EQ(bytesOf(outside).toStdString(), theirs.toStdString());
  EXPECT_EQ(bytesOf(file).toStdString(), old.toStdString());
  ASSERT_EQ(told.writes.size(), 1);
  EXPECT_TRUE(told.writes[0].contains(QStringLiteral("换成了别的文件"))) << told.writes[0].toStdString();
  EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum"), "1");
  EXPECT_EQ(ownFilesIn(privateFolder()), QStringList());
}

// A settings file the player made read-only (mode 0444) was rewritten as 0600 without a word: it
// keeps its contents and its mode, and the write is told as refused for that cause.
TEST(SettingsEdges, AReadOnlySettingsFileIsKeptAndTold) {
  test::TestEnv env;
  const QString file = SettingsStore::fileFor("TRNZ");
  const QByteArray old = "[Option]\nUsernum=1\n";
  ASSERT_TRUE(writeBytes(file, old));
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
  Told told;
  const bool stored = SettingsStore::setMany("TRNZ", {{"Option", "Usernum", "2"}});
  SettingsStore::set("TRNZ", "Option", "Ftopt", "3");
  EXPECT_FALSE(stored);
  EXPECT_EQ(bytesOf(file).toStdString(), old.toStdString());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ASSERT_EQ(told.writes.size(), 1);
  EXPECT_TRUE(told.writes[0].contains(QStringLiteral("只读"))) << told.writes[0].toStdString();
  EXPECT_TRUE(told.writes[0].contains(QDir::toNativeSeparators(file))) << told.writes[0].toStdString();
  EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum"), "1");
}

// Killed writes left their copies (password hashes included) beside the settings, and nothing
// removed them: at the first write of a run the program's own files that have lain unchanged
// longer than any write takes go; a young one (another running copy may be writing it) and the
// player's files stay.
TEST(SettingsEdges, LeftoversOfKilledWritesGo) {
  test::TestEnv env;
  const QString folder = QFileInfo(SettingsStore::fileFor("TRNZ")).absolutePath();
  const QString own = privateFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QDir().mkpath(own));
  const struct {
    QString path;
    bool old, removed;
  } cases[] = {
      {folder + "/.velmora-write-k2j3.ini", true, true},
      {folder + "/.velmora-write-k2j3.ini.lock", true, true},
      {folder + "/.velmora-write-8fz.tmp", true, true},
      {folder + "/.velmora-write-young.ini", false, false},
      {folder + "/notes.velmora-write-1.ini", true, false},
      {folder + "/.velmora-writer.ini", true, false},
      {folder + "/Vantro甲.ini", true, false},
      {own + "/.velmora-write-q1.ini", true, true},
      {own + "/.velmora-write-young.ini", false, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(writeBytes(c.path, "[User1]\nPassword=" + QByteArray(64, 'a') + "\n")) << c.path.toStdString();
    if (!c.old) continue;
    const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(c.path).constData(), hourAgo, 0), 0);
  }
  SettingsStore::set("TRNZ", "Option", "Usernum", "2");
  for (const auto& c : cases) EXPECT_EQ(QFileInfo::exists(c.path), !c.removed) << c.path.toStdString();
  EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum"), "2");
}

// A write whose last step (the new bytes put at the settings file's name) fails, here at the limit
// on a file's size reached only there, is told by that cause, and the file stays as it was.
TEST(SettingsEdges, ALastStepThatFailsIsToldByItsCauseAndKeepsTheFile) {
  const struct {
    const char* name;
    std::function<void()> write;
  } cases[] = {
      {"set", [] { SettingsStore::set("TRNZ", "Option", "Usernum", "2"); }},
      {"setMany", [] { SettingsStore::setMany("TRNZ", {{"Option", "Usernum", "2"}, {"User2", "Name", "乙"}}); }},
      {"removeSection", [] { SettingsStore::removeSection("TRNZ", "User1"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    const QString file = SettingsStore::fileFor("TRNZ");
    const QByteArray old = "[Option]\nUsernum=1\n\n[User1]\nPassword=" + QByteArray(64, 'a') + "\n";
    ASSERT_TRUE(writeBytes(file, old));
    Told told;
    {
      const test::FileSizeLimit unlimited(RLIM_INFINITY);  // restores the limit set below
      ASSERT_TRUE(unlimited.ok());
      setBeforeReplaceForTests([](const QString&) {
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &small);
      });
      c.write();
      setBeforeReplaceForTests(nullptr);
    }
    EXPECT_EQ(bytesOf(file).toStdString(), old.toStdString());
    ASSERT_EQ(told.writes.size(), 1);
    EXPECT_TRUE(told.writes[0].contains(QStringLiteral("大小上限（8 字节"))) << told.writes[0].toStdString();
    EXPECT_TRUE(told.writes[0].contains(QDir::toNativeSeparators(file))) << told.writes[0].toStdString();
    EXPECT_FALSE(told.writes[0].contains(QStringLiteral("可能是"))) << told.writes[0].toStdString();
    EXPECT_EQ(ownFilesIn(QFileInfo(file).absolutePath()), QStringList());
    EXPECT_EQ(ownFilesIn(privateFolder()), QStringList());
    EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum"), "1");
  }
}

// A write that changes nothing (a value set to what it is, or set and set back) rewrote the file in
// QSettings' own layout: it leaves the file as it is, its bytes, its
// inode and its time.
TEST(SettingsEdges, AWriteThatChangesNothingLeavesTheFile) {
  const struct {
    const char* name;
    std::function<void()> write;
  } cases[] = {
      {"set to its value", [] { SettingsStore::set("TRNZ", "Option", "Usernum", "1"); }},
      {"setMany to their values",
       [] { SettingsStore::setMany("TRNZ", {{"Option", "Usernum", "1"}, {"User1", "Name", "甲"}}); }},
      {"set where one value changes back", [] {
         SettingsStore::setMany("TRNZ", {{"Option", "Usernum", "2"}, {"Option", "Usernum", "1"}});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    const QString file = SettingsStore::fileFor("TRNZ");
    // As an earlier build or the player's editor left it: its own line ends and spacing.
    const QByteArray old = "; the player's note\r\n[Option]\r\nUsernum = 1\r\n\r\n[User1]\r\nName=\\x7532\r\n";
    ASSERT_TRUE(writeBytes(file, old));
    const timespec past[2] = {{1600000000, 123456789}, {1600000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), past, 0), 0);
    struct stat before {}, after {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    ASSERT_EQ(SettingsStore::get("TRNZ", "User1", "Name"), QStringLiteral("甲"));
    Told told;
    c.write();
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(bytesOf(file).toStdString(), old.toStdString());
    EXPECT_EQ(told.writes, QStringList());
  }
}

// A settings file as the player's runs leave it: the profile list with its hashes, a name in
// QSettings' escapes, a comment.
QByteArray storedList() {
  QByteArray bytes = "; kept by hand\n[Option]\nUsernum=2\nFtopt=\"3\"\n\n[User1]\nName=\\x7532\n";
  for (int i = 0; i < 60; ++i) bytes += "Password" + QByteArray::number(i) + "=" + QByteArray(64, 'a' + i % 26) + "\n";
  return bytes;
}

// Every read copied the file into the program's private folder for QSettings to parse, so where
// that copy could not be made (no room in the runtime folder, a file-size limit under the file's
// size, another user's folder at the private folder's name) every settings file read as the
// defaults: the profile list came out empty. A read makes no file: the stored values come back and
// nothing is told. A write, which needs its copy, is refused and told by its cause.
TEST(SettingsEdges, ASettingsFileReadsWhereTheProgramCanMakeNoFile) {
  const QByteArray stored = storedList();
  // Makes the private folder unusable while what it returns lives; nullptr: not here (no rights).
  using Unusable = std::function<std::shared_ptr<void>(const test::TestEnv& env)>;
  const auto fullRuntime = [](const test::TestEnv& env, qint64 roomLeft) -> std::shared_ptr<void> {
    const QString runtime = env.root() + "/small-runtime";
    auto disk = std::make_shared<test::FullDisk>(runtime);
    if (!disk->ok()) return nullptr;
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    const QString room = runtime + "/room";
    if (!writeBytes(room, QByteArray(roomLeft, 'r')) || !disk->fill() || !QFile::remove(room)) return nullptr;
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    return disk;
  };
  const struct {
    const char* name;
    Unusable unusable;
    const char* writeCause;
  } cases[] = {
      {"a runtime folder with no room left", [&](const test::TestEnv& env) { return fullRuntime(env, 0); },
       "所在的磁盘已满"},
      {"a runtime folder with less room left than the write takes",
       [&](const test::TestEnv& env) { return fullRuntime(env, 16 << 10); }, "所在的磁盘已满"},
      {"another user's folder at the private folder's name",
       [](const test::TestEnv&) -> std::shared_ptr<void> {
         const QString own = privateFolder();
         if (::geteuid() != 0 || !QDir().mkpath(own) || ::chown(QFile::encodeName(own).constData(), 65534, 65534) != 0)
           return nullptr;
         return std::make_shared<int>(0);
       },
       "别的用户"},
      {"a file-size limit under the file's size",
       [&](const test::TestEnv&) -> std::shared_ptr<void> {
         auto limit = std::make_shared<test::FileSizeLimit>(stored.size() / 2);
         return limit->ok() ? limit : nullptr;
       },
       "大小上限"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    const QString file = SettingsStore::fileFor("TRNZ");
    const QString profile = SettingsStore::fileFor(profileSettingsApp("甲"));
    ASSERT_TRUE(writeBytes(file, stored));
    ASSERT_TRUE(writeBytes(profile, "[Initial]\nBitnum=25\nEspesl=True\n"));
    Told told;
    const std::shared_ptr<void> unusable = c.unusable(env);
    // Mounting a small disk and giving a folder to another user need the superuser's rights.
    if (!unusable) {
      std::cerr << "skipped (no rights to make the private folder unusable here): " << c.name << '\n';
      continue;
    }
    EXPECT_TRUE(SettingsStore::readable("TRNZ"));
    EXPECT_EQ(SettingsStore::getInt("TRNZ", "Option", "Usernum", 1), 2);
    EXPECT_EQ(SettingsStore::get("TRNZ", "User1", "Name"), QStringLiteral("甲"));
    EXPECT_EQ(SettingsStore::get("TRNZ", "User1", "Password59"), QString(64, QChar('a' + 59 % 26)));
    EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Ftopt"), "3");
    EXPECT_EQ(SettingsStore::sections("TRNZ"), (QStringList{"Option", "User1"}));
    EXPECT_EQ(SettingsStore::getInt(profileSettingsApp("甲"), "Initial", "Bitnum", 28), 25);
    EXPECT_TRUE(SettingsStore::getBool(profileSettingsApp("甲"), "Initial", "Espesl", false));
    EXPECT_EQ(told.reads, QStringList());

    EXPECT_FALSE(SettingsStore::setMany("TRNZ", {{"User2", "Name", QString(20000, QChar('x'))}}));
    EXPECT_EQ(bytesOf(file).toStdString(), stored.toStdString());
    ASSERT_EQ(told.writes.size(), 1);
    EXPECT_TRUE(told.writes[0].contains(QString::fromUtf8(c.writeCause))) << told.writes[0].toStdString();
    EXPECT_FALSE(told.writes[0].contains(QStringLiteral("不符"))) << told.writes[0].toStdString();
    EXPECT_EQ(SettingsStore::get("TRNZ", "User2", "Name", "none"), "none");
  }
}

// Whether a file is the one read last was judged by its identity, size and times, and nothing
// showed that this judgement ever mattered: a file another program changes behind the store, in
// place or by a rename, within the tick of the file system's clock or with its time put back, is
// read anew at the next read.
TEST(SettingsEdges, ASettingsFileChangedBehindTheStoreIsReadAnew) {
  const auto inPlace = [](const QString& file, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
    if (fd >= 0) ::close(fd);
    return ok;
  };
  const auto timeOf = [](const QString& file) {
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    return st.st_mtim;
  };
  const auto setTime = [](const QString& file, const timespec& t) {
    const timespec both[2] = {t, t};
    return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), both, 0) == 0;
  };
  const struct {
    const char* name;
    std::function<bool(const QString& file, const QByteArray& bytes)> change;
  } cases[] = {
      {"rewritten in place, of the same size, its time put back",
       [&](const QString& file, const QByteArray& bytes) {
         const timespec was = timeOf(file);
         return inPlace(file, bytes) && setTime(file, was);
       }},
      {"swapped by a rename for a file of the same size and time",
       [&](const QString& file, const QByteArray& bytes) {
         const QString other = file + ".new";
         return writeBytes(other, bytes) && setTime(other, timeOf(file)) &&
                ::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()) == 0;
       }},
  };
  test::TestEnv env;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = SettingsStore::fileFor("TRNZ");
    ASSERT_TRUE(writeBytes(file, "[Option]\nUsernum=1\n"));
    // Read once the file system's clock has moved past the file's last change, so that the
    // reading may be kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum"), "1");
    ASSERT_TRUE(c.change(file, "[Option]\nUsernum=2\n"));
    EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum"), "2");
  }
  // Changes that follow each other within one tick of the clock leave the same times: each one is
  // read all the same.
  const QString file = SettingsStore::fileFor("Vantro甲");
  ASSERT_TRUE(writeBytes(file, "[Initial]\nBitnum=20\n"));
  for (int i = 0; i < 20; ++i) {
    const QByteArray value = QByteArray::number(21 + i % 2 * 5);
    ASSERT_TRUE(inPlace(file, "[Initial]\nBitnum=" + value + "\n"));
    ASSERT_EQ(SettingsStore::get("Vantro甲", "Initial", "Bitnum"), QString::fromLatin1(value)) << i;
  }
}

// A reading is kept only once the clock the file system stamps its changes with has moved past the
// file's last change: a file changed again within that tick, in place and of the same size, keeps
// its times, and only a new reading sees the change. The clock and the file's times are the test's
// own here, so that the rule is met at its edge whatever the kernel's tick.
namespace reading_clock {
ino_t file = 0;
timespec stamped{}, now{};
int opens = 0;
void stamp(struct stat* st) {
  if (st->st_ino == file) st->st_mtim = st->st_ctim = stamped;
}
}  // namespace reading_clock

TEST(SettingsEdges, AReadingIsKeptOnlyOnceTheClockHasPassedTheFilesLastChange) {
  namespace rc = reading_clock;
  const struct {
    const char* name;
    long stampedNs;     // the file's times within their second (0: a file system of whole seconds)
    qint64 laterNs;     // how long after them the reading begins
    bool readAnew;
  } cases[] = {
      {"changed in the tick the reading began", 123'456'789, 0, true},
      {"stamped in whole seconds, the reading a second later", 0, 1'000'000'000, true},
      {"the reading began a tick after the change", 123'456'789, 1'000'000, false},
      {"stamped in whole seconds, the reading three seconds later", 0, 3'000'000'000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    const QString file = SettingsStore::fileFor("TRNZ");
    ASSERT_TRUE(writeBytes(file, "[Option]\nUsernum=1\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    rc::file = st.st_ino;
    rc::stamped = {st.st_ctim.tv_sec, c.stampedNs};
    const qint64 now = qint64(rc::stamped.tv_sec) * 1'000'000'000 + rc::stamped.tv_nsec + c.laterNs;
    rc::now = {time_t(now / 1'000'000'000), long(now % 1'000'000'000)};
    rc::opens = 0;
    test::ReplacedSystemCalls calls;
    calls->clock_gettime = [](clockid_t, timespec* t) {
      *t = rc::now;
      return 0;
    };
    calls->fstat = [](int fd, struct stat* st) {
      const int r = theSystemsCalls().fstat(fd, st);
      if (r == 0) rc::stamp(st);
      return r;
    };
    calls->fstatat = [](int dir, const char* name, struct stat* st, int flags) {
      const int r = theSystemsCalls().fstatat(dir, name, st, flags);
      if (r == 0) rc::stamp(st);
      return r;
    };
    calls->openat = [](int dir, const char* name, int flags, mode_t mode) {
      if (QByteArray(name).endsWith("TRNZ.ini")) ++rc::opens;
      return theSystemsCalls().openat(dir, name, flags, mode);
    };
    ASSERT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum"), "1");
    ASSERT_EQ(rc::opens, 1);
    // Changed in place, of the same size: its times as they were.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "2", 1, qsizetype(strlen("[Option]\nUsernum="))), 1);
    ::close(fd);
    const QString read = SettingsStore::get("TRNZ", "Option", "Usernum");
    if (c.readAnew) {
      EXPECT_EQ(read, "2");
      EXPECT_EQ(rc::opens, 2);
    } else {
      // Kept: the file, whose identity and times are as they were, is not opened again.
      EXPECT_EQ(rc::opens, 1);
    }
  }
}

// A regular file over the bound of a settings file at its name is told once, with its size, read
// as the defaults and never written over.
TEST(SettingsEdges, AFileOverTheBoundAtASettingsNameIsToldOnceAndKept) {
  const struct {
    qint64 size;
    const char* told;
  } cases[] = {
      {(qint64(16) << 20) + 1, "16777217 字节"},
      {qint64(17) << 20, "17 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    test::TestEnv env;
    const QString file = SettingsStore::fileFor("TRNZ");
    ASSERT_TRUE(writeBytes(file, "[Option]\nUsernum=2\n"));
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), c.size), 0);
    struct stat before {}, after {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    Told told;
    EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum", "1"), "1");
    EXPECT_EQ(SettingsStore::sections("TRNZ"), QStringList());
    EXPECT_FALSE(SettingsStore::readable("TRNZ"));
    EXPECT_FALSE(SettingsStore::setMany("TRNZ", {{"Option", "Usernum", "3"}}));
    EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum", "1"), "1");
    ASSERT_EQ(told.reads.size(), 1);
    EXPECT_TRUE(told.reads[0].contains(QString::fromUtf8(c.told))) << told.reads[0].toStdString();
    EXPECT_TRUE(told.reads[0].contains(QDir::toNativeSeparators(file))) << told.reads[0].toStdString();
    EXPECT_EQ(told.writes.size(), 1);
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, c.size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = "[Option]\nUsernum=2\n";
    EXPECT_EQ(f.read(head.size()), head);
  }
}

// A profile list of `bytes` bytes, most of them the second profile's.
QByteArray listOfSize(qint64 bytes) {
  QByteArray list = "[Option]\nUsernum=2\n\n[User1]\nName=\\x7532\nPassword=" + QByteArray(64, 'a') + "\n\n[User2]\n";
  for (int i = 0; list.size() < bytes; ++i) list += "Saved" + QByteArray::number(i) + "=" + QByteArray(64, 'b') + "\n";
  list.truncate(bytes - 1);
  return list + "\n";
}

// With some room left on the disk of the private folder (about 16 KB), a refused write was told
// "…的新内容读回时与设置的不符": QSettings met the full disk writing its new file beside the copy,
// told nothing and put the emptied file in the copy's place, and the probe of the cause, made once
// that had freed the copy's room, found room for what the write holds. A write refused for lack of
// room is told as a full disk at every size left: here the copy and QSettings' lock file fit, its
// new file does not, whether it keeps the list's size or leaves out most of it.
TEST(SettingsEdges, AWriteRefusedForLackOfRoomIsToldAsAFullDisk) {
  const struct {
    const char* name;
    QList<SettingsStore::Entry> entries;
  } writes[] = {{"a value changed", {{"Option", "Ftopt", "4"}}},
                {"a profile removed", {SettingsStore::removal("User2"), {"Option", "Usernum", "1"}}}};
  for (const qint64 left : {8 << 10, 16 << 10, 24 << 10})
    for (const auto& w : writes) {
      SCOPED_TRACE(std::to_string(left >> 10) + " KB left, " + w.name);
      test::TestEnv env;
      const QString runtime = env.root() + "/small-runtime";
      test::FullDisk disk(runtime);
      if (!disk.ok()) GTEST_SKIP() << "no rights to mount a small disk here";
      ::chmod(QFile::encodeName(runtime).constData(), 0700);
      qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
      const QString file = SettingsStore::fileFor("TRNZ");
      // A block of the disk short of the room left, and a little more.
      const QByteArray stored = listOfSize(left - 4096 - 1024);
      ASSERT_TRUE(writeBytes(file, stored));
      const QString room = runtime + "/room";
      ASSERT_TRUE(writeBytes(room, QByteArray(left, 'r')) && disk.fill() && QFile::remove(room));
      Told told;
      EXPECT_FALSE(SettingsStore::setMany("TRNZ", w.entries));
      ASSERT_EQ(told.writes.size(), 1);
      EXPECT_TRUE(told.writes[0].contains(QStringLiteral("所在的磁盘已满"))) << told.writes[0].toStdString();
      EXPECT_FALSE(told.writes[0].contains(QStringLiteral("不符"))) << told.writes[0].toStdString();
      EXPECT_EQ(bytesOf(file).toStdString(), stored.toStdString());
      EXPECT_EQ(SettingsStore::getInt("TRNZ", "Option", "Usernum", 0), 2);
      EXPECT_EQ(QDir(runtime + QStringLiteral("/velmora-%1").arg(::geteuid())).entryList(QDir::Files | QDir::Hidden),
                QStringList());
    }
}

}  // namespace
