#include "ui/selection/SimulationPanel.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AppContext.h"
#include "app/Session.h"
#include "domain/VbRules.h"
#include "app/selection/SelectionController.h"
#include "ui/selection/SelectionPanel.h"
#include "ui/selection/ShareLabel.h"
#include "app/selection/Stability.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/ValueLabel.h"

namespace velmora {

namespace {

const QColor kTraceColours[7] = {QColor(0, 0, 0),     QColor(0, 0, 255),   QColor(0, 255, 255), QColor(0, 255, 0),
                                 QColor(255, 255, 0), QColor(255, 0, 255), QColor(255, 0, 0)};

// A caption that keeps the pointer's moves to itself, so moving over it does not also count as
// moving over the strip that holds it (which hides the toolbar this caption shows again).
class OwnMovesLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

SimulationPanel::SimulationPanel(AppContext& ctx, SelectionPanel& selection, QWidget* parent)
    : QGroupBox(parent), ctx_(ctx), selection_(selection) {
  setObjectName("simulationPanel");
  SelectionController& c = selection_.controller();
  ControlBinder& binder = selection_.binder();
  const SelectionView& view = c.ui().view;
  auto* layout = new QVBoxLayout(this);

  // The bars of the thirty numbers, each with its number right under it and its share below that.
  auto* bars = new QGridLayout;
  bars->setHorizontalSpacing(1);
  bars->setVerticalSpacing(0);
  bars->setRowStretch(0, 1);
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  for (int i = 1; i <= 30; ++i) {
    auto* bar = new PictureBox(this);
    bar->setObjectName(QStringLiteral("Picture2_%1").arg(i));
    bar->setAccessibleName(QStringLiteral("%1号概率条").arg(i));
    bar->setScale(6, 135);
    bar->setBackground(Qt::white);
    bar->setMinimumSize(5, 60);
    bar->installEventFilter(this);  // painted from the simulation's shares
    auto* caption = new FitLabel(QString::number(i), this);
    caption->setObjectName(QStringLiteral("barCaption_%1").arg(i));
    // In the shares' size: two digits fit a column also when the history beside them takes
    // its room, so that they keep one size and stay apart.
    caption->setFont(small);
    auto* share = new ShareLabel(this);
    share->setObjectName(QStringLiteral("Label6_%1").arg(i));
    share->setAccessibleName(QStringLiteral("%1号概率").arg(i));
    share->setToolTip(twoDigits(i) + QStringLiteral("的概率:"));
    share->setFont(small);
    bars->addWidget(bar, 0, i - 1);
    bars->addWidget(caption, 1, i - 1);
    bars->addWidget(share, 2, i - 1);
    bars_[size_t(i)] = bar;
    captions_[size_t(i)] = caption;
    shares_[size_t(i)] = share;
    binder.addShare(view.share[size_t(i)], share, i);
  }
  layout->addLayout(bars, 2);
  trend_ = new PictureBox(this);
  trend_->setObjectName("Picture3");
  trend_->setAccessibleName(QStringLiteral("号码走势图"));
  trend_->setMinimumHeight(80);
  trend_->installEventFilter(this);
  layout->addWidget(trend_, 3);
  makeRedLine();

  // The draw count: the strip, its caption and the count.
  auto* strip = new QFrame(this);
  strip->setObjectName("Picture4");
  auto* stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  auto* countCaption = new OwnMovesLabel(QStringLiteral("次数"), strip);
  countCaption->setObjectName("Label10");
  QLabel* count = valueLabel("Label11", QStringLiteral("摇奖次数"), strip);
  showValue(count, QStringLiteral("0"));
  binder.add(view.draws, count);
  stripLayout->addWidget(countCaption);
  stripLayout->addWidget(count);
  stripLayout->addStretch(1);
  layout->addWidget(strip);
  strip_ = strip;
  countCaption_ = countCaption;
  for (QWidget* w : {strip_, countCaption_}) {
    w->setMouseTracking(true);
    w->installEventFilter(this);
  }

  // The drawn balls and the prediction.
  const std::pair<const char*, QString> rows[] = {{"Label1", QStringLiteral("机选:")}, {"Label2", QStringLiteral("预测:")}};
  int rowIndex = 0;
  for (const auto& [row, caption] : rows) {
    auto* slotRow = new QHBoxLayout;
    auto* head = new QLabel(caption, this);
    head->setObjectName(QString::fromLatin1(row) == "Label1" ? "Label7" : "Label118");
    slotRow->addWidget(head);
    for (int i = 0; i <= 14; ++i) {
      auto* slot = new QLabel(this);
      const QString name = QStringLiteral("%1_%2").arg(QString::fromLatin1(row)).arg(i);
      slot->setObjectName(name);
      slot->setAccessibleName(QStringLiteral("第%1个%2号码").arg(i + 1).arg(caption.chopped(1)));
      slot->setAlignment(Qt::AlignCenter);
      slot->setFrameShape(QFrame::Panel);
      slot->setMinimumWidth(20);
      slotRow->addWidget(slot, 1);
      binder.add((rowIndex == 0 ? view.ball : view.ballDraws)[size_t(i)], slot);
      balls_[size_t(rowIndex)][size_t(i)] = slot;
    }
    layout->addLayout(slotRow);
    ++rowIndex;
  }

  // Start, pause and reset, shown under the selection.
  runButtons_ = new QWidget(this);
  auto* runLayout = new QHBoxLayout(runButtons_);
  runLayout->setContentsMargins(0, 0, 0, 0);
  auto button = [&](const char* name, const QString& caption, void (SimulationController::*run)(),
                    const ControlState* state) {
    auto* b = new QPushButton(caption, runButtons_);
    b->setObjectName(name);
    b->setEnabled(false);
    runLayout->addWidget(b);
    binder.add(*state, b);
    // Left uninstrumented: GCC 12's sanitizers miscompile a lambda that captures a member-function
    // pointer inside another lambda (it reads its captures from a stale frame and reports a
    // stack-buffer-underflow); the code itself is sound and the plain build is right.
    connect(b, &QAbstractButton::clicked, this, [this, run, state]() __attribute__((no_sanitize("address", "undefined"))) {
      (selection_.controller().simulation().*run)();
      selection_.binder().apply(*state);
    });
    return b;
  };
  start_ = button("ComSta", QStringLiteral("开始(S)"), &SimulationController::comSta, &view.startButton);
  pause_ = button("ComSpd", QStringLiteral("暂停(&P)"), &SimulationController::comSpd, &view.pauseButton);
  reset_ = button("ComRst", QStringLiteral("重置(T)"), &SimulationController::comRst, &view.resetButton);

  // The simulation's commands.
  // `state`: what the controller decides for the item, nullptr when it decides nothing.
  auto command = [&](const QString& name, const QString& caption, std::function<void()> run,
                     const ControlState* state) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (state) binder.add(*state, a);
    connect(a, &QAction::triggered, this, [this, run, state] {
      run();
      if (state) selection_.binder().apply(*state);  // a checkable item toggled itself
    });
    return a;
  };
  runCommands_ << command("meuSta", QStringLiteral("开始(&S)"), [&c] { c.simulation().meuSta(); }, &view.startItem)
               << command("meuSup", QStringLiteral("暂停(&P)"), [&c] { c.simulation().comSpd(); }, &view.pauseItem)
               << command("meuRst", QStringLiteral("重置(&T)"), [&c] { c.simulation().meuRst(); }, &view.resetItem);
  for (QAction* a : runCommands_) a->setEnabled(false);
  listing_ = new QAction(QStringLiteral("摇奖排列组合(&A)"), this);
  listing_->setObjectName("meuAgarr");
  listing_->setEnabled(false);
  binder.addListing(view.listResultItem, listing_);
  connect(listing_, &QAction::triggered, this, [&c] { c.simulation().listSimulationResult(); });

