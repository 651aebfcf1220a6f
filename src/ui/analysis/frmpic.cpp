/*
 * Shows the history analysis window: a panel of share bars for the numbers 1 to 30, the grid of
 * draws below it, and menus that open the other analysis windows. takeHistory() puts a copy of the
 * session's history into a new controller, and showHistory() fills panel and grid from it; they
 * run in that order at opening and at each historyChanged. Clicks and keys come in through
 * eventFilter(), which turns them into a number for pickNumber() or a sheet row for
 * gridDoubleClicked(). The picks themselves live in the SelectionController, and MarkPicks() reads
 * them back to colour the captions and refresh the grid's pick row.
 */
#include "ui/analysis/frmpic.h"

#include <QContextMenuEvent>
#include <algorithm>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/analysis/AnalysisPicks.h"
#include "app/selection/SelectionController.h"
#include "engine/analysis/TrendGrid.h"
#include "ui/analysis/FrmGs.h"
#include "ui/analysis/GridSheetModel.h"
#include "ui/analysis/TrendGridWindow.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/shell/WindowKeys.h"
#include "ui/widgets/WindowPlacement.h"
#include "ui/widgets/ValueLabel.h"

namespace velmora {

namespace analysis {

// The share of one number: a blue bar from the left over the whole box, empty up to 4 % and full
// from 7 %, every box on the scale of the narrowest of them (so that equal shares draw equal bars
// and a larger share never a shorter one), with the value written over it, white on the bar and
// black beside it. A box is never narrower than its value, so no value is cut.
class ShareBar : public QLabel {
 public:
  // The array is held by reference because buildPanel() creates each bar before storing it there:
  // a copy would lack the bars still to come. The array must therefore outlive the painting of the
  // bars.
  ShareBar(QWidget* parent, const std::array<QLabel*, 31>& boxes) : QLabel(parent), boxes_(boxes) {
    setMinimumHeight(14);
  }
  // The fill is a fraction of scale(): 0 draws no bar, 1 a bar as wide as the narrowest box.
  void setFill(double fill) {
    fill_ = fill;
    update();
  }
  double fill() const { return fill_; }
  // Depends on the text and font alone; showHistory() relies on this to find one width that suits
  // every value.
  QSize minimumSizeHint() const override {
    return QSize(textWidth() + 2 * kMargin, std::max(14, fontMetrics().height()));
  }
  QSize sizeHint() const override { return minimumSizeHint(); }

 protected:
  // The value is drawn twice at the same place under two clips that meet at the bar's edge. With a
  // scale of 100 and a fill of 0.5 the bar covers 0 to 50: a text running from 3 to 63 is white up
  // to 50 and in the normal ink after it.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QRectF bar(0, 0, scale() * fill_, height());
    if (fill_ > 0) p.fillRect(bar, QColor(0, 0, 255));
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRectF textArea(kMargin, 0, textWidth() + 1, height());
    const QColor ink = isEnabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Disabled, QPalette::WindowText);
    p.setPen(ink);
    // QRectF::right() is x plus width, without the one-pixel offset of QRect, so this clip starts
    // exactly where the bar's ends.
    p.setClipRect(QRectF(bar.right(), 0, width(), height()));
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text());
    p.setPen(Qt::white);
    p.setClipRect(bar);
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text());
  }

 private:
  static constexpr int kMargin = 3;
  int textWidth() const { return fontMetrics().horizontalAdvance(text()); }
  // The width a full bar takes in every box: the narrowest box's.
  int scale() const {
    // Starts from the box's own width and goes down to the smallest. For boxes 120, 118 and 121
    // wide, a fill of 0.5 gives a bar of 59 in each of them.
    int narrowest = width();
    for (const QLabel* box : boxes_)
      if (box) narrowest = std::min(narrowest, box->width());
    // Slots of the array that hold no label have been skipped, which leaves at least this box's
    // own width.
    return narrowest;
  }
  const std::array<QLabel*, 31>& boxes_;
  double fill_ = 0;
};

}  // namespace analysis

using namespace analysis;

namespace {
const QString kPickTip = QStringLiteral("可以用鼠标选号，鼠标反键选胆");
}  // namespace

