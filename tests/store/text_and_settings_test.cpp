#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <string>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/Database.h"
#include "store/FileAccess.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "store/SettingsStore.h"
#include "support/FileSizeLimit.h"
#include "support/InChild.h"
#include "support/OwnWords.h"
#include "support/LinkSwaps.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {

TEST(GbkText, RoundTripsChineseLinesWithCrLf) {
  test::TestEnv env;
  const QString path = env.root() + "/楚天风采22选5 选5号码.TXT";
  const QStringList lines = {"2002001 01 07 09 15 20 ", "第二行：中文", ""};
  ASSERT_TRUE(writeGbkLines(path, lines));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray raw = f.readAll();
  EXPECT_TRUE(raw.startsWith("2002001 01 07 09 15 20 \r\n"));
  EXPECT_TRUE(raw.contains(QByteArray("\xb5\xda\xb6\xfe\xd0\xd0", 6)));  // "第二行" in GBK
  auto back = readGbkLines(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, lines);
}

TEST(GbkText, InvalidBytesAreAnErrorNotGarbage) {
  test::TestEnv env;
  const QString path = env.root() + "/bad.txt";
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("01 02\r\n\x81\x20\xff\r\n");
  f.close();
  QString error;
  EXPECT_FALSE(readGbkLines(path, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(readGbkLines(env.root() + "/none.txt", &error));
}

TEST(SettingsStore, DefaultsOnEveryReadAndSeparateApplications) {
  test::TestEnv env;
  EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum", "1"), "1");
  SettingsStore::set("TRNZ", "Option", "Usernum", "3");
  SettingsStore::set("Vantro楚天风采22选5", "Initial", "Bitnum", "22");
  EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum", "1"), "3");
  EXPECT_EQ(SettingsStore::getInt("Vantro楚天风采22选5", "Initial", "Bitnum", 28), 22);
  EXPECT_EQ(SettingsStore::getInt("Vantro别的", "Initial", "Bitnum", 28), 28);
  SettingsStore::set("TRNZ", "Option", "Ftopt", "abc");
  EXPECT_EQ(SettingsStore::getInt("TRNZ", "Option", "Ftopt", 1), 1);  // not a number: the default
  SettingsStore::set("KVOR", "a/b", "c/d", "x");
  EXPECT_EQ(SettingsStore::get("KVOR", "a/b", "c/d"), "x");
  EXPECT_EQ(SettingsStore::get("KVOR", "a", "b/c/d", "none"), "none");
  SettingsStore::removeSection("TRNZ", "Option");
  EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum", "1"), "1");
}

// The store reads a file's bytes from memory, parsed by QSettings: every file earlier runs (and the
// player's editor) left reads exactly as QSettings reads it from the file itself, each value and
// each section, whatever its escapes, line ends, encoding or size.
TEST(SettingsStore, AFileReadsAsQSettingsReadsIt) {
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"quotes and escapes", "[Option]\nA=\"x, y\"\nB=a\\nb\\tc\nC=\\x4e59\\x7532\nD=\"\\\"q\\\"\"\nE=\n"},
      {"escaped keys and nested ones",
       "[%E4%B9%99]\nName=1\n[%U7532]\nKey%2FPart=2\n[S]\nsub\\key=3\nsub/other=4\n"},
      {"General sections", "top=1\n[General]\ng=2\n[%General]\npg=3\n"},
      {"comments and empty lines", "; a note\n\n[Option]\n; another\nUsernum=2 ; not a comment?\n#x=1\n"},
      {"lists and typed values",
       "[T]\nlist=1, 2, 3\nbytes=@ByteArray(abc)\nvar=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\ninv=@Invalid()\nat=@@x\n"},
      {"line continuations", "[C]\nlong=first \\\n  second\nnext=1\n"},
      {"CRLF and CR line ends", "[W]\r\na=1\r\nb=2\r\n[M]\rc=3\rd=4\r"},
      {"a UTF-8 mark and text", "\xEF\xBB\xBF[Option]\nName=测试乙\n"},
      {"bytes that are not UTF-8", "[G]\nName=\xB2\xE2\xCA\xD4\nok=1\n"},
      {"duplicate keys and sections", "[D]\nk=1\nk=2\n[E]\nx=1\n[D]\nk=3\n"},
      {"a zero byte and no last line end", QByteArray("[Z]\na=1\0b\nlast=9", 17)},
      {"no section, spaces around", "  key  =  value with spaces  \n[ S ]\n k = v \n"},
      {"a large file", [] {
         QByteArray b = "[Big]\n";
         for (int i = 0; i < 20000; ++i) b += "Key" + QByteArray::number(i) + "=" + QByteArray(40, 'a' + i % 26) + "\n";
         return b;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    const QString reference = env.root() + "/reference.ini";
    {
      QFile f(reference);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_EQ(f.write(c.bytes), c.bytes.size());
      QFile store(SettingsStore::fileFor("KVOR"));
      ASSERT_TRUE(store.open(QIODevice::WriteOnly));
      ASSERT_EQ(store.write(c.bytes), c.bytes.size());
    }
    const QSettings s(reference, QSettings::IniFormat);
    EXPECT_EQ(SettingsStore::sections("KVOR"), s.childGroups());
    EXPECT_TRUE(SettingsStore::readable("KVOR"));
    int compared = 0;
    for (const QString& key : s.allKeys()) {
      // The keys the store's section and key reach: a section's own or one outside any.
      const qsizetype slash = key.indexOf('/');
      if (key.indexOf('/', slash + 1) >= 0) continue;
      const QString section = slash < 0 ? QString() : key.left(slash), name = key.mid(slash + 1);
      const QVariant v = s.value(key);
      EXPECT_EQ(SettingsStore::get("KVOR", section, name, "(none)").toStdString(),
                (v.isValid() ? v.toString() : QStringLiteral("(none)")).toStdString())
          << key.toStdString();
      ++compared;
    }
    EXPECT_GT(compared, 0);
  }
}

// Names the program gives its own files in the settings folder.
QStringList ownFilesIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".velmora-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(not readable)");
}

