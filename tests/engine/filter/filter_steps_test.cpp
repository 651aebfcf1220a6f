/*
 * Exercises the filter steps on a six-row table whose sums, parities and interval counts can be
 * checked by hand. A step marks rows as out, gives them a reason text, may leave its computed
 * values in canshu, and saves the earlier in/out marks for undo. The later steps read those marks
 * and that copy, so the order of calls within a test decides the result. Each test starts from a
 * new table. Expected rows are numbered from 1, while the table and toggleRow count from 0.
 */
#include <gtest/gtest.h>

#include "engine/filter/FilterSteps.h"
#include "engine/filter/FilterFixture.h"

using namespace velmora;
using namespace velmora::filter;
using test::remaining;
using test::smallTable;

namespace {

// Sums: 15, 84, 30, 45, 60, 33.
CombinationTable sixRows() {
  return smallTable({{1, 2, 3, 4, 5}, {3, 12, 18, 21, 30}, {2, 4, 6, 8, 10}, {5, 7, 9, 11, 13},
                     {10, 11, 12, 13, 14}, {1, 3, 5, 7, 17}});
}

// Fills three of the four boxes of condition 0: the bounds in slots 0 and 1 and the value list in
// slot 3. Slot 2 and all other settings, such as the ticked positions, stay as initial() gives
// them.
FilterSettings sumSettings(QueryMode mode, bool keep, const QString& lo, const QString& hi, const QString& list) {
  FilterSettings s = FilterSettings::initial();
  s.queryMode = mode;
  s.keep = keep;
  s.boxes[0][0] = lo;
  s.boxes[0][1] = hi;
  s.boxes[0][3] = list;
  return s;
}

StepResult sumStep(CombinationTable& t, QueryMode mode, bool keep, const QString& lo, const QString& hi,
                   const QString& list = QString()) {
  return runCondition(t, 0, sumSettings(mode, keep, lo, hi, list), ConditionEnv{});
}

// Takes the row number used in the expected sets, so row 1 here is index 0 in the table.
QString reasonOf(const CombinationTable& t, int idx) { return t.reason(idx - 1); }

}  // namespace

