#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <algorithm>

#include "app/analysis/SheetExport.h"
#include "app/history/HistoryStore.h"
#include "app/selection/SelectionController.h"
#include "ui/shell/MainWindowTest.h"
#include "support/GridReadability.h"
#include "support/UiHelpers.h"
#include "support/WorkbookCells.h"
#include "ui/analysis/FrmGs.h"
#include "ui/analysis/GridSheetModel.h"
#include "ui/analysis/TrendGridWindow.h"
#include "ui/analysis/frmpic.h"
#include "ui/selection/RangeDialog.h"
#include "support/ScriptedPrompter.h"

using namespace velmora;
using namespace velmora::analysis;
using namespace velmora::test;

namespace {
Draw draw(qint32 issue, int a, int b, int c, int d, int e) { return Draw{issue, {a, b, c, d, e}}; }

// The text of grid row `sheetRow`, columns from..to, as the window's model shows it.
QStringList shownRow(GridSheetModel* model, int sheetRow, int from, int to) {
  QStringList out;
  for (int c = from; c <= to; ++c) out << model->data(model->index(model->modelRow(sheetRow), c), Qt::DisplayRole).toString();
  return out;
}

// A two-row sheet that says when it goes.
class CountingSheet : public GridSheet {
 public:
  explicit CountingSheet(bool& gone) : gone_(gone) {}
  ~CountingSheet() override { gone_ = true; }
  int rows() const override { return 2; }
  int columns() const override { return 1; }
  QString text(int row, int) const override { return row == 0 ? QStringLiteral("期号") : QStringLiteral("2024001"); }

 private:
  bool& gone_;
};
}  // namespace

class AnalysisWindowUiTest : public MainWindowTest {
  Q_OBJECT

  frmpic* window() { return form_->analysisWindow(); }
  QString text(const QString& label) { return get<QLabel>(label)->text(); }

  // Three draws of the 22-number game.
  void seed() {
    QVERIFY(history::appendDraws(session(), {draw(2024001, 1, 2, 3, 4, 5), draw(2024002, 2, 4, 6, 8, 10),
                                             draw(2024003, 1, 3, 5, 7, 9)}));
  }
  // 1,100 draws that all hold 1 and none 22: four-digit counts and omissions.
  void seedLong() {
    std::vector<Draw> draws;
    for (int i = 0; i < 1100; ++i) draws.push_back(draw(2020001 + i, 1, 2 + i % 5, 8 + i % 5, 14 + i % 4, 18 + i % 3));
    QVERIFY(history::appendDraws(session(), draws));
  }
  void openAnalysis() {
    form_->action("mnuSy")->trigger();
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
  }
  // A click on number n's share value in the analysis window.
  void pick(int n, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(window()->findChild<QLabel*>(QStringLiteral("Label6_%1").arg(n)), button);
  }
  // "胆-选择/取消" from the popup that `open` brings up.
  void bankerFromPopup(const std::function<void()>& open) {
    bool shown = false;
    const auto hook = whenShown<QMenu>([&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      shown = menu->objectName() == QLatin1String("mnuDt");
      menu->setActiveAction(menu->actions().value(0));
      QTest::keyClick(menu, Qt::Key_Return);
    });
    open();
    QVERIFY(shown);
  }
  QColor captionColour(int n) {
    return window()->findChild<QLabel*>(QStringLiteral("Label4_%1").arg(n))->palette().color(QPalette::WindowText);
  }

 private Q_SLOTS:
  void init() { QVERIFY(openMainWindow(QStringLiteral("楚天风采22选5"), 22)); }
  void cleanup() { closeMainWindow(); }

