/*
 * Builds the program's main window around three panels and routes the commands of its menus and
 * toolbar. The constructor fixes the order: panels first, then the listing and prize commands, the
 * menus that use both, the toolbar that follows the menus' actions, and at last the load that sets
 * check marks and enabled states. Game settings changed here go through the session and the
 * settings, and the session's signals bring the pool size marks and the analysis commands up to
 * date. Toolbar clicks are sent on by key to the matching button, action or method. The exit
 * command and the window's own close button meet in closeEvent, which ends the whole program.
 */
#include "ui/shell/Form1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppTitle.h"
#include "app/AppContext.h"
#include "domain/DateText.h"
#include "domain/OutsideText.h"
#include "ui/widgets/OpenUrl.h"
#include "ui/widgets/AccessKeys.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "app/Session.h"
#include "ui/shell/ListingMenus.h"
#include "app/selection/ListingCommand.h"
#include "ui/history/HistoryPanel.h"
#include "ui/prize/PrizeCommands.h"
#include "ui/selection/ControlBinder.h"
#include "app/selection/SelectionController.h"
#include "ui/selection/SelectionPanel.h"
#include "ui/selection/SimulationPanel.h"
#include "ui/shell/FrmAbout.h"
#include "ui/shell/FrmTips.h"
#include "ui/shell/FrmYunshi.h"
#include "ui/shell/Frmpre.h"
#include "ui/shell/WindowKeys.h"
#include "ui/widgets/AccessKeys.h"
#include "ui/filter/FilterWindow.h"
#include "ui/analysis/frmpic.h"
#include "ui/sixnum/SixNumberWindow.h"
#include "app/shell/GameSettings.h"
#include "app/Links.h"
#include "app/shell/ProfilePrompts.h"
#include "app/shell/ProfileStore.h"
#include "app/shell/ShellTexts.h"