TEST(SumCondition, KeepsOrExcludesByRangeOrValueListWithTheReasonsOfEachTest) {
  struct Case {
    const char* what;
    QueryMode mode;
    bool keep;
    QString lo, hi, list;
    std::array<bool, 5> positions;
    // The complete set of rows still listed, so a row wrongly kept fails the case as surely as one
    // wrongly removed.
    std::set<int> left;
    // One row per case has its reason compared. It is a removed row, except where nothing is
    // removed and the text must be empty.
    int reasonRow;
    QString reason;
  };
  const std::array<bool, 5> all{true, true, true, true, true};
  // The odd bounds can be checked against the sums. "1 5" reads as 15, so 2.5 to 15 keeps row 1
  // alone. "2\t5" and "&H30" read as 25 and 48, which keeps 30, 45 and 33, that is rows 3, 4 and
  // 6.
  const std::vector<Case> cases = {
      {"range keep, bounds inclusive", QueryMode::Range, true, "30", "60", "", all, {3, 4, 5, 6}, 1,
       "各位数和大小:15 保留30~60"},
      {"range exclude", QueryMode::Range, false, "30", "60", "", all, {1, 2}, 3, "各位数和大小:30 排除30~60"},
      {"average mode tests the range too", QueryMode::Average, true, "30", "60", "45", all, {3, 4, 5, 6}, 2,
       "各位数和大小:84 保留30~60"},
      {"value list keep: whole items only, 07 matches nothing", QueryMode::TopValues, true, "0", "0", "30 45 07", all,
       {3, 4}, 5, "各位数和大小:60 保留30 45 07"},
      {"value list exclude keeps the list as typed", QueryMode::TopValues, false, "0", "0", "30  45", all,
       {1, 2, 5, 6}, 3, "各位数和大小:30 排除30  45"},
      {"bounds read as leading numbers: 2.5 and 1 5", QueryMode::Range, true, "2.5", "1 5", "", all, {1}, 2,
       "各位数和大小:84 保留2.5~15"},
      {"empty bounds are 0 to 0", QueryMode::Range, true, "", "", "", all, {}, 1, "各位数和大小:15 保留0~0"},
      {"a large bound is written out in full", QueryMode::Range, false, "0", "100000", "", all, {}, 1,
       "各位数和大小:15 排除0~100000"},
      {"bounds read as Val reads them: tab, exponent, &H", QueryMode::Range, true, "2\t5", "&H30", "", all,
       {3, 4, 6}, 2, "各位数和大小:84 保留25~48"},
      {"an exponent with D", QueryMode::Range, true, "1e1", "2.5D1", "", all, {1}, 3,
       "各位数和大小:30 保留10~25"},
      {"lower above upper removes every listed row in keep mode", QueryMode::Range, true, "60", "30", "", all, {}, 6,
       "各位数和大小:33 保留60~30"},
      {"lower above upper removes none in exclude mode", QueryMode::Range, false, "60", "30", "", all,
       {1, 2, 3, 4, 5, 6}, 1, ""},
      {"an empty value list removes every row in keep mode", QueryMode::TopValues, true, "0", "99", "", all, {}, 4,
       "各位数和大小:45 保留"},
      {"only positions 1 and 2 count", QueryMode::Range, true, "0", "10", "", {true, true, false, false, false},
       {1, 3, 6}, 2, "各位数和大小:15 保留0~10"},
      {"no position ticked: every value is 0", QueryMode::Range, false, "0", "99", "", {}, {}, 5,
       "各位数和大小:0 排除0~99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table for each case, because a step skips rows that are already out and would
    // otherwise inherit the previous case's removals and reasons.
    CombinationTable t = sixRows();
    FilterSettings s = sumSettings(c.mode, c.keep, c.lo, c.hi, c.list);
    s.positions = c.positions;
    const StepResult r = runCondition(t, 0, s, ConditionEnv{});
    // A refused step would make the checks below meaningless, so the test stops here and prints
    // the refusal message.
    ASSERT_TRUE(r.ran) << r.message.toStdString();
    EXPECT_EQ(r.valueColumn, "各位数和");
    EXPECT_EQ(remaining(t), c.left);
    EXPECT_EQ(reasonOf(t, c.reasonRow), c.reason);
  }
}

TEST(SumCondition, LeavesRemovedRowsAloneButGivesEveryRowItsValue) {
  CombinationTable t = sixRows();
  sumStep(t, QueryMode::Range, true, "30", "60");
  // Of the four rows still listed, 30 and 33 fall below 40 and go out. Row 1 with 15 fails this
  // range too, but it is already out and its reason is not rewritten.
  sumStep(t, QueryMode::Range, true, "40", "60");
  EXPECT_EQ(remaining(t), (std::set<int>{4, 5}));
  // Row 1 went out in the first step and keeps that step's reason; its value is the sum anyway.
  EXPECT_EQ(reasonOf(t, 1), "各位数和大小:15 保留30~60");
  EXPECT_EQ(reasonOf(t, 3), "各位数和大小:30 保留40~60");
  EXPECT_EQ(t.canshu, (std::vector<qint32>{15, 84, 30, 45, 60, 33}));
  // The undo copy is the state before the second step.
  EXPECT_EQ(t.preunslt, (std::vector<quint8>{1, 1, 0, 0, 0, 0}));
}

// The four blocks share one starting point: rows 4 and 5 listed, rows 1, 2, 3 and 6 out, and an
// undo copy in which 1 and 2 alone are out.
TEST(WholeListSteps, UndoResetAndInversionsFollowTheLastStep) {
  // After two sum steps: the first removed 1 and 2, the second 3 and 6.
  auto twoSteps = [] {
    CombinationTable t = sixRows();
    sumStep(t, QueryMode::Range, true, "30", "60");
    sumStep(t, QueryMode::Range, true, "40", "60");
    return t;
  };
  {
    SCOPED_TRACE("undo brings back what the last step removed, with empty reasons; a second undo does nothing");
    CombinationTable t = twoSteps();
    undoLastStep(t);
    EXPECT_EQ(remaining(t), (std::set<int>{3, 4, 5, 6}));
    EXPECT_EQ(reasonOf(t, 3), "");
    EXPECT_EQ(reasonOf(t, 1), "各位数和大小:15 保留30~60");
    undoLastStep(t);
    EXPECT_EQ(remaining(t), (std::set<int>{3, 4, 5, 6}));
  }
  {
    SCOPED_TRACE("invert last: the rows the last step removed come back, its survivors go out");
    CombinationTable t = twoSteps();
    // The rows that change side are those the undo copy has as listed, 3 to 6: 3 and 6 return, 4
    // and 5 leave. Rows 1 and 2 were out before the last step and are not touched.
    invertLast(t);
    EXPECT_EQ(remaining(t), (std::set<int>{3, 6}));
    // A row that comes back keeps its old reason behind the prefix, although it is listed again.
    // Row 4 had no reason, so it carries the bare prefix.
    EXPECT_EQ(reasonOf(t, 3), "上次反选-各位数和大小:30 保留40~60");
    EXPECT_EQ(reasonOf(t, 4), "上次反选-");
    EXPECT_EQ(reasonOf(t, 1), "各位数和大小:15 保留30~60");  // earlier steps untouched
    undoLastStep(t);
    EXPECT_EQ(remaining(t), (std::set<int>{3, 4, 5, 6}));
  }
  {
    SCOPED_TRACE("invert all twice lists the same rows with the prefix twice; undo after one inversion");
    CombinationTable t = twoSteps();
    invertAll(t);
    EXPECT_EQ(remaining(t), (std::set<int>{1, 2, 3, 6}));
    undoLastStep(t);  // the rows the inversion removed come back; those it brought back stay
    EXPECT_EQ(remaining(t), (std::set<int>{1, 2, 3, 4, 5, 6}));
    t = twoSteps();
    invertAll(t);
    invertAll(t);
    EXPECT_EQ(remaining(t), (std::set<int>{4, 5}));
    EXPECT_EQ(reasonOf(t, 1), "全部反选-全部反选-各位数和大小:15 保留30~60");
  }
  {
    SCOPED_TRACE("reset brings every row back without an undo copy; invert last after it uses the old copy");
    CombinationTable t = twoSteps();
    resetAll(t);
    EXPECT_EQ(remaining(t), (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(reasonOf(t, 1), "");
    // The copy still has rows 1 and 2 as out, yet they stay listed: undo brings rows back and does
    // not remove them.
    undoLastStep(t);
    EXPECT_EQ(remaining(t), (std::set<int>{1, 2, 3, 4, 5, 6}));
    invertLast(t);  // removes the rows that were in before the last condition step
    EXPECT_EQ(remaining(t), (std::set<int>{1, 2}));
  }
}

TEST(WholeListSteps, ManualToggleRemovesAndRestoresOneRowAndCanBeUndone) {
  CombinationTable t = sixRows();
  // The index counts from 0, so 2 is row 3. The result is true when the row has just gone out and
  // false when it has come back.
  EXPECT_TRUE(toggleRow(t, 2));
  EXPECT_EQ(remaining(t), (std::set<int>{1, 2, 4, 5, 6}));
  EXPECT_EQ(reasonOf(t, 3), "手工删除");
  EXPECT_FALSE(toggleRow(t, 2));
  EXPECT_EQ(reasonOf(t, 3), "");
  EXPECT_EQ(remaining(t).size(), 6u);
  toggleRow(t, 4);
  undoLastStep(t);
  EXPECT_EQ(remaining(t).size(), 6u);
}

TEST(WholeListSteps, StackedPrefixesAreCutAt255CharactersAndTheRowsStillChangeSide) {
  CombinationTable t = sixRows();
  sumStep(t, QueryMode::Range, true, "30", "60");
  // The count is odd, so the rows end on the opposite side from where the first step left them.
  // Each prefix has 5 characters, so 51 of them already fill the 255 and the original reason is
  // pushed off the end.
  for (int i = 0; i < 61; ++i) invertAll(t);
  EXPECT_EQ(remaining(t), (std::set<int>{1, 2}));
  EXPECT_EQ(reasonOf(t, 1).size(), kMaxReasonLength);
  EXPECT_TRUE(reasonOf(t, 1).startsWith("全部反选-全部反选-"));
}

TEST(ConditionAvailability, AConditionThatCannotRunChangesNothingAndSaysWhy) {
  CombinationTable t = sixRows();
  sumStep(t, QueryMode::Range, true, "30", "60");
  // Taken after a real step, so the comparison covers removed rows and reasons and not just an
  // untouched table.
  const QStringList before = test::stateOf(t);

  // A span needs a ticked position, a gap two: with fewer the step refuses instead of testing
  // stale values.
  FilterSettings s = FilterSettings::initial();
  s.positions = {false, false, false, false, false};
  StepResult r = runCondition(t, 15, s, ConditionEnv{});
  EXPECT_FALSE(r.ran);
  EXPECT_TRUE(r.message.contains("首尾差值")) << r.message.toStdString();
  EXPECT_EQ(test::stateOf(t), before);

  // One position is one short of what the gap needs. The sum differs from both conditions here:
  // with no position ticked it still runs and gives 0.
  s.positions = {true, false, false, false, false};
  r = runCondition(t, 14, s, ConditionEnv{});
  EXPECT_FALSE(r.ran);
  EXPECT_TRUE(r.message.contains("至少需要勾选2个位置"));
  EXPECT_EQ(test::stateOf(t), before);
}

TEST(PositionConditions, ParityStepInRangeModeThenTheNumberItself) {
  const ConditionDef& first = condition(9);
  struct Case {
    const char* what;
    QueryMode mode;
    bool odd, even;
    QString lo, hi, list;
    std::set<int> left;
    int reasonRow;
    QString reason;
  };
  // First numbers: 1, 3, 2, 5, 10, 1.
  const std::vector<Case> cases = {
      {"value list 3 12 keeps the rows starting with 3", QueryMode::TopValues, true, false, "1", "30", "3 12", {2}, 1,
       "第1位大小:1 保留3 12"},
      {"a leading zero matches nothing", QueryMode::TopValues, true, true, "1", "30", "03", {}, 2, "第1位大小:3 保留03"},
      {"only 奇 ticked removes even numbers with the parity reason", QueryMode::Range, true, false, "1", "30", "",
       {1, 2, 4, 6}, 3, "1位奇偶性"},
      {"only 偶 ticked, then the range test on what is left", QueryMode::Range, false, true, "1", "3", "", {3}, 5,
       "第1位大小:10 保留1~3"},
      {"both ticked: no parity step", QueryMode::Range, true, true, "1", "3", "", {1, 2, 3, 6}, 4,
       "第1位大小:5 保留1~3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CombinationTable t = sixRows();
    // A marker value that no parity can equal, so an untouched column can be told from a rewritten
    // one.
    t.canshu.assign(6, 77);
    FilterSettings s = FilterSettings::initial();
    s.queryMode = c.mode;
    s.parity[0] = c.odd;
    s.parity[1] = c.even;
    s.boxes[9] = {c.lo, c.hi, "3", c.list};
    const StepResult r = runCondition(t, first, s, ConditionEnv{});
    ASSERT_TRUE(r.ran);
    EXPECT_TRUE(r.valueColumn.isEmpty());  // the list shows no value column
    EXPECT_EQ(remaining(t), c.left);
    EXPECT_EQ(reasonOf(t, c.reasonRow), c.reason);
    // Range mode leaves the parities in canshu; value-list mode leaves canshu alone.
    const std::vector<qint32> expected =
        c.mode == QueryMode::TopValues ? std::vector<qint32>(6, 77) : std::vector<qint32>{1, 1, 0, 1, 0, 1};
    // Odd gives 1 and even 0 for all six rows, including those the step removes. The column is
    // filled even when both parities are ticked and no row goes out for its parity.
    EXPECT_EQ(t.canshu, expected);
    undoLastStep(t);  // one undo takes back the parity step and the test together
    EXPECT_EQ(remaining(t).size(), 6u);
  }
}

TEST(CustomIntervalShape, CountsAreTestedAgainstTheCountBoundsInBothModes) {
  const ConditionDef& custom = condition(21);
  // The interval ends are read as bounds are: "&H9" is 9, "0abc" is 0.
  for (const std::array<QString, 4>& boxes : {std::array<QString, 4>{"0", "2", "9", "0"},
                                               std::array<QString, 4>{"0", "2", "&H9", "0abc"}}) {
    SCOPED_TRACE("interval 0..9 counts 1 to 9; the reason names the interval");
    CombinationTable t = sixRows();
    FilterSettings s = FilterSettings::initial();
    // Slots 0 and 1 bound the count, slot 2 is the upper end of the interval and slot 3 the lower.
    // Rows 1 to 6 have 5, 1, 4, 3, 0 and 4 numbers within 0 to 9, so bounds 0 to 2 keep rows 2 and
    // 5.
    s.boxes[21] = boxes;
    const StepResult r = runCondition(t, custom, s, ConditionEnv{});
    EXPECT_EQ(r.valueColumn, "自定义区间");
    EXPECT_EQ(remaining(t), (std::set<int>{2, 5}));
    EXPECT_EQ(reasonOf(t, 1), "自定区间0~9大小:5 保留0~2");
  }
  {
    SCOPED_TRACE("given numbers in value-list mode, still tested against the count bounds");
    CombinationTable t = sixRows();
    FilterSettings s = FilterSettings::initial();
    s.queryMode = QueryMode::TopValues;
    s.givenNumbers = "1 3 5";
    // Slot 3 is not taken as a value list here. The rows hold 3, 1, 0, 1, 0 and 3 of the given
    // numbers, so bounds 0 to 1 remove rows 1 and 6.
    s.boxes[21] = {"0", "1", "9", "0"};
    runCondition(t, custom, s, ConditionEnv{});
    EXPECT_EQ(remaining(t), (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(reasonOf(t, 6), "指定号码 1 3 5大小:3 保留0~1");
  }
}

TEST(ReasonTexts, AppendedAndPrefixedReasonsReadTheSameAfterTheTextsAreStoredAfresh) {
  CombinationTable t = sixRows();
  FilterSettings s = FilterSettings::initial();
  s.ticked[0] = s.ticked[3] = s.ticked[9] = true;
  s.boxes[0][1] = "20";
  s.boxes[3] = {"4", "5", "2", ""};
  s.boxes[9] = {"5", "9", "3", ""};
  // Each round appends reasons at the end and then adds a prefix at the front, so the stored texts
  // pile up and row 1's reason reaches the length limit.
  for (int i = 0; i < 12; ++i) {
    runIntegrated(t, s, {});
    invertLast(t);
  }
  QStringList before;
  for (int r = 0; r < t.rowCount(); ++r) before << t.reason(r);
  EXPECT_TRUE(before[0].startsWith("上次反选-上次反选-"));
  EXPECT_TRUE(before[0].contains("偶数个数大小:2 保留4~5"));
  EXPECT_EQ(before[0].size(), kMaxReasonLength);
  const size_t grown = t.texts.size();
  // Rebuilding the store must leave each row's reason readable as before, so the reasons are read
  // out in full on both sides of this call.
  t.compactTexts();
  QStringList after;
  for (int r = 0; r < t.rowCount(); ++r) after << t.reason(r);
  EXPECT_EQ(after, before);
  // Equal reasons alone would also pass if nothing had been rebuilt; the smaller store shows that
  // texts were dropped.
  EXPECT_LT(t.texts.size(), grown);
}
