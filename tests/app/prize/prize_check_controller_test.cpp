#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <bit>
#include <fstream>
#include <numeric>

#include "PrizeFixture.h"
#include "app/AppContext.h"
#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "engine/filter/FilterModes.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "app/prize/PrizeCheckController.h"
#include "app/shell/ProfileOpener.h"
#include "app/shell/ProfileStore.h"
#include "engine/filter/StoredTable.h"
#include "engine/generation/Combinations.h"
#include "engine/prize/PrizeReport.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "support/DamagedFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/WriteBeside.h"

using namespace velmora;
using namespace velmora::test;
using prize::PrizeCheckController;

namespace {

const QString kProfile = QStringLiteral("楚天");

// Draw 03 07 12 21 30; bought rows win levels 1..4, a filtered one level 2.
const std::vector<ComboRow> kRows = {{{3, 7, 12, 21, 30}, false, ""},  {{1, 2, 4, 5, 6}, true, "和值"},
                                     {{3, 7, 12, 21, 29}, false, ""},  {{3, 7, 12, 1, 2}, false, ""},
                                     {{3, 7, 12, 21, 28}, true, "跨度"}, {{3, 7, 1, 2, 4}, false, ""}};

std::string s(const QString& text) { return text.toStdString(); }

// An open profile as the main window has it: its databases, its workspace and its history.
struct OpenProfile {
  TestEnv env;
  Session session;
  std::unique_ptr<AppContext> ctx;
  explicit OpenProfile(int poolSize = 30) {
    templates::ensureTemplates();
    EXPECT_TRUE(prepareProfileFolder(kProfile));
    session.setUser(kProfile);
    session.setPoolSize(poolSize);
    EXPECT_TRUE(openProfileDatabases(scriptedSeam(), session));
    session.setFig(historyWithNewest(2004057, {3, 7, 12, 21, 30}));
    ctx = std::make_unique<AppContext>(session, scriptedSeam());
  }
  // The window's connection, which only reads.
  Database& db() { return *session.dbFilnum(); }
  // Writes a combination table as another program would.
  void writeCombos(const std::vector<ComboRow>& rows) {
    writeBeside(db(), [&rows](Database& writer) { writeComboTable(writer, "zuhe", rows); });
  }
  // The check of a table of these rows (asked with the test's prompter installed).
  std::unique_ptr<PrizeCheckController> checkOf(const std::vector<ComboRow>& rows) {
    writeCombos(rows);
    return PrizeCheckController::open(*ctx, "zuhe");
  }
};

// The prize columns as stored, by idx: jiben, and the rank name ("-" when NULL).
std::map<int, std::pair<int, std::string>> storedPrizes(Database& db, const QString& table) {
  std::map<int, std::pair<int, std::string>> out;
  Statement q = db.prepare(
      QStringLiteral("SELECT idx, jiben, %1 FROM %2").arg(db.hasColumn(table, "jiang") ? "jiang" : "NULL", table));
  while (q.executeStep())
    out[q.getColumn(0).getInt()] = {q.getColumn(1).getInt(),
                                    q.getColumn(2).isNull() ? "-" : q.getColumn(2).getString()};
  return out;
}

int hitsOf(std::initializer_list<int> numbers) {
  int hits = 0;
  for (int n : numbers) hits += (n == 3 || n == 7 || n == 12 || n == 21 || n == 30) ? 1 : 0;
  return hits;
}

}  // namespace

// What the filter window has not written yet is written before the check reads the table, so the
// check, its columns and the window agree.
TEST(PrizeCheckController, ChecksWhatTheFilterWindowShowsAndStoresItsColumns) {
  OpenProfile p;
  p.writeCombos(kRows);
  filter::FilterDocument* doc = p.session.workspace()->open("zuhe");
  ASSERT_TRUE(doc);
  ASSERT_TRUE(doc->toggle(0));  // 03 07 12 21 30 taken out by hand, not written yet
  ScriptedPrompter prompter;
  auto check = PrizeCheckController::open(*p.ctx, "zuhe");
  ASSERT_TRUE(check);
  EXPECT_FALSE(check->sixNumber());
  EXPECT_EQ(check->check().bought, 3);
  EXPECT_EQ(check->check().filtered, 3);
  EXPECT_EQ(check->check().income, 55);  // 50 + 5 + 0: the first level is no longer bought
  check->storeColumns();
  check->waitForStoredColumns();
  const auto stored = storedPrizes(p.db(), "zuhe");
  const std::map<int, std::pair<int, std::string>> want = {{1, {5, "1等"}}, {2, {0, "-"}},   {3, {4, "2等"}},
                                                           {4, {3, "3等"}}, {5, {4, "2等"}}, {6, {2, "4等"}}};
  EXPECT_EQ(stored, want);
  EXPECT_TRUE(prompter.allAnswered());
  EXPECT_TRUE(prompter.shown().isEmpty()) << s(prompter.shown().join('\n'));
}