namespace velmora {

namespace {
// Indexed by pool size minus 10, so it must keep one letter for each of the 21 sizes: entry 0 is N
// for 10选5 and entry 20 is D for 30选5.
const char* const kPoolKeys = "NLTHFVXSEIWOYRUBQAGCD";  // access keys of 10选5 .. 30选5

// Shows the one window that the pointer holds, making it only if there is none. The QPointer turns
// null when its window is deleted, so the next call builds a new one, while a window that was
// merely hidden comes back as it was. The arguments count only on creation and go to the
// constructor before the parent.
template <typename Show, typename... Args>
void showOnce(QPointer<Show>& window, QWidget* parent, Args&... args) {
  if (!window) window = new Show(args..., parent);
  window->show();
  window->raise();
  window->activateWindow();
}
}  // namespace

// The steps depend on each other. The simulation panel takes the selection panel, buildMenus
// dereferences listings_ and asks prizes_ for its table, and buildToolbar reads menus_ and the
// simulation's buttons. Moving one of them up would use a null pointer.
Form1::Form1(AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
  setObjectName("Form1");
  setWindowTitle(appTitle());
  // Qt deletes the window once its close is accepted, so it must be created with new and nobody
  // may use a plain pointer to it afterwards.
  setAttribute(Qt::WA_DeleteOnClose);

  // The three areas: history on the left, the selection over the simulation on the right.
  auto* central = new QWidget(this);
  central->setObjectName("centralPanel");
  history_ = new HistoryPanel(ctx_, central);
  selection_ = new SelectionPanel(ctx_, central);
  simulation_ = new SimulationPanel(ctx_, *selection_, central);
  selection_->addRow(simulation_->runButtons());
  launcher_ = [this](const filter::FilterMode& mode, std::optional<filter::CombinationTable> table, QWidget* parent) {
    openFilter(mode, std::move(table), parent);
  };
  listings_ = new ListingCommand(
      ctx_, selection_->controller(),
      [this](const filter::FilterMode& mode, std::optional<filter::CombinationTable> table, QWidget* parent) {
        // Looks launcher_ up at the time of the call instead of copying it into the command, so a
        // launcher put in later by setFilterLauncher takes effect for listings_ too.
        launcher_(mode, std::move(table), parent);
      },
      this, this);
  prizes_ = new PrizeCommands(ctx_, this);
  auto* layout = new QHBoxLayout(central);
  // The areas share the width by their stretch alone: a history read that widens the grid's
  // columns must not widen the history area and move the number buttons. It never gets narrower
  // than it needs empty.
  history_->setMinimumWidth(history_->minimumSizeHint().width());
  history_->setSizePolicy(QSizePolicy::Ignored, history_->sizePolicy().verticalPolicy());
  layout->addWidget(history_, 4);
  auto* right = new QVBoxLayout;
  right->addWidget(selection_, 3);
  right->addWidget(simulation_, 4);
  layout->addLayout(right, 6);
  setCentralWidget(central);

  // menus_ is filled only when buildMenus returns. Code that runs during the build must use the
  // struct being made, and buildToolbar must come after this line because it follows the actions
  // stored here.
  menus_ = buildMenus();
  tools_ = buildToolbar();
  setHelpPage(this, QStringLiteral("index.html"));
  installHelpKey();
  installAccessKeySettler();
  buildStatusBar();
  simulation_->setToolbar(Toolbar1_);

  // The frame commands of this window; the panels run their own.
  for (int i = 0; i <= 20; ++i) connect(menus_.meuS[size_t(i)], &QAction::triggered, this, [this, i] { meuS_Click(i); });
  connect(menus_.meuFls, &QAction::triggered, this, &Form1::meuFls_Click);
  connect(menus_.mnuPtset, &QAction::triggered, this, &Form1::mnuPtset_Click);
  connect(menus_.meuExt, &QAction::triggered, this, &Form1::meuExt_Click);
  connect(menus_.meuHelp, &QAction::triggered, this, &Form1::meuHelp_Click);
  connect(menus_.meuDtl, &QAction::triggered, this, &Form1::meuDtl_Click);
  connect(menus_.meuAbt, &QAction::triggered, this, &Form1::meuAbt_Click);
  connect(menus_.mnuYsfx, &QAction::triggered, this, &Form1::mnuYsfx_Click);
  connect(menus_.mnuName, &QAction::triggered, this, &Form1::mnuName_Click);
  const Links links = ctx_.settings.links();
  // A command whose address is unset, or is no web page (mail address), stays disabled.
  auto link = [this](QAction* a, const QUrl& address) {
    // An invalid address leaves the action disabled. The address is captured by value, so a link
    // keeps the address that was in the settings when this window was built.
    a->setEnabled(address.isValid());
    connect(a, &QAction::triggered, this, [address] { OpenUrl(address); });
  };
  link(menus_.mnuPage, webLink(links.siteUrl));
  link(menus_.mnuMsg, webLink(links.contactPage()));
  link(menus_.mnuCont, mailLink(links.mailTo));
  for (int i = 1; i <= 3; ++i) link(menus_.mnuDown[size_t(i)], webLink(links.downUrl[size_t(i)]));

  // The history analysis window stops the simulation and opens anew.
  SelectionController& play = selection_->controller();
  connect(menus_.mnuSy, &QAction::triggered, this, &Form1::mnuSy_Click);
  connect(history_->analysisButton(), &QPushButton::clicked, this, &Form1::mnuSy_Click);
  connect(&ctx_.session, &Session::historyChanged, this, &Form1::enableAnalysis);
  connect(&ctx_.session, &Session::poolSizeChanged, this, &Form1::showPoolSize);
  wireListingAndPrizeCommands();

  // Needs the finished menus and toolbar, since the load sets marks and tips on their actions. The
  // controller's start and the first showing of the selection come after it, when the session
  // already has its print count and capacity.
  Form_Load();
  play.initForWindow();
  selection_->showAll();
}

Form1::~Form1() = default;

// Dereferences a guarded pointer without a check, so it may be called only while the listing
// command exists. The menu commands test listings_ first for the same reason.
ListingCommand& Form1::listings() const { return *listings_; }

// Searches all descendants and returns null if no action has the name. For a submenu made by
// submenu(), the action's name ends in "_menu".
QAction* Form1::action(const QString& name) const { return findChild<QAction*>(name); }

SelectionController& Form1::selection() const { return selection_->controller(); }

// The window is the action's parent and the menu only lists it. Without the last argument the
// action starts disabled, and some later step has to enable it, as the link setup and
// enableAnalysis do.
QAction* Form1::item(QMenu* menu, const QString& name, const QString& caption, bool enabled) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  a->setEnabled(enabled);
  menu->addAction(a);
  return a;
}

QMenu* Form1::submenu(QMenu* menu, const QString& name, const QString& caption) {
  QMenu* m = menu->addMenu(caption);
  m->setObjectName(name);
  // The menu and the action that opens it are two objects. The suffix keeps their names apart, for
  // example menuGameRule and menuGameRule_menu.
  m->menuAction()->setObjectName(name + "_menu");
  return m;
}

