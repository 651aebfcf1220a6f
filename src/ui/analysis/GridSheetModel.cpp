/*
 * Puts a grid sheet into a table view: the model translates between sheet rows, which count the
 * header rows, and model rows, which start below them. The view pulls text and colours through
 * data and headerData, and the model caches neither, so a change in the sheet reaches the screen
 * through rowChanged or allChanged. The free functions build the view and size its columns:
 * designed widths first, then the widening, then fittingWidth, which adds up the result.
 */
#include "ui/analysis/GridSheetModel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

#include "engine/analysis/GridSheet.h"

namespace velmora::analysis {

namespace {

// The room a cell's text has: the style keeps a margin on either side.
int cellTextMargins(const QWidget* view) {
  return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
}

// Cells draw as usual; one whose text is cut by its column shows it whole as its tip. Other
// cells leave the tip to the grid (its picking hint).
class SheetCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // initStyleOption fills in the text and font the cell is drawn with, so the measurement matches
  // what is on screen. Passing the cell's rectangle makes the tip go away once the pointer leaves
  // the cell.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() == QEvent::ToolTip && index.isValid()) {
      QStyleOptionViewItem item = option;
      initStyleOption(&item, index);
      if (!item.text.isEmpty() &&
          item.fontMetrics.horizontalAdvance(item.text) + cellTextMargins(view) > item.rect.width()) {
        QToolTip::showText(event->globalPos(), item.text, view->viewport(), option.rect);
        return true;
      }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
};

}  // namespace

GridSheetModel::GridSheetModel(std::shared_ptr<const GridSheet> sheet, QObject* parent)
    : QAbstractTableModel(parent), sheet_(std::move(sheet)) {}

int GridSheetModel::rowCount(const QModelIndex& parent) const {
  // A table has no children, hence 0 below a valid parent. A sheet of 12 rows with 2 header rows
  // gives 10 model rows, and model row 0 is sheet row 2.
  return parent.isValid() ? 0 : sheet_->rows() - sheet_->fixedRows();
}

int GridSheetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : sheet_->columns(); }

int GridSheetModel::sheetRow(int modelRow) const { return modelRow + sheet_->fixedRows(); }
int GridSheetModel::modelRow(int sheetRow) const { return sheetRow - sheet_->fixedRows(); }

QVariant GridSheetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int r = sheetRow(index.row());
  const int c = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:  // whole, however narrow the column
      return sheet_->text(r, c);
    case Qt::TextAlignmentRole:
      return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
      // A valid fixed colour wins over the marks in column 0. Omission has no background of its
      // own and takes the default; it shows as grey text instead. An empty QVariant leaves the
      // colour to the view.
      if (c == 0 && fixedBackground_.isValid()) return fixedBackground_;
      switch (sheet_->mark(r, c)) {
        case CellMark::Hit: return QColor(0, 255, 0);
        case CellMark::Special: return QColor(255, 0, 0);
        case CellMark::Separator: return QColor(0, 0, 255);
        default: return plainBackground_.isValid() ? QVariant(plainBackground_) : QVariant();
      }
    case Qt::ForegroundRole:
      if (c == 0 && fixedText_.isValid()) return fixedText_;
      if (sheet_->mark(r, c) == CellMark::Omission) return QColor(196, 196, 196);
      return plainText_.isValid() ? QVariant(plainText_) : QVariant();
    default:
      return {};
  }
}

QVariant GridSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    if (role == Qt::DisplayRole) return sheet_->text(sheetRow(section), 0);
    return {};
  }
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  if (role == Qt::ForegroundRole) return fixedText_.isValid() ? QVariant(fixedText_) : QVariant();
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  QStringList lines;
  for (int r = 0; r < sheet_->fixedRows(); ++r) lines << sheet_->text(r, section);
  return lines.join(QLatin1Char('\n'));
}

// A header row maps to a negative model row: with 2 header rows, sheet row 1 becomes -1. The whole
// header is then announced, as its rows are lines of one text per column. A row past the end
// announces nothing.
void GridSheetModel::rowChanged(int sheetRow) {
  const int r = modelRow(sheetRow);
  if (r < 0) {
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    return;
  }
  if (r < rowCount()) Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
}

void GridSheetModel::allChanged() {
  // An empty body has no valid corner indexes to announce.
  if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QTableView* makeSheetView(QWidget* parent, const QString& objectName, const QString& accessibleName) {
  auto* view = new QTableView(parent);
  view->setObjectName(objectName);
  view->setAccessibleName(accessibleName);
  view->setTabKeyNavigation(false);
  view->verticalHeader()->hide();
  // Even while hidden, this header sets the row heights, so it is configured all the same.
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->horizontalHeader()->setHighlightSections(false);
  // Matches the 4-pixel floor in setColumnTwips, which a style's larger minimum would otherwise
  // override.
  view->horizontalHeader()->setMinimumSectionSize(4);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setWordWrap(false);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // The view does not take ownership of a delegate; making the view its parent ties their
  // lifetimes.
  view->setItemDelegate(new SheetCellDelegate(view));
  return view;
}

void widenForNumbers(QTableView* view, const GridSheet& sheet) {
  const QFontMetrics body(view->font());
  const QHeaderView* header = view->horizontalHeader();
  const QFontMetrics head(header->font());
  // A cell is drawn inside its grid lines.
  const int bodyMargins = cellTextMargins(view) + (view->showGrid() ? 1 : 0);
  const int headMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  // The sheet names the widest number of the body, while the header rows are measured here one by
  // one. A number 20 pixels wide with margins of 7 needs a column of 27.
  for (int c = 0; c < sheet.columns(); ++c) {
    int need = 0;
    if (const QString widest = sheet.widestNumber(c); !widest.isEmpty())
      need = body.horizontalAdvance(widest) + bodyMargins;
    for (int r = 0; r < sheet.fixedRows(); ++r)
      if (const QString t = sheet.text(r, c); GridSheet::isNumber(t))
        need = std::max(need, head.horizontalAdvance(t) + headMargins);
    if (need > view->columnWidth(c)) view->setColumnWidth(c, need);
  }
}

void widenForRowNames(QTableView* view, const GridSheet& sheet, int column) {
  const QFontMetrics body(view->font());
  int need = 0;
  for (int r = sheet.fixedRows(); r < sheet.rows(); ++r)
    if (const QString t = sheet.text(r, column); !t.isEmpty() && !GridSheet::isNumber(t))
      need = std::max(need, body.horizontalAdvance(t));
  // The style lays the text out in fractions of a pixel: one more keeps it from being elided.
  need += cellTextMargins(view) + (view->showGrid() ? 1 : 0) + 1;
  if (need > view->columnWidth(column)) view->setColumnWidth(column, need);
}

// The view must already have its model. The scroll bar's width is counted whether or not it is
// showing; a row header is not, as makeSheetView hides it.
int fittingWidth(const QTableView* view) {
  int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < view->model()->columnCount(); ++c) width += view->columnWidth(c);
  return width;
}

void setColumnTwips(QTableView* view, int column, int twips) {
  // 15 twips to a pixel at 96 dots an inch; the widths grow with the screen's scale.
  const double scale = view->logicalDpiX() / 96.0;
  // Adding 0.5 rounds to the nearest pixel: 400 twips give 27 pixels at 96 dots an inch and 53 at
  // 192.
  view->setColumnWidth(column, std::max(4, int(twips / 15.0 * scale + 0.5)));
}

}  // namespace velmora::analysis
