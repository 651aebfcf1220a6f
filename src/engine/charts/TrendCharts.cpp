#include "engine/charts/TrendCharts.h"

#include <algorithm>
#include <cmath>

#include "engine/charts/KLine.h"
#include "engine/history/DrawStats.h"

namespace velmora::charts {

int ChartPlot::segmentCount() const {
  int m = 0;
  for (const PlotSeries& s : series) m = std::max(m, int(s.points.size()) - 1);
  return m;
}

QString ChartPlot::describe() const {
  QStringList lines;
  for (size_t i = 0; i < issues.size(); ++i) {
    QStringList parts;
    for (const PlotSeries& s : series)
      if (i < s.values.size()) parts << s.name + QStringLiteral(" ") + s.values[i];
    lines << QStringLiteral("第%1期: %2").arg(issues[i]).arg(parts.join(QStringLiteral("，")));
  }
  return lines.join(QLatin1Char('\n'));
}

PlottedDraws newestDraws(int count, int maxDraws) {
  if (count <= 0) return {1, 0};
  return {std::max(1, count - maxDraws + 1), count};
}

int drawCount(const FigHistory& h) { return std::max(0, std::min(h.intFigCount, int(h.lngFig.size()) - 1)); }

double statValue(const FigHistory& h, int column, int row) {
  const auto& c = h.FigArrays[size_t(column)];
  return row >= 0 && size_t(row) < c.size() ? c[size_t(row)] : 0.0;
}

QString generalNumber(double v) {
  if (v == 0) return QStringLiteral("0");
  return QString::number(v, 'g', 15);
}

namespace {

std::vector<qint32> issuesOf(const FigHistory& h, PlottedDraws p) {
  std::vector<qint32> out;
  for (int d = p.first; d <= p.last; ++d) out.push_back(h.lngFig[size_t(d)][0]);
  return out;
}

// Where the label of a value chart stands: on the side of its point away from the line that
// leaves it, and for the newest draw away from the line that reaches it. `above` and `below` are
// the offsets of the label's top edge from its point.
std::vector<PlotLabel> valueLabels(const std::vector<double>& v, const std::vector<QPointF>& points, double above,
                                   double below) {
  std::vector<PlotLabel> out;
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    bool up;
    if (i + 1 < n) up = v[i + 1] <= v[i];
    else up = i == 0 || v[i - 1] < v[i];
    const QPointF p = points[i];
    out.push_back({QPointF(p.x(), p.y() + (up ? above : below)), generalNumber(v[i]), kLabelBlue});
  }
  return out;
}

// The scale of a value chart, chosen from the values it plots: values lie at y = top - v.
struct ValueScale {
  double top = 0, height = 0, labelAbove = 0, labelBelow = 0;
  std::vector<ScaleMark> marks;
};

// One value line and its K line over the newest 41 draws. `fit` chooses the scale from the
// largest and smallest value plotted, K line included.
template <class Fit>
ChartPlot valueTrend(const FigHistory& h, int column, const QString& name, Fit fit) {
  const int n = drawCount(h);
  std::vector<double> all(size_t(n) + 1, 0.0);
  for (int d = 1; d <= n; ++d) all[size_t(d)] = statValue(h, column, d);
  const std::vector<int> k = kLine(all);
  const PlottedDraws p = newestDraws(n, kTrendDraws);
  double lo = 0, hi = 0;
  for (int d = p.first; d <= p.last; ++d) {
    lo = std::min({lo, all[size_t(d)], double(k[size_t(d)])});
    hi = std::max({hi, all[size_t(d)], double(k[size_t(d)])});
  }
  const ValueScale scale = fit(lo, hi);

  ChartPlot plot;
  plot.width = kTrendWidth;
  plot.height = scale.height;
  plot.scale = scale.marks;
  plot.issues = issuesOf(h, p);
  PlotSeries value{name, kBlue, 4, {}, {}, true};
  PlotSeries kline{QStringLiteral("K线"), kGreen, 4, {}, {}, false};
  std::vector<double> shown;
  for (int d = p.first; d <= p.last; ++d) {
    const double x = d - p.first;
    value.points.emplace_back(x, scale.top - all[size_t(d)]);
    value.values.push_back(generalNumber(all[size_t(d)]));
    kline.points.emplace_back(x, scale.top - k[size_t(d)]);
    kline.values.push_back(QString::number(k[size_t(d)]));
    shown.push_back(all[size_t(d)]);
  }
  plot.labels = valueLabels(shown, value.points, scale.labelAbove, scale.labelBelow);
  plot.series = {value, kline};
  return plot;
}

}  // namespace

