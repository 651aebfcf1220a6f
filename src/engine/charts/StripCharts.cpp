/*
 * Turns the draw history into strip charts from one table of descriptions. buildTable fills the
 * table once, on the first call of stripWindow, and its entries are shared read-only from then on.
 * stripPlot takes one strip's description, settles the value range from the design and the data,
 * then lays out grid, scale marks and polylines against that range. stripCaption comes after it,
 * since it reads the finished plot's scale marks to write the range into the caption.
 */
#include "engine/charts/StripCharts.h"

#include <algorithm>
#include <cmath>

#include "engine/charts/TrendCharts.h"
#include "engine/history/DrawStats.h"
#include "domain/VbRules.h"

namespace velmora::charts {

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Top rule, marks, click and the other fields keep their defaults until buildTable or zone sets
// them. The name is kept as a bare pointer, so callers pass literals, which last as long as the
// table.
StripSpec strip(const char* name, const char* caption, std::vector<StripSeriesSpec> series, double top, double step,
                int designHeight) {
  StripSpec s;
  s.objectName = name;
  s.caption = S(caption);
  s.series = std::move(series);
  s.top = top;
  s.step = step;
  s.designHeight = designHeight;
  return s;
}

StripSpec single(const char* name, const char* caption, int column, const char* value, double top, double step,
                 int designHeight) {
  return strip(name, caption, {{column, kBlue, S(value)}}, top, step, designHeight);
}

// The top of 5 with step 1 fits a count out of a draw's five numbers.
StripSpec pair(const char* name, const char* caption, int yellow, const char* yellowName, int magenta,
               const char* magentaName) {
  return strip(name, caption, {{yellow, kYellow, S(yellowName)}, {magenta, kMagenta, S(magentaName)}}, 5, 1, 87);
}

StripSpec zone(const char* name, const char* caption, int column, const char* value) {
  StripSpec s = single(name, caption, column, value, 5, 1, 87);
  s.click = StripClick::ZonePie;
  s.tooltip = S("单击鼠标显示三个区间的号码概率饼形图");
  return s;
}

// Windows must be pushed in the order of the StripWindow enumerators: stripWindow uses the
// enumerator's value as the index and does not consult `which`.
std::vector<StripWindowSpec> buildTable() {
  std::vector<StripWindowSpec> t;

  StripSpec sum = single("Picture1", "最近百次历史号总和", kZnum, "和值", 0, 10, 121);
  // The 0 passed as top gives way in stripPlot to (poolSize - 2) * 5, the sum of the five highest
  // numbers: for 30 that is 140 = 26 + 27 + 28 + 29 + 30.
  sum.topRule = StripTop::LargestSum;
  sum.click = StripClick::SumTrend;
  sum.tooltip = S("单击左键将会得到本图带坐标的放大效果");
  // No chart of consecutive-pair orders exists: that strip carries no tooltip promising one.
  StripSpec longestRun = single("Picture6", "最大顺阶次", kLxnum, "最大顺阶次", 4, 1, 105);
  longestRun.contextMenu = false;
  t.push_back({StripWindow::Standard, "frmTec", S("参数参考分析"), false,
               {sum, single("Picture5", "与上期重号个数", kCnum, "重号个数", 5, 1, 105),
                single("Picture4", "连顺号个数", kLnum, "连顺号个数", 4, 1, 105), longestRun,
                single("Picture2", "个位同号个数", kModenum, "个位同号个数", 4, 1, 105)}});

  StripSpec complexity = single("Picture4", "最近百次开奖号码复杂度走势图:", kFcodp, "复杂度", 15, 1, 169);
  complexity.midMarks = {10, 5};
  StripSpec straightness =
      single("Picture2", "最近百次开奖号码拟合直线直线度走势曲线图(Y轴为0~1区间):", kR, "直线度", 1, 0.1, 169);
  straightness.precision = 7;
  straightness.scaleInCaption = S("0~1");
  StripSpec intercept =
      single("Picture3", "最近百次开奖号码拟合直线纵轴截距走势曲线图(Y轴为-10~10区间):", kA, "纵轴截距", 10, 1, 169);
  intercept.bottom = -10;
  intercept.symmetric = true;
  intercept.midMarks = {0};
  intercept.precision = 7;
  // Must occur in the caption exactly as written here, or stripCaption finds nothing to replace.
  intercept.scaleInCaption = S("-10~10");
  t.push_back({StripWindow::Advanced, "frmTec2", S("高阶连号最大阶次及拟合直线参数走势"), true,
               {complexity, straightness, intercept}});

  StripSpec gap = single("Picture1", "最大差值走势", kMxzounum, "最大差值", 0, 1, 279);
  StripSpec span = single("Picture2", "首尾差值走势", kApzounum, "首尾差值", 0, 1, 279);
  gap.topRule = span.topRule = StripTop::PoolSize;
  gap.gridFromTop = span.gridFromTop = true;
  t.push_back({StripWindow::Gaps, "frmTec3", S("轴距走势"), false, {gap, span}});

  t.push_back({StripWindow::Distribution, "frmTec4", S("区间分布"), false,
               {zone("Picture1", "01--10", kQnum0, "01--10区号码个数"),
                zone("Picture2", "11--20", kQnum1, "11--20区号码个数"),
                zone("Picture3", "20以上", kQnum2, "20以上号码个数"),
                pair("Picture5", "奇偶个数", kJnum, "奇数个数", kOnum, "偶数个数"),
                pair("Picture4", "大小个数", kLtlnum, "小数个数", kMornum, "大数个数"),
                pair("Picture6", "个位大小个数", kSmlnum, "个位小数个数", kBignum, "个位大数个数")}});
  t.back().uprightCaptions = false;  // the zone names read across, like the legends below them

  StripSpec omissions = single("Picture1", "遗漏之和", kZynum, "遗漏之和", 80, 10, 175);
  omissions.midMarks = {40};
  StripSpec odd = single("Picture2", "奇数之和", kZjnum, "奇数之和", 150, 10, 119);
  StripSpec even = single("Picture3", "偶数之和", kZonum, "偶数之和", 150, 10, 119);
  odd.midMarks = even.midMarks = {100, 50};
  t.push_back({StripWindow::Sums, "frmTec5", S("和数分类参数"), false,
               {omissions, odd, even, single("Picture4", "个位数之和", kZgnum, "个位数之和", 50, 10, 119)}});
  return t;
}

QString valueText(double v, int precision) {
  // Rounds rather than cuts. With a precision of 7, 0.123456789 becomes 0.1234568.
  if (precision == 0) return QString::number(qint64(std::llround(v)));
  return QString::number(v, 'g', precision);
}

}  // namespace

