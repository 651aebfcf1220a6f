#include <gtest/gtest.h>

#include <QCoreApplication>
#include <array>
#include <stdexcept>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <QThread>
#include <functional>

#include "store/Database.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "store/StoreWorker.h"
#include "engine/filter/FilterFixture.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/SavedSettings.h"
#include "engine/filter/StoredTable.h"
#include "engine/filter/TemplateSteps.h"
#include "app/Session.h"
#include "app/Prompter.h"
#include "app/StoreWait.h"
#include "app/filter/CombinationListModel.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/prize/PrizeCheck.h"
#include "support/TestEnv.h"
#include "support/Timing.h"
#include "support/WriteBeside.h"

using namespace velmora;
using namespace velmora::filter;
using test::smallTable;

namespace {

std::unique_ptr<Database> filnum(const test::TestEnv& env) {
  auto db = Database::create(env.root() + "/filnum.mdb");
  templates::createFilnumSchema(*db);
  return db;
}

CombinationTable fourRows() {
  return smallTable({{1, 2, 3, 4, 5}, {3, 12, 18, 21, 30}, {2, 4, 6, 8, 10}, {5, 7, 9, 11, 13}});
}

// Four groups of the six-number window.
CombinationTable fourGroups() {
  TicketList groups;
  groups.width = 6;
  const std::array<quint8, 6> rows[] = {{1, 2, 3, 4, 5, 6}, {3, 12, 18, 21, 29, 30}, {2, 4, 6, 8, 10, 12}, {5, 7, 9, 11, 13, 15}};
  for (const auto& r : rows) groups.append(r.data());
  return CombinationTable::fromTickets("zuhef", groups);
}

// Every stored column of every row, as the database holds them.
QStringList storedRows(Database& db, const QString& table) {
  QStringList out;
  auto q = db.prepare("SELECT * FROM " + quoteIdentifier(table) + " ORDER BY idx");
  while (q.executeStep()) {
    QStringList cells;
    for (int c = 0; c < q.getColumnCount(); ++c)
      cells << (q.getColumn(c).isNull() ? QStringLiteral("NULL") : QString::fromStdString(q.getColumn(c).getString()));
    out << cells.join('|');
  }
  return out;
}

}  // namespace

TEST(StoredTable, AGeneratedTableIsWrittenWholeAndReadBackAsItWas) {
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable t = fourRows();
  writeNewTable(*db, t);
  EXPECT_EQ(storedRows(*db, "zuhe"),
            (QStringList{"1|1|2|3|4|5|NULL|NULL|NULL|NULL|NULL|0|0|0|0|NULL",
                         "2|3|12|18|21|30|NULL|NULL|NULL|NULL|NULL|0|0|0|0|NULL",
                         "3|2|4|6|8|10|NULL|NULL|NULL|NULL|NULL|0|0|0|0|NULL",
                         "4|5|7|9|11|13|NULL|NULL|NULL|NULL|NULL|0|0|0|0|NULL"}));
  const CombinationTable back = CombinationTable::load(*db, "zuhe");
  EXPECT_EQ(test::stateOf(back), test::stateOf(t));
  EXPECT_EQ(back.fig, t.fig);
  EXPECT_EQ(back.mask[1], (1u << 3) | (1u << 12) | (1u << 18) | (1u << 21) | (1u << 30));
}

TEST(StoredTable, StepsReachTheDatabaseAndATableWithStateIsRewrittenWhole) {
  test::TestEnv env;
  auto db = filnum(env);
  {
    CombinationTable t = fourRows();
    writeNewTable(*db, t);
    StoredTable stored(*db, std::move(t));
    FilterSettings s = FilterSettings::initial();
    s.boxes[0] = {"30", "60", "18", ""};
    runCondition(stored.table(), 0, s, {});
    toggleRow(stored.table(), 2);
    stored.changed();
    EXPECT_TRUE(stored.pending());
    // Written within the delay without anyone asking.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(test::runEventsUntil([&] { return !stored.pending(); }, 2000));
    EXPECT_LE(clock.elapsed(), StoredTable::kFlushDelayMs + test::boundMs(750));
  }
  EXPECT_EQ(storedRows(*db, "zuhe"),
            (QStringList{"1|1|2|3|4|5|15|NULL|各位数和大小:15 保留30~60|NULL|NULL|1|1|0|0|NULL",
                         "2|3|12|18|21|30|84|NULL|各位数和大小:84 保留30~60|NULL|NULL|1|1|0|0|NULL",
                         "3|2|4|6|8|10|30|NULL|手工删除|NULL|NULL|1|0|0|0|NULL",
                         "4|5|7|9|11|13|45|NULL||NULL|NULL|0|0|0|0|NULL"}));

  // A table that already holds state (a copy of a filtered list) is written with it.
  CombinationTable renamed = smallTable({{1, 2, 3, 4, 5}}, "zuheMoban");
  renamed.unslt[0] = 1;
  renamed.setReason(0, "理由");
  renamed.jsqihao[0] = 2024001;
  writeNewTable(*db, renamed);
  EXPECT_EQ(storedRows(*db, "zuheMoban"), (QStringList{"1|1|2|3|4|5|NULL||理由|NULL|2024001|1|0|0|0|NULL"}));
}

TEST(StoredTable, AFailedWriteRollsBackKeepsTheChangesPendingAndSaysWhy) {
  test::TriggersAllowed triggers;  // the write is refused through one
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable t = fourRows();
  writeNewTable(*db, t);
  const QStringList before = storedRows(*db, "zuhe");
  // The database refuses the change of the third row, after the first two were written.
  db->exec("CREATE TRIGGER refuse BEFORE UPDATE ON zuhe WHEN NEW.idx = 3 BEGIN SELECT RAISE(ABORT, 'disk says no'); END");

  Workspace ws(*db);
  FilterDocument* doc = ws.open("zuhe");
  ASSERT_TRUE(doc);
  doc->apply([](CombinationTable& table) {
    resetAll(table);
    invertAll(table);
    return StepResult{true, {}, {}};
  });
  QString why;
  EXPECT_FALSE(ws.flush("ZUHE", &why));  // another reader asks for the table by name
  EXPECT_EQ(storedRows(*db, "zuhe"), before);  // nothing half-written
  EXPECT_TRUE(why.contains(QStringLiteral("不符合数据库表的约束")));
  EXPECT_TRUE(doc->pending());

  db->exec("DROP TRIGGER refuse");
  EXPECT_TRUE(ws.flush("ZUHE"));
  EXPECT_FALSE(doc->pending());
  EXPECT_EQ(CombinationTable::load(*db, "zuhe").unslt, (std::vector<quint8>{1, 1, 1, 1}));
}

