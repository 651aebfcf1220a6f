#include <QAbstractItemModel>
#include <QAction>
#include <QDialog>
#include <QTimer>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

#include "app/Session.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"
#include "ui/filter/FilterButtons.h"
#include "ui/filter/FilterWindow.h"
#include "engine/filter/StoredTable.h"
#include "domain/TicketList.h"
#include "app/selection/SelectionController.h"
#include "support/ScriptedPrompter.h"
#include "support/UiHelpers.h"
#include "support/WriteBeside.h"
#include "MainWindowTest.h"

using namespace velmora;

namespace {

using Row = std::vector<int>;
using Rows = std::vector<Row>;

// What the filter window showed while it was up.
struct Seen {
  bool shown = false;
  QString name;
  QString title;
  Rows grid;  // the numbers of the listed rows, in the order listed
  bool templateFilter = false;
};

Rows gridRows(filter::FilterWindow& w) {
  QAbstractItemModel* m = w.findChild<QTableView*>(QStringLiteral("MSFlexGrid1"))->model();
  Rows out;
  for (int r = 0; r < m->rowCount(); ++r) {
    Row row;
    for (int c = 1; c <= 5; ++c) row.push_back(m->index(r, c).data().toInt());
    out.push_back(row);
  }
  return out;
}

Rows sortedRows(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

int sumOf(const Row& row) { return std::accumulate(row.begin(), row.end(), 0); }

}  // namespace

// The filter window reached from the main window's commands, with the launcher the program uses:
// every mode opens modally on what its command wrote or what its table holds, and what the window
// did is in the database once it closes.
class FilterFromMainWindowUiTest : public test::MainWindowTest {
  Q_OBJECT

  Database& filnum() { return *session().dbFilnum(); }

  // The rows of `table` that no step removed, in stored order.
  Rows remaining(const QString& table) {
    if (!filnum().tableExists(table)) return {};
    const auto t = filter::CombinationTable::load(filnum(), table);
    Rows out;
    for (int r = 0; r < t.rowCount(); ++r)
      if (!t.unslt[static_cast<size_t>(r)]) out.emplace_back(t.numbers(r), t.numbers(r) + t.width());
    return out;
  }

  void click(int n) { QTest::mouseClick(get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton); }
  void choose(std::initializer_list<int> numbers) {
    for (int n : numbers) click(n);
    QMetaObject::invokeMethod(get<QMenu>("mnuSl"), "aboutToShow");
  }

  // Triggers `action` and, once the filter window it opens is up, notes what
  // it shows, runs `act` in it and closes it. Nothing is seen when no window came up.
  Seen openThrough(const QString& action, const std::function<void(filter::FilterWindow&)>& act = {}) {
    Seen seen;
    const auto hook = test::whenShown<filter::FilterWindow>([&] {
      auto* w = qobject_cast<filter::FilterWindow*>(QApplication::activeModalWidget());
      if (!w || !w->isVisible()) return;
      seen.shown = true;
      seen.name = w->objectName();
      seen.title = w->windowTitle();
      seen.grid = gridRows(*w);
      seen.templateFilter = w->findChild<QWidget*>(QStringLiteral("Option43")) != nullptr;
      if (act) act(*w);
      w->accept();
    });
    QAction* a = form_->findChild<QAction*>(action);
    if (!a) qFatal("no command %s", qPrintable(action));
    if (!a->isEnabled()) {
      qWarning("command %s is off", qPrintable(action));
      return seen;
    }
    a->trigger();
    return seen;
  }

  // Clicking the template button of the open window adds its remaining rows to the template.
  static void addToTemplate(filter::FilterWindow& w) {
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdAdmb")), Qt::LeftButton);
  }

  QString writeTickets() {
    const QString path = env_->root() + QStringLiteral("/tickets.txt");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write("03 09 14 20 27\r\n01 02 03 04 05\r\n");
    return path;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(openMainWindow());
    form_->selection().simulation().seedRandom(7);
  }
  void cleanup() { closeMainWindow(); }

