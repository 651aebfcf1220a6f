#pragma once
#include <QString>

namespace velmora::analysis {

// What a cell of an analysis grid is marked as; the window gives each mark its colour and the
// workbook export its fill.
enum class CellMark : unsigned char {
  None,
  Hit,        // a drawn number, a draw's value (green)
  Special,    // the special number of a draw (red)
  Omission,   // the omission count a hit ended (grey text)
  Separator,  // a narrow separator column (blue)
};

// A grid of the analysis windows as the player reads it: `fixedRows` header rows, then the body.
// Cells are computed when asked for, so a grid over 32,767 draws costs nothing until it is shown.
class GridSheet {
 public:
  virtual ~GridSheet() = default;
  virtual int rows() const = 0;  // header rows included
  virtual int columns() const = 0;
  virtual int fixedRows() const { return 1; }
  virtual QString text(int row, int column) const = 0;
  virtual CellMark mark(int row, int column) const {
    (void)row;
    (void)column;
    return CellMark::None;
  }
  // The longest number the body of `column` can show (a count row's largest count, the longest
  // issue), so that the window sizes the column to show every number whole; empty when the column
  // shows none. This reads every body cell: a grid of one row per draw knows it from its figures.
  virtual QString widestNumber(int column) const {
    QString widest;
    for (int r = fixedRows(); r < rows(); ++r) {
      const QString t = text(r, column);
      if (t.size() > widest.size() && isNumber(t)) widest = t;
    }
    return widest;
  }

  static bool isNumber(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
      if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('.')) return false;
    return true;
  }
};

}  // namespace velmora::analysis
