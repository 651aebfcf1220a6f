#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <iostream>
#include <utility>

#include "domain/OutsideText.h"
#include "store/Database.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/StoredTable.h"
#include "store/FileAccess.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/AppSettings.h"
#include "app/Session.h"
#include "store/SettingsStore.h"
#include "store/StoreWorker.h"
#include "app/history/HistoryCommands.h"
#include "app/history/HistoryStore.h"
#include "app/history/HistoryText.h"
#include "app/repair/ProfileRepair.h"
#include "app/shell/GameSettings.h"
#include "app/shell/ProfileOpener.h"
#include "app/shell/ProfileStore.h"
#include "app/shell/ShellTexts.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/history/DrawStats.h"
#include "engine/shell/PasswordHash.h"
#include "support/AccessAsOwner.h"
#include "support/DamagedFile.h"
#include "support/ImmutableFile.h"
#include "support/InChild.h"
#include "support/FileSizeLimit.h"
#include "support/ForwardingPrompter.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/WriteBeside.h"

using namespace velmora;
using test::ScriptedPrompter;

namespace {
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

std::vector<Draw> someDraws(int count) {
  std::vector<Draw> out;
  for (int i = 0; i < count; ++i)
    out.push_back(Draw{2003001 + i, {1 + i % 17, 3 + i % 17, 4 + i % 17, 5 + i % 17, 6 + i % 17}});
  return out;
}

// A profile entered once, with `draws` stored and its history text written; closed again.
void profileWith(const QString& name, int draws) {
  templates::ensureTemplates();
  EXPECT_TRUE(prepareProfileFolder(name));
  Session s;
  s.setUser(name);
  s.setPoolSize(22);
  EXPECT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  if (draws > 0) { EXPECT_TRUE(history::replaceHistory(s, someDraws(draws))); }
  s.closeProfile();
}

QString historyDb(const QString& name) { return profileDir(name) + "/" + name + ".mdb"; }

// What a run stopped inside the read-back of a history database made anew leaves at `path`: the
// template's copy, marked, its read-back begun.
void leaveStoppedInsideTheReadBack(const QString& path) {
  ASSERT_TRUE(QFile::copy(QDir(dataDir()).filePath(templates::kHistory), path));
  const std::unique_ptr<Database> db = Database::open(path);
  ASSERT_TRUE(db);
  history::markReadBack(*db);
  history::beginReadBack(*db);
}

void damagePageOf(const QString& path, const QString& object) { ASSERT_TRUE(test::damagePageOf(path, object)); }

TicketList ticketsOf(const std::vector<std::vector<int>>& rows) {
  TicketList out;
  for (const auto& r : rows) {
    quint8 v[5];
    for (int k = 0; k < 5; ++k) v[k] = quint8(r[size_t(k)]);
    out.append(v);
  }
  return out;
}

QStringList keptAside(const QString& folder, const QString& nameFilter) {
  return QDir(folder).entryList({nameFilter}, QDir::Files);
}

}  // namespace

TEST(ProfileOpener, FreshProfileGetsItsFolderAndDatabases) {
  test::TestEnv env;
  Session s;
  s.setUser(QStringLiteral("新用户1"));
  s.setPoolSize(28);
  QString error;
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s, &error)) << error.toStdString();
  const QString folder = profileDir(s.strUser());
  for (const char* f : {"新用户1.mdb", "filnum.mdb", "numsave.mdb"})
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + QString::fromUtf8(f))) << f;
  EXPECT_TRUE(s.dbUser() && s.dbSave() && s.dbFilnum());
  EXPECT_EQ(s.strUserDb(), folder + "/新用户1.mdb");
  EXPECT_TRUE(s.fig().blnFigLoaded);
  for (int n = 1; n <= 30; ++n) EXPECT_EQ(s.fig().intYlqs[n], 0);
  EXPECT_DOUBLE_EQ(s.dblPosMean()[3], 14.0);
}

TEST(ProfileOpener, MissingFileIsCopiedAndTheOthersKeepTheirRows) {
  test::TestEnv env;
  templates::ensureTemplates();
  ASSERT_TRUE(prepareProfileFolder("P22"));
  const QString folder = profileDir("P22");
  {
    auto db = Database::open(folder + "/P22.mdb");
    ASSERT_TRUE(db);
    QString cols = "Qihao", vals = "2004001";
    for (int n = 1; n <= 30; ++n) {
      cols += QStringLiteral(",ylqs%1").arg(n);
      vals += QStringLiteral(",%1").arg(n + 100);
    }
    db->exec("INSERT INTO Ylqs(" + cols + ") VALUES(" + vals + ")");
    db->exec("UPDATE Gailv SET Glnum = Number * 2, gailv = Number / 10.0");
    auto f = Database::open(folder + "/filnum.mdb");
    f->exec("INSERT INTO Xhmb(Idx, cmd, nmb) VALUES(1, 2, 3)");
  }
  ASSERT_TRUE(QFile::remove(folder + "/numsave.mdb"));
  const QByteArray historyBefore = contents(folder + "/P22.mdb");

  Session s;
  s.setUser("P22");
  s.setPoolSize(22);
  QString error;
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s, &error)) << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(folder + "/numsave.mdb"));
  EXPECT_TRUE(s.dbSave()->tableExists("SaveDan"));
  {
    auto q = s.dbFilnum()->prepare("SELECT count(*) FROM Xhmb");
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getInt(), 1);
  }
  // Omission counts and frequencies follow the stored draws (none here): a stray Ylqs row or stale
  // Gailv values cannot disagree with the history.
  EXPECT_EQ(s.fig().intYlqs[1], 0);
  EXPECT_EQ(s.fig().intYlqs[22], 0);
  EXPECT_EQ(s.fig().intGlnum[7], 0);
  EXPECT_DOUBLE_EQ(s.fig().dblGailv[30], 0.0);
  s.closeProfile();
  EXPECT_EQ(contents(folder + "/P22.mdb").size(), historyBefore.size());
}

TEST(ProfileOpener, DamagedOrIncompleteHistoryIsFatalAndLeftAlone) {
  test::TestEnv env;
  templates::ensureTemplates();
  ASSERT_TRUE(prepareProfileFolder("Bad"));
  const QString path = profileDir("Bad") + "/Bad.mdb";

  writeFile(path, "this is not a database at all, just text");
  Session s;
  s.setUser("Bad");
  QString error;
  // Declining the offered rebuild leaves the file as it is.
  test::ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("数据库文件已损坏"), MsgAnswer::Cancel)
      .expectMessage(QStringLiteral("数据库文件已损坏"), MsgAnswer::Cancel);
  EXPECT_FALSE(openProfileDatabases(test::scriptedSeam(), s, &error));
  EXPECT_FALSE(s.dbUser());
  EXPECT_EQ(contents(path), QByteArray("this is not a database at all, just text"));

  ASSERT_TRUE(QFile::remove(path));
  {
    auto db = Database::create(path);
    db->exec("CREATE TABLE fig(Idx INTEGER)");
  }
  const QByteArray before = contents(path);
  EXPECT_FALSE(openProfileDatabases(test::scriptedSeam(), s, &error));
  EXPECT_TRUE(error.contains("Ylqs")) << error.toStdString();
  EXPECT_EQ(contents(path), before);
  EXPECT_TRUE(prompts.allAnswered());
}

// Opening brings a file of an older form up to date before the windows read it (its rows kept), a
// new profile gets its files; then the windows' connections to the files their store worker writes
// (the history and filnum.mdb) refuse every write, and the saved selections, which no worker writes,
// stay the window's to write.
TEST(ProfileOpener, OlderFilesAreBroughtUpToDateAndTheWindowsConnectionsOnlyRead) {
  struct Case {
    const char* what;
    QString file;            // made anew in its older form ("" for a new profile)
    QStringList olderForm;  // the statements that make it, a row "x" included
    QString table, column;   // what opening adds
  };
  const std::vector<Case> cases = {
      {"new profile", "", {}, "Xhmb", "cmd"},
      {"older numsave.mdb",
       "numsave.mdb",
       {"CREATE TABLE SAVE(Idx INTEGER, Name TEXT, Bit INTEGER)", "CREATE TABLE SaveDan(Idx INTEGER, Name TEXT, Bit INTEGER)",
        "INSERT INTO SAVE(Idx, Name, Bit) VALUES(1, 'x', 0)"},
       "SAVE",
       "f30"},
      {"older filnum.mdb",
       "filnum.mdb",
       {"CREATE TABLE Canshu(Name TEXT)", "CREATE TABLE moban(Idx INTEGER)", "CREATE TABLE Xhmb(Idx INTEGER)",
        "INSERT INTO Canshu(Name) VALUES('x')"},
       "Xhmb",
       "cmd"},
      {"older history", "Old.mdb", {"DROP TABLE Gailvtmp"}, "Gailvtmp", "Glnum"},
      // The forms of a program table and its index that files written before hold: the index made
      // "IF NOT EXISTS", fewer statistics columns, names unquoted; and the stamp table as listings make it.
      {"history with fewer statistics",
       "Old.mdb",
       {"DROP TABLE fig",
        "CREATE TABLE fig(Idx INTEGER, fig0 INTEGER, fig1 INTEGER, fig2 INTEGER, fig3 INTEGER, fig4 INTEGER, "
        "fig5 INTEGER, Znum INTEGER)",
        "CREATE UNIQUE INDEX IF NOT EXISTS fig_Idx ON fig(Idx)"},
       "fig",
       "Lcz5"},
      {"filnum.mdb with stamps of listings",
       "filnum.mdb",
       {"CREATE TABLE Canshu(Name TEXT)", "CREATE TABLE moban(Idx INTEGER)", "CREATE TABLE Xhmb(Idx INTEGER)",
        "CREATE TABLE IF NOT EXISTS \"tableStamps\" (name TEXT PRIMARY KEY COLLATE NOCASE, stamp INTEGER NOT NULL)",
        "INSERT INTO tableStamps(name, stamp) VALUES('zuhe', 7)"},
       "moban",
       "opt36"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEnv env;
    templates::ensureTemplates();
    ASSERT_TRUE(prepareProfileFolder("Old"));
    const QString folder = profileDir("Old");
    if (!c.file.isEmpty()) {
      const QString path = folder + "/" + c.file;
      // The history keeps its other tables; the others are made from nothing.
      std::unique_ptr<Database> db;
      if (c.file == "Old.mdb") {
        db = Database::open(path);
      } else {
        ASSERT_TRUE(QFile::remove(path));
        db = Database::create(path);
      }
      ASSERT_TRUE(db);
      for (const QString& sql : c.olderForm) db->exec(sql);
    }
    Session s;
    s.setUser("Old");
    ScriptedPrompter quiet;
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(quiet.shown().isEmpty()) << quiet.shown().join(';').toStdString();
    Database* const byFile[] = {s.dbUser(), s.dbSave(), s.dbFilnum()};
    Database& changed = *byFile[c.file == "numsave.mdb" ? 1 : c.file == "Old.mdb" ? 0 : 2];
    EXPECT_TRUE(changed.hasColumn(c.table, c.column));
    if (c.olderForm.join(' ').contains("'x'")) {
      auto q = changed.prepare(c.file == "numsave.mdb" ? "SELECT Name FROM SAVE" : "SELECT Name FROM Canshu");
      ASSERT_TRUE(q.executeStep());
      EXPECT_EQ(q.getColumn(0).getString(), "x");
    }

    for (Database* reader : {s.dbUser(), s.dbFilnum()}) {
      SCOPED_TRACE(reader->path().toStdString());
      try {
        reader->exec("CREATE TABLE stray (x INTEGER)");
        ADD_FAILURE() << "the window's connection wrote";
      } catch (const DbError& e) {
        EXPECT_EQ(e.cause, DbCause::ReadOnly) << e.message().toStdString();
      }
      EXPECT_THROW(Transaction{*reader}, DbError);
      EXPECT_FALSE(Database::open(reader->path())->tableExists("stray"));
    }
    EXPECT_NO_THROW(s.dbSave()->exec("INSERT INTO SAVE(Idx, Name, Bit) VALUES(2, 'y', 0)"));
    s.closeProfile();
  }
}

TEST(ProfileOpener, UnreadableHistoryOpensEmptyAndSaysWhy) {
  test::TestEnv env;
  templates::ensureTemplates();
  ASSERT_TRUE(prepareProfileFolder("Bad"));
  const QString folder = profileDir("Bad");
  {
    auto db = Database::open(folder + "/Bad.mdb");
    db->exec("INSERT INTO fig(Idx, fig0, fig1, fig2, fig3, fig4, fig5) VALUES(1, 2002001, 1, 2, 3, 4, 99)");
  }
  Session s;
  s.setUser("Bad");
  s.setPoolSize(22);
  test::ScriptedPrompter prompts;
  // The row is named with the offer to rebuild, which the player declines here.
  prompts.expectMessage(QStringLiteral("期号 2002001 的号码 99 不在 1 到 30 之间"), MsgAnswer::Cancel);
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(prompts.allAnswered());
  EXPECT_EQ(s.fig().intFigCount, 0);
  EXPECT_FALSE(s.fig().blnFigLoaded);  // so no writer appends onto draws it cannot see
  s.closeProfile();
}

// ---- damaged files: found at opening, rebuilt without loss, or named ----

// Damage in an index or a table page opened unnoticed and failed at the next write; the player
// was told to read the text again or clear, and both failed too. A column that fills itself in (a
// default or a generated value the program does not give) ran on every row a command wrote: one
// read of 40 draws grew the file by 200 MB, without a word; so did an index on an expression, a
// CHECK constraint took minutes a read, and a computed column in the stamp table of filnum.mdb grew
// it by 500 MB over three listings.
struct DamageCase {
  const char* name;
  const char* page;  // the object whose page is damaged; none: `sql` changes the schema
  const char* sql;
  const char* named;  // what the question names
  bool filnum = false;  // the damage is in filnum.mdb, not in the history database
};

class DamagedPage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPage, IsFoundAtOpeningAndRebuiltFromTheHistoryText) {
  test::TestEnv env;
  const QString name = "P";
  profileWith(name, 300);
  const bool filnum = GetParam().filnum;
  const QString path = filnum ? profileDir(name) + "/filnum.mdb" : historyDb(name);
  if (GetParam().page) {
    damagePageOf(path, GetParam().page);
  } else {
    auto db = Database::open(path);
    db->exec(QString::fromUtf8(GetParam().sql));
  }
  const QByteArray damaged = contents(path);