TEST(StoredTable, AGeneratedTableThatCannotBeWrittenLeavesTheOldOne) {
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable old = fourRows();
  writeNewTable(*db, old);
  const QStringList before = storedRows(*db, "zuhe");
  CombinationTable broken = smallTable({{1, 2, 3, 4, 5}, {1, 2, 3, 4, 6}});
  broken.idx[1] = 1;  // two rows with one idx: the second insert fails
  EXPECT_THROW(writeNewTable(*db, broken), std::exception);
  EXPECT_EQ(storedRows(*db, "zuhe"), before);
}

TEST(StoredTable, RowsAreWrittenBackWhereTheyAreStored) {
  // A table whose row ids are not its idx (built elsewhere), changed and written back; then the
  // same rows written as a new table and changed again.
  test::TestEnv env;
  auto db = filnum(env);
  db->exec("CREATE TABLE zuheRead (idx INTEGER, fig1 INTEGER, fig2 INTEGER, fig3 INTEGER, fig4 INTEGER, fig5 INTEGER)");
  db->exec("INSERT INTO zuheRead VALUES (2, 8, 7, 20, 21, 30), (1, 1, 2, 3, 4, 5)");
  {
    StoredTable stored(*db, CombinationTable::load(*db, "zuheRead"));
    toggleRow(stored.table(), 1);  // idx 2, stored first
    stored.changed();
    ASSERT_TRUE(stored.flush());
  }
  EXPECT_EQ(CombinationTable::load(*db, "zuheRead").unslt, (std::vector<quint8>{0, 1}));
  CombinationTable t = CombinationTable::load(*db, "zuheRead");
  writeNewTable(*db, t);
  StoredTable stored(*db, std::move(t));
  toggleRow(stored.table(), 0);
  stored.changed();
  ASSERT_TRUE(stored.flush());
  const CombinationTable back = CombinationTable::load(*db, "zuheRead");
  EXPECT_EQ(back.unslt, (std::vector<quint8>{1, 1}));
  EXPECT_EQ(back.preunslt, (std::vector<quint8>{0, 1}));
}

TEST(StoredTable, AnOlderTableGainsTheStateColumnsItLacksWhenLoaded) {
  test::TestEnv env;
  auto db = filnum(env);
  db->exec("CREATE TABLE zuheMoban (idx INTEGER, fig1 INTEGER, fig2 INTEGER, fig3 INTEGER, fig4 INTEGER, fig5 INTEGER, "
           "canshu INTEGER, Numstring TEXT, unslt INTEGER, preunslt INTEGER)");
  db->exec("INSERT INTO zuheMoban VALUES (2, 8, 7, 20, 21, 30, 4, '(8!7@20#21$30)', -1, 0)");
  CombinationTable t = CombinationTable::load(*db, "zuheMoban");
  ASSERT_EQ(t.rowCount(), 1);
  EXPECT_EQ(t.unslt[0], 1);  // any true value counts
  EXPECT_EQ(t.numberString(0), "(8!7@20#21$30)");
  EXPECT_EQ(std::vector<quint8>(t.numbers(0), t.numbers(0) + 5), (std::vector<quint8>{8, 7, 20, 21, 30}));
  EXPECT_TRUE(db->hasColumn("zuheMoban", "fliter"));
  EXPECT_TRUE(db->hasColumn("zuheMoban", "Errnum"));
}