// A settings write that cannot reach its file (here the file-size limit stops it on the way, as a
// full disk does) leaves the file as it was, byte for byte, and is told once, naming the file; a
// read right after it finds what the file holds. Every writer of a settings file, in a table: a
// value set or several (more than the limit leaves room for: QSettings's own write comes out
// shortened), a key or a section removed (the limit below even the shorter file).
TEST(SettingsStore, AWriteThatDoesNotReachItsFileKeepsTheOldFileAndIsToldOnce) {
  const QString longValue(1000, QChar('x'));
  // Each write, and whether it says it stored what it was given (only setMany says).
  struct Case {
    const char* name;
    std::function<bool()> write;
    bool oldSizeFits;  // the old contents fit under the limit (only what is added does not)
  } cases[] = {
      {"set", [&] { return SettingsStore::set("TRNZ", "User2", "Name", longValue), true; }, true},
      {"setMany",
       [&] { return SettingsStore::setMany("TRNZ", {{"Option", "Usernum", "2"}, {"User2", "Name", longValue}}); },
       true},
      {"removeKey", [] { return SettingsStore::removeKey("TRNZ", "User1", "Password"), true; }, false},
      {"removeSection", [] { return SettingsStore::removeSection("TRNZ", "Option"), true; }, false},
  };
  QByteArray old = "[Option]\nFtopt=1\nUsernum=1\n\n[User1]\nName=\\x4e59\n";
  for (int i = 0; i < 20; ++i) old += "Password" + QByteArray::number(i) + "=" + QByteArray(64, 'a' + i) + "\n";
  old += "Password=" + QByteArray(64, 'f') + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    const QString file = SettingsStore::fileFor("TRNZ");
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_EQ(f.write(old), old.size());
    }
    ASSERT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum"), "1");
    QStringList told;
    SettingsStore::onWriteFailure([&](const QString& message) { told << message; });
    {
      const test::FileSizeLimit limit(c.oldSizeFits ? old.size() + 200 : old.size() / 2);
      ASSERT_TRUE(limit.ok());
      const bool first = c.write(), second = c.write();
      if (std::string(c.name) == "setMany") {
        EXPECT_FALSE(first || second);
      }
    }
    EXPECT_EQ(bytesOf(file).toStdString(), old.toStdString());
    EXPECT_EQ(told.size(), 1);
    for (const QString& message : told) {
      EXPECT_TRUE(message.contains(QStringLiteral("设置无法保存"))) << message.toStdString();
      EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file))) << message.toStdString();
    }
    EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum"), "1");
    EXPECT_EQ(SettingsStore::get("TRNZ", "User1", "Password"), QString(64, 'f'));
    EXPECT_EQ(SettingsStore::get("TRNZ", "User2", "Name", "none"), "none");
    EXPECT_EQ(ownFilesIn(QFileInfo(file).absolutePath()), QStringList());
    // With room again, the same write reaches the file (and is not told).
    EXPECT_TRUE(c.write());
    EXPECT_NE(bytesOf(file), old);
    EXPECT_EQ(told.size(), 1);
    SettingsStore::onWriteFailure({});
  }
}