  Session s;
  s.setUser(name);
  s.setPoolSize(22);
  ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("数据库文件已损坏"))
      .expectMessage(filnum ? QStringLiteral("已重建 filnum.mdb") : QStringLiteral("已重建历史号码数据库"));
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  ASSERT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  // The question says what will happen, including how much history comes back.
  EXPECT_TRUE(prompts.shown()[0].contains(filnum ? QStringLiteral("保存的过滤设置")
                                                 : QStringLiteral("300 期历史号码（2003001 至 2003300）")))
      << prompts.shown()[0].toStdString();
  EXPECT_TRUE(prompts.shown()[0].contains(QString::fromUtf8(GetParam().named))) << prompts.shown()[0].toStdString();

  // The history is back, writable, and the damaged file is kept, unchanged, where it was said to be.
  EXPECT_EQ(s.fig().intFigCount, 300);
  EXPECT_EQ(s.fig().lngFig[300][0], 2003300);
  EXPECT_TRUE(s.dbUser()->quickCheck());
  EXPECT_TRUE(history::appendDraws(s, {Draw{2003301, {1, 2, 3, 4, 5}}}));
  const QStringList kept = keptAside(profileDir(name), QFileInfo(path).completeBaseName() + " 损坏*.mdb");
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(contents(profileDir(name) + "/" + kept[0]), damaged);
  EXPECT_TRUE(prompts.shown()[1].contains(profileDir(name) + "/" + kept[0]));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DamagedPage,
    ::testing::Values(
        DamageCase{"fig_Idx", "fig_Idx", nullptr, ""}, DamageCase{"Ylqs", "Ylqs", nullptr, ""},
        DamageCase{"fig", "fig", nullptr, ""},
        DamageCase{"column_default", nullptr,
                   "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '\"Lcz5\" REAL)', "
                   "'\"Lcz5\" REAL, pad BLOB DEFAULT (zeroblob(5000000)))') WHERE name = 'fig'",
                   "表 fig 的列“pad”带有本程序不设的默认值"},
        DamageCase{"generated_column", nullptr,
                   "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '\"Lcz5\" REAL)', "
                   "'\"Lcz5\" REAL, pad BLOB GENERATED ALWAYS AS (zeroblob(5000000)) STORED)') WHERE name = 'fig'",
                   "表 fig 的列“pad”带有本程序不设的计算值"},
        DamageCase{"expression_index", nullptr, "CREATE INDEX pad ON fig((zeroblob(1000 + fig1)))",
                   "表 fig 的索引“pad”不是本程序建的"},
        DamageCase{"check_constraint", nullptr,
                   "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '\"Lcz5\" REAL)', "
                   "'\"Lcz5\" REAL, CHECK (length(hex(zeroblob(1000))) > 0))') WHERE name = 'fig'",
                   "表 fig 的定义带有本程序不设的约束（CHECK (length(hex(zeroblob(1000))) > 0)）"},
        DamageCase{"column_check", nullptr,
                   "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '\"fig1\" INTEGER', "
                   "'\"fig1\" INTEGER CHECK (fig1 > 0)') WHERE name = 'fig'",
                   "表 fig 的列“fig1”带有本程序不设的约束（INTEGER CHECK (fig1 > 0)）"},
        DamageCase{"trigger", nullptr, "CREATE TRIGGER grow AFTER INSERT ON Ylqs BEGIN SELECT 1; END",
                   "表 Ylqs 的触发器“grow”不是本程序建的"},
        DamageCase{"stamp_table_computed_column", nullptr,
                   "CREATE TABLE tableStamps (name TEXT PRIMARY KEY COLLATE NOCASE, stamp INTEGER NOT NULL, "
                   "pad BLOB GENERATED ALWAYS AS (zeroblob(5000000 + stamp)) STORED)",
                   "表 tableStamps 的列“pad”带有本程序不设的计算值", true},
        DamageCase{"stamp_table_index", nullptr,
                   "CREATE TABLE tableStamps (name TEXT PRIMARY KEY COLLATE NOCASE, stamp INTEGER NOT NULL); "
                   "CREATE INDEX pad ON tableStamps((zeroblob(5000000 + stamp)))",
                   "表 tableStamps 的索引“pad”不是本程序建的", true},
        // The download's record of its N is read at every entry and written by every download.
        DamageCase{"downloaded_game_virtual_column", nullptr,
                   "CREATE TABLE downloadedGame (n INTEGER, Bitnum INTEGER GENERATED ALWAYS AS "
                   "(length(hex(zeroblob(1000))) + length(hex(zeroblob(1000)))) VIRTUAL)",
                   "表 downloadedGame 的列“Bitnum”带有本程序不设的计算值"},
        DamageCase{"downloaded_game_stored_column", nullptr,
                   "CREATE TABLE downloadedGame (Bitnum INTEGER NOT NULL, "
                   "pad BLOB GENERATED ALWAYS AS (zeroblob(5000000 + Bitnum)) STORED)",
                   "表 downloadedGame 的列“pad”带有本程序不设的计算值"},
        DamageCase{"downloaded_game_expression_index", nullptr,
                   "CREATE TABLE downloadedGame (Bitnum INTEGER NOT NULL); "
                   "CREATE INDEX pad ON downloadedGame((zeroblob(5000000 + Bitnum)))",
                   "表 downloadedGame 的索引“pad”不是本程序建的"},
        DamageCase{"downloaded_game_view", nullptr, "CREATE VIEW downloadedGame AS SELECT 22 AS Bitnum",
                   "表 downloadedGame 的名字下是一个视图，不是表"},
        DamageCase{"downloaded_game_without_its_column", nullptr, "CREATE TABLE downloadedGame (n INTEGER)",
                   "表 downloadedGame 的定义缺少列“Bitnum”"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedHistory, DecliningTheRebuildChangesNothingAndNamesTheCause) {
  test::TestEnv env;
  profileWith("P", 40);
  const QString path = historyDb("P");
  damagePageOf(path, "Ylqs");
  const QByteArray damaged = contents(path);
  Session s;
  s.setUser("P");
  ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("数据库文件已损坏"), MsgAnswer::Cancel);
  QString error;
  EXPECT_FALSE(openProfileDatabases(test::scriptedSeam(), s, &error));
  EXPECT_FALSE(s.dbUser());
  EXPECT_EQ(contents(path), damaged);
  EXPECT_TRUE(keptAside(profileDir("P"), "P 损坏*").isEmpty());
  // The fatal message keeps its words and adds the cause with the file.
  const QString fatal = fatalOpeningMessage(error, "P");
  EXPECT_TRUE(fatal.startsWith(shell::kDbFatalStart));
  EXPECT_TRUE(fatal.contains(path)) << fatal.toStdString();
}

// The fatal message told the player to delete the profile and make a new one, whatever the cause:
// one who followed it for a linked file or a declined rebuild lost the profile's draws and saved
// selections, where the cause's own remedy (the file in the link's place, the rebuild) loses
// nothing. Only a profile whose name cannot be a folder is to be deleted.
TEST(ProfileOpening, TheFatalMessageAdvisesDeletingOnlyWhereThatIsTheRemedy) {
  enum class Fault { SymbolicLink, HardLink, RebuildDeclined, UnusableName };
  struct Case {
    const char* what;
    Fault fault;
    const char* cause;  // a part of the cause the message names
    bool deleteAdvised;
  };
  const Case cases[] = {
      {"filnum.mdb is a link", Fault::SymbolicLink, "链接", false},
      {"numsave.mdb has another name", Fault::HardLink, "硬链接", false},
      {"the rebuild of a damaged history declined", Fault::RebuildDeclined, "已损坏", false},
      {"a name that cannot be a folder", Fault::UnusableName, "不能用作文件夹名称", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEnv env;
    const QString name = c.fault == Fault::UnusableName ? QStringLiteral("../F") : QStringLiteral("F");
    ScriptedPrompter prompts;
    if (c.fault != Fault::UnusableName) {
      profileWith(name, 3);
      const QString outside = env.root() + "/outside.mdb";
      const QString folder = profileDir(name);
      if (c.fault == Fault::SymbolicLink) {
        ASSERT_TRUE(QFile::rename(folder + "/filnum.mdb", outside));
        ASSERT_TRUE(QFile::link(outside, folder + "/filnum.mdb"));
      } else if (c.fault == Fault::HardLink) {
        ASSERT_EQ(::link(QFile::encodeName(folder + "/numsave.mdb").constData(), QFile::encodeName(outside).constData()), 0);
      } else {
        damagePageOf(historyDb(name), "Ylqs");
        prompts.expectMessage(QStringLiteral("数据库文件已损坏"), MsgAnswer::Cancel);
      }
    }
    Session s;
    s.setUser(name);
    QString error;
    ASSERT_FALSE(openProfileDatabases(test::scriptedSeam(), s, &error));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    const QString fatal = fatalOpeningMessage(error, s.strUser());
    EXPECT_TRUE(fatal.startsWith(shell::kDbFatalStart)) << fatal.toStdString();
    EXPECT_TRUE(fatal.contains(QString::fromUtf8(c.cause))) << fatal.toStdString();
    EXPECT_EQ(fatal.contains(QStringLiteral("请您删除该用户名")), c.deleteAdvised) << fatal.toStdString();
  }
}

TEST(DamagedHistory, HalfWrittenFileIsOfferedTheRebuild) {
  test::TestEnv env;
  profileWith("H", 300);
  const QString path = historyDb("H");
  QByteArray bytes = contents(path);
  bytes.truncate(bytes.size() / 2);
  writeFile(path, bytes);
  Session s;
  s.setUser("H");
  s.setPoolSize(22);
  ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("数据库文件已损坏")).expectMessage(QStringLiteral("共 300 期"));
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_TRUE(prompts.shown()[0].contains(path)) << prompts.shown()[0].toStdString();
  EXPECT_EQ(s.fig().intFigCount, 300);
}

TEST(DamagedHistory, ZeroLengthFileIsReportedAndRebuiltWithItsJournalKeptAside) {
  test::TestEnv env;
  profileWith("Z", 12);
  const QString path = historyDb("Z");
  writeFile(path, QByteArray());
  // A journal left beside the file must not be applied to the new database.
  writeFile(path + "-journal", QByteArray(512, '\x11'));
  Session s;
  s.setUser("Z");
  s.setPoolSize(22);
  ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("是空的")).expectMessage(QStringLiteral("共 12 期"));
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_EQ(s.fig().intFigCount, 12);
  EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
  EXPECT_EQ(keptAside(profileDir("Z"), "Z 损坏*.mdb-journal").size(), 1);
}

// Without a usable text the rebuild says the new history will be empty, and why. The read-back
// reads the profile's text by the rule of a whole read (numbers up to 30): a line holding a larger
// number is named with that number and the range.
TEST(DamagedHistory, WithoutAUsableTextTheRebuildSaysTheHistoryIsEmpty) {
  struct Case {
    const char* name;
    std::function<void(const QString& text)> spoil;
    QString plan;  // in the offer
  };
  const Case cases[] = {
      {"no text", [](const QString& text) { QFile::remove(text); }, QStringLiteral("新的数据库中将没有历史号码")},
      {"a number above 30",
       [](const QString& text) {
         QStringList lines = *readGbkLines(text);
         lines[2] = QStringLiteral("2003003 01 02 03 04 35");
         ASSERT_TRUE(writeGbkLines(text, lines));
       },
       QStringLiteral("无法读入（第 3 行：“2003003 01 02 03 04 35”：第5个号码35不在1到30之间），")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    profileWith("N", 5);
    c.spoil(historyTextPath("N"));
    writeFile(historyDb("N"), "garbage that is no database");
    Session s;
    s.setUser("N");
    ScriptedPrompter prompts;
    prompts.expectMessage(c.plan).expectMessage(QStringLiteral("新的数据库中没有历史号码"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_EQ(s.fig().intFigCount, 0);
    EXPECT_TRUE(s.fig().blnFigLoaded);
  }
}

TEST(DamagedFilnum, IsRebuiltWithTheHistoryUntouched) {
  test::TestEnv env;
  profileWith("F", 20);
  const QString filnum = profileDir("F") + "/filnum.mdb";
  damagePageOf(filnum, "Canshu");
  const QByteArray history = contents(historyDb("F"));
  Session s;
  s.setUser("F");
  s.setPoolSize(22);  // the game the history was stored under: its stored statistics are in step
  ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("保存的过滤设置")).expectMessage(QStringLiteral("已重建 filnum.mdb"));
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_TRUE(s.dbFilnum()->tableExists("Canshu"));
  EXPECT_EQ(s.fig().intFigCount, 20);
  EXPECT_EQ(keptAside(profileDir("F"), "filnum 损坏*.mdb").size(), 1);
  s.closeProfile();
  EXPECT_EQ(contents(historyDb("F")), history);
}

// A rebuild the player accepts whose damaged file cannot be moved aside (its folder cannot be
// written) named the file twice: in the damage, told with the question already, and in the rename.
TEST(DamagedFilnum, ARebuildThatCannotMoveTheFileAsideNamesItOnce) {
  test::TestEnv env;
  profileWith("F", 20);
  const QString filnum = profileDir("F") + "/filnum.mdb";
  damagePageOf(filnum, "Canshu");
  const QByteArray damaged = contents(filnum);
  Session s;
  s.setUser("F");
  s.setPoolSize(22);
  ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("保存的过滤设置"));
  if (!test::setImmutable(profileDir("F"), true)) GTEST_SKIP() << "the folder cannot be made immutable here";
  QString error;
  const bool opened = openProfileDatabases(test::scriptedSeam(), s, &error);
  ASSERT_TRUE(test::setImmutable(profileDir("F"), false));
  EXPECT_FALSE(opened);
  EXPECT_EQ(error.count(filnum), 1) << error.toStdString();
  EXPECT_EQ(contents(filnum), damaged);
  s.closeProfile();
}

// A kill between the commit and the rewrite of the text leaves the older text behind, one draw
// short. It holds no draw the database lacks: it is rewritten from the database without a word,
// and no copy is kept (ten such kills kept five copies of the whole text, 2.5 MB).
TEST(HistoryTextAtOpening, ATextLeftBehindIsRewrittenWithoutACopy) {
  test::TestEnv env;
  profileWith("K", 0);
  Session s;
  s.setUser("K");
  s.setPoolSize(22);
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  ASSERT_TRUE(history::appendDraws(s, someDraws(2)));
  const QString text = historyTextPath("K");

  // The rewrite of the text fails after the commit (a folder stands where the text goes).
  ASSERT_TRUE(QFile::rename(text, text + ".older"));
  ASSERT_TRUE(QDir().mkpath(text));
  ASSERT_TRUE(history::appendDraws(s, {Draw{2003003, {2, 4, 6, 8, 10}}}));
  ASSERT_TRUE(QFileInfo(text).isDir());
  ASSERT_TRUE(QDir().rmdir(text));
  ASSERT_TRUE(QFile::rename(text + ".older", text));
  s.closeProfile();

  ScriptedPrompter prompts;
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(';').toStdString();
  EXPECT_EQ(readGbkLines(text)->size(), 3);
  EXPECT_TRUE(QDir(historyTextFolder()).entryList({"K 选5号码 *.TXT"}, QDir::Files).isEmpty());

  // A whole read of the text now gives the stored history.
  const TextReadResult again = readWholeText(text, 22, false);
  ASSERT_EQ(again.draws.size(), 3u);
  EXPECT_EQ(again.draws.back().issue, 2003003);
}

// The same draws written by hand in another form (one-digit numbers, another order, a line
// without its issue) are the same history: the opening keeps no copy and says nothing, and writes
// the text in the program's own form, which every read takes (a whole read refuses one-digit
// numbers, so the text was no copy the draws could come back from).
TEST(HistoryTextAtOpening, TheSameDrawsInAnotherFormAreRewrittenInTheProgramsOwnForm) {
  test::TestEnv env;
  profileWith("H", 0);
  Session s;
  s.setUser("H");
  s.setPoolSize(22);
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  ASSERT_TRUE(history::appendDraws(s, {Draw{2010001, {1, 2, 3, 4, 5}}, Draw{2010002, {3, 9, 12, 17, 21}}}));
  s.closeProfile();
  const QString text = historyTextPath("H");
  const QByteArray own = contents(text);
  // Every line by hand; a line by hand without its issue after one in the program's own form.
  for (const QByteArray& byHand : {QByteArray("2010001 1 2 3 4 5\r\n\r\n  21 17 12 09 3  \r\n"),
                                  QByteArray("2010001 01 02 03 04 05 \r\n3 9 12 17 21\r\n")}) {
    SCOPED_TRACE(byHand.toStdString());
    writeFile(text, byHand);
    ScriptedPrompter prompts;
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(';').toStdString();
    EXPECT_EQ(s.fig().intFigCount, 2);
    EXPECT_TRUE(QDir(historyTextFolder()).entryList({"H 选5号码 *.TXT"}, QDir::Files).isEmpty());
    EXPECT_EQ(contents(text), own);
    EXPECT_EQ(readWholeText(text, 22, false).draws.size(), 2u);
    s.closeProfile();
  }
}

TEST(HistoryTextAtOpening, MissingTextIsWrittenAndAClearedHistoryKeepsItsText) {
  test::TestEnv env;
  profileWith("M", 4);
  Session s;
  s.setUser("M");
  s.setPoolSize(22);
  ASSERT_TRUE(QFile::remove(historyTextPath("M")));
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));  // nothing to say: the text is only written
  EXPECT_EQ(readGbkLines(historyTextPath("M"))->size(), 4);

  // Clearing leaves the text so that a whole read restores it; the opening leaves it too, and the
  // history stays cleared.
  ASSERT_TRUE(history::clearHistory(s));
  s.closeProfile();
  ScriptedPrompter prompts;
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(';').toStdString();
  EXPECT_EQ(s.fig().intFigCount, 0);
  EXPECT_EQ(readGbkLines(historyTextPath("M"))->size(), 4);
}

// The history database deleted (before a start, or while the profile was open): the opening made
// it anew from the template and said nothing, the history was empty, and the first draw typed
// rewrote the text, which still held every draw, down to that one draw. The text is read back as
// into a rebuilt file, saying so; a text that cannot be read is kept aside before it is rewritten.
// A start ended while the draws were read back left the new file empty with the read-back's mark:
// the next start reads it back again, or, where the text cannot be read now, says why it cannot.
TEST(MissingHistoryDatabase, IsReadBackFromTheHistoryText) {
  struct Case {
    const char* name;
    bool whileOpen;
    bool textReadable;
    bool leftEmpty = false;  // the file is there, made anew and marked, but never filled
  };
  for (const Case& c : {Case{"deleted before a start", false, true}, Case{"deleted while the profile is open", true, true},
                        Case{"beside a text that cannot be read", false, false},
                        Case{"left empty by a start ended while reading it back", false, true, true},
                        Case{"left empty beside a text that cannot be read", false, false, true}}) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    profileWith("H", 30);
    const QString text = historyTextPath("H");
    if (!c.textReadable) {
      QStringList lines = *readGbkLines(text);
      lines[3] = QStringLiteral("2003004 01 02 03");
      ASSERT_TRUE(writeGbkLines(text, lines));
    }
    const QByteArray held = contents(text);
    Session s;
    s.setUser("H");
    s.setPoolSize(22);
    if (c.whileOpen) {
      ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
      ASSERT_TRUE(QFile::remove(historyDb("H")));
      // A draw typed meanwhile has no file to go to, and leaves the text alone.
      EXPECT_FALSE(history::appendDraws(s, {Draw{2003031, {2, 4, 6, 8, 10}}}));
      EXPECT_EQ(contents(text), held);
      s.closeProfile();
    } else {
      ASSERT_TRUE(QFile::remove(historyDb("H")));
      if (c.leftEmpty) {
        ASSERT_NO_FATAL_FAILURE(leaveStoppedInsideTheReadBack(historyDb("H")));
      }
    }

    ScriptedPrompter prompts;
    prompts.expectMessage(c.leftEmpty ? QStringLiteral("读回历史号码文本时没有读完") : QStringLiteral("不存在，已按模板新建"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_TRUE(QFileInfo::exists(historyDb("H")));
    ASSERT_EQ(prompts.shown().size(), 1) << prompts.shown().join(';').toStdString();
    if (c.textReadable) {
      EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("共 30 期，最新一期 2003030"))) << prompts.shown()[0].toStdString();
      ASSERT_EQ(s.fig().intFigCount, 30);
      const std::vector<Draw> expected = someDraws(30);
      for (int r = 1; r <= 30; ++r) {
        EXPECT_EQ(s.fig().lngFig[r][0], expected[size_t(r - 1)].issue);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(s.fig().lngFig[r][k + 1], expected[size_t(r - 1)].numbers[size_t(k)]);
      }
    } else {
      // The cause is named: the line that does not read.
      EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("无法读入（第 4 行：“2003004 01 02 03”）")))
          << prompts.shown()[0].toStdString();
      EXPECT_EQ(s.fig().intFigCount, 0);
    }
    EXPECT_EQ(contents(text), held);

    // The next draw never shrinks the text: it is added to the draws read back, or the text that
    // could not be read is kept aside first.
    QString told;
    ASSERT_TRUE(history::appendDraws(s, {Draw{2003031, {2, 4, 6, 8, 10}}}, &told));
    const QStringList kept = keptAside(historyTextFolder(), "H 选5号码 *.TXT");
    if (c.textReadable) {
      EXPECT_EQ(readGbkLines(text)->size(), 31);
      EXPECT_TRUE(kept.isEmpty());
      EXPECT_TRUE(told.isEmpty()) << told.toStdString();
    } else {
      EXPECT_EQ(readGbkLines(text)->size(), 1);
      ASSERT_EQ(kept.size(), 1);
      EXPECT_EQ(contents(QDir(historyTextFolder()).filePath(kept[0])), held);
      EXPECT_TRUE(told.contains(kept[0])) << told.toStdString();
    }
    s.closeProfile();
  }
}

