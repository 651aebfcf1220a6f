#include <QAction>
#include <QFile>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <array>
#include <bit>
#include <functional>
#include <vector>

#include "ui/shell/MainWindowTest.h"
#include "app/Session.h"
#include "app/selection/SelectionController.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/StoredTable.h"
#include "store/Database.h"
#include "app/workspace/FilterDocument.h"
#include "engine/filter/FilterFixture.h"
#include "support/PointerClick.h"
#include "support/ScriptedPrompter.h"
#include "support/TabWalk.h"
#include "support/UiHelpers.h"
#include "support/WriteBeside.h"
#include "ui/filter/FilterButtons.h"
#include "ui/sixnum/SixNumberWindow.h"
#include "ui/widgets/NamePicker.h"

using namespace velmora;
using namespace velmora::filter;

Q_DECLARE_METATYPE(std::function<void()>)

// The six-number window in its three modes, each opened by its command in the real main window.
class SixNumberWindowUiTest : public test::MainWindowTest {
  Q_OBJECT

  void click(int n) { QTest::mouseClick(get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton); }
  void openMenu(const char* name) { QMetaObject::invokeMethod(get<QMenu>(name), "aboutToShow"); }
  // The window's connection, which only reads.
  Database& filnum() { return *session().dbFilnum(); }
  // Writes `table` as a listing writes it, beside the window's connection.
  void write(CombinationTable& table) {
    test::writeBeside(filnum(), [&table](Database& writer) { writeNewTable(writer, table); });
  }
  // Thirteen numbers of the game; the banker-drag listing takes the first as its banker.
  static constexpr std::array<int, 13> kThirteen = {1, 3, 4, 6, 8, 11, 12, 14, 15, 17, 18, 20, 22};
  static constexpr int kBanker = 1;
  // Every six of the thirteen, or with the banker every five of the other twelve.
  static std::vector<std::vector<int>> groupsOf(bool withBanker) {
    std::vector<std::vector<int>> out;
    const int n = static_cast<int>(kThirteen.size());
    for (int mask = 0; mask < (1 << n); ++mask) {
      if (std::popcount(static_cast<unsigned>(mask)) != 6 || (withBanker && !(mask & 1))) continue;
      std::vector<int> g;
      for (int i = 0; i < n; ++i)
        if (mask & (1 << i)) g.push_back(kThirteen[static_cast<size_t>(i)]);
      out.push_back(g);
    }
    return out;
  }
  // Twelve groups {a, 5, 7, b, 20, 30}, a in 1..3 and b in 10..13: spans 29, 28 and 27 by a.
  static CombinationTable spannedGroups() {
    TicketList t;
    t.width = 6;
    for (quint8 a = 1; a <= 3; ++a)
      for (quint8 b = 10; b <= 13; ++b) {
        const quint8 g[6] = {a, 5, 7, b, 20, 30};
        t.append(g);
      }
    return CombinationTable::fromTickets("zuhef", t);
  }
  int settingRows() {
    if (!filnum().tableExists("Canshu")) return 0;
    Statement q = filnum().prepare("SELECT COUNT(*) FROM Canshu");
    q.executeStep();
    return q.getColumn(0).getInt();
  }
  template <class T>
  static T* in(QWidget& w, const QString& name) {
    T* c = w.findChild<T*>(name);
    if (!c) qFatal("control %s not found", qPrintable(name));
    return c;
  }

 private slots:
  void init() { QVERIFY(openMainWindow()); }
  void cleanup() { closeMainWindow(); }

