#include "selection/SelectionModule.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <array>

#include "common/AppContext.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "common/VbRules.h"
#include "selection/NamePicker.h"
#include "selection/RangeDialog.h"
#include "selection/SelectionController.h"
#include "selection/SelectionTemplateWindow.h"

namespace velmora {

namespace {

bool g_listingAvailable = false;

// Listing and wheel commands belong to the generation module: kept off until it is there.
bool isListingCommand(const QString& name) {
  static const QSet<QString> names = {"meuAgarr", "Toolbar1_6", "mnuLst", "mnuDtlst", "mnu8Lst", "mnuDt8lst", "mnuDtxj"};
  return names.contains(name) || name.startsWith(QLatin1String("meuRt_"));
}

// Toolbar buttons may be named by position or by their key.
QStringList aliases(const QString& name) {
  static const QHash<QString, QString> keys = {{"Toolbar1_1", "sta"}, {"Toolbar1_2", "sup"}, {"Toolbar1_3", "rst"},
                                               {"Toolbar1_5", "ls"},  {"Toolbar1_6", "fx"},  {"Toolbar1_7", "zj"}};
  QStringList out{name};
  if (keys.contains(name)) out << keys.value(name) << "Toolbar1_" + keys.value(name);
  return out;
}

const QColor kTraceColours[7] = {QColor(0, 0, 0),     QColor(0, 0, 255),   QColor(0, 255, 255), QColor(0, 255, 0),
                                 QColor(255, 255, 0), QColor(255, 0, 255), QColor(255, 0, 0)};

// Binds the main window's controls to the selection controller.
class SelectionView : public QObject {
 public:
  SelectionView(QMainWindow& form1, AppContext& ctx)
      : QObject(&form1), form1_(form1), ctx_(ctx), controller_(new SelectionController(ctx.session, this)) {
    setObjectName("selectionView");
  }
  SelectionController& controller() { return *controller_; }

  void install();
  void frequencyPick(bool high);
  void recall(bool add);
  void applyAll();
  void applyPending();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SelectionController& c() { return *controller_; }
  QList<QObject*> lookup(const QString& name);
  void apply(const QString& name);
  void applyTo(QObject* o, const QString& name, const ControlState& s);
  void onAction(const QString& name, std::function<void()> fn);
  void onButton(const QString& name, std::function<void()> fn);
  void onMenuShown(const QString& name, std::function<void()> fn);
  void drawChart(const std::vector<ChartOp>& ops);
  void paintLines(const std::vector<ChartOp>& ops);
  void paintChart(QWidget* w);
  void placeRedLine();
  void rightClick(int n);
  void openTemplate();
  void syncStability();
  void fitShareLabels();

