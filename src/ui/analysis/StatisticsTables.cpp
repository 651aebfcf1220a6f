/*
 * Builds three dialogs that each show figures of the draw history in a read-only grid: a sortable
 * parameter list, a matrix of pair or triple counts, and a table of probability parameters. The
 * helpers at the top give the grids one look, popup actions with shortcuts, a captioned corner
 * cell and columns wide enough for their values. Each constructor creates its model, attaches it
 * to a grid and only then measures text, because the width helpers read the model and the grid's
 * font. The first two dialogs keep the application context for later actions, while the third
 * reads the session once and holds a snapshot.
 */
#include "ui/analysis/StatisticsTables.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/export/Workbook.h"
#include "store/Paths.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/WindowPlacement.h"

namespace velmora::analysis {

namespace {

// The grids' colours: green cells with blue text, dark blue headings.
void paintGrid(QTableView* grid) {
  // A palette is a value, so each one is copied, changed and set back. Base and AlternateBase get
  // the same green, so rows look alike even if alternating colours are switched on.
  QPalette p = grid->palette();
  p.setColor(QPalette::Base, QColor(192, 255, 192));
  p.setColor(QPalette::AlternateBase, QColor(192, 255, 192));
  p.setColor(QPalette::Text, QColor(0, 0, 255));
  p.setColor(QPalette::HighlightedText, QColor(255, 192, 192));
  grid->setPalette(p);
  grid->setGridStyle(Qt::SolidLine);
  QPalette h = grid->horizontalHeader()->palette();
  h.setColor(QPalette::ButtonText, QColor(0, 0, 192));
  grid->horizontalHeader()->setPalette(h);
  grid->verticalHeader()->setPalette(h);
}

// Common setup for the grids here; callers override what differs, such as row height. The custom
// context menu policy makes the view emit the signal that showPopupOver connects to, and with tab
// navigation off the Tab key leaves the grid instead of stepping through its cells.
QTableView* gridView(QWidget* parent, const QString& accessibleName) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QStringLiteral("MSFlexGrid1"));
  grid->setAccessibleName(accessibleName);
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid->setTabKeyNavigation(false);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  paintGrid(grid);
  return grid;
}

// The action goes into both the menu and the owner: the popup belongs to no menu bar, so adding
// the action to the window is what lets its shortcut work while the popup is closed. The owner is
// also its parent and deletes it.
QAction* menuItem(QWidget* owner, QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(QLatin1String(name));
  action->setShortcut(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  menu->addAction(action);
  owner->addAction(action);
  return action;
}

// The signal's position is in viewport coordinates, so it is mapped from the viewport, not from
// the grid, whose origin lies above and left of it by the headings. The popup is the connection's
// context, so the connection ends with it.
void showPopupOver(QTableView* grid, QMenu* popup) {
  QObject::connect(grid, &QTableView::customContextMenuRequested, popup,
                   [grid, popup](const QPoint& at) { popup->exec(grid->viewport()->mapToGlobal(at)); });
}

// Paints a grid's corner cell as a heading with the corner button's text.
class CornerCaption final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The event's type first: a widget being destroyed still passes its events through here.
    if (event->type() != QEvent::Paint) return QObject::eventFilter(watched, event);
    auto* corner = qobject_cast<QAbstractButton*>(watched);
    if (!corner) return QObject::eventFilter(watched, event);
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    option.text = corner->text();
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::OnlyOneSection;
    QStylePainter painter(corner);
    painter.drawControl(QStyle::CE_Header, option);
    // Reporting the event as handled stops the button from painting itself over the caption.
    return true;
  }
};

// Writes `caption` into the corner cell of `grid`, where the row and column headings meet, and
// makes the row headings wide enough for it.
void captionCorner(QTableView* grid, const QString& caption) {
  // QTableView offers no accessor for its corner button, so it is looked up as the unnamed button
  // directly under the grid. If none is found, the grid stays without a caption.
  auto* corner = grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  if (!corner) return;
  corner->setText(caption);
  corner->setAccessibleName(caption);
  // The filter is a child of the button it watches, so the two are destroyed together.
  corner->installEventFilter(new CornerCaption(corner));
  grid->verticalHeader()->setMinimumWidth(grid->verticalHeader()->fontMetrics().horizontalAdvance(caption) + 12);
}

// The room a cell's text takes beside itself: the style's margin either side and the grid line.
int cellMargins(const QTableView* grid) {
  // With a focus margin of 2 pixels and the grid shown, this gives 2 * (2 + 1) + 1 = 7.
  return 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + (grid->showGrid() ? 1 : 0);
}