// A table whose rows cannot be tickets is refused at load, naming the table and the fault; before,
// a dropped number column listed 0 in its place, a mark of 7 counted the row as filtered out, and
// text, out-of-range or repeated numbers were taken as they came.
TEST(StoredTable, RowsThatCannotBeTicketsAreRefusedWithTheTableNamed) {
  const struct Case {
    const char* name;
    const char* change;  // SQL run on a good table zuhe of two rows (idx 1: 1 2 3 24 30)
    int poolSize;
    const char* said;    // part of the refusal
  } cases[] = {
      {"dropped number column", "ALTER TABLE zuhe DROP COLUMN fig3", 30, "缺少号码列 fig3"},
      {"mark of 7", "UPDATE zuhe SET unslt = 7 WHERE idx = 2", 30, "unslt 是 7"},
      {"number stored as text", "UPDATE zuhe SET fig2 = '2a' WHERE idx = 1", 30, "fig2 不是整数（2a）"},
      {"number above N", "UPDATE zuhe SET fig5 = 31 WHERE idx = 1", 30, "fig5 是 31，不在 1 至 30 之间"},
      {"number above a smaller N", "", 28, "fig5 是 30，不在 1 至 28 之间"},
      {"number 0", "UPDATE zuhe SET fig1 = 0 WHERE idx = 2", 30, "fig1 是 0"},
      {"missing number", "UPDATE zuhe SET fig4 = NULL WHERE idx = 2", 30, "fig4 不是整数"},
      {"repeated number", "UPDATE zuhe SET fig2 = 1 WHERE idx = 1", 30, "号码 1 出现了两次"},
      {"view in the table's place",
       "ALTER TABLE zuhe RENAME TO zuheOld; CREATE VIEW zuhe AS SELECT * FROM zuheOld", 30, "视图"},
      // Worked out again on every write of a row's marks.
      {"column computed and stored",
       "ALTER TABLE zuhe RENAME TO zuheOld; CREATE TABLE zuhe (idx INTEGER PRIMARY KEY, fig1 INTEGER, fig2 INTEGER, "
       "fig3 INTEGER, fig4 INTEGER, fig5 INTEGER, unslt INTEGER NOT NULL DEFAULT 0, "
       "pad BLOB GENERATED ALWAYS AS (zeroblob(1000 + unslt)) STORED); "
       "INSERT INTO zuhe (idx, fig1, fig2, fig3, fig4, fig5) SELECT idx, fig1, fig2, fig3, fig4, fig5 FROM zuheOld",
       30, "列“pad”带有本程序不设的计算值"},
      {"column computed on reading", "ALTER TABLE zuhe ADD COLUMN pad BLOB GENERATED ALWAYS AS (zeroblob(1000)) VIRTUAL",
       30, "列“pad”带有本程序不设的计算值"},
      // Worked out, or checked, on every write of a row's marks too.
      {"index on an expression", "CREATE INDEX pad ON zuhe((zeroblob(1000 + unslt)))", 30, "索引“pad”不是本程序建的"},
      {"constraint of the table",
       "ALTER TABLE zuhe RENAME TO zuheOld; CREATE TABLE zuhe (idx INTEGER PRIMARY KEY, fig1 INTEGER, fig2 INTEGER, "
       "fig3 INTEGER, fig4 INTEGER, fig5 INTEGER, unslt INTEGER NOT NULL DEFAULT 0, "
       "CHECK (length(hex(zeroblob(1000 + unslt))) > 0)); "
       "INSERT INTO zuhe (idx, fig1, fig2, fig3, fig4, fig5) SELECT idx, fig1, fig2, fig3, fig4, fig5 FROM zuheOld",
       30, "定义带有本程序不设的约束（CHECK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    auto db = filnum(env);
    TicketList tickets;
    for (const std::array<quint8, 5>& row : {std::array<quint8, 5>{1, 2, 3, 24, 30}, {4, 5, 6, 7, 8}})
      tickets.append(row.data());
    CombinationTable written = CombinationTable::fromTickets("zuhe", tickets);
    writeNewTable(*db, written);
    if (*c.change) db->exec(QString::fromUtf8(c.change));
    EXPECT_TRUE(CombinationTable::present(*db, "zuhe"));
    // Every reader of a combination table: the filter windows' and the prize check's.
    const std::pair<const char*, std::function<void()>> readers[] = {
        {"filter", [&] { CombinationTable::load(*db, "zuhe", c.poolSize); }},
        {"prize check", [&] { prize::loadPrizeRows(*db, "zuhe", 5, c.poolSize); }},
    };
    for (const auto& [reader, read] : readers) {
      SCOPED_TRACE(reader);
      try {
        read();
        ADD_FAILURE() << "loaded";
      } catch (const std::runtime_error& e) {
        const QString said = QString::fromUtf8(e.what());
        EXPECT_TRUE(said.contains(QStringLiteral("组合表 zuhe"))) << e.what();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << e.what();
        // Told as damage, so that the rebuild is offered as for any damaged file.
        EXPECT_TRUE(isDamageError(e)) << e.what();
      }
    }
  }
  // The same table as written loads.
  test::TestEnv env;
  auto db = filnum(env);
  TicketList tickets;
  const std::array<quint8, 5> row{1, 2, 3, 24, 30};
  tickets.append(row.data());
  CombinationTable written = CombinationTable::fromTickets("zuhe", tickets);
  writeNewTable(*db, written);
  EXPECT_EQ(CombinationTable::load(*db, "zuhe", 30).rowCount(), 1);
}

// The mode fixes how many numbers a row holds: the six-number groups without their sixth number
// column are refused by every reader, not read as five-number rows.
TEST(StoredTable, TheSixNumberTableWithoutItsSixthNumberIsRefused) {
  test::TestEnv env;
  auto db = filnum(env);
  TicketList groups;
  groups.width = 6;
  const std::array<quint8, 6> row{1, 2, 3, 4, 20, 30};
  groups.append(row.data());
  CombinationTable written = CombinationTable::fromTickets("zuhef", groups);
  writeNewTable(*db, written);
  EXPECT_EQ(CombinationTable::load(*db, "zuhef").width(), 6);
  db->exec("ALTER TABLE zuhef DROP COLUMN fig6");
  const std::pair<const char*, std::function<void()>> readers[] = {
      {"filter", [&] { CombinationTable::load(*db, "zuhef"); }},
      {"prize check", [&] { prize::loadPrizeRows(*db, "zuhef", 6); }},
  };
  for (const auto& [reader, read] : readers) {
    SCOPED_TRACE(reader);
    try {
      read();
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("组合表 zuhef 不能作为号码组合读入：缺少号码列 fig6")))
          << e.what();
    }
  }
}

// A view in a combination table's place is refused as damage, and the new listing the refusal asks
// for takes the table's place again.
TEST(StoredTable, AListingReplacesAViewInTheTablesPlace) {
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable t = fourRows();
  writeNewTable(*db, t);
  db->exec("ALTER TABLE zuhe RENAME TO zuheOld; CREATE VIEW zuhe AS SELECT * FROM zuheOld");
  CombinationTable relisted = smallTable({{21, 22, 23, 24, 25}});
  writeNewTable(*db, relisted);
  EXPECT_EQ(CombinationTable::load(*db, "zuhe").rowCount(), 1);
}

TEST(SavedSettings, TheColumnsOfCanshuAndMobanKeepTheirNamesAndOrder) {
  // Profile files written before rely on these columns, in this order.
  const QStringList expected = {
      "sh_1",     "sh_2",      "shgw_1", "shgw_2", "lsh_1",  "lsh_2",  "os_1",      "os_2",      "ds_1",    "ds_2",
      "Gwds_1",   "Gwds_2",    "1to10_1", "1to10_2", "11to20_1", "11to20_2", "21up_1", "21up_2",   "1z_1",    "1z_2",
      "2z_1",     "2z_2",      "3z_1",   "3z_2",   "4z_1",   "4z_2",   "5z_1",      "5z_2",      "zdzj_1",  "zdzj_2",
      "czzj_1",   "czzj_2",    "csq_1",  "csq_2",  "fzd_1",  "fzd_2",  "Ylc_1",     "Ylc_2",     "Xsh_1",   "Xsh_2",
      "Dsh_1",    "Dsh_2",     "Jsh_1",  "Jsh_2",  "Osh_1",  "Osh_2",  "Gwh_1",     "Gwh_2",     "Ylh_1",   "Ylh_2",
      "Tws_1",    "Tws_2",     "sh",     "shg",    "lhg",    "osg",    "dsg",       "Gwd",       "qj1",     "qj2",
      "qj3",      "1w",        "2w",     "3w",     "4w",     "5w",     "zdc",       "swc",       "csq",     "fzd",
      "Ylc",      "Xsh",       "Dsh",    "Jsh",    "Osh",    "Gwh",    "Ylh",       "Tws",       "Zdqj",    "Zdqj_1",
      "Zdqj_2",   "ZdqjNum_1", "ZdqjNum_2", "RCperct", "RCcount"};
  EXPECT_EQ(settingBoxColumns(), expected);
  test::TestEnv env;
  auto db = filnum(env);
  EXPECT_EQ(db->columns("Canshu"), QStringList({"Name", "opt36"}) + expected);
  EXPECT_EQ(db->columns("moban").mid(3, expected.size()), expected);
}