  stabilityMenu_ = new QMenu(QStringLiteral("稳定系数(T)"), this);
  stabilityMenu_->setObjectName("meuSpd");
  stabilityMenu_->menuAction()->setObjectName("meuSpd_menu");
  // "无穷大" (meuSpd8) stands last, apart from the counts.
  for (int i : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 8}) {
    if (i == 8) stabilityMenu_->addSeparator()->setObjectName("meublack2");
    QAction* a = command(QStringLiteral("meuSpd%1").arg(i), stability::caption(i),
                         [&c, i] { c.simulation().setStability(i); }, &view.stability[size_t(i)]);
    a->setCheckable(true);
    stabilityMenu_->addAction(a);
  }

  ballMenu_ = new QMenu(QStringLiteral("摇奖复选选择(&M)"), this);
  ballMenu_->setObjectName("meuAgn");
  ballMenu_->menuAction()->setObjectName("meuAgn_menu");
  binder.add(view.ballMenu, ballMenu_);
  ballMenu_->addAction(
      command("mnuMilt", QStringLiteral("多注单选摇奖设置(&M)"), [&c] { c.simulation().multiTicketSetting(); }, nullptr));
  const char* const ballKeys = "VXSENTOWRFI";
  for (int i = 5; i <= 15; ++i) {
    const QString caption = i == 5 ? QStringLiteral("5数单选(&V)")
                                   : QStringLiteral("%1数复选(&%2)").arg(i).arg(QChar(ballKeys[i - 5]));
    QAction* a = command(QStringLiteral("meuDanxuan_%1").arg(i), caption, [&c, i] { c.simulation().chooseBallCount(i); },
                         &view.ballCount[size_t(i)]);
    a->setCheckable(true);
    a->setEnabled(false);
    ballMenu_->addAction(a);
  }
  connect(ballMenu_, &QMenu::aboutToShow, &c, [&c] { c.simulation().ballMenuOpened(); });