frmpic::frmpic(AppContext& ctx, SelectionController& selection, MainWindowPicks mainPicks, AnalysisOpenerSet openers,
               QWidget* parent)
    : QMainWindow(parent),
      ctx_(ctx),
      selection_(selection),
      mainPicks_(std::move(mainPicks)),
      openers_(std::move(openers)) {
  setObjectName("frmpic");
  setWindowTitle(QStringLiteral("历史分析(号码走势图及概率分布图)"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::Window);
  closeOnEscape(this);
  setHelpPage(this, QStringLiteral("analysis.html"));

  const BusyCursor busy;
  // The order from here on matters: showHistory() needs the controller, the panel's labels,
  // tooLittle_ and grid_, and MarkPicks() needs the model that showHistory() creates.
  takeHistory();

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* panel = new QWidget(central);
  panel->setObjectName("probabilityPanel");
  buildPanel(panel);
  layout->addWidget(panel);

  tooLittle_ = new QLabel(QStringLiteral("还没有历史号码：走势、遗漏和出现次数要等有了开奖号码之后才能统计。"), central);
  tooLittle_->setObjectName("lblTooLittle");
  tooLittle_->setWordWrap(true);
  layout->addWidget(tooLittle_);

  grid_ = makeSheetView(central, "MSFlexGrid1", QStringLiteral("历史号码走势表"));
  grid_->setToolTip(kPickTip);
  // A right click here picks a number instead of asking for a general popup, so eventFilter()
  // handles the context menu event itself.
  grid_->setContextMenuPolicy(Qt::DefaultContextMenu);
  showHistory();
  grid_->installEventFilter(this);
  // Mouse events go to a view's viewport but key events to the view, so the filter has to sit on
  // both.
  gridViewport_ = grid_->viewport();
  gridViewport_->installEventFilter(this);
  layout->addWidget(grid_, 1);
  setCentralWidget(central);

  mnuDt_ = new QMenu(QStringLiteral("胆拖模式"), this);
  mnuDt_->setObjectName("mnuDt");
  QAction* munDan = mnuDt_->addAction(QStringLiteral("胆-选择/取消"));
  munDan->setObjectName("munDan");
  connect(munDan, &QAction::triggered, this, [this] { picks::bankerToggle(selection_); });
  buildMenus();

  // The lists renumbered in ascending order, as the window marks them.
  picks::renumber(selection_);
  MarkPicks();
  connect(&selection_, &SelectionController::uiChanged, this, &frmpic::MarkPicks);

  // The history and the game as they are now, whenever either changes while the window is open.
  connect(&ctx_.session, &Session::historyChanged, this, [this] {
    const BusyCursor busy;
    // Read before showHistory() replaces model_, for the comparison below. When the count is
    // unchanged, the window keeps the size the user gave it.
    const int columns = model_->columnCount();
    takeHistory();
    showHistory();
    MarkPicks();
    // Another N gives the grid other columns: the window is fitted to them as at opening.
    if (model_->columnCount() != columns) fitToGrid(height());
  });
  fitToGrid(700);
}

void frmpic::fitToGrid(int wantedHeight) {
  // Wide enough for the whole grid where the screen has room.
  const QMargins m = centralWidget()->layout()->contentsMargins();
  // The grid lies inside the central layout, so its margins are added. A grid of 1100 with margins
  // of 9 on both sides asks for 1118; a grid of 700 still gets 980.
  resizeWithinWorkArea(this, QSize(std::max(980, fittingWidth(grid_) + m.left() + m.right()), wantedHeight));
}


// Numbers serve directly as indexes into Label4_ and Label6_, so the loop fills slots 1 to 30 and
// leaves slot 0 alone.
void frmpic::buildPanel(QWidget* host) {
  auto* grid = new QGridLayout(host);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(2);
  for (int n = 1; n <= 30; ++n) {
    // Three groups of eight and a last one of six: 8 lies in group 0, row 7; 9 in group 1, row 0;
    // 25 in group 3, row 0. Each group takes two layout columns, the caption's and the bar's.
    const int group = n <= 24 ? (n - 1) / 8 : 3;
    const int row = n <= 24 ? (n - 1) % 8 : n - 25;
    auto* caption = new QLabel(QStringLiteral("%1概率:").arg(n, 2, 10, QLatin1Char('0')), host);
    caption->setObjectName(QStringLiteral("Label4_%1").arg(n));
    // The bar box holds the value, which paints the bar behind its text.
    auto* bar = new QFrame(host);
    bar->setObjectName(QStringLiteral("Picture2_%1").arg(n));
    auto* value = new ShareBar(bar, Label6_);
    value->setObjectName(QStringLiteral("Label6_%1").arg(n));
    value->setAccessibleName(QStringLiteral("%1号概率").arg(n));
    value->setToolTip(kPickTip);
    auto* inner = new QVBoxLayout(bar);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(value);
    value->installEventFilter(this);
    grid->addWidget(caption, row, group * 2);
    grid->addWidget(bar, row, group * 2 + 1);
    // Only the bar columns stretch, so extra window width goes to the bars and not to the
    // captions.
    grid->setColumnStretch(group * 2 + 1, 1);
    Label4_[n] = caption;
    Label6_[n] = value;
  }
}

// The controller works on a copy, so later changes in the session stay invisible until this runs
// again. showHistory() must follow, or the grid would go on showing the former sheet through
// model_.
void frmpic::takeHistory() {
  const Session& s = ctx_.session;
  controller_ = std::make_unique<AnalysisController>(HistoryCopy::of(s.fig(), s.intBitnum(), s.blnEspeSL()),
                                                     selection_.sel(), ctx_.prompter());
}

void frmpic::showHistory() {
  const DrawGridSheet& sheet = controller_->sheet();
  const HistoryCopy& h = sheet.history();
  for (int n = 1; n <= 30; ++n) {
    // The cast holds because buildPanel() puts nothing but ShareBar objects into slots 1 to 30.
    auto* value = static_cast<ShareBar*>(Label6_[n]);
    // Numbers beyond the pool lose their text and bar and are disabled, which also makes
    // eventFilter() ignore clicks on them. With a pool of 22 that concerns 23 to 30.
    const bool active = n <= h.poolSize;
    value->setEnabled(active);
    showValue(value, active ? SelectionController::shareText(h.share[n]) : QString());
    value->setFill(active ? shareBarFill(h.share[n]) : 0);
  }
  // Every box as wide as the longest value needs, so that the boxes share one width.
  int widest = 0;
  for (int n = 1; n <= 30; ++n) widest = std::max(widest, Label6_[n]->minimumSizeHint().width());
  // The size hint ignores a minimum width set earlier, so the boxes can also shrink again when a
  // new history has shorter values.
  for (int n = 1; n <= 30; ++n) Label6_[n]->setMinimumWidth(widest);

  tooLittle_->setVisible(h.count < 1);
  // The former model is deleted only after the view has been given the new one, so the view never
  // points at a deleted model.
  GridSheetModel* before = model_;
  model_ = new GridSheetModel(controller_->sharedSheet(), grid_);
  grid_->setModel(model_);
  delete before;
  // Narrow enough that all thirty numbers and the issues fit a 1024-pixel screen; a long history's
  // counts need wider columns, and the grid scrolls sideways.
  for (int c = 1; c < sheet.columns(); ++c) setColumnTwips(grid_, c, 400);
  // The base widths are set anew for each history before the widening below, so that widths needed
  // by a former history do not linger.
  setColumnTwips(grid_, 0, 1200);
  widenForNumbers(grid_, sheet);
  widenForRowNames(grid_, sheet, 0);
  // The newest draws and the closing rows in view.
  grid_->scrollToBottom();
  // Column 1 is the first that stands for a number; from column 0 pickColumnAt() returns 0, and
  // the Space key would pick nothing.
  if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(model_->rowCount() - 1, 1));
}

