#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <memory>

class QTableView;

namespace velmora::analysis {

class GridSheet;

// A grid of the analysis windows as a table model: the sheet's header rows are the column
// headers (one line each), its body the rows; each cell is computed when the view asks for it.
// The model shares its sheet with the window, so the view may read it for as long as the model
// lives, whichever of the two goes first.
class GridSheetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  GridSheetModel(std::shared_ptr<const GridSheet> sheet, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The grid row of a model row, and back.
  int sheetRow(int modelRow) const;
  int modelRow(int sheetRow) const;
  // The cells of one grid row changed (a pick mark); every cell (a recount).
  void rowChanged(int sheetRow);
  void allChanged();

  // Colours of the cells no mark colours.
  void setPlainColours(const QColor& background, const QColor& text) {
    plainBackground_ = background;
    plainText_ = text;
  }
  // Colours of the fixed cells: column 0 (the issue or number column) and the header rows' text.
  void setFixedColours(const QColor& background, const QColor& text) {
    fixedBackground_ = background;
    fixedText_ = text;
  }

 private:
  std::shared_ptr<const GridSheet> sheet_;
  QColor plainBackground_;
  QColor plainText_;
  QColor fixedBackground_;
  QColor fixedText_;
};

// A grid view for a sheet model: rows of one fixed height (a grid of 32,767 draws scrolls without
// measuring its rows), column widths given in twips, the header rows stay in view. A cell whose
// text its column cuts shows the text whole as its tip.
QTableView* makeSheetView(QWidget* parent, const QString& objectName, const QString& accessibleName);
void setColumnTwips(QTableView* view, int column, int twips);
// Widens every column of `view` that is too narrow for a number it can show, in the view's font
// (header rows in the header's): numbers are never cut, the grid scrolls sideways instead. Call
// it after the fonts and designed widths are set.
void widenForNumbers(QTableView* view, const GridSheet& sheet);
// Widens `column` of `view` to the widest name it shows in a body row (a closing row's
// "出现次数(双击指定检索期数)"), so that the names of the rows read whole.
void widenForRowNames(QTableView* view, const GridSheet& sheet, int column);
// The width that shows every column of `view` without scrolling sideways.
int fittingWidth(const QTableView* view);

}  // namespace velmora::analysis
