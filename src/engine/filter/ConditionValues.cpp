#include "engine/filter/ConditionValues.h"

#include <algorithm>
#include <bit>

namespace velmora::filter {

namespace {

// The widest row: a six-number group.
constexpr int kPositions = 6;

// The sum over the row's positions of the position's weight times `term` of its number: a count
// when `term` is a test, a sum when it is the number or a part of it.
template <class Term>
qint32 weighted(const RowView& row, const ValueContext& ctx, Term term) {
  qint32 total = 0;
  for (int p = 0; p < row.width; ++p) total += ctx.weights[static_cast<size_t>(p)] * term(int(row.fig[p]));
  return total;
}

// The numbers at the ticked positions, in position order; returns how many there are.
int tickedNumbers(const RowView& row, const ValueContext& ctx, std::array<int, kPositions>& out) {
  int r = 0;
  for (int p = 0; p < row.width; ++p)
    if (ctx.weights[static_cast<size_t>(p)] != 0) out[static_cast<size_t>(r++)] = row.fig[p];
  return r;
}

bool inMask(quint32 mask, int n) { return n >= 0 && n < 32 && ((mask >> n) & 1u) != 0; }

// Big numbers lie above half the pool, the half taken as a real (N = 25: 13 and up).
bool isBig(int n, int N) { return 2 * n > N; }

// The omission count of n; numbers without one (beyond the table) take no part.
bool omissionOf(const ValueContext& ctx, int n, int& count) {
  if (n < 0 || n >= static_cast<int>(ctx.omissions.size())) return false;
  count = ctx.omissions[static_cast<size_t>(n)];
  return true;
}

qint32 numberAt(const RowView& row, int position) { return row.fig[position - 1]; }

}  // namespace

qint32 sumOfTicked(const RowView& row, const ValueContext& ctx) { return weighted(row, ctx, [](int n) { return n; }); }

qint32 unitsDigitOfSum(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [](int n) { return n; }) % 10;
}

qint32 consecutivePairCount(const RowView& row, const ValueContext& ctx) {
  qint32 pairs = 0;
  for (int p = 0; p + 1 < row.width; ++p) {
    const int pairWeight = ctx.weights[static_cast<size_t>(p)] * ctx.weights[static_cast<size_t>(p + 1)];
    if (int(row.fig[p + 1]) - int(row.fig[p]) == 1) pairs += pairWeight;
  }
  return pairs;
}

qint32 evenCount(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [](int n) { return n % 2 == 0 ? 1 : 0; });
}

qint32 bigCount(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [&](int n) { return isBig(n, ctx.N) ? 1 : 0; });
}

qint32 bigUnitsDigitCount(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [](int n) { return n % 10 > 4 ? 1 : 0; });
}

qint32 lowZoneCount(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [](int n) { return n <= 10 ? 1 : 0; });
}

qint32 middleZoneCount(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [](int n) { return n > 10 && n <= 20 ? 1 : 0; });
}

qint32 highZoneCount(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [](int n) { return n > 20 ? 1 : 0; });
}

qint32 numberAtPosition1(const RowView& row, const ValueContext&) { return numberAt(row, 1); }
qint32 numberAtPosition2(const RowView& row, const ValueContext&) { return numberAt(row, 2); }
qint32 numberAtPosition3(const RowView& row, const ValueContext&) { return numberAt(row, 3); }
qint32 numberAtPosition4(const RowView& row, const ValueContext&) { return numberAt(row, 4); }
qint32 numberAtPosition5(const RowView& row, const ValueContext&) { return numberAt(row, 5); }
qint32 numberAtPosition6(const RowView& row, const ValueContext&) { return numberAt(row, 6); }

qint32 largestGap(const RowView& row, const ValueContext& ctx) {
  std::array<int, kPositions> v{};
  const int r = tickedNumbers(row, ctx, v);
  if (r < 2) return 0;
  // Signed gaps: a row kept in its text's order may step down.
  qint32 widest = v[1] - v[0];
  for (int i = 2; i < r; ++i) widest = std::max(widest, v[static_cast<size_t>(i)] - v[static_cast<size_t>(i - 1)]);
  return widest;
}

qint32 firstToLastSpan(const RowView& row, const ValueContext& ctx) {
  std::array<int, kPositions> v{};
  const int r = tickedNumbers(row, ctx, v);
  return r == 0 ? 0 : v[static_cast<size_t>(r - 1)] - v[0];
}

qint32 latestDrawRepeats(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [&](int n) { return inMask(ctx.latestDrawMask, n) ? 1 : 0; });
}

qint32 acComplexity(const RowView& row, const ValueContext& ctx) {
  std::array<int, kPositions> v{};
  const int r = tickedNumbers(row, ctx, v);
  // The differences lie within ±63 (numbers up to 32, also for rows kept in a text's order): one
  // bit each, the distinct ones counted at the end.
  quint64 below = 0, above = 0;
  for (int j = 1; j < r; ++j)
    for (int i = 0; i < j; ++i) {
      const int d = v[static_cast<size_t>(j)] - v[static_cast<size_t>(i)];
      if (d >= 0) above |= quint64(1) << (d & 63);
      else below |= quint64(1) << ((-d) & 63);
    }
  const int distinct = std::popcount(above) + std::popcount(below);
  return distinct - (r - 1);
}

qint32 omissionSpread(const RowView& row, const ValueContext& ctx) {
  bool any = false;
  int most = 0, least = 0;
  for (int p = 0; p < row.width; ++p) {
    int c = 0;
    if (ctx.weights[static_cast<size_t>(p)] == 0 || !omissionOf(ctx, row.fig[p], c)) continue;
    most = any ? std::max(most, c) : c;
    least = any ? std::min(least, c) : c;
    any = true;
  }
  return most - least;
}

qint32 smallNumberSum(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [&](int n) { return isBig(n, ctx.N) ? 0 : n; });
}

qint32 bigNumberSum(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [&](int n) { return isBig(n, ctx.N) ? n : 0; });
}

qint32 intervalOrGivenCount(const RowView& row, const ValueContext& ctx) {
  if (ctx.valueListMode) {
    // The given numbers count over all five positions, and only on rows still listed.
    if (!row.listed) return 0;
    qint32 found = 0;
    for (int p = 0; p < row.width; ++p) found += inMask(ctx.givenMask, row.fig[p]) ? 1 : 0;
    return found;
  }
  return weighted(row, ctx, [&](int n) { return n > ctx.intervalLow && n <= ctx.intervalHigh ? 1 : 0; });
}

qint32 oddNumberSum(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [](int n) { return n % 2 == 1 ? n : 0; });
}

qint32 evenNumberSum(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [](int n) { return n % 2 == 0 ? n : 0; });
}

qint32 unitsDigitSum(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [](int n) { return n % 10; });
}

qint32 omissionSum(const RowView& row, const ValueContext& ctx) {
  return weighted(row, ctx, [&](int n) {
    int c = 0;
    return omissionOf(ctx, n, c) ? c : 0;
  });
}

qint32 sameTailCount(const RowView& row, const ValueContext& ctx) {
  std::array<int, kPositions> v{};
  const int r = tickedNumbers(row, ctx, v);
  unsigned digits = 0;
  for (int i = 0; i < r; ++i) digits |= 1u << (v[static_cast<size_t>(i)] % 10);
  // Five, not the ticked count: with all five ticked this is how many numbers repeat the units
  // digit of another, and it keeps that scale with fewer (none ticked: 5).
  return 5 - std::popcount(digits);
}

}  // namespace velmora::filter
