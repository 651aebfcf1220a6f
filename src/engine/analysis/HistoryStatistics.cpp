/*
 * Derives the figures behind the distribution, trend, list, matrix, pie, probability and
 * fitted-line views from a FigHistory that is only read, with each result returned by value. Draws
 * sit in rows 1..n of lngFig, with the issue in column 0 and the five numbers in columns 1 to 5,
 * while statistics come from the parallel columns of FigArrays. Functions that walk the history
 * take n from drawCount and read statistics through statValue, so a statistics column shorter than
 * the history is tolerated. Column names and list sources are built once in function-local
 * statics; nothing else is kept between calls.
 */
#include "engine/analysis/HistoryStatistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "domain/VbRules.h"
#include "engine/filter/ParamSearch.h"
#include "store/Schemas.h"

namespace velmora::analysis {

namespace {

// A statistic's value in draw r, whether FigArrays holds the row or not.
double statValue(const FigHistory& h, int stat, int r) {
  // FigArrays is indexed by statistic first and draw second, the reverse of lngFig. A draw beyond
  // the end of the column reads as 0.
  const auto& col = h.FigArrays[size_t(stat)];
  return r < int(col.size()) ? col[size_t(r)] : 0.0;
}

// A source with a negative `stat` is not a statistic but a column of lngFig, chosen by `position`.
double columnValue(const FigHistory& h, const HistColumn& c, int r) {
  if (c.stat >= 0) return statValue(h, c.stat, r);
  return r < int(h.lngFig.size()) ? h.lngFig[size_t(r)][size_t(c.position)] : 0;
}

// Row 0 of lngFig is no draw, hence the size less one. Taking the smaller figure keeps loops over
// 1..n inside lngFig even if intFigCount is ahead of the stored rows.
int drawCount(const FigHistory& h) { return std::min(h.intFigCount, int(h.lngFig.size()) - 1); }

}  // namespace

// ---- Distribution

Distribution parameterDistribution(const FigHistory& history, Statistic statistic) {
  Distribution out;
  if (statistic == Statistic::Qnum) {
    for (int i = 0; i <= 5; ++i) out.categories << QString::number(i);
    out.seriesNames = {QStringLiteral("1~10区间"), QStringLiteral("11~20区间"), QStringLiteral("21以上区间")};
    out.series.assign(3, std::vector<qint32>(6, 0));
    const int n = drawCount(history);
    for (int zone = 0; zone < 3; ++zone)
      for (int r = 1; r <= n; ++r) {
        // Statistics are stored as doubles, so the count is rounded before it serves as an index.
        // A draw with zone counts 2, 1, 2 adds one to group "2" of the first series, "1" of the
        // second and "2" of the third; a value outside 0..5 is left out.
        const auto v = std::llround(statValue(history, kQnum0 + zone, r));
        if (v >= 0 && v <= 5) ++out.series[size_t(zone)][size_t(v)];
      }
    return out;
  }
  const StatisticRow& row = statisticRow(statistic);
  out.seriesNames << QString::fromLatin1(row.column);
  out.series.emplace_back();
  // Without a histogram the result keeps its one named series, but with no heights and no
  // categories. Otherwise label i is low + i: low 3 with counts 2, 0, 1 gives the bars "3", "4"
  // and "5", the gap staying as a bar of height 0.
  if (const std::optional<ValueHistogram> histogram = valueHistogram(history, row.source, 0)) {
    out.series[0] = histogram->counts;
    for (size_t i = 0; i < histogram->counts.size(); ++i)
      out.categories << QString::number(histogram->low + qint64(i));
  }
  return out;
}

QStringList describeDistribution(const Distribution& d) {
  QStringList lines;
  const bool single = d.series.size() == 1;
  for (qsizetype i = 0; i < d.categories.size(); ++i) {
    QStringList counts;
    for (size_t s = 0; s < d.series.size(); ++s) {
      // A series shorter than the category list counts as 0 for the categories it lacks.
      const qint32 v = size_t(i) < d.series[s].size() ? d.series[s][size_t(i)] : 0;
      counts << (single ? QStringLiteral("%1次").arg(v) : QStringLiteral("%1 %2次").arg(d.seriesNames.value(int(s))).arg(v));
    }
    lines << QStringLiteral("%1: %2").arg(d.categories[i], counts.join(QStringLiteral("，")));
  }
  return lines;
}

// ---- Trend

TrendScale trendScale(qint64 largest) {
  struct Row {
    qint64 upTo;
    TrendScale scale;
  };
  // The rows must stay in ascending order of `upTo`, because the first one that reaches `largest`
  // wins: 45 passes 40 and takes the row of 60, with 30 labels 2 apart. In each scale labelCount x
  // step equals top, which trendValueLabels relies on to end at the top of the chart.
  static const Row rows[] = {{5, {5, 5, 1, 2, 1}},        {10, {10, 10, 1, 2, 1}},   {20, {20, 20, 1, 2, 1}},
                             {30, {30, 30, 1, 2, 1}},      {40, {40, 20, 2, 2, 1}},   {60, {60, 30, 2, 2, 1}},
                             {80, {80, 20, 4, 4, 2}},      {100, {100, 20, 5, 10, 5}}, {120, {120, 30, 4, 4, 2}},
                             {160, {160, 16, 10, 10, 5}}};
  for (const Row& row : rows)
    if (largest <= row.upTo) return row.scale;
  return {200, 20, 10, 10, 5};
}

std::vector<TrendValueLabel> trendValueLabels(const TrendScale& scale) {
  std::vector<TrendValueLabel> labels;
  labels.reserve(size_t(scale.labelCount) + 1);
  // The loop includes both ends, so there is one label more than labelCount, the extra one being
  // "0".
  for (int i = 0; i <= scale.labelCount; ++i) labels.push_back({i * scale.step, QString::number(i * scale.step)});
  return labels;
}

QStringList ParameterTrend::describe() const {
  QStringList lines;
  for (size_t i = 0; i < values.size() && i < issues.size(); ++i)
    lines << QStringLiteral("第%1期: %2").arg(issues[i]).arg(values[i], 0, 'g', 15);
  return lines;
}

// The scale of 100 counts its labels in fives: its lines stand every 5 as well (green on the tens),
// so that every label names a line.
std::vector<TrendGridLine> trendGrid(const TrendScale& scale) {
  std::vector<TrendGridLine> lines;
  const double top = scale.top;
  // y runs down from the top edge, so the line stands at the value top - y. With a top of 5, a
  // gridStep of 2 and a whiteStart of 1, green lines fall on 5, 3 and 1 and white ones on 4, 2 and
  // 0.
  for (int y = 0; y <= scale.top; y += scale.gridStep) lines.push_back({{0, top - y}, {kTrendDraws, top - y}, true});
  for (int y = scale.whiteStart; y <= scale.top; y += scale.gridStep)
    lines.push_back({{0, top - y}, {kTrendDraws, top - y}, false});
  for (int x = 5; x <= kTrendDraws; x += 10) lines.push_back({{double(x), 0}, {double(x), top}, false});
  for (int x = 10; x <= kTrendDraws; x += 10) lines.push_back({{double(x), 0}, {double(x), top}, true});
  return lines;
}

ParameterTrend parameterTrend(const FigHistory& history, Statistic statistic) {
  // The zones are three columns, while a trend follows the single source column of its statistic
  // row.
  Q_ASSERT(statistic != Statistic::Qnum);
  const HistColumn& c = statisticRow(statistic).source;
  ParameterTrend out;
  const int n = drawCount(history);
  // With 300 draws base is 60: draws 61 to 300 are shown and the line starts from the value of
  // draw 60. With 240 or fewer, base is 0, which is no draw, so the start value is 0.
  out.base = std::max(n - kTrendDraws, 0);
  out.startValue = out.base >= 1 ? columnValue(history, c, out.base) : 0;
  out.values.reserve(size_t(n - out.base));
  out.issues.reserve(size_t(n - out.base));
  for (int d = out.base + 1; d <= n; ++d) {
    const double v = columnValue(history, c, d);
    out.issues.push_back(history.lngFig[size_t(d)][0]);
    // The first value replaces the initial 0 instead of being compared with it; otherwise a
    // statistic with only negative values would report 0 as its largest.
    out.largest = out.values.empty() ? std::llround(v) : std::max<qint64>(out.largest, std::llround(v));
    out.values.push_back(v);
  }
  out.scale = trendScale(out.largest);
  for (int k = 0; k <= 12; ++k) {
    // Labels without a draw stay empty: with 100 draws, label 0 would be row 0 and labels 6 to 12
    // lie past the end, so only 1 to 5 are filled.
    const int d = out.base + 20 * k;
    if (d >= 1 && d <= n) out.issueLabels[size_t(k)] = QString::number(history.lngFig[size_t(d)][0]);
  }
  return out;
}

// ---- List

const std::array<ListColumn, kListColumns>& parameterListColumns() {
  static const std::array<ListColumn, kListColumns> columns = [] {
    std::array<ListColumn, kListColumns> c;
    c[0] = {QStringLiteral("fig0"), QStringLiteral("开奖期号")};
    for (int k = 1; k <= 5; ++k) c[size_t(k)] = {QStringLiteral("fig%1").arg(k), QStringLiteral("第%1位").arg(k)};
    const char* const stats[][2] = {
        {"Qnum0", "1~10区间"},      {"Qnum1", "11~20区间"},   {"Qnum2", "21以上区间"}, {"Znum", "各位数字和"},
        {"Jnum", "奇数个数"},       {"Onum", "偶数个数"},     {"Ltlnum", "小数个数"},  {"Mornum", "大数个数"},
        {"Smlnum", "个位小数"},     {"Bignum", "个位大数"},   {"Cnum", "重上期个数"},  {"Lnum", "连号个数"},
        {"Lxnum", "连号最大阶"},    {"Modenum", "个位同个数"}, {"Fcodp", "复杂度(AC)"}, {"Mxzounum", "最大差值"},
        {"Apzounum", "首尾差值"},   {"Zjnum", "奇数之和"},    {"Zonum", "偶数之和"},   {"Xznum", "小数之和"},
        {"Dznum", "大数之和"},      {"Zgnum", "个位数之和"},  {"Zynum", "遗漏次数之和"}, {"intyljz", "遗漏极差"},
        {"sumgwnum", "数和个位"},   {"R", "拟和直线度"},      {"A", "拟和轴截距"}};
    // Columns 6 to 32 take the 27 entries of the table and 33 to 37 the five Lcz columns, which
    // fills kListColumns exactly. Adding an entry without raising that constant would write past
    // the array.
    int i = 6;
    for (const auto& s : stats) c[size_t(i++)] = {QString::fromUtf8(s[0]), QString::fromUtf8(s[1])};
    for (int k = 1; k <= 5; ++k) c[size_t(i++)] = {QStringLiteral("Lcz%1").arg(k), QStringLiteral("%1位标准差").arg(k)};
    return c;
  }();
  return columns;
}

namespace {

// Where each list column reads its value: a column of lngFig (0..5) or a statistic (6 + index).
const std::array<int, kListColumns>& listSources() {
  static const std::array<int, kListColumns> sources = [] {
    std::array<int, kListColumns> s{};
    const QStringList& stats = figStatColumns();
    for (int c = 0; c < kListColumns; ++c) {
      if (c <= 5) {
        s[size_t(c)] = c;
        continue;
      }
      const QString& field = parameterListColumns()[size_t(c)].field;
      // Fields are matched to figStatColumns by name, ignoring case, so the list may order its
      // columns differently from FigArrays. A field without a match keeps -1, and
      // parameterListValue then gives 0.
      s[size_t(c)] = -1;
      for (int k = 0; k < stats.size(); ++k)
        if (field.compare(stats[k], Qt::CaseInsensitive) == 0) s[size_t(c)] = 6 + k;
    }
    return s;
  }();
  return sources;
}

}  // namespace

// Indexes out of range give 0 instead of failing. Sources from 6 up are statistics, so the 6 that
// listSources added is taken off again before the lookup.
double parameterListValue(const FigHistory& history, int draw, int column) {
  if (column < 0 || column >= kListColumns || draw < 0 || draw >= int(history.lngFig.size())) return 0;
  const int source = listSources()[size_t(column)];
  if (source < 0) return 0;
  if (source <= 5) return history.lngFig[size_t(draw)][size_t(source)];
  return statValue(history, source - 6, draw);
}

std::vector<int> parameterListOrder(const FigHistory& history, int column) {
  const int n = drawCount(history);
  std::vector<int> order(size_t(std::max(n, 0)));
  std::iota(order.begin(), order.end(), 1);
  const auto& fig = history.lngFig;
  if (column < 0 || column >= kListColumns) {
    // Comparing whole rows orders by the issue first and then by the numbers in stored order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return fig[size_t(a)] < fig[size_t(b)]; });
    return order;
  }
  // The keys are read once per draw, not at every comparison, and entry 0 is unused so that a draw
  // number indexes its key directly. Values 7, 5, 7 with ascending issues give the order 2, 1, 3.
  std::vector<double> key(size_t(n) + 1);
  for (int r = 1; r <= n; ++r) key[size_t(r)] = parameterListValue(history, r, column);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (key[size_t(a)] != key[size_t(b)]) return key[size_t(a)] < key[size_t(b)];
    return fig[size_t(a)][0] < fig[size_t(b)][0];
  });
  return order;
}