// Makes the menus in the order they appear on the bar and collects the actions this window needs
// later. The panels add their own commands to the menus handed to them, and the binder is given
// those entries whose state follows the selection.
Form1::MenuActions Form1::buildMenus() {
  MenuActions made;
  QMenuBar* bar = menuBar();
  auto top = [&](const QString& name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(name);
    return m;
  };

  QMenu* historyMenu = top("mnuHolmag", QStringLiteral("历史管理(&I)"));
  historyMenu->setToolTipsVisible(true);
  history_->addCommands(historyMenu);
  selection_->addCommands(top("menuSelection", QStringLiteral("选号管理(&T)")));

  // The mode menu: the simulation's ball counts, the wheels, then the listings of the selection.
  QMenu* mode = top("mnuSl", QStringLiteral("组号方式(&M)"));
  mode->setToolTipsVisible(true);
  // The controller is the connection's context object, so the connection ends with it and the
  // captured pointer is not used after the controller is gone.
  connect(mode, &QMenu::aboutToShow, &selection_->controller(), [c = &selection_->controller()] { c->simulation().modeMenuOpened(); });
  mode->addMenu(simulation_->ballCountMenu());
  mode->addMenu(simulation_->dragCountMenu());
  mode->addSeparator();
  ControlBinder& binder = selection_->binder();
  const SelectionView& view = selection_->controller().ui().view;
  for (WheelKind kind : {WheelKind::Basic, WheelKind::Super, WheelKind::BankerDrag, WheelKind::SixNumber}) {
    const WheelMenu wheels = wheelMenu(kind, *listings_, ctx_, this);
    mode->addMenu(wheels.menu);
    if (kind == WheelKind::Basic) {
      // The basic wheel for each count of chosen numbers (meuRt_9..22) follows the selection.
      const std::vector<WheelItem>& items = wheelItems(kind);
      // The item's code picks the view entry while its position picks the action: an item with
      // code 9 at position 0 ties view.wheel[9] to wheels.items[0]. The item table and the menu's
      // action list must therefore keep the same order.
      for (std::size_t i = 0; i < items.size(); ++i) binder.add(view.wheel[size_t(items[i].code.toInt())], wheels.items[i]);
    } else if (kind == WheelKind::BankerDrag) {
      // The banker-drag wheels are offered while bankers are chosen.
      wheels.menu->menuAction()->setEnabled(false);
      binder.add(view.dragWheels, wheels.menu);
    }
  }
  mode->addSeparator();
  const auto& listings = selection_->listingActions();
  mode->addAction(listings[0]);
  mode->addAction(listings[1]);
  mode->addSeparator();
  mode->addAction(listings[2]);
  mode->addAction(listings[3]);

  QMenu* windows = top("menuWindows", QStringLiteral("功能窗口(&D)"));
  // Qt menus do not show the tips of their actions unless told to. Without this the reason that
  // enableAnalysis puts on the disabled 历史分析 entry would stay unseen.
  windows->setToolTipsVisible(true);
  made.mnuSy = item(windows, "mnuSy", QStringLiteral("历史分析(&S)"));
  windows->addSeparator();
  made.meuRepot = item(windows, "meuRepot", QStringLiteral("盈亏报告(&R)"), true);
  windows->addAction(simulation_->listingAction());
  windows->addSeparator();
  made.listingPrizeQuery = addModeCommands(windows);

  QMenu* control = top("meuCol", QStringLiteral("摇奖控制(&O)"));
  control->setToolTipsVisible(true);
  simulation_->addCommands(control);
  control->addSeparator();
  made.meuExt = item(control, "meuExt", QStringLiteral("退出软件(&Q)"), true);

  QMenu* user = top("menuUserSettings", QStringLiteral("用户设置(&S)"));
  QMenu* rule = submenu(user, "menuGameRule", QStringLiteral("彩票规则(&G)"));
  made.meuFls = item(rule, "meuFls", QStringLiteral("有特别号(&C)"), true);
  made.meuFls->setCheckable(true);
  rule->addSeparator();
  for (int i = 0; i <= 20; ++i) {
    // 29选5 shares its letter with 有特别号 above it, which keeps it.
    const QString key = i + 10 == 29 ? QStringLiteral("(C)") : QStringLiteral("(&%1)").arg(QChar(kPoolKeys[i]));
    QAction* size = item(rule, QStringLiteral("meuS_%1").arg(i), QStringLiteral("%1选5").arg(i + 10) + key, true);
    size->setCheckable(true);
    made.meuS[size_t(i)] = size;
  }
  made.mnuPtset = item(user, "mnuPtset", QStringLiteral("打印设置(&R)"), true);
  made.meuPlc = item(user, "meuPlc", QStringLiteral("中奖规则(&P)"), true);
  user->addSeparator();
  made.mnuName = item(user, "mnuName", QStringLiteral("用户名设置(&N)"), true);

  QMenu* tools = top("menuTools", QStringLiteral("附赠工具(&B)"));
  made.mnuYsfx = item(tools, "mnuYsfx", QStringLiteral("运势分析(&S)"), true);
  QMenu* update = submenu(tools, "menuUpdate", QStringLiteral("软件更新(&N)"));
  const QString sites[] = {QString(), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
  // Counts from 1 to match the settings' download addresses, so entry 0 of mnuDown stays null and
  // loops over the array must start at 1. For i = 2 the caption becomes 下载站点二(&2).
  for (int i = 1; i <= 3; ++i)
    made.mnuDown[size_t(i)] =
        item(update, QStringLiteral("mnuDown_%1").arg(i), QStringLiteral("下载站点%1(&%2)").arg(sites[i]).arg(i));

  QMenu* help = top("menuHelp", QStringLiteral("帮助(&H)"));
  // F1 itself is watched in every window (installHelpKey), so that each opens its own page.
  made.meuHelp = item(help, "meuHelp", QStringLiteral("帮助文档(&H)\tF1"), true);
  made.meuDtl = item(help, "meuDtl", QStringLiteral("使用说明(&T)"), true);
  help->addSeparator();
  made.meuAbt = item(help, "meuAbt", QStringLiteral("关于软件(&B)"), true);
  made.mnuCont = item(help, "mnuCont", QStringLiteral("联系作者(&C)"));
  made.mnuMsg = item(help, "mnuMsg", QStringLiteral("给我留言(&L)"));
  made.mnuPage = item(help, "mnuPage", QStringLiteral("软件服务网站(&P)"));
  return made;
}

// Copies the source's enabled state now and on each later change, in that one direction. An action
// reports changes by signal; a widget has no such signal, so it is watched through eventFilter,
// which finds the toolbar action in the widget's property. That property holds one action, so a
// widget can drive only one. A null source leaves the toolbar action as it is.
void Form1::followEnabled(QAction* toolbarAction, QObject* source) {
  if (auto* a = qobject_cast<QAction*>(source)) {
    toolbarAction->setEnabled(a->isEnabled());
    connect(a, &QAction::enabledChanged, toolbarAction, &QAction::setEnabled);
  } else if (auto* w = qobject_cast<QWidget*>(source)) {
    toolbarAction->setEnabled(w->isEnabled());
    w->installEventFilter(this);
    w->setProperty("toolbarAction", QVariant::fromValue<QObject*>(toolbarAction));
  }
}

Form1::ToolbarActions Form1::buildToolbar() {
  Toolbar1_ = addToolBar(QStringLiteral("工具栏"));
  Toolbar1_->setObjectName("Toolbar1");
  Toolbar1_->setMovable(false);
  // Its own button that shows the buttons a narrow window leaves out is named like every other.
  if (auto* more = Toolbar1_->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setAccessibleName(QStringLiteral("更多工具按钮"));
  QStyle* st = style();
  ToolbarActions made;
  // One row of the toolbar. A null key stands for a separator. The member pointer names the field
  // of ToolbarActions that receives the action; it stays null for help and exit, which follow no
  // other command.
  struct Button {
    const char* key;
    QString tip;
    QIcon icon;
    QAction* ToolbarActions::*kept = nullptr;
  };
  const Button buttons[] = {
      {"sta", QStringLiteral("开始摇奖分析"), QIcon::fromTheme("media-playback-start", st->standardIcon(QStyle::SP_MediaPlay)), &ToolbarActions::sta},
      {"sup", QStringLiteral("暂停摇奖分析"), QIcon::fromTheme("media-playback-pause", st->standardIcon(QStyle::SP_MediaPause)), &ToolbarActions::sup},
      {"rst", QStringLiteral("重新摇奖分析"), QIcon::fromTheme("view-refresh", st->standardIcon(QStyle::SP_BrowserReload)), &ToolbarActions::rst},
      {nullptr, {}, {}},
      {"ls", QStringLiteral("历史分析窗口"), QIcon::fromTheme("office-chart-line", st->standardIcon(QStyle::SP_FileDialogDetailedView)), &ToolbarActions::ls},
      {"fx", QStringLiteral("排列组合窗口"), QIcon::fromTheme("view-list-details", st->standardIcon(QStyle::SP_FileDialogListView)), &ToolbarActions::fx},
      {"zj", QStringLiteral("中奖查询窗口"), QIcon::fromTheme("edit-find", st->standardIcon(QStyle::SP_FileDialogContentsView)), &ToolbarActions::zj},
      {"yk", QStringLiteral("盈亏报告窗口"), QIcon::fromTheme("x-office-document", st->standardIcon(QStyle::SP_FileIcon)), &ToolbarActions::yk},
      {"gz", QStringLiteral("中奖规则设定"), QIcon::fromTheme("preferences-system", st->standardIcon(QStyle::SP_FileDialogInfoView)), &ToolbarActions::gz},
      {nullptr, {}, {}},
      {"help", QStringLiteral("帮助和使用说明"), QIcon::fromTheme("help-contents", st->standardIcon(QStyle::SP_DialogHelpButton))},
      {nullptr, {}, {}},
      {"ext", QStringLiteral("退出本程序"), QIcon::fromTheme("application-exit", st->standardIcon(QStyle::SP_DialogCloseButton))},
  };
  for (const Button& b : buttons) {
    if (!b.key) {
      Toolbar1_->addSeparator();
      continue;
    }
    const QString key = QString::fromLatin1(b.key);
    QAction* a = Toolbar1_->addAction(b.icon, b.tip);
    a->setObjectName("Toolbar1_" + key);
    a->setProperty("key", key);
    a->setToolTip(b.tip);
    // While the pointer is on a button its status tip covers the ticket count in the status bar;
    // the exit button sets none.
    if (key != "ext") a->setStatusTip(b.tip);
    connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    // Stores the action in the field its row names, so the row with key sta fills made.sta. The
    // followEnabled calls below rely on these fields being set.
    if (b.kept) made.*b.kept = a;
  }
  followEnabled(made.sta, simulation_->startButton());
  followEnabled(made.sup, simulation_->pauseButton());
  followEnabled(made.rst, simulation_->resetButton());
  followEnabled(made.ls, menus_.mnuSy);
  followEnabled(made.fx, simulation_->listingAction());
  // The start button's tip says "continue" when a run can go on.
  ControlBinder& binder = selection_->binder();
  const SelectionView& view = selection_->controller().ui().view;
  binder.add(view.startTool, made.sta);
  binder.add(view.pauseTool, made.sup);
  binder.add(view.resetTool, made.rst);
  binder.addListing(view.listResultTool, made.fx);
  followEnabled(made.zj, menus_.listingPrizeQuery);
  followEnabled(made.yk, menus_.meuRepot);
  followEnabled(made.gz, menus_.meuPlc);
  return made;
}

// Puts the ticket count on the left, where it takes the spare width, and the date and time as
// permanent widgets on the right, which temporary messages do not cover. The ticket label is
// filled through the selection's binder, the other two by a timer.
void Form1::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  auto panel = [bar](const char* name, const QString& tip, const QString& accessibleName) {
    auto* label = new QLabel(bar);
    label->setObjectName(name);
    label->setToolTip(tip);
    label->setAccessibleName(accessibleName);
    return label;
  };
  QLabel* date = panel("StatusBar1_Panel1", QStringLiteral("显示当前日期"), QStringLiteral("当前日期"));
  QLabel* time = panel("StatusBar1_Panel2", QStringLiteral("显示当前时间"), QStringLiteral("当前时间"));
  QLabel* tickets = panel("StatusBar1_Panel3", QStringLiteral("显示可能产生的彩票注数和金额"), QStringLiteral("注数和金额"));
  bar->addWidget(tickets, 1);
  selection_->binder().add(selection_->controller().ui().view.tickets, tickets);
  bar->addPermanentWidget(date);
  bar->addPermanentWidget(time);
  auto* clock = new QTimer(this);
  clock->setObjectName("clockTimer");
  auto tick = [date, time] {
    // The Chinese forms whatever the desktop's locale: "2026年12月16日", "08:05:09".
    const QDateTime now = QDateTime::currentDateTime();
    for (auto [label, text] : {std::pair{date, longDateText(now.date())}, std::pair{time, timeText(now.time())}}) {
      label->setText(text);
      label->setAccessibleDescription(text);
    }
  };
  // Fills the labels at once; the timer's first tick comes only after a second.
  tick();
  connect(clock, &QTimer::timeout, this, tick);
  clock->start(1000);
}

// Second half of followEnabled for widgets. An object without the property yields a null pointer
// and is passed over. The cast to QWidget holds because followEnabled sets the property on widgets
// only. The event also arrives when a parent is switched off, and isEnabled takes the parents into
// account. The event is always passed on to the base class.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    if (auto* a = qobject_cast<QAction*>(watched->property("toolbarAction").value<QObject*>()))
      a->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
  }
  return QMainWindow::eventFilter(watched, event);
}