// Each write is read right after it, also a new value of the old length written within the same
// tick of the file system's clock (where the settings lie in memory, as on tmpfs, writes follow
// each other well within one tick); the settings folder keeps nothing of the writes' own files.
TEST(SettingsStore, AReadRightAfterAWriteFindsIt) {
  test::TestEnv env;
  QTemporaryDir inMemory(QStringLiteral("/dev/shm/velmora-settings-XXXXXX"));
  if (inMemory.isValid()) {
    qputenv("XDG_CONFIG_HOME", inMemory.path().toUtf8());
    // The program's own copies too, as where the runtime folder is in memory.
    const QString runtime = inMemory.path() + "/runtime";
    if (::mkdir(QFile::encodeName(runtime).constData(), 0700) == 0) qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
  }
  QStringList told;
  SettingsStore::onWriteFailure([&](const QString& message) { told << message; });
  for (int i = 0; i < 40; ++i) {
    const QString value = QString::number(20 + i % 2 * 5);
    SettingsStore::set("Vantro甲", "Initial", "Bitnum", value);
    ASSERT_EQ(SettingsStore::get("Vantro甲", "Initial", "Bitnum"), value) << i;
    ASSERT_TRUE(SettingsStore::setMany("Vantro甲", {{"Initial", "Espesl", i % 2 ? "True" : "False"}}));
    ASSERT_EQ(SettingsStore::getBool("Vantro甲", "Initial", "Espesl", i % 2 == 0), i % 2 == 1) << i;
    SettingsStore::removeKey("Vantro甲", "Initial", "Espesl");
    ASSERT_EQ(SettingsStore::get("Vantro甲", "Initial", "Espesl", "none"), "none") << i;
    SettingsStore::set("Vantro甲", "Other", "Key", value);
    SettingsStore::removeSection("Vantro甲", "Other");
    ASSERT_EQ(SettingsStore::sections("Vantro甲"), QStringList{"Initial"}) << i;
  }
  EXPECT_EQ(told, QStringList());
  const QString file = SettingsStore::fileFor("Vantro甲");
  EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                         QFileDevice::WriteUser),
            QFileDevice::Permissions());
  EXPECT_EQ(ownFilesIn(QFileInfo(file).absolutePath()), QStringList());
  SettingsStore::onWriteFailure({});
}

TEST(Paths, InsideFolderRefusesEscapes) {
  test::TestEnv env;
  const QString data = dataDir();
  EXPECT_TRUE(isInsideFolder(data + "/张三", data));
  EXPECT_FALSE(isInsideFolder(data + "/../x", data));
  EXPECT_FALSE(isInsideFolder(data, data));
  EXPECT_FALSE(isInsideFolder("/etc", data));
  // A sibling whose name begins with the folder's own is beside it, not in it.
  ASSERT_TRUE(QDir().mkpath(data + "2"));
  EXPECT_FALSE(isInsideFolder(data + "2/x", data));
  EXPECT_FALSE(isInsideFolder(data + "2", data));
  EXPECT_FALSE(isInsideFolder(data + "2/none/x", data));
}

// A link in the data folder that leads out of its folder, whether its target exists yet or not,
// is refused; a link to a neighbour in the same folder is replaced by the file written, and the
// neighbour stays as it was (writing through it replaced a profile's saved selections).
TEST(Paths, WritesDoNotFollowLinksOutOfTheirFolder) {
  test::TestEnv env;
  const QString data = dataDir();
  const QString outside = env.root() + "/outside";
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(writeGbkLines(outside + "/victim.TXT", {"victim"}));
  ASSERT_TRUE(QDir().mkpath(data + "/P"));
  ASSERT_TRUE(writeGbkLines(data + "/P/neighbour.TXT", {"neighbour"}));
  ASSERT_TRUE(QFile::link(outside + "/victim.TXT", data + "/P/to-victim.TXT"));
  ASSERT_TRUE(QFile::link(outside + "/not-yet.TXT", data + "/P/to-nothing.TXT"));
  ASSERT_TRUE(QFile::link(data + "/P/neighbour.TXT", data + "/P/to-neighbour.TXT"));
  ASSERT_TRUE(QFile::link(outside, data + "/linked-folder"));
  ASSERT_TRUE(QFile::link(data + "/P/loop-b.TXT", data + "/P/loop-a.TXT"));
  ASSERT_TRUE(QFile::link(data + "/P/loop-a.TXT", data + "/P/loop-b.TXT"));
  ASSERT_TRUE(QFile::link(data + "/P/into-itself/x", data + "/P/into-itself"));
  struct Case {
    QString path;
    bool allowed;
  } cases[] = {
      {data + "/P/plain.TXT", true},
      {data + "/P/new-folder/plain.TXT", true},
      {data + "/P/to-neighbour.TXT", true},
      {data + "/P/to-victim.TXT", false},
      {data + "/P/to-nothing.TXT", false},
      {data + "/linked-folder/victim.TXT", false},
      {data + "/linked-folder/new.TXT", false},
      {data + "/P/loop-a.TXT", false},
      {data + "/P/into-itself/x.TXT", false},
  };
  for (const Case& c : cases) {
    const QString refused = writeRefusal(c.path);
    EXPECT_EQ(refused.isEmpty(), c.allowed) << c.path.toStdString() << " " << refused.toStdString();
    if (c.allowed) {
      ASSERT_TRUE(QDir().mkpath(QFileInfo(c.path).path()));  // the writer's caller makes it
    }
    QString error;
    EXPECT_EQ(writeGbkLines(c.path, {"written"}, &error), c.allowed) << c.path.toStdString();
    if (!c.allowed) { EXPECT_TRUE(error.contains(c.path)) << error.toStdString(); }
  }
  EXPECT_EQ(*readGbkLines(outside + "/victim.TXT"), QStringList{"victim"});
  EXPECT_FALSE(QFileInfo::exists(outside + "/not-yet.TXT"));
  EXPECT_FALSE(QFileInfo::exists(outside + "/new.TXT"));
  EXPECT_EQ(*readGbkLines(data + "/P/neighbour.TXT"), QStringList{"neighbour"});
  EXPECT_FALSE(QFileInfo(data + "/P/to-neighbour.TXT").isSymLink());
  EXPECT_EQ(*readGbkLines(data + "/P/to-neighbour.TXT"), QStringList{"written"});
  // Nothing of the writes stays behind: only the files named above are in the folder.
  EXPECT_EQ(QDir(data + "/P").entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
            (QStringList{"into-itself", "loop-a.TXT", "loop-b.TXT", "neighbour.TXT", "plain.TXT", "to-neighbour.TXT",
                         "to-nothing.TXT", "to-victim.TXT"}));
}

