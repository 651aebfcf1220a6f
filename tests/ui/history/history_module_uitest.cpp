/*
 * Drives the history panel with keys, clicks and menu commands, then checks what reached the grid,
 * the entry prompt, the session's figures and the history text on disk. A test opens a profile
 * with chosen draws, puts a panel over its session and finds the controls by object name. Dialogs
 * are answered from a script, so the expected messages must be queued before the action that
 * raises them. The download test gets its file from a local server, with the game choice replaced
 * by a function.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include "app/history/HistoryFixture.h"
#include "app/history/LoopbackServer.h"
#include "app/AppSettings.h"
#include "app/AppContext.h"
#include "store/GbkText.h"
#include "store/SettingsStore.h"
#include "ui/history/GamePicker.h"
#include "app/history/HistoryCommands.h"
#include "engine/history/HistoryDownload.h"
#include "ui/history/HistoryPanel.h"
#include "app/history/HistoryText.h"
#include "support/UiHelpers.h"
#include "support/ScriptedPrompter.h"

using namespace velmora;
namespace t = velmora::history::texts;

namespace {

// The history panel in a window of its own, with its menu, as the main window places them.
struct TestForm1 {
  QMainWindow window;
  Session& session;
  // Built from session, so it has to stay declared after it: members are initialised in
  // declaration order.
  AppContext context{session, test::scriptedSeam()};
  HistoryPanel* panel;
  QTableView* grid;
  // Index i holds the box named MaskEdBox1_(i+1), the entry field of the draw's number i+1.
  std::array<QLineEdit*, 5> boxes;
  QLabel* label;
  // How often the session announced a new N to the windows.
  int poolChanges = 0;

  // The window owns the panel once it is the central widget, so the raw pointers taken here are
  // valid as long as the window lives.
  explicit TestForm1(Session& s) : session(s) {
    panel = new HistoryPanel(context, &window);
    window.setCentralWidget(panel);
    panel->addCommands(window.menuBar()->addMenu(QStringLiteral("历史管理(&H)")));
    grid = panel->findChild<QTableView*>("MSFlexGrid1");
    grid->setMinimumHeight(300);
    for (int i = 0; i < 5; ++i) boxes[i] = panel->findChild<QLineEdit*>(QStringLiteral("MaskEdBox1_%1").arg(i + 1));
    label = panel->findChild<QLabel*>("Label12_1");
    QObject::connect(&session, &Session::poolSizeChanged, &window, [this] { ++poolChanges; });
    window.resize(600, 800);
  }

  // Gives null when no child has this type and name; callers that use the result directly rely on
  // the control existing.
  template <typename T>
  T* get(const char* name) { return window.findChild<T*>(name); }
  // Column 1 is the issue and columns 2 to 6 are the five numbers: for draw 2004002 with 3 8 15 21
  // 27, column 3 reads "8".
  QString cell(int row, int column) { return grid->model()->index(row, column).data().toString(); }
  void show() {
    window.show();
    // A failure here marks the test as failed but returns from this helper only, not from the test
    // that called it.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
};

// A profile with the given draws, open in a session of its own.
std::unique_ptr<test::HistoryProfile> openProfile(int poolSize, const std::vector<Draw>& draws) {
  auto p = std::make_unique<test::HistoryProfile>(poolSize);
  // An empty list skips the append, which gives a test a profile with no history at all.
  if (!draws.empty()) history::appendDraws(p->s, draws);
  p->reopen();
  return p;
}

}  // namespace

// QtTest runs each private slot as a test, in declaration order. Each one that needs a profile
// opens its own, so no draws pass from one to the next.
class HistoryModuleUiTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // QtTest calls this after every test, also after one that stopped at a failed check, so a
  // replaced picker cannot leak into the next test.
  void cleanup() {
    frmLstUrl::setPickerOverride({});
  }

  void manualEntryThroughTheBoxes() {
    auto p = openProfile(22, {});
    TestForm1 f(p->s);
    f.show();
    QCOMPARE(f.label->text(), QStringLiteral("在右输入1 期历史号码:"));
    QVERIFY(!f.get<QPushButton>("Command44")->isEnabled());
    test::ScriptedPrompter prompts;
    f.boxes[0]->setFocus();
    f.boxes[0]->setCursorPosition(0);
    QTest::keyClicks(f.boxes[0], "03");
    QVERIFY(f.boxes[1]->hasFocus());  // a completed box moves the focus on
    QTest::keyClicks(f.boxes[1], "07");
    QTest::keyClicks(f.boxes[2], "08");
    QTest::keyClicks(f.boxes[3], "09");
    // One digit leaves the fifth box incomplete, so no draw is stored yet; the "1" typed below
    // completes 21 and stores the draw without a further key.
    QTest::keyClicks(f.boxes[4], "2");
    QCOMPARE(f.grid->model()->rowCount(), 0);
    QTest::keyClicks(f.boxes[4], "1");
    QCOMPARE(f.grid->model()->rowCount(), 1);
    QCOMPARE(f.cell(0, 1), QStringLiteral("1"));
    QCOMPARE(f.cell(0, 6), QStringLiteral("21"));
    QCOMPARE(f.label->text(), QStringLiteral("在右输入2 期历史号码:"));
    QVERIFY(f.boxes[0]->hasFocus());
    // Two blanks of the input mask: the boxes are emptied for the next draw.
    QCOMPARE(f.boxes[4]->displayText(), QStringLiteral("__"));
    QVERIFY(f.get<QPushButton>("Command44")->isEnabled());
    QVERIFY(f.get<QAction>("mnuDelast")->isEnabled());
    // The line for issue 1 carries the numbers alone, two digits each with a space after it. A
    // seven-digit issue stands at the front of its line, as the grid edit test shows.
    QCOMPARE(readGbkLines(historyTextPath(p->s.strUser()))->value(0), QStringLiteral("03 07 08 09 21 "));

    // A value above N is refused with its message; nothing is stored and the boxes keep it.
    prompts.expectMessage("选号范围之内");
    for (int i = 0; i < 4; ++i) QTest::keyClicks(f.boxes[i], QStringLiteral("0%1").arg(i + 1));
    // The pool is 22, so 23 is one too high.
    QTest::keyClicks(f.boxes[4], "23");
    QVERIFY(prompts.allAnswered());
    QCOMPARE(f.grid->model()->rowCount(), 1);
    QCOMPARE(f.boxes[4]->displayText(), QStringLiteral("23"));

    // A text set without a typed key after an append stores nothing.
    f.boxes[4]->selectAll();
    // The first four boxes still hold 01 to 04 from the refused entry, so replacing 23 alone
    // completes the draw 01 02 03 04 05.
    QTest::keyClicks(f.boxes[4], "05");
    QCOMPARE(f.grid->model()->rowCount(), 2);
    // 10 to 14 would be a valid draw in a pool of 22, so the unchanged count comes from the
    // missing keystroke and not from a refusal. QLineEdit::setText emits textChanged but not
    // textEdited.
    for (int i = 0; i < 5; ++i) f.boxes[i]->setText(QStringLiteral("1%1").arg(i));
    QCOMPARE(f.grid->model()->rowCount(), 2);
    QVERIFY(prompts.failures().isEmpty());
  }

  void gridEditWithTheKeyboard() {
    auto p = openProfile(28, {test::draw(2004001, 1, 2, 3, 4, 9), test::draw(2004002, 3, 8, 15, 21, 27),
                              test::draw(2004003, 4, 8, 16, 22, 28), test::draw(2004004, 5, 9, 17, 23, 26),
                              test::draw(2004005, 6, 10, 18, 24, 25)});
    TestForm1 f(p->s);
    f.show();
    QCOMPARE(f.grid->currentIndex().row(), 4);  // the newest draw is current
    // One edit box serves every cell, so this pointer stays good for the whole test, and its
    // visibility tells whether an edit is open.
    auto* editor = f.get<QLineEdit>("Text1");
    QVERIFY(editor);
    test::ScriptedPrompter prompts;

    // A digit opens the box with that digit; an out-of-order value is refused and the box stays.
    f.grid->setFocus();
    f.grid->setCurrentIndex(f.grid->model()->index(1, 3));
    QTest::keyClick(f.grid, Qt::Key_1);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("1"));
    // Makes 16 out of the opening 1. The cell is the second number of 3 8 15 21 27, and 16 would
    // pass the 15 after it; the 10 typed later fits between 3 and 15.
    QTest::keyClick(editor, Qt::Key_6);
    prompts.expectMessage(t::kEditOrder);
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(prompts.allAnswered());
    QVERIFY(editor->isVisible());
    QCOMPARE(f.cell(1, 3), QStringLiteral("8"));
    editor->selectAll();
    QTest::keyClicks(editor, "10");
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(!editor->isVisible());
    QCOMPARE(f.cell(1, 3), QStringLiteral("10"));
    QCOMPARE(f.grid->currentIndex(), f.grid->model()->index(1, 3));
    // Counts of draws per number: 8 stood in draws 2004002 and 2004003 and loses the first, while
    // 10 stood in 2004005 and gains one.
    QCOMPARE(p->s.fig().intGlnum[8], 1);
    QCOMPARE(p->s.fig().intGlnum[10], 2);
    QCOMPARE(readGbkLines(historyTextPath(p->s.strUser()))->value(1), QStringLiteral("2004002 03 10 15 21 27 "));

    // Enter opens the cell's own text; Escape closes without a change.
    QTest::keyClick(f.grid, Qt::Key_Return);
    QCOMPARE(editor->text(), QStringLiteral("10"));
    // Changes the text first, so that Escape has something to discard.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!editor->isVisible());
    QCOMPARE(f.cell(1, 3), QStringLiteral("10"));

    // Tab commits and moves right; Down commits and moves down.
    QTest::keyClick(f.grid, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(f.grid->currentIndex(), f.grid->model()->index(1, 4));
    QTest::keyClick(f.grid, Qt::Key_Left);
    QCOMPARE(f.grid->currentIndex().column(), 3);
    QTest::keyClick(f.grid, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(f.grid->currentIndex(), f.grid->model()->index(2, 3));

    // The first draw 1 2 3 4 9 becomes 1 2 3 7 9: its statistics and the later draws follow.
    const int lnum = figStatColumns().indexOf("Lnum");
    // Draws count from 1 here. 1 2 3 4 9 has three neighbouring pairs, 1-2, 2-3 and 3-4; with 7 in
    // place of 4 two are left, which matches the fall from 3.0 to 2.0.
    QCOMPARE(p->s.fig().FigArrays[lnum][1], 3.0);
    f.grid->setCurrentIndex(f.grid->model()->index(0, 5));
    // Item views take mouse events on their viewport, and visualRect is in viewport coordinates,
    // so the click goes there and not to the grid itself.
    QTest::mouseDClick(f.grid->viewport(), Qt::LeftButton, {}, f.grid->visualRect(f.grid->currentIndex()).center());
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("4"));
    editor->selectAll();
    QTest::keyClicks(editor, "7");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(p->s.fig().FigArrays[lnum][1], 2.0);

    // An issue edit renumbers this and the later draws and ends on the newest.
    f.grid->setCurrentIndex(f.grid->model()->index(2, 1));
    QTest::keyClick(f.grid, Qt::Key_Return);
    editor->selectAll();
    QTest::keyClicks(editor, "2004100");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(f.cell(2, 1), QStringLiteral("2004100"));
    // Two rows below the edited one, hence 2004100 + 2.
    QCOMPARE(f.cell(4, 1), QStringLiteral("2004102"));
    QCOMPARE(f.grid->currentIndex().row(), 4);
    QVERIFY(prompts.failures().isEmpty());
  }

  void commandsKeepTheWindowInStep() {
    auto p = openProfile(22, {});
    TestForm1 f(p->s);
    f.show();
    const QString text = QDir(historyTextFolder()).filePath("h.txt");
    QDir().mkpath(historyTextFolder());
    writeGbkLines(text, {"2002001 01 05 12 20 22", "2002002 03 07 08 09 21"});
    test::ScriptedPrompter prompts;
    // No profile text yet: the edit command offers the whole read; Cancel ends it.
    prompts.expectMessage("默认历史号码文本").expectMessage(t::kEditMissing, MsgAnswer::Cancel);
    // trigger() runs the whole command before it returns, so both answers had to be queued above.
    f.get<QAction>("mnuEdit")->trigger();
    QVERIFY(prompts.allAnswered());

    prompts.expectMessage("确实要读入历史号码吗").expectOpenFile(text);
    f.get<QPushButton>("cmdRead")->click();
    QCOMPARE(f.grid->model()->rowCount(), 2);
    // The newest issue plus one: 2002002 gives 2002003.
    QCOMPARE(f.label->text(), QStringLiteral("在右输入2002003 期历史号码:"));
    QVERIFY(f.get<QPushButton>("Command44")->isEnabled());
    QVERIFY(f.get<QAction>("mnuDelast")->isEnabled());

    prompts.expectMessage(t::kClearQuestion, MsgAnswer::Cancel);
    f.get<QAction>("meuCln")->trigger();
    QCOMPARE(f.grid->model()->rowCount(), 2);
    // With no answer given the script agrees, and the draw is deleted. The menu command and the
    // button below ask the same question.
    prompts.expectMessage(t::kDeleteQuestion);
    f.get<QAction>("mnuDelast")->trigger();
    QCOMPARE(f.grid->model()->rowCount(), 1);
    prompts.expectMessage(t::kDeleteQuestion);
    f.get<QPushButton>("Command44")->click();
    QCOMPARE(f.grid->model()->rowCount(), 0);
    QVERIFY(!f.get<QPushButton>("Command44")->isEnabled());
    QVERIFY(!f.get<QAction>("mnuDelast")->isEnabled());
    // Once emptied, the history starts again at issue 1 and does not go on from the deleted
    // 2002001.
    QCOMPARE(f.label->text(), QStringLiteral("在右输入1 期历史号码:"));
    QVERIFY(prompts.allAnswered());
  }

  // On a full history the entry prompt says that it is full instead of naming an issue the entry
  // would refuse; deleting the newest draw makes room again.
  void aFullHistorySaysSoInThePrompt() {
    std::vector<Draw> full;
    // i % 17 runs from 0 to 16, so the draws go from 1 2 3 4 5 to 17 18 19 20 21, ascending and
    // within the pool of 22. The last issue is 2000001 + 32766 = 2032767.
    for (int i = 0; i < kMaxDraws; ++i)
      full.push_back(test::draw(2000001 + i, 1 + i % 17, 2 + i % 17, 3 + i % 17, 4 + i % 17, 5 + i % 17));
    auto p = openProfile(22, full);
    TestForm1 f(p->s);
    f.show();
    QCOMPARE(f.label->text(), QStringLiteral("历史号码已满32767期，不能再输入"));
    test::ScriptedPrompter prompts;
    prompts.expectMessage(t::kDeleteQuestion);
    f.get<QPushButton>("Command44")->click();
    // The deleted newest issue is offered again, as 2032766 is now the last one stored.
    QCOMPARE(f.label->text(), QStringLiteral("在右输入2032767 期历史号码:"));
    QVERIFY(prompts.allAnswered());
  }

  void databaseDownloadFollowsTheGamesPool() {
    auto p = openProfile(22, {test::draw(2002001, 1, 2, 3, 4, 5)});
    TestForm1 f(p->s);
    f.show();
    test::LoopbackServer server;
    // Has to be set before the click, so that the download goes to the local server.
    AppSettings().setDownloadHost(server.host());
    // A database with one draw of a 26-number game.
    QTemporaryDir dir;
    {
      // The inner block ends the database's life before its file is read as bytes below.
      auto db = Database::create(dir.filePath("g.mdb"));
      templates::createHistorySchema(*db);
      // fig0 holds the issue. The numbers are stored here as 26 1 2 3 4, yet the grid checks below
      // expect 1 first and 26 last, in ascending order.
      db->exec("INSERT INTO fig (Idx, fig0, fig1, fig2, fig3, fig4, fig5) VALUES (1, 2007001, 26, 1, 2, 3, 4)");
    }
    QFile file(dir.filePath("g.mdb"));
    file.open(QIODevice::ReadOnly);
    server.put(QStringLiteral("/download/lshm/南粤风采26选5.mdb"), file.readAll());
    // Stands in for the dialog and returns entry 25, which has to be the game whose file name the
    // server offers above.
    frmLstUrl::setPickerOverride([] { return 25; });
    test::ScriptedPrompter prompts;
    // With a single draw the first and last issue of the reported range are the same.
    prompts.expectMessage(t::kDbDownloadQuestion).expectMessage("2007001 至 2007001期");
    f.get<QPushButton>("Command5")->click();
    QVERIFY(prompts.allAnswered());
    // The profile began with a pool of 22; the download moves it to the game's 26 and announces
    // that once.
    QCOMPARE(p->s.intBitnum(), 26);
    QCOMPARE(f.poolChanges, 1);
    QCOMPARE(f.cell(0, 2), QStringLiteral("1"));
    QCOMPARE(f.cell(0, 6), QStringLiteral("26"));
  }

  void pickerPicksOnClick() {
    frmLstUrl picker;
    auto* list = picker.findChild<QListWidget*>("List1");
    QVERIFY(list);
    QCOMPARE(list->count(), 44);
    QVERIFY2(test::accessibilityFaults(&picker).isEmpty(), qPrintable(test::accessibilityFaults(&picker).join(", ")));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // A single click both picks the row and accepts the dialog. The window must be exposed first,
    // so that the list is laid out and the item's rectangle is real.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
    QCOMPARE(picker.picked(), 3);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
  }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_MAIN(HistoryModuleUiTest)
#include "history_module_uitest.moc"