// The frame's thickness is the distance between the outer and inner rectangles: with the frame's
// top at 0 and the content's top at 30, 30 pixels are kept free above. Before the first show, as
// when Form_Load calls this, no frame can be measured and the margins are zero. Without any screen
// nothing is changed.
void Form1::fitToScreen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // The frame is added by the window system; leave room for it.
  const QMargins frame = frameGeometry().isValid() && isVisible()
                             ? QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                                        frameGeometry().right() - geometry().right(),
                                        frameGeometry().bottom() - geometry().bottom())
                             : QMargins();
  setGeometry(area.marginsRemoved(frame));
  // Right after the first show the window manager has not added its frame yet, so the frame
  // would hang over the work area's edge; a maximized window is fitted, frame included, by the
  // window manager itself.
  setWindowState(windowState() | Qt::WindowMaximized);
}

// Sets the starting state by direct calls, so that marks and enabled states are right without
// waiting for a change signal from the session. The analysis commands are settled last, after the
// history panel has been refreshed.
void Form1::Form_Load() {
  Session& s = ctx_.session;
  s.setDayin(ctx_.settings.printPerPage(s.strUser()));
  fitToScreen();
  showPoolSize(s.intBitnum());
  s.setCapacity(5);
  // The game's rule was taken from the settings on entering the profile, before its history was read.
  menus_.meuFls->setChecked(s.blnEspeSL());
  history_->refresh(false);
  simulation_->load();
  enableAnalysis();
}