  // The model shares its sheet: a window that lets its sheet go first leaves the grid readable,
  // and the sheet goes with the last of them.
  void gridModelKeepsItsSheet() {
    bool gone = false;
    auto sheet = std::make_shared<CountingSheet>(gone);
    auto* model = new GridSheetModel(sheet);
    sheet.reset();
    QVERIFY(!gone);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("2024001"));
    delete model;
    QVERIFY(gone);
  }

  // While it is open, the window follows the game and the history: 25选5 chosen in the main window
  // gives it the numbers up to 25 at once, a special number marks the fifth number as one, and a
  // draw typed meanwhile shows in its grid and counts.
  void followsTheGameAndTheHistoryWhileOpen() {
    seed();
    openAnalysis();
    const QPointer<frmpic> w = window();
    auto* bar25 = w->findChild<QLabel*>(QStringLiteral("Label6_25"));
    QCOMPARE(w->grid()->model()->columnCount(), 23);
    QVERIFY(!bar25->isEnabled());
    form_->action(QStringLiteral("meuS_15"))->trigger();
    QCOMPARE(window(), w.data());
    QCOMPARE(w->sheet().history().poolSize, 25);
    QCOMPARE(w->grid()->model()->columnCount(), 26);
    QVERIFY(bar25->isEnabled());
    QCOMPARE(bar25->text(), SelectionController::shareText(0));
    form_->action(QStringLiteral("meuFls"))->trigger();
    QVERIFY(w->sheet().history().special);
    QCOMPARE(w->sheet().mark(3, 9), CellMark::Special);

    QVERIFY(history::appendDraws(session(), {draw(2024004, 11, 12, 23, 24, 25)}));
    QCOMPARE(w->sheet().history().count, 4);
    QVERIFY(bar25->text() != SelectionController::shareText(0));
    // Back to the smaller game: the numbers above it are no picks any more, and the player is
    // told of the stored draw that holds them.
    ScriptedPrompter prompts;
    prompts.expectMessage(QStringLiteral("有 1 期含有大于 22 的号码（最大是 25）：第 2024004 期"));
    form_->action(QStringLiteral("meuS_12"))->trigger();
    QVERIFY(prompts.allAnswered());
    QCOMPARE(w->grid()->model()->columnCount(), 23);
    QVERIFY(!bar25->isEnabled());
    QVERIFY(bar25->text().isEmpty());
  }

  // A change of N while the window is open fits it again as an opening does: opened at 25选5 and
  // switched to 30选5 it kept its width, and column 30 hid behind a sideways scroll bar; the other
  // way it kept an empty band. Either way it ends as wide as a window opened at the new N, within
  // the 1024×768 work area, and the whole grid is in sight across.
  void fitsAgainAfterAChangeOfN_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("25 to 30") << 25 << 30;
    QTest::newRow("30 to 25") << 30 << 25;
  }
  void fitsAgainAfterAChangeOfN() {
    QFETCH(int, from);
    QFETCH(int, to);
    seed();
    auto wholeGridInSight = [](frmpic* w) {
      QTableView* grid = w->grid();
      return grid->horizontalScrollBar()->maximum() == 0 && fittingWidth(grid) <= grid->width();
    };
    // How wide a window opened at `to` is.
    form_->action(QStringLiteral("meuS_%1").arg(to - 10))->trigger();
    openAnalysis();
    const int fitted = window()->width();
    QTRY_VERIFY(wholeGridInSight(window()));
    window()->close();
    QTRY_VERIFY(!window());

    form_->action(QStringLiteral("meuS_%1").arg(from - 10))->trigger();
    openAnalysis();
    const QPointer<frmpic> w = window();
    QTRY_VERIFY(wholeGridInSight(w));
    form_->action(QStringLiteral("meuS_%1").arg(to - 10))->trigger();
    QCOMPARE(window(), w.data());
    QCOMPARE(w->grid()->model()->columnCount(), to + 1);
    QTRY_COMPARE(w->width(), fitted);
    QTRY_VERIFY2(wholeGridInSight(w), qPrintable(QStringLiteral("grid %1 px of %2")
                                                     .arg(w->grid()->width())
                                                     .arg(fittingWidth(w->grid()))));
    QVERIFY2(sizeFaults(w).isEmpty(), qPrintable(sizeFaults(w).join("; ")));
  }

  void opensFromEachCommand_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("menu") << "mnuSy";
    QTest::newRow("button") << "Command48";
    QTest::newRow("toolbar") << "Toolbar1_ls";
  }
  void opensFromEachCommand() {
    QFETCH(QString, command);
    auto run = [&] {
      if (command == "Command48")
        QTest::mouseClick(get<QPushButton>(command), Qt::LeftButton);
      else
        form_->action(command)->trigger();
    };
    // Without a history there is nothing to analyse.
    QVERIFY(!form_->action("mnuSy")->isEnabled());
    QVERIFY(!get<QPushButton>("Command48")->isEnabled());
    seed();
    QVERIFY(form_->action("mnuSy")->isEnabled());
    QVERIFY(get<QPushButton>("Command48")->isEnabled());
    QVERIFY(form_->action("Toolbar1_ls")->isEnabled());

    run();
    QPointer<frmpic> first = window();
    QVERIFY(first);
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QCOMPARE(first->windowTitle(), QStringLiteral("历史分析(号码走势图及概率分布图)"));
    QCOMPARE(first->grid()->model()->rowCount(), 3 + 3);
    QCOMPARE(first->grid()->model()->columnCount(), 23);
    QCOMPARE(shownRow(first->model(), 1, 0, 5), QStringList({"2024001", "1", "2", "3", "4", "5"}));
    QCOMPARE(first->grid()->model()->data(first->grid()->model()->index(0, 6), Qt::ForegroundRole).value<QColor>(),
             QColor(196, 196, 196));
    QVERIFY(first->findChild<QLabel*>("lblTooLittle")->isHidden());
    // The share of 1 (2 of 15 numbers) fills its bar; 22 numbers have one, 23..30 none.
    QCOMPARE(first->findChild<QLabel*>("Label6_1")->text(), SelectionController::shareText(200.0 / 15));
    QVERIFY(first->findChild<QLabel*>("Label6_22")->isEnabled());
    QVERIFY(!first->findChild<QLabel*>("Label6_23")->isEnabled());
    QVERIFY(first->findChild<QLabel*>("Label6_23")->text().isEmpty());
    QVERIFY2(accessibilityFaults(first).isEmpty(), qPrintable(accessibilityFaults(first).join("; ")));
    // The grid reads as a table to an accessibility tool.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(first->grid());
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->tableInterface()->rowCount(), 6);
    // The simulation stops and only the reset is offered.
    QVERIFY(get<QPushButton>("ComRst")->isEnabled());
    QVERIFY(!get<QPushButton>("ComSta")->isEnabled());

    // A second opening builds a new window in place of the first.
    run();
    QTRY_VERIFY(!first);
    QVERIFY(window());
  }

  // Opening the window stops a running simulation: it can then be reset but not continued.
  void openingStopsTheSimulation() {
    seed();
    ScriptedPrompter prompts;
    for (int n = 1; n <= 8; ++n) QTest::mouseClick(get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton);
    get<QAction>("Toolbar1_sta")->trigger();
    QVERIFY(get<QTimer>("Timer1")->isActive());
    openAnalysis();
    QVERIFY(!get<QTimer>("Timer1")->isActive());
    for (const char* off : {"ComSta", "ComSpd"}) QVERIFY2(!get<QPushButton>(off)->isEnabled(), off);
    for (const char* off : {"meuSta", "meuSup", "Toolbar1_sta", "Toolbar1_sup"}) QVERIFY2(!get<QAction>(off)->isEnabled(), off);
    QVERIFY(get<QPushButton>("ComRst")->isEnabled());
    for (const char* on : {"meuRst", "Toolbar1_rst"}) QVERIFY2(get<QAction>(on)->isEnabled(), on);
    QVERIFY(window()->cursor().shape() != Qt::WaitCursor);
    QVERIFY(form_->cursor().shape() != Qt::WaitCursor);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(prompts.allAnswered());
  }

  void pickingChangesTheMainWindowAsItsButtonsDo() {
    seed();
    openAnalysis();
    for (int n = 1; n <= 5; ++n) pick(n);
    QVERIFY(!get<QPushButton>("ComSta")->isEnabled());
    QCOMPARE(shownRow(window()->model(), window()->sheet().pickRow(), 1, 6), QStringList({"√", "√", "√", "√", "√", ""}));
    // The sixth number enables the start and its menu item.
    pick(6);
    QVERIFY(get<QPushButton>("Command1_6")->isChecked());
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2 3 4 5 6"));
    QCOMPARE(text("Label5"), QStringLiteral("6"));
    QVERIFY(get<QPushButton>("ComSta")->isEnabled());
    QVERIFY(form_->action("meuSta")->isEnabled());
    QVERIFY(get<QPushButton>("Command42")->isEnabled());
    QCOMPARE(captionColour(6), QColor(255, 0, 0));

    // The sixth made a banker: five chosen and one banker.
    bankerFromPopup([&] { pick(6, Qt::RightButton); });
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2 3 4 5"));
    QCOMPARE(text("Label8"), QStringLiteral(" 6"));
    QCOMPARE(text("Label19"), QStringLiteral("1"));
    QVERIFY(!get<QPushButton>("Command1_6")->isChecked());
    QCOMPARE(form_->statusBar()->findChild<QLabel*>("StatusBar1_Panel3")->text(),
             QStringLiteral("1胆5拖，共计胆拖：5注,合计：10元"));
    QCOMPARE(window()->model()->data(window()->model()->index(window()->model()->modelRow(window()->sheet().pickRow()), 6),
                                     Qt::DisplayRole),
             QVariant(QStringLiteral("◎")));
    QCOMPARE(captionColour(6), QColor(0, 255, 0));
    // A left click on a banker makes it a chosen number again.
    pick(6);
    QCOMPARE(text("Label8"), QString());
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2 3 4 5 6"));

    // The pick row of the grid picks too; other rows and the legend cell do not.
    QTableView* grid = window()->grid();
    grid->scrollToBottom();
    const int pickRow = window()->model()->modelRow(window()->sheet().pickRow());
    auto cellCentre = [&](int row, int column) { return grid->visualRect(grid->model()->index(row, column)).center(); };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(pickRow, 9));
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2 3 4 5 6 9"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(pickRow - 1, 10));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(pickRow, 0));
    QCOMPARE(text("Label5"), QStringLiteral("7"));
    // The keyboard picks on the pick row with the space bar.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(pickRow, 9));
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2 3 4 5 6"));
  }

  // Without a mouse: the space bar picks on the pick row, the menu key offers the banker item,
  // Enter asks for the recount as a double click does.
  void keyboardAlonePicksAndRecounts() {
    seed();
    openAnalysis();
    QTableView* grid = window()->grid();
    grid->setFocus();
    const int pickRow = window()->model()->modelRow(window()->sheet().pickRow());
    grid->setCurrentIndex(grid->model()->index(pickRow, 4));
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(text("Label100"), QStringLiteral(" 4"));
    bankerFromPopup([&] {
      QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(2, 2), grid->mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(grid, &menu);
    });
    QCOMPARE(text("Label100"), QString());
    QCOMPARE(text("Label8"), QStringLiteral(" 4"));
    ScriptedPrompter prompts;
    prompts.expectInput(QStringLiteral("检索指定历史阶段"), "1");
    grid->setCurrentIndex(grid->model()->index(window()->model()->modelRow(window()->sheet().countRow()), 2));
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(prompts.allAnswered());
    QCOMPARE(shownRow(window()->model(), window()->sheet().countRow(), 1, 2), QStringList({"1", "0"}));
  }

  // The same clicks on the main window's number buttons and on the analysis window leave the main
  // window in the same state: lists, counts, ticket text, buttons and the start.
  void picksMatchTheMainWindowsOwnClicks() {
    seed();
    openAnalysis();
    // Positive: a left click; negative: a right click and the banker item.
    const QList<int> clicks = {3, 8, 1, -8, 12, 5, 9, 14, -1, 8, -3, -3, 20};
    auto state = [&] {
      QStringList out = {text("Label100"), text("Label5"), text("Label8"), text("Label19"),
                         form_->statusBar()->findChild<QLabel*>("StatusBar1_Panel3")->text()};
      for (const char* name : {"ComSta", "Command42"}) out << QString::number(get<QPushButton>(name)->isEnabled());
      out << QString::number(form_->action("meuSta")->isEnabled());
      for (int n = 1; n <= 22; ++n) out << QString::number(get<QPushButton>(QStringLiteral("Command1_%1").arg(n))->isChecked());
      return out;
    };
    auto run = [&](const std::function<void(int, Qt::MouseButton)>& click) {
      QStringList steps;
      for (int c : clicks) {
        if (c > 0)
          click(c, Qt::LeftButton);
        else
          bankerFromPopup([&] { click(-c, Qt::RightButton); });
        steps << state().join('|');
      }
      return steps;
    };
    const QStringList onMain = run([&](int n, Qt::MouseButton button) {
      QTest::mouseClick(get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), button);
    });
    form_->selection().picking().clearSelection();
    const QStringList onAnalysis = run([&](int n, Qt::MouseButton button) { pick(n, button); });
    QCOMPARE(onAnalysis, onMain);
  }

  // Making chosen numbers bankers re-evaluates the start: five bankers leave nothing to start.
  void bankerToggleReevaluatesTheStart() {
    seed();
    openAnalysis();
    for (int n = 1; n <= 9; ++n) pick(n);
    QVERIFY(get<QPushButton>("ComSta")->isEnabled());
    for (int n = 1; n <= 5; ++n) bankerFromPopup([&] { pick(n, Qt::RightButton); });
    QCOMPARE(text("Label19"), QStringLiteral("5"));
    QVERIFY(!get<QPushButton>("ComSta")->isEnabled());
    QVERIFY(!form_->action("meuSta")->isEnabled());
  }

  void followMatrixPicksFromAnyCellOfAColumn() {
    QVERIFY(history::appendDraws(session(), {draw(2024001, 1, 2, 3, 4, 5), draw(2024002, 2, 4, 6, 8, 10)}));
    openAnalysis();
    bool checked = false;
    const auto hook = whenShown<FrmGs>([&] {
      auto* gs = topLevel<FrmGs>("FrmGs");
      QVERIFY(gs);
      const auto closeAtEnd = qScopeGuard([gs] { gs->close(); });
      QCOMPARE(gs->windowTitle(), QStringLiteral("历史变换统计"));
      GridSheetModel* m = gs->model();
      QCOMPARE(shownRow(m, 1, 0, 4), QStringList({"1", "0", "1", "0", "1"}));
      QCOMPARE(shownRow(m, 22 + 8, 0, 4), QStringList({"上1期总跟随", "0", "2", "0", "2"}));
      // Blue on light green in the cells; the number column and the header in dark blue.
      QCOMPARE(m->data(m->index(0, 3), Qt::BackgroundRole).value<QColor>(), QColor(192, 255, 192));
      QCOMPARE(m->data(m->index(0, 3), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
      QCOMPARE(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 192));
      QCOMPARE(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), gs->palette().color(QPalette::Button));
      QCOMPARE(m->headerData(3, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 192));
      QVERIFY2(accessibilityFaults(gs).isEmpty(), qPrintable(accessibilityFaults(gs).join("; ")));
      // A release on a matrix cell of column 7 picks 7, in the main window and both pick rows.
      QTableView* grid = gs->grid();
      grid->scrollToTop();
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m->index(2, 7)).center());
      QCOMPARE(text("Label100"), QStringLiteral(" 7"));
      QCOMPARE(m->data(m->index(m->modelRow(gs->sheet().pickRow()), 7), Qt::DisplayRole).toString(), QStringLiteral("√"));
      QCOMPARE(window()->sheet().text(window()->sheet().pickRow(), 7), QStringLiteral("√"));
      QCOMPARE(captionColour(7), QColor(255, 0, 0));
      gs->pickColumn(7, Qt::LeftButton);
      QCOMPARE(text("Label100"), QString());
      QCOMPARE(captionColour(7), window()->palette().color(QPalette::WindowText));

      // Every row of column 7 picks 7, the number in the header row included: a release chooses
      // it, a second one removes it.
      QHeaderView* header = grid->horizontalHeader();
      const QPoint headerCell(header->sectionViewportPosition(7) + header->sectionSize(7) / 2, header->height() / 2);
      auto releaseOn = [&](int sheetRow) {
        if (sheetRow == 0) {
          QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, headerCell);
          return;
        }
        const QModelIndex at = m->index(m->modelRow(sheetRow), 7);
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
      };
      const struct {
        const char* where;
        int row;
      } releases[] = {{"header", 0}, {"matrix", 3}, {"repeated row", 22 + 3}, {"sum row", 22 + 8}, {"pick row", 22 + 9}};
      for (const auto& r : releases) {
        releaseOn(r.row);
        QVERIFY2(text("Label100") == QStringLiteral(" 7"), r.where);
        QVERIFY2(gs->sheet().text(gs->sheet().pickRow(), 7) == QStringLiteral("√"), r.where);
        releaseOn(r.row);
        QVERIFY2(text("Label100").isEmpty(), r.where);
      }
      // The right button on the header's number offers the banker item for that number.
      bankerFromPopup([&] {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, headerCell, header->viewport()->mapToGlobal(headerCell));
        QApplication::sendEvent(header->viewport(), &menu);
      });
      QCOMPARE(text("Label8"), QStringLiteral(" 7"));
      checked = true;
    });
    window()->findChild<QAction*>("mnuFljp_0")->trigger();
    QVERIFY(checked);
  }

  void tooLittleHistoryIsSaidNotIndexed() {
    // One draw in the jump mode: no draw before the first is read, the window says why.
    QVERIFY(history::appendDraws(session(), {draw(2024001, 1, 2, 3, 4, 5)}));
    openAnalysis();
    bool checked = false;
    const auto hook = whenShown<FrmGs>([&] {
      auto* gs = topLevel<FrmGs>("FrmGs");
      QVERIFY(gs);
      const auto closeAtEnd = qScopeGuard([gs] { gs->close(); });
      QVERIFY(gs->findChild<QLabel*>("lblTooLittle"));
      QCOMPARE(gs->sheet().text(22 + 3, 0), QString());
      checked = true;
    });
    window()->findChild<QAction*>("mnuFljp_1")->trigger();
    QVERIFY(checked);
    // The analysis window itself on an empty history opens with its closing rows.
    frmpic empty(*context_, form_->selection(), {}, {}, form_.get());
    QCOMPARE(empty.grid()->model()->rowCount(), 1 + 3);
    QVERIFY(empty.findChild<QLabel*>("lblTooLittle")->isHidden());
    session().setFig(FigHistory{});
    frmpic none(*context_, form_->selection(), {}, {}, form_.get());
    QCOMPARE(none.grid()->model()->rowCount(), 3);
    QVERIFY(!none.findChild<QLabel*>("lblTooLittle")->isHidden());
  }

  void recountAndOmissionLookUp() {
    seed();
    openAnalysis();
    ScriptedPrompter prompts;
    prompts.expectInput(QStringLiteral("检索指定历史阶段"), "abc")
        .expectMessage(QStringLiteral("请输入数字"))
        .expectInput(QStringLiteral("检索指定历史阶段"), "-2")
        .expectMessage(QStringLiteral("请输入一个正数"))
        .expectInput(QStringLiteral("检索指定历史阶段"), "1");
    window()->gridDoubleClicked(window()->sheet().countRow());
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join("; ")));
    QCOMPARE(prompts.inputDefaults().value(0), QStringLiteral("3"));
    QCOMPARE(shownRow(window()->model(), window()->sheet().countRow(), 1, 4), QStringList({"1", "0", "1", "0"}));

    // The omission row as of the first issue; the shared counts stay those of the newest draw.
    const auto shared = session().fig().intYlqs;
    prompts.expectInput(QStringLiteral("检索指定历史期号的遗漏期数"), "2024001");
    window()->gridDoubleClicked(window()->sheet().omissionRow());
    QCOMPARE(shownRow(window()->model(), window()->sheet().omissionRow(), 5, 6), QStringList({"0", "1"}));
    QCOMPARE(session().fig().intYlqs, shared);
    QVERIFY(prompts.allAnswered());

    // Answers that are no number are asked again, in both look-ups; an issue beyond any issue
    // number leaves the row as it was.
    for (const char* notANumber : {"abc", "nan", "inf", "-inf"}) {
      prompts.expectInput(QStringLiteral("检索指定历史阶段"), notANumber)
          .expectMessage(QStringLiteral("请输入数字"))
          .expectInput(QStringLiteral("检索指定历史阶段"), "");
      window()->gridDoubleClicked(window()->sheet().countRow());
      prompts.expectInput(QStringLiteral("检索指定历史期号的遗漏期数"), notANumber)
          .expectMessage(QStringLiteral("请输入数字"), MsgAnswer::Cancel);
      window()->gridDoubleClicked(window()->sheet().omissionRow());
      QVERIFY2(prompts.allAnswered(), notANumber);
    }
    // A number beyond any count of draws is told it is out of range, with the range, and asked
    // again; no issue is that large, so the omission row stays as it was.
    const QString outOfRange = QStringLiteral("期数超出范围，请输入0~2147483647之间的数字");
    for (const QString& huge : {QString(40, QLatin1Char('9')), QString(400, QLatin1Char('9')), QStringLiteral("1e999"),
                                QStringLiteral("2147483648"), QStringLiteral("-1e999")}) {
      prompts.expectInput(QStringLiteral("检索指定历史阶段"), huge)
          .expectMessage(outOfRange)
          .expectInput(QStringLiteral("检索指定历史阶段"), "");
      window()->gridDoubleClicked(window()->sheet().countRow());
      if (!huge.startsWith('-')) {
        prompts.expectInput(QStringLiteral("检索指定历史期号的遗漏期数"), huge);
        window()->gridDoubleClicked(window()->sheet().omissionRow());
        QCOMPARE(shownRow(window()->model(), window()->sheet().omissionRow(), 5, 6), QStringList({"0", "1"}));
      }
      QVERIFY2(prompts.allAnswered(), qPrintable(huge.left(12)));
    }
    // The largest count taken counts all draws.
    prompts.expectInput(QStringLiteral("检索指定历史阶段"), "2147483647");
    window()->gridDoubleClicked(window()->sheet().countRow());
    QVERIFY(prompts.allAnswered());
    prompts.expectInput(QStringLiteral("检索指定历史期号的遗漏期数"), "1e30");
    window()->gridDoubleClicked(window()->sheet().omissionRow());
    QCOMPARE(shownRow(window()->model(), window()->sheet().omissionRow(), 5, 6), QStringList({"0", "1"}));
    QVERIFY(prompts.allAnswered());
  }

  void menuItemsReachTheirWindows_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("reached");
    QTest::newRow("third position") << "mnuTjwei_3" << "distribution fig3";
    QTest::newRow("zones") << "mnuTjqujian" << "distribution Qnum";
    QTest::newRow("omission spread trend") << "mnuYlZf" << "trend intYljz";
    QTest::newRow("pie") << "mnuBt" << "pie per number";
    QTest::newRow("standard strips") << "mnuBcan" << "strips 0";
    QTest::newRow("sum strips") << "mnuCsheshu" << "strips 4";
    QTest::newRow("parameter list") << "mnuCcha" << "list";
    QTest::newRow("position trend") << "mnuZshi" << "position trend";
  }
  void menuItemsReachTheirWindows() {
    QFETCH(QString, item);
    QFETCH(QString, reached);
    seed();
    QStringList calls;
    AnalysisOpenerSet o;
    o.parameterDistribution = [&](AppContext&, QWidget* p, Statistic s) {
      QVERIFY(qobject_cast<frmpic*>(p));
      calls << "distribution " + QString::fromLatin1(statisticRow(s).column);
    };
    o.parameterTrend = [&](AppContext&, QWidget*, Statistic s) {
      calls << "trend " + QString::fromLatin1(statisticRow(s).column);
    };
    o.occurrencePie = [&](AppContext&, QWidget*, bool perNumber) { calls << (perNumber ? "pie per number" : "pie zones"); };
    o.stripCharts = [&](AppContext&, QWidget*, charts::StripWindow which) { calls << QStringLiteral("strips %1").arg(int(which)); };
    o.parameterList = [&](AppContext&, QWidget*) { calls << "list"; };
    o.positionTrend = [&](AppContext&, QWidget*) { calls << "position trend"; };
    frmpic w(*context_, form_->selection(), {}, o, form_.get());
    QAction* a = w.findChild<QAction*>(item);
    QVERIFY(a);
    a->trigger();
    QCOMPARE(calls, QStringList{reached});
  }

  void selectionItemsRunTheMainWindowsPicksThenRenumber() {
    seed();
    QStringList ran;
    MainWindowPicks picks{[&](bool high, QWidget*) {
                            ran << (high ? "high" : "low");
                            // As the main window's pick selects them, out of order.
                            form_->selection().picking().cmdClk(9);
                            form_->selection().picking().cmdClk(2);
                          },
                          [&](bool high, QWidget*) { ran << (high ? "omission high" : "omission low"); }};
    frmpic w(*context_, form_->selection(), picks, {}, form_.get());
    w.findChild<QAction*>("mnuHihg")->trigger();
    w.findChild<QAction*>("mnuYLow")->trigger();
    QCOMPARE(ran, QStringList({"high", "omission low"}));
    QCOMPARE(text("Label100"), QStringLiteral(" 2 9"));
    QCOMPARE(w.sheet().text(w.sheet().pickRow(), 9), QStringLiteral("√"));
  }

  void trendGridOpensFromItsItemAndExports() {
    QVERIFY(history::appendDraws(session(), {draw(2024001, 5, 9, 20, 21, 22), draw(2024002, 4, 6, 10, 19, 22)}));
    openAnalysis();
    QString opened;
    context_->openFile = [&](const QString& path) {
      opened = path;
      return true;
    };
    bool checked = false;
    const auto hook = whenShown<TrendGridWindow>([&] {
      auto* t = topLevel<TrendGridWindow>("frmPicBianhao");
      QVERIFY(t);
      const auto closeAtEnd = qScopeGuard([t] { t->close(); });
      QCOMPARE(t->windowTitle(), QStringLiteral("边号参数"));
      // 4 next to 5, 10 next to 9, 19 next to 20, 22 next to 21: four edge numbers.
      QCOMPARE(t->sheet().count(2, 0), 4);
      // The draws' texts in the highlight colour, the issue column in the fixed cells' colours.
      auto* tm = qobject_cast<GridSheetModel*>(t->grid()->model());
      QCOMPARE(tm->data(tm->index(1, 5), Qt::ForegroundRole).value<QColor>(), t->palette().color(QPalette::Highlight));
      QCOMPARE(tm->data(tm->index(1, 5), Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
      QCOMPARE(tm->data(tm->index(1, 0), Qt::ForegroundRole).value<QColor>(), t->palette().color(QPalette::ButtonText));
      QVERIFY2(accessibilityFaults(t).isEmpty(), qPrintable(accessibilityFaults(t).join("; ")));
      // The right button anywhere on the grid, its header rows included, offers the export.
      for (QWidget* where : {t->grid()->viewport(), t->grid()->horizontalHeader()->viewport()}) {
        QString shown;
        const auto menuHook = whenShown<QMenu>([&] {
          if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = menu->objectName();
            menu->close();
          }
        });
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), where->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(where, &menu);
        QVERIFY2(shown == QStringLiteral("mnuMlp"), where == t->grid()->viewport() ? "cells" : "header rows");
      }
      t->popup()->findChild<QAction*>("mnuPrint")->trigger();
      checked = true;
    });
    window()->findChild<QAction*>("mnuBianBz")->trigger();
    QVERIFY(checked);
    QCOMPARE(opened, printWorkbookPath());
    const auto cells = sheetCells(opened);
    QCOMPARE(cells.value("A4"), QStringLiteral("2024002"));
    QCOMPARE(cells.value("F4"), QStringLiteral("4"));
    QCOMPARE(sheetFills(opened).value("F4"), QStringLiteral("FF00FF00"));
  }

  // Every number the grids show reads whole; a label its column cuts reads whole in its tip and
  // to a screen reader, and a cell that fits leaves the tip to the grid's picking hint.
  void longHistoryNumbersReadWhole() {
    seedLong();
    openAnalysis();
    QTableView* grid = window()->grid();
    auto* m = window()->model();
    const int countRow = m->modelRow(window()->sheet().countRow());
    QCOMPARE(shownRow(m, window()->sheet().countRow(), 1, 1), QStringList{"1100"});
    QCOMPARE(shownRow(m, window()->sheet().omissionRow(), 22, 22), QStringList{"1100"});
    QVERIFY2(cutNumbers(grid).isEmpty(), qPrintable(cutNumbers(grid).join("; ")));
    QVERIFY(fitsLaptopScreen(window()));

    // The names of the closing rows read whole: their column is as wide as the longest.
    const QModelIndex label = m->index(countRow, 0);
    const QString labelText = label.data().toString();
    QCOMPARE(labelText, QStringLiteral("出现次数(双击指定检索期数)"));
    // (the style's margins either side, the grid line and a pixel of its own)
    QVERIFY2(QFontMetrics(grid->font()).horizontalAdvance(labelText) + 8 <= grid->columnWidth(0),
             qPrintable(QStringLiteral("%1 px in a column of %2").arg(QFontMetrics(grid->font()).horizontalAdvance(labelText)).arg(grid->columnWidth(0))));
    QCOMPARE(label.data(Qt::AccessibleTextRole).toString(), labelText);
    QCOMPARE(tipOfCell(grid, m->index(countRow, 1)), grid->toolTip());
    // Every share is written whole beside its bar: its box has room for the text and a bar.
    for (int n = 1; n <= 30; ++n) {
      auto* share = window()->findChild<QLabel*>(QStringLiteral("Label6_%1").arg(n));
      const int text = share->fontMetrics().horizontalAdvance(share->text());
      QVERIFY2(share->width() >= text + 6 + 20, qPrintable(QStringLiteral("%1: \"%2\" (%3 px) in %4 px").arg(n).arg(share->text()).arg(text).arg(share->width())));
    }

    // The follow matrix and every table trend grid.
    QStringList cut;
    auto check = [&cut](QWidget* w) {
      if (auto* t = w->findChild<QTableView*>("MSFlexGrid1"))
        for (const QString& c : cutNumbers(t)) cut << w->objectName() + " " + c;
      w->close();
    };
    QStringList items = {"mnuFljp_0", "mnuFljp_1"};
    for (const TrendDescriptor& d : trendGrids()) items << QString::fromLatin1(d.menuItem);
    for (const QString& item : items) {
      bool seen = false;
      const auto hook = whenShown<QDialog>([&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
          seen = true;
          check(w);
        }
      });
      window()->findChild<QAction*>(item)->trigger();
      QVERIFY2(seen, qPrintable(item));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
  }

  // The share bars are drawn on one scale, whatever the length of their texts: "6" beside
  // "7.33333333333333" or "11.3333333333333". A larger share never draws a shorter bar, every
  // share of 7 % and more a full one of the same length, 4 % and less none, and no value is cut.
  void shareBarsShareOneScale() {
    // Thirty draws (150 numbers) with these counts of 1..22: shares of c × 2/3 %.
    const int counts[22] = {11, 9, 15, 12, 6, 7, 8, 10, 3, 17, 5, 4, 5, 4, 4, 4, 4, 4, 4, 4, 5, 5};
    std::vector<int> numbers;
    for (int n = 1; n <= 22; ++n) numbers.insert(numbers.end(), size_t(counts[n - 1]), n);
    QCOMPARE(int(numbers.size()), 150);
    // Number k of the list goes to draw k mod 30: no number comes twice in a draw.
    std::vector<std::vector<int>> rows(30);
    for (size_t k = 0; k < numbers.size(); ++k) rows[k % 30].push_back(numbers[k]);
    std::vector<Draw> draws;
    for (int r = 0; r < 30; ++r) {
      std::sort(rows[size_t(r)].begin(), rows[size_t(r)].end());
      const std::vector<int>& d = rows[size_t(r)];
      draws.push_back(draw(2024001 + r, d[0], d[1], d[2], d[3], d[4]));
    }
    QVERIFY(history::appendDraws(session(), draws));
    openAnalysis();
    for (const QSize& size : {window()->size(), QSize(700, 560)}) {
      window()->resize(size);
      QCoreApplication::processEvents();
      std::vector<std::pair<double, int>> bars;  // share, bar length in pixels
      for (int n = 1; n <= 22; ++n) {
        auto* share = window()->findChild<QLabel*>(QStringLiteral("Label6_%1").arg(n));
        QVERIFY2(share->width() >= share->fontMetrics().horizontalAdvance(share->text()),
                 qPrintable(QStringLiteral("%1: \"%2\" in %3 px").arg(n).arg(share->text()).arg(share->width())));
        // The bar: the columns inside the border where some pixel is the bar's blue.
        const QImage image = share->grab().toImage();
        int length = 0;
        for (int x = 1; x < image.width() - 1; ++x)
          for (int y = 1; y < image.height() - 1; ++y)
            if (image.pixelColor(x, y) == QColor(0, 0, 255)) length = x;
        bars.emplace_back(counts[n - 1] * 2.0 / 3, length);
      }
      std::sort(bars.begin(), bars.end());
      QStringList seen;
      for (const auto& [share, length] : bars) seen << QStringLiteral("%1%: %2").arg(share, 0, 'f', 2).arg(length);
      const int full = bars.back().second;
      QVERIFY2(full > 20, qPrintable(seen.join(", ")));
      for (size_t i = 0; i < bars.size(); ++i) {
        const auto [share, length] = bars[i];
        if (i > 0) QVERIFY2(length >= bars[i - 1].second, qPrintable(seen.join(", ")));
        if (share >= 7) QVERIFY2(length == full, qPrintable(seen.join(", ")));
        if (share <= 4) QVERIFY2(length == 0, qPrintable(seen.join(", ")));
        if (share > 4 && share < 7) QVERIFY2(length > 0 && length < full, qPrintable(seen.join(", ")));
      }
    }
  }

  // A walk over the analysis window and every window its menus open, on a history long enough
  // for four-digit counts: a label named for what it shows gives its value to a screen reader
  // too, every chart tells the values it plots, and no grid cuts a number it shows.
  void everyAnalysisWindowIsHeardAndReadWhole() {
    seedLong();
    openAnalysis();
    QStringList faults = unreadableValues(window());
    QVERIFY(window()->findChild<QLabel*>("Label6_1")->accessibleDescription().contains(text("Label6_1")));
    const QStringList picks = {"mnuHihg", "mnuLow", "mnuYHigh", "mnuYLow"};  // they ask the main window's questions
    for (QAction* a : window()->menuBar()->findChildren<QAction*>()) {
      if (a->objectName().isEmpty() || a->isSeparator() || a->menu() || picks.contains(a->objectName())) continue;
      QString seen;
      const auto hook = whenShown<QDialog>([&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
          seen = w->objectName();
          for (const QString& u : unreadableValues(w)) faults << seen + " unheard " + u;
          for (const QString& c : chartFaults(w)) faults << seen + " " + c;
          for (QTableView* t : w->findChildren<QTableView*>())
            for (const QString& c : cutNumbers(t)) faults << seen + " cut " + t->objectName() + " " + c;
          w->close();
        }
      });
      a->trigger();
      QVERIFY2(!seen.isEmpty(), qPrintable(a->objectName()));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
  }

  // Every chart a menu item opens is named in that item's words, inside the chart and for a
  // screen reader; the four odd/even/big/small grids, which share one caption, by their items too.
  void everyChartIsNamedInItsMenuItemsWords() {
    seed();
    openAnalysis();
    // "(&B)", or "(B)" on an item whose letter an item before it holds.
    static const QRegularExpression accessKey(QStringLiteral("\\(&?[A-Za-z0-9]\\)"));
    QStringList wrong;
    QSet<QString> reached;
    const QStringList menus = {"mnuTongji", "mnuTjhaoma", "mnuSyl", "mnuCxbt"};
    for (const QString& menuName : menus) {
      for (QAction* a : window()->findChild<QMenu*>(menuName)->actions()) {
        if (a->menu() || a->isSeparator()) continue;
        const QString words = a->text().remove(accessKey).trimmed();
        QString title, name, shown;
        const auto hook = whenShown<QDialog>([&] {
          auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
          if (!w) return;
          shown = w->objectName();
          if (auto* view = w->findChild<QChartView*>("MSChart1")) {
            title = view->chart()->title();
            name = view->accessibleName();
          }
          w->close();
        });
        a->trigger();
        if (!QStringList{"frm3Dtj", "frm3Dtec", "firCir", "frm3D"}.contains(shown)) continue;
        reached << shown;
        if (name != words || !title.startsWith(words)) wrong << a->objectName() + ": " + name + " / " + title;
      }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    QCOMPARE(reached, (QSet<QString>{"frm3Dtj", "frm3Dtec", "firCir", "frm3D"}));

    const std::pair<const char*, const char*> lists[] = {{"mnuJodx_0", "奇数表格走势"},
                                                         {"mnuJodx_1", "偶数表格走势"},
                                                         {"mnuJodx_2", "大数表格走势"},
                                                         {"mnuJodx_3", "小数表格走势"}};
    for (const auto& [item, expected] : lists) {
      QString caption, name;
      const auto hook = whenShown<TrendGridWindow>([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* t = qobject_cast<TrendGridWindow*>(w); t && t->isVisible()) {
            caption = t->windowTitle();
            name = t->findChild<QTableView*>("MSFlexGrid1")->accessibleName();
            t->close();
          }
      });
      window()->findChild<QAction*>(item)->trigger();
      QCOMPARE(caption, QStringLiteral("参数列表"));
      QCOMPARE(name, QString::fromUtf8(expected));
    }
  }

  // A pick from the selection menu runs its dialogs over the analysis window, which stays in
  // front when they close, so that the player's next click lands where he is working.
  void theAnalysisWindowStaysInFrontAfterAPick() {
    seed();
    openAnalysis();
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    ScriptedPrompter prompter;
    prompter.expectInput(QStringLiteral("高频"), "2");
    QWidget* over = nullptr;
    const auto hook = whenShown<RangeDialog>([&] {
      auto* dlg = topLevel<RangeDialog>("frmXhfw");
      if (!dlg) return;
      over = dlg->parentWidget();
      dlg->confirmClicked();
    });
    window()->findChild<QAction*>("mnuHihg")->trigger();
    QVERIFY(prompter.allAnswered());
    QCOMPARE(over, static_cast<QWidget*>(window()));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window()));

    // The omission pick asks through prompts alone; the analysis window stays in front as well.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    prompter.expectInput(QStringLiteral("遗漏"), "0");
    window()->findChild<QAction*>("mnuYHigh")->trigger();
    QVERIFY(prompter.allAnswered());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window()));
  }

  void eachTableTrendItemOpensItsWindow() {
    seed();
    openAnalysis();
    for (const TrendDescriptor& d : trendGrids()) {
      QString seen;
      const auto hook = whenShown<TrendGridWindow>([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* t = qobject_cast<TrendGridWindow*>(w); t && t->isVisible()) {
            seen = t->objectName() + " " + t->sheet().text(0, 2);
            t->close();
          }
      });
      window()->findChild<QAction*>(QString::fromLatin1(d.menuItem))->trigger();
      QVERIFY2(seen.startsWith(QString::fromLatin1(d.window)), d.menuItem);
      if (d.statistic == TrendStatistic::Big) QCOMPARE(seen, QStringLiteral("frmPicJODS 大"));
    }
  }
};

QTEST_MAIN(AnalysisWindowUiTest)
#include "analysis_window_uitest.moc"
