#include <QAccessible>
#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "domain/DateText.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "ui/shell/Form1.h"
#include "app/shell/ProfileStore.h"
#include "ui/shell/StartUp.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "app/prize/PrizeFixture.h"
#include "support/UiHelpers.h"
#include "MainWindowTest.h"

using namespace velmora;

// The real main window with every module installed: what the player does in one subsystem
// shows up in the others.
class MainWindowUiTest : public test::MainWindowTest {
  Q_OBJECT



 private Q_SLOTS:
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
    QCOMPARE(get<QLabel>("StatusBar1_Panel3")->text(), QStringLiteral("7号，共计复选：21注,合计：42元"));

    // A smaller pool leaves no chosen number above it.
    get<QAction>("meuS_12")->trigger();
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
    QTRY_VERIFY(get<QLabel>("Label11")->text().toInt() > 0);
    QCOMPARE(get<QLabel>("Label10")->text(), QStringLiteral("次数"));
    get<QAction>("Toolbar1_sup")->trigger();
    QVERIFY(!get<QTimer>("Timer1")->isActive());
    QCOMPARE(get<QPushButton>("ComSta")->text(), QStringLiteral("继续(&G)"));
    QCOMPARE(start->toolTip(), QStringLiteral("继续摇奖分析"));
    QVERIFY(prompts.allAnswered());
  }


  // The status bar shows the date and the time in the Chinese form whatever the desktop's locale.
  void statusBarShowsChineseDateAndTime() {
    closeMainWindow();
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const bool opened = openMainWindow();
    QLocale::setDefault(before);
    QVERIFY(opened);
    const QString date = get<QLabel>("StatusBar1_Panel1")->text();
    QVERIFY2(date == longDateText(QDate::currentDate()) || date == longDateText(QDate::currentDate().addDays(-1)),
             qPrintable(date));
    QVERIFY(date.endsWith(QStringLiteral("日")));
    QVERIFY(QRegularExpression("^\\d{2}:\\d{2}:\\d{2}$").match(get<QLabel>("StatusBar1_Panel2")->text()).hasMatch());
  }

  // Every control of the main window has a name for an accessibility tool: its caption, or a
  // short Chinese name that says what it is (and then its content as the description).
  void everyControlHasAnAccessibleName() {
    // A history of seven-digit issues: the entry's caption names the next one.
    session().setFig(test::historyWithNewest(2024001, {3, 7, 12, 21, 30}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(get<QLabel>("Label12_1")->text(), QStringLiteral("在右输入2024002 期历史号码:"));
    const QStringList unnamed = test::accessibilityFaults(form_.get());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));

    const std::pair<const char*, const char*> names[] = {
        {"MaskEdBox1_1", "第1个号码"}, {"MaskEdBox1_5", "第5个号码"},     {"Label100", "拖码列表"},
        {"Label5", "拖码个数"},        {"Label8", "胆码列表"},           {"Label19", "胆码个数"},
        {"Label1_0", "第1个机选号码"}, {"Label2_4", "第5个预测号码"},     {"Label11", "摇奖次数"},
        {"StatusBar1_Panel1", "当前日期"}, {"StatusBar1_Panel2", "当前时间"}, {"StatusBar1_Panel3", "注数和金额"},
        {"cmdAbandon", "放弃输入"},    {"Command1_12", "12"}};
    for (const auto& [name, expected] : names)
      QCOMPARE(QAccessible::queryAccessibleInterface(get<QWidget>(name))->text(QAccessible::Name), QString::fromUtf8(expected));
    // The tool bar's parts, its own as well as its buttons, from the first a reader meets.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(get<QWidget>("Toolbar1"));
    QStringList nameless;
    for (int i = 0; i < bar->childCount(); ++i) {
      QAccessibleInterface* part = bar->child(i);
      if (!part->object()->inherits("QToolBarSeparator") && part->text(QAccessible::Name).trimmed().isEmpty())
        nameless << QStringLiteral("%1 (role %2)").arg(i).arg(int(part->role()), 0, 16);
    }
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(", ")));

    // A named list tells what it holds.
    test::ScriptedPrompter prompts;
    for (int n : {3, 1, 2}) QTest::mouseClick(get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton);
    QCOMPARE(QAccessible::queryAccessibleInterface(get<QWidget>("Label100"))->text(QAccessible::Description),
             QStringLiteral(" 3 1 2"));
    QCOMPARE(QAccessible::queryAccessibleInterface(get<QWidget>("Label5"))->text(QAccessible::Description),
             QStringLiteral("3"));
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
    for (const char* panel : {"selectionPanel", "simulationPanel"}) {
      const int width = get<QWidget>(panel)->minimumSizeHint().width();
      QVERIFY2(width <= 800, qPrintable(QStringLiteral("%1: %2").arg(panel).arg(width)));
    }
    QVERIFY(prompts.allAnswered());
  }
};

QTEST_MAIN(MainWindowUiTest)
#include "main_window_uitest.moc"