// Sets the panel's button and the menu action; the toolbar's button gets its enabled state from
// the menu action through followEnabled. Only the state travels that way, so the toolbar tip has
// to be set here as well.
void Form1::enableAnalysis() {
  const bool any = ctx_.session.fig().intFigCount >= 1;
  history_->analysisButton()->setEnabled(any);
  menus_.mnuSy->setEnabled(any);
  // While they are off, the tips say what turns them on.
  const QString noHistory = QStringLiteral("还没有历史号码：输入或读取历史号码后可用");
  history_->analysisButton()->setToolTip(any ? QString() : noHistory);
  menus_.mnuSy->setToolTip(any ? QString() : noHistory);
  tools_.ls->setToolTip(any ? QStringLiteral("历史分析窗口") : QStringLiteral("历史分析窗口：") + noHistory);
}

void Form1::mnuSy_Click() {
  SelectionController& play = selection_->controller();
  // Busy while the window is made; it opens beside this one, which the player keeps using.
  const BusyToken wait = ctx_.prompter().busy();
  // Tells the simulation before the window is built, so that a run does not go on while the
  // analysis is being prepared.
  play.simulation().historyWindowOpened();
  // Both callbacks have the same signature, but the omission pick has no use for the window it is
  // given. They hold this window's pointer and are valid only as long as it lives.
  analysis::MainWindowPicks picks{[this](bool high, QWidget* over) { selection_->frequencyPick(high, over); },
                                  [this](bool high, QWidget*) { selection_->omissionPick(high); }};
  analysis::openAnalysisWindow(ctx_, play, std::move(picks), this, analysis_);
}

