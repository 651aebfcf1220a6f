#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "engine/filter/FilterFixture.h"
#include "engine/filter/FilterSteps.h"

using namespace velmora;
using namespace velmora::filter;
using test::remaining;
using test::smallTable;

namespace {

// Three ticked conditions: 各位数和 30..60, 偶数个数 1..3 and 第1位 1..3, all in range mode.
// Tests missed per row: 1, 1, 1, 2, 1, 1, 0, 3 (so tests met: 2, 2, 2, 1, 2, 2, 3, 0).
CombinationTable eightRows() {
  return smallTable({{1, 2, 3, 4, 5}, {3, 12, 18, 21, 30}, {2, 4, 6, 8, 10}, {5, 7, 9, 11, 13},
                     {10, 11, 12, 13, 14}, {1, 3, 5, 7, 17}, {2, 3, 9, 14, 20}, {5, 15, 17, 19, 29}});
}

FilterSettings threeConditions(bool andLogic, bool keep, bool toleranceOn, const QString& count) {
  FilterSettings s = FilterSettings::initial();
  s.ticked[0] = s.ticked[3] = s.ticked[9] = true;
  s.boxes[0][0] = "30";
  s.boxes[0][1] = "60";
  s.boxes[3][0] = "1";
  s.boxes[3][1] = "3";
  s.boxes[9][0] = "1";
  s.boxes[9][1] = "3";
  s.andLogic = andLogic;
  s.keep = keep;
  s.toleranceOn = toleranceOn;
  s.toleranceCount = count;
  return s;
}

}  // namespace

TEST(IntegratedFilter, TheFourCombinationsOfLogicAndKeepChoiceWithTolerance) {
  struct Case {
    const char* what;
    bool andLogic, keep, toleranceOn;
    QString count;
    std::set<int> left;
  };
  const std::vector<Case> cases = {
      {"AND keep: rows missing no test", true, true, false, "1", {7}},
      {"AND keep, tolerance 1: rows missing at most one", true, true, true, "1", {1, 2, 3, 5, 6, 7}},
      {"AND exclude: rows meeting every test go", true, false, false, "1", {1, 2, 3, 4, 5, 6, 8}},
      {"AND exclude, tolerance 1: rows missing at most one go", true, false, true, "1", {4, 8}},
      {"OR keep: rows meeting no test go", false, true, false, "2", {1, 2, 3, 4, 5, 6, 7}},
      {"OR keep, tolerance 1: rows meeting at most one go", false, true, true, "1", {1, 2, 3, 5, 6, 7}},
      {"OR exclude: rows meeting any test go", false, false, false, "2", {8}},
      {"OR exclude, tolerance 2: rows meeting more than two go", false, false, true, "2", {1, 2, 3, 4, 5, 6, 8}},
  };
  for (const Case& c : cases) {
    for (const bool eightOutBefore : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (eightOutBefore ? ", row 8 removed before" : ""));
      CombinationTable t = eightRows();
      if (eightOutBefore) toggleRow(t, 7);
      const std::set<int> before = remaining(t);
      const StepResult r = runIntegrated(t, threeConditions(c.andLogic, c.keep, c.toleranceOn, c.count), {});
      ASSERT_TRUE(r.ran) << r.message.toStdString();
      EXPECT_TRUE(r.valueColumn.isEmpty());
      std::set<int> expected = c.left;
      if (eightOutBefore) expected.erase(8);  // rows out before the step stay out, whatever the outcome
      EXPECT_EQ(remaining(t), expected);
      undoLastStep(t);  // one undo takes back the whole step
      EXPECT_EQ(remaining(t), before);
    }
  }
}

TEST(IntegratedFilter, ReasonsOfTheCountedConditionsAreAppendedInTheOrderTheyRun) {
  CombinationTable t = eightRows();
  runIntegrated(t, threeConditions(true, true, true, "1"), {});
  // Row 1 missed one test and stays listed with its reason; row 4 missed two and went out.
  EXPECT_EQ(t.reason(0), "各位数和大小:15 保留30~60");
  EXPECT_EQ(t.reason(3), "偶数个数大小:0 保留1~3第1位大小:5 保留1~3");
  EXPECT_EQ(t.errnum, (std::vector<qint32>{1, 1, 1, 2, 1, 1, 0, 3}));
  EXPECT_EQ(t.reason(6), "");
}