namespace {

// What stood at the history database's name the moment it was first given its name.
QString gFirstMadeName, gFirstMadeCopy;
void copyFirstMade(const QString& path) {
  if (QFileInfo(path).fileName() == gFirstMadeName && !QFileInfo::exists(gFirstMadeCopy)) QFile::copy(path, gFirstMadeCopy);
}

// A profile of 30 draws, closed, whose history database is then lost: deleted, or (`rebuilt`)
// turned into a file that is no database, whose rebuild the opening offers.
void profileLosingItsHistory(const QString& name, bool rebuilt) {
  profileWith(name, 30);
  if (rebuilt) {
    writeFile(historyDb(name), "garbage that is no database");
  } else {
    ASSERT_TRUE(QFile::remove(historyDb(name)));
  }
}

}  // namespace

// The template's copy took the history database's name before the read-back's mark was written
// into it: a start ended in between left an empty file without the mark beside the full text, and
// every later start entered with no draw and said nothing. The copy, missing or rebuilt, takes its
// name marked: what a start ended right then leaves is read back at the next one, and told as a
// read-back not yet begun (only a run stopped inside one is told as cut short).
TEST(MadeHistoryDatabase, TakesItsNameMarkedForTheReadBack) {
  for (const bool rebuilt : {false, true}) {
    SCOPED_TRACE(rebuilt ? "rebuilt" : "missing");
    test::TestEnv env;
    profileLosingItsHistory("K", rebuilt);
    const QString path = historyDb("K");
    gFirstMadeName = QFileInfo(path).fileName();
    gFirstMadeCopy = env.root() + "/left by a kill.mdb";
    setAfterPutInPlaceForTests(&copyFirstMade);
    Session s;
    s.setUser("K");
    s.setPoolSize(22);
    {
      ScriptedPrompter prompts;
      if (rebuilt) prompts.expectMessage(QStringLiteral("数据库文件已损坏")).expectMessage(QStringLiteral("已重建历史号码数据库"));
      else prompts.expectMessage(QStringLiteral("不存在，已按模板新建"));
      ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
      EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    }
    setAfterPutInPlaceForTests(nullptr);
    s.closeProfile();

    // The opening ends where the file first stood at its name, as a kill there would end it.
    ASSERT_TRUE(QFileInfo::exists(gFirstMadeCopy));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(gFirstMadeCopy, path));
    ScriptedPrompter prompts;
    prompts.expectMessage(QStringLiteral("上次新建后还没有读回历史号码文本"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    ASSERT_EQ(prompts.shown().size(), 1) << prompts.shown().join(';').toStdString();
    EXPECT_FALSE(prompts.shown()[0].contains(QStringLiteral("中断"))) << prompts.shown()[0].toStdString();
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("共 30 期，最新一期 2003030"))) << prompts.shown()[0].toStdString();
    EXPECT_EQ(s.fig().intFigCount, 30);
    s.closeProfile();
  }
}

namespace killed {

// Kills this process, as the player's kill or a power cut would end it, at `gAt`, leaving the
// file `gKilledHere` to show that it ended there (not at the child's time bound).
history::HistoryWriteStep gAt;
QByteArray gKilledHere;
void killAt(history::HistoryWriteStep step) {
  if (step != gAt) return;
  ::close(::open(gKilledHere.constData(), O_WRONLY | O_CREAT, 0600));
  ::kill(::getpid(), SIGKILL);
}

}  // namespace killed

// A start killed inside the read-back of a history database made anew or rebuilt, once the
// read-back had begun (its begin recorded; or its draws written, their transaction not yet
// committed), leaves the file marked and empty: the next start reads the text back, telling a
// read-back cut short.
TEST(MadeHistoryDatabase, AStartKilledInsideItsReadBackIsToldAsCutShort) {
  const struct {
    const char* name;
    history::HistoryWriteStep at;
    bool rebuilt;
  } cases[] = {{"made, the read-back begun", history::HistoryWriteStep::ReadBackBegun, false},
               {"made, its draws written, not committed", history::HistoryWriteStep::BeforeCommit, false},
               {"rebuilt, the read-back begun", history::HistoryWriteStep::ReadBackBegun, true},
               {"rebuilt, its draws written, not committed", history::HistoryWriteStep::BeforeCommit, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    profileLosingItsHistory("K", c.rebuilt);
    const test::ChildOutcome run = test::inChild(
        [&] {
          killed::gAt = c.at;
          killed::gKilledHere = QFile::encodeName(env.root() + "/killed here");
          history::setHistoryWriteStepForTests(&killed::killAt);
          Session s;
          s.setUser("K");
          s.setPoolSize(22);
          ScriptedPrompter prompts;
          if (c.rebuilt) prompts.expectMessage(QStringLiteral("数据库文件已损坏"));
          (void)openProfileDatabases(test::scriptedSeam(), s);
          return QByteArray("not killed");
        },
        20000);
    ASSERT_FALSE(run.ended);
    ASSERT_TRUE(run.said.isEmpty()) << run.said.toStdString();
    ASSERT_TRUE(QFileInfo::exists(env.root() + "/killed here"));
    ASSERT_TRUE(QFileInfo::exists(historyDb("K")));

    Session s;
    s.setUser("K");
    s.setPoolSize(22);
    ScriptedPrompter prompts;
    prompts.expectMessage(QStringLiteral("读回历史号码文本时没有读完（程序可能被中断）"));
    QString error;
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s, &error)) << error.toStdString();
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    ASSERT_EQ(prompts.shown().size(), 1) << prompts.shown().join(';').toStdString();
    EXPECT_FALSE(prompts.shown()[0].contains(QStringLiteral("还没有读回"))) << prompts.shown()[0].toStdString();
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("共 30 期，最新一期 2003030"))) << prompts.shown()[0].toStdString();
    EXPECT_EQ(s.fig().intFigCount, 30);
    s.closeProfile();
  }
}

namespace {

// The largest of the data folder's templates, in bytes: a limit above it lets every copy through.
qint64 largestTemplate() {
  qint64 largest = 0;
  for (const QString& name : {templates::kHistory, templates::kFilnum, templates::kNumsave, templates::kGailv})
    largest = std::max(largest, QFileInfo(QDir(dataDir()).filePath(name)).size());
  return largest;
}

}  // namespace

// An entry that made the history database anew (or rebuilt it, the damaged file kept under a dated
// name) and was then refused for a file beside filnum.mdb said nothing of either; once the file was
// moved, the next entry told the read-back as "没有读完（程序可能被中断）", though nothing had been
// interrupted, and the player never learned where the damaged file went. A read-back that failed
// for a full disk was followed by the same false cause. The refusal tells what the entry made and
// where the damaged file is; the next entry's message names no cause it does not know.
TEST(MadeHistoryDatabase, AnEntryThatStopsAfterMakingItSaysSoAndTheNextNamesNoFalseCause) {
  enum class Stop { RefusedAfterMaking, RefusedAfterRebuilding, ReadBackWithoutRoom };
  struct Case {
    const char* name;
    Stop stop;
  };
  for (const Case& c : {Case{"made, then refused", Stop::RefusedAfterMaking},
                        Case{"rebuilt, then refused", Stop::RefusedAfterRebuilding},
                        Case{"made, its read-back without room", Stop::ReadBackWithoutRoom}}) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    // Enough draws that their write needs far more room than the template's copy and its mark.
    profileLosingItsHistory("M", c.stop == Stop::RefusedAfterRebuilding);
    {
      Session fill;
      fill.setUser("M");
      fill.setPoolSize(22);
      ScriptedPrompter prompts;
      prompts.expectMessage(c.stop == Stop::RefusedAfterRebuilding ? QStringLiteral("数据库文件已损坏")
                                                                   : QStringLiteral("不存在，已按模板新建"));
      if (c.stop == Stop::RefusedAfterRebuilding) prompts.expectMessage(QStringLiteral("已重建历史号码数据库"));
      ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), fill));
      ASSERT_TRUE(history::replaceHistory(fill, someDraws(3000)));
      fill.closeProfile();
      if (c.stop == Stop::RefusedAfterRebuilding) {
        writeFile(historyDb("M"), "garbage that is no database");
      } else {
        ASSERT_TRUE(QFile::remove(historyDb("M")));
      }
      for (const QString& kept : keptAside(profileDir("M"), "M 损坏*.mdb")) QFile::remove(profileDir("M") + "/" + kept);
    }
    const QString journal = profileDir("M") + "/filnum.mdb-journal";
    if (c.stop != Stop::ReadBackWithoutRoom) {
      ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    }
    Session s;
    s.setUser("M");
    s.setPoolSize(22);
    {
      ScriptedPrompter prompts;
      if (c.stop == Stop::RefusedAfterRebuilding) prompts.expectMessage(QStringLiteral("数据库文件已损坏"));
      if (c.stop == Stop::ReadBackWithoutRoom) prompts.expectMessage(QStringLiteral("读入历史号码文本失败"));
      QString error;
      bool refused = false;
      bool opened = false;
      {
        // Room for the copies and the mark, not for 3000 draws.
        const test::FileSizeLimit limit(rlim_t(largestTemplate() + 16 * 1024));
        ASSERT_TRUE(limit.ok());
        opened = openProfileDatabases(test::scriptedSeam(), s, &error, &refused);
      }
      EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
      EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
      const QStringList kept = keptAside(profileDir("M"), "M 损坏*.mdb");
      EXPECT_EQ(kept.size(), c.stop == Stop::RefusedAfterRebuilding ? 1 : 0);
      if (c.stop == Stop::ReadBackWithoutRoom) {
        EXPECT_TRUE(opened);
        EXPECT_TRUE(prompts.shown().value(0).contains(QStringLiteral("大小上限"))) << prompts.shown().value(0).toStdString();
        EXPECT_EQ(s.fig().intFigCount, 0);
        s.closeProfile();
      } else {
        EXPECT_FALSE(opened);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(error.contains(journal)) << error.toStdString();
        EXPECT_TRUE(error.contains(historyDb("M"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("下次进入时将从本用户的历史号码文本读回"))) << error.toStdString();
        if (c.stop == Stop::RefusedAfterRebuilding) {
          ASSERT_EQ(kept.size(), 1);
          EXPECT_TRUE(error.contains(QStringLiteral("已重建历史号码数据库 %1，损坏的文件保存为：%2")
                                         .arg(historyDb("M"), profileDir("M") + "/" + kept[0])))
              << error.toStdString();
        } else {
          EXPECT_TRUE(error.contains(QStringLiteral("不存在，已按模板新建"))) << error.toStdString();
        }
        ASSERT_EQ(::unlink(QFile::encodeName(journal).constData()), 0);
      }
    }
    ScriptedPrompter prompts;
    prompts.expectMessage(QStringLiteral("上次新建后还没有读回历史号码文本"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    ASSERT_EQ(prompts.shown().size(), 1) << prompts.shown().join(';').toStdString();
    EXPECT_FALSE(prompts.shown()[0].contains(QStringLiteral("中断"))) << prompts.shown()[0].toStdString();
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("共 3000 期"))) << prompts.shown()[0].toStdString();
    EXPECT_EQ(s.fig().intFigCount, 3000);
    s.closeProfile();
  }
}

namespace stopped {

// Runs `gAfterMade` once, right after the history database `gHistoryName` first takes its name.
QString gHistoryName;
std::function<void()> gAfterMade;
void afterMade(const QString& path) {
  if (QFileInfo(path).fileName() == gHistoryName && gAfterMade) std::exchange(gAfterMade, nullptr)();
}
std::optional<test::FileSizeLimit> gLimit;

enum class Stop {
  ReadBackUnderALimitSetAfterMaking,  // a disk filled once the file was made
  ReadBackInAFolderMadeImmutable,
  FolderAtTheHistorysJournal,
  DeadLinkAtTheHistorysJournal,
  FilnumRebuildDeclined,
  RefusedBesideFilnum,  // a pipe at filnum.mdb-journal
};

}  // namespace stopped

