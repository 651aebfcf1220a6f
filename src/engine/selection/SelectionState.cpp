/*
 * Keeps the chosen numbers and the bankers as ordered lists, turns them into text and counts the
 * bets they make. Both lists share the same helpers: slots run from 1 to the count, and a position
 * array maps each number back to its slot, so list, positions and count must change together.
 */
#include "engine/selection/SelectionState.h"

#include <algorithm>

namespace velmora {

namespace {

// The caller must pass a number from 1 to 30 that is not in the list yet.
void appendTo(std::array<int, 31>& list, std::array<int, 31>& pos, int& count, int x) {
  ++count;
  pos[x] = count;
  list[count] = x;
}

void removeFrom(std::array<int, 31>& list, std::array<int, 31>& pos, int& count, int x) {
  const int from = pos[x];
  // Removing a number that is not in the list changes nothing.
  if (from < 1 || from > count || list[from] != x) return;
  --count;
  // Closes the gap and keeps the order: taking 7 out of 3, 7, 9 moves 9 to slot 2.
  for (int k = from; k <= count; ++k) {
    list[k] = list[k + 1];
    pos[list[k]] = k;
  }
  list[count + 1] = 0;
  pos[x] = 0;
}

QString listText(const std::array<int, 31>& list, int count) {
  QString out;
  for (int k = 1; k <= count; ++k) out += QLatin1Char(' ') + QString::number(list[k]);
  return out;
}

}  // namespace

void SelectionState::appendSel(int x) { appendTo(intSelNums, intSelPos, intSelCount, x); }
void SelectionState::removeSel(int x) { removeFrom(intSelNums, intSelPos, intSelCount, x); }
void SelectionState::appendDan(int x) { appendTo(intDanNums, intDanPos, intDanCount, x); }
void SelectionState::removeDan(int x) { removeFrom(intDanNums, intDanPos, intDanCount, x); }

QString SelectionState::selText() const { return listText(intSelNums, intSelCount); }
QString SelectionState::danText() const { return listText(intDanNums, intDanCount); }

std::vector<int> SelectionState::selected() const {
  return {intSelNums.begin() + 1, intSelNums.begin() + 1 + intSelCount};
}
std::vector<int> SelectionState::bankers() const {
  return {intDanNums.begin() + 1, intDanNums.begin() + 1 + intDanCount};
}

// Zeros keep their places while the rest are sorted around them: 9, 0, 4 becomes 4, 0, 9.
void Selection_Sort(std::span<int> values) {
  std::vector<int> nonzero;
  for (int v : values)
    if (v != 0) nonzero.push_back(v);
  std::sort(nonzero.begin(), nonzero.end());
  auto it = nonzero.begin();
  for (int& v : values)
    if (v != 0) v = *it++;
}

void Selection_Sort1(SelectionState& s) {
  std::sort(s.intSelNums.begin() + 1, s.intSelNums.begin() + 1 + s.intSelCount);
  for (int k = 1; k <= s.intSelCount; ++k) s.intSelPos[s.intSelNums[k]] = k;
}

qint64 zhushuCount(int a, int b) {
  qint64 n = 1;
  for (int i = 1; i <= b; ++i) {
    // Multiplying before dividing keeps each division exact: for 7 over 5, n runs 7, 21, 35, 35,
    // 21. With 0 <= a < b a factor of zero makes the result 0.
    n = (a - i + 1) * n;
    n = n / i;
  }
  return n < 0 ? 0 : n;
}

QString zhushuText(int a, int b, int danCount) {
  const qint64 n = zhushuCount(a, b);
  if (danCount != 0)
    return QStringLiteral("%1胆%2拖，共计胆拖：%3注,合计：%4元").arg(5 - b).arg(a).arg(n).arg(2 * n);
  return QStringLiteral("%1号，共计复选：%2注,合计：%3元").arg(a).arg(n).arg(2 * n);
}

}  // namespace velmora