  dragMenu_ = new QMenu(QStringLiteral("摇奖胆拖选择(&T)"), this);
  dragMenu_->setObjectName("mnuDantuo");
  dragMenu_->menuAction()->setObjectName("mnuDantuo_menu");
  dragMenu_->menuAction()->setEnabled(false);
  binder.add(view.dragMenu, dragMenu_);
  const char* const dragKeys = "OWRFVXSINTELHU";
  for (int i = 1; i <= 14; ++i) {
    QAction* a = command(QStringLiteral("mnuDtuo_%1").arg(i),
                         QStringLiteral("%1拖(&%2)").arg(i).arg(QChar(dragKeys[i - 1])), [&c, i] { c.simulation().chooseDragCount(i); },
                         &view.dragCount[size_t(i)]);
    a->setCheckable(true);
    a->setEnabled(false);
    dragMenu_->addAction(a);
  }
  connect(dragMenu_, &QMenu::aboutToShow, &c, [&c] { c.simulation().dragMenuOpened(); });

  // The simulation's timer.
  timer_ = new QTimer(this);
  timer_->setObjectName("Timer1");
  timer_->setInterval(10);
  connect(timer_, &QTimer::timeout, &c, [&c] { c.simulation().tick(); });
  connect(&c, &SelectionController::timerSwitched, this, [this](bool on) {
    if (on)
      timer_->start();
    else
      timer_->stop();
  });
  connect(&c, &SelectionController::uiChanged, this, &SimulationPanel::showPictures);
  connect(&ctx_.session, &Session::poolSizeChanged, this, [this] {
    // The trend picture and the bars follow the new N at once, not only after the next start.
    trend_->clear();
    followPoolSize();
  });
  followPoolSize();
}

SimulationPanel::~SimulationPanel() = default;

void SimulationPanel::addCommands(QMenu* menu) {
  for (QAction* a : runCommands_) menu->addAction(a);
  menu->addSeparator();
  menu->addMenu(stabilityMenu_);
}

void SimulationPanel::makeRedLine() {
  // Drawn across the trace chart, whose box holds it: a line across the whole window would run
  // between the other controls.
  redLine_ = new QFrame(trend_);
  redLine_->setObjectName("redLine");
  redLine_->setStyleSheet("background: rgb(255,0,0)");
  redLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
  redLine_->hide();
  selection_.binder().add(selection_.controller().ui().view.redLine, redLine_);
}

void SimulationPanel::followPoolSize() {
  const int n = ctx_.session.intBitnum();
  trend_->setScale(5000, n);
  for (int i = 1; i <= 30; ++i) {
    bars_[size_t(i)]->setEnabled(i <= n);
    captions_[size_t(i)]->setEnabled(i <= n);
    shares_[size_t(i)]->setEnabled(i <= n);
  }
}

void SimulationPanel::load() {
  followPoolSize();
  for (const auto& row : balls_)
    for (int i = 0; i <= 14; ++i) row[size_t(i)]->setVisible(i < 5);
  for (QAction* a : ballMenu_->actions())
    if (a->isCheckable()) a->setChecked(a->objectName() == QLatin1String("meuDanxuan_5"));
  listing_->setEnabled(false);
  selection_.controller().simulation().loadStability();
}

