#include <gtest/gtest.h>

#include <QDateTime>
#include <set>
#include <vector>

#include "domain/FigHistory.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/Conditions.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/SavedSettings.h"
#include "engine/filter/SuperFilters.h"
#include "store/Database.h"
#include "support/TestEnv.h"

using namespace velmora;
using namespace velmora::filter;

namespace {

using Group = std::vector<int>;

CombinationTable groups(const std::vector<Group>& rows) {
  TicketList t;
  t.width = 6;
  for (const Group& g : rows) {
    quint8 n[6];
    for (int i = 0; i < 6; ++i) n[i] = static_cast<quint8>(g[static_cast<size_t>(i)]);
    t.append(n);
  }
  return CombinationTable::fromTickets("zuhef", t);
}

std::vector<Group> listed(const CombinationTable& t) {
  std::vector<Group> out;
  for (int r = 0; r < t.rowCount(); ++r)
    if (!t.unslt[static_cast<size_t>(r)]) out.emplace_back(t.numbers(r), t.numbers(r) + 6);
  return out;
}

// The register as the six-number window opens: every lower bound 0, the upper bounds of the rows.
FilterSettings openingBounds() {
  FilterSettings s;
  for (int k = 0; k < kSixConditionCount; ++k) {
    s.boxes[static_cast<size_t>(k)][0] = "0";
    s.boxes[static_cast<size_t>(k)][1] = sixNumberConditions()[static_cast<size_t>(k)].initialHigh;
  }
  return s;
}

int k(const char* caption) {
  for (const ConditionDef& d : sixNumberConditions())
    if (d.caption == QString::fromUtf8(caption)) return d.index;
  ADD_FAILURE() << caption;
  return 0;
}

qint32 value(const char* caption, const Group& g, int N = 30, std::array<int, 5> draw = {}) {
  CombinationTable t = groups({g});
  ConditionEnv env;
  env.N = N;
  env.latestDraw = draw;
  FilterSettings s = openingBounds();
  const ConditionDef& def = sixNumberSet().at(k(caption));
  runCondition(t, def, s, env);
  return t.canshu[0];
}

}  // namespace