  void eachModeOpensFromItsCommand_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("rows");  // -1: as many as the wheel gives
    QTest::addRow("listing") << "mnuLst" << "GAgan" << 6;
    QTest::addRow("banker listing") << "mnuDtlst" << "Gdanagan" << 5;
    QTest::addRow("wheel") << "meuRt_9" << "GAganRote" << -1;
    QTest::addRow("ticket text") << "mnuRdtxt" << "GAganRead" << 2;
    QTest::addRow("recall") << "mnuCallfd" << "GAganMb" << 6;
    QTest::addRow("template recall") << "mnuCallZhmb" << "GAganZhMb" << 6;
    QTest::addRow("wheel recall") << "mnuCallRote" << "GAganRoteMb" << -1;
  }
  void eachModeOpensFromItsCommand() {
    QFETCH(QString, action);
    QFETCH(QString, mode);
    QFETCH(int, rows);
    test::ScriptedPrompter prompts;
    const filter::FilterMode* m = filter::filterMode(mode);
    QVERIFY(m);

    // What the command needs first: chosen numbers, a ticket text, or a table an earlier window left.
    if (action == "mnuLst" || action == "mnuCallfd" || action == "mnuCallZhmb") choose({1, 2, 3, 4, 5, 6});
    if (action == "mnuDtlst") {
      SelectionController& c = form_->selection();
      c.picking().numberRightClick(20);
      c.picking().bankerToggle();
      c.picking().numberRightClickDone();
      choose({1, 2, 3, 4, 5});
    }
    if (action == "meuRt_9" || action == "mnuCallRote") {
      choose({1, 2, 3, 4, 5, 6, 7, 8, 9});
      QMetaObject::invokeMethod(get<QMenu>("mnuRt"), "aboutToShow");
    }
    if (action == "mnuRdtxt") {
      prompts.expectOpenFile(writeTickets());
      prompts.expectInput(QStringLiteral("从第几个字符开始读取"), QStringLiteral("1"));
    }
    if (action == "mnuCallfd") QVERIFY(openThrough("mnuLst").shown);
    if (action == "mnuCallZhmb") {
      prompts.expectMessage(QStringLiteral("加入组号模板"), MsgAnswer::Yes).expectMessage(QStringLiteral("组号模板现有"));
      QVERIFY(openThrough("mnuLst", addToTemplate).shown);
    }
    if (action == "mnuCallRote") QVERIFY(openThrough("meuRt_9").shown);

    const Seen seen = openThrough(action);
    QVERIFY(seen.shown);
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join('\n')));
    QCOMPARE(seen.name, mode);
    const Rows stored = remaining(m->tableName());
    QVERIFY(!stored.empty());
    if (rows >= 0) QCOMPARE(int(stored.size()), rows);
    QCOMPARE(seen.title, filter::listCaption(int(stored.size())));
    QCOMPARE(seen.grid, m->openingList == filter::OpeningList::RemainingByNumbers ? sortedRows(stored) : stored);
    QCOMPARE(seen.templateFilter, mode != "GAganZhMb");
  }

  // On a fresh profile each recall says what the player must do first, the empty combination
  // template too.
  void recallsOnAFreshProfile() {
    test::ScriptedPrompter prompts;
    const struct {
      const char* action;
      const char* says;
    } refused[] = {{"mnuCallfd", "请先排列组合"}, {"mnuCallRote", "请先选好号码，在“组号方式”菜单中用一个旋转矩阵排列组合"},
                   {"mnuCatxt", "请先用“读取组号文本过滤”读取一个组号文本"},
                   {"mnuCallZhmb", "组号模板中还没有组合。请先在过滤窗口中用“添加到组号模板”"}};
    for (const auto& r : refused) {
      prompts.expectMessage(QString::fromUtf8(r.says));
      QVERIFY2(!openThrough(r.action).shown, r.action);
      QVERIFY2(prompts.allAnswered(), r.action);
    }
    QVERIFY(prompts.shown().size() == 4);
  }

  // The wheel recall lists its rows ordered by their numbers, whatever order the table holds them in.
  void theWheelRecallListsByNumbers() {
    test::ScriptedPrompter prompts;
    const Rows stored{{7, 9, 12, 20, 22}, {1, 2, 3, 4, 5}, {3, 8, 9, 10, 28}, {1, 2, 3, 4, 9}, {2, 4, 6, 8, 10}};
    TicketList tickets;
    for (const Row& row : stored) {
      quint8 n[5];
      for (int p = 0; p < 5; ++p) n[p] = static_cast<quint8>(row[static_cast<size_t>(p)]);
      tickets.append(n);
    }
    auto table = filter::CombinationTable::fromTickets(QStringLiteral("zuheRote"), tickets);
    table.unslt[2] = 1;  // left out by an earlier use
    test::writeBeside(filnum(), [&table](Database& writer) { filter::writeNewTable(writer, table); });

    const Seen seen = openThrough("mnuCallRote");
    QVERIFY(seen.shown);
    QCOMPARE(seen.name, QStringLiteral("GAganRoteMb"));
    QCOMPARE(seen.title, filter::listCaption(4));
    QCOMPARE(seen.grid, (Rows{{1, 2, 3, 4, 5}, {1, 2, 3, 4, 9}, {2, 4, 6, 8, 10}, {7, 9, 12, 20, 22}}));
    QVERIFY(prompts.allAnswered());
  }

  // A step run in the window is in the database once the window closes: the recall lists what it left.
  void aStepReachesTheDatabaseAndTheRecall() {
    test::ScriptedPrompter prompts;
    choose({1, 2, 3, 4, 5, 6});  // sums 15 .. 20
    QString afterStep;
    const Seen listing = openThrough("mnuLst", [&afterStep](filter::FilterWindow& w) {
      w.findChild<QLineEdit*>(QStringLiteral("Text2_0"))->setText(QStringLiteral("16"));
      w.findChild<QLineEdit*>(QStringLiteral("Text2_1"))->setText(QStringLiteral("18"));
      QTest::mouseClick(w.findChild<QWidget*>(QStringLiteral("Option23")), Qt::LeftButton);
      afterStep = w.windowTitle();
    });
    QVERIFY(listing.shown);
    QCOMPARE(listing.title, filter::listCaption(6));
    QCOMPARE(afterStep, filter::listCaption(3));

    const Rows kept = remaining(QStringLiteral("zuhe"));
    QCOMPARE(int(kept.size()), 3);
    for (const Row& row : kept) QVERIFY(sumOf(row) >= 16 && sumOf(row) <= 18);

    const Seen recall = openThrough("mnuCallfd");
    QVERIFY(recall.shown);
    QCOMPARE(recall.name, QStringLiteral("GAganMb"));
    QCOMPARE(recall.title, filter::listCaption(3));
    QCOMPARE(recall.grid, kept);
    QVERIFY(prompts.allAnswered());
  }

  // The drawing simulation ends while the player filters its listing: the question waits until the
  // window closes, the window and the table keep the player's rows meanwhile, and 确定 then lists
  // the prediction in a window of its own, not over the first.
  void theRunsQuestionWaitsForTheFilterWindow_data() {
    QTest::addColumn<bool>("list");
    QTest::newRow("确定") << true;
    QTest::newRow("取消") << false;
  }
  void theRunsQuestionWaitsForTheFilterWindow() {
    QFETCH(bool, list);
    test::ScriptedPrompter prompts;
    get<QAction>("meuSpd1")->trigger();  // the shortest run
    choose({2, 5, 9, 13, 17, 21});
    prompts.expectMessage(QStringLiteral("预测结果已经得出"), list ? MsgAnswer::Ok : MsgAnswer::Cancel);
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    QVERIFY(get<QTimer>("Timer1")->isActive());
    bool ended = false;
    QStringList askedWhileOpen;
    QString captionAfterRun;
    Rows listedAfterRun;
    const Seen first = openThrough("mnuLst", [&](filter::FilterWindow& w) {
      // The player takes the first ticket out while the run goes on to its end.
      auto* grid = w.findChild<QTableView*>(QStringLiteral("MSFlexGrid1"));
      grid->setCurrentIndex(grid->model()->index(0, 1));
      QTest::keyClick(grid, Qt::Key_Space);
      ended = QTest::qWaitFor([this] { return !get<QTimer>("Timer1")->isActive(); }, 30000);
      QCoreApplication::processEvents();
      askedWhileOpen = prompts.shown();
      captionAfterRun = w.windowTitle();
      listedAfterRun = gridRows(w);
    });
    QVERIFY(first.shown);
    QVERIFY(ended);
    QVERIFY2(askedWhileOpen.isEmpty(), qPrintable(askedWhileOpen.join('\n')));
    QCOMPARE(captionAfterRun, filter::listCaption(5));
    QCOMPARE(listedAfterRun, first.grid);

    int windowsUp = -1;
    Rows listedSecond;
    const auto second = test::whenShown<filter::FilterWindow>([&] {
      auto* w = qobject_cast<filter::FilterWindow*>(QApplication::activeModalWidget());
      if (!w) return;
      windowsUp = 0;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<filter::FilterWindow*>(top) && top->isVisible()) ++windowsUp;
      listedSecond = gridRows(*w);
      w->accept();
    });
    QTRY_VERIFY_WITH_TIMEOUT(prompts.allAnswered(), 10000);
    QCOMPARE(prompts.shown().size(), 1);
    if (list) {
      // The prediction's listing, alone on the screen.
      QCOMPARE(windowsUp, 1);
      QVERIFY(!listedSecond.empty());
      QCOMPARE(remaining(QStringLiteral("zuhe")), listedSecond);
    } else {
      QCOMPARE(windowsUp, -1);
      QCOMPARE(remaining(QStringLiteral("zuhe")), Rows(first.grid.begin() + 1, first.grid.end()));
    }
  }

  // The busy pointer covers a listing's work up to its window and ends as the window shows: the
  // player works the window, and the main window behind it, under the normal pointer.
  void theBusyPointerEndsAsTheListingWindowShows_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("mode");
    QTest::newRow("listing") << "mnuLst" << "GAgan";
    QTest::newRow("banker listing") << "mnuDtlst" << "Gdanagan";
    QTest::newRow("six-number listing") << "mnu8Lst" << "GAganf";
    QTest::newRow("banker six-number listing") << "mnuDt8lst" << "Gdanaganf";
    QTest::newRow("simulation's listing, toolbar") << "Toolbar1_fx" << "GAgan";
  }
  void theBusyPointerEndsAsTheListingWindowShows() {
    QFETCH(QString, command);
    QFETCH(QString, mode);
    test::ScriptedPrompter prompts;
    if (command.startsWith("mnuDt")) {
      SelectionController& c = form_->selection();
      c.picking().numberRightClick(20);
      c.picking().bankerToggle();
      c.picking().numberRightClickDone();
    }
    if (command == "mnu8Lst") choose({1, 2, 3, 4, 5, 6, 7});
    else choose({1, 2, 3, 4, 5, 6});
    if (command == "Toolbar1_fx") {
      get<QAction>("meuSpd1")->trigger();
      prompts.expectMessage(QStringLiteral("预测结果已经得出"), MsgAnswer::Cancel);
      QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(prompts.allAnswered(), 30000);
    }
    struct {
      bool shown = false;
      QString name;
      bool overrideCursor = true;
      int busyShown = -1;
      bool mainWindowWaits = true;
    } up;
    const auto hook = test::whenShown<QDialog>([&] {
      auto* w = qobject_cast<filter::FilterFrame*>(QApplication::activeModalWidget());
      if (!w) return;
      up.shown = true;
      up.name = w->objectName();
      up.overrideCursor = QApplication::overrideCursor() != nullptr;
      up.busyShown = prompts.busyShown();
      up.mainWindowWaits = form_->testAttribute(Qt::WA_SetCursor) && form_->cursor().shape() == Qt::WaitCursor;
      w->accept();
    });
    QAction* a = get<QAction>(command);
    QVERIFY(a->isEnabled());
    a->trigger();
    QVERIFY(up.shown);
    QCOMPARE(up.name, mode);
    QVERIFY(!up.overrideCursor);
    QCOMPARE(up.busyShown, 0);
    QVERIFY(!up.mainWindowWaits);
    // Nothing comes back once the window has closed.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(prompts.busyShown(), 0);
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join('\n')));
  }

  // 开始 right after a listing: the listing made the chosen count the ball count, so nothing can be
  // drawn. The player is told why, with both counts and the menu to choose another, the buttons
  // stay as they were, and the ball-count menu ticks the count in force.
  void aStartAfterAListingSaysWhyAndLeavesTheButtons() {
    test::ScriptedPrompter prompts;
    choose({1, 2, 3, 4, 5, 6});
    QVERIFY(openThrough("mnuLst").shown);
    QVERIFY(get<QAction>("meuDanxuan_6")->isChecked());
    for (int k = 5; k <= 15; ++k)
      if (k != 6) QVERIFY2(!get<QAction>(QStringLiteral("meuDanxuan_%1").arg(k))->isChecked(), qPrintable(QString::number(k)));
    const QStringList buttons{"ComSta", "ComSpd", "ComRst"};
    auto enabled = [&] {
      QList<bool> out;
      for (const QString& b : buttons) out << get<QPushButton>(b)->isEnabled();
      out << get<QAction>("meuAgarr")->isEnabled();
      return out;
    };
    const QList<bool> before = enabled();
    QVERIFY(before.front());
    prompts.expectMessage(QStringLiteral("每次摇出的号码现为6个，所选号码有6个"));
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join('\n')));
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(prompts.shown().front().contains(QStringLiteral("“组号方式”菜单的“摇奖复选选择”")));
    QCOMPARE(enabled(), before);
    QVERIFY(!get<QTimer>("Timer1")->isActive());
    QCOMPARE(get<QLabel>("Label11")->text(), QStringLiteral("0"));

    // Choosing 5数单选 then starts a run.
    QMetaObject::invokeMethod(get<QMenu>("meuAgn"), "aboutToShow");
    get<QAction>("meuDanxuan_5")->trigger();
    QVERIFY(get<QAction>("meuDanxuan_5")->isChecked());
    QVERIFY(!get<QAction>("meuDanxuan_6")->isChecked());
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    QVERIFY(get<QTimer>("Timer1")->isActive());
    QCOMPARE(prompts.shown().size(), 1);
    QTest::mouseClick(get<QPushButton>("ComSpd"), Qt::LeftButton);
  }

  // A command that would open a second window on the table an open window holds (reached while
  // that window is up, as an accessibility tool reaches the main window's menus) opens nothing and
  // writes nothing: the open window comes forward and keeps its rows.
  void aHeldTableGetsNoSecondWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("recall") << "mnuCallfd";
    QTest::newRow("listing") << "mnuLst";
  }
  void aHeldTableGetsNoSecondWindow() {
    QFETCH(QString, command);
    test::ScriptedPrompter prompts;
    choose({1, 2, 3, 4, 5, 6, 7});
    bool secondShown = false;
    int raised = 0;
    Rows listedAfter;
    QString captionAfter;
    const Seen seen = openThrough("mnuLst", [&](filter::FilterWindow& w) {
      auto* grid = w.findChild<QTableView*>(QStringLiteral("MSFlexGrid1"));
      grid->setCurrentIndex(grid->model()->index(2, 1));
      QTest::keyClick(grid, Qt::Key_Space);
      const auto second = test::whenShown<filter::FilterWindow>([&] {
        secondShown = true;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog != &w)
          dialog->reject();
      });
      const auto raisedHook = std::make_unique<filter::EventHook>(&w, [&](QObject*, QEvent* e) {
        if (e->type() == QEvent::ZOrderChange) ++raised;
        return false;
      });
      choose({8, 9, 10, 11, 12, 13});
      get<QAction>(command)->trigger();
      QCoreApplication::processEvents();
      listedAfter = gridRows(w);
      captionAfter = w.windowTitle();
    });
    QVERIFY(seen.shown);
    QVERIFY(!secondShown);
    QVERIFY(raised > 0);
    QCOMPARE(listedAfter, seen.grid);
    QCOMPARE(captionAfter, filter::listCaption(20));
    QCOMPARE(int(remaining(QStringLiteral("zuhe")).size()), 20);
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.shown().join('\n')));
  }
};

QTEST_MAIN(FilterFromMainWindowUiTest)
#include "filter_from_main_window_uitest.moc"