// A six-number table rewritten by another program while its document is open (its stamp in the
// document now stale) is checked as it stands, and the hits land on the rows they belong to.
TEST(PrizeCheckController, ASixNumberTableChangedOutsideIsCheckedAsItStands) {
  OpenProfile p;
  TicketList groups;
  groups.width = 6;
  const std::vector<std::array<quint8, 6>> listed = {
      {3, 7, 12, 21, 30, 1}, {1, 2, 4, 5, 6, 8}, {3, 7, 12, 1, 2, 4}, {3, 9, 10, 11, 13, 14}};
  for (const auto& g : listed) groups.append(g.data());
  filter::CombinationTable table = filter::CombinationTable::fromTickets(filter::tableName(filter::TableId::Zuhef), groups);
  writeBeside(p.db(), [&table](Database& writer) { filter::writeNewTable(writer, table); });
  ASSERT_TRUE(p.session.workspace()->open(filter::tableName(filter::TableId::Zuhef)));
  // Another program turns the groups round: idx 1 now holds what idx 4 held, and so on.
  writeBeside(p.db(), "UPDATE zuhef SET idx = -idx; UPDATE zuhef SET idx = 5 + idx");
  ScriptedPrompter prompter;
  auto check = PrizeCheckController::open(*p.ctx, filter::tableName(filter::TableId::Zuhef));
  ASSERT_TRUE(check);
  EXPECT_TRUE(check->sixNumber());
  check->storeColumns();
  check->waitForStoredColumns();
  EXPECT_TRUE(prompter.shown().isEmpty()) << s(prompter.shown().join('\n'));
  const auto stored = storedPrizes(p.db(), filter::tableName(filter::TableId::Zuhef));
  Statement q = p.db().prepare("SELECT idx, fig1, fig2, fig3, fig4, fig5, fig6 FROM zuhef");
  int rows = 0;
  while (q.executeStep()) {
    ++rows;
    int hits = 0;
    for (int c = 1; c <= 6; ++c) hits += hitsOf({q.getColumn(c).getInt()});
    EXPECT_EQ(stored.at(q.getColumn(0).getInt()).first, hits) << "idx " << q.getColumn(0).getInt();
  }
  EXPECT_EQ(rows, 4);
  // The window lists the rows in the table's order now: idx 1 is the group listed last.
  ASSERT_EQ(check->rows().size(), 4u);
  EXPECT_EQ(check->rows().idx[0], 1);
  EXPECT_EQ(check->rows().numbers(0)[0], 3);
  EXPECT_EQ(check->rows().numbers(0)[1], 9);
}

// Another writer changes the table after the check read it: the columns are not written onto rows
// that may no longer be the ones checked, and the player is told why.
TEST(PrizeCheckController, AChangeAfterTheReadRefusesTheColumnsAndSaysSo) {
  OpenProfile p;
  ScriptedPrompter prompter;
  auto check = p.checkOf(kRows);
  ASSERT_TRUE(check);
  writeBeside(p.db(), "UPDATE zuhe SET unslt = 1 - unslt WHERE idx = 3");
  prompter.expectMessage(QStringLiteral("对奖结果无法写入组合表"));
  check->storeColumns();
  check->waitForStoredColumns();
  EXPECT_TRUE(prompter.allAnswered());
  ASSERT_EQ(prompter.shown().size(), 1);
  EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("在读入之后"))) << s(prompter.shown()[0]);
  EXPECT_FALSE(p.db().hasColumn("zuhe", "jiben"));
  EXPECT_EQ(check->check().income, 5055);  // the check itself stands
}