// ---- Matrices

namespace {

// Guards the 31 x 31 matrices: a stored value outside 1..30 must not become an index.
bool validNumber(int v) { return v >= 1 && v <= 30; }

// Counts each pair of the draw once, under its larger number first: 7 and 12 go to m[12][7]
// whichever is stored first. Positions start at 1, so a skipPosition of 0 skips nothing and five
// different valid numbers give ten pairs; skipping one position leaves six.
void countPairs(CountMatrix& m, const std::array<qint32, 6>& draw, int skipPosition) {
  for (int a = 1; a <= 5; ++a) {
    if (a == skipPosition) continue;
    for (int b = a + 1; b <= 5; ++b) {
      if (b == skipPosition) continue;
      const int p = draw[size_t(a)], q = draw[size_t(b)];
      if (!validNumber(p) || !validNumber(q) || p == q) continue;
      ++m[size_t(std::max(p, q))][size_t(std::min(p, q))];
    }
  }
}

}  // namespace

CountMatrix pairMatrix(const FigHistory& history) {
  CountMatrix m{};
  const int n = drawCount(history);
  for (int r = 1; r <= n; ++r) countPairs(m, history.lngFig[size_t(r)], 0);
  return m;
}

CountMatrix tripleMatrix(const FigHistory& history, int x) {
  CountMatrix m{};
  const int n = drawCount(history);
  for (int r = 1; r <= n; ++r) {
    const auto& draw = history.lngFig[size_t(r)];
    for (int p = 1; p <= 5; ++p)
      if (draw[size_t(p)] == x) {
        // Leaving out the position of x keeps x itself out of the pairs: for x = 15 the draw 4, 9,
        // 15, 20, 28 counts the six pairs of 4, 9, 20 and 28. The break stops a draw from being
        // counted twice.
        countPairs(m, draw, p);
        break;
      }
  }
  return m;
}