void frmpic::buildMenus() {
  QMenuBar* bar = menuBar();
  auto top = [&](const char* name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(name);
    return m;
  };
  auto item = [this](QMenu* menu, const QString& name, const QString& caption, std::function<void()> run) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
  };
  AppContext& ctx = ctx_;
  // The menu lambdas capture ctx and o by reference and run long after this method has returned.
  // That works because both are references to objects living outside it, o to the member openers_;
  // a local copy here would leave them dangling.
  const AnalysisOpenerSet& o = openers_;
  // f is captured by value, since the argument may be a temporary that exists only during the
  // call.
  auto open = [this, &ctx](const std::function<void(AppContext&, QWidget*)>& f) {
    return [this, &ctx, f] { f(ctx, this); };
  };
  auto distribution = [this, &ctx, &o](Statistic statistic) {
    return [this, &ctx, &o, statistic] { o.parameterDistribution(ctx, this, statistic); };
  };
  auto trend = [this, &ctx, &o](Statistic statistic) {
    return [this, &ctx, &o, statistic] { o.parameterTrend(ctx, this, statistic); };
  };

  QMenu* query = top("mnuCxbt", QStringLiteral("参数查询和概率(&R)"));
  item(query, "mnuCcha", QStringLiteral("参数查询(&Q)"), open(o.parameterList));
  item(query, "mnuXg", QStringLiteral("相关统计(&O)"), open(o.pairMatrices));
  item(query, "mnuFljp_0", QStringLiteral("跟随统计(&F)"), [this] { openFollowMatrix(0); });
  item(query, "mnuFljp_1", QStringLiteral("跳变统计(&J)"), [this] { openFollowMatrix(1); });
  item(query, "mnuGaiv", QStringLiteral("概率统计(&G)"), open(o.probabilityParameters));
  item(query, "mnuBt", QStringLiteral("概率饼图(&C)"), [this, &ctx, &o] { o.occurrencePie(ctx, this, true); });
  item(query, "mnuNihe", QStringLiteral("拟和直线(&N)"), open(o.fittedLines));

  QMenu* history = top("mnuSyl", QStringLiteral("历史走势分析(&S)"));
  item(history, "mnuZshi", QStringLiteral("各位走势分析(&T)"), open(o.positionTrend));
  item(history, "mnu3D", QStringLiteral(" 3D 走势分析(&D)"), open(o.positionChart3D));
  item(history, "mnuBzhun", QStringLiteral("位标准差走势(&B)"), open(o.deviationChart));
  item(history, "mnuLsheshu", QStringLiteral("和数历史走势(&M)"), open(o.sumTrend));
  const std::pair<const char*, std::pair<QString, charts::StripWindow>> strips[] = {
      {"mnuCsheshu", {QStringLiteral("和数参数走势(&I)"), charts::StripWindow::Sums}},
      {"mnuFenbu", {QStringLiteral("历史分布走势(&F)"), charts::StripWindow::Distribution}},
      {"mnuZou", {QStringLiteral("差值参数走势(&Z)"), charts::StripWindow::Gaps}},
      {"mnuBcan", {QStringLiteral("标准参数走势(&S)"), charts::StripWindow::Standard}},
      {"mnuGcan", {QStringLiteral("高级参数走势(&A)"), charts::StripWindow::Advanced}},
  };
  for (const auto& [name, what] : strips) {
    // Copied into the lambda by value, as the strips array is gone by the time the item is chosen.
    const charts::StripWindow which = what.second;
    item(history, name, what.first, [this, &ctx, &o, which] { o.stripCharts(ctx, this, which); });
  }
  // A row without a trendItem gets no entry here, while the loop over the same table further down
  // gives every row a distribution entry.
  for (const StatisticRow& t : statistics())
    if (t.trendItem) item(history, t.trendItem, QString::fromUtf8(t.trendCaption), trend(t.id));

  QMenu* stats = top("mnuTongji", QStringLiteral("参数分布统计分析(&T)"));
  QMenu* positions = stats->addMenu(QStringLiteral("各位号码统计(&T)"));
  positions->setObjectName("mnuTjhaoma");
  for (const StatisticRow& c : statistics()) {
    // The five positions have a submenu of their own.
    item(isPosition(c.id) ? positions : stats, c.distributionItem, QString::fromUtf8(c.distributionCaption),
         distribution(c.id));
  }

  QMenu* select = top("mnuSelect", QStringLiteral("选号管理(&M)"));
  // Wraps a pick command of the main window, with high choosing between the two directions of the
  // same callback. An empty callback is skipped, but the lists are renumbered and marked all the
  // same.
  auto pickThen = [this](std::function<void(bool, QWidget*)> f, bool high) {
    return [this, f, high] {
      if (f) f(high, this);
      picks::renumber(selection_);
      MarkPicks();
      // The player goes on here: the pick's dialogs closing must not leave the main window in front.
      raise();
      activateWindow();
    };
  };
  item(select, "mnuHihg", QStringLiteral("选择多个高频号码(&H)"), pickThen(mainPicks_.frequency, true));
  item(select, "mnuLow", QStringLiteral("选择多个低频号码(&L)"), pickThen(mainPicks_.frequency, false));
  select->addSeparator()->setObjectName("m01");
  item(select, "mnuYHigh", QStringLiteral("选择遗漏高次号码(&I)"), pickThen(mainPicks_.omission, true));
  item(select, "mnuYLow", QStringLiteral("选择遗漏低次号码(&W)"), pickThen(mainPicks_.omission, false));

  QMenu* table = top("mnuTable", QStringLiteral("表格走势分析(&G)"));
  const auto& grids = trendGrids();
  // The position in trendGrids() is what each item remembers and openTrendGrid() looks up again,
  // so menu and descriptors follow one order.
  for (int i = 0; i < int(grids.size()); ++i)
    item(table, QString::fromLatin1(grids[std::size_t(i)].menuItem), grids[std::size_t(i)].menuCaption,
         [this, i] { openTrendGrid(i); });
}

