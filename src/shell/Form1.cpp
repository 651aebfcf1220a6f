/*
 * Builds the program's main window entirely in code and runs its frame commands: pool size,
 * special number, print setting, profile name, help windows, web links and exit. The constructor
 * creates the panels, then the menus, then the toolbar, connects its own handlers, lets Form_Load
 * copy the saved settings into the controls, and finally installs the history and selection
 * modules on the finished window. Controls and actions are tied together by objectName, so these
 * names are an interface and a renamed control must be renamed in each lookup too. The Session in
 * ctx_ holds the shared state; handlers change it first and then refresh the widgets from it.
 * Toolbar buttons hold no logic: they forward to a button, menu action or handler and copy the
 * enabled state of their counterpart. Each way out passes through closeEvent to endProgram.
 */
#include "shell/Form1.h"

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
#include <QVBoxLayout>

#include "common/AppContext.h"
#include "common/OpenUrl.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "common/SettingsStore.h"
#include "history/HistoryModule.h"
#include "selection/SelectionModule.h"
#include "shell/FrmAbout.h"
#include "shell/FrmTips.h"
#include "shell/FrmYunshi.h"
#include "shell/Frmpre.h"
#include "shell/GameSettings.h"
#include "shell/Links.h"
#include "shell/PictureBox.h"
#include "shell/ProfilePrompts.h"
#include "shell/ProfileStore.h"
#include "shell/ShellTexts.h"

namespace velmora {

namespace {
// Indexed by pool size minus 10: index 12 holds 'Y', which gives "22选5(&Y)". The string needs 21
// letters because buildMenus reads indexes 0 to 20.
const char* const kPoolKeys = "NLTHFVXSEIWOYRUBQAGCD";  // access keys of 10选5 .. 30选5
// The index is the number in the action name meuSpdN, so entry 3 is the caption of meuSpd3. Entry
// 0 only pads the array, and entry 8 is the unlimited setting, which buildMenus places last in the
// menu.
const char* const kStabilityCaptions[] = {"",       "50(&N)",   "100(&O)",  "200(&R)",  "400(&U)",
                                          "600(&E)", "800(&I)", "1000(&H)", "无穷大(&I)", "1500(&V)",
                                          "2500(&W)", "4000(&T)", "6000(&X)"};

// A caption that keeps the pointer's moves to itself, so moving over it does not also count as
// moving over the strip that holds it (which hides the toolbar this caption shows again).
class OwnMovesLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
};

// QPointer turns null by itself when its window is destroyed, so the next call builds a new one,
// while a window that still exists is shown again and brought to the front. At most one window per
// pointer exists this way, and the pointer is non-null after the call.
template <typename Show>
void showOnce(QPointer<Show>& window, QWidget* parent) {
  if (!window) window = new Show(parent);
  window->show();
  window->raise();
  window->activateWindow();
}
}  // namespace

Form1::Form1(AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
  setObjectName("Form1");
  setWindowTitle(QStringLiteral("Velmora选5彩票助理"));
  setAttribute(Qt::WA_DeleteOnClose);
  setProperty("sngScaleX", 1.0);
  setProperty("sngScaleY", 1.0);
  // Starting values only: Form_Load replaces both properties with the saved stability setting and
  // the stop count derived from it.
  setProperty("intWd", 30000);
  setProperty("lngStopCount", 30000);

  // The timer is only configured here, with a period of 10 ms. This class never starts it but does
  // stop it, in meuExt_Click and endProgram.
  Timer1_ = new QTimer(this);
  Timer1_->setObjectName("Timer1");
  Timer1_->setInterval(10);

  auto* central = new QWidget(this);
  central->setObjectName("centralPanel");
  auto* layout = new QHBoxLayout(central);
  layout->addWidget(buildHistoryPanel(), 4);
  auto* right = new QVBoxLayout;
  right->addWidget(buildSelectionPanel(), 3);
  right->addWidget(buildSimulationPanel(), 4);
  layout->addLayout(right, 6);
  setCentralWidget(central);

  // The panels must exist by now and the menus must come before the toolbar: buildToolbar looks up
  // ComSta, mnuSy and others by name to mirror their enabled state, and a counterpart that is not
  // found would leave its toolbar button unlinked.
  buildMenus();
  buildToolbar();
  buildStatusBar();

  // The frame commands of this window; the modules below connect theirs after these, so on a
  // shared action (the pool size) this window's handler runs first.
  for (int i = 0; i <= 20; ++i)
    connect(action(QStringLiteral("meuS_%1").arg(i)), &QAction::triggered, this, [this, i] { meuS_Click(i); });
  connect(action("meuFls"), &QAction::triggered, this, &Form1::meuFls_Click);
  connect(action("mnuPtset"), &QAction::triggered, this, &Form1::mnuPtset_Click);
  connect(action("meuExt"), &QAction::triggered, this, &Form1::meuExt_Click);
  connect(action("meuHelp"), &QAction::triggered, this, &Form1::meuHelp_Click);
  connect(action("meuDtl"), &QAction::triggered, this, &Form1::meuDtl_Click);
  connect(action("meuAbt"), &QAction::triggered, this, &Form1::meuAbt_Click);
  connect(action("mnuYsfx"), &QAction::triggered, this, &Form1::mnuYsfx_Click);
  connect(action("mnuName"), &QAction::triggered, this, &Form1::mnuName_Click);
  const Links links = Links::read();
  // An entry whose address is empty is disabled, so a link that is not configured can't be
  // clicked. The inner lambda copies the address because links is a local of the constructor and
  // is gone when the click arrives.
  auto link = [this](const char* name, const QString& address) {
    QAction* a = action(name);
    a->setEnabled(!address.isEmpty());
    connect(a, &QAction::triggered, this, [address] { OpenUrl(address); });
  };
  link("mnuPage", links.siteUrl);
  link("mnuMsg", links.contactPage());
  link("mnuCont", links.mailAddress());
  // The temporary byte array behind constData() lives until the end of this statement, which is
  // long enough because link uses the name at once and doesn't keep it. Indexes 1 to 3 of downUrl
  // are used, matching the action names.
  for (int i = 1; i <= 3; ++i) link(QStringLiteral("mnuDown_%1").arg(i).toUtf8().constData(), links.downUrl[size_t(i)]);

  // Runs before the modules are installed, so they find the session values and the control states
  // already set.
  Form_Load();

  installHistoryModule(*this, ctx_.session);
  selection_ = &installSelectionModule(*this, ctx_);
}