void Form1::showPoolSize(int n) {
  // Marks exactly one entry for a size from 10 to 30, so 15 marks index 5; a size outside that
  // range clears them all. setChecked does not emit triggered, so setting a mark does not run
  // meuS_Click again.
  for (int i = 0; i <= 20; ++i) menus_.meuS[size_t(i)]->setChecked(i == n - 10);
}

void Form1::meuS_Click(int index) {
  // Turns the menu index back into a pool size: index 5 asks for 15. The marks are not touched
  // here; showPoolSize sets them when the session reports the new size.
  game::setPoolSize(ctx_.settings, ctx_.session, index + 10, &ctx_.prompter());
}

void Form1::meuFls_Click() {
  Session& s = ctx_.session;
  game::toggleSpecialNumber(ctx_.settings, s);
  // The click has already flipped the action's own mark. Setting it from the session makes the
  // menu show the rule actually in force after the toggle.
  menus_.meuFls->setChecked(s.blnEspeSL());
}

// Reads the stored count again first, so that the prompt offers the saved value and a rejected
// answer falls back to it. A valid answer such as 20 goes into the session and from there to the
// settings.
void Form1::mnuPtset_Click() {
  Session& s = ctx_.session;
  s.setDayin(ctx_.settings.printPerPage(s.strUser()));
  const QString answer = ctx_.prompter().input(QStringLiteral("请输入打印的时候每一行的注数"),
                                                   QStringLiteral("打印设置"), QString::number(s.intDayin()));
  if (const auto value = game::parsePrintSetting(answer)) {
    s.setDayin(*value);
  } else if (!answer.trimmed().isEmpty()) {
    // Not a count from 1 up (a word, 0, a negative number): said, and the setting stays. An
    // empty answer or Cancel changes nothing without a word.
    say(ctx_.prompter(), QStringLiteral("每一行的注数必须是1到32767之间的整数，打印设置保持为%1。").arg(s.intDayin()),
        QStringLiteral("打印设置"), MsgIcon::Warning);
  }
  // Runs after every outcome. After a cancelled or rejected answer it stores the count read at the
  // start, which is still the session's value.
  game::setDayin(ctx_.settings, s, s.intDayin());
}