// The mode is 0 from the "跟随统计" item and 1 from "跳变统计". The dialog also takes the selection, which
// the openers' common signature does not carry.
void frmpic::openFollowMatrix(int mode) {
  FrmGs window(ctx_, selection_, mode, this);
  window.exec();
}

void frmpic::openTrendGrid(int descriptor) {
  TrendGridWindow window(ctx_, trendGrids()[std::size_t(descriptor)], this);
  window.exec();
}

void frmpic::MarkPicks() {
  const SelectionState& s = selection_.sel();
  for (int n = 1; n <= 30; ++n) {
    QPalette p = Label4_[n]->palette();
    // A selected number is red even if it is also marked in blnIsDan; green shows only for one
    // that is not selected. The rest return to the window's own text colour, which clears earlier
    // marks.
    const QColor colour = s.blnIsSel[n] ? QColor(255, 0, 0) : s.blnIsDan[n] ? QColor(0, 255, 0) : palette().color(QPalette::WindowText);
    p.setColor(QPalette::WindowText, colour);
    Label4_[n]->setPalette(p);
    Label4_[n]->setAccessibleDescription(s.blnIsSel[n] ? QStringLiteral("已选") : s.blnIsDan[n] ? QStringLiteral("胆码") : QString());
  }
  // The grid shows the picks in this one row, so it alone is reported as changed.
  model_->rowChanged(controller_->sheet().pickRow());
}