// The values the six-number conditions compute for the groups the window's pages work through.
TEST(SixNumberConditions, ValuesOfWorkedGroups) {
  struct Case {
    const char* caption;
    Group group;
    int N;
    std::array<int, 5> draw;
    qint32 expected;
  };
  const Case cases[] = {
      {"连号个数", {3, 4, 5, 10, 11, 20}, 30, {}, 3},
      {"连号个数", {1, 2, 3, 8, 9, 20}, 30, {}, 3},
      {"各位和个位", {1, 2, 3, 4, 5, 6}, 30, {}, 1},
      {"各位数和", {1, 2, 3, 4, 5, 6}, 30, {}, 21},
      {"大数个数", {1, 2, 3, 4, 12, 13}, 25, {}, 1},
      {"大数个数", {1, 2, 3, 4, 11, 12}, 22, {}, 1},
      {"大数个数", {1, 5, 12, 13, 20, 25}, 25, {}, 3},
      {"1~10区间", {1, 2, 10, 11, 20, 21}, 30, {}, 3},
      {"11~20区间", {1, 2, 10, 11, 20, 21}, 30, {}, 2},
      {"21以上区间", {1, 2, 10, 11, 20, 21}, 30, {}, 1},
      {"最大差值", {1, 2, 3, 4, 5, 6}, 30, {}, 1},
      {"首尾差值", {1, 2, 3, 4, 5, 6}, 30, {}, 5},
      {"数字复杂度", {1, 2, 3, 4, 5, 6}, 30, {}, 0},
      {"最大差值", {1, 2, 4, 8, 13, 21}, 30, {}, 8},
      {"首尾差值", {1, 2, 4, 8, 13, 21}, 30, {}, 20},
      {"数字复杂度", {1, 2, 4, 8, 13, 21}, 30, {}, 10},
      {"最大差值", {3, 8, 9, 15, 16, 30}, 30, {}, 14},
      {"首尾差值", {3, 8, 9, 15, 16, 30}, 30, {}, 27},
      {"数字复杂度", {3, 8, 9, 15, 16, 30}, 30, {}, 7},
      {"数字复杂度", {1, 2, 4, 8, 16, 30}, 30, {}, 9},
      {"数字复杂度", {1, 2, 5, 11, 13, 18}, 30, {}, 10},
      {"最大差值", {1, 2, 3, 4, 5, 30}, 30, {}, 25},
      {"重上期个数", {3, 8, 9, 15, 16, 30}, 30, {3, 8, 15, 22, 30}, 4},
      {"重上期个数", {3, 5, 8, 16, 22, 30}, 30, {3, 8, 15, 22, 27}, 3},
      {"重上期个数", {2, 11, 12, 13, 14, 15}, 30, {1, 5, 12, 20, 28}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(value(c.caption, c.group, c.N, c.draw), c.expected) << c.caption;
}

// Keep and exclude, bounds read as the boxes give them, and one undo taking back one step.
TEST(SixNumberConditions, KeepExcludeBoundsAndUndo) {
  const std::vector<Group> rows = {{1, 2, 3, 4, 5, 6}, {1, 3, 5, 7, 9, 11}, {2, 4, 6, 8, 10, 12}, {3, 4, 5, 10, 11, 20}};
  ConditionEnv env;
  const ConditionSet& set = sixNumberSet();
  {
    // The opening bounds keep everything; excluding them removes everything.
    CombinationTable t = groups(rows);
    FilterSettings s = openingBounds();
    runCondition(t, set.at(k("各位数和")), s, env);
    EXPECT_EQ(listed(t).size(), 4u);
    s.keep = false;
    runCondition(t, set.at(k("连号个数")), s, env);
    EXPECT_TRUE(listed(t).empty());
    undoLastStep(t);
    EXPECT_EQ(listed(t).size(), 4u);
  }
  {
    // Keep 2.5..4 keeps the values 3 and 4; "1 2" reads as 12.
    CombinationTable t = groups(rows);
    FilterSettings s = openingBounds();
    s.boxes[static_cast<size_t>(k("连号个数"))] = {"2.5", "4", "", ""};
    runCondition(t, set.at(k("连号个数")), s, env);
    EXPECT_EQ(listed(t), (std::vector<Group>{{3, 4, 5, 10, 11, 20}}));
    undoLastStep(t);
    s.boxes[static_cast<size_t>(k("偶数个数"))] = {"0", "0", "", ""};
    s.boxes[static_cast<size_t>(k("各位数和"))] = {"1 2", "36", "", ""};
    runCondition(t, set.at(k("各位数和")), s, env);
    EXPECT_EQ(listed(t).size(), 2u);  // 21 and 36 lie in 12..36
    // A second condition filters among the listed rows only, and the undo brings back its own.
    runCondition(t, set.at(k("偶数个数")), s, env);
    EXPECT_EQ(listed(t), (std::vector<Group>{{1, 3, 5, 7, 9, 11}}));
    undoLastStep(t);
    EXPECT_EQ(listed(t).size(), 2u);
  }
  {
    // A position condition tests the number itself and leaves the value column as it was.
    CombinationTable t = groups(rows);
    FilterSettings s = openingBounds();
    runCondition(t, set.at(k("各位数和")), s, env);
    s.boxes[static_cast<size_t>(k("第6位"))] = {"12", "12", "", ""};
    const StepResult r = runCondition(t, set.at(k("第6位")), s, env);
    EXPECT_TRUE(r.valueColumn.isEmpty());
    EXPECT_EQ(listed(t), (std::vector<Group>{{2, 4, 6, 8, 10, 12}}));
    EXPECT_EQ(t.canshu[0], 21);
    // Six-number groups carry no reasons.
    for (int r2 = 0; r2 < t.rowCount(); ++r2) EXPECT_TRUE(t.reason(r2).isEmpty());
  }
}

// Every bound is read alike: a bound of any size a double holds bounds the values; one too large
// for a double is refused with the range, by a single condition and by the integrated filter alike,
// and nothing is filtered (it is never read as 0).
TEST(SixNumberConditions, BoundsOfAnySizeReadAlike) {
  const std::vector<Group> rows = {{1, 2, 3, 4, 5, 6}, {1, 3, 5, 7, 9, 11}, {12, 14, 16, 18, 20, 22}};  // sums 21, 36, 102
  const QString twentyNines(20, QLatin1Char('9')), manyNines(5000, QLatin1Char('9'));
  struct Case {
    const char* what;
    QString low, high;
    std::vector<Group> kept;  // empty with a refusal
    const char* refusedEnd;   // nullptr: the step runs
  };
  const Case cases[] = {
      {"a normal bound", "30", "200", {{1, 3, 5, 7, 9, 11}, {12, 14, 16, 18, 20, 22}}, nullptr},
      {"twenty nines above", "30", twentyNines, {{1, 3, 5, 7, 9, 11}, {12, 14, 16, 18, 20, 22}}, nullptr},
      {"twenty nines below", "-" + twentyNines, "40", {{1, 2, 3, 4, 5, 6}, {1, 3, 5, 7, 9, 11}}, nullptr},
      {"five thousand nines above", "30", manyNines, {}, "上限"},
      {"five thousand nines below", "-" + manyNines, "40", {}, "下限"},
      {"an exponent beyond a double", "30", "1E400", {}, "上限"},
      {"a tiny exponent reads as 0", "1e-400", "40", {{1, 2, 3, 4, 5, 6}, {1, 3, 5, 7, 9, 11}}, nullptr},
  };
  ConditionEnv env;
  const ConditionDef& sum = sixNumberSet().at(k("各位数和"));
  for (const Case& c : cases) {
    FilterSettings s = openingBounds();
    s.boxes[static_cast<size_t>(sum.index)] = {c.low, c.high, "", ""};
    s.ticked[static_cast<size_t>(sum.index)] = true;
    for (bool integrated : {false, true}) {
      CombinationTable t = groups(rows);
      const StepResult r = integrated ? runIntegrated(t, sixNumberSet(), s, env) : runCondition(t, sum, s, env);
      SCOPED_TRACE(std::string(c.what) + (integrated ? " integrated" : " alone"));
      if (c.refusedEnd) {
        EXPECT_FALSE(r.ran);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.refusedEnd))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("-1.79E+308~1.79E+308"))) << r.message.toStdString();
        EXPECT_EQ(listed(t), rows);
      } else {
        EXPECT_TRUE(r.ran) << r.message.toStdString();
        EXPECT_EQ(listed(t), c.kept);
      }
    }
  }
}