  void eachModeOpensFromItsCommand_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("groups");
    QTest::addColumn<QString>("gapTick");  // the caption of the 最大差值 tick box
    QTest::addColumn<std::function<void()>>("command");
    auto* self = this;
    QTest::newRow("every six of seven") << "GAganf" << "复选组合情况排列总表（每页至多显示10000注）：" << 7 << "最大差值"
                                        << std::function<void()>([self] {
                                             for (int n : {1, 4, 9, 12, 15, 20, 22}) self->click(n);
                                             self->openMenu("mnuSl");
                                             self->get<QAction>("mnu8Lst")->trigger();
                                           });
    QTest::newRow("a banker with six drags") << "Gdanaganf" << "胆拖组合情况排列总表（每页至多显示10000注）：" << 6 << "最大差值："
                                             << std::function<void()>([self] {
                                                  for (int n : {2, 5, 9, 13, 17, 21}) self->click(n);
                                                  SelectionController& c = self->form_->selection();
                                                  c.picking().numberRightClick(8);
                                                  c.picking().bankerToggle();
                                                  c.picking().numberRightClickDone();
                                                  self->openMenu("mnuSl");
                                                  self->get<QAction>("mnuDt8lst")->trigger();
                                                });
    QTest::newRow("the recall of what is left") << "GAganfMb" << "复选组合情况排列总表（每页至多显示10000注）：" << 2 << "最大差值"
                                                << std::function<void()>([self] {
                                                     TicketList t;
                                                     t.width = 6;
                                                     for (const quint8* g : {(const quint8*)"\x01\x02\x03\x04\x05\x06",
                                                                             (const quint8*)"\x01\x02\x03\x04\x05\x07",
                                                                             (const quint8*)"\x02\x04\x06\x08\x0a\x0c"})
                                                       t.append(g);
                                                     CombinationTable table = CombinationTable::fromTickets("zuhef", t);
                                                     table.unslt[1] = 1;
                                                     self->write(table);
                                                     self->get<QAction>("mnuCallfd6")->trigger();
                                                   });
  }

  // The window shows its mode's groups and amount, passes the accessibility walk, runs a
  // condition, refuses counts the groups cannot hold, saves nothing on Cancel and leaves its state
  // in zuhef for the recall.
  void eachModeOpensFromItsCommand() {
    QFETCH(QString, mode);
    QFETCH(QString, title);
    QFETCH(int, groups);
    QFETCH(QString, gapTick);
    QFETCH(std::function<void()>, command);
    test::ScriptedPrompter prompts;
    prompts.expectInput("大小必须在1~6之间", "7")
        .expectMessage("请输入1~6之间的数字")
        .expectInput("大小必须在1~6之间", "")
        .expectInput("1~9之间", "8")
        .expectInput("分组每组数目，大小必须在1~6之间", "7")
        .expectMessage("请输入1~6之间的数字")
        .expectInput("分组每组数目", "2.5")
        .expectMessage("请输入1~6之间的数字")
        .expectInput("分组每组数目", "")
        .expectInput("过滤设置名字", "");
    const int settingsBefore = settingRows();
    bool seen = false;
    int left = -1;
    const auto hook = test::whenShown<SixNumberWindow>([&] {
      auto* w = test::topLevel<SixNumberWindow>(mode);
      if (!w) return;
      seen = true;
      QCOMPARE(w->windowTitle(), title);
      QCOMPARE(in<QCheckBox>(*w, "Check1_14")->text(), gapTick);
      QCOMPARE(in<QCheckBox>(*w, "Check1_15")->text(), QStringLiteral("首尾差值"));
      auto* grid = in<QTableView>(*w, "MSFlexGrid1");
      QCOMPARE(grid->model()->rowCount(), groups);
      QCOMPARE(grid->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("第六位"));
      QCOMPARE(in<QLabel>(*w, "Label6")->text(), QString::number(groups * 12) + QStringLiteral("圆"));
      // The shared walk: named controls, the amount heard ("所需金额" and its value), and the
      // window as it opens within a 1024×768 screen, frame included; the upper bounds in sight.
      const QStringList faults = test::accessibilityFaults(w);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
      auto* conditions = in<QScrollArea>(*w, "conditionScroll");
      QVERIFY(conditions->widget()->width() <= conditions->viewport()->width());

      // 首尾差值 kept within 0..10: the amount follows the list, in 元.
      in<QLineEdit>(*w, "Text20_1")->setText("10");
      QTest::mouseClick(in<StepOption>(*w, "Option7"), Qt::LeftButton);
      left = grid->model()->rowCount();
      QCOMPARE(in<QLabel>(*w, "Label6")->text(), QString::number(left * 12) + QStringLiteral("元"));
      QCOMPARE(grid->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("首尾差值"));

      QTest::mouseClick(in<StepOption>(*w, "Option25_0"), Qt::LeftButton);
      QTest::mouseClick(in<StepOption>(*w, "Option30"), Qt::LeftButton);
      QCOMPARE(grid->model()->rowCount(), left);
      QTest::mouseClick(in<QPushButton>(*w, "Command7"), Qt::LeftButton);
      QTest::mouseClick(in<QPushButton>(*w, "cmdQut"), Qt::LeftButton);
    });
    command();
    QVERIFY(seen);
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join('\n')));
    QCOMPARE(settingRows(), settingsBefore);
    // The state of the groups is in zuhef when the window has closed.
    const CombinationTable stored = CombinationTable::load(filnum(), "zuhef");
    QCOMPARE(stored.remainingCount(), left);
  }

  // Every mode opens with 逻辑和 and 保留 chosen, each pair exclusive within itself: the integrated
  // filter on those defaults keeps the groups that meet every ticked condition, as a count by hand
  // over the groups the mode lists gives it (逻辑或 would keep far more).
  void integratedFilterOnTheOpeningChoices_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<std::function<void()>>("command");
    auto* self = this;
    QTest::newRow("every six of thirteen") << "GAganf" << std::function<void()>([self] {
      for (int n : kThirteen) self->click(n);
      self->openMenu("mnuSl");
      self->get<QAction>("mnu8Lst")->trigger();
    });
    QTest::newRow("a banker with twelve drags") << "Gdanaganf" << std::function<void()>([self] {
      for (int n : kThirteen)
        if (n != kBanker) self->click(n);
      SelectionController& c = self->form_->selection();
      c.picking().numberRightClick(kBanker);
      c.picking().bankerToggle();
      c.picking().numberRightClickDone();
      self->openMenu("mnuSl");
      self->get<QAction>("mnuDt8lst")->trigger();
    });
    QTest::newRow("the recall of every six of thirteen") << "GAganfMb" << std::function<void()>([self] {
      TicketList t;
      t.width = 6;
      for (const std::vector<int>& g : self->groupsOf(false)) {
        quint8 n[6];
        for (int i = 0; i < 6; ++i) n[i] = static_cast<quint8>(g[static_cast<size_t>(i)]);
        t.append(n);
      }
      CombinationTable table = CombinationTable::fromTickets("zuhef", t);
      self->write(table);
      self->get<QAction>("mnuCallfd6")->trigger();
    });
  }

  void integratedFilterOnTheOpeningChoices() {
    QFETCH(QString, mode);
    QFETCH(std::function<void()>, command);
    // By hand: the groups with two or three even numbers and four or five above half of N.
    const int N = session().intBitnum();
    int both = 0, either = 0;
    for (const std::vector<int>& g : groupsOf(mode == "Gdanaganf")) {
      int even = 0, big = 0;
      for (int n : g) even += n % 2 == 0, big += 2 * n > N;
      const bool evenHolds = even >= 2 && even <= 3, bigHolds = big >= 4 && big <= 5;
      both += evenHolds && bigHolds;
      either += evenHolds || bigHolds;
    }
    QVERIFY2(both > 0 && both < either, qPrintable(QStringLiteral("%1 / %2").arg(both).arg(either)));
    test::ScriptedPrompter prompts;
    bool seen = false;
    const auto hook = test::whenShown<SixNumberWindow>([&] {
      auto* w = test::topLevel<SixNumberWindow>(mode);
      if (!w) return;
      seen = true;
      // A failed check leaves the hook early: the window still closes.
      const auto close = qScopeGuard([w] { w->reject(); });
      auto* andLogic = in<QRadioButton>(*w, "Option37_0");
      auto* orLogic = in<QRadioButton>(*w, "Option37_1");
      auto* keep = in<QRadioButton>(*w, "Option1_0");
      auto* exclude = in<QRadioButton>(*w, "Option1_1");
      QVERIFY(andLogic->isChecked() && !orLogic->isChecked());
      QVERIFY(keep->isChecked() && !exclude->isChecked());
      // Choosing in one pair leaves the other pair's choice.
      QTest::mouseClick(exclude, Qt::LeftButton);
      QTest::mouseClick(keep, Qt::LeftButton);
      QTest::mouseClick(orLogic, Qt::LeftButton);
      QTest::mouseClick(andLogic, Qt::LeftButton);
      QVERIFY(andLogic->isChecked() && keep->isChecked());
      QVERIFY(!orLogic->isChecked() && !exclude->isChecked());

      in<QCheckBox>(*w, "Check1_3")->setChecked(true);  // 偶数个数
      in<QLineEdit>(*w, "Text5_0")->setText("2");
      in<QLineEdit>(*w, "Text5_1")->setText("3");
      in<QCheckBox>(*w, "Check1_4")->setChecked(true);  // 大数个数
      in<QLineEdit>(*w, "Text6_0")->setText("4");
      in<QLineEdit>(*w, "Text6_1")->setText("5");
      QTest::mouseClick(in<StepOption>(*w, "Option29"), Qt::LeftButton);
      QCOMPARE(in<QTableView>(*w, "MSFlexGrid1")->model()->rowCount(), both);
      QCOMPARE(in<QLabel>(*w, "Label6")->text(), QString::number(both * 12) + QStringLiteral("元"));
    });
    command();
    QVERIFY(seen);
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join('\n')));
  }

  // In a window made shorter than the conditions the rows scroll: whatever Tab or Shift+Tab puts
  // the focus on is brought into sight, also where the focus comes into the rows from outside.
  void tabKeepsTheFocusInSight() {
    test::ScriptedPrompter prompts;
    for (int n : {2, 5, 9, 13, 17, 20, 21}) click(n);
    QStringList hiddenForward, hiddenBackward, reached;
    bool scrolled = false, seen = false;
    const auto hook = test::whenShown<SixNumberWindow>([&] {
      auto* w = test::topLevel<SixNumberWindow>("GAganf");
      if (!w) return;
      seen = true;
      const auto close = qScopeGuard([w] { w->reject(); });
      w->activateWindow();
      if (!QTest::qWaitForWindowActive(w)) return;
      w->resize(w->width(), 420);
      QCoreApplication::processEvents();
      QScrollBar* rows = in<QScrollArea>(*w, "conditionScroll")->verticalScrollBar();
      scrolled = rows->maximum() > 0;
      auto* grid = in<QTableView>(*w, "MSFlexGrid1");
      // The rows scrolled away from where the walk comes into them (as the wheel leaves them).
      rows->setValue(rows->maximum());
      grid->setFocus(Qt::MouseFocusReason);
      hiddenForward = test::tabbedOutOfSight(false, &reached);
      rows->setValue(0);
      grid->setFocus(Qt::MouseFocusReason);
      hiddenBackward = test::tabbedOutOfSight(true);
    });
    openMenu("mnuSl");
    get<QAction>("mnu8Lst")->trigger();
    QVERIFY(seen);
    QVERIFY2(scrolled, "the conditions are not scrolled in the short window");
    QVERIFY(reached.size() > 20);
    QVERIFY2(hiddenForward.isEmpty(), qPrintable(hiddenForward.join(", ")));
    QVERIFY2(hiddenBackward.isEmpty(), qPrintable(hiddenBackward.join(", ")));
  }

  // The recall is captioned as its groups were listed: after a listing of every six as that
  // window, after a banker-drag listing as the banker-drag window.
  void theRecallIsCaptionedAsTheGroupsWereListed() {
    test::ScriptedPrompter prompts;
    const QString dragged = QStringLiteral("胆拖组合情况排列总表（每页至多显示10000注）：");
    const QString listed = QStringLiteral("复选组合情况排列总表（每页至多显示10000注）：");
    QStringList titles;
    const auto note = [&titles] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* six = qobject_cast<SixNumberWindow*>(w); six && six->isVisible()) {
          titles << six->objectName() + ' ' + six->windowTitle();
          six->reject();
        }
    };
    std::vector<std::unique_ptr<test::ShowHook>> hooks;
    auto open = [&](const std::function<void()>& command) {
      hooks.push_back(test::whenShown<SixNumberWindow>(note));
      command();
    };
    for (int n : {2, 5, 9, 13, 17, 20, 21}) click(n);
    open([this] {
      openMenu("mnuSl");
      get<QAction>("mnu8Lst")->trigger();
    });
    open([this] { get<QAction>("mnuCallfd6")->trigger(); });
    SelectionController& c = form_->selection();
    c.picking().numberRightClick(8);
    c.picking().bankerToggle();
    c.picking().numberRightClickDone();
    open([this] {
      openMenu("mnuSl");
      get<QAction>("mnuDt8lst")->trigger();
    });
    open([this] { get<QAction>("mnuCallfd6")->trigger(); });
    QCOMPARE(titles, (QStringList{"GAganf " + listed, "GAganfMb " + listed, "Gdanaganf " + dragged, "GAganfMb " + dragged}));
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join('\n')));
  }

  // The whole-list commands, the page turn and named settings on twelve groups, as the list and
  // the amount show them.
  void commandsOnTwelveGroups() {
    TicketList t;
    t.width = 6;
    int made = 0;
    for (quint8 a = 1; a <= 3 && made < 12; ++a)
      for (quint8 b = 10; b <= 13 && made < 12; ++b, ++made) {
        const quint8 g[6] = {a, 5, 7, b, 20, 30};
        t.append(g);
      }
    CombinationTable table = CombinationTable::fromTickets("zuhef", t);
    write(table);
    test::ScriptedPrompter prompts;
    prompts.expectMessage("请输入1~1之间的页码").expectInput("过滤设置名字", "六码甲");
    bool seen = false;
    const auto picker = test::whenShown<NamePicker>([] {
      if (auto* p = test::topLevel<NamePicker>("frmFind")) p->pickRow(0);
    });
    const auto hook = test::whenShown<SixNumberWindow>([&] {
      auto* w = test::topLevel<SixNumberWindow>("GAganf");
      if (!w) return;
      seen = true;
      auto* grid = in<QTableView>(*w, "MSFlexGrid1");
      auto* amount = in<QLabel>(*w, "Label6");
      auto press = [&](const char* name) { QTest::mouseClick(in<QPushButton>(*w, name), Qt::LeftButton); };
      QCOMPARE(amount->text(), QStringLiteral("144圆"));
      // Right after the opening the last step is "nothing filtered": inverting it empties the list,
      // and the undo lists every group again.
      press("Command3");
      QCOMPARE(grid->model()->rowCount(), 0);
      QCOMPARE(amount->text(), QStringLiteral("0元"));
      press("cmdRetn");
      QCOMPARE(grid->model()->rowCount(), 12);
      // Two inversions of everything give the list as before; the undo then the inverted list.
      press("Command2");
      press("Command2");
      QCOMPARE(grid->model()->rowCount(), 12);
      press("cmdRetn");
      QCOMPARE(grid->model()->rowCount(), 0);
      press("Command1");
      QCOMPARE(grid->model()->rowCount(), 12);
      QCOMPARE(amount->text(), QStringLiteral("144元"));
      // A page beyond the list is refused; page 1 lists the twelve, the amount stays.
      in<QLineEdit>(*w, "Text1")->setText("2");
      press("Command111");
      in<QLineEdit>(*w, "Text1")->setText("1");
      press("Command111");
      QCOMPARE(grid->model()->rowCount(), 12);
      QCOMPARE(amount->text(), QStringLiteral("144元"));
      // A setting keeps the bounds, not those of 第6位.
      in<QLineEdit>(*w, "Text2_0")->setText("30");
      in<QLineEdit>(*w, "Text2_1")->setText("90");
      in<QLineEdit>(*w, "Text17_0")->setText("5");
      press("Command7");
      in<QLineEdit>(*w, "Text2_0")->setText("1");
      in<QLineEdit>(*w, "Text17_0")->setText("7");
      press("Command6");
      QCOMPARE(in<QLineEdit>(*w, "Text2_0")->text(), QStringLiteral("30"));
      QCOMPARE(in<QLineEdit>(*w, "Text2_1")->text(), QStringLiteral("90"));
      QCOMPARE(in<QLineEdit>(*w, "Text17_0")->text(), QStringLiteral("7"));
      // The list prints six numbers a group, through the five-number window's printing.
      QStringList opened;
      w->setPrintOutput({[] { return false; }, [&opened](const QString& p) { return opened << p, true; },
                         [] { return false; }});
      press("CmdPrint");
      QCOMPARE(opened.size(), 1);
      QFile printed(opened.value(0));
      QVERIFY(printed.open(QIODevice::ReadOnly));
      QVERIFY(printed.readAll().contains("<01>01 05 07 10 20 30    <02>01 05 07 11 20 30"));
      // A letter typed into a bound box is dropped.
      auto* box = in<QLineEdit>(*w, "Text3_0");
      box->setText(QString());
      box->setFocus();
      QTest::keyClicks(box, "1a.5");
      QCOMPARE(box->text(), QStringLiteral("1.5"));
      w->reject();
    });
    openSixNumberWindow(*context_, sixNumberModes()[0], std::move(table), form_.get());
    QVERIFY(seen);
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join('\n')));
  }

  // After an integrated run under "保留" and "逻辑或", a condition pressed alone keeps what lies
  // inside its bounds, as "保留" shows; the undo takes the whole run back at once.
  void theKeepChoiceShownIsTheOneAStepUses() {
    CombinationTable table = spannedGroups();
    write(table);
    test::ScriptedPrompter prompts;
    bool seen = false;
    const auto hook = test::whenShown<SixNumberWindow>([&] {
      auto* w = test::topLevel<SixNumberWindow>("GAganf");
      if (!w) return;
      seen = true;
      auto* grid = in<QTableView>(*w, "MSFlexGrid1");
      // Spans are 29, 28 and 27 (first number 1, 2, 3): 27..27 holds four groups.
      in<QRadioButton>(*w, "Option37_1")->setChecked(true);
      in<QCheckBox>(*w, "Check1_15")->setChecked(true);
      in<QLineEdit>(*w, "Text20_0")->setText("27");
      in<QLineEdit>(*w, "Text20_1")->setText("27");
      QVERIFY(!in<StepOption>(*w, "Option7")->hasRun());
      QTest::mouseClick(in<StepOption>(*w, "Option29"), Qt::LeftButton);
      QCOMPARE(grid->model()->rowCount(), 4);
      QCOMPARE(grid->model()->columnCount(), 7);
      // The run and the ticked condition it ran show blue captions; an unticked one does not.
      QVERIFY(in<StepOption>(*w, "Option29")->hasRun());
      QVERIFY(in<StepOption>(*w, "Option7")->hasRun());
      QVERIFY(!in<StepOption>(*w, "Option23")->hasRun());
      QTest::mouseClick(in<QPushButton>(*w, "cmdRetn"), Qt::LeftButton);
      QCOMPARE(grid->model()->rowCount(), 12);
      QTest::mouseClick(in<StepOption>(*w, "Option29"), Qt::LeftButton);
      in<QLineEdit>(*w, "Text20_0")->setText("28");
      in<QLineEdit>(*w, "Text20_1")->setText("29");
      QTest::mouseClick(in<StepOption>(*w, "Option7"), Qt::LeftButton);
      QCOMPARE(grid->model()->rowCount(), 0);
      w->reject();
    });
    openSixNumberWindow(*context_, sixNumberModes()[0], std::move(table), form_.get());
    QVERIFY(seen);
    QVERIFY(prompts.allAnswered());
  }

  // A double click on a step runs it once, as one press does (reasons, counts and undo copy
  // alike), and 过滤复位 right after it lists the groups from before the step; a triple click is
  // a double click and a click. The same window opened first takes the presses to compare with.
  void aDoubleClickRunsAStepOnce_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("triple");
    QTest::newRow("condition, double click") << "Option7" << false;
    QTest::newRow("condition, triple click") << "Option7" << true;
    QTest::newRow("integrated, double click") << "Option29" << false;
    QTest::newRow("integrated, triple click") << "Option29" << true;
  }
  void aDoubleClickRunsAStepOnce() {
    QFETCH(QString, step);
    QFETCH(bool, triple);
    // Each opening over the groups as a listing writes them.
    const auto open = [this] {
      CombinationTable table = spannedGroups();
      write(table);
      openSixNumberWindow(*context_, sixNumberModes()[0], std::move(table), form_.get());
    };
    test::ScriptedPrompter prompts;
    bool byPresses = true;
    QStringList afterOne, afterTwo, afterClicks;
    int listedAfterOne = -1, listedBefore = -1, listedAfterUndo = -1, runs = 0;
    const std::function<void()> inWindow = [&] {
      auto* w = test::topLevel<SixNumberWindow>("GAganf");
      if (!w) return;
      const auto close = qScopeGuard([w] { w->reject(); });
      auto* grid = in<QTableView>(*w, "MSFlexGrid1");
      // Spans are 29, 28 and 27: 首尾差值 28~29 keeps eight groups, by itself and ticked.
      in<QCheckBox>(*w, "Check1_15")->setChecked(true);
      in<QLineEdit>(*w, "Text20_0")->setText("28");
      in<QLineEdit>(*w, "Text20_1")->setText("29");
      auto* button = in<StepOption>(*w, step);
      if (byPresses) {
        QTest::mouseClick(button, Qt::LeftButton);
        afterOne = test::stateOf(w->document()->table());
        listedAfterOne = grid->model()->rowCount();
        QTest::mouseClick(button, Qt::LeftButton);
        afterTwo = test::stateOf(w->document()->table());
        return;
      }
      QVERIFY(QTest::qWaitForWindowExposed(w));
      listedBefore = grid->model()->rowCount();
      const auto counting = connect(w->document(), &FilterDocument::stepApplied, w, [&runs] { ++runs; });
      QVERIFY(test::clickThroughWindow(button, triple ? 3 : 2));
      disconnect(counting);
      afterClicks = test::stateOf(w->document()->table());
      QTest::mouseClick(in<QPushButton>(*w, "cmdRetn"), Qt::LeftButton);
      listedAfterUndo = grid->model()->rowCount();
    };
    auto hook = test::whenShown<SixNumberWindow>(inWindow);
    open();
    QVERIFY(!afterOne.isEmpty());
    byPresses = false;
    hook = test::whenShown<SixNumberWindow>(inWindow);
    open();
    QCOMPARE(runs, triple ? 2 : 1);
    QCOMPARE(afterClicks, triple ? afterTwo : afterOne);
    QCOMPARE(listedAfterUndo, triple ? listedAfterOne : listedBefore);
    QVERIFY(prompts.allAnswered());
  }

  // All groups of the game's 28 numbers: listed and written while the main thread keeps running
  // its timers; the window shows the first page and the amount of every group.
  void aLargeListingLeavesTheMainThreadFree() {
    test::ScriptedPrompter prompts;
    for (int n = 1; n <= 28; ++n) click(n);
    openMenu("mnuSl");
    int ticks = 0, ticksWhenShown = -1, ticksDuringClose = -1, left = -1;
    QTimer timer;
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    const auto hook = test::whenShown<SixNumberWindow>([&] {
      auto* w = test::topLevel<SixNumberWindow>("GAganf");
      if (!w) return;
      ticksWhenShown = ticks;
      QCOMPARE(in<QTableView>(*w, "MSFlexGrid1")->model()->rowCount(), 10000);
      QCOMPARE(in<QLabel>(*w, "Label6")->text(), QStringLiteral("4520880圆"));  // 376,740 × 12
      // Closing right after a step over every group writes its state beside the window.
      in<QLineEdit>(*w, "Text20_1")->setText("20");
      QTest::mouseClick(in<StepOption>(*w, "Option7"), Qt::LeftButton);
      const int ticksBeforeClose = ticks;
      w->reject();
      ticksDuringClose = ticks - ticksBeforeClose;
      left = in<QTableView>(*w, "MSFlexGrid1")->model()->rowCount();
    });
    timer.start();
    get<QAction>("mnu8Lst")->trigger();
    QVERIFY2(ticksWhenShown >= 2, qPrintable(QString::number(ticksWhenShown)));
    QVERIFY2(ticksDuringClose >= 2, qPrintable(QString::number(ticksDuringClose)));
    const CombinationTable stored = CombinationTable::load(filnum(), "zuhef");
    QCOMPARE(stored.rowCount(), 376740);
    QCOMPARE(stored.remainingCount(), left);
  }

  // The recall of a profile that never listed six-number groups opens on an empty list.
  void recallWithoutGroupsOpensEmpty() {
    test::ScriptedPrompter prompts;
    test::writeBeside(filnum(), [](Database& writer) { writer.dropTableIfExists("zuhef"); });
    bool seen = false;
    const auto hook = test::whenShown<SixNumberWindow>([&] {
      auto* w = test::topLevel<SixNumberWindow>("GAganfMb");
      if (!w) return;
      seen = true;
      QCOMPARE(in<QTableView>(*w, "MSFlexGrid1")->model()->rowCount(), 0);
      QCOMPARE(in<QLabel>(*w, "Label6")->text(), QStringLiteral("0圆"));
      QTest::mouseClick(in<QPushButton>(*w, "Command2"), Qt::LeftButton);
      QCOMPARE(in<QLabel>(*w, "Label6")->text(), QStringLiteral("0元"));
      w->reject();
    });
    get<QAction>("mnuCallfd6")->trigger();
    QVERIFY(seen);
    QVERIFY(prompts.allAnswered());
  }
};

QTEST_MAIN(SixNumberWindowUiTest)
#include "sixnumber_window_uitest.moc"