// After an entry that stopped, or whose read-back failed, once the history database was made anew
// or rebuilt, the next entry said "读回历史号码文本时没有读完（程序可能被中断）" where nothing had
// been cut short: the record that the read-back was put off was written after the failure into
// the same file, and failed as well in silence (a disk full, a folder made immutable); a journal
// refused beside the missing history was told alone, the history made already; a declined rebuild
// of filnum.mdb ended the program without a word of the history made or rebuilt (nor where the
// damaged one went); and a refusal beside an empty text promised a read-back that never came. The
// file takes its name saying no read-back has begun, so no write is needed to leave the truth;
// nothing is made beside a journal; every stop tells what was made, and a read-back is promised
// only where the text holds draws. A refusal beside a text that gives no draw (a line that does not
// read, a file over 8 MB) said only that the file was made, and the next entry, with no draw,
// said nothing: both say why the history is empty, and the entry after says it no more.
TEST(StoppedEntry, TheNextEntryTellsOnlyWhatHappened) {
  using stopped::Stop;
  enum class Text { Full, Empty, BadLine, TooLarge };
  struct Case {
    const char* name;
    Stop stop;
    bool rebuilt;  // the history database was damaged, and is rebuilt, rather than missing
    Text text;     // the profile's history text
    std::vector<const char*> firstTells;  // in the refusal, or in the read-back's message where the entry goes on
    const char* firstNever;
    const char* nextTells;  // "" for nothing
    int nextDraws;
  };
  const char* const promise = "下次进入时将从本用户的历史号码文本读回";
  const char* const badLine = "无法读入（第 4 行：“2003004 01 02 03”）";
  const char* const tooLarge = "有 8388609 字节，超过了 8388608 字节";
  const Case cases[] = {
      {"the read-back and its record under a limit set after making", Stop::ReadBackUnderALimitSetAfterMaking, false,
       Text::Full, {"不存在，已按模板新建", "读入历史号码文本失败", "大小上限"}, "中断", "上次新建后还没有读回历史号码文本", 30},
      {"rebuilt, the read-back and its record under a limit set after", Stop::ReadBackUnderALimitSetAfterMaking, true,
       Text::Full, {"已重建历史号码数据库", "读入历史号码文本失败"}, "中断", "上次新建后还没有读回历史号码文本", 30},
      {"the read-back in a folder made immutable after making", Stop::ReadBackInAFolderMadeImmutable, false, Text::Full,
       {"不存在，已按模板新建", "读入历史号码文本失败"}, "中断", "上次新建后还没有读回历史号码文本", 30},
      {"a folder at the missing history's journal", Stop::FolderAtTheHistorysJournal, false, Text::Full,
       {"M.mdb-journal", "文件夹", "没有按模板新建数据库文件"}, "已按模板新建", "不存在，已按模板新建", 30},
      {"a dead link at the missing history's journal", Stop::DeadLinkAtTheHistorysJournal, false, Text::Full,
       {"M.mdb-journal", "链接", "没有按模板新建数据库文件"}, "已按模板新建", "不存在，已按模板新建", 30},
      {"filnum's rebuild declined after making", Stop::FilnumRebuildDeclined, false, Text::Full,
       {"文件 ", "不是数据库", "这次进入时历史号码数据库", "不存在，已按模板新建；它还没有历史号码，", promise}, "中断",
       "上次新建后还没有读回历史号码文本", 30},
      {"filnum's rebuild declined after rebuilding", Stop::FilnumRebuildDeclined, true, Text::Full,
       {"不是数据库", "这次进入时已重建历史号码数据库", "损坏的文件保存为：", promise}, "中断",
       "上次新建后还没有读回历史号码文本", 30},
      {"refused beside filnum, the text empty", Stop::RefusedBesideFilnum, false, Text::Empty,
       {"filnum.mdb-journal", "不存在，已按模板新建；它没有历史号码：", "中没有一行有效的历史号码"}, promise,
       "中没有一行有效的历史号码", 0},
      {"refused beside filnum, a line of the text that does not read", Stop::RefusedBesideFilnum, false, Text::BadLine,
       {"filnum.mdb-journal", "不存在，已按模板新建；它没有历史号码：", badLine}, promise, badLine, 0},
      {"refused beside filnum, the text over 8 MB", Stop::RefusedBesideFilnum, false, Text::TooLarge,
       {"filnum.mdb-journal", "不存在，已按模板新建；它没有历史号码：", tooLarge}, promise, tooLarge, 0},
      {"filnum's rebuild declined after rebuilding, a line of the text that does not read", Stop::FilnumRebuildDeclined,
       true, Text::BadLine, {"这次进入时已重建历史号码数据库", "它没有历史号码：", badLine}, promise, badLine, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    profileLosingItsHistory("M", c.rebuilt);
    const QString folder = profileDir("M");
    const QString text = historyTextPath("M");
    switch (c.text) {
      case Text::Full: break;
      case Text::Empty: writeFile(text, QByteArray()); break;
      case Text::BadLine: {
        QStringList lines = *readGbkLines(text);
        lines[3] = QStringLiteral("2003004 01 02 03");
        ASSERT_TRUE(writeGbkLines(text, lines));
        break;
      }
      case Text::TooLarge: ASSERT_EQ(::truncate(QFile::encodeName(text).constData(), off_t(kMaxHistoryTextBytes) + 1), 0); break;
    }
    const QByteArray journal = QFile::encodeName(historyDb("M") + "-journal");
    const QByteArray filnum = QFile::encodeName(folder + "/filnum.mdb");
    bool immutable = false;
    stopped::gHistoryName = QFileInfo(historyDb("M")).fileName();
    switch (c.stop) {
      case Stop::ReadBackUnderALimitSetAfterMaking: stopped::gAfterMade = [] { stopped::gLimit.emplace(2048); }; break;
      case Stop::ReadBackInAFolderMadeImmutable:
        stopped::gAfterMade = [&] { immutable = test::setImmutable(folder, true); };
        break;
      case Stop::FolderAtTheHistorysJournal: ASSERT_TRUE(QDir().mkdir(QFile::decodeName(journal))); break;
      case Stop::DeadLinkAtTheHistorysJournal: ASSERT_EQ(::symlink("../gone", journal.constData()), 0); break;
      case Stop::FilnumRebuildDeclined: writeFile(QFile::decodeName(filnum), "garbage that is no database"); break;
      case Stop::RefusedBesideFilnum: ASSERT_EQ(::mkfifo((filnum + "-journal").constData(), 0600), 0); break;
    }
    setAfterPutInPlaceForTests(&stopped::afterMade);
    Session s;
    s.setUser("M");
    s.setPoolSize(22);
    ScriptedPrompter prompts;
    if (c.rebuilt) prompts.expectMessage(QStringLiteral("数据库文件已损坏"));
    const bool goesOn = c.stop == Stop::ReadBackUnderALimitSetAfterMaking || c.stop == Stop::ReadBackInAFolderMadeImmutable;
    if (goesOn) prompts.expectMessage(QStringLiteral("读入历史号码文本失败"));
    if (c.stop == Stop::FilnumRebuildDeclined) prompts.expectMessage(QStringLiteral("数据库文件已损坏"), MsgAnswer::Cancel);
    QString error;
    bool refused = false;
    const bool opened = openProfileDatabases(test::scriptedSeam(), s, &error, &refused);
    setAfterPutInPlaceForTests(nullptr);
    stopped::gAfterMade = nullptr;
    stopped::gLimit.reset();
    if (immutable) {
      ASSERT_TRUE(test::setImmutable(folder, false));
    } else if (c.stop == Stop::ReadBackInAFolderMadeImmutable) {
      std::cerr << "skipped: the folder cannot be made immutable here\n";
      s.closeProfile();
      continue;
    }
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_EQ(opened, goesOn) << error.toStdString();
    const QString told = goesOn ? prompts.shown().value(prompts.shown().size() - 1) : error;
    for (const char* part : c.firstTells) {
      EXPECT_TRUE(told.contains(QString::fromUtf8(part))) << part << '\n' << told.toStdString();
    }
    EXPECT_FALSE(told.contains(QString::fromUtf8(c.firstNever))) << told.toStdString();
    const QStringList kept = keptAside(folder, "M 损坏*.mdb");
    ASSERT_EQ(kept.size(), c.rebuilt ? 1 : 0);
    if (c.rebuilt) {
      EXPECT_TRUE(told.contains(folder + "/" + kept[0])) << told.toStdString();
    }
    if (!goesOn) {
      // The player can mend a refusal and enter again; a declined rebuild ends the program.
      EXPECT_EQ(refused, c.stop != Stop::FilnumRebuildDeclined);
    }
    s.closeProfile();

    // Mended as told.
    switch (c.stop) {
      case Stop::FolderAtTheHistorysJournal: ASSERT_TRUE(QDir().rmdir(QFile::decodeName(journal))); break;
      case Stop::DeadLinkAtTheHistorysJournal: ASSERT_EQ(::unlink(journal.constData()), 0); break;
      case Stop::FilnumRebuildDeclined: ASSERT_EQ(::unlink(filnum.constData()), 0); break;
      case Stop::RefusedBesideFilnum: ASSERT_EQ(::unlink((filnum + "-journal").constData()), 0); break;
      default: break;
    }
    ScriptedPrompter next;
    if (*c.nextTells) next.expectMessage(QString::fromUtf8(c.nextTells));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s, &error)) << error.toStdString();
    EXPECT_TRUE(next.allAnswered()) << next.pending().join(';').toStdString();
    ASSERT_EQ(next.shown().size(), *c.nextTells ? 1 : 0) << next.shown().join(';').toStdString();
    if (*c.nextTells) {
      EXPECT_FALSE(next.shown()[0].contains(QStringLiteral("中断"))) << next.shown()[0].toStdString();
      if (c.nextDraws > 0) {
        EXPECT_TRUE(next.shown()[0].contains(QStringLiteral("共 %1 期").arg(c.nextDraws))) << next.shown()[0].toStdString();
      }
    }
    EXPECT_EQ(s.fig().intFigCount, c.nextDraws);
    s.closeProfile();

    // Told once an entry went on: the one after says nothing.
    ScriptedPrompter after;
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s, &error)) << error.toStdString();
    EXPECT_TRUE(after.shown().isEmpty()) << after.shown().join(';').toStdString();
    EXPECT_EQ(s.fig().intFigCount, c.nextDraws);
    s.closeProfile();
  }
}

namespace {

// The journal SQLite keeps beside `path` in the midst of a write that would be rolled back: the
// pages it puts back, which belong to that file alone.
QByteArray hotJournalOf(const QString& path) {
  auto db = Database::open(path);
  EXPECT_TRUE(db);
  if (!db) return {};
  db->exec("CREATE TABLE kept(a); INSERT INTO kept VALUES(zeroblob(20000))");
  // Without a sync SQLite writes the journal's header whole at once: a run killed now leaves it hot.
  db->exec("PRAGMA synchronous=OFF; BEGIN; DELETE FROM kept; DROP TABLE kept");
  const QByteArray journal = contents(path + "-journal");
  db->exec("ROLLBACK");
  return journal;
}

}  // namespace

// A journal left beside a missing numsave.mdb (its write stopped, the file since moved or deleted)
// was played into the file made anew from the template: the new file was called damaged, and the
// rebuild offered said the saved selections stayed in the file kept aside, which held the template.
// What stands where SQLite keeps a journal or log beside a missing database belongs to no file the
// profile has: nothing is made to take it up, and the player, who alone knows where its file went,
// is told to put that back or move it away. It stays as it was meanwhile.
TEST(MissingDatabase, IsNotMadeBesideAJournalOrLogLeftByAnother) {
  const struct {
    const char* file;
    const char* beside;
    bool hot;  // a journal of the file's own last write; else bytes of no database
  } cases[] = {{"numsave.mdb", "-journal", true}, {"J.mdb", "-journal", true}, {"filnum.mdb", "-wal", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + c.beside);
    test::TestEnv env;
    profileWith("J", 30);
    const QString path = profileDir("J") + "/" + QString::fromUtf8(c.file);
    const QString companion = path + QString::fromUtf8(c.beside);
    const QByteArray left = c.hot ? hotJournalOf(path) : QByteArray("a log of a file that is gone");
    ASSERT_FALSE(left.isEmpty());
    ASSERT_TRUE(QFile::remove(path));
    writeFile(companion, left);
    Session s;
    s.setUser("J");
    s.setPoolSize(22);
    QString error;
    bool refused = false;
    {
      ScriptedPrompter prompts;
      EXPECT_FALSE(openProfileDatabases(test::scriptedSeam(), s, &error, &refused));
      EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(';').toStdString();
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(contents(companion), left);
    EXPECT_TRUE(error.contains(QStringLiteral("没有按模板新建数据库文件 %1").arg(path))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("请把它放回原处；否则请把 %1 移走").arg(companion))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("已按模板新建"))) << error.toStdString();
    EXPECT_TRUE(QDir(profileDir("J")).entryList({".velmora-*"}, QDir::Files | QDir::Hidden).isEmpty());

    // Moved away, the file is made anew with nothing of it; the history is read back from the text.
    ASSERT_TRUE(QFile::rename(companion, env.root() + "/moved"));
    const bool history = QString::fromUtf8(c.file) == "J.mdb";
    ScriptedPrompter again;
    if (history) again.expectMessage(QStringLiteral("不存在，已按模板新建"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s, &error)) << error.toStdString();
    EXPECT_TRUE(again.allAnswered()) << again.pending().join(';').toStdString();
    EXPECT_EQ(again.shown().size(), history ? 1 : 0) << again.shown().join(';').toStdString();
    EXPECT_EQ(s.fig().intFigCount, 30);
    s.closeProfile();
  }
}

// An empty journal beside a missing database was refused as one that might hold what puts the
// file back, which a file of no bytes cannot hold and SQLite never plays into another. The file
// is made beside it (the history read back from the text); one the program may not use as a
// journal (a file of two names) is refused, saying that it is empty.
TEST(MissingDatabase, IsMadeBesideAnEmptyJournal) {
  const struct {
    const char* file;
    bool secondName;
  } cases[] = {{"numsave.mdb", false}, {"J.mdb", false}, {"filnum.mdb", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.secondName ? " beside a journal of two names" : ""));
    test::TestEnv env;
    profileWith("J", 30);
    const QString path = profileDir("J") + "/" + QString::fromUtf8(c.file);
    const QString journal = path + "-journal";
    ASSERT_TRUE(QFile::remove(path));
    writeFile(journal, QByteArray());
    const QString otherName = env.root() + "/other name";
    if (c.secondName) {
      ASSERT_EQ(::link(QFile::encodeName(journal).constData(), QFile::encodeName(otherName).constData()), 0);
    }
    const bool history = QString::fromUtf8(c.file) == "J.mdb";
    Session s;
    s.setUser("J");
    s.setPoolSize(22);
    ScriptedPrompter prompts;
    if (history) prompts.expectMessage(QStringLiteral("不存在，已按模板新建"));
    QString error;
    bool refused = false;
    const bool opened = openProfileDatabases(test::scriptedSeam(), s, &error, &refused);
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("恢复原样所需的内容"))) << error.toStdString();
    if (c.secondName) {
      EXPECT_FALSE(opened);
      EXPECT_TRUE(refused);
      EXPECT_FALSE(QFileInfo::exists(path));
      EXPECT_TRUE(error.contains(QStringLiteral("没有按模板新建数据库文件 %1").arg(path))) << error.toStdString();
      EXPECT_TRUE(error.contains(QStringLiteral("是空的"))) << error.toStdString();
      EXPECT_TRUE(error.contains(QStringLiteral("请把 %1 移走").arg(journal))) << error.toStdString();
      continue;
    }
    ASSERT_TRUE(opened) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(s.fig().intFigCount, 30);
    // The file made there takes a write, with the journal as its own (gone once it commits).
    if (history) {
      EXPECT_TRUE(history::appendDraws(s, {Draw{2003031, {2, 4, 6, 8, 10}}}));
    } else {
      EXPECT_NO_THROW(s.dbSave()->exec("CREATE TABLE written(a)"));
    }
    EXPECT_FALSE(QFileInfo::exists(journal));
    s.closeProfile();
  }
}

