/*
 * Turns a period of past draws into the texts of the filter boxes. A search resolves the
 * condition's history column by name, collects that column's values over the period and writes
 * either two bounds or a list of frequent values into the caller's boxes. Single and all-condition
 * searches share one fill routine, so they treat a bad count or an empty period alike. The history
 * is only read; results live in the boxes and in the returned list of skipped condition indexes.
 */
#include "engine/filter/ParamSearch.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "store/Schemas.h"
#include "domain/VbRules.h"
#include "engine/history/DrawStats.h"

namespace velmora {

namespace {

// The values of one column over the draws with Idx > start, in draw order.
std::vector<qint64> periodValues(const FigHistory& h, const HistColumn& c, int start) {
  // Rows count from 1, so row 0 is never read, and a negative start is raised to 0. With 100
  // draws, start 70 gives rows 71 to 100, and start -50 gives all 100.
  std::vector<qint64> values;
  const int first = std::max(start, 0) + 1;
  for (int r = first; r <= h.intFigCount; ++r) {
    double v = 0;
    if (c.stat >= 0) {
      const auto& col = h.FigArrays[c.stat];
      // A column shorter than the draw count ends the period early, so fewer values than draws can
      // come back.
      if (r >= int(col.size())) break;
      v = col[r];
    } else {
      if (r >= int(h.lngFig.size())) break;
      v = h.lngFig[r][c.position];
    }
    values.push_back(std::llround(v));
  }
  return values;
}

// A bound of the average mode: up to 15 significant digits, no exponent, no trailing zeros.
QString boundText(double v) {
  if (std::fabs(v) < 1e-9) return QStringLiteral("0");
  QString s = QString::number(v, 'g', 15);
  // The 'g' format switches to an exponent for very small or very large numbers: 0.00005 becomes
  // "5e-05", is rewritten as "0.000050000" and trimmed to "0.00005". The decimal point stops the
  // trimming, so zeros of the whole part survive.
  if (s.contains('e')) {
    s = QString::number(v, 'f', 9);
    while (s.endsWith('0')) s.chop(1);
    if (s.endsWith('.')) s.chop(1);
  }
  return s;
}

void fillOne(const FigHistory& h, const filter::ConditionDef& def, SearchMode mode, int percent, int start,
             ConditionBoxes& boxes, std::vector<int>& skipped) {
  const std::optional<HistColumn> column = histColumn(def.historyColumn);
  if (!column) return;
  if (mode == SearchMode::ValueList) {
    // The count is checked before the list is touched, so a skipped condition keeps its old text.
    const std::optional<qint16> count = countFromBox(boxes.count);
    if (!count) {
      skipped.push_back(def.index);
      return;
    }
    // Unlike the bounds below, the list is overwritten even when the period is empty; it then
    // becomes a single space.
    boxes.list = FillHotValues(h, *count, *column, start);
    return;
  }
  if (auto bounds = FillHistRange(h, mode == SearchMode::Average, percent, *column, start)) {
    boxes.low = bounds->low;
    boxes.high = bounds->high;
  }
}

void fillAll(const FigHistory& h, SearchMode mode, int percent, int start, SearchBoxes& boxes,
             std::vector<int>& skipped) {
  for (const filter::ConditionDef& def : filter::conditions())
    if (def.searchable()) fillOne(h, def, mode, percent, start, boxes[static_cast<size_t>(def.index)], skipped);
}

int percentFor(const SearchSettings& settings) {
  return settings.mode == SearchMode::Average ? spreadPercent(settings.percentText) : 0;
}

}  // namespace

std::optional<HistColumn> histColumn(const QString& name) {
  for (int k = 1; k <= 5; ++k)
    if (name.compare(QStringLiteral("fig%1").arg(k), Qt::CaseInsensitive) == 0) return HistColumn{-1, k};
  const QStringList& stats = figStatColumns();
  for (int c = 0; c < stats.size(); ++c)
    if (isIntegerStat(c) && name.compare(stats[c], Qt::CaseInsensitive) == 0) return HistColumn{c, 0};
  return std::nullopt;
}

// Without the case for 0, the start would equal the draw count and the period would be empty.
int periodStart(const FigHistory& history, int k) { return k == 0 ? 0 : history.intFigCount - k; }

std::optional<HistBounds> FillHistRange(const FigHistory& history, bool average, int percent,
                                        const HistColumn& column, int start) {
  const std::vector<qint64> values = periodValues(history, column, start);
  if (values.empty()) return std::nullopt;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  if (!average) return HistBounds{QString::number(*lo), QString::number(*hi)};
  // Worked out in double: a spread kept in single precision would show as 10.6150001525879, and
  // a sum or a difference of whole numbers could overflow where a value was put there from outside.
  const double mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
  // Dividing by 200 makes 100 percent half the spread on each side. With minimum 10, maximum 30,
  // mean 18 and 50 percent, the half-width is 5 and the bounds are 13 and 23.
  const double half = (double(*hi) - double(*lo)) / 200.0 * percent;
  return HistBounds{boundText(mean - half), boundText(mean + half)};
}

std::optional<ValueHistogram> valueHistogram(const FigHistory& history, const HistColumn& column, int start) {
  const std::vector<qint64> values = periodValues(history, column, start);
  if (values.empty()) return std::nullopt;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  // Values read from outside never size the bars: a histogram wider than any statistic of the
  // history can be (five omission counts of the most draws a history holds) is none.
  constexpr quint64 kWidest = 5 * 32767;
  // Unsigned subtraction gives the right distance even where the signed difference would overflow.
  const quint64 span = quint64(*hi) - quint64(*lo);
  if (span > kWidest) return std::nullopt;
  ValueHistogram out;
  out.low = *lo;
  out.counts.assign(std::size_t(span + 1), 0);
  for (qint64 v : values) ++out.counts[std::size_t(v - out.low)];
  return out;
}

QString FillHotValues(const FigHistory& history, int count, const HistColumn& column, int start) {
  QString list = QStringLiteral(" ");
  if (count < 1) return list;
  const std::optional<ValueHistogram> histogram = valueHistogram(history, column, start);
  if (!histogram) return list;
  const qint64 low = histogram->low;
  const std::vector<qint32>& counts = histogram->counts;
  std::vector<qint32> order(counts.size());
  std::iota(order.begin(), order.end(), 0);
  // The order starts ascending and the sort is stable, which puts the smaller value first on ties.
  // Values 3, 5, 5, 7 give counts 1, 0, 2, 0, 1, and a count of 3 lists " 5 3 7 ".
  std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) { return counts[a] > counts[b]; });
  const std::size_t listed = std::min<std::size_t>(std::size_t(count), order.size());
  for (std::size_t i = 0; i < listed; ++i) list += QString::number(low + order[i]) + ' ';
  return list;
}