Form1::~Form1() = default;

// The search covers all descendants of the window and gives null for an unknown name. Callers such
// as Form_Load use the result without a check, so a misspelt name there crashes at startup.
QAction* Form1::action(const QString& name) const { return findChild<QAction*>(name); }

// The action's parent is the window, not the menu; the menu only displays it. That keeps it
// reachable through action() and alive as long as the window, also for entries of the popup that
// is not in the menu bar.
QAction* Form1::item(QMenu* menu, const QString& name, const QString& caption, bool enabled) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  a->setEnabled(enabled);
  menu->addAction(a);
  return a;
}

// The entry that opens the submenu gets its own name with the suffix "_menu", so that the whole
// submenu can be looked up as an action, for example "mnuRt_menu", without being confused with the
// menu object "mnuRt".
QMenu* Form1::submenu(QMenu* menu, const QString& name, const QString& caption) {
  QMenu* m = menu->addMenu(caption);
  m->setObjectName(name);
  m->menuAction()->setObjectName(name + "_menu");
  return m;
}

// Creates the actions but connects none of them. The constructor connects the ones this window
// handles, and the modules find theirs by name, so a caption may change freely but an objectName
// may not.
void Form1::buildMenus() {
  QMenuBar* bar = menuBar();
  auto top = [&](const QString& name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(name);
    return m;
  };

  QMenu* history = top("mnuHolmag", QStringLiteral("历史管理(&H)"));
  item(history, "mnuLsApp", QStringLiteral("手工追加最新历史号码(&A)"));
  item(history, "mnuDelast", QStringLiteral("删除上次历史号码(&D)"));
  item(history, "meuCln", QStringLiteral("清空历史号码列表(&C)"));
  history->addSeparator();
  item(history, "mnuRed", QStringLiteral("整体读取历史号码文本(&R)"));
  item(history, "mnuRead", QStringLiteral("追加读取历史号码文本(&D)"));
  item(history, "mnuEdit", QStringLiteral("选择修改历史号码文本(&E)"));
  history->addSeparator();
  item(history, "mnuNew", QStringLiteral("历史号码文本下载更新(&N)"));
  item(history, "mnuNewol", QStringLiteral("历史号码网上在线更新(&L)"));

  QMenu* pick = top("menuSelection", QStringLiteral("选号管理(&T)"));
  item(pick, "mnuCall", QStringLiteral("调用历史选号号码(&C)"));
  item(pick, "mnuSave", QStringLiteral("保存该次选号号码(&S)"));
  item(pick, "mnuCallAdd", QStringLiteral("添加历史选号号码(&A)"));
  pick->addSeparator();
  item(pick, "mnuHihg", QStringLiteral("选择多个高频号码(&H)"));
  item(pick, "mnuLow", QStringLiteral("选择多个低频号码(&L)"));
  pick->addSeparator();
  item(pick, "mnuYHigh", QStringLiteral("选择遗漏高次号码(&I)"));
  item(pick, "mnuYLow", QStringLiteral("选择遗漏低次号码(&W)"));
  pick->addSeparator();
  item(pick, "mnusltmoban", QStringLiteral("选号模板设置功能(&M)"));

  QMenu* mode = top("mnuSl", QStringLiteral("组号方式(&M)"));
  QMenu* agn = submenu(mode, "meuAgn", QStringLiteral("摇奖复选选择(&M)"));
  item(agn, "mnuMilt", QStringLiteral("多注单选摇奖设置(&M)"));
  // Read at i - 5 and therefore 11 letters long for 5 to 15. For i = 6 it yields 'X' and the
  // caption "6数复选(&X)"; the entry for 5 spells out its caption because its wording differs.
  const char* const ballKeys = "VXSENTOWRFI";
  for (int i = 5; i <= 15; ++i) {
    const QString caption = i == 5 ? QStringLiteral("5数单选(&V)")
                                   : QStringLiteral("%1数复选(&%2)").arg(i).arg(QChar(ballKeys[i - 5]));
    item(agn, QStringLiteral("meuDanxuan_%1").arg(i), caption)->setCheckable(true);
  }
  QMenu* dantuo = submenu(mode, "mnuDantuo", QStringLiteral("摇奖胆拖选择(&T)"));
  // Read at i - 1, one letter for each of the 14 entries: i = 3 yields 'R' and "3拖(&R)".
  const char* const dragKeys = "OWRFVXSINTELHU";
  for (int i = 1; i <= 14; ++i)
    item(dantuo, QStringLiteral("mnuDtuo_%1").arg(i), QStringLiteral("%1拖(&%2)").arg(i).arg(QChar(dragKeys[i - 1])))
        ->setCheckable(true);
  mode->addSeparator();
  QMenu* rt = submenu(mode, "mnuRt", QStringLiteral("基本旋转矩阵(&R)"));
  // Read at i - 9 for 9 to 22, so 14 letters are needed. The field width 2 in the caption pads the
  // single-digit entry with a space, " 9数选4中3(&P)", to line it up with the two-digit ones.
  const char* const rtKeys = "PTVWRUFXSEINOH";
  for (int i = 9; i <= 22; ++i)
    item(rt, QStringLiteral("meuRt_%1").arg(i),
         QStringLiteral("%1数选4中3(&%2)").arg(i, 2).arg(QChar(rtKeys[i - 9])));
  QMenu* qnjz = submenu(mode, "mnuQnjz", QStringLiteral("超级旋转矩阵(&A)"));
  const std::pair<const char*, const char*> super[] = {{"mnuRt22", "中2保2(&W)"}, {"mnuRt33", "中3保3(&T)"},
                                                       {"mnuRt43", "中4保3(&R)"}, {"mnuRt44", "中4保4(&U)"},
                                                       {"mnuRt53", "中5保3(&V)"}, {"mnuRt54", "中5保4(&F)"}};
  for (const auto& [name, caption] : super) item(qnjz, name, QString::fromUtf8(caption));
  QMenu* dtxj = submenu(mode, "mnuDtxj", QStringLiteral("胆拖旋转矩阵(&D)"));
  item(dtxj, "mnuZb_3", QStringLiteral("中4保4(&U)"));
  item(dtxj, "mnuZb_4", QStringLiteral("中5保4(&F)"));
  item(dtxj, "mnuZb_5", QStringLiteral("中5保5(&V)"));
  QMenu* fuxj = submenu(mode, "mnuFuxj", QStringLiteral("复式旋转矩阵(&F)"));
  const std::pair<const char*, const char*> six[] = {{"F6RT44", "中4保4(&U)"}, {"F6RT54", "中5保4(&O)"},
                                                     {"F6RT55", "中5保5(&V)"}, {"F6RT64", "中6保4(&R)"},
                                                     {"F6RT65", "中6保5(&I)"}, {"F6RT76", "中7保6(&S)"}};
  for (const auto& [name, caption] : six) item(fuxj, name, QString::fromUtf8(caption));
  mode->addSeparator();
  item(mode, "mnuLst", QStringLiteral("复选组合排列(&L)"));
  item(mode, "mnuDtlst", QStringLiteral("胆拖组合排列(&S)"));
  mode->addSeparator();
  item(mode, "mnu8Lst", QStringLiteral("复选6复式排列(&I)"));
  item(mode, "mnuDt8lst", QStringLiteral("胆拖6复式排列(&X)"));

  QMenu* windows = top("menuWindows", QStringLiteral("功能窗口(&D)"));
  item(windows, "mnuSy", QStringLiteral("历史分析(&S)"));
  windows->addSeparator();
  item(windows, "meuRepot", QStringLiteral("盈亏报告(&R)"));
  item(windows, "meuAgarr", QStringLiteral("摇奖排列组合(&A)"));
  windows->addSeparator();
  item(windows, "mnuzhInq", QStringLiteral("组合中奖查询(&I)"));
  item(windows, "mnuRtInq", QStringLiteral("旋转组合查询(&X)"));
  item(windows, "mnuTxInq", QStringLiteral("文本组合查询(&W)"));
  item(windows, "mnuMbInq", QStringLiteral("模板中奖查询(&M)"));
  item(windows, "mnufsInq", QStringLiteral("复式中奖查询(&Q)"));
  windows->addSeparator();
  item(windows, "mnuCallfd", QStringLiteral("调用上次复选/胆拖 单式组合排列"));
  item(windows, "mnuCallRote", QStringLiteral("调用上次旋转矩阵      组合排列"));
  item(windows, "mnuCallfd6", QStringLiteral("调用上次复选/胆拖6复式组合排列"));
  windows->addSeparator();
  item(windows, "mnuCallZhmb", QStringLiteral("调用组号模板功能"));
  windows->addSeparator();
  item(windows, "mnuRdtxt", QStringLiteral("读取组号文本过滤(&E)"));
  item(windows, "mnuCatxt", QStringLiteral("调用已读文本过滤(&D)"));

  QMenu* control = top("meuCol", QStringLiteral("摇奖控制(&O)"));
  item(control, "meuSta", QStringLiteral("开始(&S)"));
  item(control, "meuSup", QStringLiteral("暂停(&P)"));
  item(control, "meuRst", QStringLiteral("重置(&T)"));
  control->addSeparator();
  QMenu* spd = submenu(control, "meuSpd", QStringLiteral("稳定系数(&T)"));
  // "无穷大" (meuSpd8) stands last, apart from the counts.
  for (int i : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 8}) {
    if (i == 8) spd->addSeparator()->setObjectName("meublack2");
    // i is the stability item number that Form_Load compares with itemOfStability, not the
    // position in the menu. Moving an entry must not change its number.
    item(spd, QStringLiteral("meuSpd%1").arg(i), QString::fromUtf8(kStabilityCaptions[i]), true)->setCheckable(true);
  }
  control->addSeparator();
  item(control, "meuExt", QStringLiteral("退出软件(&Q)"), true);

  QMenu* user = top("menuUserSettings", QStringLiteral("用户设置(&S)"));
  QMenu* rule = submenu(user, "menuGameRule", QStringLiteral("彩票规则(&G)"));
  item(rule, "meuFls", QStringLiteral("有特别号(&C)"), true)->setCheckable(true);
  rule->addSeparator();
  // i is the index handed to meuS_Click and stands for a pool of i + 10 numbers, so meuS_0 is 10选5
  // and meuS_20 is 30选5.
  for (int i = 0; i <= 20; ++i)
    item(rule, QStringLiteral("meuS_%1").arg(i), QStringLiteral("%1选5(&%2)").arg(i + 10).arg(QChar(kPoolKeys[i])), true)
        ->setCheckable(true);
  item(user, "mnuPtset", QStringLiteral("打印设置(&R)"), true);
  item(user, "meuPlc", QStringLiteral("中奖规则(&P)"));
  user->addSeparator();
  item(user, "mnuName", QStringLiteral("用户名设置(&N)"), true);

  QMenu* tools = top("menuTools", QStringLiteral("附赠工具(&B)"));
  item(tools, "mnuYsfx", QStringLiteral("运势分析(&S)"), true);
  QMenu* update = submenu(tools, "menuUpdate", QStringLiteral("软件更新(&N)"));
  item(update, "mnuDown_1", QStringLiteral("下载站点一(&1)"));
  item(update, "mnuDown_2", QStringLiteral("下载站点二(&2)"));
  item(update, "mnuDown_3", QStringLiteral("下载站点三(&3)"));

  QMenu* help = top("menuHelp", QStringLiteral("帮助(&H)"));
  QAction* helpItem = item(help, "meuHelp", QStringLiteral("帮助文档(&H)"), true);
  helpItem->setShortcut(QKeySequence(Qt::Key_F1));
  // Application scope lets F1 open the help while another window of the program is active; the
  // default scope would tie it to this window.
  helpItem->setShortcutContext(Qt::ApplicationShortcut);
  item(help, "meuDtl", QStringLiteral("使用说明(&T)"), true);
  help->addSeparator();
  item(help, "meuAbt", QStringLiteral("关于软件(&B)"), true);
  item(help, "mnuCont", QStringLiteral("联系作者(&C)"));
  item(help, "mnuMsg", QStringLiteral("给我留言(&L)"));
  item(help, "mnuPage", QStringLiteral("软件服务网站(&P)"));

  // The banker popup of the number buttons; not in the menu bar.
  auto* popup = new QMenu(QStringLiteral("胆拖模式"), this);
  // No menu bar entry leads to this popup. Because its parent is the window, it can be found by
  // this name and opened from there.
  popup->setObjectName("mnuDt");
  item(popup, "mnuDan", QStringLiteral("胆-选择/取消"), true);
}