void Form1::wireListingAndPrizeCommands() {
  connect(menus_.meuPlc, &QAction::triggered, this, [this] { prizes_->showRules(); });
  connect(menus_.meuRepot, &QAction::triggered, this, [this] { prizes_->showReports(true); });
}

// Fills the window menu from the mode table and returns the prize check that the toolbar's 中奖
// button triggers. The handlers keep references to the table's rows, so the tables must stay in
// place as long as this window lives.
QAction* Form1::addModeCommands(QMenu* windows) {
  const auto& modes = filter::filterModes();
  auto add = [&](const filter::MenuCommand& c, std::function<void()> run) {
    QAction* a = item(windows, c.objectName, c.caption, true);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return a;
  };
  // The prize checks of the tables, then the six-number one, offered while there are groups to check.
  // The toolbar's 中奖 button checks the table the selection's listings fill, as its mode row says.
  const filter::FilterMode* listed = filter::prizeQueryMode(filter::modeOpenedBy(filter::OpeningKind::GenerateCombinations).table);
  QAction* listingPrize = nullptr;
  for (const filter::FilterMode& m : modes) {
    if (!m.prizeQuery.exists()) continue;
    QAction* a = add(m.prizeQuery, [this, &m] { prizes_->checkTable(m.tableName()); });
    // Compares addresses, so prizeQueryMode must point into this same table. If no row matches,
    // the result stays null, which followEnabled and the toolbar's trigger both accept.
    if (&m == listed) listingPrize = a;
  }
  QAction* sixCheck = item(windows, "mnufsInq", QStringLiteral("复式中奖查询(&Q)"), prizes_->sixNumberTableThere());
  connect(sixCheck, &QAction::triggered, prizes_, &PrizeCommands::checkSixNumberGroups);
  // Asks again each time the menu opens, because the table may appear or go away while the window
  // is in use.
  connect(windows, &QMenu::aboutToShow, sixCheck, [this, sixCheck] { sixCheck->setEnabled(prizes_->sixNumberTableThere()); });
  // The commands that open the modes, by their groups; the six-number recall closes the first.
  int lastGroup = 0;
  // Finds the highest group number so that the loop below covers groups 0 up to it: a highest
  // group of 2 gives three passes, each starting with a separator. Group 0 is visited even if the
  // table is empty, so the six-number recalls are still added.
  for (const filter::FilterMode& m : modes) lastGroup = std::max({lastGroup, m.recall.group, m.opener.group});
  for (int group = 0; group <= lastGroup; ++group) {
    windows->addSeparator();
    for (const filter::FilterMode& m : modes) {
      // listings_ is tested when the command runs, not when it is made, since the object may be
      // gone by then.
      if (m.opener.exists() && m.opener.group == group) add(m.opener, [this, &m] { if (listings_) listings_->open(m); });
      if (m.recall.exists() && m.recall.group == group) add(m.recall, [this, &m] { if (listings_) listings_->recall(m); });
    }
    if (group == 0)
      for (const filter::FilterMode& m : filter::sixNumberModes())
        if (m.recall.exists()) add(m.recall, [this, &m] { if (listings_) listings_->recall(m); });
  }
  return listingPrize;
}

void Form1::openFilter(const filter::FilterMode& mode, std::optional<filter::CombinationTable> table, QWidget* parent) {
  // Modes of width 6 have a window of their own; every other width goes to the general filter
  // window. The table is moved on, so it must not be read after either call.
  if (mode.width() == 6) filter::openSixNumberWindow(ctx_, mode, std::move(table), parent);
  else filter::openFilterWindow(ctx_, mode, std::move(table), parent);
}

// Runs its steps once. The flag is set before anything is closed, because closing windows or
// quitting can bring another close event back here. The simulation is stopped first, so that no
// run goes on while the windows disappear.
void Form1::endProgram() {
  if (ending_) return;
  ending_ = true;
  selection_->controller().simulation().stopRun();
  // Every other window closes with the main window.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible()) w->close();
  QCoreApplication::quit();
}

// Leads through close() to closeEvent and endProgram, so leaving by the menu or the toolbar takes
// the same way out as the window's close button.
void Form1::meuExt_Click() {
  selection_->controller().simulation().stopRun();
  close();
}