// ---- Pie

std::vector<qint64> occurrenceSlices(const FigHistory& history, int poolSize, bool perNumber) {
  if (perNumber) {
    std::vector<qint64> slices;
    // The totals are already kept in intGlnum, so no draw is read here. The clamp holds the index
    // to 30 and turns a negative pool size into no slices.
    for (int i = 1; i <= std::clamp(poolSize, 0, 30); ++i) slices.push_back(history.intGlnum[size_t(i)]);
    return slices;
  }
  std::vector<qint64> zones(3, 0);
  // Integer division of i - 1 puts 10 in the first zone, 11 in the second and 30 in the third. The
  // zones cover all 30 numbers whatever poolSize is.
  for (int i = 1; i <= 30; ++i) zones[size_t((i - 1) / 10)] += history.intGlnum[size_t(i)];
  return zones;
}

// ---- Probability parameters

ProbabilityTable probabilityParameters(const FigHistory& history, const std::array<double, 6>& posMean) {
  ProbabilityTable t{};
  const int n = drawCount(history);
  for (int k = 0; k < 5; ++k) {
    const double mu = posMean[size_t(k + 1)];
    t[0][size_t(k)] = mu;
    double m = 0;
    for (int j = 1; j <= n; ++j) m += history.lngFig[size_t(j)][size_t(k + 1)] / double(n);
    t[1][size_t(k)] = m;
    // The variances divide by n - 1, which is 0 for a single draw; the rows skipped here keep the
    // zeros of the initialised table.
    if (n < 2) continue;
    double var = 0, ivar = 0, cm2 = 0, icm2 = 0, cm3 = 0, icm3 = 0;
    for (int j = 1; j <= n; ++j) {
      const double x = history.lngFig[size_t(j)][size_t(k + 1)];
      // The variances divide by n - 1, the moments by n; the i-prefixed sums measure from the
      // given mean mu instead of the sample mean m. For the values 2, 4, 9 with mu = 4, m is 5,
      // var 26 / 2 = 13 and cm3 36 / 3 = 12, while ivar is 29 / 2 = 14.5 and icm3 117 / 3 = 39.
      var += (x - m) * (x - m) / (n - 1);
      ivar += (x - mu) * (x - mu) / (n - 1);
      cm2 += (x - m) * (x - m) / n;
      icm2 += (x - mu) * (x - mu) / n;
      cm3 += (x - m) * (x - m) * (x - m) / n;
      icm3 += (x - mu) * (x - mu) * (x - mu) / n;
    }
    t[2][size_t(k)] = var;
    t[3][size_t(k)] = std::sqrt(var);
    t[4][size_t(k)] = cm2;
    t[5][size_t(k)] = cm3;
    t[6][size_t(k)] = ivar;
    t[7][size_t(k)] = icm2;
    t[8][size_t(k)] = icm3;
  }
  return t;
}

