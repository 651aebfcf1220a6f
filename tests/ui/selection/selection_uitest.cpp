/*
 * Drives the selection and simulation panels through real widgets, with mouse clicks, key presses
 * and triggered actions, then compares label texts, enabled states and database rows with expected
 * values. Most tests build a Profile, which supplies fresh databases and a session, and then a
 * form over its context; the form keeps using that context, so the Profile has to be declared
 * first and destroyed last. Controls are found by object name, so those names are part of what is
 * tested. Answers to prompts and hooks for popups or dialogs have to be queued before the action
 * that opens them, because the checks after that action already expect the answer to have been
 * given.
 */
#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolBar>
#include <QtTest>
#include <functional>

#include "store/Database.h"
#include "app/AppContext.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "ui/widgets/NamePicker.h"
#include "ui/selection/RangeDialog.h"
#include "engine/selection/SavedSelections.h"
#include "app/selection/SelectionController.h"
#include "app/selection/SelectionTemplate.h"
#include "ui/selection/ControlBinder.h"
#include "ui/selection/SelectionPanel.h"
#include "ui/selection/SimulationPanel.h"
#include "ui/selection/SelectionTemplateWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/UiHelpers.h"
#include "support/WriteBeside.h"

using namespace velmora;

namespace {

// The selection and simulation panels in a window of their own, with their menus, a toolbar and
// the status text, placed as the main window places them.
class TestForm1 : public QMainWindow {
 public:
  TestForm1(AppContext& context) {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    selection = new SelectionPanel(context, central);
    // The simulation panel takes a reference to the selection panel, so the selection panel has to
    // be built first. Its run buttons are then placed in a row of the selection panel.
    simulation = new SimulationPanel(context, *selection, central);
    selection->addRow(simulation->runButtons());
    layout->addWidget(selection);
    layout->addWidget(simulation);
    ControlBinder& binder = selection->binder();
    const SelectionView& view = selection->controller().ui().view;
    auto* panel3 = new QLabel(this);
    panel3->setObjectName("StatusBar1_Panel3");
    statusBar()->addWidget(panel3);
    // The ticket text reaches the status bar through the binder, so the tests can read it back
    // from this label by its object name.
    binder.add(view.tickets, panel3);

    // The toolbar dispatches as the main window's does: to the buttons and to the listing.
    auto* tools = addToolBar("Toolbar1");
    // This array and the states array below run in parallel: position steps through states while
    // the loop goes over buttons. A new tool needs an entry at the same place in both, otherwise
    // its action would show another button's state.
    const std::pair<const char*, QPushButton*> buttons[] = {
        {"sta", simulation->startButton()}, {"sup", simulation->pauseButton()}, {"rst", simulation->resetButton()}};
    const ControlState* states[] = {&view.startTool, &view.pauseTool, &view.resetTool};
    int position = 0;
    for (const auto& [key, button] : buttons) {
      QAction* a = tools->addAction(key);
      a->setObjectName(QStringLiteral("Toolbar1_") + key);
      binder.add(*states[position++], a);
      // The button is copied into the lambda with an init capture, because a structured binding
      // cannot be captured by name before C++20. Going through click() gives the toolbar and the
      // button one shared path, so a tool does whatever its button does.
      connect(a, &QAction::triggered, this, [b = button] {
        if (b->isEnabled()) b->click();
      });
    }
    QAction* fx = tools->addAction("fx");
    fx->setObjectName("Toolbar1_fx");
    binder.addListing(view.listResultTool, fx);
    connect(fx, &QAction::triggered, this, [this] {
      if (simulation->listingAction()->isEnabled()) simulation->listingAction()->trigger();
    });

    selection->addCommands(menuBar()->addMenu(QStringLiteral("选号管理(&T)")));
    QMenu* mode = menuBar()->addMenu(QStringLiteral("组号方式(&M)"));
    mode->setObjectName("mnuSl");
    // The controller is the context object of this connection, so Qt drops the connection when the
    // controller is destroyed and the captured pointer is not used after that.
    connect(mode, &QMenu::aboutToShow, &selection->controller(), [c = &selection->controller()] { c->simulation().modeMenuOpened(); });
    mode->addMenu(simulation->ballCountMenu());
    mode->addMenu(simulation->dragCountMenu());
    // These actions are only shown here: adding an existing QAction to a menu does not hand its
    // ownership to the menu.
    for (QAction* a : selection->listingActions()) mode->addAction(a);
    QMenu* sim = menuBar()->addMenu(QStringLiteral("摇奖控制(&O)"));
    simulation->addCommands(sim);
    sim->addAction(simulation->listingAction());
    QMenu* rules = menuBar()->addMenu(QStringLiteral("彩票规则(&G)"));
    // The index in the object name is the pool size minus 10, so meuS_0 sets 10, meuS_12 sets 22
    // and meuS_20 sets 30.
    for (int i = 0; i <= 20; ++i) {
      QAction* a = rules->addAction(QString::number(i + 10));
      a->setObjectName(QStringLiteral("meuS_%1").arg(i));
      // i is copied because the loop variable is gone by the time the action fires, while context
      // is held by reference and must outlive the form.
      connect(a, &QAction::triggered, this, [i, &context] { context.session.setPoolSize(i + 10); });
    }
    // These two calls come last, when the status label, the toolbar and the menus have been
    // created and bound, so that the first state shown can reach them.
    selection->controller().initForWindow();
    selection->showAll();
  }
  // Searches the whole child tree by type and object name. A missing name ends the run through
  // qFatal, which is why callers use the result without a null check.
  template <class T>
  T* get(const QString& name) {
    T* w = findChild<T*>(name);
    if (!w) qFatal("no control %s", qPrintable(name));
    return w;
  }
  // Both panels are placed in the central widget's layout, which makes them its children, so Qt
  // deletes them with the window and no destructor is needed here.
  SelectionPanel* selection;
  SimulationPanel* simulation;
};

// One draw of a 12-number game, 1 2 3 4 5: those five were drawn last, the others missed once.
FigHistory oneDrawOf12() {
  FigHistory f;
  f.lngFig.push_back({2024001, 1, 2, 3, 4, 5});
  f.intFigCount = 1;
  // The array is indexed by the number itself, starting at 1: entries 1 to 5 get 0 and entries 6
  // to 12 get 1, in line with the single draw above.
  for (int n = 1; n <= 12; ++n) f.intYlqs[n] = n <= 5 ? 0 : 1;
  return f;
}

using test::topLevel;
using test::whenShown;

// Members are built in this order and destroyed in reverse: env supplies the directory for the
// database files, and context refers to session, so neither may move below its user.
struct Profile {
  test::TestEnv env;
  Session session;
  AppContext context{session, test::scriptedSeam()};
  Profile(int N = 30) {
    session.setPoolSize(N);
    session.setUser("ui");
    session.setDbSave(Database::create(env.root() + "/numsave.mdb"));
    templates::createNumsaveSchema(*session.dbSave());
    // The schema is created while the database is still held locally, since the session only reads
    // it once it is handed over. Tests that need rows in it later write them with
    // test::writeBeside instead.
    auto filnum = Database::create(env.root() + "/filnum.mdb");
    templates::createFilnumSchema(*filnum);
    (void)session.setDbFilnum(std::move(filnum));  // which then only reads, as an opened profile's
    // Starts with no draws at all; tests that need a history replace it before they build the
    // form.
    session.setFig(FigHistory{});
  }
  // The destructor body runs before any member is destroyed, so the session lets go of both
  // databases while env and its directory still exist.
  ~Profile() {
    session.setDbSave(nullptr);
    (void)session.setDbFilnum(nullptr);
  }
};

}  // namespace

