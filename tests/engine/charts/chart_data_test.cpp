#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "ChartHistory.h"
#include "engine/charts/AxisLabels.h"
#include "engine/charts/ChartAnimation.h"
#include "engine/charts/KLine.h"
#include "engine/charts/StripCharts.h"
#include "engine/charts/TrendCharts.h"

using namespace velmora;
using namespace velmora::charts;
using velmora::test::chartHistory;
using velmora::test::setColumn;

namespace {

std::vector<int> kOf(std::vector<double> values) {
  values.insert(values.begin(), 0.0);
  std::vector<int> k = kLine(values);
  return {k.begin() + 1, k.end()};
}

std::vector<double> xs(const PlotSeries& s) {
  std::vector<double> out;
  for (const QPointF& p : s.points) out.push_back(p.x());
  return out;
}

// The labels of one position of the position trend chart (the chart holds five runs of labels).
std::vector<PlotLabel> positionLabels(const ChartPlot& plot, int position) {
  const size_t per = plot.labels.size() / 5;
  return {plot.labels.begin() + long(per * size_t(position - 1)), plot.labels.begin() + long(per * size_t(position))};
}

}  // namespace

// The weighted K line: growing windows up to draw 10, the ten newest from then on, weights
// newest-heaviest; the running sum is rounded half to even after every term (oldest first up to
// draw 10, newest first after), and the quotient once more.
struct KCase {
  const char* name;
  std::vector<double> values;
  std::vector<int> expected;
};

class KLineRule : public testing::TestWithParam<KCase> {};