// Every condition ticked under 逻辑或 with bounds nearly every value meets: the longest reasons.
FilterSettings allTwentySevenWide() {
  FilterSettings s = FilterSettings::initial();
  s.boxes[0] = {"40", "120", "5", ""};
  for (int k = 1; k < kConditionCount; ++k) s.boxes[static_cast<size_t>(k)] = {"0", "99", "5", ""};
  s.ticked.fill(true);
  s.andLogic = false;
  return s;
}

TEST(IntegratedFilter, AReasonKeepsItsFirst255Characters) {
  // 各位数和 (15) is the one test the row misses; the cut falls inside the 17th text met.
  const QString listed = QStringLiteral("各位和个位大小:5 排除0~99"
                                        "连号个数大小:4 排除0~99"
                                        "偶数个数大小:2 排除0~99"
                                        "大数个数大小:0 排除0~99"
                                        "个位大数大小:1 排除0~99"
                                        "1~10区间大小:5 排除0~99"
                                        "11~20区间大小:0 排除0~99"
                                        "21以上大小:0 排除0~99"
                                        "第1位大小:1 排除0~99"
                                        "第2位大小:2 排除0~99"
                                        "第3位大小:3 排除0~99"
                                        "第4位大小:4 排除0~99"
                                        "第5位大小:5 排除0~99"
                                        "最大差值大小:1 排除0~99"
                                        "首尾差值大小:4 排除0~99"
                                        "重上期个数大小:0 排除0~99"
                                        "复杂度AC值大小:0 排除");
  // Out before, the row skips the tests of the listed rows alone; the 16th text ends at the cut
  // and nothing of the next is taken.
  const QString byHand = QStringLiteral("手工删除"
                                        "各位和个位大小:5 排除0~99"
                                        "偶数个数大小:2 排除0~99"
                                        "大数个数大小:0 排除0~99"
                                        "个位大数大小:1 排除0~99"
                                        "1~10区间大小:5 排除0~99"
                                        "11~20区间大小:0 排除0~99"
                                        "21以上大小:0 排除0~99"
                                        "最大差值大小:1 排除0~99"
                                        "首尾差值大小:4 排除0~99"
                                        "自定区间0~5大小:5 排除0~99"
                                        "奇数之和大小:9 排除0~99"
                                        "偶数之和大小:6 排除0~99"
                                        "个位数和大小:15 排除0~99"
                                        "遗漏数和大小:0 排除0~99"
                                        "小数之和大小:15 排除0~99"
                                        "大数之和大小:0 排除0~99");
  struct Case {
    const char* what;
    bool outBefore;
    int runs;
    QString reason;
  };
  for (const Case& c : {Case{"a listed row", false, 1, listed}, Case{"a row out by hand before", true, 1, byHand},
                        Case{"a second run over a full reason", false, 2, listed}}) {
    SCOPED_TRACE(c.what);
    CombinationTable t = smallTable({{1, 2, 3, 4, 5}});
    if (c.outBefore) toggleRow(t, 0);
    for (int run = 0; run < c.runs; ++run) ASSERT_TRUE(runIntegrated(t, allTwentySevenWide(), {}).ran);
    EXPECT_EQ(t.reason(0).size(), kMaxReasonLength);
    EXPECT_EQ(t.reason(0), c.reason);
  }
}

TEST(IntegratedFilter, EachConditionExaminesItsOwnScope) {
  // 各位数和 examines the listed rows only, 偶数个数 every row of the table.
  CombinationTable t = eightRows();
  toggleRow(t, 7);  // row 8 (sum 85, no even number) is out before the step
  FilterSettings s = threeConditions(true, true, false, "0");
  s.ticked[9] = false;
  runIntegrated(t, s, {});
  EXPECT_EQ(t.errnum[7], 1);
  EXPECT_EQ(t.reason(7), "手工删除偶数个数大小:0 保留1~3");
}

TEST(IntegratedFilter, AParityTestCountsWithThePolarityOfTheOtherTests) {
  // Only 第1位 ticked with only 奇 ticked, and a range that leaves the parity alone deciding (every
  // row passes 1..30 under AND, none meets 40..50 under OR): under AND a row with an even first
  // number misses a test, under OR a row with an odd one meets one; with 保留 both keep exactly the
  // odd first numbers.
  for (const bool andLogic : {true, false}) {
    SCOPED_TRACE(andLogic ? "逻辑和" : "逻辑或");
    CombinationTable t = eightRows();
    FilterSettings s = FilterSettings::initial();
    s.ticked[9] = true;
    s.boxes[9][0] = andLogic ? "1" : "40";
    s.boxes[9][1] = andLogic ? "30" : "50";
    s.parity[1] = false;
    s.andLogic = andLogic;
    runIntegrated(t, s, {});
    EXPECT_EQ(remaining(t), (std::set<int>{1, 2, 4, 6, 8}));
    EXPECT_EQ(t.reason(andLogic ? 2 : 0), "1位奇偶性");
  }
}