ChartPlot positionTrendPlot(const FigHistory& h) {
  static const Rgb colours[5] = {kWhite, kBlue, kCyan, kGreen, kYellow};
  const int n = drawCount(h);
  const PlottedDraws p = newestDraws(n, kTrendDraws);
  ChartPlot plot;
  plot.width = kTrendWidth;
  plot.height = 30;
  plot.issues = issuesOf(h, p);
  // White lines on odd, grey on even units; none on the edges.
  for (int pass = 0; pass < 2; ++pass)
    for (int c = pass == 0 ? 1 : 2; c <= 40; c += 2) {
      const Rgb colour = pass == 0 ? kWhite : kGrey;
      if (c < 30) plot.grid.push_back({QPointF(0, c), QPointF(40, c), colour});
      plot.grid.push_back({QPointF(c, 0), QPointF(c, 30), colour});
    }
  for (int v = 0; v <= 30; v += 2) plot.scale.push_back({30.0 - v, QString::number(v)});

  for (int pos = 1; pos <= 5; ++pos) {
    PlotSeries s{QStringLiteral("第%1位").arg(pos), colours[pos - 1], 3, {}, {}, true};
    for (int d = p.first; d <= p.last; ++d) {
      const int v = h.lngFig[size_t(d)][size_t(pos)];
      s.points.emplace_back(d - p.first, 30.0 - v);
      s.values.push_back(QString::number(v));
    }
    // A label hangs below its point when the line leaves it upwards, else stands above it; the
    // newest hangs below, further down unless the line reaches it from below.
    for (int d = p.first; d <= p.last; ++d) {
      const int v = h.lngFig[size_t(d)][size_t(pos)];
      const double x = d - p.first, y = 30.0 - v;
      double top;
      if (d < p.last) top = h.lngFig[size_t(d + 1)][size_t(pos)] <= v ? y - 0.5 : y;
      else if (d == 1) top = y;
      else top = h.lngFig[size_t(d - 1)][size_t(pos)] < v ? y : y + 0.5;
      plot.labels.push_back({QPointF(x, top), QString::number(v), colours[pos - 1]});
    }
    plot.series.push_back(std::move(s));
  }
  return plot;
}

ChartPlot deviationPlot(const FigHistory& h, int position) {
  const int column = kLcz1 + std::clamp(position, 1, 5) - 1;
  return valueTrend(h, column, QStringLiteral("第%1位标准差").arg(position), [](double lo, double hi) {
    // +-20, widened in steps of 5 to the largest deviation plotted
    const double half = std::max(20.0, std::ceil(std::max(-lo, hi) / 5) * 5);
    const double unit = half / 20;  // label offsets keep their look on a wider scale
    return ValueScale{half, 2 * half, -0.5 * unit, 0.5 * unit,
                      {{0, QStringLiteral("+%1").arg(half)}, {2 * half, QStringLiteral("-%1").arg(half)}}};
  });
}

ChartPlot sumTrendPlot(const FigHistory& h, int poolSize) {
  return valueTrend(h, kZnum, QStringLiteral("和值"), [poolSize](double, double hi) {
    // (N - 3) x 7 lies above every sum of the game; a sum of another game still fits with its label
    const double height = std::max(double((poolSize - 3) * 7), hi + 3);
    return ValueScale{height, height, -3, 1, {}};
  });
}

}  // namespace velmora::charts