// Copies the current enabled state of source to the toolbar action and keeps it in step
// afterwards. An action announces changes by a signal. A widget has no such signal, so its events
// are watched by eventFilter, which finds the partner through the "toolbarAction" property. If
// source is null, neither branch applies and the toolbar action keeps its state.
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

// Turns a table into buttons, where a null key stands for a separator. The key serves twice: it
// forms the object name, such as "Toolbar1_sta", and it selects the command in
// Toolbar1_ButtonClick, so a new row also needs a branch there.
void Form1::buildToolbar() {
  Toolbar1_ = addToolBar(QStringLiteral("工具栏"));
  Toolbar1_->setObjectName("Toolbar1");
  Toolbar1_->setMovable(false);
  QStyle* st = style();
  struct Button {
    const char* key;
    QString tip;
    QIcon icon;
  };
  // Each icon comes from the desktop theme if it has one by that name; otherwise the style's
  // standard icon is used, which covers platforms without icon themes.
  const Button buttons[] = {
      {"sta", QStringLiteral("开始摇奖分析"), QIcon::fromTheme("media-playback-start", st->standardIcon(QStyle::SP_MediaPlay))},
      {"sup", QStringLiteral("暂停摇奖分析"), QIcon::fromTheme("media-playback-pause", st->standardIcon(QStyle::SP_MediaPause))},
      {"rst", QStringLiteral("重新摇奖分析"), QIcon::fromTheme("view-refresh", st->standardIcon(QStyle::SP_BrowserReload))},
      {nullptr, {}, {}},
      {"ls", QStringLiteral("历史分析窗口"), QIcon::fromTheme("office-chart-line", st->standardIcon(QStyle::SP_FileDialogDetailedView))},
      {"fx", QStringLiteral("排列组合窗口"), QIcon::fromTheme("view-list-details", st->standardIcon(QStyle::SP_FileDialogListView))},
      {"zj", QStringLiteral("中奖查询窗口"), QIcon::fromTheme("edit-find", st->standardIcon(QStyle::SP_FileDialogContentsView))},
      {"yk", QStringLiteral("盈亏报告窗口"), QIcon::fromTheme("x-office-document", st->standardIcon(QStyle::SP_FileIcon))},
      {"gz", QStringLiteral("中奖规则设定"), QIcon::fromTheme("preferences-system", st->standardIcon(QStyle::SP_FileDialogInfoView))},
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
    if (key != "ext") a->setStatusTip(b.tip);
    // key is captured by value since it belongs to a single pass of the loop.
    connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
  }
  // The first three mirror push buttons of the selection panel, the other five mirror menu
  // actions. Help and exit are left out and so stay enabled.
  followEnabled(action("Toolbar1_sta"), findChild<QPushButton*>("ComSta"));
  followEnabled(action("Toolbar1_sup"), findChild<QPushButton*>("ComSpd"));
  followEnabled(action("Toolbar1_rst"), findChild<QPushButton*>("ComRst"));
  followEnabled(action("Toolbar1_ls"), action("mnuSy"));
  followEnabled(action("Toolbar1_fx"), action("meuAgarr"));
  followEnabled(action("Toolbar1_zj"), action("mnuzhInq"));
  followEnabled(action("Toolbar1_yk"), action("meuRepot"));
  followEnabled(action("Toolbar1_gz"), action("meuPlc"));
}