TEST(IntegratedFilter, NoTickedConditionKeepsOrEmptiesTheListAsTheCombinationSays) {
  for (const auto& [andLogic, keep, all] : {std::tuple{true, true, true}, std::tuple{false, false, true}, std::tuple{true, false, false},
        std::tuple{false, true, false}}) {
    CombinationTable t = eightRows();
    FilterSettings s = FilterSettings::initial();
    s.andLogic = andLogic;
    s.keep = keep;
    ASSERT_TRUE(runIntegrated(t, s, {}).ran);
    EXPECT_EQ(remaining(t).size(), all ? 8u : 0u);
  }
}

TEST(IntegratedFilter, IsRefusedBeforeAnythingChangesForAnUnusableConditionOrCount) {
  struct Case {
    const char* what;
    int extraTick;
    bool toleranceOn;
    QString count;
    QString messagePart;
  };
  const std::vector<Case> cases = {
      {"a ticked gap with one position ticked", 14, false, "1", "最大差值"},
      {"an empty tolerance count", -1, true, "", "容错个数"},
      {"a tolerance count that is no number", -1, true, "abc", "容错个数"},
      {"a negative tolerance count", -1, true, "-1", "容错个数请输入0~32767之间的数"},
      {"a tolerance count beyond 16 bits", -1, true, "32768", "容错个数请输入0~32767之间的数"},
      {"a tolerance count with text after it", -1, true, "2x", "容错个数"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CombinationTable t = eightRows();
    runCondition(t, 0, threeConditions(true, true, false, "0"), {});
    const QStringList before = test::stateOf(t);
    FilterSettings s = threeConditions(true, true, c.toleranceOn, c.count);
    if (c.extraTick >= 0) {
      s.ticked[static_cast<size_t>(c.extraTick)] = true;
      s.positions = {true, false, false, false, false};
    }
    const StepResult r = runIntegrated(t, s, {});
    EXPECT_FALSE(r.ran);
    EXPECT_TRUE(r.message.contains(c.messagePart)) << r.message.toStdString();
    EXPECT_EQ(test::stateOf(t), before);
  }
  // The count is not read while the switch is off; a row can fail more tests than there are
  // conditions, so any count up to 32767 is fine.
  for (const QString count : {"abc", "0", "27", "28", "32767", "1.5"}) {
    CombinationTable t = eightRows();
    EXPECT_TRUE(runIntegrated(t, threeConditions(true, true, count != "abc", count), {}).ran);
  }
}

namespace {

// Random rows of a pool of 30, some in ascending order and some in the order a ticket text gave.
CombinationTable randomRows(std::mt19937& rng, int count) {
  TicketList list;
  std::vector<quint8> pool(30);
  std::iota(pool.begin(), pool.end(), quint8(1));
  for (int i = 0; i < count; ++i) {
    std::shuffle(pool.begin(), pool.end(), rng);
    quint8 n[5];
    std::copy_n(pool.begin(), 5, n);
    if (i % 3 != 0) std::sort(n, n + 5);
    list.append(n);
  }
  return CombinationTable::fromTickets("zuhe", list);
}

// The values condition `d` gives the rows under the settings' positions.
std::vector<qint32> valuesOf(const CombinationTable& rows, const ConditionDef& d, const FilterSettings& s,
                             const ConditionEnv& env) {
  std::vector<qint32> out;
  if (d.shape == ConditionShape::Position) {
    for (int r = 0; r < rows.rowCount(); ++r) out.push_back(rows.numbers(r)[d.position - 1]);
    return out;
  }
  CombinationTable probe = rows;
  FilterSettings wide = s;
  wide.queryMode = QueryMode::Range;
  wide.boxes[static_cast<size_t>(d.index)][0] = "-99999";
  wide.boxes[static_cast<size_t>(d.index)][1] = "99999";
  runCondition(probe, d, wide, env);
  return probe.canshu;
}

int pick(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

// Bounds or a value list for every condition that split the rows: taken from the values the rows
// really have under these settings.
void randomBoxes(std::mt19937& rng, const CombinationTable& rows, FilterSettings& s, const ConditionEnv& env) {
  for (const ConditionDef& d : conditions()) {
    auto& b = s.boxes[static_cast<size_t>(d.index)];
    if (d.shape == ConditionShape::CustomInterval) {
      const int a = pick(rng, 0, 29), c = pick(rng, 0, 30);
      b = {QString::number(pick(rng, 0, 2)), QString::number(pick(rng, 1, 4)), QString::number(std::max(a, c)),
           QString::number(std::min(a, c))};
      continue;
    }
    const std::vector<qint32> values = valuesOf(rows, d, s, env);
    const qint32 x = values[static_cast<size_t>(pick(rng, 0, int(values.size()) - 1))];
    const qint32 y = values[static_cast<size_t>(pick(rng, 0, int(values.size()) - 1))];
    QString list;
    for (int i = pick(rng, 1, 4); i > 0; --i)
      list += ' ' + QString::number(values[static_cast<size_t>(pick(rng, 0, int(values.size()) - 1))]);
    b = {QString::number(std::min(x, y)), QString::number(std::max(x, y)), "3", list + ' '};
  }
}

}  // namespace

// Every shipped value function in one run: with all 27 conditions ticked, the integrated filter's
// count for a row is the number of single steps (each on its own copy, keep choice as the logic's
// polarity) that take the row out, its reason those steps' reasons in the integrated order, and the
// rows left are those within the tolerance.
TEST(IntegratedFilter, AllTwentySevenTickedAgreeWithTheSingleSteps) {
  std::mt19937 rng(19);
  for (int trial = 0; trial < 24; ++trial) {
    const bool valueLists = trial % 2 == 1;
    const bool andLogic = trial % 4 < 2;
    SCOPED_TRACE(testing::Message() << "trial " << trial << (valueLists ? " value lists" : " ranges")
                                    << (andLogic ? " 逻辑和" : " 逻辑或"));
    ConditionEnv env;
    env.N = 30;
    env.latestDraw = {3, 8, 15, 21, 30};
    for (int n = 1; n <= 30; ++n) env.omissions[static_cast<size_t>(n)] = qint16(pick(rng, 0, 60));
    const CombinationTable rows = randomRows(rng, 300);

    FilterSettings s = FilterSettings::initial();
    s.queryMode = valueLists ? QueryMode::TopValues : QueryMode::Range;
    // At least two positions, so that every condition can be computed; both parities ticked, so
    // that the position conditions test their numbers only.
    do {
      for (bool& p : s.positions) p = pick(rng, 0, 1) == 1;
    } while (s.tickedPositionCount() < 2);
    s.givenNumbers = QStringLiteral("%1 %2 %3").arg(pick(rng, 1, 30)).arg(pick(rng, 1, 30)).arg(pick(rng, 1, 30));
    randomBoxes(rng, rows, s, env);
    s.keep = andLogic;
    s.andLogic = andLogic;

    std::vector<int> removals(static_cast<size_t>(rows.rowCount()), 0);
    std::vector<QString> reasons(static_cast<size_t>(rows.rowCount()));
    for (int k : integratedOrder()) {
      CombinationTable single = rows;
      const StepResult r = runCondition(single, k, s, env);
      ASSERT_TRUE(r.ran) << k << " " << r.message.toStdString();
      for (int row = 0; row < single.rowCount(); ++row) {
        if (!single.unslt[static_cast<size_t>(row)]) continue;
        ++removals[static_cast<size_t>(row)];
        QString reason = single.reason(row);
        // The integrated filter names the interval of 指定号码, not its given numbers.
        const auto& custom = s.boxes[static_cast<size_t>(customIntervalCondition().index)];
        if (valueLists && k == customIntervalCondition().index)
          reason.replace("指定号码 " + s.givenNumbers, "指定号码" + custom[3] + "~" + custom[2]);
        reasons[static_cast<size_t>(row)] += reason;
      }
    }

    // A tolerance in the middle of the counts, so that some rows stay and some go.
    std::vector<int> sorted = removals;
    std::sort(sorted.begin(), sorted.end());
    const int tolerance = sorted[sorted.size() / 2];
    s.ticked.fill(true);
    s.toleranceOn = true;
    s.toleranceCount = QString::number(tolerance);
    CombinationTable integrated = rows;
    const StepResult r = runIntegrated(integrated, s, env);
    ASSERT_TRUE(r.ran) << r.message.toStdString();
    int kept = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
      const size_t i = static_cast<size_t>(row);
      ASSERT_EQ(integrated.errnum[i], removals[i]) << "row " << integrated.numberString(row).toStdString();
      EXPECT_EQ(integrated.reason(row), reasons[i].left(kMaxReasonLength));
      EXPECT_EQ(bool(integrated.unslt[i]), removals[i] > tolerance);
      kept += removals[i] <= tolerance;
    }
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, rows.rowCount());
  }
}