// With room for the template's copy but not for the mark (a disk nearly full), the file stood at
// its name unmarked and the mark's failure was dropped. A mark that cannot be written fails the
// making as a failed copy does: nothing stands at the name, and the cause is named.
TEST(MadeHistoryDatabase, WithoutRoomForTheMarkNothingTakesTheName) {
  for (const bool rebuilt : {false, true}) {
    SCOPED_TRACE(rebuilt ? "rebuilt" : "missing");
    test::TestEnv env;
    profileLosingItsHistory("R", rebuilt);
    const QString path = historyDb("R");
    Session s;
    s.setUser("R");
    s.setPoolSize(22);
    ScriptedPrompter prompts;
    if (rebuilt) prompts.expectMessage(QStringLiteral("数据库文件已损坏"));
    QString error;
    bool refused = false;
    {
      // The copy fits; the mark, which grows the file, does not.
      const test::FileSizeLimit limit(rlim_t(QFileInfo(QDir(dataDir()).filePath(templates::kHistory)).size()));
      ASSERT_TRUE(limit.ok());
      EXPECT_FALSE(openProfileDatabases(test::scriptedSeam(), s, &error, &refused));
    }
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    // The player makes room and enters again: the start window, not the program's end.
    EXPECT_TRUE(refused);
    EXPECT_TRUE(error.contains(QStringLiteral("大小上限"))) << error.toStdString();
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    // Named by the file to come, once, never by the temporary the copy was made in.
    EXPECT_FALSE(error.contains(QStringLiteral(".velmora-"))) << error.toStdString();
    EXPECT_EQ(error.count(QStringLiteral("复制")), 1) << error.toStdString();
    EXPECT_EQ(error.count(path), 1) << error.toStdString();
    EXPECT_TRUE(QDir(profileDir("R")).entryList({".velmora-*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(readGbkLines(historyTextPath("R"))->size(), 30);

    // With room again, the history comes back from the text.
    ScriptedPrompter again;
    again.expectMessage(QStringLiteral("不存在，已按模板新建"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s, &error)) << error.toStdString();
    EXPECT_TRUE(again.allAnswered()) << again.pending().join(';').toStdString();
    EXPECT_EQ(s.fig().intFigCount, 30);
    s.closeProfile();
  }
}

// A template's copy that failed for want of room ended the program with "数据库读写错误,程序即将退出!"
// and the system's English ("File too large", "No space left on device"), the copy named twice
// ("无法从模板 A 复制 B：无法把 A 复制为 B：…"). Nothing stands at the name: the player stays at the
// start window, told the cause in the program's words, and enters once there is room. So does a
// template missing from the data folder, which cannot be written anew: named by its own name, not
// by the temporary it was being written under, which is not left behind.
TEST(ProfileOpening, ATemplateCopyWithoutRoomLeavesThePlayerAtTheStartWindow) {
  const struct {
    const char* missing;
    bool dataFolder;  // the data folder's template, not the profile's copy
  } cases[] = {{"P.mdb", false}, {"filnum.mdb", false}, {"numsave.mdb", false}, {"numsave.mdb", true}};
  for (const auto& c : cases) {
    const char* missing = c.missing;
    SCOPED_TRACE(std::string(missing) + (c.dataFolder ? " of the data folder" : ""));
    test::TestEnv env;
    profileWith("P", 5);
    const QString path = (c.dataFolder ? dataDir() : profileDir("P")) + "/" + QString::fromUtf8(missing);
    ASSERT_TRUE(QFile::remove(path));
    Session s;
    s.setUser("P");
    s.setPoolSize(22);
    QString error;
    bool refused = false;
    {
      ScriptedPrompter prompts;
      const test::FileSizeLimit limit(1024);
      ASSERT_TRUE(limit.ok());
      EXPECT_FALSE(openProfileDatabases(test::scriptedSeam(), s, &error, &refused));
      EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(';').toStdString();
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(s.dbUser());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(error.contains(QStringLiteral("文件达到了系统允许一个文件的大小上限（1024 字节"))) << error.toStdString();
    EXPECT_EQ(error.count(path), 1) << error.toStdString();
    EXPECT_EQ(error.count(QStringLiteral("复制")), c.dataFolder ? 0 : 1) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral(".part"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("File too large"))) << error.toStdString();
    EXPECT_TRUE(QDir(profileDir("P")).entryList({".velmora-*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(QDir(dataDir()).entryList({"*.part*"}, QDir::Files | QDir::Hidden), QStringList());
    ScriptedPrompter again;
    if (QString::fromUtf8(missing) == "P.mdb") again.expectMessage(QStringLiteral("不存在，已按模板新建"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s, &error)) << error.toStdString();
    EXPECT_TRUE(again.allAnswered()) << again.pending().join(';').toStdString();
    EXPECT_EQ(s.fig().intFigCount, 5);
    s.closeProfile();
  }
}

// A repair of filnum.mdb or numsave.mdb copies what the folder lacks from the templates; beside a
// missing history database it must make none: a history database made so would stand unmarked,
// and its draws would never be read back from the text.
TEST(ProfileRepairs, OfAnotherFileMakeNoHistoryDatabase) {
  for (const size_t target : {size_t(1), size_t(2)})
    for (const bool inUse : {false, true}) {
      const repair::Target t = repair::profileTargets("Q")[target];
      SCOPED_TRACE(testing::Message() << t.fileName.toStdString() << (inUse ? ", damaged in use" : ", missing"));
      test::TestEnv env;
      profileWith("Q", 5);
      const QString folder = profileDir("Q");
      const QString file = folder + "/" + t.fileName;
      if (inUse) {
        Session s;
        s.setUser("Q");
        s.setPoolSize(22);
        ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
        ASSERT_TRUE(QFile::remove(historyDb("Q")));
        Database& db = target == 1 ? *s.dbSave() : *s.dbFilnum();
        ScriptedPrompter prompts;
        prompts.expectMessage(QStringLiteral("数据库文件已损坏")).expectMessage(QStringLiteral("已重建"));
        EXPECT_TRUE(offerRebuildIfDamaged(test::scriptedSeam(), "Q", db, DbError(DbCause::Damaged, file, QString())));
        EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
        s.closeProfile();
      } else {
        ASSERT_TRUE(QFile::remove(historyDb("Q")));
        ASSERT_TRUE(QFile::remove(file));
        const repair::Attempt a = repair::openWithRepair(folder, "Q", t);
        EXPECT_TRUE(a.db) << a.cause.toStdString();
        EXPECT_TRUE(a.madeAnew);
      }
      EXPECT_TRUE(QFileInfo::exists(file));
      EXPECT_FALSE(QFileInfo::exists(historyDb("Q")));
      // The history's own opening makes it, marked, and reads the draws back.
      Session s;
      s.setUser("Q");
      s.setPoolSize(22);
      ScriptedPrompter prompts;
      prompts.expectMessage(QStringLiteral("不存在，已按模板新建"));
      ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
      EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
      EXPECT_EQ(s.fig().intFigCount, 5);
      s.closeProfile();
    }
}

namespace {

// Stands between the opening and the scripted answers, counting the busy pointers that show: what
// was shown while each progress was asked for and each question asked, and whether one showed
// again after the last answer.
class EntryWatch final : public test::ForwardingPrompter {
 public:
  explicit EntryWatch(ScriptedPrompter& inner) : ForwardingPrompter(inner), inner_(inner) { Prompter::install(this); }
  ~EntryWatch() override { Prompter::install(&inner_); }
  BusyToken showBusy() override {
    ++alive;
    ++sinceAnswer;
    return BusyToken(nullptr, [this](void*) { --alive; });
  }
  BusyToken progress(const QString& text, const QString& title) override {
    progress_ << QStringLiteral("%1|%2").arg(alive > 0 ? "busy" : "bare", text);
    return inner_.progress(text, title);
  }
  MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override {
    if (alive > 0) askedWhileBusy << text;
    const MsgAnswer a = inner_.message(text, title, icon, buttons);
    sinceAnswer = 0;
    return a;
  }

  int alive = 0;
  int sinceAnswer = 0;
  QStringList progress_;
  QStringList askedWhileBusy;

 private:
  ScriptedPrompter& inner_;
};

}  // namespace

// The read-back at entry of a history database made anew stored the text's draws with no sign: the
// busy pointer ended with the files' opening, nothing showed until the message, and after it the
// rest of the entry ran without a pointer. It waits as 整体读取 of the same text does: the busy
// pointer from the start of the entry, the progress of the write where it takes long, no pointer
// over a question, and the pointer again after each answer.
TEST(HistoryReadBack, WaitsWithTheBusyPointerAndItsProgress) {
  for (const bool rebuilt : {false, true}) {
    SCOPED_TRACE(rebuilt ? "rebuilt" : "missing");
    test::TestEnv env;
    profileLosingItsHistory("W", rebuilt);
    Session s;
    s.setUser("W");
    s.setPoolSize(22);
    ScriptedPrompter prompts;
    EntryWatch watch(prompts);
    if (rebuilt) prompts.expectMessage(QStringLiteral("数据库文件已损坏")).expectMessage(QStringLiteral("已重建历史号码数据库"));
    else prompts.expectMessage(QStringLiteral("不存在，已按模板新建"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_EQ(s.fig().intFigCount, 30);
    EXPECT_TRUE(watch.progress_.contains(QStringLiteral("busy|正在打开数据库，请稍候……"))) << watch.progress_.join(';').toStdString();
    EXPECT_TRUE(watch.progress_.contains(QStringLiteral("busy|正在写入历史号码，请稍候……"))) << watch.progress_.join(';').toStdString();
    EXPECT_TRUE(watch.askedWhileBusy.isEmpty()) << watch.askedWhileBusy.join(';').toStdString();
    EXPECT_GT(watch.sinceAnswer, 0);
    EXPECT_EQ(watch.alive, 0);
    s.closeProfile();
  }
}

// A profile named "x%2y" was told its text was "x30y 选5号码.TXT": the path went into the message
// before the numbers, which took its "%2". A text far beyond any history text was named twice in the
// rebuild's question and in the read-back, its cause garbled ("…约 1 MB）。），…"). Each names the
// profile's own text, once.
TEST(HistoryReadBack, TheQuestionAndTheReadBackNameTheTextOnceAsItIs) {
  struct Case {
    const char* name;
    const char* profile;
    bool tooLarge;
  };
  for (const Case& c : {Case{"a name holding %2", "x%2y", false}, Case{"a text beyond any history text", "T", true}})
    for (const bool rebuilt : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << ' ' << (rebuilt ? " rebuilt" : " missing"));
      test::TestEnv env;
      const QString profile = QString::fromUtf8(c.profile);
      profileWith(profile, 30);
      const QString text = historyTextPath(profile);
      ASSERT_TRUE(text.endsWith(profile + QStringLiteral(" 选5号码.TXT")));
      if (c.tooLarge) {
        ASSERT_EQ(::truncate(QFile::encodeName(text).constData(), off_t(kMaxHistoryTextBytes) + 1), 0);
      }
      if (rebuilt) {
        writeFile(historyDb(profile), "garbage that is no database");
      } else {
        ASSERT_TRUE(QFile::remove(historyDb(profile)));
      }
      Session s;
      s.setUser(profile);
      s.setPoolSize(22);
      ScriptedPrompter prompts;
      if (rebuilt) prompts.expectMessage(QStringLiteral("数据库文件已损坏"));
      prompts.expectMessage(QStringLiteral("历史号码数据库"));
      ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
      EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
      ASSERT_FALSE(prompts.shown().isEmpty());
      for (const QString& shown : prompts.shown()) {
        SCOPED_TRACE(shown.toStdString());
        EXPECT_EQ(shown.count(text), 1);
        EXPECT_FALSE(shown.contains(QStringLiteral("。）")));
        if (c.tooLarge) {
          EXPECT_TRUE(shown.contains(QStringLiteral("有 8388609 字节，超过了 8388608 字节")));
        }
      }
      EXPECT_EQ(s.fig().intFigCount, c.tooLarge ? 0 : 30);
      s.closeProfile();
    }
}

// The read-back's mark was written into the copy reopened by its name: the profile's folder, or the
// data folder above it, swapped for another folder or for a link to one outside between the copy
// and the mark sent the mark into that folder's file of the same name, and the unmarked copy took
// the history database's name in the folder held. The mark is written through the folder held,
// into the copy that takes the name: nothing unmarked stands at it, and the other folder's file is
// left as it was.
namespace markedCopy {
QString gSwapped, gAside;  // the folder swapped for another, and where it went
QString gLinkTo;           // where the link put in its place leads (empty: a folder is put there)
QString gPlanted;          // the file of the copy's name in the folder put in its place
QByteArray gPlantedBytes;  // as it was put there
void swapBeforeTheMark(const QString& path, OpenStep step) {
  if (step != OpenStep::NameChecked || !QFileInfo(path).fileName().startsWith(".velmora-write-")) return;
  setDuringOpenForTests(nullptr);
  const QString within = QDir(gSwapped).relativeFilePath(path);
  ASSERT_TRUE(QFile::rename(gSwapped, gAside));
  if (!gLinkTo.isEmpty()) {
    ASSERT_TRUE(QDir().mkpath(gLinkTo));
    ASSERT_TRUE(QFile::link(gLinkTo, gSwapped));
  }
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  ASSERT_TRUE(QFile::copy(gAside + "/" + within, path));
  gPlanted = path;
  gPlantedBytes = contents(path);
}
}  // namespace markedCopy

TEST(MadeHistoryDatabase, TheMarkGoesIntoTheCopyThatTakesTheNameWhateverIsSwappedMeanwhile) {
  const struct {
    const char* name;
    bool above;  // the data folder above the profile's is swapped
    bool link;   // for a link to a folder outside
  } cases[] = {{"the profile's folder swapped for another", false, false},
               {"the data folder above it swapped for another", true, false},
               {"the profile's folder swapped for a link outside", false, true},
               {"the data folder above it swapped for a link outside", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool above = c.above;
    test::TestEnv env;
    profileLosingItsHistory("M", false);
    const QString folder = profileDir("M");
    markedCopy::gSwapped = above ? dataDir() : folder;
    markedCopy::gAside = markedCopy::gSwapped + ".moved";
    markedCopy::gLinkTo = c.link ? env.root() + "/outside" : QString();
    markedCopy::gPlanted.clear();
    const QString held = above ? markedCopy::gAside + "/M" : markedCopy::gAside;
    setDuringOpenForTests(&markedCopy::swapBeforeTheMark);
    // The other templates' copies may fail once the folder is swapped: only the history's matters.
    QString error;
    copyMissingTemplatesForRepair(folder, "M", [](Database& db) { history::markReadBack(db); }, &error);
    setDuringOpenForTests(nullptr);
    ASSERT_FALSE(markedCopy::gPlanted.isEmpty()) << "nothing was swapped";

    // In the folder held the history database takes its name marked.
    const QString atName = held + "/M.mdb";
    EXPECT_TRUE(QFileInfo::exists(atName)) << error.toStdString();
    if (QFileInfo::exists(atName)) {
      auto db = Database::open(atName);
      ASSERT_TRUE(db) << atName.toStdString();
      EXPECT_TRUE(history::readBackPending(*db)) << "the copy took the name unmarked";
    }
    // The folder put in its place got nothing: its file of the copy's name is as it was put there.
    EXPECT_FALSE(QFileInfo::exists(folder + "/M.mdb"));
    auto other = Database::open(markedCopy::gPlanted, Database::Mode::ReadOnly);
    ASSERT_TRUE(other);
    EXPECT_FALSE(history::readBackPending(*other)) << "the mark went into another folder's file";
    other.reset();
    EXPECT_EQ(contents(markedCopy::gPlanted), markedCopy::gPlantedBytes);
  }
}

// A text that cannot be kept under a dated name (here a limit on a file's size below the text's)
// is never written over: its draws stay in it, and the player is told it was not rewritten.
TEST(HistoryTextAtOpening, ATextThatCannotBeKeptAsideIsNotRewritten) {
  for (const bool atOpening : {true, false}) {
    SCOPED_TRACE(atOpening ? "at opening" : "rewritten after a write");
    test::TestEnv env;
    profileWith("C", 5);
    Session s;
    s.setUser("C");
    s.setPoolSize(22);
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    const QString text = historyTextPath("C");
    // The stored draws and 300 the database lacks.
    QStringList lines;
    for (const Draw& d : someDraws(305)) lines << formatHistoryLine(d.issue, d.numbers);
    ASSERT_TRUE(writeGbkLines(text, lines));
    const QByteArray held = contents(text);
    TextRewrite r;
    {
      const test::FileSizeLimit limit(rlim_t(held.size() / 2));
      ASSERT_TRUE(limit.ok());
      r = atOpening ? bringHistoryTextInStep(s) : rewriteHistoryText(text, s.fig(), s.fig(), false);
    }
    EXPECT_TRUE(r.keptAs.isEmpty());
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(contents(text), held);
    EXPECT_TRUE(keptAside(historyTextFolder(), "C 选5号码 *.TXT").isEmpty());
    EXPECT_TRUE(QDir(historyTextFolder()).entryList({".velmora-*"}, QDir::Files | QDir::Hidden).isEmpty());
    const QString told = textRewriteMessage(text, r, s.fig().intFigCount);
    EXPECT_TRUE(told.contains(QStringLiteral("无法重写"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("已按数据库中的"))) << told.toStdString();
    s.closeProfile();
  }
}

// A file of gigabytes at the text's name was copied whole to a dated name on the window's thread,
// the window frozen for seconds and the disk fuller by its size. A file beyond any history text is
// renamed aside within its folder, the same file under the dated name, and the player is told.
TEST(HistoryTextAtOpening, AFileFarBeyondAnyTextIsMovedAsideNotCopied) {
  for (const bool atOpening : {true, false}) {
    SCOPED_TRACE(atOpening ? "at opening" : "rewritten after a draw");
    test::TestEnv env;
    profileWith("G", 30);
    const QString text = historyTextPath("G");
    Session s;
    s.setUser("G");
    s.setPoolSize(22);
    const auto enlarge = [&] {
      // Sparse: quick to make, and a copy of it would still write every byte.
      ASSERT_EQ(::truncate(QFile::encodeName(text).constData(), off_t(2) << 30), 0);
    };
    if (atOpening) enlarge();
    struct stat before {};
    ScriptedPrompter prompts;
    if (atOpening) prompts.expectMessage(QStringLiteral("已先把它保存为"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    QString told = prompts.shown().value(0);
    if (!atOpening) {
      EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(';').toStdString();
      enlarge();
      ASSERT_EQ(::stat(QFile::encodeName(text).constData(), &before), 0);
      ASSERT_TRUE(history::appendDraws(s, {Draw{2003031, {2, 4, 6, 8, 10}}}, &told));
    }
    const QStringList kept = keptAside(historyTextFolder(), "G 选5号码 *.TXT");
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = QDir(historyTextFolder()).filePath(kept[0]);
    EXPECT_TRUE(told.contains(keptPath)) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("超过了 8 MB"))) << told.toStdString();
    EXPECT_EQ(told.count(text), 1) << told.toStdString();  // the text named once, in the reader's cause
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(keptPath).constData(), &after), 0);
    EXPECT_EQ(after.st_size, off_t(2) << 30);
    // The same file, never a copy: its blocks are the sparse file's few.
    EXPECT_LT(after.st_blocks * 512, 1 << 20);
    if (!atOpening) {
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_EQ(readGbkLines(text)->size(), atOpening ? 30 : 31);
    EXPECT_TRUE(QDir(historyTextFolder()).entryList({".velmora-*"}, QDir::Files | QDir::Hidden).isEmpty());
    s.closeProfile();
  }
}

namespace {

// Draws as a special-number game stores them: four basic numbers ascending, the special number last.
const std::vector<Draw> kSpecialDraws = {Draw{2010001, {5, 10, 15, 23, 12}}, Draw{2010002, {1, 2, 3, 4, 5}},
                                         Draw{2010003, {3, 9, 12, 17, 21}}, Draw{2010004, {7, 8, 19, 22, 2}},
                                         Draw{2010005, {6, 11, 16, 20, 25}}};

// A profile whose history holds `draws` as given, under the special-number rule, with the text the
// program wrote for them; closed again.
void profileHolding(const QString& name, const std::vector<Draw>& draws) {
  templates::ensureTemplates();
  EXPECT_TRUE(prepareProfileFolder(name));
  Session s;
  s.setUser(name);
  s.setGame(25, true);
  EXPECT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(history::replaceHistory(s, draws));
  s.closeProfile();
}

std::vector<std::array<qint32, 6>> rowsOf(const std::vector<Draw>& draws) {
  std::vector<std::array<qint32, 6>> out;
  for (const Draw& d : draws) out.push_back({d.issue, d.numbers[0], d.numbers[1], d.numbers[2], d.numbers[3], d.numbers[4]});
  return out;
}

std::vector<std::array<qint32, 6>> rowsOf(const Session& s) {
  return {s.fig().lngFig.begin() + 1, s.fig().lngFig.begin() + 1 + s.fig().intFigCount};
}

QStringList keptTextsOf(const QString& profile) {
  return keptAside(historyTextFolder(), profile + QStringLiteral(" 选5号码 *.TXT"));
}

// The text the program writes for `draws`.
QByteArray ownText(const std::vector<Draw>& draws) {
  QByteArray out;
  for (const Draw& d : draws) out += formatHistoryLine(d.issue, d.numbers).toLatin1() + "\r\n";
  return out;
}

// How a history database is lost beside its text, and what the opening says of it first.
enum class Loss { Missing, Unfilled, Rebuilt };

// Opens `profile`, made holding kSpecialDraws, after its text was made `text` and its history
// database lost as `loss` says, under the special-number rule `rule`; `prompts` answers.
void openAfterLoss(Session& s, const QString& profile, const QByteArray& text, Loss loss, bool rule,
                   ScriptedPrompter& prompts) {
  profileHolding(profile, kSpecialDraws);
  writeFile(historyTextPath(profile), text);
  ASSERT_TRUE(QFile::remove(historyDb(profile)));
  switch (loss) {
    case Loss::Missing:
      prompts.expectMessage(QStringLiteral("不存在，已按模板新建"));
      break;
    case Loss::Unfilled:
      ASSERT_NO_FATAL_FAILURE(leaveStoppedInsideTheReadBack(historyDb(profile)));
      prompts.expectMessage(QStringLiteral("没有读完"));
      break;
    case Loss::Rebuilt:
      writeFile(historyDb(profile), "garbage that is no database");
      prompts.expectMessage(QStringLiteral("数据库文件已损坏")).expectMessage(QStringLiteral("已重建历史号码数据库"));
      break;
  }
  s.setUser(profile);
  s.setGame(25, rule);
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
}

// Removes the history database and opens the profile: every stored draw must come back from the text.
void expectReadBack(Session& s, const std::vector<std::array<qint32, 6>>& stored) {
  s.closeProfile();
  ASSERT_TRUE(QFile::remove(s.strUserDb()));
  ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("共 %1 期").arg(stored.size()));
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
  EXPECT_EQ(rowsOf(s), stored);
}

}  // namespace

// Draws stored under 有特别号 keep their form when the rule is turned off; the read-back of a
// missing, unfilled or damaged history database sorted every line under the rule in force, so
// that 2010001 05 10 15 23 12 came back as 05 10 12 15 23, the text was rewritten so without a
// copy, and turning the rule on again gave the draws wrong special numbers. The text is the
// history's copy: a draw in a form the program stores comes back as written, and the text stays
// as it was. A line edited by hand into another order (19 09 07 05 01) came back as written too,
// stored descending: it is put into the stored form under the rule in force, as a new draw is,
// and the text follows it without a copy.
TEST(HistoryReadBack, RestoresTheDrawsAsStoredUnderEitherRule) {
  // `draws` with each draw's numbers put in another order.
  const auto reordered = [](std::vector<Draw> draws, const std::function<void(DrawNumbers&)>& order) {
    for (Draw& d : draws) order(d.numbers);
    return draws;
  };
  const auto sortFirst = [](int count) { return [count](DrawNumbers& n) { std::sort(n.begin(), n.begin() + count); }; };
  const auto reversed = reordered(kSpecialDraws, [](DrawNumbers& n) { std::reverse(n.begin(), n.end()); });
  const auto basicsReversed =
      reordered(kSpecialDraws, [](DrawNumbers& n) { std::sort(n.begin(), n.begin() + 4, std::greater<>()); });
  struct Case {
    const char* name;
    std::vector<Draw> written;
    bool rule;
    std::vector<Draw> stored;
  };
  const Case cases[] = {
      {"special forms, rule on", kSpecialDraws, true, kSpecialDraws},
      {"special forms kept as written, rule off", kSpecialDraws, false, kSpecialDraws},
      {"each draw reversed, rule on", reversed, true, reordered(reversed, sortFirst(4))},
      {"each draw reversed, rule off", reversed, false, reordered(reversed, sortFirst(5))},
      {"basic numbers reversed, rule on", basicsReversed, true, kSpecialDraws},
      {"basic numbers reversed, rule off", basicsReversed, false, reordered(kSpecialDraws, sortFirst(5))},
  };
  for (const Loss loss : {Loss::Missing, Loss::Unfilled, Loss::Rebuilt})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << int(loss) << ' ' << c.name);
      test::TestEnv env;
      const QString text = historyTextPath("S");
      Session s;
      ScriptedPrompter prompts;
      ASSERT_NO_FATAL_FAILURE(openAfterLoss(s, "S", ownText(c.written), loss, c.rule, prompts));
      EXPECT_TRUE(prompts.shown().last().contains(QStringLiteral("共 5 期"))) << prompts.shown().last().toStdString();
      EXPECT_EQ(rowsOf(s), rowsOf(c.stored));
      EXPECT_EQ(contents(text), ownText(c.stored));
      EXPECT_TRUE(keptTextsOf("S").isEmpty());
      EXPECT_FALSE(history::readBackPending(*s.dbUser()));
      // The next opening finds the history, and says nothing.
      s.closeProfile();
      ScriptedPrompter quiet;
      ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
      EXPECT_TRUE(quiet.shown().isEmpty()) << quiet.shown().join(';').toStdString();
      EXPECT_EQ(rowsOf(s), rowsOf(c.stored));
      EXPECT_EQ(contents(text), ownText(c.stored));
    }
}

// A read-back takes the first line of an issue; a second one with another draw was dropped from
// the text in silence when the text was rewritten. The text is kept aside first, and the message
// of the read-back says so.
TEST(HistoryReadBack, KeepsATextAsideThatHoldsAnotherDrawUnderARepeatedIssue) {
  for (const Loss loss : {Loss::Missing, Loss::Unfilled, Loss::Rebuilt}) {
    SCOPED_TRACE(int(loss));
    test::TestEnv env;
    const QString text = historyTextPath("R");
    const QByteArray held = ownText(kSpecialDraws) + "2010002 06 07 08 09 10\r\n";
    Session s;
    ScriptedPrompter prompts;
    ASSERT_NO_FATAL_FAILURE(openAfterLoss(s, "R", held, loss, true, prompts));
    EXPECT_EQ(rowsOf(s), rowsOf(kSpecialDraws));
    const QStringList kept = keptTextsOf("R");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(contents(QDir(historyTextFolder()).filePath(kept[0])), held);
    EXPECT_EQ(contents(text), ownText(kSpecialDraws));
    const QString told = prompts.shown().value(prompts.shown().size() - 1);
    for (const QString& part : {QStringLiteral("共 5 期"), QStringLiteral("最早的是第 2010002 期 06 07 08 09 10"), kept[0]})
      EXPECT_TRUE(told.contains(part)) << told.toStdString();
  }
}

// A text that holds no draw was told at the read-back as unreadable, its path named twice: "历史
// 号码文本“…”无法读入（文件 … 中没有一行有效的历史号码。）". It is told in one sentence, the path once.
TEST(HistoryReadBack, AnEmptyTextIsToldByItsPathOnce) {
  for (const Loss loss : {Loss::Missing, Loss::Rebuilt})
    for (const QByteArray& empty : {QByteArray(), QByteArray("\r\n\r\n")}) {
      SCOPED_TRACE(testing::Message() << int(loss) << ' ' << empty.size());
      test::TestEnv env;
      const QString text = historyTextPath("E");
      Session s;
      ScriptedPrompter prompts;
      ASSERT_NO_FATAL_FAILURE(openAfterLoss(s, "E", empty, loss, true, prompts));
      EXPECT_EQ(s.fig().intFigCount, 0);
      EXPECT_EQ(contents(text), empty);
      ASSERT_FALSE(prompts.shown().isEmpty());
      for (const QString& shown : prompts.shown()) {
        SCOPED_TRACE(shown.toStdString());
        EXPECT_EQ(shown.count(text), 1);
        EXPECT_TRUE(shown.contains(QStringLiteral("历史号码文本“%1”中没有一行有效的历史号码").arg(text)));
        EXPECT_FALSE(shown.contains(QStringLiteral("无法读入")));
      }
    }
}

// 删除用户 leaves the profile's history text; 新建用户 under the same name made the template's
// empty, never written file, which the opening took for a read-back cut short: the new profile
// came in with every deleted draw, told as an interrupted start. Only the read-back's own mark
// counts as a file left unfilled.
TEST(HistoryReadBack, OnlyAReadBackCutShortIsReadBackAgain) {
  struct Case {
    const char* name;
    std::function<void(const QString& profile)> leave;
    int drawsAfter;
    const char* told;  // "" for nothing
  };
  const Case cases[] = {
      {"a new profile beside a deleted one's text",
       [](const QString& profile) {
         ASSERT_TRUE(deleteProfileFiles(profile));
         ASSERT_TRUE(prepareProfileFolder(profile));
       },
       0, ""},
      {"a read-back cut short after its mark",
       [](const QString& profile) {
         ASSERT_TRUE(QFile::remove(historyDb(profile)));
         ASSERT_NO_FATAL_FAILURE(leaveStoppedInsideTheReadBack(historyDb(profile)));
       },
       5, "没有读完"},
      {"a cleared history",
       [](const QString& profile) {
         Session s;
         s.setUser(profile);
         s.setGame(25, true);
         ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
         ASSERT_TRUE(history::clearHistory(s));
       },
       0, ""},
      {"a history made anew, read back and cleared in one session",
       [](const QString& profile) {
         ASSERT_TRUE(QFile::remove(historyDb(profile)));
         Session s;
         s.setUser(profile);
         s.setGame(25, true);
         ScriptedPrompter prompts;
         prompts.expectMessage(QStringLiteral("不存在，已按模板新建"));
         ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
         ASSERT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
         ASSERT_EQ(s.fig().intFigCount, 5);
         ASSERT_TRUE(history::clearHistory(s));
       },
       0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    profileHolding("D", kSpecialDraws);
    const QString text = historyTextPath("D");
    const QByteArray held = contents(text);
    c.leave("D");
    Session s;
    s.setUser("D");
    s.setGame(25, true);
    ScriptedPrompter prompts;
    if (*c.told) prompts.expectMessage(QString::fromUtf8(c.told));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_EQ(prompts.shown().size(), *c.told ? 1 : 0) << prompts.shown().join(';').toStdString();
    EXPECT_EQ(s.fig().intFigCount, c.drawsAfter);
    EXPECT_EQ(contents(text), held);
    // The next opening is silent and finds the same history.
    s.closeProfile();
    ScriptedPrompter quiet;
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(quiet.shown().isEmpty()) << quiet.shown().join(';').toStdString();
    EXPECT_EQ(s.fig().intFigCount, c.drawsAfter);
    EXPECT_EQ(contents(text), held);
    if (c.drawsAfter > 0) continue;
    // The first write keeps the old text under a dated name, byte for byte, and says where.
    QString told;
    ASSERT_TRUE(history::appendDraws(s, {Draw{2011001, {2, 4, 6, 8, 10}}}, &told));
    const QStringList kept = keptTextsOf("D");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(contents(QDir(historyTextFolder()).filePath(kept[0])), held);
    EXPECT_TRUE(told.contains(kept[0])) << told.toStdString();
    EXPECT_EQ(readGbkLines(text)->size(), 1);
  }
}

// A read-back mark written beside a history of 40 draws (by another program while the program was
// closed) had the next opening replace them by the text's 5, without a copy. A read-back only fills
// a history that holds no draw: the mark is dropped, and the text compared as at any opening.
TEST(HistoryReadBack, AMarkBesideDrawsLeavesThemAndIsDropped) {
  struct Case {
    const char* name;
    qint64 firstIssue;  // of the text's 5 lines, with the numbers of the first 5 stored draws
    const char* told;   // "" for nothing
  };
  const std::vector<Draw> stored = someDraws(40);
  const Case cases[] = {
      {"a text of 5 of the stored draws", 2003001, ""},
      {"a text of 5 other draws", 2009001, "中有数据库中没有的历史号码"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    profileWith("B", 40);
    const QString text = historyTextPath("B");
    QStringList lines;
    for (int i = 0; i < 5; ++i) lines << formatHistoryLine(c.firstIssue + i, stored[size_t(i)].numbers);
    ASSERT_TRUE(writeGbkLines(text, lines));
    const QByteArray held = contents(text);
    history::markReadBack(*Database::open(historyDb("B")));
    Session s;
    s.setUser("B");
    s.setPoolSize(22);
    ScriptedPrompter prompts;
    if (*c.told) prompts.expectMessage(QString::fromUtf8(c.told));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_EQ(prompts.shown().size(), *c.told ? 1 : 0) << prompts.shown().join(';').toStdString();
    EXPECT_EQ(rowsOf(s), rowsOf(stored));
    EXPECT_EQ(readGbkLines(text)->size(), 40);
    const QStringList kept = keptTextsOf("B");
    ASSERT_EQ(kept.size(), *c.told ? 1 : 0);
    if (!kept.isEmpty()) {
      EXPECT_EQ(contents(QDir(historyTextFolder()).filePath(kept[0])), held);
    }
    s.closeProfile();
    // Dropped: the draws emptied from outside later leave an empty history, not a read-back.
    Database::open(historyDb("B"))->exec("DELETE FROM fig");
    EXPECT_FALSE(history::readBackPending(*Database::open(historyDb("B"))));
  }
}

// The opening compared the text with the database line by line, counting lines, and kept a
// dated copy, "不一致（上次写入可能被中断）", for the same draws newest first or with a line
// repeated, which the rewrite after a typed draw did not; a text one draw behind kept a copy of the
// whole text at every such start; with the rule turned off over special-form draws, every line
// written by hand was taken for a missing draw; and a text of one-digit numbers was "in step"
// though no read takes it. Both now compare what the reader takes, by issue: a copy, and a message
// saying why, only for a draw the database lacks or a line that cannot be read. Any other text is
// written anew in the program's own form, silently, and always reads back.
// A second line under an issue the text held already, with another draw, was left out by the
// reader, so that the text was judged in step and rewritten without it: it is a draw the database
// lacks. The message names the earliest such draw (after a deletion cut short, the deleted one),
// and says the text was rewritten with the number of draws it holds now.
TEST(HistoryTextVerdict, TheOpeningAndTheRewriteAgree) {
  struct Case {
    const char* name;
    std::function<QByteArray()> text;
    bool rule = true;
    const char* told = "";  // what the message says; "": no copy, no message
  };
  const Case cases[] = {
      {"own form", [&] { return ownText(kSpecialDraws); }},
      {"no leading zeros",
       [] { return QByteArray("2010001 5 10 15 23 12\r\n2010002 1 2 3 4 5\r\n2010003 3 9 12 17 21\r\n"
                              "2010004 7 8 19 22 2\r\n2010005 6 11 16 20 25\r\n"); }},
      {"spaces",
       [&] { return ownText(kSpecialDraws).replace(" ", "   ").replace("\r\n", "  \r\n").prepend("  "); }},
      {"LF", [&] { return ownText(kSpecialDraws).replace("\r\n", "\n"); }},
      {"newest first",
       [&] {
         QByteArray out;
         for (auto d = kSpecialDraws.rbegin(); d != kSpecialDraws.rend(); ++d) out += ownText({*d});
         return out;
       }},
      {"a repeated line", [&] { return ownText(kSpecialDraws) + ownText({kSpecialDraws[2]}); }},
      {"one draw behind", [&] { return ownText({kSpecialDraws.begin(), kSpecialDraws.end() - 1}); }},
      {"emptied", [] { return QByteArray("\r\n\r\n"); }},
      {"special-form draws with the rule off", [&] { return ownText(kSpecialDraws).replace(" ", "\t"); }, false},
      {"a draw the database lacks", [&] { return ownText(kSpecialDraws) + "2010006 01 03 05 07 09 \r\n"; }, true,
       "中有数据库中没有的历史号码（最早的是第 2010006 期 01 03 05 07 09）"},
      // Under an issue the text holds already: the draw typed by hand after the real one.
      {"a repeated issue with another draw", [&] { return ownText(kSpecialDraws) + "2010002 06 07 08 09 10\r\n"; }, true,
       "中有数据库中没有的历史号码（最早的是第 2010002 期 06 07 08 09 10）"},
      // Two the database lacks: the earliest is named, wherever each stands in the text.
      {"two draws the database lacks, the later first",
       [&] { return ownText(kSpecialDraws) + "2010007 02 04 06 08 10 \r\n2010006 01 03 05 07 09 \r\n"; }, true,
       "中有数据库中没有的历史号码（最早的是第 2010006 期 01 03 05 07 09）"},
      {"a new draw and a repeated issue with another draw",
       [&] { return ownText(kSpecialDraws) + "2010006 01 03 05 07 09 \r\n2010002 06 07 08 09 10\r\n"; }, true,
       "中有数据库中没有的历史号码（最早的是第 2010002 期 06 07 08 09 10）"},
      // By hand, the last two numbers of a draw stored ascending: under the rule off, the same draw.
      {"the last two numbers swapped, rule off",
       [&] { return ownText(kSpecialDraws).replace("01 02 03 04 05", "01 02 03 05 04"); }, false},
      {"another special number", [&] { return ownText(kSpecialDraws).replace("15 23 12", "12 15 23"); }, true,
       "中有数据库中没有的历史号码（最早的是第 2010001 期 05 10 12 15 23）"},
      {"another special number with the rule off", [&] { return ownText(kSpecialDraws).replace("15 23 12", "12 15 23"); },
       false, "中有数据库中没有的历史号码（最早的是第 2010001 期 05 10 12 15 23）"},
      {"an unreadable line", [&] { return ownText(kSpecialDraws) + "2010006 01 02 03\r\n"; }, true,
       "无法读入（第 6 行：“2010006 01 02 03”）"},
  };
  const Draw typed{2010009, {2, 4, 6, 8, 10}};
  for (const Case& c : cases) {
    for (const bool atOpening : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (atOpening ? ", at opening" : ", rewritten after a draw"));
      test::TestEnv env;
      profileHolding("V", kSpecialDraws);
      const QString path = historyTextPath("V");
      const QByteArray text = c.text();
      // For the rewrite the text changes after the opening, as a hand in the editor changes it.
      if (atOpening) writeFile(path, text);
      Session s;
      s.setUser("V");
      s.setGame(25, c.rule);
      ScriptedPrompter prompts;
      if (atOpening && *c.told) prompts.expectMessage(QString::fromUtf8(c.told));
      ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
      EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
      std::vector<Draw> stored = kSpecialDraws;
      QString told;
      if (atOpening) {
        EXPECT_EQ(prompts.shown().size(), *c.told ? 1 : 0) << prompts.shown().join(';').toStdString();
        told = prompts.shown().value(0);
      } else {
        EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join(';').toStdString();
        writeFile(path, text);
        ASSERT_TRUE(history::appendDraws(s, {typed}, &told));
        stored.push_back(typed);
        EXPECT_EQ(told.isEmpty(), !*c.told) << told.toStdString();
      }
      EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
      const QStringList kept = keptTextsOf("V");
      EXPECT_EQ(kept.size(), *c.told ? 1 : 0);
      if (!kept.isEmpty()) {
        EXPECT_EQ(contents(QDir(historyTextFolder()).filePath(kept[0])), text);
        EXPECT_TRUE(told.contains(kept[0])) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("已按数据库中的 %1 期历史号码重写").arg(stored.size()))) << told.toStdString();
      }
      EXPECT_EQ(contents(path), ownText(stored));
      expectReadBack(s, rowsOf(stored));
    }
  }
}

// A kept text whose rewrite then failed was told as rewritten only where the write had failed
// before the copy; the rewrite is told where it was done, and only there.
TEST(HistoryTextVerdict, AKeptTextLeftUnwrittenIsNotToldAsRewritten) {
  struct Case {
    const char* name;
    QByteArray text;
    const char* told;
  };
  for (const Case& c : {Case{"a draw the database lacks", "2010006 01 03 05 07 09 \r\n",
                             "中有数据库中没有的历史号码（最早的是第 2010006 期 01 03 05 07 09）"},
                        Case{"an unreadable line", "2010006 01 02 03\r\n", "无法读入（第 1 行：“2010006 01 02 03”）"}}) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    profileHolding("V", kSpecialDraws);
    Session s;
    s.setUser("V");
    s.setGame(25, true);
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    const QString path = historyTextPath("V");
    writeFile(path, c.text);
    TextRewrite r;
    {
      // Room for the copy of the short text, not for the five draws written anew.
      const test::FileSizeLimit limit(64);
      ASSERT_TRUE(limit.ok());
      r = bringHistoryTextInStep(s);
    }
    const QString told = textRewriteMessage(path, r, s.fig().intFigCount);
    const QStringList kept = keptTextsOf("V");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(contents(QDir(historyTextFolder()).filePath(kept[0])), c.text);
    EXPECT_EQ(contents(path), c.text);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
    EXPECT_TRUE(told.contains(kept[0])) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("无法重写"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("已按数据库中的"))) << told.toStdString();
  }
}

// A download stores its draws, and then the game's N in the settings: a program ended in between
// left a 26-number game's draws under N 22, and the next start said nothing. The draws carry their
// N until the settings hold it; the opening takes it, says so once, and computes on it.
TEST(DownloadedGame, TheDrawsNIsTakenAtTheNextOpening) {
  struct Case {
    const char* name;
    const char* settingsN;  // what the settings hold when the program ended
    bool told;
  };
  for (const Case& c : {Case{"ended before the settings took the N", "22", true},
                        Case{"ended after the settings took it", "26", false}}) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    profileWith("D", 3);
    Session s;
    s.setUser("D");
    s.setPoolSize(22);
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    ASSERT_TRUE(history::replaceHistoryOfGame(s, {Draw{2005001, {1, 12, 13, 25, 26}}, Draw{2005002, {2, 3, 4, 5, 26}}}, 26));
    s.closeProfile();
    SettingsStore::set(s.profileApp(), "Initial", "Bitnum", c.settingsN);

    ScriptedPrompter prompts;
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start);
      s.setPoolSize(AppSettings().poolSize("D"));
      if (c.told && start == 0) prompts.expectMessage(QStringLiteral("号码范围已设为 26选5"));
      ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
      EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
      EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
      EXPECT_EQ(s.intBitnum(), 26);
      EXPECT_EQ(SettingsStore::get(s.profileApp(), "Initial", "Bitnum"), "26");
      EXPECT_EQ(history::pendingGamePoolSize(*s.dbUser()), 0);
      ASSERT_EQ(s.fig().intFigCount, 2);
      EXPECT_EQ(s.fig().FigArrays[kMornum][1], 2);  // 12 and 13 are in the lower half of 26
      s.closeProfile();
    }
    // A whole read under the N chosen later records nothing: the settings keep what the player chose.
    s.setPoolSize(26);
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    ASSERT_TRUE(history::replaceHistory(s, someDraws(2)));
    EXPECT_EQ(history::pendingGamePoolSize(*s.dbUser()), 0);
    s.closeProfile();
  }
}