// Builds the entry row, the command buttons and the history grid. The entry boxes and buttons
// start disabled, and there are no connections here: whoever provides a command has to find its
// control by name and enable it.
QWidget* Form1::buildHistoryPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName("historyPanel");
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* entry = new QHBoxLayout;
  auto* prompt = new QLabel(QStringLiteral("在右输入1 期历史号码:"), panel);
  prompt->setObjectName("Label12_1");
  entry->addWidget(prompt);
  QFont entryFont(QStringLiteral("宋体"));
  entryFont.setPointSizeF(15.75);
  for (int i = 1; i <= 5; ++i) {
    // The plus sign goes in front of the fifth box. It starts hidden and appears only while the
    // special number is switched on; Form_Load and meuFls_Click set its visibility.
    if (i == 5) {
      auto* plus = new QLabel(QStringLiteral("+"), panel);
      plus->setObjectName("lblPlus");
      plus->setFont(entryFont);
      plus->setVisible(false);
      entry->addWidget(plus);
    }
    auto* box = new QLineEdit(panel);
    box->setObjectName(QStringLiteral("MaskEdBox1_%1").arg(i));
    // Each '9' admits a digit and nothing else, so a box holds two digits at most; the part after
    // the semicolon makes an underscore mark the empty places.
    box->setInputMask(QStringLiteral("99;_"));
    box->setFont(entryFont);
    box->setToolTip(QStringLiteral("在此补充输入最新历史号码"));
    // Room for three digits plus 12 pixels for the frame, one digit more than the mask admits, so
    // the text isn't cut.
    box->setMaximumWidth(QFontMetrics(entryFont).horizontalAdvance("000") + 12);
    box->setEnabled(false);
    entry->addWidget(box);
  }
  entry->addStretch(1);
  layout->addLayout(entry);

  auto* buttons = new QGridLayout;
  auto button = [&](const char* name, const QString& caption, const QString& tip, int row, int col) {
    auto* b = new QPushButton(caption, panel);
    b->setObjectName(name);
    if (!tip.isEmpty()) b->setToolTip(tip);
    b->setEnabled(false);
    buttons->addWidget(b, row, col);
    return b;
  };
  button("cmdRead", QStringLiteral("读取所有历史文件(&A)"), QStringLiteral("从历史号码文本文件中读取历史号"), 0, 0);
  button("Command4", QStringLiteral("读取历史最新文件(&N)"), QStringLiteral("从历史号码文本文件中读取历史号"), 0, 1);
  button("Command5", QStringLiteral("历史号码网上更新(&W)"), QString(), 1, 0);
  button("Command3", QStringLiteral("历史号码文件下载(&L)"), QString(), 1, 1);
  button("Command44", QStringLiteral("删除最后一期历史(&D)"), QString(), 2, 0);
  button("Command48", QStringLiteral("历史分析窗口(&Y)"), QString(), 2, 1);
  layout->addLayout(buttons);

  MSFlexGrid1_ = new QTableView(panel);
  MSFlexGrid1_->setObjectName("MSFlexGrid1");
  // The history module sets the grid's model over the in-memory history.
  MSFlexGrid1_->verticalHeader()->setVisible(false);
  MSFlexGrid1_->verticalHeader()->setDefaultSectionSize(MSFlexGrid1_->fontMetrics().height() + 6);
  MSFlexGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
  MSFlexGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const int digit = MSFlexGrid1_->fontMetrics().horizontalAdvance(QStringLiteral("0"));
  MSFlexGrid1_->setColumnWidth(0, digit * 6);
  MSFlexGrid1_->setColumnWidth(1, digit * 10);
  for (int c = 2; c <= 6; ++c) MSFlexGrid1_->setColumnWidth(c, digit * 5);
  // As a child of the viewport the editor shares the coordinates of visualRect(), so it can be
  // laid exactly over a cell, and it is clipped with the cells. It stays hidden until it is
  // needed.
  auto* edit = new QLineEdit(MSFlexGrid1_->viewport());
  edit->setObjectName("Text1");
  edit->hide();
  layout->addWidget(MSFlexGrid1_, 1);
  return panel;
}