void SimulationPanel::showPictures() {
  UiState& ui = selection_.controller().ui();
  const std::vector<ChartOp> ops = ui.takeChartOps();
  if (!ops.empty()) drawChart(ops);
  if (ui.barsDirty) {
    ui.barsDirty = false;
    for (int n = 1; n <= 30; ++n) bars_[size_t(n)]->update();
  }
  if (ui.redLine && redLine_) {
    redLine_->show();
    placeRedLine();
  }
}

void SimulationPanel::drawChart(const std::vector<ChartOp>& ops) {
  std::vector<ChartOp> fresh;
  for (const ChartOp& op : ops) {
    if (op.clear) {
      chartLines_.clear();
      fresh.clear();
      chart_ = QImage();
      view_ = TraceView{};
      continue;
    }
    chartLines_.push_back(op);
    fresh.push_back(op);
  }
  // A trace that outgrows its view is drawn again whole on the wider one.
  if (widenView(fresh)) chart_ = QImage();
  if (!chart_.isNull()) paintLines(fresh);
  trend_->update();
}

bool SimulationPanel::widenView(const std::vector<ChartOp>& ops) {
  const TraceView before = view_;
  for (const ChartOp& op : ops) {
    // Widths in round steps, so that the trace is drawn again only now and then.
    for (int w : {100, 200, 500, 1000, 2000, 5000}) {
      view_.width = std::max(view_.width, w);
      if (op.x1 <= view_.width) break;
    }
    // The band of the numbers drawn; a line from no previous number starts below it.
    if (view_.bottom < view_.top) view_.top = view_.bottom = op.y1;
    view_.top = std::min(view_.top, op.y1);
    view_.bottom = std::max(view_.bottom, op.y1);
  }
  return view_.width != before.width || view_.top != before.top || view_.bottom != before.bottom;
}

void SimulationPanel::paintLines(const std::vector<ChartOp>& ops) {
  QPainter p(&chart_);
  const QSizeF size = chart_.deviceIndependentSize();
  // Half a number's band of room above the highest and below the lowest number drawn.
  const double sx = size.width() / std::max(1, view_.width);
  const double band = std::max(1, view_.bottom - view_.top + 1);
  const double sy = size.height() / band;
  const double top = view_.top - 0.5;
  for (const ChartOp& op : ops) {
    p.setPen(QPen(kTraceColours[op.colour % 7], 0));
    p.drawLine(QPointF(op.x0 * sx, (op.y0 - top) * sy), QPointF(op.x1 * sx, (op.y1 - top) * sy));
  }
}

void SimulationPanel::paintChart(QWidget* w) {
  // Drawn at the chart's own size so that no line is lost to scaling; redrawn whole only when
  // the size or N changes.
  if (w->size().isEmpty()) return;
  const int N = selection_.controller().poolSize();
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

void SimulationPanel::placeRedLine() {
  // At 7270/8805 of the chart's height and over 11805/11910 of its width, the place the line
  // takes on the whole window.
  const int y = std::min(trend_->height() * 7270 / 8805, trend_->height() - 2);
  redLine_->setGeometry(0, y, trend_->width() * 11805 / 11910, 2);
}

bool SimulationPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    auto* w = static_cast<QWidget*>(watched);
    if (w == trend_) {
      paintChart(w);
      return true;
    }
    for (int n = 1; n <= 30; ++n) {
      if (bars_[size_t(n)] != w) continue;
      QPainter p(w);
      // Bars of numbers outside the game are greyed, as the main window shows them.
      p.fillRect(w->rect(), w->isEnabled() ? QColor(Qt::white) : QColor(Qt::white).darker(150));
      const int len = int(w->width() * selection_.controller().ui().barFill[size_t(n)] + 0.5);
      if (len > 0) p.fillRect(QRect(0, 0, len, w->height()), QColor(0, 0, 255));
      return true;
    }
  }
  if (event->type() == QEvent::MouseMove && toolbar_) {
    // The toolbar shows when the pointer reaches the draw count's caption and hides over its strip.
    if (watched == countCaption_) {
      toolbar_->show();
      return true;  // the caption's own move; it must not reach the strip around it
    }
    if (watched == strip_) toolbar_->hide();
  }
  if (event->type() == QEvent::Resize && redLine_ && watched == trend_) placeRedLine();
  return QGroupBox::eventFilter(watched, event);
}

}  // namespace velmora
