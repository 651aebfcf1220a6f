#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/analysis/DrawGrid.h"

namespace velmora::analysis {

// The statistics of the table trend grids: one frame shows any of them, as its row in
// trendGrids() describes it.
enum class TrendStatistic {
  Zones,        // how many numbers fall in each of five zones
  Edge,         // numbers next to a number of the draw before
  Repeat,       // numbers of the draw before drawn again
  Consecutive,  // pairs n, n + 1
  SameParity,   // pairs n, n + 2
  Tails,        // numbers per last digit, and the count of distinct last digits
  Odd,
  Even,
  Big,          // above N / 2
  Small,        // N / 2 and below
  Omission,     // numbers by their omission before the draw: 0, 1, 2, 3, 4 or more
  Appearances,  // numbers by how many of the ten draws before held them: 0..3, 4 or more
};

// One table trend grid: its window, caption and the menu item that opens it.
struct TrendDescriptor {
  TrendStatistic statistic;
  const char* window;    // the window's objectName
  QString caption;
  const char* menuItem;  // objectName of its item in the analysis window's menu
  QString menuCaption;
  int fontTenthsPt;      // 90 or 75
  bool gridTip;          // whether the grid carries the picking tip
};
// In the order of the analysis window's menu "表格走势分析(&G)".
const std::vector<TrendDescriptor>& trendGrids();
const TrendDescriptor& trendGrid(TrendStatistic statistic);

// The columns of one grid.
struct TrendLayout {
  struct Class {
    int firstColumn;  // the column of count 0
    int values;       // how many count columns follow from there
    int unitsColumn;  // where a summary writes a total's last digit; 0 when it has no summary
  };
  struct Summary {
    QString label;
    bool lastTen;  // the last ten draws only, else every draw
  };
  int columns = 0;
  std::vector<QString> title;   // row 0, per column
  std::vector<QString> labels;  // row 1, per column
  std::vector<bool> separator;
  std::vector<int> widthTwips;
  std::vector<Class> classes;
  std::vector<Summary> summaries;
  int firstDraw = 1;  // 2 where a draw is compared with the one before
};
TrendLayout trendLayout(TrendStatistic statistic);

// The zone grid's zones: 1~5 .. 21~25 in every game. A number above 25 is in none, so in a
// 30-number game a draw's zone counts can add up to less than five.
inline constexpr int kZones = 5;
inline constexpr int kZoneWidth = 5;

// The count of each class for every draw, in one pass over the history. counts(i)[c] for draw i;
// draws before the layout's first draw have no counts.
class TrendSheet : public GridSheet {
 public:
  TrendSheet(const HistoryCopy& history, TrendStatistic statistic);

  int rows() const override { return count_ + 2 + int(layout_.summaries.size()); }
  int columns() const override { return layout_.columns; }
  int fixedRows() const override { return 2; }
  QString text(int row, int column) const override;
  CellMark mark(int row, int column) const override;
  QString widestNumber(int column) const override;

  const TrendLayout& layout() const { return layout_; }
  TrendStatistic statistic() const { return statistic_; }
  int drawCount() const { return count_; }
  // Count of class c in draw i (1-based); -1 before the first draw.
  int count(int draw, int cls) const;
  // A summary's total of class c.
  qint64 total(int summary, int cls) const { return totals_[std::size_t(summary)][std::size_t(cls)]; }

 private:
  // The class and count value a column stands for, or -1.
  int valueAt(int row, int column) const;

  TrendStatistic statistic_;
  TrendLayout layout_;
  int count_ = 0;
  std::vector<qint64> issues_;
  qint64 largestIssue_ = 0;
  std::vector<signed char> counts_;  // count_ + 1 rows of classes
  std::vector<std::vector<qint64>> totals_;
  std::vector<std::vector<QString>> summaryText_;
  std::vector<signed char> columnClass_;
};

// Per-draw counts, for tests and the sheet: the edge numbers and repeats of `draw` after `before`,
// both taken as sets.
int edgeCount(std::array<int, 5> before, std::array<int, 5> draw);
int repeatCount(std::array<int, 5> before, std::array<int, 5> draw);

}  // namespace velmora::analysis