const StripWindowSpec& stripWindow(StripWindow which) {
  static const std::vector<StripWindowSpec> table = buildTable();
  return table[size_t(which)];
}

ChartPlot stripPlot(const FigHistory& h, const StripSpec& spec, int poolSize) {
  // Without draws this is {1, 0}: the loops over p run zero times and the design's range stands.
  const PlottedDraws p = newestDraws(drawCount(h), kStripDraws);
  double top = spec.top, bottom = spec.bottom;
  if (spec.topRule == StripTop::LargestSum) top = (poolSize - 2) * 5;
  if (spec.topRule == StripTop::PoolSize) top = poolSize;

  // The scale takes every plotted value: it grows to the next grid step beyond the design's range.
  double lo = bottom, hi = top;
  for (const StripSeriesSpec& s : spec.series)
    for (int d = p.first; d <= p.last; ++d) {
      lo = std::min(lo, statValue(h, s.column, d));
      hi = std::max(hi, statValue(h, s.column, d));
    }
  // A range the data stays within keeps the design's edges, also where they are no whole step.
  auto stepUp = [&](double v) { return std::ceil(v / spec.step - 1e-9) * spec.step; };
  if (spec.symmetric) {
    // The larger distance from 0 decides both edges: lo = -12.3 and hi = 4 with step 1 and top 10
    // give -13..13.
    const double reach = std::max(-lo, hi);
    if (reach > top) top = stepUp(reach);
    bottom = -top;
  } else {
    // With step 10 and a largest value of 163 over a top of 150, stepUp gives ceil(16.3) * 10 =
    // 170. The 1e-9 it takes off keeps a division error from pushing a value already on a step to
    // the next one.
    if (hi > top) top = stepUp(hi);
    // Negated so that rounding goes away from 0: lo = -3.2 with step 1 gives -4, not -3.
    if (lo < bottom) bottom = -stepUp(-lo);
  }

  ChartPlot plot;
  plot.width = 100;
  plot.height = top - bottom;
  // Grid lines on every step of the value, green on even multiples, white on odd ones.
  const int lines = int(std::floor(plot.height / spec.step + 1e-9));
  for (int pass = 0; pass < 2; ++pass)
    for (int i = spec.gridFromTop ? 1 : 0; i <= lines; ++i) {
      const double y = spec.gridFromTop ? i * spec.step : top - (bottom + i * spec.step);
      // Counted from the value, the colour follows value / step and not i: with bottom -10 and
      // step 1, i = 3 is the value -7 and gets white.
      const bool even = spec.gridFromTop ? i % 2 == 0 : std::llround((top - y) / spec.step) % 2 == 0;
      if (even == (pass == 1)) plot.grid.push_back({QPointF(0, y), QPointF(100, y), even ? kGreen : kWhite});
    }
  plot.scale.push_back({0, plainDecimal(top)});
  // Marks on or outside an edge are dropped, as the edges have their own. The top mark goes in
  // before these and the bottom one after, an order stripCaption relies on.
  for (double m : spec.midMarks)
    if (m > bottom && m < top) plot.scale.push_back({top - m, plainDecimal(m)});
  plot.scale.push_back({plot.height, plainDecimal(bottom)});

  for (int d = p.first; d <= p.last; ++d) plot.issues.push_back(h.lngFig[size_t(d)][0]);
  for (const StripSeriesSpec& s : spec.series) {
    PlotSeries series{s.name, s.color, 3, {}, {}, true};
    for (int d = p.first; d <= p.last; ++d) {
      const double v = statValue(h, s.column, d);
      // A full 101 draws run from x = 0 to 100, the plot's width; a shorter history ends further
      // left.
      series.points.emplace_back(d - p.first, top - v);
      series.values.push_back(valueText(v, spec.precision));
    }
    plot.series.push_back(std::move(series));
  }
  return plot;
}

QString stripCaption(const StripSpec& spec, const ChartPlot& plot) {
  if (spec.scaleInCaption.isEmpty() || plot.scale.empty()) return spec.caption;
  // A copy, so the shared spec keeps its design text for the next plot.
  QString caption = spec.caption;
  // The first scale mark names the top edge, the last the bottom one.
  return caption.replace(spec.scaleInCaption, plot.scale.back().text + QLatin1Char('~') + plot.scale.front().text);
}

}  // namespace velmora::charts