  QMainWindow& form1_;
  AppContext& ctx_;
  SelectionController* controller_;
  QHash<QString, QList<QObject*>> cache_;
  QTimer* timer_ = nullptr;
  // The trace chart: the lines since its last clear, and the picture of them at the chart's
  // size, to which each tick adds its lines.
  std::vector<ChartOp> chartLines_;
  QImage chart_;
  int chartN_ = 0;
  QWidget* picture3_ = nullptr;
  std::array<QWidget*, 31> bars_{};
  QFrame* redLine_ = nullptr;
  QMenu* popup_ = nullptr;
  QPointer<RangeDialog> range_;
  QPointer<SelectionTemplateWindow> template_;
  QSet<QString> known_;
};

QList<QObject*> SelectionView::lookup(const QString& name) {
  auto it = cache_.find(name);
  if (it != cache_.end()) return *it;
  QList<QObject*> found;
  for (const QString& alias : aliases(name)) {
    for (QObject* o : form1_.findChildren<QObject*>(alias)) {
      if (o == this || found.contains(o)) continue;
      found << o;
    }
    if (!found.isEmpty()) break;
  }
  cache_.insert(name, found);
  return found;
}

void SelectionView::applyTo(QObject* o, const QString& name, const ControlState& s) {
  const bool enabled = s.enabled && (g_listingAvailable || !isListingCommand(name));
  if (auto* menu = qobject_cast<QMenu*>(o)) {
    if (s.hasEnabled) menu->menuAction()->setEnabled(enabled);
    if (s.hasVisible) menu->menuAction()->setVisible(s.visible);
    return;
  }
  if (auto* a = qobject_cast<QAction*>(o)) {
    if (s.hasEnabled) a->setEnabled(enabled);
    if (s.hasVisible) a->setVisible(s.visible);
    if (s.hasChecked) {
      a->setCheckable(true);
      a->setChecked(s.checked);
    }
    if (s.hasText) a->setText(s.text);
    if (s.hasToolTip) a->setToolTip(s.toolTip);
    return;
  }
  if (auto* b = qobject_cast<QAbstractButton*>(o)) {
    if (s.hasChecked) {
      b->setCheckable(true);
      b->setChecked(s.checked);
    }
    if (s.hasText) b->setText(s.text);
  } else if (auto* l = qobject_cast<QLabel*>(o)) {
    if (s.hasText) l->setText(s.text);
    // A share is longer than its bar is wide: the whole figure, with its caption, on hover.
    if (s.hasText && name.startsWith(QLatin1String("Label6_"))) {
      l->setToolTip(twoDigits(name.mid(7).toInt()) + QStringLiteral("的概率:") + s.text);
      // Centred when it fits, else from its first digit.
      const bool fits = l->fontMetrics().horizontalAdvance(s.text) <= l->contentsRect().width();
      l->setAlignment((fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    }
  }
  if (auto* w = qobject_cast<QWidget*>(o)) {
    if (s.hasEnabled) w->setEnabled(enabled);
    if (s.hasVisible) w->setVisible(s.visible);
    if (s.hasToolTip) w->setToolTip(s.toolTip);
  }
}

void SelectionView::apply(const QString& name) {
  known_.insert(name);
  const ControlState s = c().ui().value(name);
  for (QObject* o : lookup(name)) applyTo(o, name, s);
}

void SelectionView::applyAll() {
  c().ui().takeDirty();
  for (const QString& n : known_) apply(n);
}

void SelectionView::applyPending() {
  UiState& ui = c().ui();
  for (const QString& n : ui.takeDirty()) apply(n);
  const std::vector<ChartOp> ops = ui.takeChartOps();
  if (!ops.empty()) drawChart(ops);
  if (ui.barsDirty) {
    ui.barsDirty = false;
    for (int n = 1; n <= 30; ++n)
      if (bars_[n]) bars_[n]->update();
  }
  if (ui.redLine && redLine_) {
    // Drawn on the window itself, so the controls stand in front of it.
    redLine_->show();
    redLine_->lower();
    placeRedLine();
  }
  syncStability();
}

void SelectionView::drawChart(const std::vector<ChartOp>& ops) {
  std::vector<ChartOp> fresh;
  for (const ChartOp& op : ops) {
    if (op.clear) {
      chartLines_.clear();
      fresh.clear();
      chart_ = QImage();
      continue;
    }
    chartLines_.push_back(op);
    fresh.push_back(op);
  }
  if (!chart_.isNull()) paintLines(fresh);
  if (picture3_) picture3_->update();
}

void SelectionView::paintLines(const std::vector<ChartOp>& ops) {
  QPainter p(&chart_);
  const QSizeF size = chart_.deviceIndependentSize();
  const double sx = size.width() / 5000.0;
  const double sy = size.height() / double(chartN_);
  for (const ChartOp& op : ops) {
    p.setPen(QPen(kTraceColours[op.colour % 7], 0));
    p.drawLine(QPointF(op.x0 * sx, op.y0 * sy), QPointF(op.x1 * sx, op.y1 * sy));
  }
}

void SelectionView::paintChart(QWidget* w) {
  // Drawn at the chart's own size so that no line is lost to scaling; redrawn whole only when
  // the size or N changes.
  if (w->size().isEmpty()) return;
  const int N = c().poolSize();
  const qreal ratio = w->devicePixelRatioF();
  const QSize pixels = (QSizeF(w->size()) * ratio).toSize();
  if (chart_.size() != pixels || chartN_ != N) {
    chart_ = QImage(pixels, QImage::Format_RGB32);
    chart_.setDevicePixelRatio(ratio);
    chartN_ = N;
    chart_.fill(Qt::white);
    paintLines(chartLines_);
  }
  QPainter p(w);
  p.drawImage(0, 0, chart_);
}

void SelectionView::placeRedLine() {
  QWidget* host = redLine_ ? redLine_->parentWidget() : nullptr;
  if (!host) return;
  // The line sits where the old window's scale put it: 7270 of 8805 down, 11805 of 11910 across.
  const int y = host->height() * 7270 / 8805;
  redLine_->setGeometry(0, y, host->width() * 11805 / 11910, 2);
}

void SelectionView::syncStability() {
  // The main window keeps the stability for other modules as properties.
  const qlonglong stop = c().sim().lngStopCount;
  if (form1_.property("intWd").toInt() != c().intWd()) form1_.setProperty("intWd", c().intWd());
  if (form1_.property("lngStopCount").toLongLong() != stop) form1_.setProperty("lngStopCount", stop);
}

void SelectionView::fitShareLabels() {
  // A share has up to 15 significant digits; it must not widen the row of bars, so each label
  // shows what fits of it, from its first digit.
  for (int n = 1; n <= 30; ++n) {
    auto* l = form1_.findChild<QLabel*>(QStringLiteral("Label6_%1").arg(n));
    if (!l) continue;
    l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());
    l->setToolTip(twoDigits(n) + QStringLiteral("的概率:"));
  }
}

bool SelectionView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    auto* w = static_cast<QWidget*>(watched);
    if (w == picture3_) {
      paintChart(w);
      return true;
    }
    for (int n = 1; n <= 30; ++n) {
      if (bars_[n] != w) continue;
      QPainter p(w);
      // Bars of numbers outside the game are greyed, as the main window shows them.
      p.fillRect(w->rect(), w->isEnabled() ? QColor(Qt::white) : QColor(Qt::white).darker(150));
      const int len = int(w->width() * c().ui().barFill[n] + 0.5);
      if (len > 0) p.fillRect(QRect(0, 0, len, w->height()), QColor(0, 0, 255));
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::RightButton) {
      const QString name = watched->objectName();
      if (name.startsWith(QLatin1String("Command1_"))) {
        const int n = name.mid(9).toInt();
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isEnabled()) rightClick(n);
        return true;
      }
    }
  }
  if (event->type() == QEvent::MouseMove) {
    // The toolbar shows when the pointer reaches the draw count's caption and hides over its strip.
    if (auto* bar = form1_.findChild<QWidget*>("Toolbar1")) {
      if (watched->objectName() == QLatin1String("Label10")) {
        bar->show();
        return true;  // the caption's own move; it must not reach the strip around it
      }
      if (watched->objectName() == QLatin1String("Picture4")) bar->hide();
    }
  }
  if (event->type() == QEvent::Resize && redLine_ && watched == redLine_->parentWidget()) placeRedLine();
  return QObject::eventFilter(watched, event);
}

