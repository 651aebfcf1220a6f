/*
 * Shows a matrix of which numbers follow which in the draw history and turns clicks on its columns
 * into picks. The constructor builds the sheet from a HistoryCopy and sets up the view, whose
 * mouse, menu and key events pass through eventFilter to pickColumn. The picks are kept by the
 * selection controller, not by this window; a pick made here or a change signalled there makes the
 * pick row repaint.
 */
#include "ui/analysis/FrmGs.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/analysis/AnalysisPicks.h"
#include "app/selection/SelectionController.h"
#include "ui/analysis/GridSheetModel.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/WindowPlacement.h"

namespace velmora {

using namespace analysis;

FrmGs::FrmGs(AppContext& ctx, SelectionController& selection, int mode, QWidget* parent)
    : QDialog(parent), selection_(selection) {
  setObjectName("FrmGs");
  setWindowTitle(QStringLiteral("历史变换统计"));
  const BusyCursor busy;
  const Session& s = ctx.session;
  const HistoryCopy history = HistoryCopy::of(s.fig(), s.intBitnum(), s.blnEspeSL());
  poolSize_ = history.poolSize;
  const int distance = mode == 1 ? 2 : 1;
  sheet_ = std::make_shared<FollowSheet>(history, distance, selection_.sel());

  auto* layout = new QVBoxLayout(this);
  // With no source draw the note is all the window holds: the grid, model and menu stay null, no
  // filter is installed and no signal is connected.
  if (!sheet_->matrix().sourceDraw) {
    auto* note = new QLabel(QStringLiteral("历史号码太少：至少要有%1期开奖号码，才能列出下期的跟随。").arg(distance), this);
    note->setObjectName("lblTooLittle");
    note->setWordWrap(true);
    layout->addWidget(note);
  }
  grid_ = makeSheetView(this, "MSFlexGrid1", QStringLiteral("号码跟随统计表"));
  grid_->setToolTip(QStringLiteral("可以用鼠标选号，鼠标反键选胆"));
  grid_->setContextMenuPolicy(Qt::DefaultContextMenu);
  model_ = new GridSheetModel(sheet_, grid_);
  model_->setPlainColours(QColor(192, 255, 192), QColor(0, 0, 255));
  model_->setFixedColours(palette().color(QPalette::Button), QColor(0, 0, 192));
  grid_->setModel(model_);
  // At 96 dots an inch 1300 twips give 87 pixels and 400 give 27. These widths come first because
  // widenForNumbers never narrows a column.
  setColumnTwips(grid_, 0, 1300);
  for (int c = 1; c < sheet_->columns(); ++c) setColumnTwips(grid_, c, 400);
  widenForNumbers(grid_, *sheet_);
  grid_->installEventFilter(this);
  gridViewport_ = grid_->viewport();
  gridViewport_->installEventFilter(this);
  // The numbers of the header row pick as every other cell of their column.
  headerViewport_ = grid_->horizontalHeader()->viewport();
  headerViewport_->installEventFilter(this);
  layout->addWidget(grid_);

  mnuDt_ = new QMenu(QStringLiteral("胆拖模式"), this);
  mnuDt_->setObjectName("mnuDt");
  QAction* munDan = mnuDt_->addAction(QStringLiteral("胆-选择/取消"));
  munDan->setObjectName("munDan");
  connect(munDan, &QAction::triggered, this, [this] { picks::bankerToggle(selection_); });

  // The lists in ascending order, as the window marks them.
  picks::renumber(selection_);
  connect(&selection_, &SelectionController::uiChanged, this, &FrmGs::markPicks);
  // The repeated rows, their sums and the pick row in view.
  grid_->scrollToBottom();
  // Column 1 is the first that picks, so the space key has a number to act on from the start.
  grid_->setCurrentIndex(model_->index(model_->rowCount() - 1, 1));
  resize(std::min(fittingWidth(grid_) + 24, 1000), 640);
  centreOnParentWhenShown(this);
}


void FrmGs::markPicks() { model_->rowChanged(sheet_->pickRow()); }

void FrmGs::pickColumn(int column, Qt::MouseButton button) {
  // With a pool of 30, columns 1 to 30 pick; column 0, columns past the pool and the -1 of a point
  // outside the header's sections are ignored.
  if (column < 1 || column > poolSize_) return;
  if (button == Qt::LeftButton)
    picks::left(selection_, column);
  else
    picks::right(selection_, column, [this, button] {
      // Only the right button opens the menu; a middle click takes the same path without it.
      if (button == Qt::RightButton) mnuDt_->exec(QCursor::pos());
    });
  markPicks();
}

bool FrmGs::eventFilter(QObject* watched, QEvent* event) {
  // Compared by address first: the filter also sees the grid's own events while it is destroyed.
  if (watched == headerViewport_) {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* e = static_cast<QMouseEvent*>(event);
      // A right click also raises a context menu event, which does the pick below; picking on the
      // release too would handle one click twice.
      if (e->button() != Qt::RightButton)
        pickColumn(grid_->horizontalHeader()->logicalIndexAt(e->position().toPoint()), e->button());
    } else if (event->type() == QEvent::ContextMenu) {
      pickColumn(grid_->horizontalHeader()->logicalIndexAt(static_cast<QContextMenuEvent*>(event)->pos()), Qt::RightButton);
      return true;
    }
    return QDialog::eventFilter(watched, event);
  }
  if (watched == gridViewport_ && event->type() == QEvent::MouseButtonRelease) {
    auto* e = static_cast<QMouseEvent*>(event);
    const QModelIndex index = grid_->indexAt(e->position().toPoint());
    if (index.isValid() && e->button() != Qt::RightButton) pickColumn(index.column(), e->button());
  } else if ((watched == gridViewport_ || watched == grid_) && event->type() == QEvent::ContextMenu) {
    auto* e = static_cast<QContextMenuEvent*>(event);
    // A menu event from the keyboard points at no particular cell, so the current one is used. A
    // mouse position is relative to the watched widget and is mapped to the viewport, as indexAt
    // expects.
    const QModelIndex index = e->reason() == QContextMenuEvent::Mouse
                                  ? grid_->indexAt(grid_->viewport()->mapFrom(static_cast<QWidget*>(watched), e->pos()))
                                  : grid_->currentIndex();
    if (index.isValid()) pickColumn(index.column(), Qt::RightButton);
    return true;
  } else if (watched == grid_ && event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    if (grid_->currentIndex().isValid()) pickColumn(grid_->currentIndex().column(), Qt::LeftButton);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace velmora
