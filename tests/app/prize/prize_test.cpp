/*
 * A prize check is followed here from its rules to its report. Ticket rows and a five-number draw
 * go through checkPrizes with a set of rules, and the matches, levels and money it returns feed
 * the column writer, the sorting and the text report. Tests that touch settings, databases or
 * report folders build a TestEnv first and ask for paths after it. Rows are mostly made in memory;
 * the tests of writing put them into a real table and load them back, because the writer compares
 * the table with what was loaded. Expected amounts, rank names and report lines are written out by
 * hand, so a changed default shows up as a failure.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <limits>

#include "app/AppSettings.h"
#include "app/ProfileTemplates.h"
#include "PrizeFixture.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "store/SettingsStore.h"
#include "engine/generation/Combinations.h"
#include "engine/prize/PrizeCheck.h"
#include "engine/prize/PrizeReport.h"
#include "engine/prize/PrizeRules.h"
#include "support/TestEnv.h"
#include "support/Timing.h"
#include "domain/OutsideText.h"

using namespace velmora;
using namespace velmora::prize;
using test::ComboRow;

namespace {

// Not ASCII, so the settings and report folder calls that take a profile are handed Chinese text.
const QString kProfile = QStringLiteral("楚天");
// The prize rules as the program reads and stores them.
AppSettings theSettings;

// toStdString gives UTF-8, so a result compares directly with the Chinese literals and a failed
// expectation prints readable text.
std::string s(const QString& text) { return text.toStdString(); }

// The order of the numbers matters: under rules with a special number the fifth one is the special
// number, so {3, 7, 12, 21, 30} has 30 as special.
Draw drawOf(std::array<int, 5> numbers, qint64 issue = 2004057) { return Draw{issue, numbers}; }

// Runs a check wholly in memory, taking the filtered marks from the rows themselves; no TestEnv or
// database is needed.
PrizeCheck checkRows(const std::vector<ComboRow>& rows, const Draw& draw, const PrizeRules& rules) {
  return checkPrizes(prizeRowsFromTickets("zuhe", test::ticketsOf(rows), test::filteredFlags(rows)), draw, rules);
}

// The templates must exist before the open, and the caller's TestEnv before both, as it provides
// the data directory. Declare the returned database after the TestEnv, so that it is closed before
// the environment goes away.
std::unique_ptr<Database> filnum(const test::TestEnv& env) {
  templates::ensureTemplates();
  return Database::open(env.dataDir() + "/" + templates::kFilnum);
}

// With nothing stored, both game kinds must still give complete rules: four levels without a
// special number, eight with one.
TEST(PrizeRules, AFreshProfileReadsTheOneSetOfDefaults) {
  test::TestEnv env;
  struct Expected {
    int matched, special;
    qint32 amount;
    const char* rank;
  };
  // A special of -1 marks a level that does not look at a special number; 1 and 0 in the next
  // table ask for a hit and for a miss.
  const std::vector<Expected> plain = {{5, -1, 5000, "1等"}, {4, -1, 50, "2等"}, {3, -1, 5, "3等"}, {2, -1, 0, "4等"}};
  // Here matched counts the four basic numbers only, so it ends at 4, and each count comes twice:
  // with the special number first, then without it.
  const std::vector<Expected> special = {{4, 1, 5000, "1等"}, {4, 0, 500, "2等"}, {3, 1, 50, "3等"}, {3, 0, 5, "4等"},
                                         {2, 1, 2, "5等"},    {2, 0, 2, "6等"},   {1, 1, 2, "7等"},  {1, 0, 2, "8等"}};
  for (bool game : {false, true}) {
    const PrizeRules rules = theSettings.prizeRules(kProfile, game);
    const auto& want = game ? special : plain;
    ASSERT_EQ(rules.levelCount(), int(want.size()));
    for (int k = 1; k <= rules.levelCount(); ++k) {
      // Levels are numbered from 1 and the vector from 0, so level 3 is compared with want[2].
      const Expected& e = want[size_t(k - 1)];
      EXPECT_EQ(rules.level(k).matched, e.matched) << game << k;
      EXPECT_EQ(rules.level(k).special, e.special) << game << k;
      EXPECT_EQ(rules.level(k).amount, e.amount) << game << k;
      EXPECT_EQ(s(rules.level(k).rank), e.rank) << game << k;
    }
  }
  // Reading wrote nothing back.
  EXPECT_FALSE(QFileInfo::exists(SettingsStore::fileFor(AppSettings::prizeRulesApp(kProfile))));
}

// Covers the way from the setters through the stored text back to the rules, including text that
// cannot be used and falls back to the default.
TEST(PrizeRules, StoredChoicesReadBackAndKeepTheLevelsSpecialFlag) {
  test::TestEnv env;
  // Levels 3 and 4 of the special game both ask for three basic numbers by default. Raising both
  // to four leaves only the special flag to tell them apart, which shows that setting a count does
  // not touch the flag.
  theSettings.setPrizeCount(kProfile, true, 3, 4);
  theSettings.setPrizeCount(kProfile, true, 4, 4);
  // Choosing no rank must be stored as an empty entry and not by leaving the entry out, since a
  // missing entry would bring back the default name.
  theSettings.setPrizeRank(kProfile, 2, kNoRank);
  theSettings.setPrizeRank(kProfile, 1, QStringLiteral("特等"));
  const QString app = AppSettings::prizeRulesApp(kProfile);
  // Sections named prizep and the level belong to the game with a special number, those named
  // prize and the level to the other; key "0" holds the count.
  EXPECT_EQ(s(SettingsStore::get(app, "prizep3", "0")), "4");
  EXPECT_EQ(s(SettingsStore::get(app, "Prizerank", "2", "missing")), "");

  const PrizeRules special = theSettings.prizeRules(kProfile, true);
  EXPECT_EQ(special.level(3).matched, 4);
  EXPECT_EQ(special.level(3).special, 1);
  EXPECT_EQ(special.level(4).matched, 4);
  EXPECT_EQ(special.level(4).special, 0);
  EXPECT_EQ(s(special.level(2).rank), "");  // "无奖": empty, not the default name
  // The rank names are shared by both game kinds; the counts are not.
  const PrizeRules plain = theSettings.prizeRules(kProfile, false);
  EXPECT_EQ(s(plain.level(1).rank), "特等");
  EXPECT_EQ(s(plain.level(2).rank), "");
  // Still the default 3, although level 3 of the special game was set to 4 above.
  EXPECT_EQ(plain.level(3).matched, 3);

  // A value that is not a whole number (or out of range) reads as its default.
  SettingsStore::set(app, "prize1", "0", "five");
  // Each bad value falls back by itself: "five" gives level 1 its count of 5, "12.5" gives level 2
  // its 50, and "-4" gives level 3 its 5.
  SettingsStore::set(app, "prize2", "Money", "12.5");
  SettingsStore::set(app, "prize3", "Money", "-4");
  const PrizeRules odd = theSettings.prizeRules(kProfile, false);
  EXPECT_EQ(odd.level(1).matched, 5);
  EXPECT_EQ(odd.level(2).amount, 50);
  EXPECT_EQ(odd.level(3).amount, 5);
}

// An empty optional means the text is refused. Surrounding blanks and leading zeros are accepted,
// while inner blanks, signs (even a plus), exponents and an eighth digit are not.
TEST(PrizeRules, AmountsAreWholeNumbersUpToSevenDigitsWithoutPadding) {
  struct Case {
    const char* text;
    std::optional<qint32> value;
  } cases[] = {{"50", 50},     {"0000050", 50}, {" 7 ", 7},          {"0", 0},           {"9999999", 9999999},
               {"", {}},       {"   ", {}},     {"10000000", {}},    {"-1", {}},         {"5a", {}},
               {"5 0", {}},    {"1e3", {}},     {"５０", {}},         {"+5", {}}};
  // The cases hold UTF-8 because one is written in full-width digits, which must be refused
  // although they are digits to Unicode.
  for (const Case& c : cases) EXPECT_EQ(parseAmount(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Checking must be finished before storing starts; otherwise a wrong third box would leave the
// first two amounts changed and the rest old.
TEST(PrizeRules, AmountsAreAllCheckedBeforeAnyIsStored) {
  test::TestEnv env;
  const QString app = AppSettings::prizeRulesApp(kProfile);
  // Receives the number of the first wrong box, counted from 1; 0 after a call that stored the
  // amounts.
  int bad = -1;
  const QString error = theSettings.setPrizeAmounts(kProfile, true, {"100", "200", "", "400", "0", "0", "0", "0"}, &bad);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(bad, 3);
  EXPECT_TRUE(SettingsStore::sections(app).isEmpty()) << "nothing may be stored when one box is wrong";

  EXPECT_TRUE(theSettings.setPrizeAmounts(kProfile, true, {"0000050", "9999999", "0", "1", "2", "3", "4", "5"}, &bad).isEmpty());
  EXPECT_EQ(bad, 0);
  // The parsed number is stored and not the typed text, so "0000050" is written as "50".
  EXPECT_EQ(s(SettingsStore::get(app, "prizep1", "Money")), "50");
  EXPECT_EQ(s(SettingsStore::get(app, "prizep2", "Money")), "9999999");
  EXPECT_EQ(s(SettingsStore::get(app, "prizep8", "Money")), "5");
  EXPECT_EQ(theSettings.prizeRules(kProfile, true).level(6).amount, 3);
  // The amounts of the special game must not create a section for the game without one.
  EXPECT_FALSE(SettingsStore::sections(app).contains("prize1"));
}

// A name used once stands alone, a repeated name gets its level number added, and a level without
// a name is called by its number only.
TEST(PrizeRules, LabelsTellLevelsApartWhenNamesRepeatOrAreMissing) {
  PrizeRules rules = defaultRules(false);
  // The levels vector starts at 0 while levelLabel counts from 1: levels[1] is level 2, which now
  // carries the name of level 1.
  rules.levels[1].rank = "1等";
  rules.levels[3].rank = "";
  EXPECT_EQ(s(levelLabel(rules, 1)), "1等(第1级)");
  EXPECT_EQ(s(levelLabel(rules, 2)), "1等(第2级)");
  EXPECT_EQ(s(levelLabel(rules, 3)), "3等");
  EXPECT_EQ(s(levelLabel(rules, 4)), "第4级");
}

// A ticket with the result expected of it. jiben counts the matched basic numbers, tebie is 1 when
// the special number was hit, and level 0 means that no level was reached. Without a special
// number jiben runs up to 5 and tebie is 0.
struct LevelCase {
  std::vector<int> numbers;  // in stored order
  int jiben, tebie, level;
  qint32 amount;
};

// All five drawn numbers count alike here, and the order stored in a ticket must not change its
// level.
TEST(PrizeCheck, LevelsOfAGameWithoutSpecialNumber) {
  const Draw draw = drawOf({3, 7, 12, 21, 30});
  const std::vector<LevelCase> cases = {
      {{3, 7, 12, 21, 30}, 5, 0, 1, 5000}, {{3, 7, 12, 21, 29}, 4, 0, 2, 50}, {{3, 7, 12, 1, 2}, 3, 0, 3, 5},
      {{3, 7, 1, 2, 4}, 2, 0, 4, 0},       {{3, 1, 2, 4, 5}, 1, 0, 0, 0},     {{1, 2, 4, 5, 6}, 0, 0, 0, 0},
      {{30, 21, 12, 7, 3}, 5, 0, 1, 5000},  // a ticket stored in another order matches as a set
      {{29, 3, 21, 7, 12}, 4, 0, 2, 50}};
  std::vector<ComboRow> rows;
  // Only the numbers are given, so the rows count as bought and not as filtered.
  for (const LevelCase& c : cases) rows.push_back({c.numbers});
  const PrizeRules rules = defaultRules(false);
  const PrizeCheck check = checkRows(rows, draw, rules);
  // Added up from the amounts in the cases and not from the rules: 5000 + 50 + 5 + 0 + 0 + 0 +
  // 5000 + 50 = 10105.
  qint64 income = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(check.jiben[i], cases[i].jiben) << i;
    EXPECT_EQ(check.level[i], cases[i].level) << i;
    income += cases[i].amount;
  }
  EXPECT_EQ(check.bought, qint64(cases.size()));
  // A bought row costs 2, so the eight rows cost 16 whether they win or not.
  EXPECT_EQ(check.spent, 2 * qint64(cases.size()));
  EXPECT_EQ(check.income, income);
  EXPECT_EQ(check.boughtWins[1], 2);
  EXPECT_EQ(check.boughtWins[2], 2);
  // Index 0 counts the bought rows that reached no level, here those with one match and with none.
  // The row with two matches is not among them: it wins level 4, which happens to pay 0.
  EXPECT_EQ(check.boughtWins[0], 2);
}

// A ticket may hold the special number at any place. {3, 7, 12, 29, 30} matches three basic
// numbers and 30, which is level 3 and pays 50, while {1, 2, 4, 5, 30} hits only the special
// number, for which no default level exists.
TEST(PrizeCheck, LevelsOfAGameWithSpecialNumber) {
  const Draw draw = drawOf({3, 7, 12, 21, 30});  // basic 3 7 12 21, special 30
  const std::vector<LevelCase> cases = {
      {{3, 7, 12, 21, 30}, 4, 1, 1, 5000}, {{3, 7, 12, 21, 29}, 4, 0, 2, 500}, {{3, 7, 12, 29, 30}, 3, 1, 3, 50},
      {{3, 7, 12, 28, 29}, 3, 0, 4, 5},    {{3, 7, 1, 2, 30}, 2, 1, 5, 2},      {{3, 7, 1, 2, 4}, 2, 0, 6, 2},
      {{3, 1, 2, 4, 30}, 1, 1, 7, 2},      {{3, 1, 2, 4, 5}, 1, 0, 8, 2},       {{1, 2, 4, 5, 30}, 0, 1, 0, 0},
      {{1, 2, 4, 5, 6}, 0, 0, 0, 0},       {{30, 21, 3, 12, 7}, 4, 1, 1, 5000}};
  std::vector<ComboRow> rows;
  for (const LevelCase& c : cases) rows.push_back({c.numbers});
  const PrizeCheck check = checkRows(rows, draw, defaultRules(true));
  qint64 income = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(check.jiben[i], cases[i].jiben) << i;
    EXPECT_EQ(check.tebie[i], cases[i].tebie) << i;
    EXPECT_EQ(check.level[i], cases[i].level) << i;
    income += cases[i].amount;
  }
  // 5000 + 500 + 50 + 5 + 4 * 2 + 5000 = 10563; the last two cases without a level add nothing.
  EXPECT_EQ(check.income, income);
}

// Rank names can repeat or be empty, so wins must be counted by level number. Counting by name
// would merge levels 1 and 3 here and lose level 2.
TEST(PrizeCheck, CountsByLevelNotByName) {
  const Draw draw = drawOf({3, 7, 12, 21, 30});
  PrizeRules rules = defaultRules(false);
  rules.levels[0].rank = "大奖";  // levels 1 and 3 share a name, level 2 has none
  rules.levels[2].rank = "大奖";
  rules.levels[1].rank = "";
  rules.levels[3].matched = 3;  // level 4 asks what level 3 asks: level 3 wins
  rules.levels[3].amount = 999;
  // By matches the rows have 5, 4, 4, 3, 3 and 2; the fifth is the filtered one.
  const std::vector<ComboRow> rows = {{{3, 7, 12, 21, 30}},       {{3, 7, 12, 21, 1}},       {{3, 7, 12, 21, 2}},
                                      {{3, 7, 12, 1, 2}},         {{3, 7, 12, 1, 2}, true},  {{3, 7, 1, 2, 4}}};
  const PrizeCheck check = checkRows(rows, draw, rules);
  EXPECT_EQ(check.boughtWins[1], 1);
  EXPECT_EQ(check.boughtWins[2], 2);
  EXPECT_EQ(check.boughtWins[3], 1);
  // Levels are tried from the first on, so a row with three matches stops at level 3 and the 999
  // of level 4 is not paid.
  EXPECT_EQ(check.boughtWins[4], 0);
  // Winners among the filtered rows are counted apart, which tells what the filter cost without
  // changing income.
  EXPECT_EQ(check.filteredWins[3], 1);
  EXPECT_EQ(check.level[5], 0);  // two matches: no level asks for two any more
  // The nameless level still pays; filtered rows neither cost nor pay.
  EXPECT_EQ(check.income, 5000 + 2 * 50 + 5);
  EXPECT_EQ(check.bought, 5);
  EXPECT_EQ(check.filtered, 1);
  EXPECT_EQ(check.spent, 10);
  EXPECT_EQ(check.profit(), 5105 - 10);
}

// Lists every choice of five out of thirty, C(30,5) = 142506 rows, with each level paying the
// greatest amount allowed.
TEST(PrizeCheck, MoneyOfTheLargestTableNeedsSixtyFourBits) {
  std::vector<int> thirty;
  for (int n = 1; n <= 30; ++n) thirty.push_back(n);
  const TicketList all = listCombinations(thirty, 30).tickets;
  ASSERT_EQ(all.size(), 142506u);
  PrizeRules rules = defaultRules(false);
  for (PrizeLevel& l : rules.levels) l.amount = kMaxAmount;
  // An empty list of marks means that no row is filtered, so the whole table counts as bought and
  // costs 285012.
  const PrizeCheck check = checkPrizes(prizeRowsFromTickets("zuhe", all, {}), drawOf({3, 7, 12, 21, 30}), rules);
  // Rows holding 2..5 of the five drawn numbers: C(5,k)·C(25,5-k).
  const qint64 winners = 10 * 2300 + 10 * 300 + 5 * 25 + 1;
  // C(25,3) = 2300, C(25,2) = 300 and C(25,1) = 25, so the sum is 23000 + 3000 + 125 + 1 = 26126
  // winners. One match or none wins nothing under the default counts.
  EXPECT_EQ(check.boughtWins[1] + check.boughtWins[2] + check.boughtWins[3] + check.boughtWins[4], winners);
  EXPECT_EQ(check.income, winners * kMaxAmount);
  EXPECT_GT(check.income, std::numeric_limits<qint32>::max());
  EXPECT_EQ(check.spent, 2 * 142506);
}

// An empty history gives an empty optional and not a draw of zeros, which a check could otherwise
// take for a real result.
TEST(PrizeCheck, NoDrawWhenTheHistoryIsEmpty) {
  EXPECT_FALSE(newestDraw(FigHistory{}).has_value());
  const auto draw = newestDraw(test::historyWithNewest(2004057, {3, 7, 12, 21, 30}));
  ASSERT_TRUE(draw.has_value());
  EXPECT_EQ(draw->issue, 2004057);
  EXPECT_EQ(draw->numbers, (std::array<int, 5>{3, 7, 12, 21, 30}));
}

// One row of the prize columns as stored. The optionals keep NULL apart from 0 and from empty
// text, which matters because a row without a level must hold NULL in jiang and jing.
struct StoredPrize {
  int jiben;
  std::optional<int> tebie;
  std::optional<std::string> jiang;
  std::optional<int> jing;
  bool operator==(const StoredPrize&) const = default;
};

// Without tebie a literal NULL is selected in its place, so the later columns keep their positions
// and the reading below needs no second form. Ordering by idx makes the result line up with the
// rows as they were written.
std::vector<StoredPrize> storedPrizes(Database& db, const QString& table, bool withTebie) {
  std::vector<StoredPrize> out;
  Statement q = db.prepare(QStringLiteral("SELECT jiben, %1, jiang, jing FROM %2 ORDER BY idx")
                                       .arg(withTebie ? "tebie" : "NULL", quoteIdentifier(table)));
  while (q.executeStep()) {
    StoredPrize p{q.getColumn(0).getInt(), {}, {}, {}};
    if (!q.getColumn(1).isNull()) p.tebie = q.getColumn(1).getInt();
    if (!q.getColumn(2).isNull()) p.jiang = q.getColumn(2).getString();
    if (!q.getColumn(3).isNull()) p.jing = q.getColumn(3).getInt();
    out.push_back(p);
  }
  return out;
}

// Goes the whole way from table to loaded rows, check and written columns, then checks again to
// show that a later write replaces the earlier results.
TEST(PrizeCheck, PrizeColumnsAreWrittenIntoTheTable) {
  test::TestEnv env;
  auto db = filnum(env);
  // The first row is stored out of order on purpose: display must keep 21 first, yet it matches as
  // a set. The marks and reasons alternate so that a shift by one row would be noticed.
  const std::vector<ComboRow> rows = {{{21, 3, 30, 12, 7}, false, ""},
                                      {{3, 7, 12, 29, 30}, true, "和值"},
                                      {{1, 2, 4, 5, 30}, false, ""},
                                      {{1, 2, 4, 5, 6}, true, "跨度"}};
  test::writeComboTable(*db, "zuheRead", rows);
  const PrizeRows loaded = loadPrizeRows(*db, "zuheRead");
  ASSERT_EQ(loaded.size(), 4u);
  EXPECT_EQ(loaded.unslt, (std::vector<quint8>{0, 1, 0, 1}));
  EXPECT_EQ(s(loaded.reasonText(1)), "和值");
  EXPECT_EQ(s(loaded.reasonText(0)), "");
  EXPECT_EQ(loaded.numbers(0)[0], 21);  // stored order kept for display

  const Draw draw = drawOf({3, 7, 12, 21, 30});
  const PrizeRules special = defaultRules(true);
  writePrizeColumns(*db, loaded, checkPrizes(loaded, draw, special), special);
  // Filtered rows get their result too: the second one matches 3, 7, 12 and the special 30, so it
  // stores 3等 and 50. The third hits only the special number; it keeps its counts but has no rank
  // or amount.
  const std::vector<StoredPrize> want = {
      {4, 1, "1等", 5000}, {3, 1, "3等", 50}, {0, 1, {}, {}}, {0, 0, {}, {}}};
  EXPECT_EQ(storedPrizes(*db, "zuheRead", true), want);
  // Checking again gives the same columns.
  writePrizeColumns(*db, loaded, checkPrizes(loaded, draw, special), special);
  EXPECT_EQ(storedPrizes(*db, "zuheRead", true), want);

  // A check without a special number rewrites jiben, jiang and jing of every row; a rank of an
  // earlier check does not survive.
  PrizeRules plain = defaultRules(false);
  plain.levels[3].rank = "";
  writePrizeColumns(*db, loaded, checkPrizes(loaded, draw, plain), plain);
  // Without a special number 30 counts like the others. The second row rises from three matches to
  // four and becomes 2等, and the third now has one match, still too few for a level.
  const std::vector<StoredPrize> plainWant = {{5, {}, "1等", 5000}, {4, {}, "2等", 50}, {1, {}, {}, {}}, {0, {}, {}, {}}};
  EXPECT_EQ(storedPrizes(*db, "zuheRead", false), plainWant);
}

// Adding the columns and filling them must succeed or fail together, or a table could be left with
// prize columns that hold no results.
TEST(PrizeCheck, AFailedWriteLeavesTheTableAsItWas) {
  test::TriggersAllowed triggers;  // the write is refused through one
  test::TestEnv env;
  auto db = filnum(env);
  test::writeComboTable(*db, "zuhe", {{{3, 7, 12, 21, 30}}});
  const PrizeRows rows = loadPrizeRows(*db, "zuhe");
  const PrizeRules rules = defaultRules(true);
  const PrizeCheck check = checkPrizes(rows, drawOf({3, 7, 12, 21, 30}), rules);
  // The columns are added, then the first row cannot be written: the added columns go too.
  db->exec("CREATE TRIGGER refuse BEFORE UPDATE ON zuhe BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(writePrizeColumns(*db, rows, check, rules), std::exception);
  EXPECT_FALSE(db->hasColumn("zuhe", "jiben"));
  EXPECT_FALSE(db->hasColumn("zuhe", "tebie"));
  // The same write by path: it opens the file itself and returns a message where writePrizeColumns
  // throws, an empty one meaning success.
  const QString error = storePrizeColumns(db->path(), rows, check, rules);
  // RAISE(ABORT) reaches the caller as a constraint error of SQLite, hence this wording of the
  // cause.
  EXPECT_TRUE(error.contains(QStringLiteral("不符合数据库表的约束"))) << s(error);
  // Told as every command tells a database failure: a cause in Chinese and the file.
  EXPECT_TRUE(error.contains("数据库操作失败")) << s(error);
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(db->path()))) << s(error);
  EXPECT_FALSE(storePrizeColumns(db->path() + ".missing", rows, check, rules).isEmpty());
  EXPECT_THROW(loadPrizeRows(*db, "nosuchtable"), std::exception);
}

// Prize results are written by row id, so a table listed again in the meantime would get the
// results of other tickets. After the rewrite id 1 names 21 22 23 24 25 and no longer the winning
// row.
TEST(PrizeCheck, ColumnsAreNotWrittenOntoATableRewrittenSinceItWasRead) {
  // Another copy of the program lists anew between the reading and the writing: the row ids now
  // name other combinations, so nothing is written.
  test::TestEnv env;
  auto db = filnum(env);
  test::writeComboTable(*db, "zuhe", {{{3, 7, 12, 21, 30}}, {{1, 2, 3, 4, 5}}});
  const PrizeRows rows = loadPrizeRows(*db, "zuhe");
  const PrizeRules rules = defaultRules(true);
  const PrizeCheck check = checkPrizes(rows, drawOf({3, 7, 12, 21, 30}), rules);
  {
    // The inner scope closes the second connection, so the rewrite is complete and its handle gone
    // before the write is tried.
    auto other = Database::open(db->path());
    test::writeComboTable(*other, "zuhe", {{{21, 22, 23, 24, 25}}});
  }
  const QString error = storePrizeColumns(db->path(), rows, check, rules);
  EXPECT_TRUE(error.contains("已被重新排列")) << s(error);
  EXPECT_FALSE(db->hasColumn("zuhe", "jiben"));
}

// Another program changes the table between the reading and the writing (a SQLite shell knows
// nothing of the program's stamp): the row ids no longer name the rows the check counted, so
// nothing is written.
TEST(PrizeCheck, ColumnsAreNotWrittenOntoATableAnotherProgramChanged) {
  // Each case leaves something that a simple test would miss. Turning idx into 4 - idx keeps the
  // ids 1 to 3 and the row count, and row 2 even stays in place; the changed mark leaves all
  // numbers alone; after the deletion the two remaining rows still agree.
  const struct Case {
    const char* what;
    const char* sql;
  } cases[] = {
      {"re-created in reverse order",
       "CREATE TABLE r AS SELECT * FROM zuhe; DELETE FROM zuhe;"
       "INSERT INTO zuhe (idx, fig1, fig2, fig3, fig4, fig5, unslt) SELECT 4 - idx, fig1, fig2, fig3, fig4, fig5, unslt FROM r;"
       "DROP TABLE r"},
      {"marks changed", "UPDATE zuhe SET unslt = 1 WHERE idx = 2"},
      {"rows deleted", "DELETE FROM zuhe WHERE idx = 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new environment for each case, so the table changed by one does not reach the next.
    test::TestEnv env;
    auto db = filnum(env);
    test::writeComboTable(*db, "zuhe", {{{3, 7, 12, 21, 30}}, {{1, 2, 3, 4, 5}}, {{6, 7, 8, 9, 10}}});
    const PrizeRows rows = loadPrizeRows(*db, "zuhe");
    const PrizeRules rules = defaultRules(true);
    const PrizeCheck check = checkPrizes(rows, drawOf({3, 7, 12, 21, 30}), rules);
    {
      auto other = Database::open(db->path());
      // Plain SQL and not the helper that lists a table, so the change has to be noticed from the
      // rows themselves; the message differs from the one for a table listed anew.
      other->exec(QString::fromUtf8(c.sql));
    }
    const QString error = storePrizeColumns(db->path(), rows, check, rules);
    EXPECT_TRUE(error.contains("不能写入")) << s(error);
    EXPECT_FALSE(db->hasColumn("zuhe", "jiben"));
  }
}

// Pages are cut by idx over the whole table and then narrowed to one kind of row, so a page of
// bought rows is shorter than the 10000 ids it spans.
TEST(PrizeCheck, ListOrdersAndPages) {
  // 15000 rows, every third one bought.
  std::vector<ComboRow> rows;
  // Row i gets idx i + 1, so the bought rows have idx 1, 4, 7 and so on.
  for (int i = 0; i < 15000; ++i) rows.push_back({{1, 2, 3, 4, 5 + i % 20}, i % 3 != 0});
  const PrizeRows prizeRows = prizeRowsFromTickets("zuhe", test::ticketsOf(rows), test::filteredFlags(rows));
  const std::vector<int> second = pageOfRows(prizeRows, false, 1);
  ASSERT_FALSE(second.empty());
  for (int r : second) {
    EXPECT_GE(prizeRows.idx[size_t(r)], 10001);
    EXPECT_EQ(prizeRows.unslt[size_t(r)], 0);
  }
  // Of the 5000 bought rows 3334 lie in idx 1 to 10000, which leaves 1666 for the second page.
  EXPECT_EQ(second.size(), 1666u);  // idx 10001..15000 with idx-1 divisible by 3
  EXPECT_EQ(pageOfRows(prizeRows, false, 0).size(), 3334u);
  EXPECT_TRUE(pageOfRows(prizeRows, false, 2).empty());
  EXPECT_TRUE(pageOfRows(prizeRows, false, -1).empty());
  // Page numbers below zero, past the end or beyond 32 bits give an empty page and must not wrap
  // round to a real one.
  EXPECT_TRUE(pageOfRows(prizeRows, true, qint64(1) << 40).empty());

  // Basic and special hits of the rows in order: 0+0, 2+1, 2+0, 4+1, 0+1.
  const std::vector<ComboRow> few = {{{1, 2, 4, 5, 6}}, {{3, 7, 1, 2, 30}}, {{3, 7, 1, 2, 4}},
                                     {{3, 7, 12, 21, 30}}, {{1, 2, 4, 5, 30}}};
  const PrizeRows fewRows = prizeRowsFromTickets("zuhe", test::ticketsOf(few), {});
  const PrizeCheck check = checkPrizes(fewRows, drawOf({3, 7, 12, 21, 30}), defaultRules(true));
  // Basic hits come first and the special number breaks ties, which puts row 1 before row 2 and
  // row 4 before row 0.
  EXPECT_EQ(sortedByHits(fewRows, check, false, true), (std::vector<int>{3, 1, 2, 4, 0}));
  // With the special number left out, rows 1 and 2 tie, as do 0 and 4, and ties keep the order of
  // the table.
  EXPECT_EQ(sortedByHits(fewRows, check, false, false), (std::vector<int>{3, 1, 2, 0, 4}));
}

// The report of 17 May 2004 14:03:07, default rules, `bought` rows without a winner.
ReportInput reportOf(const PrizeRows& rows, const PrizeCheck& check, const PrizeRules& rules, const QString& table) {
  ReportInput input;
  input.table = table;
  input.draw = drawOf({3, 7, 12, 21, 30}, 2004057);
  // The input holds only pointers to the rules, the check and the rows, so the caller must keep
  // these alive until the report has been made.
  input.rules = &rules;
  input.check = &check;
  input.rows = &rows;
  // Only bought rows are printed, in table order; filtered ones do not reach the report.
  input.boughtOrder = rowsOfKind(rows, false);
  return input;
}

const QDateTime kWhen(QDate(2004, 5, 17), QTime(14, 3, 7));

// Reads the file back as bytes first, because the encoding and line ends are part of the format,
// and then compares its lines.
TEST(PrizeReport, LinesOfACheckWithoutWinners) {
  test::TestEnv env;
  std::vector<ComboRow> combos;
  // 121 rows of which the one at index 60 is filtered, leaving 120 bought rows at a cost of 240.
  for (int i = 0; i < 121; ++i) combos.push_back({{1, 2, 4, 5, 6 + i % 20}, i == 60});
  const PrizeRows rows = prizeRowsFromTickets("zuhe", test::ticketsOf(combos), test::filteredFlags(combos));
  const PrizeRules rules = defaultRules(false);
  const PrizeCheck check = checkPrizes(rows, drawOf({3, 7, 12, 21, 30}), rules);
  const QString folder = reportFolder(kProfile);
  QString error;
  const QString path = writeReport(folder, reportOf(rows, check, rules, "zuhe"), kWhen, &error);
  ASSERT_FALSE(path.isEmpty()) << s(error);
  EXPECT_EQ(s(QFileInfo(path).fileName()), "04-5-17日14.3.7秒兑奖.txt");
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(profileDir(kProfile) + "/duijiang").absoluteFilePath());

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray raw = file.readAll();
  EXPECT_FALSE(raw.startsWith("\xef\xbb\xbf"));
  // Equal counts mean that no line feed stands without its carriage return.
  EXPECT_EQ(raw.count("\r\n"), raw.count("\n"));
  EXPECT_TRUE(raw.endsWith("\r\n"));
  // The last line end is cut off first; otherwise the split would give an extra empty line and the
  // count below would be one too high.
  const QStringList lines = decodeGbk(raw)->chopped(2).split(QStringLiteral("\r\n"));
  // Fourteen lines of heading and totals, then 120 rows printed two to a line.
  ASSERT_EQ(lines.size(), 14 + 60);
  EXPECT_EQ(s(lines[0]), "兑奖日期:2004/5/17");
  EXPECT_EQ(s(lines[1]), "兑奖时间:14:03:07");
  const QStringList middle = lines.mid(2, 13);
  EXPECT_EQ(middle, (QStringList{"组号方式:复选/胆拖组合缩水", "开奖期数:2004057", "开奖结果3 7 12 21 30",
                                  "中出1等0注", "中出2等0注", "中出3等0注", "中出4等0注", "购买120注", "支出240圆",
                                  "收入0圆", "盈亏-240圆", "个人购买情况如下:", lines[14]}));
  EXPECT_EQ(s(lines[14]), "    01 02 04 05 06         01 02 04 05 07     ");
  // Row 61 (01 02 04 05 06) is filtered and left out: the 31st line holds rows 62 and 63.
  EXPECT_EQ(s(lines[14 + 29]), "    01 02 04 05 24         01 02 04 05 25     ");
  EXPECT_EQ(s(lines[14 + 30]), "    01 02 04 05 07         01 02 04 05 08     ");
}

// Checks the line that names the method for each kind of table, the totals with winners, and the
// last line when the number of rows is odd.
TEST(PrizeReport, CombinationLinesMethodLinesAndWinners) {
  const PrizeRules rules = defaultRules(true);
  // The first two rows hold the same numbers in opposite order. Both win level 1, so income is
  // 10000, the cost of three rows is 6 and the profit 9994.
  const std::vector<ComboRow> three = {{{3, 7, 12, 21, 30}}, {{30, 21, 12, 7, 3}}, {{1, 2, 4, 5, 6}}};
  const PrizeRows rows = prizeRowsFromTickets("zuheRead", test::ticketsOf(three), {});
  const PrizeCheck check = checkPrizes(rows, drawOf({3, 7, 12, 21, 30}), rules);
  struct Case {
    QString table, method;
  } cases[] = {{"zuhe", "组号方式:复选/胆拖组合缩水"},
               {"zuheRote", "组号方式:旋转矩阵组合缩水"},
               {"zuheRead", "组号方式:调用文本组合缩水"},
               {"zuheMoban", "组号方式:组号模版组合缩水"},
               {"other", ""}};
  for (const Case& c : cases) {
    const QStringList lines = reportLines(reportOf(rows, check, rules, c.table), kWhen);
    // A table name that is not known gives no method line, and the lines after it move up by one.
    const int shift = c.method.isEmpty() ? 0 : 1;
    if (shift) { EXPECT_EQ(lines[2], c.method); }
    EXPECT_EQ(s(lines[2 + shift]), "开奖期数:2004057");
    EXPECT_EQ(s(lines[4 + shift]), "中出1等2注");
    EXPECT_EQ(s(lines[5 + shift]), "中出2等0注");
    EXPECT_EQ(s(lines[12 + shift]), "购买3注");
    EXPECT_EQ(s(lines[14 + shift]), "收入10000圆");
    EXPECT_EQ(s(lines[15 + shift]), "盈亏9994圆");
    // Two combinations, then one; each keeps its stored order.
    EXPECT_EQ(lines.mid(17 + shift), (QStringList{"    03 07 12 21 30         30 21 12 07 03     ",
                                                  "    01 02 04 05 06     "}));
  }
}

// File names go down to the second only, so reports written within one second need a suffix to
// stay apart.
TEST(PrizeReport, ReportsNeverReplaceEachOtherAndAFolderFailureIsReported) {
  test::TestEnv env;
  const PrizeRules rules = defaultRules(false);
  const PrizeRows rows = prizeRowsFromTickets("zuhe", test::ticketsOf({{{1, 2, 3, 4, 5}}}), {});
  const PrizeCheck check = checkPrizes(rows, drawOf({3, 7, 12, 21, 30}), rules);
  const QString folder = reportFolder(kProfile);
  QString error;
  const QString first = writeReport(folder, reportOf(rows, check, rules, "zuhe"), kWhen, &error);
  const QString second = writeReport(folder, reportOf(rows, check, rules, "zuhe"), kWhen, &error);
  const QString third = writeReport(folder, reportOf(rows, check, rules, "zuhe"), kWhen, &error);
  EXPECT_EQ(s(QFileInfo(second).fileName()), "04-5-17日14.3.7秒_2兑奖.txt");
  EXPECT_EQ(s(QFileInfo(third).fileName()), "04-5-17日14.3.7秒_3兑奖.txt");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
  const auto listed = listReports(folder);
  ASSERT_EQ(listed.size(), 3u);
  // All three carry the same time, so the suffix has to decide: _3 is the newest and the one
  // without a suffix the oldest.
  EXPECT_EQ(listed[0].path, QFileInfo(third).absoluteFilePath());
  EXPECT_EQ(listed[2].path, QFileInfo(first).absoluteFilePath());

  // A file where the folder should be: nothing written, and the reason told.
  const QString blocked = reportFolder(QStringLiteral("另一个"));
  // Only the parent is made, then a plain file takes the name of the folder, so the folder cannot
  // be created.
  QDir().mkpath(QFileInfo(blocked).absolutePath());
  QFile block(blocked);
  ASSERT_TRUE(block.open(QIODevice::WriteOnly));
  block.close();
  // Cleared so that the message checked below must come from this call.
  error.clear();
  EXPECT_TRUE(writeReport(blocked, reportOf(rows, check, rules, "zuhe"), kWhen, &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

// ASSERT_TRUE can only be used in a function returning void, and a failure leaves this helper but
// not the test that called it.
void writeLines(const QString& path, const QStringList& lines) { ASSERT_TRUE(writeGbkLines(path, lines)); }

// The list takes its order from the date and time in the names, read as numbers, and its text from
// the first two lines of each file.
TEST(PrizeReport, TheViewerListsEveryReportNewestFirst) {
  test::TestEnv env;
  const QString folder = reportFolder(kProfile);
  EXPECT_TRUE(listReports(folder).empty());  // no folder yet
  QDir().mkpath(folder);
  // As text 04-5 would sort after 04-12 and 14.3.7 after 14.3.10; as numbers December and second
  // 10 are the later ones. The capital .TXT of the third file must be accepted too.
  writeLines(folder + "/04-5-17日14.3.7秒兑奖.txt", {"兑奖日期:2004/5/17", "兑奖时间:14:03:07", "开奖期数:1"});
  writeLines(folder + "/04-12-1日9.0.0秒兑奖.txt", {"兑奖日期:2004/12/1", "兑奖时间:9:00:00"});
  writeLines(folder + "/04-5-17日14.3.10秒兑奖.TXT", {"only one line"});
  writeLines(folder + "/notes.txt", {"not a report"});
  writeLines(folder + "/兑奖.txt.bak", {"not a report"});
  const auto listed = listReports(folder);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(s(listed[0].item), "兑奖日期:2004/12/1     兑奖时间:9:00:00");
  // With only one line the second part is empty, but the gap of five blanks stays.
  EXPECT_EQ(s(listed[1].item), "only one line     ");
  EXPECT_EQ(s(listed[2].item), "兑奖日期:2004/5/17     兑奖时间:14:03:07");

  // A report whose first line runs to 20 MB, or whose second line holds a control character, is
  // listed by the start of its lines, quoted, and at once.
  {
    const QString longFirst = folder + "/04-1-1日1.0.0秒兑奖.txt";
    QFile f(longFirst);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Reading the whole line just to show its start would take too long, which the time bound
    // below is there to catch.
    f.write(QByteArray(20 * 1024 * 1024, 'x') + "\r\nsecond\r\n");
    f.close();
    writeLines(folder + "/04-1-1日2.0.0秒兑奖.txt", {QStringLiteral("兑奖日期:2004/1/1"), QStringLiteral("a\x1B[2Jb")});
    QElapsedTimer clock;
    clock.start();
    const auto withLong = listReports(folder);
    EXPECT_LT(clock.elapsed(), test::boundMs(1000));
    ASSERT_EQ(withLong.size(), 5u);
    // The earliest time comes last. Its second line is not shown, since it lies beyond the part
    // that is read.
    EXPECT_EQ(withLong[4].item, QString(kQuotedLength, 'x') + QStringLiteral("…     "));
    EXPECT_EQ(s(withLong[3].item), "兑奖日期:2004/1/1     a\\x1B[2Jb");
    // Both extra files are removed again, so the counts below start from three reports.
    ASSERT_TRUE(QFile::remove(longFirst));
    ASSERT_TRUE(QFile::remove(withLong[3].path));
  }

  // These names end as a report does but carry no date; they must still be listed, and without a
  // limit: 1030 + 3 = 1033.
  for (int i = 0; i < 1030; ++i) {
    QFile f(folder + QStringLiteral("/%1兑奖.txt").arg(i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\r\nb\r\n");
  }
  EXPECT_EQ(listReports(folder).size(), 1033u);

  // An empty result means success, and a report that is already gone is no error. One real file
  // goes, leaving 1032.
  EXPECT_TRUE(deleteReports({listed[1].path, folder + "/gone兑奖.txt"}).isEmpty());
  EXPECT_EQ(listReports(folder).size(), 1032u);
  EXPECT_TRUE(deleteAllReports(folder).isEmpty());
  EXPECT_TRUE(listReports(folder).empty());
  // Deleting all reports must spare the files in the folder that are not listed as reports.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"notes.txt", "兑奖.txt.bak"}));
}

// The viewer reads the report it shows within a bound of bytes and lines: a report of the
// program's own comes whole, and one of another hand by the quoted start of its lines, saying what
// was left out. Read a few lines at a time, as the viewer reads a long report beside its window,
// it comes the same.
TEST(PrizeReport, TheShownReportIsReadWithinItsBound) {
  const QByteArray gbkName = *encodeGbk(QStringLiteral("兑奖日期"));  // four characters of two bytes
  // linesCut says that a line is shown by its start only; stoppedEarly says that the reading ended
  // before the file did. The two are independent, as the cases show.
  struct Case {
    const char* name;
    QByteArray bytes;
    qint64 maxBytes;
    int maxLines;
    QStringList lines;
    bool linesCut;
    bool stoppedEarly;
  };
  const QString longLine = QString(kQuotedLength, 'x') + QStringLiteral("…");
  // A bound may fall anywhere. With 7 bytes of ab, CR LF and two-byte characters, three bytes
  // remain for the second line: one whole character and half of the next, which is dropped, so the
  // line is marked as cut. Where the bound falls between CR and LF, cd is already complete and not
  // cut. Three lines with a limit of three do not count as stopped early, since nothing follows
  // the last line end.
  const std::vector<Case> cases = {
      {"a report of the program's", gbkName + ":2004/5/17\r\n    01 02 03 04 05     \r\n", 1024, 10,
       {QStringLiteral("兑奖日期:2004/5/17"), "    01 02 03 04 05     "}, false, false},
      {"a first line of 20 MB", QByteArray(20 * 1024 * 1024, 'x') + "\r\nsecond\r\n", kShownReportBytes, kShownReportLines,
       {longLine}, true, true},
      {"a long line within the bound, then more", QByteArray(500, 'x') + "\r\nsecond", 1024, 10, {longLine, "second"}, true,
       false},
      {"control characters are written out", "a\x1B[2Jb\tc\r\n", 1024, 10, {"a\\x1B[2Jb\\tc"}, false, false},
      {"more lines than shown", "1\n2\n3\n4\n", 1024, 3, {"1", "2", "3"}, false, true},
      {"as many lines as shown", "1\n2\n3\n", 1024, 3, {"1", "2", "3"}, false, false},
      {"the bound in a character", "ab\r\n" + gbkName, 4 + 3, 10, {"ab", QStringLiteral("兑…")}, true, true},
      {"the bound between CR and LF", "ab\r\ncd\r\nef", 7, 10, {"ab", "cd"}, false, true},
      {"the bound at a line end", "ab\r\ncd\r\nef", 8, 10, {"ab", "cd"}, false, true},
      {"line ends of every kind", "a\r\nb\rc\n\r\nd", 1024, 10, {"a", "b", "c", "", "d"}, false, false},
  };
  test::TestEnv env;
  const QString path = env.root() + "/04-5-17日14.3.7秒兑奖.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Truncating matters because the cases share one path: a short case would otherwise keep the
    // tail of the 20 MB one.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    f.close();
    QElapsedTimer clock;
    clock.start();
    const std::optional<ShownReport> shown = readReportLines(path, c.maxBytes, c.maxLines);
    EXPECT_LT(clock.elapsed(), test::boundMs(1000));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->lines, c.lines);
    EXPECT_EQ(shown->linesCut, c.linesCut);
    EXPECT_EQ(shown->stoppedEarly, c.stoppedEarly);
    // Steps of one and of two lines end at different places in the file, and neither may change
    // the result.
    for (const qsizetype part : {1, 2}) {
      SCOPED_TRACE(part);
      std::optional<ReportReader> reader = ReportReader::open(path, c.maxBytes, c.maxLines);
      ASSERT_TRUE(reader.has_value());
      // The limit of 100 steps turns a reader that never gets to its end into a failed expectation
      // instead of a test that hangs.
      for (int steps = 0; !reader->atEnd() && steps < 100; ++steps) ASSERT_TRUE(reader->readMore(part));
      EXPECT_TRUE(reader->atEnd());
      // Progress is full once reading is over, even where a bound ended it before the end of the
      // file.
      EXPECT_EQ(reader->permille(), 1000);
      EXPECT_EQ(reader->shown().lines, c.lines);
      EXPECT_EQ(reader->shown().linesCut, c.linesCut);
      EXPECT_EQ(reader->shown().stoppedEarly, c.stoppedEarly);
    }
  }

  // Text that is no GBK is not shown, and the error names the byte.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The bad bytes stand in the second line, so reading line by line succeeds once before it fails.
  f.write("ok\r\nab\xff\xff\r\n");
  f.close();
  QString error;
  EXPECT_FALSE(readShownReport(path, &error).has_value());
  EXPECT_FALSE(error.isEmpty());
  std::optional<ReportReader> reader = ReportReader::open(path, kShownReportBytes, kShownReportLines);
  ASSERT_TRUE(reader.has_value());
  QString partError;
  EXPECT_TRUE(reader->readMore(1, &partError));
  EXPECT_FALSE(reader->readMore(1, &partError));
  // Both ways of reading must give the same message, so the byte it names cannot depend on how the
  // file was divided into steps.
  EXPECT_EQ(partError, error);
}

}  // namespace
