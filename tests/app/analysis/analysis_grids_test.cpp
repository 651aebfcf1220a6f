#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "app/analysis/SheetExport.h"
#include "engine/analysis/DrawGrid.h"
#include "engine/analysis/TrendGrid.h"
#include "engine/selection/SelectionState.h"
#include "support/WorkbookCells.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace velmora;
using namespace velmora::analysis;

namespace {

// A history of `draws` (numbers in stored order), issues 2024001, 2024002, ...
HistoryCopy history(int poolSize, const std::vector<std::array<int, 5>>& draws, bool special = false) {
  HistoryCopy h;
  h.poolSize = poolSize;
  h.special = special;
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const auto& d = draws[i];
    h.draws.push_back({qint32(2024001 + i), d[0], d[1], d[2], d[3], d[4]});
  }
  h.count = int(draws.size());
  return h;
}

QStringList rowText(const GridSheet& s, int row, int from, int to) {
  QStringList out;
  for (int c = from; c <= to; ++c) out << s.text(row, c);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- the analysis window's grid

TEST(DrawGrid, HitsOmissionsCountsAndPicks) {
  SelectionState sel;
  sel.blnIsSel[3] = true;
  sel.blnIsDan[7] = true;
  DrawGridSheet s(history(10, {{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}, {1, 3, 5, 7, 9}}), sel);
  ASSERT_EQ(s.rows(), 3 + 4);
  ASSERT_EQ(s.columns(), 11);
  EXPECT_EQ(rowText(s, 0, 0, 3), QStringList({"历史期号", "1", "2", "3"}));
  // Draw 1: its hits green; 6, 8 and 10 ended an omission of 1 in draw 2, shown in grey; 2 and 4
  // were drawn again, so their hit cells stay.
  EXPECT_EQ(rowText(s, 1, 0, 10), QStringList({"2024001", "1", "2", "3", "4", "5", "1", "", "1", "", "1"}));
  EXPECT_EQ(s.mark(1, 2), CellMark::Hit);
  EXPECT_EQ(s.mark(1, 6), CellMark::Omission);
  EXPECT_EQ(s.mark(1, 7), CellMark::None);
  // Draw 2: 1, 3, 5 were last drawn in draw 1 (omission 1); 7 and 9 never before (2).
  EXPECT_EQ(rowText(s, 2, 1, 10), QStringList({"1", "2", "1", "4", "1", "6", "2", "8", "2", "10"}));
  // The last draw has no next draw to end an omission.
  EXPECT_EQ(rowText(s, 3, 1, 10), QStringList({"1", "", "3", "", "5", "", "7", "", "9", ""}));
  EXPECT_EQ(rowText(s, s.omissionRow(), 0, 10), QStringList({"遗漏期数", "0", "1", "0", "1", "0", "1", "0", "1", "0", "1"}));
  EXPECT_EQ(rowText(s, s.countRow(), 1, 10), QStringList({"2", "2", "2", "2", "2", "1", "1", "1", "1", "1"}));
  EXPECT_EQ(s.text(s.countRow(), 0), QStringLiteral("出现次数(双击指定检索期数)"));
  EXPECT_EQ(rowText(s, s.pickRow(), 0, 7), QStringList({"拖'√'胆'◎'", "", "", "√", "", "", "", "◎"}));

  // The count of the last two draws, then all (0, or as many draws as there are, or more).
  s.recount(2);
  EXPECT_EQ(rowText(s, s.countRow(), 1, 10), QStringList(10, "1"));
  for (double all : {0.0, 3.0, 50.0}) {
    s.recount(all);
    EXPECT_EQ(rowText(s, s.countRow(), 1, 3), QStringList({"2", "2", "2"})) << all;
  }
  // The omission row as of the first issue; an unknown issue leaves it as it is.
  ASSERT_TRUE(s.showOmissionsAsOf(2024001));
  EXPECT_EQ(rowText(s, s.omissionRow(), 1, 10), QStringList({"0", "0", "0", "0", "0", "1", "1", "1", "1", "1"}));
  EXPECT_FALSE(s.showOmissionsAsOf(2030001));
  EXPECT_EQ(s.text(s.omissionRow(), 6), QStringLiteral("1"));
}

TEST(DrawGrid, SpecialNumberIsRedAndEmptyHistoryHasTheClosingRows) {
  SelectionState sel;
  DrawGridSheet special(history(30, {{3, 8, 15, 21, 9}}, true), sel);
  EXPECT_EQ(special.mark(1, 9), CellMark::Special);
  EXPECT_EQ(special.mark(1, 21), CellMark::Hit);

  DrawGridSheet empty(history(22, {}), sel);
  ASSERT_EQ(empty.rows(), 4);
  EXPECT_EQ(rowText(empty, 1, 0, 2), QStringList({"遗漏期数", "0", "0"}));
  EXPECT_EQ(rowText(empty, 2, 1, 22), QStringList(22, "0"));
}

TEST(DrawGrid, ShareBarIsEmptyUpToFourPercentAndFullFromSeven) {
  EXPECT_EQ(shareBarFill(0), 0);
  EXPECT_EQ(shareBarFill(4), 0);
  EXPECT_DOUBLE_EQ(shareBarFill(5.5), 0.5);
  EXPECT_EQ(shareBarFill(7), 1);
  EXPECT_EQ(shareBarFill(12.5), 1);
}

// ---------------------------------------------------------------- the follow matrix

TEST(FollowMatrix, FollowModeCountsEachNumberOfTheNextDraw) {
  SelectionState sel;
  sel.blnIsSel[4] = true;
  FollowSheet s(history(10, {{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}}), 1, sel);
  const int N = 10;
  ASSERT_EQ(s.rows(), N + 10);
  for (int x = 1; x <= N; ++x)
    for (int y = 1; y <= N; ++y)
      EXPECT_EQ(s.text(x, y), x <= 5 && y % 2 == 0 ? "1" : "0") << x << "," << y;
  EXPECT_EQ(s.text(N + 2, 0), QStringLiteral("上1期跟随"));
  EXPECT_EQ(rowText(s, N + 3, 0, 0) + rowText(s, N + 4, 0, 0) + rowText(s, N + 5, 0, 0) + rowText(s, N + 6, 0, 0) +
                rowText(s, N + 7, 0, 0),
            QStringList({"2", "4", "6", "8", "10"}));
  EXPECT_EQ(rowText(s, N + 3, 1, 10), QStringList({"0", "1", "0", "1", "0", "1", "0", "1", "0", "1"}));
  EXPECT_EQ(rowText(s, N + 5, 1, 10), QStringList(10, "0"));
  EXPECT_EQ(s.text(N + 8, 0), QStringLiteral("上1期总跟随"));
  EXPECT_EQ(rowText(s, N + 8, 1, 10), QStringList({"0", "2", "0", "2", "0", "2", "0", "2", "0", "2"}));
  EXPECT_EQ(s.text(s.pickRow(), 4), QStringLiteral("√"));
}

TEST(FollowMatrix, JumpModeSkipsADrawAndAShortHistoryHasNoSourceDraw) {
  SelectionState sel;
  FollowSheet jump(history(10, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {1, 3, 5, 7, 9}}), 2, sel);
  const FollowMatrix& m = jump.matrix();
  EXPECT_EQ(m.counts[1][1], 1);  // draw 1 → draw 3 only
  EXPECT_EQ(m.counts[6][7], 0);  // draw 2 → nothing
  EXPECT_EQ(m.sourceDraw, 2);
  EXPECT_EQ(jump.text(10 + 3, 0), QStringLiteral("6"));
  EXPECT_EQ(jump.text(10 + 2, 0), QStringLiteral("上2期跟随"));

  // One draw in the jump mode, none in the follow mode: no draw before the first is read.
  for (auto [draws, distance] : {std::pair{1, 2}, std::pair{0, 1}}) {
    std::vector<std::array<int, 5>> d(std::size_t(draws), std::array<int, 5>{1, 2, 3, 4, 5});
    FollowSheet shortHistory(history(10, d), distance, sel);
    EXPECT_EQ(shortHistory.matrix().sourceDraw, 0);
    EXPECT_EQ(rowText(shortHistory, 10 + 3, 0, 3), QStringList(4, ""));
    EXPECT_EQ(shortHistory.text(10 + 8, 0), QStringLiteral("上%1期总跟随").arg(distance));
  }
}