// What stands at the name is looked at once: a link to a file outside, put there after the check
// and before the write (another program racing the writer), the folder swapped for a link outside
// right after the name was checked, or the write's own new file swapped for a link before its
// rename, does not send the write outside: the file outside stays as it was. A file the write
// replaces keeps its mode.
namespace swapped = test::swapped;

TEST(Paths, ALinkSwappedInBetweenCheckAndWriteIsNotWrittenThrough) {
  struct Case {
    const char* name;
    void (*afterCheck)(const QString&);
    void (*afterOwnFileMade)(const QString&);
    bool written;
    bool inData = true;
  } cases[] = {{"a link put at the name", &swapped::putLink, nullptr, true},
               {"the folder swapped for a link outside", &swapped::swapFolder, nullptr, false},
               {"the new file swapped for a link outside", nullptr, &swapped::putLink, false},
               {"a folder outside the data folder swapped for a link", &swapped::swapFolder, nullptr, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    swapped::outside = env.root() + "/outside";
    swapped::linkTo = swapped::outside + "/victim.TXT";
    ASSERT_TRUE(QDir().mkpath(swapped::outside));
    ASSERT_TRUE(writeGbkLines(swapped::linkTo, {"victim"}));
    const QString folder = (c.inData ? dataDir() : env.root() + "/elsewhere") + "/P";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/text.TXT";
    ASSERT_TRUE(writeGbkLines(path, {"before"}));
    setBeforeReplaceForTests(c.afterCheck);
    setAfterOwnFileMadeForTests(c.afterOwnFileMade);
    QString error;
    const bool written = writeGbkLines(path, {"written"}, &error);
    setBeforeReplaceForTests(nullptr);
    setAfterOwnFileMadeForTests(nullptr);
    EXPECT_EQ(written, c.written) << error.toStdString();
    EXPECT_EQ(*readGbkLines(swapped::linkTo), QStringList{"victim"});
    EXPECT_EQ(QDir(swapped::outside).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"victim.TXT"});
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    if (c.written) {
      EXPECT_EQ(*readGbkLines(path), QStringList{"written"});
    } else {
      EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
  }
  // A file replaced keeps its mode.
  test::TestEnv env;
  const QString path = dataDir() + "/mode.TXT";
  ASSERT_TRUE(writeGbkLines(path, {"before"}));
  const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(path, mode));
  ASSERT_TRUE(writeGbkLines(path, {"after"}));
  EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), mode);
}

// A copy kept aside (the history text's dated copy) is a new file: made through the folder judged
// right after the name was checked, and given its name only where none stands. A link put at the
// copy's name, or the folder swapped for a link outside, leaves the file outside as it was.
TEST(Paths, ACopyKeptAsideIsNeverWrittenOverOrThroughALink) {
  struct Case {
    const char* name;
    void (*afterCheck)(const QString&);
    bool copied;
  } cases[] = {{"nothing in the way", nullptr, true},
               {"a link put at the copy's name", &swapped::putLink, false},
               {"the folder swapped for a link outside", &swapped::swapFolder, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    swapped::outside = env.root() + "/outside";
    swapped::linkTo = swapped::outside + "/victim.TXT";
    ASSERT_TRUE(QDir().mkpath(swapped::outside));
    ASSERT_TRUE(writeGbkLines(swapped::linkTo, {"victim"}));
    const QString source = env.root() + "/source.TXT";
    ASSERT_TRUE(writeGbkLines(source, {"kept"}));
    const QString folder = dataDir() + "/P";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + "/text 20261218.TXT";
    setBeforeReplaceForTests(c.afterCheck);
    QString error;
    const bool copied = copyToNewFile(source, copy, &error);
    setBeforeReplaceForTests(nullptr);
    EXPECT_EQ(copied, c.copied) << error.toStdString();
    EXPECT_EQ(*readGbkLines(swapped::linkTo), QStringList{"victim"});
    EXPECT_EQ(QDir(swapped::outside).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"victim.TXT"});
    if (c.copied) EXPECT_EQ(*readGbkLines(copy), QStringList{"kept"});
    else EXPECT_TRUE(error.contains(copy)) << error.toStdString();
  }
}

// The copy's source is read through the folder judged for the copy, never by its name again: the
// text a link to a file outside (or made one, or its folder swapped for a link to a folder outside,
// once the copy's folder is held) puts no outside bytes in any copy. A link or a pipe at the name
// is refused, naming the text; a swapped folder leaves the copy beside the text it held.
namespace copied {
QString source;
void linkAtSource(const QString&) { swapped::putLink(source); }
void folderAside(const QString&) { swapped::moveFolderAside(source); }
}  // namespace copied