// Builds the number buttons, the two lists of chosen numbers with their counts, and two rows of
// command buttons. Thirty number buttons are made whatever the pool size; updateNumberButtons
// decides which can be used, so a new pool size needs no rebuilding.
QWidget* Form1::buildSelectionPanel() {
  auto* panel = new QGroupBox(this);
  panel->setObjectName("selectionPanel");
  auto* layout = new QVBoxLayout(panel);
  auto* title = new QLabel(QStringLiteral("下列按钮选择参选数(右键选择胆)："), panel);
  title->setObjectName("Label3");
  layout->addWidget(title);
  auto* grid = new QGridLayout;
  for (int i = 1; i <= 30; ++i) {
    auto* b = new QPushButton(QString::number(i), panel);
    b->setObjectName(QStringLiteral("Command1_%1").arg(i));
    b->setCheckable(true);
    b->setMinimumWidth(22);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Ten buttons to a row: 17 lands in row 1, column 6, and 20 in row 1, column 9. Subtracting 1
    // first keeps the multiples of ten at the end of their row.
    grid->addWidget(b, (i - 1) / 10, (i - 1) % 10);
    // The array is indexed by the number itself, from 1 to 30, so element 0 is not set here.
    Command1_[i] = b;
  }
  layout->addLayout(grid);

  // Adds one row of caption, number list and blue count, and returns the caption label because
  // only the caller knows its object name. The list takes the spare width.
  auto listRow = [&](const char* caption, const char* list, const QColor& color, const char* count) {
    auto* row = new QHBoxLayout;
    auto* head = new QLabel(QString::fromUtf8(caption), panel);
    auto* numbers = new QLabel(panel);
    numbers->setObjectName(list);
    numbers->setWordWrap(true);  // thirty chosen numbers wrap instead of widening the window
    QPalette p = numbers->palette();
    p.setColor(QPalette::WindowText, color);
    numbers->setPalette(p);
    auto* n = new QLabel(QStringLiteral("0"), panel);
    n->setObjectName(count);
    QPalette blue = n->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    n->setPalette(blue);
    row->addWidget(head);
    row->addWidget(numbers, 1);
    row->addWidget(n);
    layout->addLayout(row);
    return head;
  };
  listRow("拖:", "Label100", Qt::red, "Label5")->setObjectName("Label9_1");
  listRow("胆:", "Label8", QColor(0, 128, 0), "Label19")->setObjectName("Label9_2");

  auto* commands = new QHBoxLayout;
  auto button = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, panel);
    b->setObjectName(name);
    b->setEnabled(false);
    commands->addWidget(b);
    return b;
  };
  button("Command41", QStringLiteral("全选(&A)"));
  button("Command42", QStringLiteral("反选(&O)"));
  button("Command45", QStringLiteral("重选(&R)"))->setToolTip(QStringLiteral("必须选择8个以上的数才能返回摇奖窗口进行摇奖"));
  layout->addLayout(commands);
  // The button lambda captures commands by reference, so pointing it at a new layout sends the
  // next three buttons to a second row. A capture by value would keep adding them to the first.
  commands = new QHBoxLayout;
  button("ComSta", QStringLiteral("开始(&S)"));
  button("ComSpd", QStringLiteral("暂停(&P)"));
  button("ComRst", QStringLiteral("重置(&T)"));
  layout->addLayout(commands);
  return panel;
}