// Only the five position conditions ticked, each with only 奇 ticked and a narrow range, and a
// tolerance of 3: most rows fail most of the ten tests, and a row of five even numbers outside the
// ranges fails all ten with reasons far shorter than a reason keeps, filling every place a row has
// for its texts.
FilterSettings fivePositionsOddOnly() {
  FilterSettings s = FilterSettings::initial();
  for (const ConditionDef& d : conditions()) {
    if (d.shape != ConditionShape::Position) continue;
    auto& b = s.boxes[static_cast<size_t>(d.index)];
    b[0] = QString::number(6 * d.position - 5);
    b[1] = QString::number(6 * d.position - 1);
    s.ticked[static_cast<size_t>(d.index)] = true;
    s.parity[static_cast<size_t>(2 * (d.position - 1) + 1)] = false;
  }
  s.toleranceOn = true;
  s.toleranceCount = "3";
  return s;
}

// A long table is run a block of rows at a time: each row, wherever it falls, gets the count, the
// reason, the value and the side it gets in a table of its own, with or without a reason before.
TEST(IntegratedFilter, EveryRowOfALongTableGetsWhatItGetsAlone) {
  std::mt19937 rng(23);
  ConditionEnv env;
  env.N = 30;
  env.latestDraw = {2, 9, 14, 22, 27};
  for (int n = 1; n <= 30; ++n) env.omissions[static_cast<size_t>(n)] = qint16(pick(rng, 0, 40));
  CombinationTable rows = randomRows(rng, 2100);
  for (int r = 0; r < rows.rowCount(); r += 7) toggleRow(rows, r);
  FilterSettings random = FilterSettings::initial();
  random.ticked.fill(true);
  randomBoxes(rng, rows, random, env);
  random.toleranceOn = true;
  random.toleranceCount = "9";
  struct Case {
    const char* what;
    FilterSettings s;
    int everyTest;  // the count of a row that fails every test, when some row must (0: none must)
  };
  for (const auto& [what, s, everyTest] : {Case{"longest reasons", allTwentySevenWide(), 0},
                                           Case{"random bounds", random, 0},
                                           Case{"five positions, odd only", fivePositionsOddOnly(), 10}}) {
    SCOPED_TRACE(what);
    CombinationTable all = rows;
    ASSERT_TRUE(runIntegrated(all, s, env).ran);
    if (everyTest) {
      EXPECT_EQ(*std::max_element(all.errnum.begin(), all.errnum.end()), everyTest);
      EXPECT_LT(remaining(all).size(), size_t(rows.rowCount()) / 2);  // most rows fail
      EXPECT_FALSE(remaining(all).empty());
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
      TicketList one;
      one.append(rows.numbers(r));
      CombinationTable alone = CombinationTable::fromTickets("zuhe", one);
      if (rows.unslt[static_cast<size_t>(r)]) toggleRow(alone, 0);
      runIntegrated(alone, s, env);
      const size_t i = static_cast<size_t>(r);
      ASSERT_EQ(all.errnum[i], alone.errnum[0]) << "row " << r;
      ASSERT_EQ(all.reason(r), alone.reason(0)) << "row " << r;
      ASSERT_EQ(all.canshu[i], alone.canshu[0]) << "row " << r;
      ASSERT_EQ(all.unslt[i], alone.unslt[0]) << "row " << r;
    }
  }
}

TEST(IntegratedFilter, TheToleranceCountIsANumberRoundedHalfToEven) {
  FilterSettings s = FilterSettings::initial();
  s.toleranceOn = true;
  for (const auto& [text, count] : std::vector<std::pair<QString, int>>{
           {"1.5", 2}, {"2.5", 2}, {"3.5", 4}, {" 4 ", 4}, {"0", 0}, {"-0.4", 0}, {"32767", 32767}, {"1e1", 10}}) {
    s.toleranceCount = text;
    EXPECT_EQ(toleranceThreshold(s), count) << text.toStdString();
  }
  s.toleranceOn = false;
  s.toleranceCount = "abc";
  EXPECT_EQ(toleranceThreshold(s), 0);
}