TEST(Paths, ACopyHoldsItsSourcesOwnBytesWhateverIsSwappedIn) {
  enum class Before { Nothing, Link, Pipe };
  struct Case {
    const char* name;
    Before before;
    void (*onceHeld)(const QString&);
    bool copied;
    const char* says;
  } cases[] = {{"the text a link to a file outside", Before::Link, nullptr, false, "是一个链接"},
               {"the text made a link once the copy's folder is held", Before::Nothing, &copied::linkAtSource, false,
                "是一个链接"},
               {"the text folder swapped for a link once held", Before::Nothing, &copied::folderAside, true, ""},
               {"the text a pipe", Before::Pipe, nullptr, false, "不是普通文件"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    swapped::outside = env.root() + "/outside";
    swapped::linkTo = swapped::outside + "/text.TXT";
    ASSERT_TRUE(QDir().mkpath(swapped::outside));
    ASSERT_TRUE(writeGbkLines(swapped::linkTo, {"outside"}));
    const QString folder = dataDir() + "/T";
    ASSERT_TRUE(QDir().mkpath(folder));
    copied::source = folder + "/text.TXT";
    ASSERT_TRUE(writeGbkLines(copied::source, {"kept"}));
    if (c.before == Before::Link) swapped::putLink(copied::source);
    if (c.before == Before::Pipe) {
      QFile::remove(copied::source);
      ASSERT_EQ(::mkfifo(QFile::encodeName(copied::source).constData(), 0600), 0);
    }
    const QString copy = folder + "/text 20261218.TXT";
    setAfterOwnFileMadeForTests(c.onceHeld);
    QString error;
    const bool made = copyToNewFile(copied::source, copy, &error);
    setAfterOwnFileMadeForTests(nullptr);
    EXPECT_EQ(made, c.copied) << error.toStdString();
    EXPECT_EQ(*readGbkLines(swapped::linkTo), QStringList{"outside"});
    EXPECT_EQ(QDir(swapped::outside).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"text.TXT"});
    // Whatever was made, in the folder or in the one it was moved to, holds no outside bytes.
    const QString held = QFileInfo(folder).isSymLink() ? folder + ".moved" : folder;
    const QStringList files = QDir(held).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (c.copied) {
      EXPECT_EQ(files, (QStringList{"text 20261218.TXT", "text.TXT"}));
      EXPECT_EQ(*readGbkLines(held + "/text 20261218.TXT"), QStringList{"kept"});
    } else {
      EXPECT_EQ(files, QStringList{"text.TXT"});
      EXPECT_TRUE(error.contains(copied::source)) << error.toStdString();
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
    }
  }
}

// Every folder opened to be written in (the download's own file, a database moved aside, a file
// whose folder is made on the way) is judged by the data folder's rule by where the open folder
// is: the data folder and a link in it to a folder in it are written in; a link in it to a folder
// outside is refused naming the data folder, also when the folder was not there at the writer's
// check and was made as such a link before the opening. Nothing outside is written or renamed.
namespace opened {
void madeAsLinkOutside(const QString& path) { QFile::link(swapped::outside, QFileInfo(path).absolutePath()); }
}  // namespace opened

TEST(Paths, AFolderOpenedToWriteInIsJudgedByTheDataFoldersRule) {
  enum class Folder { Data, LinkInside, LinkOutside, MadeAsLinkAfterCheck };
  struct Case {
    const char* name;
    Folder folder;
    bool accepted;
  } cases[] = {{"the data folder itself", Folder::Data, true},
               {"a link in it to a folder in it", Folder::LinkInside, true},
               {"a link in it to a folder outside", Folder::LinkOutside, false},
               {"a folder not there at the check, made as a link outside", Folder::MadeAsLinkAfterCheck, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    const QString data = dataDir();
    swapped::outside = env.root() + "/outside";
    ASSERT_TRUE(QDir().mkpath(swapped::outside));
    ASSERT_TRUE(writeGbkLines(swapped::outside + "/filnum.mdb", {"outside"}));
    ASSERT_TRUE(QDir().mkpath(data + "/Q"));
    const QString folder = c.folder == Folder::Data ? data : data + "/P";
    if (c.folder == Folder::LinkInside) {
      ASSERT_TRUE(QFile::link(data + "/Q", folder));
    }
    if (c.folder == Folder::LinkOutside) {
      ASSERT_TRUE(QFile::link(swapped::outside, folder));
    }
    QString error;
    bool written = false;
    if (c.folder == Folder::MadeAsLinkAfterCheck) {
      setBeforeReplaceForTests(&opened::madeAsLinkOutside);
      written = replaceFileContents(folder + "/text.TXT", "written", &error);
      setBeforeReplaceForTests(nullptr);
      EXPECT_TRUE(QFileInfo(folder).isSymLink()) << "the folder was not made";
      EXPECT_TRUE(error.contains(folder + "/text.TXT")) << error.toStdString();
    } else {
      const std::optional<HeldFolder> open = HeldFolder::open(folder, &error);
      EXPECT_EQ(bool(open), c.accepted) << error.toStdString();
      if (open) {
        EXPECT_TRUE(open->path() == QFileInfo(data).canonicalFilePath() ||
                    open->path().startsWith(QFileInfo(data).canonicalFilePath() + "/"))
            << open->path().toStdString();
        QByteArray name;
        const int fd = open->makeOwnFile(OwnFile::Write, ".tmp", 0600, &name);
        EXPECT_GE(fd, 0);
        if (fd >= 0) ::close(fd);
        EXPECT_TRUE(open->remove(name));
      } else {
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(data))) << error.toStdString();
      }
      // The same for a caller: a file moved aside in the folder.
      if (c.folder != Folder::LinkOutside) {
        ASSERT_TRUE(writeGbkLines(folder + "/filnum.mdb", {"inside"}));
      }
      QString why;
      const QString kept = moveAsideDated(folder + "/filnum.mdb", QStringLiteral("损坏"), &why);
      written = !kept.isEmpty();
      EXPECT_EQ(written, c.accepted) << why.toStdString();
      if (written) {
        EXPECT_EQ(*readGbkLines(kept), QStringList{"inside"});
      } else {
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(data))) << why.toStdString();
      }
    }
    EXPECT_EQ(written, c.accepted);
    EXPECT_EQ(QDir(swapped::outside).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"filnum.mdb"});
    EXPECT_EQ(*readGbkLines(swapped::outside + "/filnum.mdb"), QStringList{"outside"});
  }
}

