#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTextBrowser>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <functional>

#include "app/Session.h"
#include "ui/shell/FrmAbout.h"
#include "support/AccessKeys.h"
#include "support/ScriptedPrompter.h"
#include "support/UiHelpers.h"
#include "MainWindowTest.h"

using namespace velmora;

namespace {

// Notes the first window other than the main window that shows up (menus and tips aside).
class FirstShown : public QObject {
 public:
  explicit FirstShown(std::function<void(QWidget*)> onShown) : onShown_(std::move(onShown)) { qApp->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || window_ || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || qobject_cast<QMenu*>(w) || w->inherits("QTipLabel") || w->objectName() == QLatin1String("Form1"))
      return false;
    window_ = w;
    QMetaObject::invokeMethod(this, [this] { onShown_(window_); }, Qt::QueuedConnection);
    return false;
  }
  QWidget* window() const { return window_; }

 private:
  std::function<void(QWidget*)> onShown_;
  QPointer<QWidget> window_;
};

}  // namespace

// What the keyboard does in the windows a player reaches from the main window: each Alt+letter
// answers one thing, Tab leaves the grids.
class KeysInMainWindowUiTest : public test::MainWindowTest {
  Q_OBJECT

  void click(int n) { QTest::mouseClick(get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton); }

  // Gets the main window to where `command` opens its window: a history for the analysis, a
  // listing for the recall.
  void prepare(const QString& command) {
    if (command == "mnuSy") {
      typeDraw({"03", "07", "08", "09", "21"});
      typeDraw({"01", "02", "11", "19", "28"});
    }
    if (command == "mnuCallfd" || command == "mnuzhInq") {
      if (command == "mnuzhInq") typeDraw({"01", "02", "03", "09", "21"});
      for (int n : {1, 2, 3, 4, 5, 6}) click(n);
      QMetaObject::invokeMethod(get<QMenu>("mnuSl"), "aboutToShow");
      inWindowOpenedBy("mnuLst", [](QWidget*) {});
    }
    if (command == "mnu8Lst") {
      for (int n : {1, 2, 3, 4, 5, 6, 7}) click(n);
      QMetaObject::invokeMethod(get<QMenu>("mnuSl"), "aboutToShow");
    }
  }

  // Triggers `command` (the main window itself when empty) and runs `check` in the window it
  // opens, modal or not, then closes that window. False when no window came up.
  bool inWindowOpenedBy(const QString& command, const std::function<void(QWidget*)>& check) {
    if (command.isEmpty()) {
      check(form_.get());
      return true;
    }
    bool done = false;
    FirstShown hook([&](QWidget* w) {
      check(w);
      done = true;
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      else w->close();
    });
    QAction* a = get<QAction>(command);
    if (!a->isEnabled()) return false;
    a->trigger();
    return QTest::qWaitFor([&] { return done; }, 5000);
  }

  // The menu of the main window by objectName.
  QMenu* menu(const QString& name) { return get<QMenu>(name); }

 private Q_SLOTS:
  void init() { QVERIFY(openMainWindow()); }
  void cleanup() { closeMainWindow(); }

  // In each window, and in each of its menus, one Alt+letter answers one thing; the main window's
  // start, reset and invert buttons count too while they are off, as they come on with a choice.
  void noAccessKeyAnswersTwoThings_data() {
    QTest::addColumn<QString>("command");
    QTest::addRow("main window") << "";
    QTest::addRow("history analysis") << "mnuSy";
    QTest::addRow("report viewer") << "meuRepot";
    QTest::addRow("prize rules") << "meuPlc";
    QTest::addRow("fortune") << "mnuYsfx";
    QTest::addRow("help") << "meuHelp";
    QTest::addRow("tips") << "meuDtl";
    QTest::addRow("about") << "meuAbt";
    QTest::addRow("selection template") << "mnusltmoban";
    QTest::addRow("filter window") << "mnuCallfd";
    QTest::addRow("prize check") << "mnuzhInq";
    QTest::addRow("six-number window") << "mnu8Lst";
  }
  void noAccessKeyAnswersTwoThings() {
    QFETCH(QString, command);
    test::ScriptedPrompter prompts;
    prepare(command);
    QStringList clashes;
    QStringList grids;
    QVERIFY(inWindowOpenedBy(command, [&](QWidget* w) {
      clashes = test::accessKeyClashes(w);
      grids = test::gridsKeepingTab(w);
    }));
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
    QVERIFY2(grids.isEmpty(), qPrintable(grids.join(", ")));
  }