// The schema upgrade began a write transaction even with nothing to add, so a read-only file
// could not be opened at all.
TEST(ReadOnlyHistory, OpensWhenUpToDateAndWritesSayWhy) {
  test::TestEnv env;
  profileWith("R", 3);
  const QString path = historyDb("R");
  {
    auto db = Database::open(path, Database::Mode::ReadOnly);
    ASSERT_TRUE(db);
    EXPECT_NO_THROW(templates::createHistorySchema(*db));
    // A file that lacks a column still needs the write, and says so.
    auto old = Database::create(env.root() + "/old.mdb");
    old->exec("CREATE TABLE Xhmb(Idx INTEGER)");
    old.reset();
    auto oldRo = Database::open(env.root() + "/old.mdb", Database::Mode::ReadOnly);
    EXPECT_THROW(templates::createFilnumSchema(*oldRo), std::exception);
  }
  Session s;
  s.setUser("R");
  s.setPoolSize(22);
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  const auto before = s.fig().lngFig;
  s.setDbUser(Database::open(path, Database::Mode::ReadOnly));
  QString error;
  EXPECT_FALSE(history::appendDraws(s, {Draw{2003004, {1, 2, 3, 4, 5}}}, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("只读"))) << error.toStdString();
  EXPECT_TRUE(error.contains(path)) << error.toStdString();
  EXPECT_EQ(s.fig().lngFig, before);

  // Where the file system really refuses writes (not for the superuser), the opening still works.
  if (::geteuid() != 0) {
    s.closeProfile();
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    EXPECT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_EQ(s.fig().intFigCount, 3);
    s.closeProfile();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}

// What is put beside the open profile's history database while its connection is in use, where
// SQLite keeps the journal of the next typed draw's write, fails that write, naming it: a second name
// of another file of the player's (which would take the journal's bytes), a link that leads nowhere,
// a journal the player cannot write (which could not roll the file back). The history and the
// player's file stay as they were, and once it is mended as asked the draw is stored.
TEST(OpenProfile, AWriteRefusedForWhatStandsBesideTheHistoryNamesIt) {
  enum class Planted { SecondName, DeadLink, ReadOnlyJournal };
  test::AccessAsOwner asOwner;
  for (const Planted planted : {Planted::SecondName, Planted::DeadLink, Planted::ReadOnlyJournal}) {
    SCOPED_TRACE(int(planted));
    test::TestEnv env;
    profileWith("W", 3);
    Session s;
    s.setUser("W");
    s.setPoolSize(22);
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    // Held, so that its connection stays open from one write to the next.
    const std::shared_ptr<StoreWorker> worker = StoreWorker::of(historyDb("W"));
    ASSERT_TRUE(worker);
    QString error;
    ASSERT_TRUE(history::appendDraws(s, {Draw{2003004, {1, 2, 3, 4, 5}}}, &error)) << error.toStdString();
    const QByteArray journal = QFile::encodeName(historyDb("W") + "-journal");
    const QString other = env.root() + "/other";
    {
      QFile f(other);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("the player's own file");
    }
    switch (planted) {
      case Planted::SecondName: ASSERT_EQ(::link(QFile::encodeName(other).constData(), journal.constData()), 0); break;
      case Planted::DeadLink: ASSERT_EQ(::symlink("../gone", journal.constData()), 0); break;
      case Planted::ReadOnlyJournal:
        ASSERT_EQ(::link(QFile::encodeName(other).constData(), journal.constData()), 0);
        ASSERT_TRUE(QFile::remove(other));
        ASSERT_EQ(::chmod(journal.constData(), 0444), 0);
        break;
    }
    EXPECT_FALSE(history::appendDraws(s, {Draw{2003005, {1, 2, 3, 4, 6}}}, &error));
    EXPECT_TRUE(error.contains(QFile::decodeName(journal))) << error.toStdString();
    EXPECT_EQ(s.fig().intFigCount, 4);
    QFile f(planted == Planted::ReadOnlyJournal ? QFile::decodeName(journal) : other);
    EXPECT_TRUE(planted == Planted::DeadLink || (f.open(QIODevice::ReadOnly) && f.readAll() == "the player's own file"));
    EXPECT_FALSE(QFileInfo::exists(profileDir("W") + "/../gone"));
    // Mended as it is asked: a journal made writable, anything else moved.
    EXPECT_EQ(planted == Planted::ReadOnlyJournal ? ::chmod(journal.constData(), 0600) : ::unlink(journal.constData()), 0);
    EXPECT_TRUE(history::appendDraws(s, {Draw{2003005, {1, 2, 3, 4, 6}}}, &error)) << error.toStdString();
    EXPECT_EQ(s.fig().intFigCount, 5);
    s.closeProfile();
  }
}

TEST(ProfileOpening, CausesThatCannotBeMendedAreNamed) {
  test::TestEnv env;
  templates::ensureTemplates();
  // A name too long for a folder, as a hand-edited settings file can hold.
  Session s;
  s.setUser(QString(300, QChar(0x7528)));
  QString error;
  EXPECT_FALSE(openProfileDatabases(test::scriptedSeam(), s, &error));
  // The name is quoted short, as every text from outside is, by its start and its end.
  EXPECT_TRUE(error.contains(quotedName(s.strUser()))) << error.toStdString();
  EXPECT_LT(error.size(), 400) << error.toStdString();
}

// A profile name from a hand-edited settings file never opens or writes anything outside the data
// folder, also where the folder it names exists already or is a link leading out.
TEST(ProfileOpening, NamesLeavingTheDataFolderOpenNothing) {
  test::TestEnv env;
  templates::ensureTemplates();
  const QString victim = env.root() + "/victimdir";
  ASSERT_TRUE(QDir().mkpath(victim));
  ASSERT_TRUE(QFile::link(victim, profileDir(QStringLiteral("linked"))));
  const QString climbing = QDir(dataDir()).relativeFilePath(victim);  // "../../victimdir"
  for (const QString& name : {climbing, QStringLiteral("../../../../../../../../..") + victim, QStringLiteral("linked"),
                              QStringLiteral(".hidden")}) {
    SCOPED_TRACE(name.toStdString());
    Session s;
    s.setUser(name);
    s.setPoolSize(22);
    QString error;
    EXPECT_FALSE(openProfileDatabases(test::scriptedSeam(), s, &error));
    EXPECT_TRUE(error.contains(name)) << error.toStdString();
    EXPECT_FALSE(s.dbUser() || s.dbSave() || s.dbFilnum());
    EXPECT_TRUE(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  }
  EXPECT_FALSE(QFileInfo::exists(dataDir() + "/.hidden"));
}

// The copying of a new profile and the repair at opening are one function: a repaired folder holds
// every file a new one does, and nothing that exists is copied over.
TEST(ProfileOpening, RepairCopiesWhatANewProfileGets) {
  test::TestEnv env;
  profileWith("C", 2);
  const QString folder = profileDir("C");
  const QByteArray history = contents(historyDb("C"));
  for (const char* f : {"filnum.mdb", "numsave.mdb", "Gailv.mdb"}) ASSERT_TRUE(QFile::remove(folder + "/" + f));
  Session s;
  s.setUser("C");
  s.setPoolSize(22);
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  for (const char* f : {"C.mdb", "filnum.mdb", "numsave.mdb", "Gailv.mdb"})
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + f)) << f;
  EXPECT_EQ(s.fig().intFigCount, 2);
  s.closeProfile();
  EXPECT_EQ(contents(historyDb("C")), history);
}

