/*
 * Picks numbers by how often they came up in a range of past draws, or by their omission count.
 * Frequencies are counted afresh from the history rows on each call, while omissions are read
 * ready-made from the history.
 */
#include "engine/selection/NumberPicks.h"

#include <algorithm>

#include "domain/FigHistory.h"

namespace velmora {

std::vector<qint64> countInRange(const FigHistory& fig, const DrawRange& range) {
  std::vector<qint64> counts(31, 0);
  const int total = std::min<int>(fig.intFigCount, int(fig.lngFig.size()) - 1);
  int from = 1;
  // With 100 draws and latest 10 this starts at row 91; asking for more draws than exist starts at
  // row 1.
  if (range.kind == DrawRange::Kind::Latest) from = int(std::max<qint64>(1, qint64(total) - range.latest + 1));
  for (int r = from; r <= total; ++r) {
    const auto& row = fig.lngFig[r];
    if (range.kind == DrawRange::Kind::IssueRange && (row[0] < range.first || row[0] > range.last)) continue;
    for (int c = 1; c <= 5; ++c)
      if (row[c] >= 1 && row[c] <= 30) ++counts[row[c]];
  }
  return counts;
}

std::vector<int> frequencyOrder(const FigHistory& fig, int poolSize, const DrawRange& range, bool high) {
  const std::vector<qint64> counts = countInRange(fig, range);
  std::vector<int> order;
  for (int n = 1; n <= std::min(poolSize, 30); ++n) order.push_back(n);
  // The list starts ascending, so a stable sort is what keeps equal counts in number order.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return high ? counts[a] > counts[b] : counts[a] < counts[b]; });
  return order;
}

std::vector<int> omissionMatches(const FigHistory& fig, int poolSize, int threshold, bool high) {
  std::vector<int> out;
  if (fig.intFigCount < 1) return out;
  for (int n = 1; n <= std::min(poolSize, 30); ++n) {
    const int v = fig.intYlqs[n];
    if (high ? v >= threshold : v <= threshold) out.push_back(n);
  }
  return out;
}

}  // namespace velmora