// The integrated filter in its four combinations, with one and two ticked conditions and none,
// each taken back by one undo; the keep choice is never left changed.
TEST(SixNumberIntegrated, FourCombinations) {
  const std::vector<Group> table = {{1, 2, 3, 4, 5, 7}, {2, 4, 6, 8, 9, 10}, {12, 14, 16, 18, 20, 22}, {1, 3, 5, 7, 9, 11}};
  // Sums 22, 39, 102, 36; evens 2, 5, 6, 0. 各位数和 21..40 holds 0, 1 and 3; 偶数个数 5..6 holds 1 and 2.
  struct Case {
    bool keep, andLogic;
    std::set<int> ticked;
    std::set<int> left;  // rows listed afterwards
  };
  const int sum = k("各位数和"), even = k("偶数个数");
  const Case cases[] = {
      {true, true, {sum, even}, {1}},
      {true, false, {sum, even}, {0, 1, 2, 3}},
      {false, true, {sum, even}, {0, 2, 3}},
      {false, false, {sum, even}, {}},
      {true, false, {even}, {1, 2}},
      {true, true, {sum}, {0, 1, 3}},
      {true, false, {sum}, {0, 1, 3}},
      {false, true, {sum}, {2}},
      {false, false, {sum}, {2}},
      {true, true, {}, {0, 1, 2, 3}},
      {false, false, {}, {0, 1, 2, 3}},
      {false, true, {}, {}},
      {true, false, {}, {}},
  };
  for (const Case& c : cases) {
    CombinationTable t = groups(table);
    FilterSettings s = openingBounds();
    s.boxes[static_cast<size_t>(sum)] = {"21", "40", "", ""};
    s.boxes[static_cast<size_t>(even)] = {"5", "6", "", ""};
    for (int tick : c.ticked) s.ticked[static_cast<size_t>(tick)] = true;
    s.keep = c.keep;
    s.andLogic = c.andLogic;
    ASSERT_TRUE(runIntegrated(t, sixNumberSet(), s, ConditionEnv{}).ran);
    std::set<int> left;
    for (int r = 0; r < t.rowCount(); ++r)
      if (!t.unslt[static_cast<size_t>(r)]) left.insert(r);
    EXPECT_EQ(left, c.left) << c.keep << c.andLogic << c.ticked.size();
    undoLastStep(t);
    EXPECT_EQ(listed(t).size(), 4u);
  }
  // A row already out stays out in every combination.
  CombinationTable t = groups(table);
  t.unslt[3] = 1;
  FilterSettings s = openingBounds();
  s.keep = false;
  s.andLogic = true;
  runIntegrated(t, sixNumberSet(), s, ConditionEnv{});
  EXPECT_EQ(t.unslt[3], 1);
}

