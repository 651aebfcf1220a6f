#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>
#include <cmath>
#include <set>

#include "StatisticsFixture.h"
#include "app/analysis/StatisticsModels.h"
#include "domain/VbRules.h"
#include "engine/analysis/HistoryStatistics.h"
#include "engine/history/DrawStats.h"
#include "store/Schemas.h"
#include "support/TestEnv.h"
#include "support/WorkbookCells.h"

using namespace velmora;
using namespace velmora::analysis;
using velmora::test::meansHistory;
using velmora::test::runningHistory;
using velmora::test::sheetCells;
using velmora::test::statsHistory;

namespace {

QStringList texts(const std::array<double, 5>& row) {
  QStringList out;
  for (double v : row) out << figureText(v);
  return out;
}

int statIndex(const QString& name) { return int(figStatColumns().indexOf(name)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fitted lines

TEST(FittedLines, LabelsAndPanelPlacesOfADraw) {
  const FigHistory h = statsHistory({{1, 2, 3, 4, 5}, {3, 7, 12, 18, 25}});
  const std::optional<FittedDraw> f = fitOfDraw(h, 2);
  ASSERT_TRUE(f);
  EXPECT_EQ(fitLabel("A", f->fit.a), "A=-1.66666666666667");
  EXPECT_EQ(fitLabel("B", f->fit.b), "B= 5");
  EXPECT_EQ(fitLabel("R", f->fit.r), "R= .989501021495415");
  const std::optional<FitPlot> plot = fitPlot(*f, fitPanelOrigin(1), false);
  ASSERT_TRUE(plot);
  ASSERT_EQ(plot->crosses.size(), 5u);
  EXPECT_EQ(plot->crosses[2], QPoint(1440, 1935));
  EXPECT_EQ(plot->line, QLine(240, 3028, 2240, 1028));
  // Every fit is scaled by its own value at x = 5: point 5 lands on the same spot of panel 0.
  EXPECT_EQ(fitPlot(*f, fitPanelOrigin(0), false)->crosses.back(), QPoint(5120, 6415));

  const FittedDraw line = *fitOfDraw(statsHistory({{2, 4, 6, 8, 10}}), 1);
  EXPECT_EQ(fitLabel("B", line.fit.b), "B= 2");
  EXPECT_EQ(fitLabel("R", line.fit.r), "R= 1");
}

TEST(FittedLines, TheStoredAAndRAreTheWindowsFitInSinglePrecision) {
  const FigHistory h = statsHistory({{3, 7, 12, 18, 25}, {1, 9, 10, 22, 30}, {2, 5, 17, 19, 28}});
  for (int d = 1; d <= 3; ++d) {
    const LineFit fit = fitOfDraw(h, d)->fit;
    EXPECT_EQ(h.FigArrays[kA][size_t(d)], double(float(fit.a))) << d;
    EXPECT_EQ(h.FigArrays[kR][size_t(d)], double(float(fit.r))) << d;
  }
}

TEST(FittedLines, MeansAreRoundedHalfToEvenAndTheOriginIsMarked) {
  const FittedLines lines = fittedLines(meansHistory());
  ASSERT_TRUE(lines.means);
  EXPECT_EQ(lines.means->y, (std::array<double, 5>{3, 8, 12, 18, 21}));
  EXPECT_DOUBLE_EQ(lines.averages[3], 12.5);
  const FitPlot plot = *fitPlot(*lines.means, fitPanelOrigin(0), true);
  ASSERT_EQ(plot.crosses.size(), 6u);
  EXPECT_EQ(plot.crosses.front(), fitPanelOrigin(0));
  EXPECT_EQ(plot.crosses.back(), QPoint(5120, 6415));
  // The eight latest, newest first, captioned by row number.
  ASSERT_EQ(lines.latest.size(), 8u);
  EXPECT_EQ(lines.latest.front().draw, 10);
  EXPECT_EQ(lines.latest.back().draw, 3);
}

TEST(FittedLines, ShortAndLongHistoriesFitTheDrawsInMemory) {
  // One to seven draws: the draws themselves, never points at the origin.
  const FittedLines few = fittedLines(statsHistory({{3, 7, 12, 18, 25}, {2, 4, 6, 8, 10}, {1, 2, 3, 4, 5}}));
  ASSERT_EQ(few.latest.size(), 3u);
  for (const FittedDraw& f : few.latest) {
    EXPECT_TRUE(f.fit.straight);
    EXPECT_FALSE(std::isnan(f.fit.r));
  }
  EXPECT_EQ(few.latest[2].draw, 1);
  EXPECT_EQ(fitLabel("A", few.latest[2].fit.a), fitLabel("A", fitDrawLine({3, 7, 12, 18, 25}).a));

  // No draw: nothing to fit; row 0 and rows beyond the history have no fit.
  const FittedLines none = fittedLines(FigHistory{});
  EXPECT_TRUE(none.latest.empty());
  EXPECT_FALSE(none.means);
  const FigHistory twelve = runningHistory(12);
  EXPECT_FALSE(fitOfDraw(twelve, 0));
  EXPECT_FALSE(fitOfDraw(twelve, 13));
  EXPECT_EQ(fitOfDraw(twelve, 12)->draw, 12);
  // Points all at the origin have no straightness and are not drawn.
  FittedDraw zero;
  EXPECT_FALSE(fitDrawLine(zero.y).straight);
  zero.fit = fitDrawLine(zero.y);
  EXPECT_FALSE(fitPlot(zero, fitPanelOrigin(9), true));

  // Position sums past 32,767 (30 at position 5 over 2,000 draws).
  std::vector<std::array<int, 5>> draws(2000, {1, 2, 3, 4, 30});
  const FittedLines many = fittedLines(statsHistory(draws));
  EXPECT_EQ(many.sums[5], 60000);
  EXPECT_DOUBLE_EQ(many.averages[5], 30);
  EXPECT_EQ(many.means->y[4], 30);
}

TEST(SignedFigureText, KeepsAPlaceForTheSign) {
  const std::pair<double, const char*> cases[] = {
      {0.9, " .9"}, {-1.25, "-1.25"}, {0, " 0"}, {5, " 5"}, {-0.5, "-.5"}, {-1.0 / 6 * 10, "-1.66666666666667"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(signedFigureText(v), QString::fromUtf8(text)) << v;
}

// ---------------------------------------------------------------------------------------------
// Probability parameters

TEST(ProbabilityParameters, IdealMeansOfTheGame) {
  const FigHistory none;
  EXPECT_EQ(texts(probabilityParameters(none, Session::positionMeans(22, false))[0]),
            QStringList({"2.2", "6.6", "11", "15.4", "19.8"}));
  EXPECT_EQ(texts(probabilityParameters(none, Session::positionMeans(22, true))[0]),
            QStringList({"2.75", "8.25", "13.75", "19.25", "11"}));
  // No draw: every other row 0.
  const ProbabilityTable t = probabilityParameters(none, Session::positionMeans(22, false));
  for (int row = 1; row < kProbabilityRows; ++row) EXPECT_EQ(texts(t[size_t(row)]), QStringList(5, "0")) << row;
}

TEST(ProbabilityParameters, SpreadsOfAPosition) {
  const auto mu = Session::positionMeans(22, false);
  const FigHistory h = statsHistory({{1, 5, 9, 13, 20}, {4, 6, 10, 14, 21}, {4, 7, 11, 15, 22}}, 22);
  const ProbabilityTable t = probabilityParameters(h, mu);
  QStringList first;
  for (int row = 1; row <= 5; ++row) first << figureText(t[size_t(row)][0]);
  EXPECT_EQ(first, QStringList({"3", "3", "1.73205080756888", "2", "-2"}));
  // The sample variance and the second moment differ by (n − 1)/n; the ideal ones likewise.
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(t[4][size_t(k)], t[2][size_t(k)] * 2 / 3, 1e-12);
    EXPECT_NEAR(t[7][size_t(k)], t[6][size_t(k)] * 2 / 3, 1e-12);
  }
  // One draw: its numbers as the means, no spread.
  const ProbabilityTable one = probabilityParameters(statsHistory({{1, 5, 9, 13, 20}}, 22), mu);
  EXPECT_EQ(texts(one[1]), QStringList({"1", "5", "9", "13", "20"}));
  for (int row = 2; row < kProbabilityRows; ++row) EXPECT_EQ(texts(one[size_t(row)]), QStringList(5, "0"));
  // Two identical draws: no sample spread, but a spread about the ideal means.
  const ProbabilityTable same = probabilityParameters(statsHistory({{1, 5, 9, 13, 20}, {1, 5, 9, 13, 20}}, 22), mu);
  EXPECT_EQ(texts(same[2]), QStringList(5, "0"));
  EXPECT_GT(same[6][0], 0);
}

// ---------------------------------------------------------------------------------------------
// Parameter trend

TEST(ParameterTrend, ScaleByTheLargestValue) {
  struct Case {
    qint64 largest;
    int top, labels, step;
  };
  const Case cases[] = {{0, 5, 5, 1},     {5, 5, 5, 1},     {6, 10, 10, 1},   {25, 30, 30, 1},   {31, 40, 20, 2},
                        {60, 60, 30, 2},  {61, 80, 20, 4},  {95, 100, 20, 5}, {110, 120, 30, 4}, {121, 160, 16, 10},
                        {161, 200, 20, 10}};
  for (const Case& c : cases) {
    const TrendScale s = trendScale(c.largest);
    EXPECT_EQ(s.top, c.top) << c.largest;
    EXPECT_EQ(s.labelCount, c.labels) << c.largest;
    EXPECT_EQ(s.step, c.step) << c.largest;
    // The top label is the top of the scale ("30" for 25, "120" for 110).
    EXPECT_EQ(s.labelCount * s.step, s.top) << c.largest;
  }
}

// The grid of the trend chart, as values: green lines every grid step down from the top edge,
// white ones between them; every label stands on a line, also the fives of the scale of 100.
TEST(ParameterTrend, GridLinesByTheScale) {
  struct Case {
    qint64 largest;
    std::vector<double> green, white;  // values of the horizontal lines
  };
  const auto every = [](double from, double to, double step) {
    std::vector<double> v;
    for (double x = from; x <= to; x += step) v.push_back(x);
    return v;
  };
  const Case cases[] = {{5, {1, 3, 5}, {0, 2, 4}},
                        {10, every(0, 10, 2), every(1, 9, 2)},
                        {25, every(0, 30, 2), every(1, 29, 2)},
                        {50, every(0, 60, 2), every(1, 59, 2)},
                        {70, every(0, 80, 4), every(2, 78, 4)},
                        {90, every(0, 100, 10), every(5, 95, 10)},  // every label of 5 on a line
                        {110, every(0, 120, 4), every(2, 118, 4)},
                        {150, every(0, 160, 10), every(5, 155, 10)},
                        {300, every(0, 200, 10), every(5, 195, 10)}};
  for (const Case& c : cases) {
    const TrendScale scale = trendScale(c.largest);
    std::vector<double> green, white, greenDraws, whiteDraws;
    for (const TrendGridLine& g : trendGrid(scale)) {
      if (g.from.y() == g.to.y()) {
        EXPECT_EQ(g.from.x(), 0);
        EXPECT_EQ(g.to.x(), 240);
        (g.green ? green : white).push_back(g.from.y());
      } else {
        EXPECT_EQ(std::min(g.from.y(), g.to.y()), 0);
        EXPECT_EQ(std::max(g.from.y(), g.to.y()), scale.top);
        (g.green ? greenDraws : whiteDraws).push_back(g.from.x());
      }
    }
    std::sort(green.begin(), green.end());
    std::sort(white.begin(), white.end());
    EXPECT_EQ(green, c.green) << c.largest;
    EXPECT_EQ(white, c.white) << c.largest;
    for (int i = 0; i <= scale.labelCount; ++i) {
      const double label = i * scale.step;
      EXPECT_TRUE(std::count(green.begin(), green.end(), label) + std::count(white.begin(), white.end(), label) == 1)
          << c.largest << ": label " << label << " names no line";
    }
    EXPECT_EQ(greenDraws, every(10, 240, 10)) << c.largest;
    EXPECT_EQ(whiteDraws, every(5, 235, 10)) << c.largest;
  }
}

// The value labels beside the chart: "0" at the bottom, then every step up to the top of the scale.
TEST(ParameterTrend, ValueLabelsByTheScale) {
  struct Case {
    qint64 largest;
    int first, step, top;  // the labels after "0": first, first + step, ... top
  };
  const Case cases[] = {{5, 1, 1, 5},      {25, 1, 1, 30},   {40, 2, 2, 40},    {50, 2, 2, 60},   {60, 2, 2, 60},
                        {70, 4, 4, 80},    {90, 5, 5, 100},  {110, 4, 4, 120},  {120, 4, 4, 120}, {150, 10, 10, 160},
                        {300, 10, 10, 200}};
  for (const Case& c : cases) {
    QStringList expected = {"0"};
    for (int v = c.first; v <= c.top; v += c.step) expected << QString::number(v);
    QStringList texts;
    std::vector<int> values;
    for (const TrendValueLabel& l : trendValueLabels(trendScale(c.largest))) {
      texts << l.text;
      values.push_back(l.value);
    }
    EXPECT_EQ(texts, expected) << c.largest;
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(QString::number(values[i]), texts[qsizetype(i)]);
  }
}

TEST(ParameterTrend, TheLast240DrawsAndTheirIssueLabels) {
  const FigHistory h241 = runningHistory(241);
  const ParameterTrend t = parameterTrend(h241, Statistic::Zgnum);
  EXPECT_EQ(t.base, 1);
  ASSERT_EQ(t.values.size(), 240u);
  EXPECT_EQ(t.startValue, h241.FigArrays[statIndex("Zgnum")][1]);
  EXPECT_EQ(t.values.back(), h241.FigArrays[statIndex("Zgnum")][241]);
  EXPECT_EQ(t.issueLabels[0], "2004001");
  EXPECT_EQ(t.issueLabels[12], "2004241");
  // Each shown value is told with its draw's issue.
  const QStringList told = t.describe();
  ASSERT_EQ(told.size(), 240);
  EXPECT_EQ(told.front(), QStringLiteral("第2004002期: %1").arg(h241.FigArrays[statIndex("Zgnum")][2]));
  EXPECT_EQ(told.back(), QStringLiteral("第2004241期: %1").arg(h241.FigArrays[statIndex("Zgnum")][241]));

  const ParameterTrend exact = parameterTrend(runningHistory(240), Statistic::intYljz);
  EXPECT_EQ(exact.base, 0);
  EXPECT_EQ(exact.startValue, 0);
  EXPECT_TRUE(exact.issueLabels[0].isEmpty());

  const ParameterTrend t39 = parameterTrend(runningHistory(39), Statistic::Zynum);
  EXPECT_EQ(t39.issueLabels[1], "2004020");
  EXPECT_TRUE(t39.issueLabels[2].isEmpty());
  EXPECT_EQ(parameterTrend(runningHistory(40), Statistic::Zynum).issueLabels[2], "2004040");

  // The largest value of the shown draws chooses the scale.
  const ParameterTrend sums = parameterTrend(statsHistory({{1, 2, 3, 4, 5}, {20, 22, 24, 26, 28}}), Statistic::Znum);
  EXPECT_EQ(sums.largest, 120);
  EXPECT_EQ(sums.scale.top, 120);

  // No draw: the smallest scale and no line.
  const ParameterTrend empty = parameterTrend(FigHistory{}, Statistic::Zgnum);
  EXPECT_TRUE(empty.values.empty());
  EXPECT_EQ(empty.scale.top, 5);
}

// ---------------------------------------------------------------------------------------------
// Parameter distribution

// Every statistic reads the column it is named after, where the filter's parameter search reads
// that column, and has menu items of its own; the enum and the rows keep one order.
TEST(Statistic, EachRowReadsItsOwnColumn) {
  std::set<std::string> items;
  for (std::size_t i = 0; i < statistics().size(); ++i) {
    const StatisticRow& row = statistics()[i];
    SCOPED_TRACE(row.column);
    EXPECT_EQ(std::size_t(row.id), i);
    const std::optional<HistColumn> read =
        histColumn(row.id == Statistic::Qnum ? QStringLiteral("Qnum0") : QString::fromLatin1(row.column));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stat, row.source.stat);
    EXPECT_EQ(read->position, row.source.position);
    EXPECT_EQ(isPosition(row.id), QByteArray(row.column).startsWith("fig"));
    EXPECT_TRUE(items.insert(row.distributionItem).second);
    EXPECT_EQ(row.trendItem == nullptr, row.trendCaption == nullptr);
    if (row.trendItem) { EXPECT_TRUE(items.insert(row.trendItem).second); }
  }
  EXPECT_EQ(statistics().size(), std::size_t(Statistic::intYljz) + 1);
}

TEST(ParameterDistribution, OneBarPerValueFromTheSmallestToTheLargest) {
  const FigHistory h = statsHistory({{2, 10, 11, 12, 13}, {3, 10, 11, 12, 13}, {5, 10, 11, 12, 13}});
  const Distribution d = parameterDistribution(h, Statistic::fig1);
  EXPECT_EQ(d.categories, QStringList({"2", "3", "4", "5"}));
  ASSERT_EQ(d.series.size(), 1u);
  EXPECT_EQ(d.series[0], (std::vector<qint32>{1, 1, 0, 1}));
  // As a screen reader hears the bars: each value with its own count.
  EXPECT_EQ(describeDistribution(d), QStringList({"2: 1次", "3: 1次", "4: 0次", "5: 1次"}));
  // One value in every draw: one bar as high as the history.
  const Distribution same = parameterDistribution(h, Statistic::fig2);
  EXPECT_EQ(same.categories, QStringList({"10"}));
  EXPECT_EQ(same.series[0], std::vector<qint32>{3});
  // No draw: no bars.
  EXPECT_TRUE(parameterDistribution(FigHistory{}, Statistic::Znum).categories.isEmpty());
}

TEST(ParameterDistribution, ZoneCountsAlwaysSixGroupsOfThree) {
  const FigHistory h = statsHistory({{1, 2, 3, 4, 25}, {1, 12, 13, 22, 23}});
  const Distribution d = parameterDistribution(h, Statistic::Qnum);
  EXPECT_EQ(d.categories, QStringList({"0", "1", "2", "3", "4", "5"}));
  ASSERT_EQ(d.series.size(), 3u);
  EXPECT_EQ(d.series[0], (std::vector<qint32>{0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(d.series[1], (std::vector<qint32>{1, 0, 1, 0, 0, 0}));
  EXPECT_EQ(d.series[2], (std::vector<qint32>{0, 1, 1, 0, 0, 0}));
  const QStringList heard = describeDistribution(d);
  ASSERT_EQ(heard.size(), 6);
  EXPECT_EQ(heard[1], QStringLiteral("1: %1 1次，%2 0次，%3 1次").arg(d.seriesNames[0], d.seriesNames[1], d.seriesNames[2]));
  EXPECT_EQ(heard[5], QStringLiteral("5: %1 0次，%2 0次，%3 0次").arg(d.seriesNames[0], d.seriesNames[1], d.seriesNames[2]));
  const Distribution empty = parameterDistribution(FigHistory{}, Statistic::Qnum);
  EXPECT_EQ(empty.series[2], std::vector<qint32>(6, 0));
}

// ---------------------------------------------------------------------------------------------
// Pair and triple matrices

TEST(PairMatrices, OneDrawCountsItsPairsBelowTheDiagonal) {
  const FigHistory h = statsHistory({{1, 2, 3, 4, 5}}, 10);
  const CountMatrix pairs = pairMatrix(h);
  const CountMatrix triples = tripleMatrix(h, 3);
  std::set<std::pair<int, int>> pairCells, tripleCells;
  for (int i = 1; i <= 10; ++i)
    for (int j = 1; j <= 10; ++j) {
      if (pairs[size_t(i)][size_t(j)]) pairCells.insert({i, j});
      if (triples[size_t(i)][size_t(j)]) tripleCells.insert({i, j});
      EXPECT_LE(pairs[size_t(i)][size_t(j)], 1);
    }
  EXPECT_EQ(pairCells, (std::set<std::pair<int, int>>{
                           {2, 1}, {3, 1}, {3, 2}, {4, 1}, {4, 2}, {4, 3}, {5, 1}, {5, 2}, {5, 3}, {5, 4}}));
  EXPECT_EQ(tripleCells, (std::set<std::pair<int, int>>{{2, 1}, {4, 1}, {4, 2}, {5, 1}, {5, 2}, {5, 4}}));
  // An empty history counts nothing.
  EXPECT_EQ(pairMatrix(FigHistory{}), CountMatrix{});
}

TEST(PairMatrices, ASpecialNumberStoredLastCountsAsAnyOther) {
  // The special number 3 is stored after the basic numbers.
  const FigHistory h = statsHistory({{5, 9, 12, 20, 3}, {3, 5, 9, 12, 20}}, 30, true);
  const CountMatrix pairs = pairMatrix(h);
  EXPECT_EQ(pairs[5][3], 2);
  EXPECT_EQ(pairs[20][3], 2);
  EXPECT_EQ(pairs[20][12], 2);
  for (int i = 1; i <= 30; ++i)
    for (int j = i; j <= 30; ++j) EXPECT_EQ(pairs[size_t(i)][size_t(j)], 0) << i << "," << j;
  const CountMatrix triples = tripleMatrix(h, 12);
  EXPECT_EQ(triples[5][3], 2);
  EXPECT_EQ(triples[20][9], 2);
  EXPECT_EQ(triples[12][3], 0);
}

// ---------------------------------------------------------------------------------------------
// Occurrence pie

TEST(OccurrencePie, SlicesPerNumberAndZoneTotals) {
  FigHistory h = statsHistory({{1, 2, 11, 21, 22}, {1, 12, 13, 14, 22}}, 22);
  EXPECT_EQ(occurrenceSlices(h, 22, true).size(), 22u);
  EXPECT_EQ(occurrenceSlices(h, 22, true)[0], 2);
  EXPECT_EQ(occurrenceSlices(h, 22, true)[20], 1);
  EXPECT_EQ(occurrenceSlices(h, 22, true)[9], 0);
  EXPECT_EQ(occurrenceSlices(h, 22, false), (std::vector<qint64>{3, 4, 3}));
  // Totals of long histories pass 32,767.
  for (int n = 1; n <= 10; ++n) h.intGlnum[size_t(n)] = 30000;
  EXPECT_EQ(occurrenceSlices(h, 22, false)[0], 300000);
}

// ---------------------------------------------------------------------------------------------
// Parameter list

TEST(ParameterList, ColumnsOrderAndValues) {
  const auto& columns = parameterListColumns();
  EXPECT_EQ(columns[0].header, "开奖期号");
  EXPECT_EQ(columns[5].header, "第5位");
  EXPECT_EQ(columns[10].header, "奇数个数");
  EXPECT_EQ(columns[29].field, "intyljz");
  EXPECT_EQ(columns[33].header, "1位标准差");
  EXPECT_EQ(columns[37].header, "5位标准差");

  // Issues stored out of order, two draws with three odd numbers and one with five.
  FigHistory h = statsHistory({{1, 3, 5, 8, 10}, {1, 3, 5, 7, 9}, {2, 3, 5, 7, 10}});
  h.lngFig[1][0] = 2004009;
  EXPECT_EQ(parameterListOrder(h, -1), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(parameterListOrder(h, 0), (std::vector<int>{2, 3, 1}));
  // Equal values keep issue order; the largest comes last.
  EXPECT_EQ(parameterListOrder(h, 10), (std::vector<int>{3, 1, 2}));

  ParameterListModel model(h);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnCount(), kListColumns);
  EXPECT_EQ(model.index(0, 0).data().toString(), "2004002");
  EXPECT_EQ(model.index(0, 10).data().toString(), "5");
  model.sortByColumn(10);
  EXPECT_EQ(model.index(2, 0).data().toString(), "2004002");
  // R and A show as stored, in single precision.
  const FigHistory fitted = statsHistory({{3, 7, 12, 18, 25}});
  ParameterListModel fittedModel(fitted);
  EXPECT_EQ(fittedModel.index(0, 32).data().toString(), "-1.666667");
  EXPECT_EQ(fittedModel.index(0, 31).data().toString(), "0.989501");
}

TEST(ParameterList, ExportWritesTheListAsSorted) {
  test::TestEnv env;
  FigHistory h = statsHistory({{1, 3, 5, 8, 10}, {1, 3, 5, 7, 9}, {2, 3, 5, 7, 10}});
  ParameterListModel model(h);
  model.sortByColumn(10);
  const QString path = parameterListExportPath();
  EXPECT_TRUE(path.endsWith("/Print.xlsx"));
  QString error;
  ASSERT_EQ(exportParameterList(model, path, &error), ExportResult::Written) << error.toStdString();
  const QMap<QString, QString> cells = sheetCells(path);
  EXPECT_EQ(cells.size(), 4 * kListColumns);
  EXPECT_EQ(cells.value("A1"), "开奖期号");
  EXPECT_EQ(cells.value("AL1"), "5位标准差");
  EXPECT_EQ(cells.value("A2"), "2004001");
  EXPECT_EQ(cells.value("A4"), "2004002");
  EXPECT_EQ(cells.value("K4"), "5");

  // A folder in the way: the failure names its cause, and no file is claimed.
  const QString blocked = env.dataDir() + "/blocked/Print.xlsx";
  QFile marker(env.dataDir() + "/blocked");
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  error.clear();
  EXPECT_EQ(exportParameterList(model, blocked, &error), ExportResult::Failed);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(blocked));
}