// ---------------------------------------------------------------- table trends

TEST(TrendCounts, PerDrawStatisticsTakeDrawsAsSets) {
  struct Case {
    TrendStatistic statistic;
    int poolSize;
    std::array<int, 5> before, draw;
    int expected;
  };
  const Case cases[] = {
      {TrendStatistic::Edge, 30, {5, 9, 20, 25, 30}, {4, 6, 21, 26, 29}, 4},
      {TrendStatistic::Edge, 30, {1, 5, 9, 13, 17}, {2, 6, 10, 14, 18}, 5},
      {TrendStatistic::Edge, 30, {1, 5, 9, 13, 17}, {1, 5, 9, 13, 17}, 0},
      // A special number stored last, out of order, counts where its value puts it.
      {TrendStatistic::Edge, 30, {9, 20, 25, 30, 5}, {4, 21, 26, 29, 6}, 4},
      {TrendStatistic::Repeat, 30, {1, 2, 3, 4, 5}, {1, 3, 5, 7, 9}, 3},
      {TrendStatistic::Repeat, 30, {2, 3, 4, 5, 1}, {3, 5, 7, 9, 1}, 3},
      {TrendStatistic::Odd, 22, {}, {2, 11, 12, 21, 22}, 2},
      {TrendStatistic::Even, 22, {}, {2, 11, 12, 21, 22}, 3},
      {TrendStatistic::Big, 22, {}, {2, 11, 12, 21, 22}, 3},
      {TrendStatistic::Small, 22, {}, {2, 11, 12, 21, 22}, 2},
      {TrendStatistic::Big, 11, {}, {5, 6, 7, 8, 11}, 4},
      {TrendStatistic::Consecutive, 30, {}, {1, 2, 3, 10, 11}, 3},
      {TrendStatistic::Consecutive, 30, {}, {2, 3, 10, 11, 1}, 3},
      {TrendStatistic::SameParity, 30, {}, {1, 3, 5, 7, 9}, 4},
      {TrendStatistic::SameParity, 30, {}, {1, 3, 4, 6, 8}, 3},
  };
  for (const Case& c : cases) {
    const bool compared = c.statistic == TrendStatistic::Edge || c.statistic == TrendStatistic::Repeat;
    std::vector<std::array<int, 5>> draws;
    if (compared) draws.push_back(c.before);
    draws.push_back(c.draw);
    TrendSheet s(history(c.poolSize, draws, true), c.statistic);
    const int draw = int(draws.size());
    EXPECT_EQ(s.count(draw, 0), c.expected) << trendGrid(c.statistic).menuItem << " " << c.draw[0];
    // The count is written, on green, in the column of its value, in the draw's row.
    EXPECT_EQ(s.text(draw + 1, c.expected + 1), QString::number(c.expected));
    EXPECT_EQ(s.mark(draw + 1, c.expected + 1), CellMark::Hit);
    EXPECT_EQ(s.mark(draw + 1, c.expected + 2), CellMark::None);
  }
}

