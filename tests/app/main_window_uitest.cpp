/*
 * Drives the main window through its widgets, looked up by object name, and checks that one action
 * reaches the other parts: the grid, labels, buttons, timer and the shared session. Each test
 * starts from a newly opened window, acts by typing, clicking or triggering actions, then compares
 * widget text and state with the session. Renaming a widget's object name or changing its Chinese
 * text therefore breaks these tests.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "common/Schemas.h"
#include "common/Session.h"
#include "shell/Form1.h"
#include "shell/ProfileStore.h"
#include "shell/StartUp.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "MainWindowTest.h"

using namespace velmora;

// The real main window with every module installed: what the player does in one subsystem
// shows up in the others.
class MainWindowUiTest : public test::MainWindowTest {
  Q_OBJECT



 private Q_SLOTS:
  // QtTest calls this before each test slot and cleanup() after it; a failed QVERIFY here skips
  // that test's body.
  void init() { QVERIFY(openMainWindow()); }
  void cleanup() { closeMainWindow(); }

  void typedDrawReachesTheGridAndTheNextIssue() {
    test::ScriptedPrompter prompts;
    QVERIFY(get<QLineEdit>("MaskEdBox1_1")->isEnabled());
    typeDraw({"03", "07", "08", "09", "21"});
    QCOMPARE(get<QTableView>("MSFlexGrid1")->model()->rowCount(), 1);
    QCOMPARE(session().fig().intFigCount, 1);
    QVERIFY(get<QPushButton>("Command44")->isEnabled());
    QVERIFY(get<QLabel>("Label12_1")->text().startsWith(QStringLiteral("在右输入2")));
    QVERIFY(prompts.allAnswered());
  }

  void chosenNumbersAreCountedAndPricedAndFollowThePoolSize() {
    test::ScriptedPrompter prompts;
    for (int n : {1, 2, 3, 4, 5, 6, 28}) QTest::mouseClick(get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton);
    // Seven numbers give C(7,5) = 21 bets, and at 2 yuan each the total is 42.
    QCOMPARE(get<QLabel>("StatusBar1_Panel3")->text(), QStringLiteral("7号，共计复选：21注,合计：42元"));

    // A smaller pool leaves no chosen number above it.
    get<QAction>("meuS_12")->trigger();
    // With the pool at 22, 28 is dropped, which leaves C(6,5) = 6 bets for 12 yuan.
    QCOMPARE(session().intBitnum(), 22);
    QVERIFY(!get<QPushButton>("Command1_28")->isEnabled());
    QCOMPARE(get<QLabel>("StatusBar1_Panel3")->text(), QStringLiteral("6号，共计复选：6注,合计：12元"));
    QVERIFY(prompts.allAnswered());
  }

  void simulationStartedFromTheToolbarShowsItsDrawCount() {
    test::ScriptedPrompter prompts;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8}) QTest::mouseClick(get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton);
    QAction* start = get<QAction>("Toolbar1_sta");
    QVERIFY(start->isEnabled());
    start->trigger();
    QVERIFY(get<QTimer>("Timer1")->isActive());
    QVERIFY(!start->isEnabled());
    QVERIFY(get<QAction>("Toolbar1_sup")->isEnabled());
    // QTRY_VERIFY keeps the event loop running so the timer can fire; toInt() gives 0 for text
    // that is not a number, so a blank label keeps it waiting.
    QTRY_VERIFY(get<QLabel>("Label11")->text().toInt() > 0);
    QCOMPARE(get<QLabel>("Label10")->text(), QStringLiteral("次数"));
    get<QAction>("Toolbar1_sup")->trigger();
    QVERIFY(!get<QTimer>("Timer1")->isActive());
    QCOMPARE(get<QPushButton>("ComSta")->text(), QStringLiteral("继续(&G)"));
    // The same action that started the run now offers to continue it.
    QCOMPARE(start->toolTip(), QStringLiteral("继续摇奖分析"));
    QVERIFY(prompts.allAnswered());
  }


  // Long shares under the bars and thirty chosen numbers must not push the window past a
  // 1280-pixel screen.
  void longSharesAndAllNumbersChosenKeepTheWindowOnScreen() {
    test::ScriptedPrompter prompts;
    session().setPoolSize(30);
    get<QAction>("meuS_20")->trigger();
    QTest::mouseClick(get<QPushButton>("Command41"), Qt::LeftButton);
    QCOMPARE(get<QLabel>("Label5")->text(), QStringLiteral("30"));
    for (int i = 1; i <= 30; ++i) get<QLabel>(QStringLiteral("Label6_%1").arg(i))->setText(QStringLiteral("12.7884615384615"));
    // The right-hand panels share the screen with the history panel.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A limit of 800 pixels leaves 480 of the 1280 for the history panel.
    for (const char* panel : {"selectionPanel", "simulationPanel"}) {
      const int width = get<QWidget>(panel)->minimumSizeHint().width();
      QVERIFY2(width <= 800, qPrintable(QStringLiteral("%1: %2").arg(panel).arg(width)));
    }
    QVERIFY(prompts.allAnswered());
  }
};

// Supplies main() with an application object, which widgets need before they can be created.
QTEST_MAIN(MainWindowUiTest)
#include "main_window_uitest.moc"