// Damaged settings made the pool size read wrong; a history with larger numbers says so.
TEST(ProfileOpening, NumbersAboveTheClampedPoolSizeAreReported) {
  test::TestEnv env;
  profileWith("W", 30);  // numbers up to 22
  SettingsStore::set(QStringLiteral("VantroW"), "Initial", "Bitnum", "5");
  Session s;
  s.setUser("W");
  s.setPoolSize(AppSettings().poolSize("W"));
  ASSERT_EQ(s.intBitnum(), 10);
  ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("有大于 10 的号码"));
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(prompts.allAnswered());
  EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("22")));
  EXPECT_EQ(s.fig().intFigCount, 30);
}

// 25选5 chosen over a history with numbers up to 30 is the player's choice, not damage: every
// later opening names those draws and says what becomes of them, and suggests no damaged setting.
TEST(ProfileOpening, DrawsAboveAChosenSmallerNAreNamedAtEveryOpening) {
  test::TestEnv env;
  templates::ensureTemplates();
  ASSERT_TRUE(prepareProfileFolder("G"));
  AppSettings settings;
  std::vector<Draw> draws;
  const int fifth[] = {5, 25, 26, 5, 28, 29, 5, 30, 27};
  for (int i = 0; i < 9; ++i) draws.push_back(Draw{2025001 + i, {1, 2, 3, 4, fifth[i]}});
  {
    Session s;
    s.setUser("G");
    s.setPoolSize(30);
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    ASSERT_TRUE(history::replaceHistory(s, draws));
    ScriptedPrompter prompts;
    prompts.expectMessage(QStringLiteral("号码范围已改为 25选5"));
    game::setPoolSize(settings, s, 25, &test::scriptedSeam());
    EXPECT_TRUE(prompts.allAnswered());
    s.closeProfile();
  }
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    Session s;
    s.setUser("G");
    s.setPoolSize(settings.poolSize("G"));
    ASSERT_EQ(s.intBitnum(), 25);
    ScriptedPrompter prompts;
    prompts.expectMessage(QStringLiteral("本用户的历史号码中有 5 期含有大于 25 的号码（最大是 30）："
                                         "第 2025003、2025005、2025006、2025008、2025009 期。"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_FALSE(prompts.shown()[0].contains(QStringLiteral("损坏"))) << prompts.shown()[0].toStdString();
    EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("计算在内"))) << prompts.shown()[0].toStdString();
    EXPECT_EQ(s.fig().intFigCount, 9);
    EXPECT_EQ(s.fig().lngFig[8][5], 30);
    s.closeProfile();
  }
}

// A file of the profile, or its history text, that is a link leading out of its folder is never
// written through: entering used to write the schema into a linked filnum.mdb and the history
// into a linked text. A linked database is not opened, the text is left; either is named.
TEST(ProfileOpening, LinksLeadingOutOfTheProfileAreNotWrittenThrough) {
  struct Case {
    const char* name;
    bool opens;
  };
  for (const Case c : {Case{"filnum.mdb", false}, Case{"L.mdb", false}, Case{"numsave.mdb", false}, Case{"text", true}}) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    profileWith("L", 3);
    const bool text = QString::fromUtf8(c.name) == "text";
    const QString path = text ? historyTextPath("L") : profileDir("L") + "/" + c.name;
    const QString outside = env.root() + "/outside-copy";
    ASSERT_TRUE(QFile::copy(path, outside));
    // A text that differs from the stored history is the one an opening rewrites.
    if (text) writeFile(outside, "2003001 01 03 04 05 06\r\n");
    const QByteArray before = contents(outside);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(outside, path));
    Session s;
    s.setUser("L");
    s.setPoolSize(22);
    ScriptedPrompter prompts;
    if (text) prompts.expectMessage(path);
    QString error;
    EXPECT_EQ(openProfileDatabases(test::scriptedSeam(), s, &error), c.opens);
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    if (!c.opens) { EXPECT_TRUE(error.contains(path)) << error.toStdString(); }
    if (text) {
      EXPECT_EQ(s.fig().intFigCount, 3);
      EXPECT_FALSE(SaveHistoryText(s));
      s.closeProfile();
    }
    EXPECT_EQ(contents(outside), before);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
  }
}

// Rows of the stored history that no draw can be (a hand-edited or foreign file) were read cut to
// 32 bits and the history text, the history's one copy apart, was rewritten from them. Each row is
// checked as a downloaded one; the first that fails is named and the rebuild from the text offered.
struct StoredRowCase {
  const char* name;
  const char* sql;    // run on the stored history of 4 draws, 2003001..2003004
  const char* named;  // what the question says of it
};

class StoredHistoryRows : public ::testing::TestWithParam<StoredRowCase> {};