TEST(SavedSettings, RoundTripInEitherModeWithTheDefaultName) {
  EXPECT_EQ(defaultSettingName(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), "过滤设置保存于24-3-5日14.7.9秒");

  test::TestEnv env;
  auto db = filnum(env);
  FilterSettings saved = FilterSettings::initial();
  for (int k = 0; k < kConditionCount; ++k)
    saved.boxes[static_cast<size_t>(k)] = {QString::number(k), QString::number(k + 100), "7", QStringLiteral(" %1 %2 ").arg(k).arg(k + 1)};
  saved.boxes[21] = {"1", "3", "20", "10"};  // count bounds, then the upper and the lower end
  saved.givenNumbers = "3 15 27";
  saved.tolerancePercent = "20";
  saved.toleranceCount = "";
  const QString quoted = "名字 \"引号\" 'x'";
  EXPECT_FALSE(saveFilterSetting(*db, "", saved));  // a cancelled prompt saves nothing
  const qint64 rangeRow = saveFilterSetting(*db, quoted, saved).value();
  saved.queryMode = QueryMode::TopValues;
  const qint64 listRow = saveFilterSetting(*db, quoted, saved).value();
  ASSERT_NE(rangeRow, listRow);

  // A value-list setting restored in range mode selects value-list mode and fills the lists, the
  // given numbers, the count bounds and the tolerance pair; the bound boxes keep their text.
  FilterSettings s = FilterSettings::initial();
  ASSERT_TRUE(restoreFilterSetting(*db, listRow, s));
  EXPECT_EQ(s.queryMode, QueryMode::TopValues);
  EXPECT_EQ(s.boxes[0][3], " 0 1 ");
  EXPECT_EQ(s.boxes[26][3], " 26 27 ");
  EXPECT_EQ(s.boxes[5][0], "0");
  EXPECT_EQ(s.boxes[5][1], "9");
  EXPECT_EQ(s.givenNumbers, "3 15 27");
  EXPECT_EQ(s.boxes[21][0], "1");
  EXPECT_EQ(s.boxes[21][1], "3");
  EXPECT_EQ(s.boxes[21][2], "9");  // the interval ends belong to range mode
  EXPECT_EQ(s.tolerancePercent, "20");
  EXPECT_EQ(s.toleranceCount, "");  // an empty text comes back empty

  // A range setting restored in value-list mode goes back to range mode with the bounds.
  ASSERT_TRUE(restoreFilterSetting(*db, rangeRow, s));
  EXPECT_EQ(s.queryMode, QueryMode::Range);
  EXPECT_EQ(s.boxes[13][0], "13");
  EXPECT_EQ(s.boxes[13][1], "113");
  EXPECT_EQ(s.boxes[21][3], "10");  // Text66(3), the lower end
  EXPECT_EQ(s.boxes[21][2], "20");  // Text66(2), the upper end

  // Only the columns of the saving mode hold values.
  auto q = db->prepare("SELECT Name, opt36, sh_1, sh, Zdqj, Zdqj_1, ZdqjNum_1 FROM Canshu ORDER BY rowid");
  QStringList rows;
  while (q.executeStep()) {
    QStringList cells;
    for (int c = 0; c < 7; ++c) cells << (q.getColumn(c).isNull() ? "NULL" : QString::fromStdString(q.getColumn(c).getString()));
    rows << cells.join('|');
  }
  EXPECT_EQ(rows, (QStringList{quoted + "|0|0|NULL|NULL|20|1", quoted + "|1|NULL| 0 1 |3 15 27|NULL|1"}));

  EXPECT_FALSE(restoreFilterSetting(*db, 999, s));
}

TEST(SavedSettings, ARowWithoutValuesLeavesItsBoxesAsTheyAre) {
  // A six-number window's row holds a name and bounds only.
  test::TestEnv env;
  auto db = filnum(env);
  db->exec("INSERT INTO Canshu (Name, sh_1, sh_2) VALUES ('six', '40', '90')");
  FilterSettings s = FilterSettings::initial();
  s.queryMode = QueryMode::Average;
  ASSERT_TRUE(restoreFilterSetting(*db, 1, s));
  EXPECT_EQ(s.queryMode, QueryMode::Average);
  EXPECT_EQ(s.boxes[0][0], "40");
  EXPECT_EQ(s.boxes[0][1], "90");
  EXPECT_EQ(s.boxes[1][1], "9");
  EXPECT_EQ(s.tolerancePercent, "10");
}

TEST(TemplateSteps, TheIntegratedStepKeepsItsSettingsAndTheInversionsNone) {
  test::TestEnv env;
  auto db = filnum(env);
  FilterSettings s = FilterSettings::initial();
  s.queryMode = QueryMode::TopValues;
  s.boxes[0][3] = " 30 45 ";
  s.boxes[21][0] = "1";
  s.givenNumbers = "3 15";
  s.ticked[0] = s.ticked[26] = true;
  s.andLogic = false;
  s.keep = true;
  s.toleranceCount = "2";
  EXPECT_EQ(appendTemplateStep(*db, TemplateStepKind::Integrated, s), 1);
  EXPECT_EQ(appendTemplateStep(*db, TemplateStepKind::InvertAll, s), 2);
  EXPECT_EQ(templateStepCount(*db), 2);
  auto q = db->prepare("SELECT Idx, intCmdnb, opt36, sh, sh_1, Zdqj, ZdqjNum_1, RCcount, chk0, chk1, chk26, ljh, baoliu "
                       "FROM moban ORDER BY rowid");
  QStringList rows;
  while (q.executeStep()) {
    QStringList cells;
    for (int c = 0; c < q.getColumnCount(); ++c)
      cells << (q.getColumn(c).isNull() ? "NULL" : QString::fromStdString(q.getColumn(c).getString()));
    rows << cells.join('|');
  }
  EXPECT_EQ(rows, (QStringList{"1|0|1| 30 45 |NULL|3 15|1|2|1|0|1|0|1",
                               "2|2|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"}));
}

