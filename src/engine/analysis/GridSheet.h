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
};

}  // namespace velmora::analysis
