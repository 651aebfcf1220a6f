/*
 * Turns a copied draw history into the cell texts and marks of two grids: the draws with their
 * omissions and counts, and the matrix of which number follows which. Each sheet works out its
 * figures once, when it is constructed, and text() and mark() then only look them up by row and
 * column. Recounting or choosing another issue replaces just the counts or the omissions; the rows
 * of the draws stay as they were.
 */
#include "engine/analysis/DrawGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/selection/SelectionState.h"

namespace velmora::analysis {

HistoryCopy HistoryCopy::of(const FigHistory& fig, int poolSize, bool special) {
  HistoryCopy h;
  // The count never exceeds the rows really there, and row 0 is copied too, so that row r stays
  // draw r. lngFig must therefore still have its row 0.
  h.count = std::clamp(fig.intFigCount, 0, int(fig.lngFig.size()) - 1);
  h.draws.assign(fig.lngFig.begin(), fig.lngFig.begin() + h.count + 1);
  h.poolSize = std::clamp(poolSize, 1, 30);
  h.special = special;
  h.share = fig.dblGailv;
  return h;
}

std::array<int, 5> HistoryCopy::sorted(int r) const {
  std::array<int, 5> n{draws[r][1], draws[r][2], draws[r][3], draws[r][4], draws[r][5]};
  std::sort(n.begin(), n.end());
  return n;
}

bool HistoryCopy::contains(int r, int n) const {
  const auto& d = draws[std::size_t(r)];
  return d[1] == n || d[2] == n || d[3] == n || d[4] == n || d[5] == n;
}

// A number not drawn up to `last` keeps 0 in lastSeen, so its omission is `last` itself. With
// `last` 10, a number last drawn in draw 7 gives 3 and one never drawn gives 10.
std::array<qint32, 31> omissionsAfter(const HistoryCopy& h, int last) {
  std::array<qint32, 31> lastSeen{};
  last = std::clamp(last, 0, h.count);
  for (int r = 1; r <= last; ++r)
    for (int k = 1; k <= 5; ++k) lastSeen[std::size_t(std::clamp(h.draws[r][k], 0, 30))] = r;
  std::array<qint32, 31> out{};
  for (int n = 1; n <= 30; ++n) out[n] = last - lastSeen[n];
  return out;
}

std::array<qint32, 31> appearancesAfter(const HistoryCopy& h, int after) {
  std::array<qint32, 31> out{};
  for (int r = std::max(after, 0) + 1; r <= h.count; ++r)
    for (int k = 1; k <= 5; ++k) ++out[std::size_t(std::clamp(h.draws[r][k], 0, 30))];
  // Slot 0 gathered the values clamped up to 0, which are no numbers to count.
  out[0] = 0;
  return out;
}

// The bar is empty up to 4 percent, half full at 5.5 and full from 7.
double shareBarFill(double percent) { return std::clamp((2 * percent - 8) / 6, 0.0, 1.0); }

QString pickMark(const SelectionState& s, int n) {
  if (n < 1 || n > 30) return {};
  if (s.blnIsSel[n]) return QStringLiteral("√");
  if (s.blnIsDan[n]) return QStringLiteral("◎");
  return {};
}

// ---------------------------------------------------------------- the analysis window's grid

DrawGridSheet::DrawGridSheet(HistoryCopy history, const SelectionState& selection)
    : h_(std::move(history)), sel_(selection) {
  ended_.assign(std::size_t(h_.count) + 1, {});
  std::array<qint32, 31> lastSeen{};
  for (int r = 1; r <= h_.count; ++r) {
    for (int k = 0; k < 5; ++k) {
      const int n = std::clamp(h_.draws[r][k + 1], 0, 30);
      // Counts the draws missed in between: a number drawn in draw 3 and next in draw 7 ended an
      // omission of 6 - 3 = 3.
      ended_[r][k] = (r - 1) - lastSeen[n];
    }
    // Noted only after all five omissions of the row are taken; otherwise a number standing twice
    // in one draw would see its own row and get -1.
    for (int k = 1; k <= 5; ++k) lastSeen[std::size_t(std::clamp(h_.draws[r][k], 0, 30))] = r;
  }
  omissions_ = omissionsAfter(h_, h_.count);
  counts_ = appearancesAfter(h_, 0);

  // These maxima stay valid after recount() and showOmissionsAsOf(): a shorter span cannot count
  // more than the whole history, and an omission as of an earlier draw is no longer than the one
  // it grew into, which is in ended_ or omissions_.
  for (int n = 1; n <= 30; ++n) largest_[std::size_t(n)] = std::max({n, omissions_[std::size_t(n)], counts_[std::size_t(n)]});
  for (int r = 1; r <= h_.count; ++r) {
    largest_[0] = std::max<qint64>(largest_[0], h_.draws[std::size_t(r)][0]);
    for (int k = 0; k < 5; ++k) {
      qint64& most = largest_[std::size_t(std::clamp(h_.draws[std::size_t(r)][std::size_t(k + 1)], 0, 30))];
      most = std::max<qint64>(most, ended_[std::size_t(r)][std::size_t(k)]);
    }
  }
}

QString DrawGridSheet::widestNumber(int column) const {
  if (column < 0 || column >= columns() || (column == 0 && h_.count == 0)) return {};
  return QString::number(largest_[std::size_t(column)]);
}

void DrawGridSheet::recount(double lastDraws) {
  // Zero, a negative number or one not below the history's length counts the whole history. With
  // 100 draws, 30 gives `after` 70 and counts draws 71 to 100; 2.5 gives 97.5, rounded to 98, and
  // counts the last two.
  const int d = h_.count;
  // Halves go to the even neighbour, as every whole number taken from a typed one.
  const int after = lastDraws > 0 && lastDraws < d ? int(std::nearbyint(d - lastDraws)) : 0;
  counts_ = appearancesAfter(h_, after);
}

bool DrawGridSheet::showOmissionsAsOf(qint64 issue) {
  // Searched from the newest draw back, so an issue stored twice is taken at its later row. An
  // unknown issue leaves the omissions shown as they are.
  for (int r = h_.count; r >= 1; --r) {
    if (h_.draws[r][0] == issue) {
      omissions_ = omissionsAfter(h_, r);
      return true;
    }
  }
  return false;
}

QString DrawGridSheet::text(int row, int column) const {
  const int d = h_.count;
  if (row < 0 || column < 0 || row >= rows() || column >= columns()) return {};
  if (row == 0) return column == 0 ? QStringLiteral("历史期号") : QString::number(column);
  if (row <= d) {
    if (column == 0) return QString::number(h_.draws[row][0]);
    // A drawn number comes before an omission, so a number drawn twice running shows itself in
    // both rows. mark() tests in the same order and must keep doing so, or colours and texts would
    // disagree.
    if (h_.contains(row, column)) return QString::number(column);
    // The omission this number ended when it came up in the next draw.
    if (row < d)
      for (int k = 0; k < 5; ++k)
        if (h_.draws[row + 1][k + 1] == column) return QString::number(ended_[row + 1][k]);
    return {};
  }
  if (row == omissionRow()) return column == 0 ? QStringLiteral("遗漏期数") : QString::number(omissions_[column]);
  if (row == countRow()) return column == 0 ? QStringLiteral("出现次数(双击指定检索期数)") : QString::number(counts_[column]);
  return column == 0 ? QStringLiteral("拖'√'胆'◎'") : pickMark(sel_, column);
}

CellMark DrawGridSheet::mark(int row, int column) const {
  if (row < 1 || row > h_.count || column < 1 || column > h_.poolSize) return CellMark::None;
  const auto& d = h_.draws[row];
  for (int k = 1; k <= 5; ++k)
    if (d[k] == column) return h_.special && k == 5 ? CellMark::Special : CellMark::Hit;
  if (row < h_.count && h_.contains(row + 1, column)) return CellMark::Omission;
  return CellMark::None;
}

// ---------------------------------------------------------------- the follow matrix

FollowMatrix followMatrix(const HistoryCopy& h, int distance) {
  FollowMatrix m;
  m.distance = distance;
  // Each pair of draws `distance` apart adds up to 25 counts, one for each earlier number x with
  // each later number y. `distance` must be at least 1, since 0 would put the source row below
  // past the last draw.
  for (int k = distance + 1; k <= h.count; ++k)
    for (int a = 1; a <= 5; ++a)
      for (int b = 1; b <= 5; ++b) {
        const int x = h.draws[k - distance][a], y = h.draws[k][b];
        if (x >= 1 && x <= 30 && y >= 1 && y <= 30) ++m.counts[x][y];
      }
  // The draw whose followers at this distance are the next draw; a history shorter than the
  // distance has none.
  const int source = h.count - (distance - 1);
  // With 100 draws and distance 3 the source is draw 98, as the coming draw 101 stands three after
  // it. Without a source, sourceDraw is left unset and text() leaves those cells blank.
  if (source >= 1) {
    m.sourceDraw = source;
    for (int a = 0; a < 5; ++a) m.sourceNumbers[a] = h.draws[source][a + 1];
    for (int n : m.sourceNumbers)
      if (n >= 1 && n <= 30)
        for (int y = 1; y <= 30; ++y) m.sums[y] += m.counts[n][y];
  }
  return m;
}

FollowSheet::FollowSheet(const HistoryCopy& history, int distance, const SelectionState& selection)
    : n_(history.poolSize), m_(followMatrix(history, distance)), sel_(selection) {}

QString FollowSheet::text(int row, int column) const {
  if (row < 0 || column < 0 || row >= rows() || column >= columns()) return {};
  const int L = m_.distance;
  if (row == 0) return column == 0 ? QStringLiteral("前期\\下期") : QString::number(column);
  if (row <= n_) return QString::number(column == 0 ? row : m_.counts[row][column]);
  if (row == n_ + 1) return {};
  if (row == n_ + 2) return column == 0 ? QStringLiteral("上%1期跟随").arg(L) : QString();
  if (row <= n_ + 7) {
    if (!m_.sourceDraw) return {};
    // Rows n_ + 3 to n_ + 7 map to the source numbers 0 to 4; in a pool of 30 these are rows 33 to
    // 37, with the totals in row 38.
    const int x = m_.sourceNumbers[row - n_ - 3];
    return QString::number(column == 0 ? x : m_.counts[x][column]);
  }
  if (row == n_ + 8) {
    if (column == 0) return QStringLiteral("上%1期总跟随").arg(L);
    return m_.sourceDraw ? QString::number(m_.sums[column]) : QString();
  }
  return column == 0 ? QString() : pickMark(sel_, column);
}

}  // namespace velmora::analysis