TEST(StoredTable, AWriteOntoATableAnotherWriterChangedIsRefusedAndWritesNothing) {
  // Two connections on one file, as two windows or two running copies have; both read the table,
  // then the other one changes it and this one tries to write its step.
  struct Case {
    const char* what;
    std::function<void(Database& other)> change;
    const char* table = "zuhe";  // zuhef: the six-number groups
    const char* before = nullptr;  // what another program wrote before this one read the table
  };
  std::vector<Case> cases = {
      {"relisted", [](Database& other) {
         CombinationTable relisted = smallTable({{21, 22, 23, 24, 25}, {1, 2, 3, 4, 6}});
         writeNewTable(other, relisted);
       }},
      {"filtered and written", [](Database& other) {
         StoredTable theirs(other, CombinationTable::load(other, "zuhe"));
         toggleRow(theirs.table(), 0);
         theirs.changed();
         ASSERT_TRUE(theirs.flush());
       }},
  };
  // Other programs (a SQLite shell) know nothing of the program's stamp.
  const auto outside = [](const char* sql) { return [sql](Database& other) { other.exec(QString::fromUtf8(sql)); }; };
  cases.push_back({"re-created in reverse order by another program",
                   outside("CREATE TABLE r AS SELECT * FROM zuhe; DELETE FROM zuhe;"
                           "INSERT INTO zuhe (idx, fig1, fig2, fig3, fig4, fig5) "
                           "SELECT 5 - idx, fig1, fig2, fig3, fig4, fig5 FROM r; DROP TABLE r")});
  cases.push_back({"marks set by another program", outside("UPDATE zuhe SET unslt = 1 WHERE idx IN (2, 4)")});
  cases.push_back({"half deleted by another program", outside("DELETE FROM zuhe WHERE idx > 2")});
  cases.push_back({"a number changed by another program", outside("UPDATE zuhe SET fig5 = 29 WHERE idx = 2")});
  cases.push_back({"a reason written by another program", outside("UPDATE zuhe SET Fliter = '手工' WHERE idx = 3")});
  cases.push_back({"a number string written by another program", outside("UPDATE zuhe SET Numstring = 'x' WHERE idx = 1")});
  // An older program's true is -1: a mark it sets is a change.
  cases.push_back({"a mark written as -1 by another program", outside("UPDATE zuhe SET unslt = -1 WHERE idx = 2")});
  // 5.5 reads as 5 where a whole number is asked for, and is no ticket's number.
  cases.push_back({"a number stored as 5.5 by another program", outside("UPDATE zuhe SET fig5 = 5.5 WHERE idx = 1")});
  // A reason longer than a row keeps (300 characters, 900 bytes) is read cut to its first 255
  // characters; a change within them is a change.
  cases.push_back({"a long reason changed within what a row keeps",
                   outside("UPDATE zuhe SET Fliter = substr(Fliter, 1, 199) || '乙' || substr(Fliter, 201) WHERE idx = 3"),
                   "zuhe", "UPDATE zuhe SET Fliter = replace(hex(zeroblob(300)), '00', '手') WHERE idx = 3"});
  cases.push_back({"a group's sixth number changed by another program", outside("UPDATE zuhef SET fig6 = 28 WHERE idx = 2"),
                   "zuhef"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEnv env;
    auto db = filnum(env);
    const bool six = QLatin1String(c.table) == QLatin1String("zuhef");
    CombinationTable t = six ? fourGroups() : fourRows();
    writeNewTable(*db, t);
    if (c.before) db->exec(QString::fromUtf8(c.before));
    auto other = Database::open(db->path());
    ASSERT_TRUE(other);
    StoredTable mine(*db, CombinationTable::load(*db, c.table));

    c.change(*other);
    const QStringList theirs = storedRows(*db, c.table);
    if (six) {
      toggleRow(mine.table(), 0);
    } else {
      FilterSettings s = FilterSettings::initial();
      s.boxes[0] = {"30", "60", "18", ""};
      ASSERT_TRUE(runCondition(mine.table(), 0, s, {}).ran);
    }
    mine.changed();
    EXPECT_FALSE(mine.flush());
    EXPECT_TRUE(mine.lastError().contains("不能写入")) << qPrintable(mine.lastError());
    EXPECT_TRUE(mine.pending());
    EXPECT_EQ(storedRows(*db, c.table), theirs);
  }
}

// A table read afresh (after another writer changed it) is checked against the profile's pool, as
// when it was first read: a number above N is refused, not taken as a ticket of 30.
TEST(StoredTable, ReadingAfreshKeepsTheProfilesPool) {
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable t = smallTable({{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}});
  writeNewTable(*db, t);
  StoredTable mine(*db, CombinationTable::load(*db, "zuhe", 22));
  db->exec("UPDATE zuhe SET fig5 = 25 WHERE idx = 2");
  try {
    mine.reload();
    ADD_FAILURE() << "a number above 22 was taken";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("fig5 是 25，不在 1 至 22 之间"))) << e.message().toStdString();
  }
  db->exec("UPDATE zuhe SET fig5 = 12 WHERE idx = 2");
  mine.reload();
  EXPECT_EQ(mine.table().numbers(1)[4], 12);
  EXPECT_EQ(mine.table().poolSize, 22);
}

