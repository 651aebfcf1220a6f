#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>

#include "store/GbkText.h"
#include "store/Paths.h"
#include "store/SettingsStore.h"
#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/history/HistoryCommands.h"
#include "app/history/HistoryText.h"
#include "app/shell/ProfileOpener.h"
#include "app/shell/ProfilePrompts.h"
#include "app/shell/ProfileStore.h"
#include "support/DamagedFile.h"
#include "support/InChild.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

using namespace velmora;
using test::ScriptedPrompter;

// A profile's name of up to 80 Chinese characters is taken, and the name of its history text and
// of its history database kept aside under a dated name grew past the 255 bytes a name may have:
// every numbered try of the dated name was "not to be looked at" and taken as taken, and the entry
// never returned. The dated name is shortened by whole characters to fit, with room for SQLite's
// companion names after it; the entry returns, and the file kept aside is the old one.
namespace {

enum class KeptAside { Text, DamagedHistory };

struct LongNameCase {
  const char* name;
  int characters;
  KeptAside what;
};

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LongProfileName : public ::testing::TestWithParam<LongNameCase> {};

}  // namespace

TEST_P(LongProfileName, EntersAndKeepsTheOldFileUnderADatedNameThatFits) {
  const LongNameCase& c = GetParam();
  test::TestEnv env;
  const QString name(c.characters, QChar(0x695A));  // 楚
  templates::ensureTemplates();
  ASSERT_TRUE(prepareProfileFolder(name));
  {
    Session s;
    s.setUser(name);
    s.setPoolSize(22);
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    ASSERT_TRUE(history::replaceHistory(s, {Draw{2003001, {1, 2, 3, 4, 5}}, Draw{2003002, {2, 3, 4, 5, 6}}}));
    s.closeProfile();
  }
  const bool text = c.what == KeptAside::Text;
  const QString path = text ? historyTextPath(name) : profileDir(name) + "/" + name + ".mdb";
  if (text) {
    // A line the database lacks, added by hand.
    QStringList lines = *readGbkLines(path);
    lines << formatHistoryLine(2003003, {3, 4, 5, 6, 7});
    ASSERT_TRUE(writeGbkLines(path, lines));
  } else {
    ASSERT_TRUE(test::damagePageOf(path, QStringLiteral("fig")));
  }
  const QByteArray before = contents(path);

  // The entry runs in a child process: one that never returns is ended there, and fails here.
  const test::ChildOutcome entered = test::inChild(
      [&] {
        Session s;
        s.setUser(name);
        s.setPoolSize(22);
        ScriptedPrompter prompts;
        if (text) {
          prompts.expectMessage(QStringLiteral("已先把它保存为"));
        } else {
          prompts.expectMessage(QStringLiteral("数据库文件已损坏")).expectMessage(QStringLiteral("已重建历史号码数据库"));
        }
        const bool opened = openProfileDatabases(test::scriptedSeam(), s);
        QByteArray said = (opened && prompts.allAnswered() ? "entered" : "not entered") + QByteArray("\n");
        said += prompts.shown().join('\n').toUtf8();
        s.closeProfile();
        return said;
      },
      10000);
  ASSERT_TRUE(entered.ended) << "the entry did not return";
  const QString told = QString::fromUtf8(entered.said);
  EXPECT_TRUE(told.startsWith("entered\n")) << told.toStdString();

  const QFileInfo info(path);
  const QString pattern = text ? QStringLiteral("*.TXT") : QStringLiteral("* 损坏*.mdb");
  QStringList kept = info.dir().entryList({pattern}, QDir::Files);
  kept.removeAll(info.fileName());
  ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
  const QString keptPath = info.dir().filePath(kept[0]);
  EXPECT_TRUE(told.contains(keptPath)) << told.toStdString();
  EXPECT_EQ(contents(keptPath), before);
  // Within the limit on a name, the longest file SQLite keeps beside it included.
  EXPECT_LE(QFile::encodeName(kept[0] + "-journal").size(), NAME_MAX) << kept[0].toStdString();
  // Shortened by whole characters only, and only as far as it must: a short name keeps its whole base.
  EXPECT_EQ(QString::fromUtf8(QFile::encodeName(kept[0])), kept[0]);
  EXPECT_TRUE(kept[0].startsWith(name.left(std::min(c.characters, 60)))) << kept[0].toStdString();
  if (c.characters <= 60) {
    EXPECT_TRUE(kept[0].startsWith(info.completeBaseName() + " ")) << kept[0].toStdString();
  }
  EXPECT_TRUE(kept[0].endsWith(info.suffix().prepend('.'))) << kept[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, LongProfileName,
    ::testing::Values(LongNameCase{"one_character_text", 1, KeptAside::Text},
                      LongNameCase{"sixty_characters_text", 60, KeptAside::Text},
                      LongNameCase{"eighty_characters_text", 80, KeptAside::Text},
                      LongNameCase{"one_character_rebuild", 1, KeptAside::DamagedHistory},
                      LongNameCase{"sixty_characters_rebuild", 60, KeptAside::DamagedHistory},
                      LongNameCase{"seventy_five_characters_rebuild", 75, KeptAside::DamagedHistory},
                      LongNameCase{"eighty_characters_rebuild", 80, KeptAside::DamagedHistory}),
    [](const auto& info) { return std::string(info.param.name); });

// A name over the limit was refused with every rule of a folder name but the limit, so the player
// could not learn what to mend. Each refusal names the one rule the name breaks, and no other.
TEST(ProfileNameRefusal, NamesTheRuleTheNameBreaks) {
  const struct {
    const char* name;
    QString typed;
    const char* tells;
  } cases[] = {
      {"81 characters", QString(81, QChar(0x695A)), "最多只能有 80 个字符"},
      {"100 letters with a colon", QString(99, QChar('a')) + ':', "最多只能有 80 个字符"},
      {"a separator", QStringLiteral("张三/22选5"), "不能含有"},
      {"a blank at the end", QStringLiteral("张三 "), "首尾不能是空格"},
      {"a leading dot", QStringLiteral(".张三"), "不能以点开头或结尾"},
      {"the history text folder's name", QStringLiteral("Tessan历史号码"), "程序自用"},
  };
  const char* const rules[] = {"最多只能有", "不能含有", "首尾不能是空格", "不能以点开头或结尾", "程序自用"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    SettingsStore::set("TRNZ", "Option", "Usernum", "0");
    ProfileList list;
    list.load();
    ScriptedPrompter p;
    p.expectInput(QStringLiteral("请输入用户名"), c.typed)
        .expectMessage(QString::fromUtf8(c.tells))
        .expectInput(QStringLiteral("请输入用户名"), QString());
    EXPECT_FALSE(askProfileNameAndPassword(test::scriptedSeam(), list, QStringLiteral("新用户1"), 0));
    EXPECT_TRUE(p.allAnswered()) << p.pending().join(';').toStdString();
    EXPECT_TRUE(p.failures().isEmpty()) << p.failures().join(';').toStdString();
    ASSERT_EQ(p.shown().size(), 3);  // the name's input, the refusal, the input again
    const QString refusal = p.shown()[1];
    for (const char* rule : rules) {
      if (!QString::fromUtf8(c.tells).startsWith(QString::fromUtf8(rule))) {
        EXPECT_FALSE(refusal.contains(QString::fromUtf8(rule))) << rule << '\n' << refusal.toStdString();
      }
    }
  }
}