// Widens each column of a small grid to its widest value, so that no count is cut (the grid
// scrolls sideways instead).
void widenToValues(QTableView* grid) {
  // Needs the model and the final font to be set already. Every cell is measured, which suits
  // small grids only; the headings are not. Columns only grow: one 34 wide whose widest value
  // needs 41 becomes 41, while one that needs 30 stays at 34.
  const QAbstractItemModel* m = grid->model();
  const QFontMetrics fm(grid->font());
  for (int c = 0; c < m->columnCount(); ++c) {
    int need = 0;
    for (int r = 0; r < m->rowCount(); ++r)
      need = std::max(need, fm.horizontalAdvance(m->index(r, c).data().toString()) + cellMargins(grid));
    if (need > grid->columnWidth(c)) grid->setColumnWidth(c, need);
  }
}

void fill(QDialog* window, QWidget* content) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
}

}  // namespace

// ---- List

FrmJcsarr::FrmJcsarr(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("FrmJcsarr"));
  setWindowTitle(QStringLiteral("列表排序(双击任意参数列可对该参数进行历史排序,鼠标右键调用Excel打印预览)"));
  model_ = new ParameterListModel(ctx.session.fig(), this);
  grid_ = gridView(this, QStringLiteral("历史参数列表"));
  grid_->setModel(model_);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid_->horizontalHeader()->setDefaultSectionSize(72);
  grid_->setColumnWidth(0, 80);
  // A column too narrow for its longest value widens (the list scrolls sideways).
  for (int c = 0; c < model_->columnCount(); ++c)
    grid_->setColumnWidth(
        c, std::max(grid_->columnWidth(c), grid_->fontMetrics().horizontalAdvance(model_->widestText(c)) + cellMargins(grid_)));

  popup_ = new QMenu(QStringLiteral("操作(&M)"), this);
  popup_->setObjectName(QStringLiteral("mnuMlp"));
  QAction* print = menuItem(this, popup_, "mnuPrint", QStringLiteral("打印预览(&P)"), QKeySequence::Print);
  QAction* sort = menuItem(this, popup_, "mnuSort", QStringLiteral("按当前列排序(&S)"), QKeySequence(Qt::CTRL | Qt::Key_R));
  connect(print, &QAction::triggered, this, &FrmJcsarr::exportList);
  // With no current cell, the action sorts by the first column.
  connect(sort, &QAction::triggered, this, [this] { sortBy(grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0); });
  showPopupOver(grid_, popup_);
  // Mouse events over the cells are delivered to the viewport, so a filter on the grid itself
  // would miss these double clicks. Those on a heading arrive through the header's signal below.
  grid_->viewport()->installEventFilter(this);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, &FrmJcsarr::sortBy);

  fill(this, grid_);
  resize(792, 569);
  grid_->scrollToBottom();
  centreOnParentWhenShown(this);
}