TEST(TrendGrids, HeadersFirstDrawAndSummaries) {
  // The edge grid compares with the draw before: the first draw's row only says "期数".
  TrendSheet edge(history(30, {{1, 2, 3, 4, 5}}), TrendStatistic::Edge);
  ASSERT_EQ(edge.rows(), 3);
  ASSERT_EQ(edge.columns(), 9);
  EXPECT_EQ(rowText(edge, 0, 0, 7), QStringList({"", "上", "期", "边", "号", "个", "数", ""}));
  EXPECT_EQ(rowText(edge, 1, 0, 8), QStringList({"个数", "0", "1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(rowText(edge, 2, 0, 8), QStringList({"期数", "", "", "", "", "", "", "", ""}));

  // Tails: the draw 3, 13, 23, 5, 15.
  TrendSheet tails(history(30, {{3, 13, 23, 5, 15}}), TrendStatistic::Tails);
  ASSERT_EQ(tails.columns(), 69);
  EXPECT_EQ(tails.text(2, 23), QStringLiteral("3"));
  EXPECT_EQ(tails.text(2, 34), QStringLiteral("2"));
  EXPECT_EQ(tails.text(2, 63), QStringLiteral("2"));
  EXPECT_EQ(tails.text(2, 2), QStringLiteral("0"));  // tail 0: none
  EXPECT_EQ(tails.mark(2, 1), CellMark::Separator);
  EXPECT_EQ(rowText(tails, 0, 63, 66), QStringList({"尾", "数", "个", "数"}));
  // Fewer than ten draws: the last-ten row equals the totals row.
  EXPECT_EQ(rowText(tails, 3, 0, 0), QStringList({"近十尾数次"}));
  EXPECT_EQ(rowText(tails, 3, 1, 68), rowText(tails, 4, 1, 68));
  EXPECT_EQ(tails.text(4, 24), QStringLiteral("3"));

  // Empty history: the headers and the summaries, a "0" in every class's units column.
  TrendSheet emptyYl(history(30, {}), TrendStatistic::Omission);
  ASSERT_EQ(emptyYl.rows(), 4);
  EXPECT_EQ(rowText(emptyYl, 0, 28, 33), QStringList({"", "", "4", "", "以", "上"}));
  for (int row : {2, 3})
    for (int c = 0; c < 5; ++c) EXPECT_EQ(emptyYl.text(row, 7 * c + 6), QStringLiteral("0"));
}

// Every grid's header rows, column widths, separators and summary labels, cell by cell: the
// cells not listed are empty.
TEST(TrendGrids, LayoutOfEachGrid) {
  struct Layout {
    TrendStatistic statistic;
    int columns;
    int summaryRows;
    std::map<int, QString> title, labels;
    int firstWidth, valueWidth;
    std::set<int> separators;
    int separatorWidth;
    QStringList summaries;
  };
  auto run = [](int first, const QStringList& texts) {
    std::map<int, QString> m;
    for (int k = 0; k < texts.size(); ++k) m[first + k] = texts[k];
    return m;
  };
  auto merged = [](std::initializer_list<std::map<int, QString>> parts) {
    std::map<int, QString> m;
    for (const auto& p : parts) m.insert(p.begin(), p.end());
    return m;
  };
  const QStringList upTo7 = {"0", "1", "2", "3", "4", "5", "6", "7"};
  const auto single = merged({{{0, "个数"}}, run(1, upTo7)});
  const auto single6 = merged({{{0, "个数"}}, run(1, upTo7.mid(0, 7))});

  std::map<int, QString> zoneTitle{{0, "区间"}}, zoneLabels{{0, "期号"}};
  for (int z = 0; z < 5; ++z) {
    zoneTitle.merge(run(6 * z + 2, {QString::number(5 * z + 1), "~", QString::number(5 * z + 5)}));
    zoneLabels.merge(run(6 * z + 1, {"0", "1", "2", "3", "4", "5"}));
  }
  std::map<int, QString> tailTitle = run(63, {"尾", "数", "个", "数"}), tailLabels = run(62, {"1", "2", "3", "4", "5", "6", "7"});
  for (int d = 0; d < 10; ++d) {
    tailTitle[6 * d + 3] = QString::number(d);
    tailTitle[6 * d + 5] = "尾";
    tailLabels.merge(run(6 * d + 2, {"0", "1", "2", "3", "4"}));
  }
  std::map<int, QString> classTitle = merged({{{30, "4"}, {32, "以"}, {33, "上"}}}), classLabels{{0, "期号"}};
  for (int c = 0; c < 5; ++c) {
    if (c < 4) classTitle.merge(std::map<int, QString>{{7 * c + 2, QString::number(c)}, {7 * c + 4, "次"}});
    classLabels.merge(run(7 * c + 1, {"0", "1", "2", "3", "4", "5"}));
  }
  auto withFirst = [](std::map<int, QString> m, const QString& first) {
    m[0] = first;
    return m;
  };

  const Layout layouts[] = {
      {TrendStatistic::Edge, 9, 0, run(1, {"上", "期", "边", "号", "个", "数"}), single, 1000, 320, {}, 0, {}},
      {TrendStatistic::Repeat, 9, 0, run(1, {"重", "上", "期", "号", "个", "数"}), single, 1000, 320, {}, 0, {}},
      {TrendStatistic::Odd, 8, 0, run(2, {"奇", "数", "个", "数"}), single6, 1000, 320, {}, 0, {}},
      {TrendStatistic::Even, 8, 0, run(2, {"偶", "数", "个", "数"}), single6, 1000, 320, {}, 0, {}},
      {TrendStatistic::Big, 8, 0, run(2, {"大", "数", "个", "数"}), single6, 1000, 320, {}, 0, {}},
      {TrendStatistic::Small, 8, 0, run(2, {"小", "数", "个", "数"}), single6, 1000, 320, {}, 0, {}},
      {TrendStatistic::Consecutive, 8, 0, run(2, {"连", "号", "个", "数"}), single6, 1000, 320, {}, 0, {}},
      {TrendStatistic::SameParity, 8, 0, run(2, {"连", "号", "个", "数"}), single6, 1000, 320, {}, 0, {}},
      {TrendStatistic::Zones, 31, 2, zoneTitle, zoneLabels, 800, 280, {6, 12, 18, 24, 30}, 80, {"近十区间次", "区间总计"}},
      {TrendStatistic::Tails, 69, 2, tailTitle, tailLabels, 800, 180, {1, 7, 13, 19, 25, 31, 37, 43, 49, 55, 61}, 40,
       {"近十尾数次", "尾数次总计"}},
      {TrendStatistic::Appearances, 36, 1, withFirst(classTitle, "出现次"), classLabels, 800, 280, {7, 14, 21, 28, 35}, 80,
       {"前期总计"}},
      {TrendStatistic::Omission, 36, 2, withFirst(classTitle, "遗漏"), classLabels, 800, 280, {7, 14, 21, 28, 35}, 80,
       {"近十遗漏计", "遗漏总计"}},
  };
  for (const Layout& l : layouts) {
    const char* name = trendGrid(l.statistic).menuItem;
    TrendSheet s(history(22, {{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}, {1, 3, 5, 7, 9}}), l.statistic);
    ASSERT_EQ(s.columns(), l.columns) << name;
    ASSERT_EQ(s.rows(), 3 + 2 + l.summaryRows) << name;
    for (int c = 0; c < l.columns; ++c) {
      const auto title = l.title.find(c), label = l.labels.find(c);
      EXPECT_EQ(s.text(0, c), title == l.title.end() ? QString() : title->second) << name << " title " << c;
      EXPECT_EQ(s.text(1, c), label == l.labels.end() ? QString() : label->second) << name << " label " << c;
      const bool separator = l.separators.count(c) > 0;
      EXPECT_EQ(s.layout().widthTwips[std::size_t(c)], c == 0 ? l.firstWidth : separator ? l.separatorWidth : l.valueWidth)
          << name << " width " << c;
      // A separator is blue on every row, the header rows and the summaries included.
      if (separator) {
        for (int r : {0, 1, s.rows() - 1}) EXPECT_EQ(s.mark(r, c), CellMark::Separator) << name << " " << r << "," << c;
      }
    }
    for (int k = 0; k < l.summaries.size(); ++k) EXPECT_EQ(s.text(5 + k, 0), l.summaries[k]) << name;
  }
}

TEST(TrendGrids, ZonesAreFiveNumbersWideWhateverTheGame) {
  // The draw 3, 8, 26, 27, 30 of a 30-number game: one in 1~5 (column 2), one in 6~10 (column 8),
  // none in the other zones; 26, 27 and 30 are counted nowhere, so the zones hold two numbers.
  TrendSheet z30(history(30, {{3, 8, 26, 27, 30}}), TrendStatistic::Zones);
  EXPECT_EQ(z30.text(2, 2), QStringLiteral("1"));
  EXPECT_EQ(z30.text(2, 8), QStringLiteral("1"));
  for (int column : {13, 19, 25}) {
    EXPECT_EQ(z30.text(2, column), QStringLiteral("0")) << column;
    EXPECT_EQ(z30.mark(2, column), CellMark::Hit) << column;
  }
  qint64 total = 0;
  for (int z = 0; z < 5; ++z) total += z30.total(1, z);
  EXPECT_EQ(total, 2);

  // The headers read 1~5 .. 21~25 in every game.
  for (int poolSize : {11, 22, 25, 26, 30}) {
    TrendSheet s(history(poolSize, {}), TrendStatistic::Zones);
    for (int z = 0; z < 5; ++z)
      EXPECT_EQ(rowText(s, 0, 6 * z + 2, 6 * z + 4), QStringList({QString::number(5 * z + 1), "~", QString::number(5 * z + 5)}))
          << poolSize << " zone " << z;
  }

  // All five in one zone: the "5" stands in the zone's separator column, on green.
  TrendSheet five(history(22, {{1, 2, 3, 4, 5}}), TrendStatistic::Zones);
  EXPECT_EQ(five.text(2, 6), QStringLiteral("5"));
  EXPECT_EQ(five.mark(2, 6), CellMark::Hit);
  EXPECT_EQ(five.mark(3, 6), CellMark::Separator);
}

namespace {

// The counts a grid shows for one draw, class by class: the value of the class's green cell.
std::vector<int> shownCounts(const TrendSheet& s, int draw) {
  std::vector<int> out;
  for (const TrendLayout::Class& c : s.layout().classes) {
    int shown = -1;
    for (int v = 0; v < c.values; ++v)
      if (s.mark(draw + 1, c.firstColumn + v) == CellMark::Hit) shown = s.text(draw + 1, c.firstColumn + v).toInt();
    out.push_back(shown);
  }
  return out;
}

// The totals a summary row shows, class by class: its digits read from the class's first column
// to its units column (classes without a summary are left out).
std::vector<int> shownTotals(const TrendSheet& s, int summary) {
  const int row = s.drawCount() + 2 + summary;
  std::vector<int> out;
  for (const TrendLayout::Class& c : s.layout().classes) {
    if (c.unitsColumn <= 0) continue;
    QString digits;
    for (int col = c.firstColumn; col <= c.unitsColumn; ++col) digits += s.text(row, col);
    out.push_back(digits.toInt());
  }
  return out;
}

}  // namespace

// Thirty draws of four patterns in turn, A B C D A B ..., so that the last ten draws (21..30:
// A B C D A B C D A B) hold three A, three B, two C and two D, and draw 20 (a D) is the one an
// eleven-draw window would add.
TEST(TrendGrids, LastTenAndTotalsOfAThirtyDrawHistory) {
  const std::array<int, 5> A{3, 8, 26, 27, 30}, B{21, 22, 23, 24, 25}, C{5, 6, 10, 11, 29}, D{2, 16, 17, 20, 28};
  std::vector<std::array<int, 5>> draws;
  for (int i = 0; i < 30; ++i) draws.push_back(std::array<std::array<int, 5>, 4>{A, B, C, D}[std::size_t(i % 4)]);
  struct Case {
    TrendStatistic statistic;
    QString lastTenLabel;
    std::vector<int> lastTen, totals;
  };
  const Case cases[] = {
      // Zones: A 1 1 0 0 0 (26, 27, 30 nowhere), B 0 0 0 0 5, C 1 2 1 0 0, D 1 0 0 3 0 (28 nowhere);
      // 8 A, 8 B, 7 C and 7 D in all.
      {TrendStatistic::Zones, "近十区间次", {7, 7, 2, 6, 15}, {22, 22, 7, 21, 40}},
      // Tails: A 0 3 6 7 8, B 1 2 3 4 5, C 0 1 5 6 9, D 0 2 6 7 8.
      {TrendStatistic::Tails, "近十尾数次", {7, 5, 5, 6, 3, 5, 7, 5, 5, 2}, {22, 15, 15, 16, 8, 15, 22, 15, 15, 7}},
      // Omission: the patterns share no number, so from draw 5 on every number was last drawn four
      // draws before (class 3); draws 1..4 give classes 0, 1, 2 and 3 (numbers never drawn count
      // as drawn just before draw 1).
      {TrendStatistic::Omission, "近十遗漏计", {0, 0, 0, 50, 0}, {5, 5, 5, 135, 0}},
  };
  for (const Case& c : cases) {
    const char* name = trendGrid(c.statistic).menuItem;
    TrendSheet s(history(30, draws), c.statistic);
    ASSERT_EQ(s.rows(), 2 + 30 + 2) << name;
    EXPECT_EQ(s.text(32, 0), c.lastTenLabel) << name;
    EXPECT_EQ(shownTotals(s, 0), c.lastTen) << name;
    EXPECT_EQ(shownTotals(s, 1), c.totals) << name;
  }
  TrendSheet zones(history(30, draws), TrendStatistic::Zones);
  EXPECT_EQ(shownCounts(zones, 1), std::vector<int>({1, 1, 0, 0, 0}));
  EXPECT_EQ(shownCounts(zones, 2), std::vector<int>({0, 0, 0, 0, 5}));
  EXPECT_EQ(shownCounts(zones, 3), std::vector<int>({1, 2, 1, 0, 0}));
  EXPECT_EQ(shownCounts(zones, 30), std::vector<int>({0, 0, 0, 0, 5}));
  EXPECT_EQ(shownCounts(zones, 28), std::vector<int>({1, 0, 0, 3, 0}));
}

// Games of 25 and 26 numbers, either side of the last zone's end: 21..25 fill the last zone,
// 26 is in no zone, and the tail and omission grids count every number.
TEST(TrendGrids, GamesOfTwentyFiveAndTwentySixNumbers) {
  struct Case {
    TrendStatistic statistic;
    int poolSize;
    std::vector<std::array<int, 5>> draws;
    std::vector<int> newest;  // what the newest draw's row shows, class by class
    std::vector<int> totals;  // the totals row
  };
  const std::vector<std::array<int, 5>> d25 = {{1, 6, 11, 16, 21}, {21, 22, 23, 24, 25}};
  const std::vector<std::array<int, 5>> d26 = {{1, 6, 11, 16, 21}, {22, 23, 24, 25, 26}};
  const Case cases[] = {
      {TrendStatistic::Zones, 25, d25, {0, 0, 0, 0, 5}, {1, 1, 1, 1, 6}},
      {TrendStatistic::Zones, 26, d26, {0, 0, 0, 0, 4}, {1, 1, 1, 1, 5}},
      // Draw 1's tails 1 6 1 6 1, then 1..5 or 2..6; the distinct-tail count closes the row.
      {TrendStatistic::Tails, 25, d25, {0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 5}, {0, 4, 1, 1, 1, 1, 2, 0, 0, 0}},
      {TrendStatistic::Tails, 26, d26, {0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 5}, {0, 3, 1, 1, 1, 1, 3, 0, 0, 0}},
      // 21 repeats (class 0), the others were never drawn (class 1); at N = 26 so was 26.
      {TrendStatistic::Omission, 25, d25, {1, 4, 0, 0, 0}, {6, 4, 0, 0, 0}},
      {TrendStatistic::Omission, 26, d26, {0, 5, 0, 0, 0}, {5, 5, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(trendGrid(c.statistic).menuItem) + " N=" + std::to_string(c.poolSize);
    TrendSheet s(history(c.poolSize, c.draws), c.statistic);
    EXPECT_EQ(shownCounts(s, int(c.draws.size())), c.newest) << name;
    EXPECT_EQ(shownTotals(s, 1), c.totals) << name;
    // Fewer than ten draws: the last ten are every draw.
    EXPECT_EQ(shownTotals(s, 0), c.totals) << name;
  }
}

TEST(TrendGrids, OmissionAndAppearanceClasses) {
  // 1 repeats from the draw before (class 0); 9 last came three draws before (class 2).
  TrendSheet yl(history(30, {{1, 9, 20, 21, 22}, {1, 2, 3, 4, 5}, {1, 6, 7, 8, 10}, {1, 9, 11, 12, 13}}),
                TrendStatistic::Omission);
  EXPECT_EQ(yl.count(4, 0), 1);  // 1
  EXPECT_EQ(yl.count(4, 2), 1);  // 9
  EXPECT_EQ(yl.count(4, 3), 3);  // 11, 12, 13: never drawn, as if drawn just before draw 1
  // Draw 1: every number class 0; draw 2: 1 repeated (0), the rest never drawn (1).
  EXPECT_EQ(yl.count(1, 0), 5);
  EXPECT_EQ(yl.count(2, 0), 1);
  EXPECT_EQ(yl.count(2, 1), 4);

  // A number in draw 1 and in no later draw is class 1 in draw 11 and class 0 in draw 12.
  std::vector<std::array<int, 5>> draws = {{1, 2, 3, 4, 5}};
  for (int i = 2; i <= 10; ++i) draws.push_back({6, 7, 8, 9, 10});
  draws.push_back({1, 11, 12, 13, 14});
  draws.push_back({1, 15, 16, 17, 18});
  TrendSheet apper(history(30, draws), TrendStatistic::Appearances);
  EXPECT_EQ(apper.count(11, 1), 1);
  EXPECT_EQ(apper.count(12, 1), 1);  // 1 again, now from draw 11
  EXPECT_EQ(apper.count(10, 4), 5);  // 6..10 in each of the draws before (8 of them)
}

TEST(TrendGrids, EveryDrawOfALongHistoryIsMarked) {
  std::vector<std::array<int, 5>> draws;
  for (int i = 0; i < 2100; ++i) draws.push_back({1 + i % 5, 6 + i % 7, 14, 20 + i % 3, 25 + i % 2});
  for (const TrendDescriptor& d : trendGrids()) {
    TrendSheet s(history(30, draws), d.statistic);
    const int row = 2100 + 1;
    int marked = 0;
    for (int c = 1; c < s.columns(); ++c) marked += s.mark(row, c) == CellMark::Hit ? 1 : 0;
    EXPECT_GE(marked, 1) << d.menuItem;
    EXPECT_EQ(s.text(row, 0), QString::number(2024001 + 2099)) << d.menuItem;
  }
  // Totals count every number of every draw, past 32,767 without wrapping.
  std::vector<std::array<int, 5>> many(32767, std::array<int, 5>{1, 2, 3, 4, 5});
  TrendSheet zones(history(30, many), TrendStatistic::Zones);
  EXPECT_EQ(zones.total(1, 0), 5 * 32767);
  // The total's digits one to a cell, the units in the class's units column; a zone has five
  // columns for the six digits of 163835, so its first column keeps the leading two: no digit is lost.
  const struct {
    TrendStatistic statistic;
    int from, to;
    QStringList digits;
  } totals[] = {
      {TrendStatistic::Zones, 0, 5, {"区间总计", "16", "3", "8", "3", "5"}},
      {TrendStatistic::Omission, 0, 6, {"遗漏总计", "1", "6", "3", "8", "3", "5"}},
      {TrendStatistic::Appearances, 7, 13, {"", "", "", "", "", "", "5"}},
  };
  for (const auto& t : totals) {
    TrendSheet s = t.statistic == TrendStatistic::Zones ? std::move(zones) : TrendSheet(history(30, many), t.statistic);
    EXPECT_EQ(rowText(s, s.rows() - 1, t.from, t.to), t.digits) << trendGrid(t.statistic).menuItem;
  }
}

// ---------------------------------------------------------------- export

TEST(GridExport, WritesEveryCellWithItsFill) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Print.xlsx");
  TrendSheet s(history(30, {{1, 2, 3, 4, 5}, {1, 3, 5, 7, 9}}), TrendStatistic::Repeat);
  QString error;
  ASSERT_EQ(exportGridSheet(s, path, &error), ExportResult::Written) << error.toStdString();
  const QMap<QString, QString> cells = test::sheetCells(path);
  EXPECT_EQ(cells.value("B1"), QStringLiteral("重"));
  EXPECT_EQ(cells.value("A2"), QStringLiteral("个数"));
  EXPECT_EQ(cells.value("A3"), QStringLiteral("期数"));
  EXPECT_EQ(cells.value("A4"), QStringLiteral("2024002"));
  EXPECT_EQ(cells.value("E4"), QStringLiteral("3"));
  const QMap<QString, QString> fills = test::sheetFills(path);
  EXPECT_EQ(fills.value("E4"), QStringLiteral("FF00FF00"));
  EXPECT_EQ(fills.size(), 1);

  // Separator columns are blue.
  TrendSheet zones(history(30, {{1, 2, 3, 4, 5}}), TrendStatistic::Zones);
  ASSERT_EQ(exportGridSheet(zones, path, &error), ExportResult::Written);
  EXPECT_EQ(test::sheetFills(path).value("M1"), QStringLiteral("FF0000FF"));  // column 12
}

TEST(GridExport, AFailureNamesItsCauseAndKeepsWhatWasThere) {
  QTemporaryDir dir;
  TrendSheet s(history(30, {{1, 2, 3, 4, 5}}), TrendStatistic::Odd);
  QString error;
  // A folder that is a file.
  QFile blocker(dir.filePath("plain"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_EQ(exportGridSheet(s, dir.filePath("plain/Print.xlsx"), &error), ExportResult::Failed);
  EXPECT_TRUE(error.contains(QStringLiteral("无法建立文件夹"))) << error.toStdString();
  // The target is a folder that cannot be replaced: it stays, and no temporary is left.
  ASSERT_TRUE(QDir(dir.path()).mkpath("Print.xlsx/inside"));
  error.clear();
  EXPECT_EQ(exportGridSheet(s, dir.filePath("Print.xlsx"), &error), ExportResult::Failed);
  EXPECT_TRUE(error.contains(QStringLiteral("无法替换原有的文件"))) << error.toStdString();
  EXPECT_TRUE(QDir(dir.filePath("Print.xlsx/inside")).exists());
  EXPECT_TRUE(QDir(dir.path()).entryList({"*.xlsx.*"}, QDir::Files).isEmpty());
}