// ---- Fitted lines

std::optional<FittedDraw> fitOfDraw(const FigHistory& history, int draw) {
  if (draw < 1 || draw > drawCount(history)) return std::nullopt;
  FittedDraw f;
  f.draw = draw;
  for (int k = 0; k < 5; ++k) f.y[size_t(k)] = history.lngFig[size_t(draw)][size_t(k + 1)];
  f.fit = fitDrawLine(f.y);
  return f;
}

FittedLines fittedLines(const FigHistory& history) {
  FittedLines out;
  const int n = drawCount(history);
  // d stays within 1..n, the range fitOfDraw accepts, so its result can be dereferenced. With 20
  // draws this takes 20 down to 13.
  for (int d = n; d >= 1 && d > n - 8; --d) out.latest.push_back(*fitOfDraw(history, d));
  // Returning here leaves `means` unset and avoids dividing by n = 0 below.
  if (n < 1) return out;
  FittedDraw means;
  for (int k = 1; k <= 5; ++k) {
    for (int j = 1; j <= n; ++j) out.sums[size_t(k)] += history.lngFig[size_t(j)][size_t(k)];
    out.averages[size_t(k)] = double(out.sums[size_t(k)]) / n;
    means.y[size_t(k - 1)] = std::nearbyint(out.averages[size_t(k)]);  // halves to the even neighbour
  }
  means.fit = fitDrawLine(means.y);
  out.means = means;
  return out;
}

