/*
 * Builds ticket lists by choosing positions and writing down the numbers they point to.
 * BuildDantuo does the work: it checks the width and the joined bankers and drags, sizes the
 * output with combinationCount, then fills it while forEachChoice walks the drag choices.
 * listCombinations is the case without bankers, and listMultiTickets joins several such lists.
 */
#include "engine/generation/Combinations.h"

#include <array>

namespace velmora {

namespace {

constexpr int kMaxNumber = 30;
constexpr int kMaxWidth = 6;

QString widthProblem(int width) {
  return width == 5 || width == 6 ? QString() : QStringLiteral("每注号码个数只能是5或6，不能是%1").arg(width);
}

}  // namespace

qint64 combinationCount(int n, int k) {
  if (k < 0 || n < 0 || k > n) return 0;
  qint64 c = 1;
  // Multiplying before dividing keeps the division exact, because step i leaves C(n - k + i, i):
  // for C(5, 2) the value goes 1, 4, 10.
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

QString numberListProblem(std::span<const int> numbers, int poolSize) {
  if (poolSize < 1 || poolSize > kMaxNumber)
    return QStringLiteral("号码范围必须在1到%1之间，不能是%2").arg(kMaxNumber).arg(poolSize);
  std::array<bool, kMaxNumber + 1> seen{};
  for (int x : numbers) {
    // The range test must come first, since x then indexes `seen`.
    if (x < 1 || x > poolSize) return QStringLiteral("号码 %1 不在1到%2之间，无法组号。").arg(x).arg(poolSize);
    if (seen[x]) return QStringLiteral("号码 %1 重复出现，无法组号。").arg(x);
    seen[x] = true;
  }
  return {};
}

void InsertDan(std::span<int> places, int x) {
  const int last = static_cast<int>(places.size()) - 1;
  for (int i = 1; i <= last; ++i) {
    if (places[i - 1] < x && (places[i] == 0 || x < places[i])) {
      for (int j = last; j > i; --j) places[j] = places[j - 1];
      places[i] = x;
      return;
    }
  }
}

Generated BuildDantuo(std::span<const int> bankers, std::span<const int> drags, int poolSize, int width) {
  Generated out;
  out.tickets.width = width;
  out.error = widthProblem(width);
  if (!out.ok()) return out;
  std::vector<int> all(bankers.begin(), bankers.end());
  all.insert(all.end(), drags.begin(), drags.end());
  out.error = numberListProblem(all, poolSize);
  if (!out.ok()) return out;

  const int b = static_cast<int>(bankers.size());
  const int k = width - b;  // drag numbers in each ticket
  const int n = static_cast<int>(drags.size());
  if (k < 1 || n < k) return out;

  // The row count must match the visits of forEachChoice exactly, because `dst` writes without a
  // bounds check.
  const auto rows = static_cast<std::size_t>(combinationCount(n, k));
  out.tickets.numbers.resize(rows * static_cast<std::size_t>(width));
  quint8* dst = out.tickets.numbers.data();
  std::array<int, kMaxWidth + 1> places{};
  forEachChoice(n, k, [&](const int* p) {
    for (int t = 0; t < k; ++t) places[t + 1] = drags[p[t]];
    for (int t = k + 1; t <= width; ++t) places[t] = 0;
    // With width 5, banker 3 and drags 1 5 7 9, the places go from 1 5 7 9 0 to 1 3 5 7 9.
    for (int i = b - 1; i >= 0; --i) InsertDan(std::span<int>(places.data(), width + 1), bankers[i]);
    for (int t = 1; t <= width; ++t) *dst++ = static_cast<quint8>(places[t]);
  });
  return out;
}

Generated listCombinations(std::span<const int> numbers, int poolSize, int width) {
  return BuildDantuo({}, numbers, poolSize, width);
}

Generated listMultiTickets(const std::vector<std::vector<int>>& runs, int poolSize) {
  Generated out;
  for (const std::vector<int>& run : runs) {
    Generated one = listCombinations(run, poolSize);
    // One faulty run discards the rows of the runs before it.
    if (!one.ok()) return {TicketList{}, one.error};
    out.tickets.numbers.insert(out.tickets.numbers.end(), one.tickets.numbers.begin(), one.tickets.numbers.end());
  }
  return out;
}

}  // namespace velmora
