#include <gtest/gtest.h>

#include "filter/FilterFixture.h"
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
  const test::TestRegistry reg;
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
      const StepResult r = runIntegrated(t, reg.pointers(), threeConditions(c.andLogic, c.keep, c.toleranceOn, c.count), {});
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
  const test::TestRegistry reg;
  CombinationTable t = eightRows();
  runIntegrated(t, reg.pointers(), threeConditions(true, true, true, "1"), {});
  // Row 1 missed one test and stays listed with its reason; row 4 missed two and went out.
  EXPECT_EQ(t.reason(0), "各位数和大小:15 保留30~60");
  EXPECT_EQ(t.reason(3), "偶数个数大小:0 保留1~3第1位大小:5 保留1~3");
  EXPECT_EQ(t.errnum, (std::vector<qint32>{1, 1, 1, 2, 1, 1, 0, 3}));
  EXPECT_EQ(t.reason(6), "");
}

TEST(IntegratedFilter, EachConditionExaminesItsOwnScope) {
  // 各位数和 examines the listed rows only, 偶数个数 every row of the table.
  const test::TestRegistry reg;
  CombinationTable t = eightRows();
  toggleRow(t, 7);  // row 8 (sum 85, no even number) is out before the step
  FilterSettings s = threeConditions(true, true, false, "0");
  s.ticked[9] = false;
  runIntegrated(t, reg.pointers(), s, {});
  EXPECT_EQ(t.errnum[7], 1);
  EXPECT_EQ(t.reason(7), "手工删除偶数个数大小:0 保留1~3");
}

TEST(IntegratedFilter, AParityTestCountsWithThePolarityOfTheOtherTests) {
  // Only 第1位 ticked with only 奇 ticked, and a range that leaves the parity alone deciding (every
  // row passes 1..30 under AND, none meets 40..50 under OR): under AND a row with an even first
  // number misses a test, under OR a row with an odd one meets one; with 保留 both keep exactly the
  // odd first numbers.
  const test::TestRegistry reg;
  for (const bool andLogic : {true, false}) {
    SCOPED_TRACE(andLogic ? "逻辑和" : "逻辑或");
    CombinationTable t = eightRows();
    FilterSettings s = FilterSettings::initial();
    s.ticked[9] = true;
    s.boxes[9][0] = andLogic ? "1" : "40";
    s.boxes[9][1] = andLogic ? "30" : "50";
    s.parity[1] = false;
    s.andLogic = andLogic;
    runIntegrated(t, reg.pointers(), s, {});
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
  const test::TestRegistry reg;
  struct Case {
    const char* what;
    int extraTick;
    bool toleranceOn;
    QString count;
    QString messagePart;
  };
  const std::vector<Case> cases = {
      {"a ticked condition without a value", test::TestRegistry::kUnavailable, false, "1", "各位和个位"},
      {"an empty tolerance count", -1, true, "", "容错个数"},
      {"a tolerance count that is no number", -1, true, "abc", "容错个数"},
      {"a fractional tolerance count", -1, true, "1.5", "容错个数"},
      {"a negative tolerance count", -1, true, "-1", "容错个数"},
      {"a tolerance count above the number of conditions", -1, true, "28", "容错个数"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CombinationTable t = eightRows();
    runCondition(t, 0, threeConditions(true, true, false, "0"), {});
    const QStringList before = test::stateOf(t);
    FilterSettings s = threeConditions(true, true, c.toleranceOn, c.count);
    if (c.extraTick >= 0) s.ticked[static_cast<size_t>(c.extraTick)] = true;
    const StepResult r = runIntegrated(t, reg.pointers(), s, {});
    EXPECT_FALSE(r.ran);
    EXPECT_TRUE(r.message.contains(c.messagePart)) << r.message.toStdString();
    EXPECT_EQ(test::stateOf(t), before);
  }
  // The count is not read while the switch is off, and 0 and 27 are fine.
  for (const QString& count : {"abc", "0", "27"}) {
    CombinationTable t = eightRows();
    EXPECT_TRUE(runIntegrated(t, reg.pointers(), threeConditions(true, true, count != "abc", count), {}).ran);
  }
}