  // What each Alt+letter answers where it used to answer two things, or the wrong one.
  void accessKeysAnswerTheirCommand_data() {
    QTest::addColumn<QString>("command");  // the window's command, empty for the main window
    QTest::addColumn<QString>("menu");     // a menu of the main window, or empty for the window itself
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QString>("owner");    // objectName of what answers the key, empty for nothing
    QTest::addRow("Alt+D opens the windows menu") << "" << "" << QChar('D') << "menuWindows";
    QTest::addRow("Alt+H opens help") << "" << "" << QChar('H') << "menuHelp";
    QTest::addRow("Alt+S opens the settings menu") << "" << "" << QChar('S') << "menuUserSettings";
    QTest::addRow("Alt+T opens the selection menu") << "" << "" << QChar('T') << "menuSelection";
    QTest::addRow("Alt+O opens the simulation menu") << "" << "" << QChar('O') << "meuCol";
    QTest::addRow("Alt+A selects all numbers") << "" << "" << QChar('A') << "Command41";
    QTest::addRow("Alt+Y opens the analysis") << "" << "" << QChar('Y') << "Command48";
    QTest::addRow("history menu Alt+D deletes the last draw") << "" << "mnuHolmag" << QChar('D') << "mnuDelast";
    QTest::addRow("stability 800 keeps Alt+I") << "" << "meuSpd" << QChar('I') << "meuSpd6";
    QTest::addRow("report Alt+P shows the previous report") << "meuRepot" << "" << QChar('P') << "Command1";
    QTest::addRow("fortune Alt+I enters the day") << "mnuYsfx" << "" << QChar('I') << "Command7";
    QTest::addRow("filter Alt+U turns the page") << "mnuCallfd" << "" << QChar('U') << "Command111";
  }
  void accessKeysAnswerTheirCommand() {
    QFETCH(QString, command);
    QFETCH(QString, menu);
    QFETCH(QChar, key);
    QFETCH(QString, owner);
    test::ScriptedPrompter prompts;
    prepare(command);
    QString answer;
    QVERIFY(inWindowOpenedBy(command, [&](QWidget* w) {
      answer = menu.isEmpty() ? test::accessKeyOwner(w, key) : test::menuKeyOwner(this->menu(menu), key);
    }));
    QCOMPARE(answer.section(QLatin1Char(' '), 0, 0), owner);
    QVERIFY2(!answer.contains(QLatin1Char('|')), qPrintable(answer));
  }

  // The window `command` opens without a modal loop (tool windows): up and active, or null.
  QWidget* openToolWindow(const QString& command) {
    QPointer<QWidget> shown;
    FirstShown hook([&](QWidget* w) { shown = w; });
    get<QAction>(command)->trigger();
    if (!QTest::qWaitFor([&] { return !shown.isNull(); }, 5000)) return nullptr;
    shown->activateWindow();
    if (!QTest::qWaitForWindowActive(shown)) return nullptr;
    return shown;
  }

  // Esc closes the tool windows as it closes every dialog box.
  void escapeClosesToolWindows_data() {
    QTest::addColumn<QString>("command");
    QTest::addRow("history analysis") << "mnuSy";
    QTest::addRow("fortune") << "mnuYsfx";
    QTest::addRow("help") << "meuHelp";
    QTest::addRow("selection template") << "mnusltmoban";
  }
  void escapeClosesToolWindows() {
    QFETCH(QString, command);
    test::ScriptedPrompter prompts;
    prepare(command);
    QPointer<QWidget> w = openToolWindow(command);
    QVERIFY(w);
    QWidget* focus = QApplication::focusWidget() && QApplication::focusWidget()->window() == w ? QApplication::focusWidget() : w.data();
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_VERIFY(!w || !w->isVisible());
  }