// Writes into the same file that leave the table alone (another table listed, a setting saved by
// the program or by another program) do not stop a window from writing its steps.
TEST(StoredTable, WritesOfOtherTablesInTheFileAreNoChangeOfThisOne) {
  const struct Case {
    const char* what;
    std::function<void(Database& other)> change;
    const char* table = "zuhe";  // zuhef: the six-number groups
    const char* before = nullptr;  // what another program wrote before this one read the table
  } cases[] = {
      {"another table listed", [](Database& other) {
         CombinationTable read = smallTable({{1, 2, 3, 4, 5}}, "zuheRead");
         writeNewTable(other, read);
       }},
      {"another program's table", [](Database& other) { other.exec("CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x')"); }},
      {"prize columns of this table", [](Database& other) { other.exec("ALTER TABLE zuhe ADD COLUMN jiben INTEGER; UPDATE zuhe SET jiben = 1"); }},
      {"another table listed beside the six-number groups", [](Database& other) {
         CombinationTable read = smallTable({{1, 2, 3, 4, 5}}, "zuheRead");
         writeNewTable(other, read);
       }, "zuhef"},
      // The row keeps the reason's first 255 characters, the file all 300: still the same rows.
      {"another table listed beside a reason longer than a row keeps", [](Database& other) {
         other.exec("CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x')");
       }, "zuhe", "UPDATE zuhe SET Fliter = replace(hex(zeroblob(300)), '00', '手') WHERE idx = 3"},
      // Marks of one kind alone (the group marks, looked at last) are no table as a listing left it.
      {"another table listed beside a table whose only marks are group marks", [](Database& other) {
         CombinationTable read = smallTable({{1, 2, 3, 4, 5}}, "zuheRead");
         writeNewTable(other, read);
       }, "zuhe", "UPDATE zuhe SET Gpslt = 1 WHERE idx = 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEnv env;
    auto db = filnum(env);
    CombinationTable t = QLatin1String(c.table) == QLatin1String("zuhef") ? fourGroups() : fourRows();
    writeNewTable(*db, t);
    if (c.before) db->exec(QString::fromUtf8(c.before));
    StoredTable mine(*db, CombinationTable::load(*db, c.table));
    {
      auto other = Database::open(db->path());
      c.change(*other);
    }
    // Compared once, the rows are known to be the same under the file's counter now: later
    // checks need not read the whole table again.
    EXPECT_TRUE(mine.storedUnchanged());
    EXPECT_EQ(mine.table().fileCounter, fileChangeCounter(*db));
    toggleRow(mine.table(), 1);
    mine.changed();
    EXPECT_TRUE(mine.flush()) << qPrintable(mine.lastError());
    EXPECT_EQ(CombinationTable::load(*db, c.table).unslt, (std::vector<quint8>{0, 1, 0, 0}));
    // The next step needs no comparison of the rows, and still writes.
    toggleRow(mine.table(), 2);
    mine.changed();
    EXPECT_TRUE(mine.flush()) << qPrintable(mine.lastError());
    EXPECT_EQ(CombinationTable::load(*db, c.table).unslt, (std::vector<quint8>{0, 1, 1, 0}));
  }
}

TEST(StoredTable, AWriteBesideTheWindowTakesEveryChangeAlsoThoseMadeMeanwhile) {
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable t = fourRows();
  writeNewTable(*db, t);
  StoredTable stored(*db, std::move(t));
  QStringList failed;
  QObject::connect(&stored, &StoredTable::writeFailed, [&](const QString& why) { failed << why; });
  toggleRow(stored.table(), 0);
  stored.changed();
  stored.writeInBackground();
  // A step while the first write may still be under way.
  toggleRow(stored.table(), 3);
  stored.changed();
  EXPECT_TRUE(test::runEventsUntil([&] { return !stored.pending(); }, 3000));
  EXPECT_TRUE(failed.isEmpty());
  EXPECT_EQ(CombinationTable::load(*db, "zuhe").unslt, (std::vector<quint8>{1, 0, 0, 1}));
  // Its own writes do not count as another writer's.
  toggleRow(stored.table(), 1);
  stored.changed();
  EXPECT_TRUE(stored.flush());
  EXPECT_EQ(CombinationTable::load(*db, "zuhe").unslt, (std::vector<quint8>{1, 1, 0, 1}));
}

// A wait that ends by an exception (a handler that threw inside it) leaves the table telling its
// later write failures: the flush's own taking of the outcome does not outlive the wait.
TEST(StoredTable, AFlushWhoseWaitThrowsStillLetsTheNextWriteFailureBeTold) {
  test::TestEnv env;
  test::TriggersAllowed triggers;  // the write is refused through one
  auto db = filnum(env);
  CombinationTable t = fourRows();
  writeNewTable(*db, t);
  StoredTable stored(*db, std::move(t));
  QStringList failed;
  QObject::connect(&stored, &StoredTable::writeFailed, [&](const QString& why) { failed << why; });
  stored.setWait([](StoreWorker& worker, quint64 job) {
    worker.waitFor(job);
    throw std::logic_error("a handler failed inside the wait");
  });
  toggleRow(stored.table(), 0);
  stored.changed();
  stored.writeInBackground();
  toggleRow(stored.table(), 1);
  stored.changed();
  EXPECT_THROW(stored.flush(), std::logic_error);
  stored.setWait([](StoreWorker& worker, quint64 job) { worker.waitFor(job); });
  db->exec("CREATE TRIGGER refuse BEFORE UPDATE ON zuhe BEGIN SELECT RAISE(ABORT, 'no'); END");
  stored.writeInBackground();
  test::runEventsUntil([&] { return !failed.isEmpty(); }, 5000);
  EXPECT_EQ(failed.size(), 1);
}

// Each write hands over the rows that differ from what the table holds after the writes before it:
// a row taken out and put back again is written both times, a row that did not change is not
// written at all, and a write that failed leaves its rows to the next.
TEST(StoredTable, EachWriteTakesTheRowsThatDifferFromTheTableAfterTheWritesBeforeIt) {
  test::TriggersAllowed triggers;  // the write is refused through one
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable t = fourRows();
  writeNewTable(*db, t);
  db->exec("CREATE TABLE written (idx INTEGER)");
  db->exec("CREATE TRIGGER note AFTER UPDATE ON zuhe BEGIN INSERT INTO written VALUES (NEW.idx); END");
  auto writtenRows = [&db] {
    QStringList rows;
    auto q = db->prepare("SELECT idx FROM written ORDER BY rowid");
    while (q.executeStep()) rows << QString::number(q.getColumn(0).getInt());
    db->exec("DELETE FROM written");
    return rows.join(' ');
  };
  StoredTable stored(*db, CombinationTable::load(*db, "zuhe"));
  struct Round {
    const char* what;
    std::function<void(CombinationTable&)> change;
    bool refused;  // the database refuses the write
    QString rows;  // the rows updated (by idx), in row order
    std::vector<quint8> unslt;  // as the table holds them afterwards
  };
  const Round rounds[] = {
      {"row 2 out", [](CombinationTable& c) { toggleRow(c, 1); }, false, "2", {0, 1, 0, 0}},
      {"row 2 back", [](CombinationTable& c) { toggleRow(c, 1); }, false, "2", {0, 0, 0, 0}},
      {"row 4 out, refused", [](CombinationTable& c) { toggleRow(c, 3); }, true, "", {0, 0, 0, 0}},
      // Row 2 is written too: the refused step changed its undo copy.
      {"row 3 out", [](CombinationTable& c) { toggleRow(c, 2); }, false, "2 3 4", {0, 0, 1, 1}},
      {"row 3 back", [](CombinationTable& c) { toggleRow(c, 2); }, false, "3", {0, 0, 0, 1}},
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.what);
    if (r.refused) db->exec("CREATE TRIGGER refuse BEFORE UPDATE ON zuhe BEGIN SELECT RAISE(ABORT, 'no'); END");
    r.change(stored.table());
    stored.changed();
    EXPECT_EQ(stored.flush(), !r.refused);
    if (r.refused) db->exec("DROP TRIGGER refuse");
    EXPECT_EQ(writtenRows(), r.rows);
    EXPECT_EQ(CombinationTable::load(*db, "zuhe").unslt, r.unslt);
  }
  EXPECT_TRUE(stored.storedUnchanged());
}