// Qt Test runs each private slot as a separate test function, and each one makes its own Profile,
// so rows saved in one test are not in the databases of the next.
class SelectionUiTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void clicksShowListsAndTicketText() {
    Profile profile;
    TestForm1 w(profile.context);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The click order is deliberately not ascending: the label below must list the numbers as they
    // were clicked, each with a space in front.
    for (int n : {7, 3, 12, 5, 9, 20, 1})
      QTest::mouseClick(w.get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton);
    QCOMPARE(w.get<QLabel>("Label100")->text(), QStringLiteral(" 7 3 12 5 9 20 1"));
    QCOMPARE(w.get<QLabel>("Label5")->text(), QStringLiteral("7"));
    // A ticket has five numbers, so seven chosen numbers give 7 × 6 / 2 = 21 tickets, and at 2
    // each that is 42.
    QCOMPARE(w.get<QLabel>("StatusBar1_Panel3")->text(), QStringLiteral("7号，共计复选：21注,合计：42元"));
    QVERIFY(w.get<QPushButton>("Command1_7")->isChecked());
    QVERIFY(w.get<QPushButton>("ComSta")->isEnabled());
    QVERIFY(w.get<QAction>("Toolbar1_sta")->isEnabled());

    // Right click, then "胆-选择/取消" from the popup: 12 becomes a banker.
    const auto hook = whenShown<QMenu>([] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      menu->findChild<QAction*>("mnuDan") ? menu->findChild<QAction*>("mnuDan")->trigger() : menu->actions().first()->trigger();
      menu->close();
    });
    QTest::mouseClick(w.get<QPushButton>("Command1_12"), Qt::RightButton);
    QCOMPARE(w.get<QLabel>("Label8")->text(), QStringLiteral(" 12"));
    QCOMPARE(w.get<QLabel>("Label100")->text(), QStringLiteral(" 7 3 5 9 20 1"));
    QVERIFY(!w.get<QPushButton>("Command1_12")->isChecked());
    // The banker is on every ticket, so four of the other six fill it: 6 choose 4 is 15 tickets,
    // costing 30.
    QCOMPARE(w.get<QLabel>("StatusBar1_Panel3")->text(), QStringLiteral("1胆6拖，共计胆拖：15注,合计：30元"));

    // A disabled number above N cannot be chosen.
    w.get<QAction>("meuS_12")->trigger();  // N = 22
    QVERIFY(!w.get<QPushButton>("Command1_23")->isEnabled());
    // The highest number chosen is 20, still within 22, so shrinking the pool leaves the choice as
    // it was.
    QCOMPARE(w.get<QLabel>("Label100")->text(), QStringLiteral(" 7 3 5 9 20 1"));

    // This button clears the chosen numbers and the bankers together, and with nothing chosen the
    // ticket text is empty too.
    QTest::mouseClick(w.get<QPushButton>("Command45"), Qt::LeftButton);
    QCOMPARE(w.get<QLabel>("Label100")->text(), QString());
    QCOMPARE(w.get<QLabel>("Label8")->text(), QString());
    QCOMPARE(w.get<QLabel>("StatusBar1_Panel3")->text(), QString());
  }

  void simulationRunsOnTheTimerAndControlsFollow() {
    Profile profile;
    TestForm1 w(profile.context);
    SelectionController& ctl = w.selection->controller();
    // A fixed seed is set before the run starts, so the sequence of draws does not change from one
    // test run to the next.
    ctl.simulation().seedRandom(7);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int n = 1; n <= 8; ++n) QTest::mouseClick(w.get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton);
    QVERIFY(!w.get<QPushButton>("ComSpd")->isEnabled());
    QTest::mouseClick(w.get<QPushButton>("ComSta"), Qt::LeftButton);
    QVERIFY(w.get<QPushButton>("ComSpd")->isEnabled());
    QVERIFY(w.get<QAction>("Toolbar1_sup")->isEnabled());
    QVERIFY(!w.get<QPushButton>("ComSta")->isEnabled());
    // QTRY_VERIFY keeps the event loop running while it waits, which is what lets the timer tick;
    // a plain QVERIFY here would see no draws.
    QTRY_VERIFY(w.get<QLabel>("Label11")->text().toInt() > 5);
    QVERIFY(!w.get<QLabel>("Label6_1")->text().isEmpty());
    // Ball labels count from 0, so index 4 is the fifth and last ball shown, and index 5 stays
    // hidden.
    QVERIFY(w.get<QLabel>("Label1_4")->isVisible());
    QVERIFY(!w.get<QLabel>("Label1_5")->isVisible());
    w.get<QAction>("Toolbar1_sup")->trigger();
    // Paused: the timer is off, and a tick that was already on its way draws nothing.
    QVERIFY(!w.get<QTimer>("Timer1")->isActive());
    QVERIFY(!ctl.timerOn());
    // The texts are copied before the extra tick, so the comparisons below are against the paused
    // state and not against whatever the labels show by then.
    const QString draws = w.get<QLabel>("Label11")->text();
    const QString firstBall = w.get<QLabel>("Label1_0")->text();
    // Calling tick() directly stands in for a timer event that was queued before the pause. It
    // must change neither the draw count nor the first ball.
    ctl.simulation().tick();
    QCoreApplication::processEvents();
    QCOMPARE(w.get<QLabel>("Label11")->text(), draws);
    QCOMPARE(w.get<QLabel>("Label1_0")->text(), firstBall);
    // While paused, starting means continuing, and the button, the menu item and the toolbar's
    // tooltip all have to say so.
    QCOMPARE(w.get<QPushButton>("ComSta")->text(), QStringLiteral("继续(&G)"));
    QCOMPARE(w.get<QAction>("meuSta")->text(), QStringLiteral("继续(&G)"));
    QCOMPARE(w.get<QAction>("Toolbar1_sta")->toolTip(), QStringLiteral("继续摇奖分析"));
    QVERIFY(w.get<QAction>("meuSta")->isEnabled());
    // The listing of the result stays off until the listing windows exist.
    QVERIFY(ctl.ui().view.listResultItem.enabled);
    QVERIFY(!w.get<QAction>("meuAgarr")->isEnabled());
    QVERIFY(!w.get<QAction>("Toolbar1_fx")->isEnabled());
    // Stability item: checked alone, stored.
    w.get<QAction>("meuSpd2")->trigger();
    QVERIFY(w.get<QAction>("meuSpd2")->isChecked());
    QVERIFY(!w.get<QAction>("meuSpd8")->isChecked());
    // The second stability item stands for 100 draws; the first one, used in the next test, stands
    // for 50.
    QCOMPARE(ctl.sim().lngStopCount, 100);
  }

  void stableRunAsksTheQuestion() {
    Profile profile;
    TestForm1 w(profile.context);
    SelectionController& ctl = w.selection->controller();
    ctl.simulation().seedRandom(11);
    w.show();
    for (int n : {3, 8, 11, 17, 22, 26, 29, 30})
      QTest::mouseClick(w.get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton);
    // The lower stop count is chosen before the start, so that the run reaches its question
    // sooner.
    w.get<QAction>("meuSpd1")->trigger();  // 50
    test::ScriptedPrompter p;
    p.expectMessage(QStringLiteral("预测结果已经得出"), MsgAnswer::Cancel);
    w.get<QAction>("Toolbar1_sta")->trigger();
    // The question comes only when the result has held long enough, which can take longer than the
    // usual five seconds of QTRY_VERIFY, hence the explicit 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(p.allAnswered(), 20000);
    QVERIFY(!ctl.timerOn());
    // After the Cancel answer the run is over, not paused: reset is available and pause is not.
    QVERIFY(w.get<QPushButton>("ComRst")->isEnabled());
    QVERIFY(!w.get<QPushButton>("ComSpd")->isEnabled());
    QVERIFY(!w.get<QLabel>("Label2_0")->text().isEmpty());
  }

  void modeMenuChoosesBallCount() {
    Profile profile;
    TestForm1 w(profile.context);
    w.show();
    for (int n : {9, 4, 1, 7, 2, 8, 5, 6}) QTest::mouseClick(w.get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton);
    QMenu* mode = w.get<QMenu>("mnuSl");
    // The signal is raised by hand, so the handler that updates the menu runs without the menu
    // being opened on screen.
    QMetaObject::invokeMethod(mode, "aboutToShow");
    // Eight numbers are chosen, so a ball count of 8 is offered and 9 is not. No banker is set, so
    // the banker menu is off as a whole.
    QVERIFY(w.get<QAction>("meuDanxuan_8")->isEnabled());
    QVERIFY(!w.get<QAction>("meuDanxuan_9")->isEnabled());
    QVERIFY(!w.get<QMenu>("mnuDantuo")->menuAction()->isEnabled());
    QMetaObject::invokeMethod(w.get<QMenu>("meuAgn"), "aboutToShow");
    // The numbers were clicked as 9 4 1 7 2 8 5 6; by now the label lists them in ascending order.
    QCOMPARE(w.get<QLabel>("Label100")->text(), QStringLiteral(" 1 2 4 5 6 7 8 9"));
    w.get<QAction>("meuDanxuan_6")->trigger();
    QVERIFY(w.get<QAction>("meuDanxuan_6")->isChecked());
    QVERIFY(!w.get<QAction>("meuDanxuan_5")->isChecked());
    // Choosing six shows result labels 0 to 5. Six numbers make 6 choose 5 = 6 tickets, costing
    // 12, as the status text below says.
    QVERIFY(w.get<QLabel>("Label2_5")->isVisible());
    QVERIFY(!w.get<QLabel>("Label2_6")->isVisible());
    QCOMPARE(w.get<QLabel>("StatusBar1_Panel3")->text(), QStringLiteral("6号，共计复选：6注,合计：12元"));
  }

  void savedSelectionRoundTripThroughThePicker() {
    Profile profile;
    TestForm1 w(profile.context);
    SelectionController& ctl = w.selection->controller();
    w.show();
    for (int n : {3, 7}) QTest::mouseClick(w.get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton);
    // The popup is skipped here by calling the controller directly. bankerToggle() takes no
    // number, so the right click that names 12 has to come first.
    ctl.picking().numberRightClick(12);
    ctl.picking().bankerToggle();
    {
      test::ScriptedPrompter p;
      p.expectInput(QStringLiteral("请输入本次选号结果的名字"), "mine");
      w.get<QAction>("mnuSave")->trigger();
      p.expectInput(QStringLiteral("请输入本次选号结果的名字"), "");  // cancel saves nothing
      w.get<QAction>("mnuSave")->trigger();
    }
    Statement q = profile.session.dbSave()->prepare("SELECT COUNT(*) FROM SAVE");
    q.executeStep();
    // Two saves were asked for, but the one given an empty name must not leave a row.
    QCOMPARE(q.getColumn(0).getInt(), 1);

    QTest::mouseClick(w.get<QPushButton>("Command45"), Qt::LeftButton);
    // A different number is chosen before the load, so the check after it shows that the saved
    // selection replaces 5 instead of joining it.
    QTest::mouseClick(w.get<QPushButton>(QStringLiteral("Command1_5")), Qt::LeftButton);
    // QCOMPARE and QVERIFY return from the function they stand in, so a failure inside this hook
    // is recorded but leaves only the lambda, not the test.
    const auto hook = whenShown<NamePicker>([] {
      if (auto* picker = topLevel<NamePicker>("frmnmFind")) {
        QCOMPARE(picker->grid()->item(0, 0)->text(), QStringLiteral("mine"));
        QCOMPARE(picker->grid()->horizontalHeaderItem(1)->text(), QStringLiteral("选号个(不含胆)"));
        // The row in focus is the chosen one: Enter picks it.
        QVERIFY(QTest::qWaitForWindowActive(picker));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker->grid()));
        QCOMPARE(picker->grid()->currentRow(), 0);
        QVERIFY(picker->grid()->item(0, 0)->isSelected());
        QTest::keyClick(picker->grid(), Qt::Key_Return);
      }
    });
    w.get<QAction>("mnuCall")->trigger();
    QCOMPARE(w.get<QLabel>("Label100")->text(), QStringLiteral(" 3 7"));
    QCOMPARE(w.get<QLabel>("Label8")->text(), QStringLiteral(" 12"));

    // Closing the picker without a pick changes nothing.
    const auto closing = whenShown<NamePicker>([] {
      if (auto* picker = topLevel<NamePicker>("frmnmFind")) picker->reject();
    });
    w.get<QAction>("mnuCallAdd")->trigger();
    QCOMPARE(w.get<QLabel>("Label100")->text(), QStringLiteral(" 3 7"));
  }

  // The selection side's own windows pass the shared walk: every control named, no two named
  // alike, and small enough for a 1024×768 screen.
  void selectionWindowsPassTheSharedWalk() {
    Profile profile;
    TestForm1 w(profile.context);
    NamePicker saves(NamePicker::Mode::SavedSelections, profile.session, test::scriptedSeam());
    NamePicker settings(NamePicker::Mode::FilterSettings, profile.session, test::scriptedSeam());
    RangeDialog range(test::scriptedSeam(), profile.session.fig());
    SelectionTemplateWindow templates(w.selection->controller());
    // The element type is spelled out because the four pointers have different types, and a plain
    // braced list could not deduce a common one.
    for (QWidget* window : std::initializer_list<QWidget*>{&saves, &settings, &range, &templates}) {
      const QStringList faults = test::accessibilityFaults(window);
      QVERIFY2(faults.isEmpty(), qPrintable(window->objectName() + ": " + faults.join(", ")));
    }
  }

  void pickerRenamesAndDeletesThePickedRowOnly() {
    Profile profile;
    // Both selections get the same name on purpose: only their keys, 1 and 2, tell them apart, so
    // a rename or delete that went by name would hit both.
    saved::save(*profile.session.dbSave(), "same", {1}, {2});
    saved::save(*profile.session.dbSave(), "same", {4}, {});
    NamePicker picker(NamePicker::Mode::SavedSelections, profile.session, test::scriptedSeam());
    test::ScriptedPrompter p;
    // Nothing clicked yet: rename and delete do nothing.
    picker.renameCurrent();
    picker.deleteCurrent();
    QCOMPARE(picker.grid()->rowCount(), 2);
    // Any cell of a row counts as picking that row, not just the one holding the name.
    picker.grid()->setCurrentCell(1, 3);  // a number cell of the second row
    p.expectInput(QStringLiteral("请输入本次修改的选号名字"), QStringLiteral("new \"one\""));
    picker.renameCurrent();
    QCOMPARE(picker.grid()->item(0, 0)->text(), QStringLiteral("same"));
    QCOMPARE(picker.grid()->item(1, 0)->text(), QStringLiteral("new \"one\""));
    picker.grid()->setCurrentCell(0, 2);
    p.expectMessage(QStringLiteral("确实要删除"), MsgAnswer::Cancel);
    picker.deleteCurrent();
    QCOMPARE(picker.grid()->rowCount(), 2);
    picker.grid()->setCurrentCell(0, 2);
    p.expectMessage(QStringLiteral("确实要删除"), MsgAnswer::Ok);
    picker.deleteCurrent();
    QCOMPARE(picker.grid()->rowCount(), 1);
    // The deleted row's neighbour is the chosen one, as the keyboard's focus shows it.
    QCOMPARE(picker.grid()->currentRow(), 0);
    QVERIFY(picker.grid()->item(0, 0)->isSelected());
    // The first selection had 2 as its banker; deleting it must also remove its rows from the
    // bankers' table.
    Statement q = profile.session.dbSave()->prepare("SELECT COUNT(*) FROM SaveDan WHERE Idx = 1");
    q.executeStep();
    QCOMPARE(q.getColumn(0).getInt(), 0);
    picker.pickRow(0);
    // The remaining selection now sits in row 0 but keeps key 2, so the result must carry the
    // stored key and not the row number.
    QCOMPARE(picker.result().key, qint64(2));
    QVERIFY(p.allAnswered());

    // The filter-settings mode: first row current at once, result by name and row.
    test::writeBeside(*profile.session.dbFilnum(), "INSERT INTO Canshu (Name) VALUES ('a'), ('b')");
    NamePicker find(NamePicker::Mode::FilterSettings, profile.session, test::scriptedSeam());
    QCOMPARE(find.objectName(), QStringLiteral("frmFind"));
    QCOMPARE(find.windowTitle(), QStringLiteral("过滤设置保存（双击指定调用该期）"));
    QCOMPARE(find.grid()->currentRow(), 0);
    find.pickRow(1);
    QCOMPARE(find.result().name, QStringLiteral("b"));
  }

  void frequencyPickUsesTheRangeWindow() {
    Profile profile(12);
    FigHistory f;
    // Over all three draws 1, 2 and 3 come up twice and the rest once, so the range chosen in the
    // window decides which numbers are the most frequent.
    const int draws[3][5] = {{1, 2, 3, 4, 5}, {1, 2, 3, 6, 7}, {8, 9, 10, 11, 12}};
    for (int r = 0; r < 3; ++r) f.lngFig.push_back({2024001 + r, draws[r][0], draws[r][1], draws[r][2], draws[r][3], draws[r][4]});
    f.intFigCount = 3;
    profile.session.setFig(std::move(f));
    TestForm1 w(profile.context);
    w.show();
    test::ScriptedPrompter p;
    p.expectInput(QStringLiteral("高频"), "2");
    const auto hook = whenShown<RangeDialog>([] {
      auto* dlg = topLevel<RangeDialog>("frmXhfw");
      if (!dlg) return;
      // On first opening, the window offers the whole history, from the first issue to the last.
      QCOMPARE(dlg->findChild<QLineEdit*>("Text1_0")->text(), QStringLiteral("2024001"));
      QCOMPARE(dlg->findChild<QLineEdit*>("Text1_1")->text(), QStringLiteral("2024003"));
      dlg->findChild<QRadioButton*>("Option1_2")->setChecked(true);
      auto* box = dlg->findChild<QLineEdit*>("Text1_2");
      box->clear();
      QTest::keyClicks(box, "1x");  // letters are refused
      QCOMPARE(box->text(), QStringLiteral("1"));
      dlg->confirmClicked();
    });
    w.get<QAction>("mnuHihg")->trigger();
    // With the range cut to one issue only the last draw counts, where 8 to 12 tie at one each;
    // the lower numbers win, giving 8 and 9. The full range would have given two of 1, 2 and 3.
    QCOMPARE(w.get<QLabel>("Label100")->text(), QStringLiteral(" 8 9"));
    QVERIFY(p.allAnswered());

    // The window comes back as it was left; a first issue after the last one is refused.
    p.expectInput(QStringLiteral("低频"), "1");
    p.expectMessage(QStringLiteral("起始期号不能大于结束期号"));
    const auto again = whenShown<RangeDialog>([] {
      auto* dlg = topLevel<RangeDialog>("frmXhfw");
      if (!dlg) return;
      QVERIFY(dlg->findChild<QRadioButton*>("Option1_2")->isChecked());
      dlg->findChild<QRadioButton*>("Option1_1")->setChecked(true);
      dlg->findChild<QLineEdit*>("Text1_0")->setText("2024003");
      dlg->findChild<QLineEdit*>("Text1_1")->setText("2024002");
      dlg->confirmClicked();
      // The refusal leaves the window open for another try, so the hook has to close it itself or
      // the pick would go on waiting.
      QVERIFY(dlg->isVisible());
      dlg->reject();  // closed: the pick ends, nothing chosen
    });
    w.get<QAction>("mnuLow")->trigger();
    QCOMPARE(w.get<QLabel>("Label100")->text(), QStringLiteral(" 8 9"));
    QVERIFY(p.allAnswered());
  }

  void templateWindowAddsDeletesAndRuns() {
    Profile profile(12);
    profile.session.setFig(oneDrawOf12());
    const int idx = saved::save(*profile.session.dbSave(), "S", {11, 12}, {6});
    TestForm1 w(profile.context);
    w.show();
    w.get<QAction>("mnusltmoban")->trigger();
    // The template window does not block its caller, so it can be fetched right after the trigger,
    // without a hook.
    auto* win = topLevel<SelectionTemplateWindow>("frmSltnum");
    QVERIFY(win);
    test::ScriptedPrompter p;
    // The kind the keyboard's focus lands on is the chosen one: 添加到模板 asks for its count at once.
    QVERIFY(QTest::qWaitForWindowActive(win));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(win->kinds()));
    QCOMPARE(win->kinds()->currentRow(), 0);
    QVERIFY(win->kinds()->currentItem()->isSelected());
    p.expectInput(QStringLiteral("高频"), "");  // cancelled: no step
    // Alt+A presses the button (Qt clicks a button reached by its key a moment later).
    QTest::keyClick(win, Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(p.allAnswered());
    // Nothing chosen: no step, no prompt.
    win->kinds()->clearSelection();
    QTest::mouseClick(win->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    // The grid has one row more than there are steps, after the last step: 1 row with no steps,
    // and 4 rows once three have been added.
    QCOMPARE(win->grid()->rowCount(), 1);
    // The row in the list is also the kind of step. Whatever the kind asks for, a prompt or the
    // picker, has to be queued before this is called.
    auto add = [&](int kind) {
      win->kinds()->setCurrentRow(kind);
      QTest::mouseClick(win->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    };
    p.expectInput(QStringLiteral("遗漏次数低于"), "0");
    add(3);
    p.expectInput(QStringLiteral("高频"), "");  // cancelled: no step
    add(0);
    const auto hook = whenShown<NamePicker>([idx] {
      if (auto* picker = topLevel<NamePicker>("frmnmFind")) picker->pickRow(0);
    });
    add(4);
    p.expectInput(QStringLiteral("高频"), "1");
    add(0);
    QCOMPARE(win->grid()->rowCount(), 4);
    QCOMPARE(win->grid()->item(1, 0)->text(), QStringLiteral("添加历史选号号码"));
    QCOMPARE(win->grid()->item(1, 1)->text(), QString::number(idx));
    // Delete the step just added (the last row is current), after a confirmation.
    p.expectMessage(QStringLiteral("确实要从模板删除"), MsgAnswer::Ok);
    QTest::mouseClick(win->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    QCOMPARE(win->grid()->rowCount(), 3);
    QTest::mouseClick(win->findChild<QPushButton*>("Command3"), Qt::LeftButton);
    // The limit of 0 selects the numbers just drawn, 1 to 5, and the saved selection adds 11 and
    // 12. Its banker 6 does not appear among the chosen numbers.
    QCOMPARE(w.get<QLabel>("Label100")->text(), QStringLiteral(" 1 2 3 4 5 11 12"));
    QVERIFY(p.allAnswered());
    win->close();
  }

  // A saved selection the template cannot read is told to the player when the template runs from
  // its window; the steps around it still choose their numbers.
  void templateRunTellsASavedSelectionThatCannotBeRead() {
    Profile profile(12);
    profile.session.setFig(oneDrawOf12());
    Database& save = *profile.session.dbSave();
    const int idx = saved::save(save, "S", {11, 12}, {6});
    // The steps are written straight into the database before the window opens: first kind 4 with
    // the saved selection's key, then kind 3 with a limit of 0.
    test::writeBeside(*profile.session.dbFilnum(), [idx](Database& filnum) {
      seltemplate::addStep(filnum, 4, idx);
      seltemplate::addStep(filnum, 3, 0);
    });
    // The bankers' table is gone: the saved selection cannot be read whole.
    save.exec("DROP TABLE SaveDan");
    TestForm1 w(profile.context);
    w.show();
    w.get<QAction>("mnusltmoban")->trigger();
    auto* win = topLevel<SelectionTemplateWindow>("frmSltnum");
    QVERIFY(win);
    test::ScriptedPrompter p;
    p.expectMessage(QStringLiteral("选号模板有步骤没有执行"));
    QTest::mouseClick(win->findChild<QPushButton*>("Command3"), Qt::LeftButton);
    QVERIFY(p.allAnswered());
    const QString told = p.shown().join('\n');
    // Steps are numbered from 1 in the message, so the first row of the template is step 1, and
    // the message also gives the saved selection's key.
    QVERIFY2(told.contains(QStringLiteral("第 1 步：保存的选号（编号 %1）无法读入").arg(idx)), qPrintable(told));
    // 11 and 12 are absent, so a selection that can be read only in part adds nothing, while the
    // step after it still chooses 1 to 5.
    QCOMPARE(w.get<QLabel>("Label100")->text(), QStringLiteral(" 1 2 3 4 5"));
    win->close();
  }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SelectionUiTest)
#include "selection_uitest.moc"