TEST_P(StoredHistoryRows, ARowThatIsNoDrawIsOfferedTheRebuildFromTheText) {
  test::TestEnv env;
  profileWith("S", 4);
  const QString text = historyTextPath("S");
  const QByteArray textBefore = contents(text);
  {
    auto db = Database::open(historyDb("S"));
    db->exec(QString::fromUtf8(GetParam().sql));
  }
  for (const bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild ? "rebuilt" : "declined");
    Session s;
    s.setUser("S");
    s.setPoolSize(22);
    ScriptedPrompter prompts;
    prompts.expectMessage(QString::fromUtf8(GetParam().named), rebuild ? MsgAnswer::Ok : MsgAnswer::Cancel);
    if (rebuild) prompts.expectMessage(QStringLiteral("共 4 期"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_EQ(contents(text), textBefore);
    if (rebuild) {
      ASSERT_EQ(s.fig().intFigCount, 4);
      EXPECT_EQ(s.fig().lngFig[4][0], 2003004);
      EXPECT_EQ(keptAside(profileDir("S"), "S 损坏*.mdb").size(), 1);
    } else {
      EXPECT_EQ(s.fig().intFigCount, 0);
      EXPECT_TRUE(keptAside(profileDir("S"), "S 损坏*").isEmpty());
    }
    s.closeProfile();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StoredHistoryRows,
    ::testing::Values(
        StoredRowCase{"sixty_four_bit_issue", "UPDATE fig SET fig0 = 9223372036854775807 WHERE Idx = 4",
                      "期号 9223372036854775807 不在 0 到 2147483647 之间"},
        StoredRowCase{"sixty_four_bit_number", "UPDATE fig SET fig2 = -4294967295 WHERE Idx = 2",
                      "期号 2003002 的号码 -4294967295 不在 1 到 30 之间"},
        StoredRowCase{"above_every_pool", "UPDATE fig SET fig5 = 31 WHERE Idx = 3", "期号 2003003 的号码 31 不在 1 到 30 之间"},
        StoredRowCase{"repeated_number", "UPDATE fig SET fig1 = fig2 WHERE Idx = 1", "期号 2003001 的号码有重复"},
        StoredRowCase{"issue_out_of_order", "UPDATE fig SET fig0 = 2003001 WHERE Idx = 3",
                      "第 3 行不是有效的历史号码：期号 2003001 不在上一行的期号 2003002 之后"},
        StoredRowCase{"not_a_number", "UPDATE fig SET fig3 = 'x' WHERE Idx = 2", "第 3 个号码 不是整数（x）"},
        // Quoted short: 100,000 characters, or a second line, never reach the question.
        StoredRowCase{"long_text", "UPDATE fig SET fig3 = 'x' || printf('%.*c', 100000, 'y') WHERE Idx = 2",
                      "第 3 个号码 不是整数（xyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy…）"},
        StoredRowCase{"two_lines", "UPDATE fig SET fig3 = 'x' || char(10) || 'second' WHERE Idx = 2", "第 3 个号码 不是整数（x\\nsecond）"}),
    [](const auto& info) { return std::string(info.param.name); });

// A schema format this SQLite does not read used to end the program with the advice to delete the
// profile: it is damage like any other, offered the rebuild with the damaged copy kept.
TEST(DamagedFilnum, UnsupportedSchemaFormatIsOfferedTheRebuild) {
  test::TestEnv env;
  profileWith("U", 6);
  const QString filnum = profileDir("U") + "/filnum.mdb";
  ASSERT_TRUE(test::setSchemaFormat(filnum, 5));
  const QByteArray damaged = contents(filnum);
  Session s;
  s.setUser("U");
  {
    // Declined: the program ends, naming the cause, and the file is left as it was.
    ScriptedPrompter prompts;
    prompts.expectMessage(QStringLiteral("格式无法识别"), MsgAnswer::Cancel);
    QString error;
    EXPECT_FALSE(openProfileDatabases(test::scriptedSeam(), s, &error));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("格式无法识别"))) << error.toStdString();
    EXPECT_EQ(contents(filnum), damaged);
  }
  ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("改名保存在原处")).expectMessage(QStringLiteral("已重建 filnum.mdb"));
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_FALSE(prompts.shown().join(';').contains(QStringLiteral("请您删除该用户名")));
  EXPECT_TRUE(s.dbFilnum()->tableExists("Canshu"));
  EXPECT_EQ(s.fig().intFigCount, 6);
  const QStringList kept = keptAside(profileDir("U"), "filnum 损坏*.mdb");
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(contents(profileDir("U") + "/" + kept[0]), damaged);
}

// Damage inside a combination table's pages is not looked for at opening (the tables are large
// scratch); it is found when the table is used, and gets the same offer there: the Database object
// that everyone holds goes on with the new file, the damaged copy is kept, and the profile works.
TEST(DamageInUse, CombinationTableDamagedInsideItsPagesIsRebuiltInPlace) {
  test::TestEnv env;
  profileWith("Z", 3);
  const QString folder = profileDir("Z");
  const QString filnum = folder + "/filnum.mdb";
  Session s;
  s.setUser("Z");
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  {
    std::vector<std::vector<int>> tickets;
    for (int a = 1; a <= 20; ++a)
      for (int b = a + 1; b <= 22; ++b) tickets.push_back({a, b, 23, 24, 25});
    auto table = filter::CombinationTable::fromTickets("zuhe", ticketsOf(tickets));
    test::writeBeside(*s.dbFilnum(), [&](Database& db) { filter::writeNewTable(db, table); });
  }
  ASSERT_TRUE(test::damagePageOf(filnum, "zuhe"));
  Database* db = s.dbFilnum();

  auto failure = [&]() -> std::optional<DbError> {
    try {
      filter::CombinationTable::load(*db, "zuhe");
    } catch (const DbError& e) {
      return e;
    }
    return std::nullopt;
  };
  std::optional<DbError> e = failure();
  ASSERT_TRUE(e);
  ASSERT_TRUE(isDamageError(*e));
  EXPECT_TRUE(dbError(*e, db->path()).message().startsWith(QStringLiteral("数据库文件已损坏")));

  // Not damage: nothing is offered.
  EXPECT_FALSE(offerRebuildIfDamaged(test::scriptedSeam(), s.strUser(), *db, std::runtime_error("disk I/O")));
  {
    // Declined: nothing changes, the damage is still there.
    ScriptedPrompter prompts;
    prompts.expectMessage(QStringLiteral("点击“取消”则不修复"), MsgAnswer::Cancel);
    EXPECT_FALSE(offerRebuildIfDamaged(test::scriptedSeam(), s.strUser(), *db, *e));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(keptAside(folder, "filnum 损坏*.mdb").isEmpty());
    EXPECT_TRUE(failure());
  }
  const QByteArray damaged = contents(filnum);
  ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("数据库文件已损坏")).expectMessage(QStringLiteral("损坏的文件保存为"));
  ASSERT_TRUE(offerRebuildIfDamaged(test::scriptedSeam(), s.strUser(), *db, *e));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_TRUE(prompts.shown()[0].contains(filnum));
  const QStringList kept = keptAside(folder, "filnum 损坏*.mdb");
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(prompts.shown()[1].contains(kept[0]));
  EXPECT_EQ(contents(folder + "/" + kept[0]), damaged);

  // The same object, on the new file, which it still only reads: a new listing written beside it
  // is read back.
  EXPECT_EQ(s.dbFilnum(), db);
  EXPECT_FALSE(db->tableExists("zuhe"));
  EXPECT_TRUE(db->tableExists("Canshu"));
  EXPECT_THROW(db->exec("CREATE TABLE stray (x INTEGER)"), DbError);
  auto table = filter::CombinationTable::fromTickets("zuhe", ticketsOf({{1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}}));
  test::writeBeside(*db, [&table](Database& writer) { filter::writeNewTable(writer, table); });
  EXPECT_EQ(filter::CombinationTable::load(*db, "zuhe").rowCount(), 2);
  EXPECT_EQ(s.fig().intFigCount, 3);
  s.closeProfile();

  // And the next opening says nothing.
  ScriptedPrompter quiet;
  ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
  EXPECT_TRUE(quiet.shown().isEmpty());
  EXPECT_EQ(filter::CombinationTable::load(*s.dbFilnum(), "zuhe").rowCount(), 2);
}

// The start window's "进入系统": what refuses it, what it asks, and what the session names once it
// went through. The open profile "甲" may hold a filter result its database refuses to take.
TEST(ProfileOpener, SwitchAsksWhatItMustAndNamesTheEnteredProfile) {
  test::TriggersAllowed triggers;  // the write is refused through one
  enum class Password { None, Hashed, Plain };
  struct Case {
    const char* what;
    QString name;       // of the profile entered
    Password password;  // how its password is stored ("pw")
    std::optional<QString> typed;  // what the password window gives back (nullopt: given up)
    bool unwritten;     // the open profile holds a filter result that cannot be written
    std::vector<MsgAnswer> answers;  // to the messages, in order
    QString message;    // a part of the message shown, if any
    bool switched;
  };
  const QString giveUp = QStringLiteral("当前用户的过滤结果没有写入数据库");
  const std::vector<Case> cases = {
      {"plain", "乙", Password::None, std::nullopt, false, {}, {}, true},
      {"a name that could not have been typed", "乙/丙", Password::None, std::nullopt, false, {MsgAnswer::Ok},
       QStringLiteral("不能用作文件夹名称"), false},
      {"the password window given up", "乙", Password::Hashed, std::nullopt, false, {}, {}, false},
      {"the right password", "乙", Password::Hashed, QStringLiteral("pw"), false, {}, {}, true},
      {"a plain stored password", "乙", Password::Plain, QStringLiteral("pw"), false, {}, {}, true},
      {"unwritten results kept", "乙", Password::None, std::nullopt, true, {MsgAnswer::No}, giveUp, false},
      {"unwritten results given up", "乙", Password::None, std::nullopt, true, {MsgAnswer::Yes}, giveUp, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEnv env;
    profileWith(QStringLiteral("甲"), 0);
    AppSettings settings;
    settings.setPoolSize(c.name, 25);
    ProfileList list;
    list.load();
    const QString stored = c.password == Password::None   ? QString()
                           : c.password == Password::Plain ? QStringLiteral("pw")
                                                           : passwords::makeStored(QStringLiteral("pw"));
    list.add(QStringLiteral("甲"), QString());
    const int slot = list.add(c.name, stored);

    Session s;
    s.setUser(QStringLiteral("甲"));
    s.setPoolSize(22);
    s.setProfileSlot(1);
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    filter::FilterDocument* doc = nullptr;
    if (c.unwritten) {
      filter::CombinationTable t = filter::CombinationTable::fromTickets("zuhe", ticketsOf({{1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}}));
      test::writeBeside(*s.dbFilnum(), [&](Database& db) { filter::writeNewTable(db, t); });
      doc = s.workspace()->open("zuhe");
      ASSERT_TRUE(doc);
      test::writeBeside(*s.dbFilnum(),
                        "CREATE TRIGGER refuse BEFORE UPDATE ON zuhe BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
      doc->toggle(0);
    }

    ScriptedPrompter prompter;
    for (MsgAnswer a : c.answers) prompter.expectMessage(c.message, a);
    int asked = 0;
    const PasswordAsk ask = [&](const QString& given) -> std::optional<QString> {
      ++asked;
      EXPECT_EQ(given, stored);
      return c.typed;
    };
    EXPECT_EQ(switchProfile(prompter, s, settings, list, slot, ask), c.switched);
    EXPECT_TRUE(prompter.allAnswered());
    EXPECT_EQ(prompter.shown().size(), qsizetype(c.answers.size()));
    EXPECT_EQ(asked, c.password == Password::None || c.name.contains('/') ? 0 : 1);
    if (c.switched) {
      EXPECT_EQ(s.strUser(), c.name);
      EXPECT_EQ(s.profileSlot(), slot);
      EXPECT_EQ(s.intBitnum(), 25);
      EXPECT_FALSE(s.dbUser() || s.dbSave() || s.dbFilnum() || s.workspace());
      ProfileList reread;
      reread.load();
      EXPECT_EQ(reread.preselected(), slot);
    } else {
      // Nothing of the open profile changed: its databases, its name and its unwritten result.
      EXPECT_EQ(s.strUser(), QStringLiteral("甲"));
      EXPECT_EQ(s.profileSlot(), 1);
      EXPECT_EQ(s.intBitnum(), 22);
      EXPECT_TRUE(s.dbUser() && s.dbFilnum());
      if (doc) { EXPECT_TRUE(doc->pending()); }
    }
    // A plain stored password is kept hashed once it was typed right.
    if (c.switched && c.password != Password::None) {
      EXPECT_TRUE(passwords::isHashed(list.password(slot)));
      EXPECT_TRUE(passwords::matches(list.password(slot), QStringLiteral("pw")));
    }
    if (doc && !c.switched) test::writeBeside(*s.dbFilnum(), "DROP TRIGGER refuse");
    s.closeProfile();
  }
}

// Entering a profile from the start window (switchProfile, then the opening that reads its
// history) works the statistics out under the game its settings name, N and the special-number
// rule both: every draw's position deviations are its numbers less that game's ideal means, also
// for a draw typed after the entry.
TEST(ProfileEntry, DeviationsFollowTheGameOfTheProfilesSettings) {
  struct Case {
    const char* what;
    int poolSize;
    bool special;
    std::vector<Draw> draws;  // in stored form: with a special number, that number last
    std::array<double, 5> means;  // the game's ideal position means
    std::array<QString, 5> typed;  // a draw typed after entering; empty: none
    double firstFifth;            // the first draw's fifth deviation
    std::pair<int, bool> storedUnder;  // the game the history was stored under
  };
  const std::vector<Draw> plain = {{2010001, {3, 8, 12, 20, 27}}, {2010002, {1, 9, 14, 22, 30}}};
  const std::vector<Draw> special30 = {{2010001, {3, 8, 20, 27, 12}}, {2010002, {1, 9, 14, 22, 30}}};
  const std::vector<Draw> special25 = {{2010001, {3, 8, 20, 24, 12}}, {2010002, {1, 9, 14, 22, 25}}};
  const std::vector<Case> cases = {
      {"30, no special number", 30, false, plain, {3, 9, 15, 21, 27}, {}, 0, {30, false}},
      {"30 with a special number", 30, true, special30, {3.75, 11.25, 18.75, 26.25, 15}, {}, -3, {30, true}},
      {"25 with a special number", 25, true, special25, {3.125, 9.375, 15.625, 21.875, 12.5}, {}, -0.5, {25, true}},
      {"30 with a special number, a draw typed after entering", 30, true, special30,
       {3.75, 11.25, 18.75, 26.25, 15}, {"22", "05", "17", "29", "07"}, -3, {30, true}},
      {"25 with a special number, stored by a run of 30 without", 25, true, special25,
       {3.125, 9.375, 15.625, 21.875, 12.5}, {}, -0.5, {30, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEnv env;
    const QString name = QStringLiteral("甲");
    templates::ensureTemplates();
    ASSERT_TRUE(prepareProfileFolder(name));
    AppSettings settings;
    settings.setPoolSize(name, c.poolSize);
    settings.setSpecialNumber(name, c.special);
    {
      // The history as a run of this game stored it.
      Session before;
      before.setUser(name);
      before.setPoolSize(c.storedUnder.first);
      before.setSpecialNumber(c.storedUnder.second);
      ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), before));
      ASSERT_TRUE(history::replaceHistory(before, c.draws));
      before.closeProfile();
    }
    ProfileList list;
    list.load();
    const int slot = list.add(name, QString());

    // A new start: a session that knows nothing of the game yet.
    Session s;
    ScriptedPrompter prompter;
    ASSERT_TRUE(switchProfile(prompter, s, settings, list, slot, [](const QString&) { return std::nullopt; }));
    ASSERT_TRUE(openProfileDatabases(prompter, s));
    EXPECT_EQ(s.intBitnum(), c.poolSize);
    EXPECT_EQ(s.blnEspeSL(), c.special);
    int count = int(c.draws.size());
    if (!c.typed[0].isEmpty()) {
      EXPECT_EQ(history::manualEntry(prompter, s, c.typed), history::EntryOutcome::Appended);
      ++count;
    }
    EXPECT_TRUE(prompter.allAnswered()) << prompter.pending().join("; ").toStdString();
    const FigHistory& h = s.fig();
    ASSERT_EQ(h.intFigCount, count);
    for (int r = 1; r <= count; ++r)
      for (int k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(h.FigArrays[size_t(kLcz1 + k)][size_t(r)], h.lngFig[size_t(r)][size_t(k + 1)] - c.means[size_t(k)])
            << "draw " << r << ", position " << k + 1;
    EXPECT_DOUBLE_EQ(h.FigArrays[kLcz5][1], c.firstFifth);
    // The statistics stored beside the draws are those shown.
    {
      auto q = s.dbUser()->prepare("SELECT " + figStatColumns().join(',') + " FROM fig ORDER BY Idx");
      for (int r = 1; r <= count; ++r) {
        ASSERT_TRUE(q.executeStep());
        for (int col = 0; col < kStatCount; ++col)
          EXPECT_DOUBLE_EQ(q.getColumn(col).getDouble(), h.FigArrays[size_t(col)][size_t(r)])
              << "draw " << r << ", " << figStatColumns()[col].toStdString();
      }
    }
    s.closeProfile();
  }
}