void SelectionView::rightClick(int n) {
  c().numberRightClick(n);
  popup_->exec(QCursor::pos());
  c().numberRightClickDone();
}

void SelectionView::onAction(const QString& name, std::function<void()> fn) {
  for (QObject* o : lookup(name)) {
    if (auto* a = qobject_cast<QAction*>(o)) {
      connect(a, &QAction::triggered, this, [this, name, fn] {
        fn();
        apply(name);  // a checkable item toggled itself: show the state the command decided
      });
    } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
      connect(b, &QAbstractButton::clicked, this, [this, name, fn] {
        fn();
        apply(name);
      });
    }
  }
}

void SelectionView::onButton(const QString& name, std::function<void()> fn) { onAction(name, std::move(fn)); }

void SelectionView::onMenuShown(const QString& name, std::function<void()> fn) {
  for (QObject* o : lookup(name)) {
    QMenu* menu = qobject_cast<QMenu*>(o);
    if (!menu)
      if (auto* a = qobject_cast<QAction*>(o)) menu = a->menu();
    if (menu) connect(menu, &QMenu::aboutToShow, this, fn);
  }
}

void SelectionView::frequencyPick(bool high) {
  const std::optional<int> k = c().askPickCount(high);
  if (!k) return;
  // The window keeps its option and boxes between picks; closing it forgets them.
  if (!range_) range_ = new RangeDialog(ctx_.session.fig(), &form1_);
  if (range_->exec() != QDialog::Accepted) {
    range_->deleteLater();
    range_ = nullptr;
    return;
  }
  c().pickFrequency(high, *k, range_->range());
}

void SelectionView::recall(bool add) {
  const NamePicker::Result r = NamePicker::pick(NamePicker::Mode::SavedSelections, ctx_.session, &form1_);
  if (r.picked) c().recallSaved(int(r.key), add);
}