// Builds the thirty bars with their labels, the trend picture, the draw count strip and two rows
// of result slots. Only empty controls are made; the names Picture2_N, Label6_N, Label1_N and
// Label2_N are how other code reaches them.
QWidget* Form1::buildSimulationPanel() {
  auto* panel = new QGroupBox(this);
  panel->setObjectName("simulationPanel");
  auto* layout = new QVBoxLayout(panel);
  auto* bars = new QGridLayout;
  bars->setHorizontalSpacing(1);
  for (int i = 1; i <= 30; ++i) {
    auto* bar = new PictureBox(panel);
    bar->setObjectName(QStringLiteral("Picture2_%1").arg(i));
    bar->setScale(6, 135);
    bar->setBackground(Qt::white);
    // The small minimum lets all bars fit into a narrow window: 30 bars of 5 pixels and 29 gaps of
    // 1 pixel need 179 pixels plus margins.
    bar->setMinimumSize(5, 60);
    auto* label = new QLabel(QString::number(i), panel);
    label->setObjectName(QStringLiteral("Label6_%1").arg(i));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The share of a number may be a long decimal: it is cut to the bar's width instead of
    // widening the window beyond the screen.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    label->setFont(small);
    bars->addWidget(bar, 0, i - 1);
    bars->addWidget(label, 1, i - 1);
  }
  layout->addLayout(bars, 2);
  auto* trend = new PictureBox(panel);
  trend->setObjectName("Picture3");
  // The second value is the pool size, so the scale must be set again whenever that changes, as
  // Form_Load and meuS_Click do.
  trend->setScale(5000, ctx_.session.intBitnum());
  trend->setMinimumHeight(80);
  layout->addWidget(trend, 3);
  // The draw count of the simulation: the strip, its caption and the count.
  auto* strip = new QFrame(panel);
  strip->setObjectName("Picture4");
  auto* stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  auto* countCaption = new OwnMovesLabel(QStringLiteral("次数"), strip);
  countCaption->setObjectName("Label10");
  auto* count = new QLabel(QStringLiteral("0"), strip);
  count->setObjectName("Label11");
  stripLayout->addWidget(countCaption);
  stripLayout->addWidget(count);
  stripLayout->addStretch(1);
  layout->addWidget(strip);
  const std::pair<const char*, QString> rows[] = {{"Label1", QStringLiteral("机选:")}, {"Label2", QStringLiteral("预测:")}};
  for (const auto& [row, caption] : rows) {
    auto* slotRow = new QHBoxLayout;
    auto* head = new QLabel(caption, panel);
    head->setObjectName(QString::fromLatin1(row) == "Label1" ? "Label7" : "Label118");
    slotRow->addWidget(head);
    // Fifteen slots, 0 to 14, are made in advance to match the largest choice in the menu, 15数复选.
    // Form_Load then leaves the first five visible.
    for (int i = 0; i <= 14; ++i) {
      auto* slot = new QLabel(panel);
      slot->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(row)).arg(i));
      slot->setAlignment(Qt::AlignCenter);
      slot->setFrameShape(QFrame::Panel);
      slot->setMinimumWidth(20);
      slotRow->addWidget(slot, 1);
    }
    layout->addLayout(slotRow);
  }
  return panel;
}

void Form1::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  auto* date = new QLabel(bar);
  date->setObjectName("StatusBar1_Panel1");
  date->setToolTip(QStringLiteral("显示当前日期"));
  auto* time = new QLabel(bar);
  time->setObjectName("StatusBar1_Panel2");
  time->setToolTip(QStringLiteral("显示当前时间"));
  auto* tickets = new QLabel(bar);
  tickets->setObjectName("StatusBar1_Panel3");
  tickets->setToolTip(QStringLiteral("显示可能产生的彩票注数和金额"));
  bar->addWidget(tickets, 1);
  bar->addPermanentWidget(date);
  bar->addPermanentWidget(time);
  auto* clock = new QTimer(this);
  clock->setObjectName("clockTimer");
  // The labels are captured as pointer copies because the lambda outlives this method; the status
  // bar owns them.
  auto tick = [date, time] {
    date->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    time->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
  };
  // Fills both labels at once; otherwise they would stay blank until the timer first fires, a
  // second later.
  tick();
  connect(clock, &QTimer::timeout, this, tick);
  clock->start(1000);
}