// The super filters on six-number groups: the number groups take up to six numbers, the history
// filters compare sets (a special number stored last matches as its sorted form would).
TEST(SixNumberSuperFilters, NumberGroupsAndHistoryMatchAsSets) {
  const std::vector<Group> rows = {{3, 8, 11, 15, 22, 30}, {1, 3, 8, 15, 19, 30}, {3, 5, 8, 16, 22, 30}, {1, 2, 4, 6, 7, 9}};
  {
    CombinationTable t = groups(rows);
    EXPECT_TRUE(runNumberGroupFilter(t, SuperFilter::Restraint, SuperFilterParams::of({3, 8, 15, 22, 30, 11})).ran);
    EXPECT_EQ(listed(t).size(), 3u);
    CombinationTable u = groups(rows);
    EXPECT_FALSE(runNumberGroupFilter(u, SuperFilter::Restraint, SuperFilterParams::of({1, 2, 3, 4, 5, 6, 7})).ran);
    // Companion with one number removes nothing.
    EXPECT_TRUE(runNumberGroupFilter(u, SuperFilter::Companion, SuperFilterParams::of({3})).ran);
    EXPECT_EQ(listed(u).size(), 4u);
  }
  {
    // Grouped: a group is a hit when it holds at least k of the numbers.
    CombinationTable t = groups(rows);
    ASSERT_TRUE(runGroupedFilter(t, SuperFilter::GroupedKeep, SuperFilterParams::of({3, 22, 9}, 2)).ran);
    EXPECT_EQ(listed(t), (std::vector<Group>{{3, 8, 11, 15, 22, 30}, {3, 5, 8, 16, 22, 30}}));
    CombinationTable u = groups(rows);
    ASSERT_TRUE(runGroupedFilter(u, SuperFilter::GroupedRestraint, SuperFilterParams::of({3, 22, 9}, 2)).ran);
    EXPECT_EQ(listed(u), (std::vector<Group>{{1, 3, 8, 15, 19, 30}, {1, 2, 4, 6, 7, 9}}));
  }
  {
    // Numbers shared with two different draws do not add up.
    FigHistory two;
    two.intFigCount = 2;
    two.lngFig = {{}, {2024001, 1, 2, 20, 21, 22}, {2024002, 3, 23, 24, 25, 26}};
    CombinationTable t = groups({{1, 2, 3, 4, 5, 6}});
    SuperFilterParams p;
    p.count = 2;
    ASSERT_TRUE(runHistoryFilter(t, SuperFilter::SameAsHistory3, p, two).ran);
    EXPECT_EQ(listed(t).size(), 1u);
  }
  FigHistory h;
  h.intFigCount = 1;
  h.lngFig.resize(2);
  // The draw 03 08 15 22 with the special number 27 stored out of order.
  h.lngFig[1] = {2024001, 27, 3, 8, 15, 22};
  {
    CombinationTable t = groups(rows);
    SuperFilterParams p;
    p.count = 1;
    ASSERT_TRUE(runHistoryFilter(t, SuperFilter::SameAsHistory4, p, h).ran);
    // 03 08 11 15 22 30 shares 3, 8, 15, 22; 01 03 08 15 19 30 shares three; 03 05 08 16 22 30 three.
    EXPECT_EQ(listed(t), (std::vector<Group>{{1, 3, 8, 15, 19, 30}, {3, 5, 8, 16, 22, 30}, {1, 2, 4, 6, 7, 9}}));
    undoLastStep(t);
    ASSERT_TRUE(runHistoryFilter(t, SuperFilter::SameAsHistory3, p, h).ran);
    EXPECT_EQ(listed(t), (std::vector<Group>{{1, 2, 4, 6, 7, 9}}));
  }
}