TEST_P(KLineRule, GivesTheHandComputedValues) { EXPECT_EQ(kOf(GetParam().values), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, KLineRule,
    testing::Values(
        // d <= 10 then d > 10: draw 11 is 440/55 = 8, draw 12 495/55 = 9
        KCase{"oneToTwelve", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 8, 9}},
        KCase{"sixtyThenSixtyOne", {60, 61}, {60, 61}},         // (60 + 122) / 3 = 60.67
        KCase{"halfGoesDown", {45, 45, 44}, {45, 45, 44}},      // 267 / 6 = 44.5
        KCase{"halfGoesUp", {45, 45, 46}, {45, 45, 46}},        // 273 / 6 = 45.5
        KCase{"singleHalfToEven", {0.5}, {0}}, KCase{"singleOneAndAHalf", {1.5}, {2}},
        KCase{"singleTwoAndAHalf", {2.5}, {2}}, KCase{"singleMinusHalf", {-0.5}, {0}},
        KCase{"quarters", {0.25, 0.25}, {0, 0}},
        KCase{"realTerms", {1.5, 2.5}, {2, 2}},                 // 1.5 -> 2, 2 + 5 = 7, 7 / 3
        // Oldest first: 0.5 -> 0, 0 + 0.7 -> 1, 1 / 3 -> 0 (newest first would give 0.7 -> 1,
        // 1 + 0.5 -> 2, 2 / 3 -> 1).
        KCase{"growingWindowAddsOldestFirst", {0.5, 0.35}, {0, 0}},
        // Draw 10 is the last of the growing windows: 0.6 -> 1, 1 + 26 = 27, then the newest's
        // 0.5 -> 27.5 -> 28, 28 / 55 -> 1. Newest first would give 0.5 -> 0, 26, 26.6 -> 27 -> 0.
        KCase{"tenthDrawAddsOldestFirst", {0.6, 13, 0, 0, 0, 0, 0, 0, 0, 0.05}, {1, 9, 4, 3, 2, 1, 1, 1, 1, 1}},
        // 0, 0, then 3.3 -> 3, 3 / 6 = 0.5 -> 0; the exact sum would give 3.3 / 6 -> 1.
        KCase{"sumRoundedAfterEachTerm", {0, 0, 1.1}, {0, 0, 0}},
        // Draw 11 adds the newest first: 25, then the oldest's 2.5 -> 27.5 -> 28, 28 / 55 -> 1.
        // Oldest first would give 2.5 -> 2, 2 + 25 = 27 -> 0; the exact 27.5 / 55 = 0.5 -> 0.
        KCase{"tenNewestAddNewestFirst", {0, 2.5, 0, 0, 0, 0, 0, 0, 0, 0, 2.5}, {0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
        // Up to draw 10 the 1000 of draw 1 weighs in (draw 3: (1000 + 22 + 33) / 6 = 175.8); from
        // draw 11 on it drops out: draws 2..11 only.
        KCase{"tenNewestOnly", {1000, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11}, {1000, 341, 176, 110, 77, 58, 46, 38, 33, 29, 11}}),
    [](const testing::TestParamInfo<KCase>& i) { return std::string(i.param.name); });

TEST(ChartDraws, TheNewestDrawsUpToTheChartsWidth) {
  struct Case {
    int count, maxDraws, first, last;
  } cases[] = {{0, 41, 1, 0},       {1, 41, 1, 1},         {40, 41, 1, 40},      {41, 41, 1, 41},
               {1000, 41, 960, 1000}, {100, 101, 1, 100}, {101, 101, 1, 101}, {250, 101, 150, 250}};
  for (const Case& c : cases) {
    const PlottedDraws p = newestDraws(c.count, c.maxDraws);
    EXPECT_EQ(p.first, c.first) << c.count;
    EXPECT_EQ(p.last, c.last) << c.count;
  }
}

TEST(ChartDraws, NoRowPastTheNewestDrawIsPlotted) {
  // Rows the history still holds past its count (a draw since removed) are not plotted.
  FigHistory h = chartHistory(5);
  h.intFigCount = 3;
  setColumn(h, kZnum, {40, 50, 60, 99, 99});
  const ChartPlot sum = sumTrendPlot(h, 30);
  ASSERT_EQ(sum.series[0].points.size(), 3u);
  EXPECT_EQ(sum.issues.back(), 2004003);
  // The newest label is placed against the draw before it, not against the stale row after it:
  // 60 > 50, so it stands above its point.
  EXPECT_DOUBLE_EQ(sum.labels.back().topLeft.y(), (189 - 60) - 3);
  EXPECT_EQ(stripPlot(h, stripWindow(StripWindow::Standard).strips[0], 30).series[0].points.size(), 3u);
}

TEST(PositionTrend, FortyOneDrawsWithTheNewestLabelsBesideTheirPoints) {
  FigHistory h = chartHistory(1000);
  for (int d = 1; d <= 1000; ++d) h.lngFig[size_t(d)] = {2004000 + d, 1 + d % 5, 7, 12 + d % 3, 20, 30};
  const ChartPlot plot = positionTrendPlot(h);
  ASSERT_EQ(plot.series.size(), 5u);
  EXPECT_EQ(plot.issues.front(), 2004960);
  EXPECT_EQ(plot.issues.back(), 2005000);
  EXPECT_EQ(xs(plot.series[0]).front(), 0);
  EXPECT_EQ(xs(plot.series[0]).back(), 40);
  // Draw 1000's labels stand at its own x = 40, not at 39 over draw 999's labels, and the chart
  // is wide enough for them.
  for (int pos = 1; pos <= 5; ++pos) {
    const auto labels = positionLabels(plot, pos);
    ASSERT_EQ(labels.size(), 41u);
    EXPECT_EQ(labels.back().topLeft.x(), 40);
    EXPECT_EQ(labels[39].topLeft.x(), 39);
  }
  EXPECT_GE(plot.width, 41.4);
  // Numbers at y = 30 - v: a 30 on the top edge.
  EXPECT_EQ(plot.series[4].points[0].y(), 0);
  EXPECT_EQ(plot.series[1].points[0].y(), 23);
}

TEST(PositionTrend, LabelsStandAwayFromTheLineAsTheRuleSays) {
  // Position 1 over four draws: 5, 5, 9, 7. Draw 1 (next equal): above, y - 0.5; draw 2 (next
  // higher): hanging below, y; draw 3 (next lower): above; draw 4, the newest, lower than the
  // previous: y + 0.5.
  FigHistory h = chartHistory(4);
  const int first[] = {5, 5, 9, 7};
  for (int d = 1; d <= 4; ++d) h.lngFig[size_t(d)] = {2004000 + d, first[d - 1], 10, 15, 20, 25};
  const auto labels = positionLabels(positionTrendPlot(h), 1);
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_DOUBLE_EQ(labels[0].topLeft.y(), 25 - 0.5);
  EXPECT_DOUBLE_EQ(labels[1].topLeft.y(), 25);
  EXPECT_DOUBLE_EQ(labels[2].topLeft.y(), 21 - 0.5);
  EXPECT_DOUBLE_EQ(labels[3].topLeft.y(), 23 + 0.5);
  EXPECT_EQ(labels[3].text, "7");
  EXPECT_EQ(labels[3].color, kWhite);

  // The newest compared with the one before: lower, equal, higher -> y + 0.5, y + 0.5, y.
  for (auto [previous, newest, offset] : {std::tuple{9, 7, 0.5}, {7, 7, 0.5}, {5, 7, 0.0}}) {
    FigHistory two = chartHistory(2);
    two.lngFig[1] = {2004001, previous, 10, 15, 20, 25};
    two.lngFig[2] = {2004002, newest, 10, 15, 20, 25};
    EXPECT_DOUBLE_EQ(positionLabels(positionTrendPlot(two), 1)[1].topLeft.y(), 23 + offset) << previous;
  }
  // A single draw: no segment, its labels hang just below their points.
  FigHistory one = chartHistory(1);
  one.lngFig[1] = {2004001, 3, 10, 15, 20, 25};
  const ChartPlot single = positionTrendPlot(one);
  EXPECT_EQ(single.segmentCount(), 0);
  EXPECT_DOUBLE_EQ(positionLabels(single, 1)[0].topLeft.y(), 27);
}

TEST(DeviationChart, TwoDrawsWithTheirKLineAndLabels) {
  FigHistory h = chartHistory(2);
  setColumn(h, kLcz3, {-1.2, 0.8});
  const ChartPlot plot = deviationPlot(h, 3);
  ASSERT_EQ(plot.series.size(), 2u);
  const PlotSeries& dev = plot.series[0];
  const PlotSeries& k = plot.series[1];
  EXPECT_EQ(dev.color, kBlue);
  EXPECT_EQ(k.color, kGreen);
  EXPECT_DOUBLE_EQ(dev.points[0].y(), 21.2);
  EXPECT_DOUBLE_EQ(dev.points[1].y(), 19.2);
  EXPECT_EQ(dev.points[1].x(), 1);
  // K(1) = -1.2 -> -1, K(2) = (-1.2 + 1.6) / 3 -> 0.
  EXPECT_DOUBLE_EQ(k.points[0].y(), 21);
  EXPECT_DOUBLE_EQ(k.points[1].y(), 20);
  EXPECT_FALSE(k.animated);
  // Draw 1 (the line rises to draw 2) has its label below; draw 2, the newest, reached from below,
  // above.
  ASSERT_EQ(plot.labels.size(), 2u);
  EXPECT_DOUBLE_EQ(plot.labels[0].topLeft.y(), 21.2 + 0.5);
  EXPECT_DOUBLE_EQ(plot.labels[1].topLeft.y(), 19.2 - 0.5);
  EXPECT_EQ(plot.labels[0].text, "-1.2");
  EXPECT_EQ(plot.labels[1].text, "0.8");
  EXPECT_EQ(plot.height, 40);
  ASSERT_EQ(plot.scale.size(), 2u);
  EXPECT_EQ(plot.scale[0].text, "+20");
  EXPECT_EQ(plot.scale[1].text, "-20");
}

TEST(DeviationChart, TheScaleWidensToADeviationBeyondTwenty) {
  FigHistory h = chartHistory(3);
  setColumn(h, kLcz1, {2, -23.5, 4});
  const ChartPlot plot = deviationPlot(h, 1);
  EXPECT_EQ(plot.height, 50);
  EXPECT_EQ(plot.scale[0].text, "+25");
  EXPECT_EQ(plot.scale[1].text, "-25");
  EXPECT_DOUBLE_EQ(plot.series[0].points[1].y(), 25 + 23.5);  // inside the area, not cut off
  for (const PlotLabel& l : plot.labels) EXPECT_LE(l.topLeft.y(), plot.height);
}

TEST(SumTrend, HeightFromNAndTheNewestFortyOneDraws) {
  FigHistory h = chartHistory(100);
  for (int d = 1; d <= 100; ++d) h.FigArrays[kZnum][size_t(d)] = 60 + d % 7;
  const ChartPlot n30 = sumTrendPlot(h, 30);
  EXPECT_EQ(n30.height, 189);
  EXPECT_EQ(n30.issues.front(), 2004060);
  EXPECT_EQ(n30.series[0].points.size(), 41u);
  EXPECT_DOUBLE_EQ(n30.series[0].points[0].y(), 189 - (60 + 60 % 7));
  // The K value of draw 60, at x = 0, weighs draws 51..60, left of the chart.
  double weighted = 0;
  for (int w = 1; w <= 10; ++w) weighted += w * (60 + (50 + w) % 7);
  EXPECT_DOUBLE_EQ(n30.series[1].points[0].y(), 189 - std::nearbyint(weighted / 55));
  // The newest label at its own point x = 40, three units above or one below.
  const PlotLabel& newest = n30.labels.back();
  EXPECT_EQ(newest.topLeft.x(), 40);
  const double y = n30.series[0].points[40].y();
  EXPECT_TRUE(newest.topLeft.y() == y - 3 || newest.topLeft.y() == y + 1);

  FigHistory small = chartHistory(2);
  setColumn(small, kZnum, {20, 21});
  EXPECT_EQ(sumTrendPlot(small, 10).height, 49);
}

TEST(StripCharts, GridAndScaleOfTheSumStripFollowN) {
  const StripSpec& sum = stripWindow(StripWindow::Standard).strips[0];
  const ChartPlot plot = stripPlot(chartHistory(0), sum, 10);
  EXPECT_EQ(plot.height, 40);
  std::vector<double> green, white;
  for (const GridLine& g : plot.grid) (g.color == kGreen ? green : white).push_back(g.from.y());
  std::sort(green.begin(), green.end());
  std::sort(white.begin(), white.end());
  EXPECT_EQ(green, (std::vector<double>{0, 20, 40}));
  EXPECT_EQ(white, (std::vector<double>{10, 30}));
  EXPECT_EQ(plot.scale.front().text, "40");
  EXPECT_EQ(plot.scale.back().text, "0");
  EXPECT_TRUE(plot.series[0].points.empty());

  const ChartPlot n30 = stripPlot(chartHistory(0), sum, 30);
  int greens = 0, whites = 0;
  for (const GridLine& g : n30.grid) ++(g.color == kGreen ? greens : whites);
  EXPECT_EQ(greens, 8);
  EXPECT_EQ(whites, 7);
}

// Scales that depend on N keep their design edges when the data stays within them, also when the
// edge is no whole grid step; the span strips count their grid lines down from the top edge.
struct StripGridCase {
  StripWindow window;
  size_t strip;
  int poolSize;
  double height;
  const char* topText;
  std::vector<double> green, white;  // y of the grid lines
};

class StripGrid : public testing::TestWithParam<StripGridCase> {};

TEST_P(StripGrid, FollowsTheDesignForN) {
  const StripGridCase& c = GetParam();
  FigHistory h = chartHistory(2);
  setColumn(h, kZnum, {15, 40});
  setColumn(h, kMxzounum, {3, 10});
  const ChartPlot plot = stripPlot(h, stripWindow(c.window).strips[c.strip], c.poolSize);
  EXPECT_EQ(plot.height, c.height);
  EXPECT_EQ(plot.scale.front().text.toStdString(), c.topText);
  EXPECT_EQ(plot.scale.back().y, c.height);
  std::vector<double> green, white;
  for (const GridLine& g : plot.grid)
    if (g.from.y() >= 0 && g.from.y() <= plot.height) (g.color == kGreen ? green : white).push_back(g.from.y());
  std::sort(green.begin(), green.end());
  std::sort(white.begin(), white.end());
  EXPECT_EQ(green, c.green);
  EXPECT_EQ(white, c.white);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StripGrid,
    testing::Values(StripGridCase{StripWindow::Standard, 0, 10, 40, "40", {0, 20, 40}, {10, 30}},
                    StripGridCase{StripWindow::Standard, 0, 11, 45, "45", {5, 25, 45}, {15, 35}},
                    StripGridCase{StripWindow::Gaps, 0, 10, 10, "10", {2, 4, 6, 8, 10}, {1, 3, 5, 7, 9}},
                    StripGridCase{StripWindow::Gaps, 1, 11, 11, "11", {2, 4, 6, 8, 10}, {1, 3, 5, 7, 9, 11}}));

TEST(StripCharts, TheNewestDrawAndTheHundredBeforeIt) {
  FigHistory h = chartHistory(250);
  for (int d = 1; d <= 250; ++d) h.FigArrays[kCnum][size_t(d)] = d % 6;
  const ChartPlot plot = stripPlot(h, stripWindow(StripWindow::Standard).strips[1], 30);
  ASSERT_EQ(plot.series[0].points.size(), 101u);
  EXPECT_EQ(plot.issues.front(), 2004150);
  EXPECT_EQ(plot.series[0].points.back().x(), 100);
  EXPECT_EQ(plot.series[0].points.back().y(), 5 - 250 % 6);
  EXPECT_EQ(plot.series[0].values.back(), QString::number(250 % 6));
}

TEST(StripCharts, ScalesGrowToTheDataInsteadOfCuttingItOff) {
  FigHistory h = chartHistory(3);
  setColumn(h, kZynum, {30, 137, 60});
  setColumn(h, kA, {12.5, 0, -3});
  setColumn(h, kR, {1, 0, 0.5});
  const auto& sums = stripWindow(StripWindow::Sums).strips;
  const ChartPlot omissions = stripPlot(h, sums[0], 30);
  EXPECT_EQ(omissions.height, 140);
  EXPECT_EQ(omissions.scale.front().text, "140");
  EXPECT_EQ(omissions.series[0].points[1].y(), 3);  // 137 inside the strip
  EXPECT_EQ(omissions.scale[1].text, "40");          // the design's middle mark stays
  // Within the design's range nothing moves: 80 on the top edge.
  FigHistory low = chartHistory(1);
  setColumn(low, kZynum, {80});
  EXPECT_EQ(stripPlot(low, sums[0], 30).height, 80);

  const auto& advanced = stripWindow(StripWindow::Advanced).strips;
  const ChartPlot intercept = stripPlot(h, advanced[2], 30);
  EXPECT_EQ(intercept.height, 26);  // -13..13, 0 stays in the middle
  EXPECT_EQ(intercept.series[0].points[1].y(), 13);
  EXPECT_EQ(intercept.scale.front().text, "13");
  EXPECT_EQ(intercept.scale.back().text, "-13");
  const ChartPlot r = stripPlot(h, advanced[1], 30);
  EXPECT_EQ(r.height, 1);
  EXPECT_EQ(r.series[0].points[0].y(), 0);
  EXPECT_EQ(r.series[0].points[1].y(), 1);
}

TEST(StripCharts, ACaptionThatStatesTheScaleStatesTheOneShown) {
  const auto& advanced = stripWindow(StripWindow::Advanced).strips;
  const StripSpec& intercept = advanced[2];
  const StripSpec& straightness = advanced[1];
  FigHistory within = chartHistory(2);
  setColumn(within, kA, {9.5, -10});
  EXPECT_EQ(stripCaption(intercept, stripPlot(within, intercept, 30)),
            "最近百次开奖号码拟合直线纵轴截距走势曲线图(Y轴为-10~10区间):");
  FigHistory beyond = chartHistory(2);
  setColumn(beyond, kA, {11.5, 0});
  EXPECT_EQ(stripCaption(intercept, stripPlot(beyond, intercept, 30)),
            "最近百次开奖号码拟合直线纵轴截距走势曲线图(Y轴为-12~12区间):");
  setColumn(beyond, kR, {1, 0.25});
  EXPECT_EQ(stripCaption(straightness, stripPlot(beyond, straightness, 30)),
            "最近百次开奖号码拟合直线直线度走势曲线图(Y轴为0~1区间):");
  // A caption that states no scale stays as it is.
  const StripSpec& complexity = advanced[0];
  EXPECT_EQ(stripCaption(complexity, stripPlot(beyond, complexity, 30)), complexity.caption);
}

TEST(StripCharts, TheTableOfWindows) {
  // Every strip of a window has its own name; the distribution window's lower strips carry two
  // series; only the sum strip and the zone strips react to a click; no strip promises a chart
  // that does not exist.
  for (StripWindow w : {StripWindow::Standard, StripWindow::Advanced, StripWindow::Gaps, StripWindow::Distribution,
                        StripWindow::Sums}) {
    const StripWindowSpec& spec = stripWindow(w);
    EXPECT_EQ(spec.which, w);
    std::set<std::string> names;
    for (const StripSpec& s : spec.strips) {
      EXPECT_TRUE(names.insert(s.objectName).second) << spec.objectName << " " << s.objectName;
      EXPECT_EQ(s.click != StripClick::None, !s.tooltip.isEmpty()) << spec.objectName << " " << s.objectName;
    }
  }
  EXPECT_EQ(stripWindow(StripWindow::Standard).strips[0].click, StripClick::SumTrend);
  EXPECT_EQ(stripWindow(StripWindow::Distribution).strips[4].series.size(), 2u);
  EXPECT_EQ(stripWindow(StripWindow::Distribution).strips[1].caption, "11--20");
}

TEST(ChartAnimationPlan, GrowsEverySegmentToItsEndThenBlinks) {
  AnimationPlan plan;
  plan.segments = 40;
  plan.blink = true;
  EXPECT_EQ(plan.growthTicks(), 200);
  // The last growth frame traces the last segment whole: the line reaches its last point.
  const AnimationFrame last = frameAt(plan, plan.growthTicks() - 1);
  EXPECT_EQ(last.phase, AnimationFrame::Phase::Growing);
  EXPECT_EQ(last.segment, 39);
  EXPECT_EQ(last.step, 50);
  EXPECT_FALSE(last.labelsVisible);
  const AnimationFrame first = frameAt(plan, 0);
  EXPECT_EQ(first.segment, 0);
  EXPECT_EQ(first.step, 10);
  // Nine cycles of thin then thick, with the labels shown, then the finished chart.
  int halves = 0;
  bool thick = true;
  for (int t = plan.growthTicks(); t < plan.tickCount() - 1; ++t) {
    const AnimationFrame f = frameAt(plan, t);
    ASSERT_EQ(f.phase, AnimationFrame::Phase::Blinking);
    EXPECT_TRUE(f.labelsVisible);
    if (f.thick != thick) ++halves;
    thick = f.thick;
  }
  EXPECT_EQ(halves, 18);
  EXPECT_EQ(frameAt(plan, plan.tickCount() - 1).phase, AnimationFrame::Phase::Done);

  // Without segments nothing grows; without blinking the growth ends the animation.
  AnimationPlan none;
  EXPECT_EQ(none.tickCount(), 1);
  EXPECT_EQ(frameAt(none, 0).phase, AnimationFrame::Phase::Done);
  AnimationPlan one;
  one.segments = 1;
  one.stepsPerTick = 7;  // 50 steps in 8 ticks, the last one shorter
  EXPECT_EQ(one.growthTicks(), 8);
  EXPECT_EQ(frameAt(one, 7).step, 50);
}

TEST(ChartAnimationPlan, GrowthSteps) {
  // Deviations -1.2 and 0.8: the segment from (0, 21.2) to (1, 19.2).
  const QPointF a(0, 21.2), b(1, 19.2);
  const QPointF half = growthEnd(a, b, 25);
  EXPECT_DOUBLE_EQ(half.x(), 0.5);
  EXPECT_NEAR(half.y(), 20.2, 1e-12);
  EXPECT_EQ(growthEnd(a, b, 50), b);
  // Equal neighbours grow horizontally.
  EXPECT_EQ(growthEnd(QPointF(3, 7), QPointF(4, 7), 20).y(), 7);
}

// Labels along an axis: which stand, so that none comes closer to the next than the gap and the
// two ends always stand.
struct ThinningCase {
  const char* name;
  int count;
  double spacing, widest, gap;
  std::vector<int> shown;
};

class LabelThinning : public ::testing::TestWithParam<ThinningCase> {};

TEST_P(LabelThinning, KeepsLabelsApartAndTheEndsLabelled) {
  const ThinningCase& c = GetParam();
  const std::vector<int> shown = thinnedLabels(c.count, c.spacing, c.widest, c.gap);
  EXPECT_EQ(shown, c.shown);
  for (size_t i = 1; i < shown.size(); ++i)
    EXPECT_GE((shown[i] - shown[i - 1]) * c.spacing - c.widest, c.gap) << shown[i - 1] << " and " << shown[i];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelThinning,
    ::testing::Values(
        ThinningCase{"RoomForAll", 5, 30, 20, 4, {0, 1, 2, 3, 4}},
        ThinningCase{"EverySecond", 7, 15, 20, 4, {0, 2, 4, 6}},
        // 24 pixels apart and 20 + 4 needed: every label fits exactly.
        ThinningCase{"AnExactFitKeepsEveryLabel", 5, 24, 20, 4, {0, 1, 2, 3, 4}},
        ThinningCase{"AnExactFitOfEverySecondKeepsTheLast", 5, 12, 20, 4, {0, 2, 4}},
        // 45..108: 64 values; every fifth from 45 (50, … 105) and 108.
        ThinningCase{"SumsFortyFiveToOneHundredEight", 64, 10, 18, 4,
                     {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 63}},
        ThinningCase{"ARegularLabelTooCloseToTheLastGivesWay", 8, 10, 15, 4, {0, 2, 4, 7}},
        ThinningCase{"TwoTooCloseForBothShowTheFirst", 2, 10, 25, 4, {0}},
        ThinningCase{"OneLabel", 1, 0, 25, 4, {0}},
        // The 31 value labels of a trend scale (0, 2, ... 60) a line height apart at most: every
        // second, both ends kept.
        ThinningCase{"ValueLabelsOfATrendScale", 31, 10, 13, 4,
                     {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}},
        ThinningCase{"NoLabels", 0, 10, 25, 4, {}},
        // 19..127, 109 values across 700 pixels: every tenth and 127.
        ThinningCase{"SumsNineteenToOneHundredTwentySeven", 109, 6.4, 30, 5,
                     {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 108}}),
    [](const ::testing::TestParamInfo<ThinningCase>& info) { return std::string(info.param.name); });

TEST(AxisTicks, WholeStepsWithRoomBetweenThem) {
  struct Case {
    double top, pixels, minPixels;
    int step;
  };
  const Case cases[] = {
      {30, 400, 40, 5},   // 0, 5, ... 30: never 7.5
      {30, 800, 40, 2},
      {3, 400, 40, 1},    // small counts: 0, 1, 2, 3
      {1, 400, 40, 1},
      {7000, 400, 40, 1000},
      {0, 400, 40, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(wholeTickStep(c.top, c.pixels, c.minPixels), c.step) << c.top << " " << c.pixels;
}

TEST(PieColours, EverySliceTellsApartFromTheOthers) {
  // Colours as points in a space near to how the eye weighs them apart.
  auto distance = [](Rgb a, Rgb b) {
    const double dr = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF), dg = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF),
                 db = int(a & 0xFF) - int(b & 0xFF);
    const double meanRed = (int(a >> 16 & 0xFF) + int(b >> 16 & 0xFF)) / 2.0;
    return std::sqrt((2 + meanRed / 256) * dr * dr + 4 * dg * dg + (2 + (255 - meanRed) / 256) * db * db);
  };
  for (int count : {3, 22, 30}) {
    const std::vector<Rgb> colours = distinctColours(count);
    ASSERT_EQ(int(colours.size()), count);
    for (int i = 0; i < count; ++i) {
      // Apart from white (the slices' borders and the background) and from the neighbouring slice.
      EXPECT_GT(distance(colours[size_t(i)], 0xFFFFFF), 150) << count << " " << i;
      EXPECT_GT(distance(colours[size_t(i)], colours[size_t((i + 1) % count)]), 150) << count << " " << i;
      for (int j = 0; j < i; ++j)
        EXPECT_GT(distance(colours[size_t(i)], colours[size_t(j)]), 60) << count << " " << i << " " << j;
    }
  }
}

// The numbers beside a pie's slices: none for a number never drawn, no two closer than the gap
// ("29" and "30" must not read "290"), and where two would run into each other the larger
// slice's stands. Short histories leave many thin slices side by side.
TEST(PieLabels, ThinSlicesGiveWayToLargerOnesAndNoTwoNumbersTouch) {
  struct Case {
    const char* what;
    std::vector<double> values;
  };
  std::vector<Case> cases = {{"thirty numbers drawn alike", std::vector<double>(30, 1)}};
  // Three draws: fifteen numbers once, two of them twice, the rest never.
  std::vector<double> shortHistory(30, 0);
  for (int n : {1, 3, 4, 8, 9, 12, 15, 16, 20, 22, 23, 27, 28, 29, 30}) shortHistory[size_t(n - 1)] = 1;
  shortHistory[28] = shortHistory[3] = 2;
  cases.push_back({"a short history", shortHistory});
  cases.push_back({"one large slice and thin ones beside it", {20, 1, 1, 2, 1, 0, 1, 1, 3, 1, 1, 1, 2, 1, 1}});
  const QSizeF size(16, 12);
  const double gap = 3;
  for (const Case& c : cases) {
    for (double radius : {70.0, 90.0, 110.0}) {
      SCOPED_TRACE(std::string(c.what) + " at radius " + std::to_string(int(radius)));
      const std::vector<bool> shown = pieLabelsShown(c.values, radius, size, gap);
      const std::vector<QRectF> rects = pieLabelRects(c.values, radius, size);
      ASSERT_EQ(shown.size(), c.values.size());
      const auto near = [&](size_t i, size_t j) { return rects[i].adjusted(-gap, -gap, gap, gap).intersects(rects[j]); };
      const size_t largest = size_t(std::max_element(c.values.begin(), c.values.end()) - c.values.begin());
      EXPECT_TRUE(shown[largest]);
      for (size_t i = 0; i < c.values.size(); ++i) {
        if (c.values[i] <= 0) {
          EXPECT_FALSE(shown[i]) << "slice " << i + 1 << " has no value";
          continue;
        }
        bool givenWay = false;
        for (size_t j = 0; j < c.values.size(); ++j) {
          if (j == i || !shown[j] || !near(i, j)) continue;
          EXPECT_FALSE(shown[i]) << "slices " << i + 1 << " and " << j + 1 << " both labelled within the gap";
          if (c.values[j] >= c.values[i]) givenWay = true;
        }
        if (!shown[i]) {
          EXPECT_TRUE(givenWay) << "slice " << i + 1 << " gave way to no larger label";
        }
      }
    }
  }
}