void Form1::closeEvent(QCloseEvent* event) {
  endProgram();
  event->accept();
}

void Form1::meuHelp_Click() { help_ = HelpWindow::showPage(QStringLiteral("index.html"), this); }

void Form1::meuDtl_Click() {
  showOnce(tips_, this);
  // showOnce never leaves tips_ null, so it can be used directly.
  tips_->setWindowTitle(QStringLiteral("使用说明"));
}

void Form1::meuAbt_Click() { showOnce(about_, this, ctx_.prompter(), ctx_.settings); }

void Form1::mnuYsfx_Click() { showOnce(fortune_, this, ctx_.prompter(), ctx_.settings); }

// Works on a freshly loaded profile list, which it only reads, and writes the answer to a separate
// record in the settings. A cancelled prompt ends the method before anything is written.
void Form1::mnuName_Click() {
  ProfileList list;
  list.load();
  // The entered profile's slot in the list as it stands (another copy may have moved it).
  int slot = ctx_.session.profileSlot();
  // Positions in names() count from 0 and slots from 1, so a name found at position 2 is in slot
  // 3. The slot changes only if it now holds another name and the entered one is found elsewhere;
  // otherwise the session's slot is kept.
  if (const qsizetype moved = list.names().indexOf(ctx_.session.strUser());
      list.name(slot) != ctx_.session.strUser() && moved >= 0)
    slot = int(moved) + 1;
  const auto answer = askProfileNameAndPassword(ctx_.prompter(), list, ctx_.session.strUser(), slot);
  if (!answer) return;
  prepareProfileFolder(answer->name);
  // The command's own record, apart from the profile list: told each time it is not kept, as the
  // player gave it on purpose.
  QString why;
  // The slot number is part of the key, for example Username3, so the slot must be settled before
  // this. On failure the reason in why goes into the warning and the confirmation below is
  // skipped.
  if (!ctx_.settings.recordUserName(QStringLiteral("Username") + QString::number(slot), answer->name,
                                    answer->storedPassword, &why)) {
    // Both values go into one arg() call, which replaces them in a single pass; a percent sign and
    // digit inside the user name is then not taken for a place to fill.
    say(ctx_.prompter(), QStringLiteral("用户名“%1”和它的密码没有记下：%2").arg(quotedName(answer->name), why),
        appTitle(), MsgIcon::Warning);
    return;
  }
  // The command asks as a password change does, and changes nothing that is read: said, so that
  // the player does not take the new password to 进入系统.
  const QString recorded = answer->storedPassword.isEmpty() ? QStringLiteral("用户名“%1”已记在用户名设置自己的记录中（没有密码）。")
                                                             : QStringLiteral("用户名“%1”和它的密码已记在用户名设置自己的记录中。");
  // Looks at the password in the profile list, not at the one just given, because the list is what
  // this sentence describes.
  const QString entry = list.password(slot).isEmpty() ? QStringLiteral("用户列表没有改动：进入系统时，用户“%1”仍然不用密码。")
                                                      : QStringLiteral("用户列表没有改动：进入系统时，用户“%1”仍要输入它原来的密码。");
  // Each sentence has its own %1 and is filled before the two are joined: the first names the user
  // just given, the second the profile now entered, and these can differ.
  say(ctx_.prompter(), recorded.arg(quotedName(answer->name)) + entry.arg(quotedName(ctx_.session.strUser())), appTitle(),
      MsgIcon::Information);
}

// Clicks the panel's button or triggers the menu action, so that a toolbar click runs the same
// handlers as the command itself. The report button is an exception: it calls showReports with
// false, where the menu entry passes true. An unknown key does nothing.
void Form1::Toolbar1_ButtonClick(const QString& key) {
  auto clickButton = [](QPushButton* b) {
    if (b->isEnabled()) b->click();
  };
  auto trigger = [](QAction* a) {
    if (a && a->isEnabled()) a->trigger();
  };
  if (key == "sta") clickButton(simulation_->startButton());
  else if (key == "sup") clickButton(simulation_->pauseButton());
  else if (key == "rst") clickButton(simulation_->resetButton());
  else if (key == "ext") meuExt_Click();
  else if (key == "ls") trigger(menus_.mnuSy);
  else if (key == "fx") trigger(simulation_->listingAction());
  else if (key == "zj") trigger(menus_.listingPrizeQuery);
  else if (key == "yk") prizes_->showReports(false);
  else if (key == "gz") trigger(menus_.meuPlc);
  else if (key == "help") meuHelp_Click();
}

}  // namespace velmora