// A named setting of the six-number window keeps the bounds of its conditions, not those of
// 第6位; restoring a five-number window's setting changes only the bounds it holds.
TEST(SixNumberSettings, BoundsSavedAndRestored) {
  test::TestEnv env;
  auto file = Database::create(env.root() + "/filnum.mdb");
  Database& db = *file;
  QString create = "CREATE TABLE Canshu(Name TEXT, opt36 INTEGER";
  for (const ConditionDef& d : sixNumberConditions())
    if (!d.lowColumn.isEmpty()) create += QStringLiteral(", \"%1\" TEXT, \"%2\" TEXT").arg(d.lowColumn, d.highColumn);
  db.exec(create + ")");
  FilterSettings s = openingBounds();
  s.boxes[0] = {"30", "90", "", ""};
  s.boxes[static_cast<size_t>(k("数字复杂度"))] = {"4", "8", "", ""};
  s.boxes[static_cast<size_t>(k("第6位"))] = {"20", "30", "", ""};
  EXPECT_FALSE(saveBoundSetting(db, QString(), s, sixNumberSet()));
  const std::optional<qint64> key = saveBoundSetting(db, QStringLiteral("名\"字"), s, sixNumberSet());
  ASSERT_TRUE(key);
  FilterSettings back = openingBounds();
  back.boxes[static_cast<size_t>(k("第6位"))] = {"7", "8", "", ""};
  ASSERT_TRUE(restoreBoundSetting(db, *key, back, sixNumberSet()));
  EXPECT_EQ(back.boxes[0][0], "30");
  EXPECT_EQ(back.boxes[0][1], "90");
  EXPECT_EQ(back.boxes[static_cast<size_t>(k("数字复杂度"))][1], "8");
  EXPECT_EQ(back.boxes[static_cast<size_t>(k("第6位"))][0], "7");
  // A five-number window's row in value-list mode holds no bounds: the boxes stay.
  db.exec("INSERT INTO Canshu(Name, opt36) VALUES('列表', 1)");
  const qint64 listRow = db.raw().getLastInsertRowid();
  FilterSettings same = back;
  ASSERT_TRUE(restoreBoundSetting(db, listRow, same, sixNumberSet()));
  EXPECT_EQ(same.boxes, back.boxes);
  EXPECT_FALSE(restoreBoundSetting(db, 999, same, sixNumberSet()));
}

// The history filters of the six-number window remove groups and leave the value column as the
// last condition left it: on rows they remove, rows they keep and rows filtered out before.
TEST(SixNumberSuperFilters, HistoryFiltersLeaveTheValueColumn) {
  FigHistory h;
  h.intFigCount = 2;
  h.lngFig = {{}, {2024001, 1, 2, 3, 4, 5}, {2024002, 3, 8, 15, 22, 27}};
  const std::vector<Group> rows = {
      {3, 8, 11, 15, 22, 30}, {1, 2, 3, 4, 5, 6}, {1, 3, 8, 15, 19, 30}, {2, 9, 14, 20, 25, 29}, {3, 8, 9, 15, 16, 17}};
  struct Case {
    SuperFilter filter;
    int draws;
    std::vector<Group> left;
  };
  const Case cases[] = {
      {SuperFilter::SameAsHistory3, 2, {{2, 9, 14, 20, 25, 29}}},
      {SuperFilter::SameAsHistory3, 1, {{1, 2, 3, 4, 5, 6}, {2, 9, 14, 20, 25, 29}}},
      {SuperFilter::SameAsHistory4, 2, {{1, 3, 8, 15, 19, 30}, {2, 9, 14, 20, 25, 29}}},
      {SuperFilter::SameAsHistory5, 2, {{3, 8, 11, 15, 22, 30}, {1, 3, 8, 15, 19, 30}, {2, 9, 14, 20, 25, 29}}},
  };
  for (const Case& c : cases) {
    CombinationTable t = groups(rows);
    // 各位数和 fills the value column; the last group is filtered out before the history filter.
    runCondition(t, sixNumberSet().at(k("各位数和")), openingBounds(), ConditionEnv{});
    const std::vector<qint32> values = t.canshu;
    ASSERT_EQ(values, (std::vector<qint32>{89, 21, 76, 99, 68}));
    t.unslt[4] = 1;
    SuperFilterParams p;
    p.count = c.draws;
    ASSERT_TRUE(runHistoryFilter(t, c.filter, p, h).ran);
    EXPECT_EQ(listed(t), c.left) << superFilter(c.filter).caption.toStdString() << " " << c.draws;
    EXPECT_EQ(t.canshu, values) << superFilter(c.filter).caption.toStdString() << " " << c.draws;
  }
}