// Passes a change of a watched button's enabled state on to its toolbar action. The event is not
// consumed: the base class gets it in any case, so the button still repaints itself.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // The property is empty on objects that followEnabled did not register, and the cast then
    // gives null. It is set on widgets alone, which is what the cast of watched in the next
    // statement relies on.
    if (auto* a = qobject_cast<QAction*>(watched->property("toolbarAction").value<QObject*>()))
      a->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
  }
  return QMainWindow::eventFilter(watched, event);
}

void Form1::fitToScreen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // Without a screen there is nothing to fit to, so the window keeps its geometry.
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // The frame is added by the window system; leave room for it.
  const QMargins frame = frameGeometry().isValid() && isVisible()
                             ? QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                                        frameGeometry().right() - geometry().right(),
                                        frameGeometry().bottom() - geometry().bottom())
                             : QMargins();
  // On the call from Form_Load the window is not visible yet, so the margins are empty and it
  // takes the whole available area. For a visible window the frame is deducted: with a title bar
  // of 30 pixels the content starts 30 pixels lower.
  setGeometry(area.marginsRemoved(frame));
  // Right after the first show the window manager has not added its frame yet, so the frame
  // would hang over the work area's edge; a maximized window is fitted, frame included, by the
  // window manager itself.
  setWindowState(windowState() | Qt::WindowMaximized);
}

// Enables the buttons 1 to N and disables the rest; with N = 22, buttons 23 to 30 are greyed out.
// Only the enabled state changes, so a button that was checked stays checked here.
void Form1::updateNumberButtons() {
  const int n = ctx_.session.intBitnum();
  for (int i = 1; i <= 30; ++i) Command1_[i]->setEnabled(i <= n);
}

// Brings the session and the controls into agreement with the saved settings. It relies on the
// panels, menus and toolbar being complete, since it looks up controls from each of them without
// checking for null.
void Form1::Form_Load() {
  Session& s = ctx_.session;
  const FigHistory& fig = s.fig();
  // Limits the count to the last valid row: with 101 rows and a count of 120, row 100 is used.
  // Below, a count of 0 or less falls back to row 0, so lngFig must hold at least one row even
  // without any history. The prompt shows column 0 of that row plus 1, so 2500 there asks for
  // 2501; widening to qint64 first keeps the addition from overflowing.
  const int count = std::min<int>(fig.intFigCount, int(fig.lngFig.size()) - 1);
  findChild<QLabel*>("Label12_1")
      ->setText(QStringLiteral("在右输入") + QString::number(qint64(fig.lngFig[size_t(std::max(count, 0))][0]) + 1) +
                QStringLiteral(" 期历史号码:"));
  s.setDayin(game::readDayin(s));
  fitToScreen();
  findChild<PictureBox*>("Picture3")->setScale(5000, s.intBitnum());

  const int wd = game::readWd(s);
  setProperty("intWd", wd);
  setProperty("lngStopCount", game::stopCountFor(wd));
  const int checked = game::itemOfStability(wd);
  // Zero means that the saved value matches none of the menu entries; then no entry is ticked.
  if (checked)
    for (int i = 1; i <= 12; ++i) action(QStringLiteral("meuSpd%1").arg(i))->setChecked(i == checked);
  // Item i stands for i + 10 numbers, so a saved pool of 22 ticks meuS_12.
  for (int i = 0; i <= 20; ++i) action(QStringLiteral("meuS_%1").arg(i))->setChecked(i == s.intBitnum() - 10);
  // Five is the single-bet choice. It has to agree with the ticked meuDanxuan_5 and the five
  // visible slots in each result row set further down.
  s.setCapacity(5);
  for (int i = 1; i <= 30; ++i) {
    findChild<QWidget*>(QStringLiteral("Picture2_%1").arg(i))->setEnabled(i <= s.intBitnum());
    findChild<QWidget*>(QStringLiteral("Label6_%1").arg(i))->setEnabled(i <= s.intBitnum());
  }
  s.setSpecialNumber(game::readSpecialNumber(s));
  findChild<QLabel*>("lblPlus")->setVisible(s.blnEspeSL());
  action("meuFls")->setChecked(s.blnEspeSL());
  updateNumberButtons();
  // The toolbar's "fx" button goes grey with it, through the link made by followEnabled.
  action("meuAgarr")->setEnabled(false);
  for (int i = 5; i <= 15; ++i) action(QStringLiteral("meuDanxuan_%1").arg(i))->setChecked(i == 5);
  for (int i = 0; i <= 14; ++i) {
    findChild<QLabel*>(QStringLiteral("Label1_%1").arg(i))->setVisible(i < 5);
    findChild<QLabel*>(QStringLiteral("Label2_%1").arg(i))->setVisible(i < 5);
  }
  // With an empty history there is nothing to delete or analyse, so both the buttons and their
  // menu twins are disabled. The toolbar's "ls" button follows mnuSy.
  if (fig.intFigCount < 1) {
    findChild<QPushButton*>("Command44")->setEnabled(false);
    action("mnuDelast")->setEnabled(false);
    findChild<QPushButton*>("Command48")->setEnabled(false);
    action("mnuSy")->setEnabled(false);
  }
}

// Switches the pool to index + 10 numbers and refreshes whatever depends on it. The ticks are set
// by hand because the entries are checkable one by one and not exclusive: a click on the ticked
// entry would otherwise clear it and leave none.
void Form1::meuS_Click(int index) {
  for (int i = 0; i <= 20; ++i) action(QStringLiteral("meuS_%1").arg(i))->setChecked(i == index);
  Session& s = ctx_.session;
  // Must come before the lines below, which read the new size back from the session.
  game::setPoolSize(s, index + 10);
  auto* trend = findChild<PictureBox*>("Picture3");
  trend->clear();
  // The trend picture and the bars follow the new N at once, not only after the next start.
  trend->setScale(5000, s.intBitnum());
  for (int i = 1; i <= 30; ++i) {
    findChild<QWidget*>(QStringLiteral("Picture2_%1").arg(i))->setEnabled(i <= s.intBitnum());
    findChild<QWidget*>(QStringLiteral("Label6_%1").arg(i))->setEnabled(i <= s.intBitnum());
  }
  updateNumberButtons();
}

