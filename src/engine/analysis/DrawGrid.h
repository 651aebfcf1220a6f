#pragma once
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

#include "domain/FigHistory.h"
#include "engine/analysis/GridSheet.h"

namespace velmora {
struct SelectionState;
}

namespace velmora::analysis {

// The draws an analysis window reads, copied when it opens: later changes of the history do not
// reach an open window (it is rebuilt at its next opening), and its own omission counts never
// change the shared ones. Row 0 is empty so that row r is the draw with Idx r.
struct HistoryCopy {
  std::vector<std::array<qint32, 6>> draws{{}};
  int count = 0;
  int poolSize = 30;
  bool special = false;
  std::array<double, 31> share{};  // percentage of all drawn numbers that were n

  static HistoryCopy of(const FigHistory& fig, int poolSize, bool special);
  // The five numbers of draw r in ascending order: every statistic treats a draw as a set, so a
  // special number stored last counts where its value puts it.
  std::array<int, 5> sorted(int r) const;
  bool contains(int r, int n) const;
};

// The omission counts of every number after draw `last` (0 for numbers in that draw, the draws
// since it came up otherwise; a number not drawn yet counts every draw).
std::array<qint32, 31> omissionsAfter(const HistoryCopy& h, int last);
// For every number of how many draws with Idx > `after` contain it.
std::array<qint32, 31> appearancesAfter(const HistoryCopy& h, int after);
// How far a share of `percent` fills a probability bar (0..1): empty up to 4 %, full from 7 %.
double shareBarFill(double percent);

// The grid of the history analysis window: the header row, one row per draw with its hits and the
// omission count each hit ended, then the omission, count and pick rows.
class DrawGridSheet : public GridSheet {
 public:
  DrawGridSheet(HistoryCopy history, const SelectionState& selection);

  int rows() const override { return h_.count + 4; }
  int columns() const override { return h_.poolSize + 1; }
  QString text(int row, int column) const override;
  CellMark mark(int row, int column) const override;
  QString widestNumber(int column) const override;

  const HistoryCopy& history() const { return h_; }
  int omissionRow() const { return h_.count + 1; }
  int countRow() const { return h_.count + 2; }
  int pickRow() const { return h_.count + 3; }

  // The count row over the last `lastDraws` draws; 0, or as many draws as there are, or more,
  // counts them all.
  void recount(double lastDraws);
  // The omission row as it stood after the draw of issue `issue`; false when no draw has it.
  bool showOmissionsAsOf(qint64 issue);

 private:
  HistoryCopy h_;
  const SelectionState& sel_;
  // The omission count that each number of draw r ended: ended_[r][k] for position k.
  std::vector<std::array<qint32, 5>> ended_;
  std::array<qint32, 31> omissions_{};
  std::array<qint32, 31> counts_{};
  // Per column the largest figure it can show: a count over every draw, an omission ended or
  // still running (an omission as of an earlier draw is never larger); column 0 the largest issue.
  std::array<qint64, 31> largest_{};
};

// The follow matrix: how often number y came up `distance` draws after a draw with number x.
struct FollowMatrix {
  int distance = 1;
  std::array<std::array<qint32, 31>, 31> counts{};
  int sourceDraw = 0;  // the draw whose followers are the next draw; 0 when the history is too short
  std::array<int, 5> sourceNumbers{};
  std::array<qint64, 31> sums{};  // per later number, the sum of the source numbers' rows
};
FollowMatrix followMatrix(const HistoryCopy& h, int distance);

// The grid of the follow matrix window: the matrix, the rows of the source draw's numbers and
// their sums, and the pick row.
class FollowSheet : public GridSheet {
 public:
  FollowSheet(const HistoryCopy& history, int distance, const SelectionState& selection);
  int rows() const override { return n_ + 10; }
  int columns() const override { return n_ + 1; }
  QString text(int row, int column) const override;
  const FollowMatrix& matrix() const { return m_; }
  int pickRow() const { return n_ + 9; }

 private:
  int n_;
  FollowMatrix m_;
  const SelectionState& sel_;
};

// "√" under a chosen number, "◎" under a banker.
QString pickMark(const SelectionState& selection, int n);

}  // namespace velmora::analysis