void SelectionView::openTemplate() {
  if (!ctx_.session.dbFilnum()) {
    say(QStringLiteral("无法打开选号模板：filnum.mdb 没有打开。"), QStringLiteral("选号模板"), MsgIcon::Warning);
    return;
  }
  if (!template_) template_ = new SelectionTemplateWindow(c(), &form1_);
  template_->show();
  template_->raise();
  template_->activateWindow();
}

void SelectionView::install() {
  SelectionController& ctl = c();
  fitShareLabels();
  connect(&ctl, &SelectionController::uiChanged, this, &SelectionView::applyPending);

  // The simulation's timer: the window's own when it has one.
  timer_ = form1_.findChild<QTimer*>("Timer1");
  if (!timer_) {
    timer_ = new QTimer(&form1_);
    timer_->setObjectName("Timer1");
  }
  timer_->setInterval(10);
  timer_->stop();
  connect(timer_, &QTimer::timeout, this, [this] { c().tick(); });
  connect(&ctl, &SelectionController::timerSwitched, this, [this](bool on) {
    if (on)
      timer_->start();
    else
      timer_->stop();
  });

  // Number buttons: left click chooses, right click offers the banker toggle.
  popup_ = form1_.findChild<QMenu*>("mnuDt");
  QAction* dan = form1_.findChild<QAction*>("mnuDan");
  if (!popup_) {
    popup_ = new QMenu(QStringLiteral("胆拖模式"), &form1_);
    popup_->setObjectName("mnuDt");
  }
  if (!dan) {
    dan = popup_->addAction(QStringLiteral("胆-选择/取消"));
    dan->setObjectName("mnuDan");
  } else if (!popup_->actions().contains(dan)) {
    popup_->addAction(dan);
  }
  connect(dan, &QAction::triggered, this, [this] { c().bankerToggle(); });
  for (int n = 1; n <= 30; ++n) {
    const QString name = QStringLiteral("Command1_%1").arg(n);
    for (QObject* o : lookup(name)) {
      auto* b = qobject_cast<QAbstractButton*>(o);
      if (!b) continue;
      b->setCheckable(true);
      b->installEventFilter(this);
      connect(b, &QAbstractButton::clicked, this, [this, n, name] {
        c().numberLeftClick(n);
        apply(name);
      });
    }
  }
  onButton("Command41", [this] { c().selectAll(); });
  onButton("Command42", [this] { c().invert(); });
  onButton("Command45", [this] { c().clearSelection(); });

  // Simulation commands: button, menu item and toolbar button.
  onButton("ComSta", [this] { c().comSta(); });
  onButton("ComSpd", [this] { c().comSpd(); });
  onButton("ComRst", [this] { c().comRst(); });
  onAction("meuSta", [this] { c().meuSta(); });
  onAction("meuSup", [this] { c().comSpd(); });
  onAction("meuRst", [this] { c().meuRst(); });
  // The toolbar buttons are the main window's: its dispatch clicks ComSta, ComSpd and ComRst and
  // triggers meuAgarr, so they are not connected here again (that would run each command twice).
  onAction("meuAgarr", [this] { c().listSimulationResult(); });
  for (int i = 1; i <= 12; ++i) onAction(QStringLiteral("meuSpd%1").arg(i), [this, i] { c().setStability(i); });
  onAction("mnuMilt", [this] { c().multiTicketSetting(); });

  // Ball count and banker modes.
  onMenuShown("mnuSl", [this] { c().modeMenuOpened(); });
  onMenuShown("meuAgn", [this] { c().ballMenuOpened(); });
  onMenuShown("mnuDantuo", [this] { c().dragMenuOpened(); });
  for (int k = 5; k <= 15; ++k)
    onAction(QStringLiteral("meuDanxuan_%1").arg(k), [this, k] { c().chooseBallCount(k); });
  for (int k = 1; k <= 14; ++k) onAction(QStringLiteral("mnuDtuo_%1").arg(k), [this, k] { c().chooseDragCount(k); });

  // Neighbours: the pool size (the shell stores N first) and the history analysis window.
  for (int i = 0; i <= 20; ++i) onAction(QStringLiteral("meuS_%1").arg(i), [this] { c().poolSizeChanged(); });
  onAction("mnuSy", [this] { c().historyWindowOpened(); });
  onButton("Command48", [this] { c().historyWindowOpened(); });

  // Picks, saved selections, the template.
  onAction("mnuHihg", [this] { frequencyPick(true); });
  onAction("mnuLow", [this] { frequencyPick(false); });
  onAction("mnuYHigh", [this] { c().omissionPickCommand(true); });
  onAction("mnuYLow", [this] { c().omissionPickCommand(false); });
  onAction("mnuSave", [this] { c().saveSelectionCommand(); });
  onAction("mnuCall", [this] { recall(false); });
  onAction("mnuCallAdd", [this] { recall(true); });
  onAction("mnusltmoban", [this] { openTemplate(); });
  // Commands that are always available (the main window creates its items disabled).
  QStringList alwaysOn{"mnuHihg", "mnuLow", "mnuYHigh", "mnuYLow", "mnuSave", "mnuCall", "mnuCallAdd", "mnusltmoban",
                       "mnuMilt", "Command41", "Command45", "mnuDan"};
  for (int i = 1; i <= 12; ++i) alwaysOn << QStringLiteral("meuSpd%1").arg(i);
  for (const QString& n : alwaysOn)
    for (QObject* o : lookup(n)) {
      if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(true);
      if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(true);
    }

  // Pictures: the bars and the trace chart paint from retained state.
  for (int n = 1; n <= 30; ++n) {
    bars_[n] = form1_.findChild<QWidget*>(QStringLiteral("Picture2_%1").arg(n));
    if (bars_[n]) bars_[n]->installEventFilter(this);
  }
  picture3_ = form1_.findChild<QWidget*>("Picture3");
  if (picture3_) picture3_->installEventFilter(this);
  if (QWidget* host = form1_.centralWidget()) {
    redLine_ = new QFrame(host);
    redLine_->setObjectName("redLine");
    redLine_->setStyleSheet("background: rgb(255,0,0)");
    redLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    redLine_->hide();
    host->installEventFilter(this);
  }

  for (const char* n : {"Label10", "Picture4"})
    if (auto* w = form1_.findChild<QWidget*>(n)) {
      w->setMouseTracking(true);
      w->installEventFilter(this);
    }

  // Every name the controller may touch, so the first apply reaches them all.
  for (int n = 1; n <= 30; ++n) known_ << QStringLiteral("Command1_%1").arg(n) << QStringLiteral("Label6_%1").arg(n);
  for (int i = 0; i < 15; ++i) known_ << QStringLiteral("Label1_%1").arg(i) << QStringLiteral("Label2_%1").arg(i);
  for (int k = 5; k <= 15; ++k) known_ << QStringLiteral("meuDanxuan_%1").arg(k);
  for (int k = 1; k <= 14; ++k) known_ << QStringLiteral("mnuDtuo_%1").arg(k);
  for (int k = 1; k <= 12; ++k) known_ << QStringLiteral("meuSpd%1").arg(k);
  for (int k = 9; k <= 22; ++k) known_ << QStringLiteral("meuRt_%1").arg(k);
  for (const char* n : {"Label100", "Label5", "Label8", "Label19", "Label11", "Command42", "Command45", "ComSta", "ComSpd", "ComRst",
                        "meuSta", "meuSup", "meuRst", "meuAgarr", "Toolbar1_1", "Toolbar1_2", "Toolbar1_3", "Toolbar1_6",
                        "StatusBar1_Panel3", "meuAgn", "mnuDantuo", "mnuDtxj", "mnuLst", "mnuDtlst", "mnu8Lst",
                        "mnuDt8lst"})
    known_ << n;

  ctl.initForWindow();
  applyAll();
  applyPending();
}

QPointer<SelectionView> g_view;

}  // namespace

SelectionController& installSelectionModule(QMainWindow& form1, AppContext& ctx) {
  auto* view = new SelectionView(form1, ctx);
  g_view = view;
  view->install();
  return view->controller();
}

void runFrequencyPick(bool high) {
  if (g_view) g_view->frequencyPick(high);
}

void runOmissionPick(bool high) {
  if (g_view) g_view->controller().omissionPickCommand(high);
}

void runAddSavedSelection() {
  if (g_view) g_view->recall(true);
}

void setListingCommandsAvailable(bool available) {
  g_listingAvailable = available;
  if (g_view) g_view->applyAll();
}

}  // namespace velmora
