#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/GbkText.h"
#include "store/Paths.h"
#include "store/SettingsStore.h"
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

TEST(Paths, InsideFolderRefusesEscapes) {
  test::TestEnv env;
  const QString data = dataDir();
  EXPECT_TRUE(isInsideFolder(data + "/张三", data));
  EXPECT_FALSE(isInsideFolder(data + "/../x", data));
  EXPECT_FALSE(isInsideFolder(data, data));
  EXPECT_FALSE(isInsideFolder("/etc", data));
}

// A link in the data folder that leads out of its folder, whether its target exists yet or not,
// is never written through; a link to a neighbour in the same folder is.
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
  EXPECT_EQ(*readGbkLines(data + "/P/neighbour.TXT"), QStringList{"written"});
}

}  // namespace