QString fitLabel(const QString& name, double value) { return name + QLatin1Char('=') + signedFigureText(value); }

std::optional<FitPlot> fitPlot(const FittedDraw& fitted, QPoint origin, bool markOrigin) {
  const double h = std::fabs(fitted.y[4]);
  // h is the divisor of the vertical scale, so a last value of 0 has to be turned away before `at`
  // is used.
  if (!fitted.fit.straight || h == 0) return std::nullopt;
  const auto at = [&](double x, double y) {
    // 400 per position puts x = 5 at 2000 to the right, and y is subtracted because the vertical
    // axis grows downwards. With origin (240, 2895) and h = 30, the value 15 at x = 2 lands on
    // (1040, 1895). A value above h lands more than 2000 above the origin.
    return QPoint(int(std::nearbyint(origin.x() + 400.0 * x)), int(std::nearbyint(origin.y() - 2000.0 * y / h)));
  };
  FitPlot plot;
  plot.line = QLine(at(0, fitted.fit.a), at(5, fitted.fit.a + 5 * fitted.fit.b));
  if (markOrigin) plot.crosses.push_back(at(0, 0));
  for (int k = 1; k <= 5; ++k) plot.crosses.push_back(at(k, fitted.y[size_t(k - 1)]));
  return plot;
}

// Panels 1 to 4 form the top row and 5 to 8 the second, 2880 apart: panel 6 starts at (3120,
// 5895). The third row holds panel 0 in its second column and, in its first, panel 9, which the
// final return serves along with any other index.
QPoint fitPanelOrigin(int panel) {
  if (panel == 0) return {3120, 8415};
  if (panel >= 1 && panel <= 4) return {240 + 2880 * (panel - 1), 2895};
  if (panel >= 5 && panel <= 8) return {240 + 2880 * (panel - 5), 5895};
  return {240, 8415};
}

}  // namespace velmora::analysis