// Numbers outside 1 to the pool size are refused here, whichever input they came from. Every
// button other than the left takes the picks::right() path.
void frmpic::pickNumber(int n, Qt::MouseButton button) {
  if (n < 1 || n > controller_->sheet().history().poolSize) return;
  if (button == Qt::LeftButton) {
    picks::left(selection_, n);
  } else {
    picks::right(selection_, n, [this, button] {
      // Only the right button brings up the menu; the middle button goes the same way without it.
      // exec() returns after the chosen item's handler has run.
      if (button == Qt::RightButton) mnuDt_->exec(QCursor::pos());
    });
  }
  MarkPicks();
}

// Returns the number under a cell of the pick row, or 0 for none, which is free as numbers start
// at 1. The column is the number: with a pool of 30, column 7 gives 7 and column 0 gives 0. The
// view's row is first translated to the sheet's.
int frmpic::pickColumnAt(const QModelIndex& index) const {
  if (!index.isValid() || model_->sheetRow(index.row()) != controller_->sheet().pickRow()) return 0;
  const int c = index.column();
  return c >= 1 && c <= controller_->sheet().history().poolSize ? c : 0;
}

bool frmpic::eventFilter(QObject* watched, QEvent* event) {
  // The share values and bars pick their number.
  for (int n = 1; n <= 30; ++n) {
    if (watched != Label6_[n]) continue;
    // The pick happens on release, with any button, and the event is consumed. Other events and
    // disabled values go on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && Label6_[n]->isEnabled()) {
      pickNumber(n, static_cast<QMouseEvent*>(event)->button());
      return true;
    }
    return QMainWindow::eventFilter(watched, event);
  }
  // Compared by address only: the filter also sees the grid's own events while it is destroyed.
  if (gridViewport_ && watched == gridViewport_) {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* e = static_cast<QMouseEvent*>(event);
      const QModelIndex index = grid_->indexAt(e->position().toPoint());
      // The right button is left out because it also produces a context menu event, which picks
      // further down; handling both would pick twice for one click.
      if (const int n = pickColumnAt(index); n && e->button() != Qt::RightButton) pickNumber(n, e->button());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      auto* e = static_cast<QMouseEvent*>(event);
      const QModelIndex index = grid_->indexAt(e->position().toPoint());
      // Kept as a sheet row number, because a QModelIndex must not be stored until the queued call
      // runs.
      const int row = index.isValid() ? model_->sheetRow(index.row()) : -1;
      // After the release that follows, as a double click comes after both clicks.
      if (row >= 0) QMetaObject::invokeMethod(this, [this, row] { gridDoubleClicked(row); }, Qt::QueuedConnection);
    }
  }
  if (grid_ && (watched == gridViewport_ || watched == grid_) && event->type() == QEvent::ContextMenu) {
    auto* e = static_cast<QContextMenuEvent*>(event);
    // With the mouse, the position is relative to the watched widget, while indexAt() expects
    // viewport coordinates; mapFrom() takes off the headers' offset when the grid itself is
    // watched. From the keyboard's menu key the current cell counts instead.
    const QModelIndex index =
        e->reason() == QContextMenuEvent::Mouse ? grid_->indexAt(grid_->viewport()->mapFrom(static_cast<QWidget*>(watched), e->pos()))
                                                : grid_->currentIndex();
    if (const int n = pickColumnAt(index)) pickNumber(n, Qt::RightButton);
    // Consumed over every cell, including those that give no number.
    return true;
  }
  if (grid_ && watched == grid_ && event->type() == QEvent::KeyPress) {
    auto* e = static_cast<QKeyEvent*>(event);
    const QModelIndex index = grid_->currentIndex();
    if (e->key() == Qt::Key_Space) {
      if (const int n = pickColumnAt(index)) pickNumber(n, Qt::LeftButton);
      // Space is consumed outside the pick row too, so the view never acts on it.
      return true;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && index.isValid()) {
      // Does the same as a double click, but directly: no mouse release is still to come, so
      // nothing has to be queued.
      gridDoubleClicked(model_->sheetRow(index.row()));
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Takes a sheet row, not a view row. lookUp() names the row it changed, and only that one is
// refreshed; an empty result leaves the grid as it is.
void frmpic::gridDoubleClicked(int row) {
  if (const std::optional<int> changed = controller_->lookUp(row)) model_->rowChanged(*changed);
}

namespace analysis {
frmpic* openAnalysisWindow(AppContext& ctx, SelectionController& selection, MainWindowPicks picks, QWidget* main,
                           QPointer<frmpic>& current) {
  // Every opening builds the window afresh.
  if (current) {
    // With WA_DeleteOnClose, close() only schedules the deletion. Deleting at once makes sure the
    // former window is gone before the new one is built, and the QPointer turns null, so a window
    // already gone is no problem either.
    current->close();
    delete current.data();
  }
  // No one has to free this window: closing it deletes it, and current then becomes null by
  // itself. The empty braces stand for a default AnalysisOpenerSet.
  auto* window = new frmpic(ctx, selection, std::move(picks), {}, main);
  current = window;
  centreOnParentWhenShown(window);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}
}  // namespace analysis

}  // namespace velmora