// The window's wait for a write ends with that write handed over, not with an earlier one of the
// same window handed over inside it.
TEST(StoredTable, TheWindowsWaitEndsWithItsOwnWriteNotAnEarlierOneOfTheSameWindow) {
  test::TestEnv env;
  auto db = filnum(env);
  auto worker = StoreWorker::of(db->path());
  QObject window;
  std::vector<int> handled;
  worker->post([](Database&) {}, &window, [&handled](const std::optional<JobFailure>&) { handled.push_back(1); });
  const quint64 second = worker->post([](Database&) { QThread::msleep(50); }, &window,
                                      [&handled](const std::optional<JobFailure>&) { handled.push_back(2); });
  waitForStoreJob(*worker, second, nullptr, QStringLiteral("正在写入"), QStringLiteral("测试"));
  EXPECT_TRUE(worker->delivered(second));
  EXPECT_EQ(handled, (std::vector<int>{1, 2}));
}

namespace {

// A prompter that only counts the counted progress it was asked to show.
class CountingPrompter final : public Prompter {
 public:
  int shown = 0;
  BusyToken countedProgress(const QString&, const QString&, const QString&, const WorkCount&) override {
    ++shown;
    return {};
  }
  QString input(const QString&, const QString&, const QString&, bool) override { return {}; }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&) override { return {}; }

 protected:
  MsgAnswer showMessage(const QString&, const QString&, MsgIcon, MsgButtons) override { return MsgAnswer::Cancel; }
};

}  // namespace

// A wait of the window ends with its job's outcome, whatever else ends an event loop: an exit of
// the application ends every loop of the thread (and keeps new ones from starting) and used to end
// the wait with the job still running. A counted wait whose job ends within the quiet time shows
// no progress, and one whose job is still running after it shows it once.
TEST(StoredTable, TheWindowsWaitEndsWithItsJobAndShowsProgressOnlyForLongWork) {
  enum class Case { ExitInside, ExitBefore, ShortCounted, LongCounted };
  for (const Case c : {Case::ExitInside, Case::ExitBefore, Case::ShortCounted, Case::LongCounted}) {
    SCOPED_TRACE(int(c));
    test::TestEnv env;
    auto db = filnum(env);
    auto worker = StoreWorker::of(db->path());
    CountingPrompter prompter;
    auto release = std::make_shared<std::atomic<bool>>(c == Case::ShortCounted);
    const quint64 job = worker->post(StoreWorker::Task([release] {
      while (!*release) QThread::msleep(1);
    }));
    if (c == Case::ExitBefore) {
      QCoreApplication::exit(0);
      QTimer::singleShot(0, [release] { *release = true; });
    } else if (c == Case::ExitInside) {
      QTimer::singleShot(0, [release] {
        QCoreApplication::exit(0);
        QTimer::singleShot(0, [release] { *release = true; });
      });
    }
    if (c == Case::ShortCounted || c == Case::LongCounted) {
      std::atomic<qsizetype> done{0};
      std::atomic<bool> cancel{false};
      // The long job ends once its progress was shown.
      QTimer watch;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        if (prompter.shown > 0) *release = true;
      });
      watch.start(5);
      waitForCountedStoreJob(*worker, job, prompter, QStringLiteral("正在导出"), QStringLiteral("测试"),
                             QStringLiteral("progress"), {1, &done, &cancel});
      EXPECT_EQ(prompter.shown, c == Case::LongCounted ? 1 : 0);
    } else {
      waitForStoreJob(*worker, job, nullptr, QStringLiteral("正在写入"), QStringLiteral("测试"));
      EXPECT_TRUE(*release);
      // What the exit asked for is done: the application's loop ends at once, and starts afresh.
      QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
      QCoreApplication::exec();
    }
    *release = true;
    EXPECT_TRUE(worker->delivered(job));
    worker->waitFor(worker->lastPosted());
  }
}

TEST(StoredTable, EveryTableOfAFileIsWrittenByItsOneWorkerWhoseOutcomeArrivesThroughTheEventLoop) {
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable five = fourRows();
  writeNewTable(*db, five);
  CombinationTable read = smallTable({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}, "zuheRead");
  writeNewTable(*db, read);
  StoredTable a(*db, std::move(five));
  StoredTable b(*db, std::move(read));
  ASSERT_TRUE(a.worker());
  EXPECT_EQ(a.worker(), b.worker()) << "one worker, one write connection for the file";
  toggleRow(a.table(), 2);
  a.changed();
  toggleRow(b.table(), 1);
  b.changed();
  a.writeInBackground();
  b.writeInBackground();
  const quint64 last = b.writeUnderWay();
  ASSERT_NE(last, 0u);
  // The rows are written on the worker; what came of it is taken only by the window's events.
  QElapsedTimer clock;
  clock.start();
  while (CombinationTable::load(*db, "zuheRead").unslt[1] == 0) {
    ASSERT_LT(clock.elapsed(), test::boundMs(3000));
    QThread::msleep(5);
  }
  EXPECT_TRUE(a.pending() && b.pending()) << "no outcome is taken outside the event loop";
  EXPECT_TRUE(test::runEventsUntil([&] { return !a.pending() && !b.pending(); }, 3000));
  EXPECT_EQ(CombinationTable::load(*db, "zuhe").unslt, (std::vector<quint8>{0, 0, 1, 0}));
  EXPECT_EQ(CombinationTable::load(*db, "zuheRead").unslt, (std::vector<quint8>{0, 1}));
}

// The worker's writes are this window's own, also while their outcome is still on its way back;
// a change by another program after them is still seen.
TEST(StoredTable, WritesOnTheWorkerAreTheWindowsOwnAndAnOutsideChangeAfterThemIsSeen) {
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable t = fourRows();
  writeNewTable(*db, t);
  StoredTable stored(*db, CombinationTable::load(*db, "zuhe"));
  ASSERT_TRUE(stored.worker());
  toggleRow(stored.table(), 0);
  stored.changed();
  stored.writeInBackground();
  // Committed on the worker, its outcome not yet taken by the window's events.
  QElapsedTimer clock;
  clock.start();
  while (CombinationTable::load(*db, "zuhe").unslt[0] == 0) {
    ASSERT_LT(clock.elapsed(), test::boundMs(3000));
    QThread::msleep(5);
  }
  EXPECT_TRUE(stored.storedUnchanged());
  EXPECT_FALSE(stored.pending());
  {
    auto other = Database::open(db->path());
    other->exec("UPDATE zuhe SET unslt = 1 WHERE idx = 3");
  }
  EXPECT_FALSE(stored.storedUnchanged());
  toggleRow(stored.table(), 1);
  stored.changed();
  EXPECT_FALSE(stored.flush());
  EXPECT_EQ(CombinationTable::load(*db, "zuhe").unslt, (std::vector<quint8>{1, 0, 1, 0}));
}