bool FrmJcsarr::eventFilter(QObject* watched, QEvent* event) {
  // A double click anywhere in a column sorts by it.
  if (event->type() == QEvent::MouseButtonDblClick && watched == grid_->viewport()) {
    // Both the event position and indexAt use viewport coordinates, so no mapping is needed. A
    // double click on the blank area gives an invalid index and takes the normal path.
    const QModelIndex at = grid_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (at.isValid()) {
      sortBy(at.column());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Shared by heading double clicks, cell double clicks and the menu action.
void FrmJcsarr::sortBy(int column) {
  const int keep = column;
  model_->sortByColumn(column);
  // The end of the list, where the largest values stand, comes into view.
  if (model_->rowCount() > 0) {
    const QModelIndex last = model_->index(model_->rowCount() - 1, keep);
    // Making this cell current also keeps the sorted column as the one the menu action will use
    // next. An empty list has no last row, hence the check above.
    grid_->setCurrentIndex(last);
    grid_->scrollTo(last);
  }
}

void FrmJcsarr::exportList() {
  const QString path = parameterListExportPath();
  QString error;
  ExportResult result;
  {
    // This block ends before finishListExport runs, so the progress dialog and then the busy
    // cursor are gone by the time the outcome is handled.
    BusyCursor busy;
    QProgressDialog progress(QStringLiteral("正在导出参数列表..."), QStringLiteral("取消"), 0, model_->rowCount(), this);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(QStringLiteral("打印预览"));
    // Being modal matters twice: it keeps the user from re-sorting the list in this window while
    // the dialog is up, and it makes setValue process pending events, so a click on the cancel
    // button is noticed.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);  // only an export that takes a while shows it
    result = exportParameterList(*model_, path, &error, [&progress](qsizetype done, qsizetype) {
      progress.setValue(int(done));
      // False tells the export that the user has cancelled.
      return !progress.wasCanceled();
    });
  }
  finishListExport(ctx_.prompter(), result, path, error, ctx_.openFile, QStringLiteral("打印预览"));
}

// ---- Pair and triple counts

FrmXg::FrmXg(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("FrmXg"));
  setWindowTitle(QStringLiteral("列表排序(鼠标右键可以切换2/3个码的历史相关)"));
  model_ = new CountMatrixModel(this);
  grid_ = gridView(this, QStringLiteral("相关参数"));
  // The larger font is set before the first matrix is loaded, because widenToValues measures with
  // the grid's font. The row height from gridView was based on the smaller font and is replaced
  // below.
  QFont big = grid_->font();
  big.setPointSizeF(14.25);
  grid_->setFont(big);
  grid_->setModel(model_);
  grid_->horizontalHeader()->setDefaultSectionSize(34);
  grid_->verticalHeader()->setDefaultSectionSize(QFontMetrics(big).height() + 4);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Fixed only stops the user from dragging the columns; widenToValues can still set their widths.
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  captionCorner(grid_, QStringLiteral("相关参数"));

  popup_ = new QMenu(QStringLiteral("mnuXiang"), this);
  popup_->setObjectName(QStringLiteral("mnuXiang"));
  QAction* two = menuItem(this, popup_, "mnuXiangguan_2", QStringLiteral("2项相关"), QKeySequence(Qt::CTRL | Qt::Key_2));
  QAction* three = menuItem(this, popup_, "mnuXiangguan_3", QStringLiteral("3项相关"), QKeySequence(Qt::CTRL | Qt::Key_3));
  connect(two, &QAction::triggered, this, &FrmXg::XG2);
  connect(three, &QAction::triggered, this, &FrmXg::XG3);
  showPopupOver(grid_, popup_);

  fill(this, grid_);
  resize(792, 569);
  // The window opens on the pair counts, which need no question to the user.
  XG2();
  centreOnParentWhenShown(this);
}

void FrmXg::XG2() {
  // The matrix is replaced first, so that the columns are then measured against the new counts.
  // The accessible name follows, telling a screen reader which of the two views is showing.
  model_->setMatrix(pairMatrix(ctx_.session.fig()), ctx_.session.intBitnum());
  widenToValues(grid_);
  grid_->setAccessibleName(QStringLiteral("相关参数:2项相关"));
}

void FrmXg::XG3() {
  const int n = ctx_.session.intBitnum();
  const std::optional<int> x = askTripleNumber(ctx_.prompter(), n);
  // Without an answer the window keeps its present matrix, widths and accessible name.
  if (!x) return;
  model_->setMatrix(tripleMatrix(ctx_.session.fig(), *x), n);
  widenToValues(grid_);
  grid_->setAccessibleName(QStringLiteral("相关参数:3项相关"));
}

// ---- Probability parameters

FrmGl::FrmGl(AppContext& ctx, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmGl"));
  setWindowTitle(QStringLiteral("高级概率参数"));
  const Session& session = ctx.session;
  const ProbabilityTable table = probabilityParameters(session.fig(), session.dblPosMean());
  // Captions are matched to the table by row index alone, so their order has to follow the rows
  // that probabilityParameters fills. A change to kProbabilityRows needs a matching change here.
  static const char* const captions[kProbabilityRows] = {"理想均值",   "样本均值", "样本方差",
                                                         "样本标准差", "二阶中心矩", "三阶中心矩",
                                                         "理想方差",   "理想二阶中心矩", "理想三阶中心矩"};
  model_ = new QStandardItemModel(kProbabilityRows, 5, this);
  for (int k = 0; k < 5; ++k) model_->setHorizontalHeaderItem(k, new QStandardItem(QStringLiteral("第%1位").arg(k + 1)));
  for (int row = 0; row < kProbabilityRows; ++row) {
    model_->setVerticalHeaderItem(row, new QStandardItem(QString::fromUtf8(captions[row])));
    for (int k = 0; k < 5; ++k) {
      // The model takes ownership of the items handed to it, so none are deleted here.
      auto* item = new QStandardItem(figureText(table[size_t(row)][size_t(k)]));
      item->setEditable(false);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      model_->setItem(row, k, item);
    }
  }
  grid_ = gridView(this, QStringLiteral("高级概率参数表"));
  grid_->setModel(model_);
  grid_->verticalHeader()->setDefaultSectionSize(33);
  grid_->horizontalHeader()->setDefaultSectionSize(133);
  grid_->verticalHeader()->setMinimumWidth(120);
  // Overrides the custom policy set by gridView, since this window has no popup to show.
  grid_->setContextMenuPolicy(Qt::NoContextMenu);
  // Runs after the default width is set, so columns start at 133 and grow only where a figure
  // needs more.
  widenToValues(grid_);
  fill(this, grid_);
  resize(792, 400);
  centreOnParentWhenShown(this);
}

}  // namespace velmora::analysis