// As the program starts, what its own writes, exports and downloads killed midway left in the data
// folder and the folders directly in it goes; the player's files stay whatever they are called
// (also names like a workbook's followed by anything), and nothing is removed through a link.
TEST(OwnLeftovers, OnlyTheProgramsOwnFilesGoAtStart) {
  test::TestEnv env;
  const QString data = dataDir();
  const QString outside = env.root() + "/outside";
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(QDir().mkpath(data + "/P/.velmora-export-folder"));
  struct Case {
    const char* name;
    bool removed;
  } cases[] = {
      {"mine.xlsx.backup", false},
      {"Budget.XLSX.2024v1", false},
      {"plan.xlsx.old123", false},
      {"Zuhe.xlsx.Ab12Cd", false},
      {"Zuhe.xlsx", false},
      {".velmora-export-k3j2.xlsx", true},
      {".velmora-write-9zz1.tmp", true},
      {"P/.velmora-download-x1.mdb", true},
      {"P/.velmora-download-x1.mdb-journal", true},
      {"P/.velmora-write-77.tmp", true},
      {"P/notes.velmora-export-1.xlsx", false},
      {"P/下载的历史号码.Ab12Cd.mdb", false},
      {"P/zuhe.mdb", false},
  };
  for (const Case& c : cases) {
    QFile f(data + "/" + QString::fromUtf8(c.name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name;
  }
  // A link of the program's name is removed itself; a linked folder is not looked into.
  QFile victim(outside + "/.velmora-write-1.tmp");
  ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
  victim.close();
  ASSERT_TRUE(QFile::link(victim.fileName(), data + "/.velmora-export-link.xlsx"));
  ASSERT_TRUE(QFile::link(outside, data + "/linked"));

  removeOwnLeftovers(data, {OwnFile::Write, OwnFile::Export, OwnFile::Download}, true);

  for (const Case& c : cases)
    EXPECT_EQ(QFileInfo::exists(data + "/" + QString::fromUtf8(c.name)), !c.removed) << c.name;
  EXPECT_FALSE(QFileInfo(data + "/.velmora-export-link.xlsx").isSymLink());
  EXPECT_TRUE(QFileInfo::exists(victim.fileName()));
  EXPECT_TRUE(QFileInfo(data + "/P/.velmora-export-folder").isDir());
}

}  // namespace

// A failed write ended its message in the system's English ("No space left on device", "File too
// large", "File exists"). The causes the player can act on are told in the program's words.
TEST(FileErrors, ACauseThePlayerCanMendIsToldInTheProgramsWords) {
  struct Case {
    int code;
    const char* told;
    const char* notTold;
  };
  for (const Case& c : {Case{ENOSPC, "磁盘已满", "No space"}, Case{EDQUOT, "磁盘已满", "quota"},
                        Case{EFBIG, "大小上限", "too large"}, Case{EROFS, "只读", "Read-only"},
                        Case{EACCES, "没有访问权限", "Permission"}, Case{EEXIST, "已经有", "File exists"}}) {
    SCOPED_TRACE(c.code);
    const QString told = systemCause(c.code);
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
    EXPECT_FALSE(told.contains(QString::fromUtf8(c.notTold), Qt::CaseInsensitive)) << told.toStdString();
  }
}

// Any other cause than those ended its message in the system's English ("No such file or
// directory", "File name too long", "Success"), and so did the messages built on it: every cause is
// told in the program's words, and each message names its file and nothing else in Latin letters.
TEST(FileErrors, EveryCauseAndTheMessagesBuiltOnItAreInTheProgramsWords) {
  for (const int code : {ENOSPC, EDQUOT, EFBIG, EROFS, EACCES, EPERM, EIO, EEXIST, ENOENT, ENOTDIR, ENAMETOOLONG,
                         ELOOP, EMFILE, ENOMEM, EBUSY, 0}) {
    SCOPED_TRACE(code);
    const QString told = systemCause(code);
    EXPECT_TRUE(test::inOwnWords(told, {QStringLiteral("ulimit -f")})) << told.toStdString();
  }
  test::TestEnv env;
  const QString folder = dataDir();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString missing = folder + "/missing.txt";
  const QString gone = folder + "/gone";
  const QString longName = folder + "/" + QString(300, QChar('n')) + ".mdb";
  const QString copy = folder + "/copy.txt";
  QString why;
  QFile file;
  const struct {
    const char* what;
    std::function<QString()> message;
    QString named;
  } cases[] = {
      {"a file not there, opened for reading",
       [&] {
         why.clear();
         EXPECT_FALSE(openRegularFile(file, missing, -1, &why));
         return why;
       },
       missing},
      {"a folder not there, held",
       [&] {
         why.clear();
         EXPECT_FALSE(HeldFolder::open(gone, &why));
         return why;
       },
       gone},
      {"a copy of a file not there",
       [&] {
         why.clear();
         EXPECT_FALSE(copyToNewFile(missing, copy, &why));
         // The source's refusal names it: the copy's message names each file once.
         EXPECT_EQ(why.count(missing), 1) << why.toStdString();
         EXPECT_EQ(why.count(copy), 1) << why.toStdString();
         EXPECT_TRUE(QDir(folder).entryList({".velmora-*"}, QDir::Files | QDir::Hidden).isEmpty());
         return why.remove(copy);
       },
       missing},
      {"a database under a name too long",
       [&] {
         const DbOpenResult probed = Database::probe(longName);
         EXPECT_FALSE(probed.ok());
         return probed.message;
       },
       longName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString told = c.message();
    EXPECT_TRUE(told.contains(c.named)) << told.toStdString();
    EXPECT_TRUE(test::inOwnWords(told, {c.named})) << told.toStdString();
  }
}

// A size beside the limit it passed was told "8.0 MB" over "8 MB" for one byte more: the two are
// told apart, in bytes where tenths of a MB do not do it, and never rounded up.
TEST(FileErrors, ASizeOverItsLimitIsToldApartFromIt) {
  constexpr qint64 kMb = 1024 * 1024;
  struct Case {
    qint64 size, limit;
    const char* size_told;
    const char* limit_told;
  };
  for (const Case& c : {Case{8 * kMb + 1, 8 * kMb, "8388609 字节", "8388608 字节"},
                        Case{8 * kMb + kMb / 20, 8 * kMb, "8441036 字节", "8388608 字节"},
                        Case{8 * kMb + kMb / 2, 8 * kMb, "8.5 MB", "8 MB"},
                        Case{9 * kMb - 1, 8 * kMb, "8.9 MB", "8 MB"},
                        Case{qint64(2048) * kMb, 8 * kMb, "2048 MB", "8 MB"}}) {
    SCOPED_TRACE(c.size);
    const auto [size, limit] = sizesApart(c.size, c.limit);
    EXPECT_EQ(size, QString::fromUtf8(c.size_told));
    EXPECT_EQ(limit, QString::fromUtf8(c.limit_told));
  }
}

// A link whose target is gone, standing at the dated name a file is moved aside to, failed the
// move with "File exists": the name is taken, and the next free one is used, the link left as it is.
TEST(FileErrors, ALinkWithoutItsTargetAtTheDatedNameIsPassedOver) {
  test::TestEnv env;
  const QString folder = dataDir() + "/P";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + "/filnum.mdb";
  ASSERT_TRUE(writeGbkLines(path, {"damaged"}));
  // At the dated names of this second and the next two: the move happens within them.
  const QDateTime now = QDateTime::currentDateTime();
  QStringList links;
  for (int s = 0; s < 3; ++s) {
    links << folder + "/filnum 损坏" + now.addSecs(s).toString("yyyyMMdd-HHmmss") + ".mdb";
    ASSERT_EQ(::symlink("gone-target", QFile::encodeName(links.last()).constData()), 0);
  }
  QString why;
  const QString kept = moveAsideDated(path, QStringLiteral("损坏"), &why);
  ASSERT_FALSE(kept.isEmpty()) << why.toStdString();
  EXPECT_FALSE(links.contains(kept));
  EXPECT_EQ(*readGbkLines(kept), QStringList{"damaged"});
  EXPECT_FALSE(QFileInfo::exists(path));
  for (const QString& link : links) EXPECT_EQ(QFileInfo(link).symLinkTarget().section('/', -1), "gone-target");
}

// A dated name that cannot be looked at (through a loop of links, or one the system cannot take
// however short the base name is made) was taken as taken on every numbered try, for good. The
// search ends at once, and the move aside fails in the program's words, naming the file.
TEST(FileErrors, ADatedNameThatCannotBeLookedAtEndsTheSearch) {
  test::TestEnv env;
  const QString folder = dataDir() + "/P";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(::symlink("loop", QFile::encodeName(folder + "/loop").constData()), 0);
  ASSERT_TRUE(writeGbkLines(folder + "/filnum.mdb", {"damaged"}));
  const struct {
    const char* name;
    QString path, label, cause;
  } cases[] = {
      {"a loop of links on the way", folder + "/loop/filnum.mdb", QStringLiteral("损坏"), QString()},
      {"a label no name can hold", folder + "/filnum.mdb", QString(300, QChar(0x635F)), QStringLiteral("文件名太长")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ChildOutcome searched = test::inChild(
        [&] {
          QString why;
          const QString named = datedSiblingPath(c.path, c.label, &why);
          QString moveWhy;
          const QString moved = moveAsideDated(c.path, c.label, &moveWhy);
          return (named + "\n" + why + "\n" + moved + "\n" + moveWhy).toUtf8();
        },
        5000);
    ASSERT_TRUE(searched.ended) << "the search for a free name did not end";
    const QStringList said = QString::fromUtf8(searched.said).split('\n');
    ASSERT_EQ(said.size(), 4);
    EXPECT_TRUE(said[0].isEmpty()) << said[0].toStdString();
    EXPECT_TRUE(said[2].isEmpty()) << said[2].toStdString();
    for (const QString& why : {said[1], said[3]}) {
      EXPECT_TRUE(why.contains(c.path)) << why.toStdString();
      EXPECT_TRUE(why.contains(c.cause)) << why.toStdString();
      EXPECT_TRUE(test::inOwnWords(why, {c.path})) << why.toStdString();
    }
  }
  EXPECT_EQ(*readGbkLines(folder + "/filnum.mdb"), QStringList{"damaged"});
}

// A copy that fails for want of room names the copy once, in the program's words, never the
// temporary it was written to.
TEST(FileErrors, ACopyWithoutRoomSaysSoOnce) {
  test::TestEnv env;
  const QString source = env.root() + "/source.mdb";
  ASSERT_TRUE(writeGbkLines(source, QStringList(2000, QStringLiteral("0123456789"))));
  const QString folder = dataDir() + "/P";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString copy = folder + "/filnum.mdb";
  QString error;
  {
    const test::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok());
    EXPECT_FALSE(copyToNewFile(source, copy, &error));
  }
  EXPECT_TRUE(error.contains(QStringLiteral("大小上限（4096 字节"))) << error.toStdString();
  EXPECT_EQ(error.count(copy), 1) << error.toStdString();
  EXPECT_FALSE(error.contains(QStringLiteral(".velmora-"))) << error.toStdString();
  EXPECT_FALSE(error.contains(QStringLiteral("File too large"))) << error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// What a player who is not the superuser may do with a file is the system's own answer for them:
// the suite runs as root, for whom the bits stop nothing, so the look is taken in a child that
// has given up its rights, at files of the superuser's and of its own.
TEST(Standing, TellsWhatAPlayerWhoIsNotTheSuperuserMayDo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to become another player";
  constexpr uid_t kPlayer = 65534;
  char made[] = "/tmp/velmora-standing-XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const QString folder = QString::fromLocal8Bit(made);
  ASSERT_EQ(::chmod(made, 0755), 0);
  const struct {
    const char* name;
    mode_t mode;
    bool player;  // owned by the player, else by the superuser
    bool readable, writable;
  } cases[] = {
      {"root_0444", 0444, false, true, false},   {"root_0000", 0000, false, false, false},
      {"root_0600", 0600, false, false, false},  {"root_0666", 0666, false, true, true},
      {"player_0444", 0444, true, true, false},  {"player_0000", 0000, true, false, false},
      {"player_0600", 0600, true, true, true},   {"player_0200", 0200, true, false, true},
  };
  for (const auto& c : cases) {
    const QByteArray path = QFile::encodeName(folder + "/" + c.name);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << c.name;
    ::close(fd);
    ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
    if (c.player) {
      ASSERT_EQ(::chown(path.constData(), kPlayer, kPlayer), 0);
    }
  }
  const test::ChildOutcome looked = test::inChild(
      [&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kPlayer) != 0 || ::setuid(kPlayer) != 0) return QByteArray("no rights given up");
        QByteArray said;
        for (const auto& c : cases) {
          const Standing at = standingAt(AT_FDCWD, QFile::encodeName(folder + "/" + c.name));
          said += QByteArray(c.name) + ' ' + QByteArray::number(int(at.kind)) + ' ' + (at.readable ? 'r' : '-') +
                  (at.writable ? 'w' : '-') + '\n';
        }
        return said;
      },
      5000);
  QDir(folder).removeRecursively();
  ASSERT_TRUE(looked.ended);
  QByteArray expected;
  for (const auto& c : cases)
    expected += QByteArray(c.name) + ' ' + QByteArray::number(int(Standing::Kind::File)) + ' ' + (c.readable ? 'r' : '-') +
                (c.writable ? 'w' : '-') + '\n';
  EXPECT_EQ(looked.said.toStdString(), expected.toStdString());
}