TEST(Workspace, ClosingTheProfileWritesEveryDocumentBeforeItsDatabaseCloses) {
  test::TriggersAllowed triggers;  // the write is refused through one
  for (const bool refused : {false, true}) {
    test::TestEnv env;
    const QString path = filnum(env)->path();
    Session session;
    (void)session.setDbFilnum(Database::open(path));
    test::writeBeside(*session.dbFilnum(), [&](Database& db) {
      CombinationTable t = fourRows();
      writeNewTable(db, t);
      if (refused) db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON zuhe BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    });
    FilterDocument* doc = session.workspace()->open("zuhe");
    ASSERT_TRUE(doc);
    doc->toggle(2);  // not yet written: the delay has not passed
    const QStringList lost = session.closeProfile();
    EXPECT_EQ(session.workspace(), nullptr);
    auto back = Database::open(path);
    const CombinationTable stored = CombinationTable::load(*back, "zuhe");
    if (refused) {
      ASSERT_EQ(lost.size(), 1);
      EXPECT_TRUE(lost[0].contains("zuhe") && lost[0].contains(QStringLiteral("不符合数据库表的约束")));
      EXPECT_EQ(stored.unslt, (std::vector<quint8>{0, 0, 0, 0}));
    } else {
      EXPECT_TRUE(lost.isEmpty());
      EXPECT_EQ(stored.unslt, (std::vector<quint8>{0, 0, 1, 0}));
    }
  }
}

TEST(Workspace, AListOverADocumentFollowsItsStepsAndListsNothingOnceItCloses) {
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable t = fourRows();
  writeNewTable(*db, t);
  auto ws = std::make_unique<Workspace>(*db);
  FilterDocument* doc = ws->open("zuhe");
  ASSERT_TRUE(doc);
  CombinationListModel list(doc);
  list.showRemaining();
  EXPECT_EQ(list.rowCount(), 4);
  FilterSettings s = FilterSettings::initial();
  s.boxes[0] = {"30", "60", "18", ""};
  doc->apply([&](CombinationTable& rows) { return runCondition(rows, 0, s, {}); });
  EXPECT_EQ(list.rowCount(), 2);  // relisted by the document's announcement
  EXPECT_EQ(list.headerData(6, Qt::Horizontal).toString(), "各位数和");
  // Opening the table again gives the same document, with its rows as they are.
  EXPECT_EQ(ws->open("ZUHE"), doc);
  EXPECT_EQ(ws->open(TableId::Zuhe), doc);
  EXPECT_EQ(ws->document(TableId::Zuhe), doc);
  EXPECT_EQ(ws->document(TableId::ZuheRote), nullptr);
  EXPECT_EQ(ws->open("zuheX"), nullptr);
  // Each mode on the table keeps its own super-filter parameters.
  doc->superFilterParams(ModeId::GAganMb) = SuperFilterParams::of({3});
  EXPECT_EQ(doc->superFilterParams(ModeId::GAganMb).entered(), std::vector<int>{3});
  EXPECT_TRUE(doc->superFilterParams(ModeId::GAgan).entered().empty());
  ws.reset();
  EXPECT_EQ(list.rowCount(), 0);
  EXPECT_EQ(list.headerData(0, Qt::Horizontal).toString(), "号码索引");
  EXPECT_FALSE(list.data(list.index(0, 0)).isValid());
}

TEST(Workspace, OpeningATableAnotherWriterRewroteTakesItAfresh) {
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable t = fourRows();
  writeNewTable(*db, t);
  Workspace ws(*db);
  FilterDocument* doc = ws.open("zuhe");
  ASSERT_TRUE(doc);
  CombinationTable relisted = smallTable({{21, 22, 23, 24, 25}});
  writeNewTable(*db, relisted);
  EXPECT_EQ(ws.open("zuhe"), doc);
  EXPECT_EQ(doc->table().rowCount(), 1);
  db->dropTableIfExists("zuhe");
  EXPECT_EQ(ws.open("zuhe"), nullptr);
  EXPECT_EQ(ws.document("zuhe"), nullptr);
}

// Another program deletes half the rows while a document holds the table: the recall shows what
// the table holds, not the rows that are gone. Where the document still had unwritten steps, they
// are neither written over the changed table nor dropped without the player's answer: the open
// fails and the document keeps them until they are discarded.
TEST(Workspace, OpeningATableAnotherProgramChangedTakesItAfreshButKeepsUnwrittenSteps) {
  for (const bool unwritten : {false, true}) {
    SCOPED_TRACE(unwritten);
    test::TestEnv env;
    auto db = filnum(env);
    CombinationTable t = fourRows();
    writeNewTable(*db, t);
    Workspace ws(*db);
    FilterDocument* doc = ws.open("zuhe");
    ASSERT_TRUE(doc);
    if (unwritten) doc->toggle(0);
    {
      auto other = Database::open(db->path());
      other->exec("DELETE FROM zuhe WHERE idx > 2");
    }
    if (!unwritten) {
      EXPECT_EQ(ws.open("zuhe"), doc);
      EXPECT_EQ(doc->table().rowCount(), 2);
      continue;
    }
    try {
      ws.open("zuhe");
      ADD_FAILURE() << "opened over unwritten steps";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.retryCannotHelp());
      EXPECT_TRUE(e.message().contains(QStringLiteral("不能写入"))) << e.message().toStdString();
    }
    EXPECT_TRUE(doc->pending());
    EXPECT_EQ(doc->table().rowCount(), 4);
    EXPECT_EQ(doc->table().unslt[0], 1);
    EXPECT_EQ(storedRows(*db, "zuhe").size(), 2);
    ws.discard(TableId::Zuhe);
    EXPECT_EQ(ws.open("zuhe"), doc);
    EXPECT_EQ(doc->table().rowCount(), 2);
    EXPECT_FALSE(doc->pending());
  }
}