int spreadPercent(const QString& text) {
  const std::optional<qint16> p = roundToInt16(leadingNumber(text));
  return p ? *p : 0;
}

std::optional<qint16> countFromBox(const QString& text) { return roundToInt16(leadingNumber(text)); }

std::vector<int> paramSearch(const FigHistory& history, int condition, int k, const SearchSettings& settings,
                             SearchBoxes& boxes) {
  std::vector<int> skipped;
  // The index must be checked before it reaches the condition table and the boxes array.
  if (condition < 0 || condition >= filter::kConditionCount) return skipped;
  const filter::ConditionDef& def = filter::condition(condition);
  if (def.searchable())
    fillOne(history, def, settings.mode, percentFor(settings), periodStart(history, k),
            boxes[static_cast<size_t>(condition)], skipped);
  return skipped;
}

std::vector<int> paramSearchAll(const FigHistory& history, int k, const SearchSettings& settings, SearchBoxes& boxes) {
  std::vector<int> skipped;
  fillAll(history, settings.mode, percentFor(settings), periodStart(history, k), boxes, skipped);
  return skipped;
}

void fillBoxesOnOpen(const FigHistory& history, SearchBoxes& boxes) {
  std::vector<int> skipped;
  // The list pass reads each count box, so the counts must be in the boxes before this call.
  // Conditions skipped here are not reported.
  fillAll(history, SearchMode::Range, 0, 0, boxes, skipped);
  fillAll(history, SearchMode::ValueList, 0, 0, boxes, skipped);
}

}  // namespace velmora
