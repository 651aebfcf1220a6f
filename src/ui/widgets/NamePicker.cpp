/*
 * Shows saved names as table rows in a modal dialog and hands back the one picked. The SavedNames
 * member holds the data and the table is a copy of it, table row r standing for entry r. So a
 * change goes to SavedNames first, showRows() then rebuilds the table, and the current row is set
 * again because rebuilding resets it. A double-click or Enter ends in pickRow(), which fills
 * result_ and closes the dialog.
 */
#include "ui/widgets/NamePicker.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/widgets/CurrentIsChosen.h"

namespace velmora {

namespace {
QString captionOf(NamePicker::Mode mode) {
  return mode == NamePicker::Mode::SavedSelections ? QStringLiteral("历史选号设置保存（双击指定调用该期）")
                                                   : QStringLiteral("过滤设置保存（双击指定调用该期）");
}
}  // namespace

NamePicker::NamePicker(Mode mode, Session& session, Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      mode_(mode),
      names_(mode == Mode::SavedSelections ? SavedNames::Kind::SavedSelections : SavedNames::Kind::FilterSettings, session,
             prompter, captionOf(mode)) {
  const bool saves = mode == Mode::SavedSelections;
  setObjectName(saves ? "frmnmFind" : "frmFind");
  setWindowTitle(captionOf(mode));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  grid_ = new QTableWidget(this);
  grid_->setObjectName("MSFlexGrid1");
  grid_->setAccessibleName(saves ? QStringLiteral("保存的选号") : QStringLiteral("保存的过滤设置"));
  // Enter picks the current row, as a double-click picks the row clicked.
  grid_->installEventFilter(this);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setTabKeyNavigation(false);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->hide();
  keepCurrentChosen(grid_);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(grid_);

  menu_ = new QMenu(this);
  menu_->setObjectName(saves ? "Mnu" : "mnu");
  QAction* del = menu_->addAction(QStringLiteral("删除(&D)"));
  del->setObjectName("mnuDel");
  QAction* ren = menu_->addAction(QStringLiteral("改名(&N)"));
  ren->setObjectName("mnuName");
  connect(del, &QAction::triggered, this, &NamePicker::deleteCurrent);
  connect(ren, &QAction::triggered, this, &NamePicker::renameCurrent);
  // The position arrives in viewport coordinates, so it is mapped from the viewport; mapping from
  // the table would shift the menu by the header's height.
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { menu_->popup(grid_->viewport()->mapToGlobal(pos)); });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { pickRow(row); });
  resize(saves ? 720 : 360, 300);
  reload();
}

NamePicker::~NamePicker() = default;

// Goes by result_ and not by the return value of exec(): picked stays false when the dialog is
// closed without a row.
NamePicker::Result NamePicker::pick(Mode mode, Session& session, Prompter& prompter, QWidget* parent) {
  NamePicker picker(mode, session, prompter, parent);
  picker.exec();
  return picker.result();
}

void NamePicker::reload() {
  names_.reload();
  showRows();
}

void NamePicker::showRows() {
  const QStringList& header = names_.header();
  const std::vector<SavedNames::Row>& rows = names_.rows();
  // clear() takes the header labels away too, so they are set again, and after the column count,
  // since only existing columns take a label.
  grid_->clear();
  grid_->setColumnCount(header.size());
  grid_->setHorizontalHeaderLabels(header);
  grid_->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < rows[size_t(r)].cells.size() && c < header.size(); ++c)
      grid_->setItem(r, c, new QTableWidgetItem(rows[size_t(r)].cells[c]));
  // The saved-selection list starts with no row picked, so delete and rename wait for a click.
  if (mode_ == Mode::FilterSettings && !rows.empty())
    grid_->setCurrentCell(0, 0);
  else
    grid_->setCurrentCell(-1, -1);
  setWidths();
}

// Widths are shares of the viewport, rounded by adding 0.5. At 700 pixels the saved selections get
// 210, 112 and then 56 for each further column; the filter settings get 560 for the first column,
// the rest keeping their width.
void NamePicker::setWidths() {
  const int w = grid_->viewport()->width();
  if (mode_ == Mode::FilterSettings) {
    grid_->setColumnWidth(0, int(w * 0.8 + 0.5));
    return;
  }
  for (int c = 0; c < grid_->columnCount(); ++c)
    grid_->setColumnWidth(c, int(w * (c == 0 ? 0.3 : c == 1 ? 0.16 : 0.08) + 0.5));
}

void NamePicker::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  setWidths();
}

bool NamePicker::eventFilter(QObject* watched, QEvent* e) {
  if (watched == grid_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const int row = currentDataRow();
      if (row >= 0) pickRow(row);
      // Swallowed even with no row chosen, so that Enter does not reach the dialog's own handling
      // of the key.
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void NamePicker::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Filter settings may have been saved by the window that opens the picker: read them anew.
  if (mode_ == Mode::FilterSettings) reload();
  setWidths();
}

int NamePicker::currentDataRow() const {
  const int r = grid_->currentRow();
  return r >= 0 && r < int(names_.rows().size()) ? r : -1;
}

// A row out of range still closes the dialog but leaves result_ as it was, so callers have to look
// at picked.
void NamePicker::pickRow(int row) {
  if (row >= 0 && row < int(names_.rows().size())) {
    grid_->setCurrentCell(row, 0);
    result_.picked = true;
    result_.key = names_.rows()[size_t(row)].key;
    result_.name = names_.rows()[size_t(row)].name;
  }
  accept();
}

void NamePicker::deleteCurrent() {
  // Read before showRows(), which resets the current row. Counting from 0, deleting row 4 of five
  // leaves four rows and min(4, 3) chooses row 3; deleting row 1 chooses row 1 again.
  const int gone = currentDataRow();
  if (!names_.remove(gone)) return;
  showRows();
  // The deleted row's neighbour is chosen: the one that took its place, or the one above the last.
  const int rows = int(names_.rows().size());
  if (rows > 0) grid_->setCurrentCell(std::min(gone, rows - 1), 0);
}

void NamePicker::renameCurrent() {
  const int keep = currentDataRow();
  if (!names_.rename(keep)) return;
  showRows();
  if (keep < int(names_.rows().size())) grid_->setCurrentCell(keep, 0);
}

}  // namespace velmora