  // F1 in a window opens the help at that window's page, modal windows included.
  void f1OpensTheWindowsHelpPage_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("page");
    QTest::addRow("main window") << "" << "index.html";
    QTest::addRow("history analysis") << "mnuSy" << "analysis.html";
    QTest::addRow("report viewer") << "meuRepot" << "prize.html";
    QTest::addRow("prize rules") << "meuPlc" << "prize.html";
    QTest::addRow("fortune") << "mnuYsfx" << "fortune.html";
    QTest::addRow("selection template") << "mnusltmoban" << "selection.html";
    QTest::addRow("filter window") << "mnuCallfd" << "filter.html";
  }
  void f1OpensTheWindowsHelpPage() {
    QFETCH(QString, command);
    QFETCH(QString, page);
    test::ScriptedPrompter prompts;
    prepare(command);
    QString shownPage;
    bool over = false;
    QVERIFY(inWindowOpenedBy(command, [&](QWidget* w) {
      QTest::keyClick(w, Qt::Key_F1);
      for (auto* help : w->findChildren<HelpWindow*>(Qt::FindDirectChildrenOnly)) {
        if (!help->isVisible()) continue;
        over = true;
        shownPage = QFileInfo(help->browser()->source().toLocalFile()).fileName();
        help->close();
      }
    }));
    QVERIFY(over);
    QCOMPARE(shownPage, page);
    QVERIFY(QFileInfo::exists(QDir(HelpWindow::helpFolder()).filePath(page)));
  }

  // Every help page is reached from the contents, and every link of a page leads to a page that ships.
  void helpPagesLinkToPagesThatShip() {
    const QDir folder(HelpWindow::helpFolder());
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    QVERIFY(pages.contains(QStringLiteral("index.html")));
    QStringList linked, broken;
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+\\.html)\""));
    for (const QString& page : pages) {
      QFile file(folder.filePath(page));
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QString html = QString::fromUtf8(file.readAll());
      for (auto it = link.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (page == QLatin1String("index.html")) linked << target;
        if (!pages.contains(target)) broken << page + " -> " + target;
      }
    }
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(", ")));
    for (const QString& page : pages)
      if (page != QLatin1String("index.html")) QVERIFY2(linked.contains(page), qPrintable(page));
  }

  // The selection template opens over the middle of the main window.
  void selectionTemplateOpensCentred() {
    test::ScriptedPrompter prompts;
    QWidget* w = openToolWindow("mnusltmoban");
    QVERIFY(w);
    const QPoint d = w->frameGeometry().center() - form_->frameGeometry().center();
    QVERIFY2(d.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(d.x()).arg(d.y())));
    w->close();
  }

  // While the start command is off, its tips say what turns it on.
  void startTipSaysWhatTurnsItOn() {
    test::ScriptedPrompter prompts;
    session().setPoolSize(30);
    get<QAction>("meuS_20")->trigger();
    auto* start = get<QPushButton>("ComSta");
    QAction* tool = get<QAction>("Toolbar1_sta");
    QVERIFY(!start->isEnabled());
    QVERIFY2(start->toolTip().contains(QStringLiteral("选择6个以上的号码")), qPrintable(start->toolTip()));
    QVERIFY2(tool->toolTip().startsWith(QStringLiteral("开始摇奖分析：选择6个以上的号码")), qPrintable(tool->toolTip()));
    QTest::mouseClick(get<QPushButton>("Command41"), Qt::LeftButton);  // all 30 numbers
    QVERIFY(start->isEnabled());
    QCOMPARE(tool->toolTip(), QStringLiteral("开始摇奖分析"));
    QVERIFY(start->toolTip().isEmpty());
    start->click();
    QVERIFY(!start->isEnabled());
    QVERIFY2(start->toolTip().contains(QStringLiteral("暂停")), qPrintable(start->toolTip()));
    QVERIFY2(tool->toolTip().contains(QStringLiteral("暂停")), qPrintable(tool->toolTip()));
    get<QPushButton>("ComSpd")->click();
    QVERIFY(start->isEnabled());
    QCOMPARE(tool->toolTip(), QStringLiteral("继续摇奖分析"));
  }

  // Alt+D, pressed in the main window, opens the windows menu rather than reaching the button
  // that deletes the last draw.
  void altDOpensTheWindowsMenu() {
    test::ScriptedPrompter prompts;
    typeDraw({"03", "07", "08", "09", "21"});
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QMenu* windows = menu("menuWindows");
    bool opened = false;
    const auto hook = test::whenShown<QMenu>([&] {
      opened = windows->isVisible();
      windows->close();
    });
    QTest::keyClick(form_.get(), Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(opened);
    QVERIFY(!get<QPushButton>("Command44")->hasFocus());
    QCOMPARE(session().fig().intFigCount, 1);
  }

  // Tab leaves the history grid for the next control, and Shift+Tab comes back to it.
  void tabLeavesTheHistoryGrid() {
    test::ScriptedPrompter prompts;
    typeDraw({"03", "07", "08", "09", "21"});
    typeDraw({"01", "02", "11", "19", "28"});
    auto* grid = get<QTableView>("MSFlexGrid1");
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QVERIFY(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(!grid->hasFocus());
    QWidget* next = QApplication::focusWidget();
    QVERIFY(next);
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(grid->hasFocus());
  }
};

QTEST_MAIN(KeysInMainWindowUiTest)
#include "keys_in_main_window_uitest.moc"