// Toggles the flag in the session and then sets the plus sign and the tick from it. The click has
// already flipped the tick by itself, so setting it from the session keeps the two from drifting
// apart.
void Form1::meuFls_Click() {
  Session& s = ctx_.session;
  game::toggleSpecialNumber(s);
  findChild<QLabel*>("lblPlus")->setVisible(s.blnEspeSL());
  action("meuFls")->setChecked(s.blnEspeSL());
}

// Asks for the number of bets on a printed line, offering the saved value. A valid answer replaces
// it; a number that is refused, such as 0, brings a warning; an empty or non-numeric answer
// changes nothing and gives no message.
void Form1::mnuPtset_Click() {
  Session& s = ctx_.session;
  s.setDayin(game::readDayin(s));
  const QString answer = Prompter::current().input(QStringLiteral("请输入打印的时候每一行的注数"),
                                                   QStringLiteral("打印设置"), QString::number(s.intDayin()));
  if (const auto value = game::parsePrintSetting(answer)) {
    s.setDayin(*value);
  } else {
    bool number = false;
    // Only the success flag matters, not the value: it separates a number out of range, which
    // deserves an explanation, from text that is no number at all.
    answer.trimmed().toDouble(&number);
    // A count below 1 would leave the printing nothing to put on a line.
    if (number)
      say(QStringLiteral("每一行的注数必须是1到32767之间的整数，打印设置保持为%1。").arg(s.intDayin()),
          QStringLiteral("打印设置"), MsgIcon::Warning);
  }
  // Reached on each path, with either the new count or the unchanged one.
  game::setDayin(s, s.intDayin());
}

void Form1::endProgram() {
  // Closing the other windows and quitting can lead back into closeEvent and so to this method;
  // the flag makes the second entry return at once. It is never reset, because the program is
  // ending.
  if (ending_) return;
  ending_ = true;
  Timer1_->stop();
  // Every other window closes with the main window.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible()) w->close();
  QCoreApplication::quit();
}

// Leaves the real work to close(), so that the menu, the toolbar and the title bar button end the
// program by the same route through closeEvent.
void Form1::meuExt_Click() {
  Timer1_->stop();
  close();
}

// Accepts the close without asking. As the window has WA_DeleteOnClose, Qt deletes it afterwards,
// so pointers to it must not be used past this point.
void Form1::closeEvent(QCloseEvent* event) {
  endProgram();
  event->accept();
}

void Form1::changeEvent(QEvent* event) {
  // Activation restores the normal pointer that a modal command may have left busy.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) unsetCursor();
  QMainWindow::changeEvent(event);
}

void Form1::meuHelp_Click() { showOnce(help_, this); }

// tips_ can be used directly after showOnce, which has created the window if there was none. The
// title is set on each call, for a new window and a reused one alike.
void Form1::meuDtl_Click() {
  showOnce(tips_, this);
  tips_->setWindowTitle(QStringLiteral("使用说明"));
}

void Form1::meuAbt_Click() { showOnce(about_, this); }

void Form1::mnuYsfx_Click() { showOnce(fortune_, this); }

// Asks for a name and password for the current profile slot and stores them under a section named
// after the slot, "Username3" for slot 3. If the prompt returns no answer, the method leaves
// before it has touched a folder or a setting. The user name held in the session is not changed
// here.
void Form1::mnuName_Click() {
  ProfileList list;
  list.load();
  const int slot = ctx_.session.profileSlot();
  const auto answer = askProfileNameAndPassword(list, ctx_.session.strUser(), slot);
  if (!answer) return;
  prepareProfileFolder(answer->name);
  const QString section = QStringLiteral("Username") + QString::number(slot);
  SettingsStore::set(shell::kUserNameApp, section, "Name", answer->name);
  SettingsStore::set(shell::kUserNameApp, section, "Password", answer->storedPassword);
}

// Runs the command behind a toolbar key by operating the control that owns it, so the handlers
// connected to that control run just as for a direct click. A key without a branch does nothing.
void Form1::Toolbar1_ButtonClick(const QString& key) {
  // Both helpers skip a control that is missing or disabled, so a toolbar click can't start a
  // command that its own button or menu entry would refuse.
  auto clickButton = [this](const char* name) {
    if (auto* b = findChild<QPushButton*>(name); b && b->isEnabled()) b->click();
  };
  auto trigger = [this](const char* name) {
    if (QAction* a = action(name); a && a->isEnabled()) a->trigger();
  };
  if (key == "sta") clickButton("ComSta");
  else if (key == "sup") clickButton("ComSpd");
  else if (key == "rst") clickButton("ComRst");
  else if (key == "ext") meuExt_Click();
  else if (key == "ls") trigger("mnuSy");
  else if (key == "fx") {
    // The busy pointer stays until this window is active again after the listing window.
    if (action("meuAgarr")->isEnabled()) setCursor(Qt::WaitCursor);
    // The pointer was set under the same condition that trigger checks. Setting it for a disabled
    // action would leave the window busy, with no listing window whose closing brings the
    // activation that clears it.
    trigger("meuAgarr");
  }
  else if (key == "zj") trigger("mnuzhInq");
  else if (key == "yk") trigger("meuRepot");
  else if (key == "gz") trigger("meuPlc");
  else if (key == "help") meuHelp_Click();
}

}  // namespace velmora