TEST(PrizeCheckController, AFailedColumnWriteIsToldOnceAndChangesNothing) {
  test::TriggersAllowed triggers;  // the write is refused through one
  OpenProfile p;
  p.writeCombos(kRows);
  writeBeside(p.db(), "CREATE TRIGGER refuse BEFORE UPDATE ON zuhe BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ScriptedPrompter prompter;
  auto check = PrizeCheckController::open(*p.ctx, "zuhe");
  ASSERT_TRUE(check);
  prompter.expectMessage(QStringLiteral("对奖结果无法写入组合表"));
  check->storeColumns();
  check->waitForStoredColumns();
  check->waitForStoredColumns();
  EXPECT_TRUE(prompter.allAnswered());
  EXPECT_EQ(prompter.shown().size(), 1);
  EXPECT_FALSE(p.db().hasColumn("zuhe", "jiben"));
}

// Damage found by the columns' write is offered the rebuild. Taken, the table's document puts the
// rows into the new file and the columns follow; without a document the player learns that the
// table stayed in the kept copy. Declined, nothing changes and the failed write is told.
TEST(PrizeCheckController, DamageFoundByTheColumnWriteIsOfferedTheRebuild) {
  test::TriggersAllowed triggers;  // the write is refused through one
  struct Case {
    const char* name;
    bool document;
    MsgAnswer answer;
    std::vector<QString> told;  // after the question
  };
  const std::vector<Case> cases = {
      {"rebuilt, document open", true, MsgAnswer::Ok, {QStringLiteral("已重建 filnum.mdb")}},
      {"rebuilt, no document",
       false,
       MsgAnswer::Ok,
       {QStringLiteral("已重建 filnum.mdb"), QStringLiteral("新建的数据库中没有这张组合表")}},
      {"declined", true, MsgAnswer::Cancel, {QStringLiteral("对奖结果无法写入组合表")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenProfile p;
    Database& db = p.db();
    const QString path = db.path();
    p.writeCombos(kRows);
    if (c.document) {
      ASSERT_TRUE(p.session.workspace()->open("zuhe"));
    }
    // A page the check does not read but its write does (a table every update of zuhe adds to).
    writeBeside(db, "CREATE TABLE changes (idx INTEGER); INSERT INTO changes VALUES (0); "
                    "CREATE TRIGGER noteChange AFTER UPDATE ON zuhe BEGIN INSERT INTO changes VALUES (new.idx); END");
    ASSERT_TRUE(damagePageOf(path, "changes"));

    ScriptedPrompter prompter;
    auto check = PrizeCheckController::open(*p.ctx, "zuhe");
    ASSERT_TRUE(check);
    prompter.expectMessage(QStringLiteral("数据库文件已损坏"), c.answer);
    for (const QString& told : c.told) prompter.expectMessage(told);
    check->storeColumns();
    check->waitForStoredColumns();
    EXPECT_TRUE(prompter.allAnswered()) << s(prompter.pending().join(';'));
    EXPECT_TRUE(prompter.failures().isEmpty()) << s(prompter.failures().join('\n'));
    EXPECT_EQ(prompter.shown().size(), qsizetype(1 + c.told.size()));
    const QStringList kept = QFileInfo(path).dir().entryList({QStringLiteral("filnum 损坏*.mdb")}, QDir::Files);
    const bool rebuilt = c.answer == MsgAnswer::Ok;
    EXPECT_EQ(kept.size(), rebuilt ? 1 : 0);
    EXPECT_EQ(db.tableExists("zuhe"), !rebuilt || c.document);
    if (rebuilt && c.document) {
      EXPECT_EQ(storedPrizes(db, "zuhe").at(5), std::make_pair(4, std::string("2等")));
    }
  }
}

// Damage found while the rows are read is offered the rebuild too; the check then starts again on
// the new file, which holds no combination table yet.
TEST(PrizeCheckController, DamageFoundByTheReadIsOfferedTheRebuildAndTheCheckStartsAgain) {
  OpenProfile p;
  const QString path = p.db().path();
  std::vector<ComboRow> rows;
  for (int i = 0; i < 2000; ++i) rows.push_back({{1 + i % 25, 26, 27, 28, 29}, false, ""});
  p.writeCombos(rows);
  ASSERT_TRUE(damagePageOf(path, "zuhe"));
  ScriptedPrompter prompter;
  prompter.expectMessage(QStringLiteral("数据库文件已损坏"))
      .expectMessage(QStringLiteral("已重建 filnum.mdb"))
      .expectMessage(QStringLiteral("还没有可以对奖的组合"));
  EXPECT_FALSE(PrizeCheckController::open(*p.ctx, "zuhe"));
  EXPECT_TRUE(prompter.allAnswered()) << s(prompter.pending().join(';'));
  EXPECT_EQ(QFileInfo(path).dir().entryList({QStringLiteral("filnum 损坏*.mdb")}, QDir::Files).size(), 1);
}

// The rows are read as tickets of the profile's game: a number above its N makes the table
// malformed, as the filter windows find it.
TEST(PrizeCheckController, ARowBeyondTheGamesNumbersRefusesTheTable) {
  struct Case {
    int poolSize;
    int highest;  // the highest number a row holds
    bool checked;
  };
  const std::vector<Case> cases = {{26, 26, true}, {26, 27, false}, {26, 30, false}, {30, 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "N " << c.poolSize << ", highest " << c.highest);
    OpenProfile p(c.poolSize);
    ScriptedPrompter prompter;
    // A malformed table is offered the rebuild as a damaged file is; declined, the check says why
    // it cannot run.
    if (!c.checked)
      prompter.expectMessage(QStringLiteral("数据库文件已损坏"), MsgAnswer::Cancel)
          .expectMessage(QStringLiteral("组合无法读取"));
    auto check = p.checkOf({{{3, 7, 12, 21, 22}, false, ""}, {{1, 2, 4, 5, c.highest}, true, "和值"}});
    EXPECT_EQ(bool(check), c.checked);
    EXPECT_TRUE(prompter.allAnswered()) << s(prompter.pending().join(';'));
    if (!c.checked) {
      ASSERT_EQ(prompter.shown().size(), 2);
      EXPECT_TRUE(prompter.shown()[1].contains(QStringLiteral("不在 1 至 26 之间"))) << s(prompter.shown()[1]);
    }
  }
}

// The report lists the bought combinations in the table's order, or by hits once the player sorted
// the list.
TEST(PrizeCheckController, TheReportIsWrittenOrItsFailureTold) {
  OpenProfile p;
  ScriptedPrompter prompter;
  // Two, three and five hits, in the table's order.
  auto check = p.checkOf({{{3, 7, 1, 2, 4}, false, ""}, {{3, 7, 12, 1, 2}, false, ""}, {{3, 7, 12, 21, 30}, false, ""}});
  ASSERT_TRUE(check);
  check->setClock([] { return QDateTime(QDate(2004, 5, 17), QTime(14, 3, 7)); });
  ASSERT_TRUE(check->writeReport(false));
  EXPECT_EQ(QFileInfo(check->reportPath()).fileName(), QStringLiteral("04-5-17日14.3.7秒兑奖.txt"));
  const auto combinationLines = [](const QString& path) {
    const auto lines = readGbkLines(path);
    return lines ? lines->mid(lines->indexOf(QStringLiteral("个人购买情况如下:")) + 1) : QStringList();
  };
  EXPECT_EQ(combinationLines(check->reportPath()),
            (QStringList{"    03 07 01 02 04         03 07 12 01 02     ", "    03 07 12 21 30     "}));
  check->setClock([] { return QDateTime(QDate(2004, 5, 17), QTime(14, 3, 8)); });
  ASSERT_TRUE(check->writeReport(true));
  EXPECT_EQ(combinationLines(check->reportPath()),
            (QStringList{"    03 07 12 21 30         03 07 12 01 02     ", "    03 07 01 02 04     "}));

  // A file where the report folder should be.
  const QString written = check->reportPath();
  ASSERT_TRUE(QDir(prize::reportFolder(kProfile)).removeRecursively());
  QFile blocker(prize::reportFolder(kProfile));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  prompter.expectMessage(QStringLiteral("盈亏报告没有写成"));
  EXPECT_FALSE(check->writeReport(true));
  EXPECT_TRUE(prompter.allAnswered());
  EXPECT_EQ(check->reportPath(), written);
}

// A check of all 593,775 six-number groups reads them on the store worker, whose allocator arena
// kept the freed rows resident after the check closed: some 50 MB more than before it opened.
TEST(PrizeCheckController, WhatAClosedCheckHeldGoesBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators keep memory apart from malloc's";
#endif
  const auto residentKb = [] {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;
  };
  OpenProfile p;
  {
    std::vector<int> numbers(30);
    std::iota(numbers.begin(), numbers.end(), 1);
    auto groups = filter::CombinationTable::fromTickets("zuhef", listCombinations(numbers, 30, 6).tickets);
    writeBeside(p.db(), [&groups](Database& w) { filter::writeNewTable(w, groups); });
  }
  const long before = residentKb();
  for (int round = 0; round < 2; ++round) {
    auto check = PrizeCheckController::open(*p.ctx, "zuhef");
    ASSERT_TRUE(check);
    // As its window closes.
    check->waitForStoredColumns();
  }
  EXPECT_LT(residentKb() - before, 30 * 1024);
}
