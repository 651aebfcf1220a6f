#include <QAction>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "store/Database.h"
#include "store/GbkText.h"
#include "ui/widgets/OpenUrl.h"
#include "store/Schemas.h"
#include "app/AppSettings.h"
#include "app/Session.h"
#include "store/SettingsStore.h"
#include "ui/history/GamePicker.h"
#include "app/history/HistoryCommands.h"
#include "engine/history/HistoryDownload.h"
#include "app/history/HistoryFixture.h"
#include "app/history/HistoryText.h"
#include "app/history/LoopbackServer.h"
#include "ui/shell/Form1.h"
#include "ui/history/HistoryPanel.h"
#include "ui/selection/ShareLabel.h"
#include "app/shell/ProfileStore.h"
#include "ui/shell/StartUp.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/UiHelpers.h"
#include "MainWindowTest.h"

using namespace velmora;
namespace t = velmora::history::texts;

// The history commands in the real main window: typed draws, the grid editor, the reads,
// delete and clear, and both downloads, each checked in the grid, the tables and the text.
class HistoryInMainWindowUiTest : public test::MainWindowTest {
  Q_OBJECT

  QTableView* grid() { return get<QTableView>("MSFlexGrid1"); }
  QLineEdit* box(int i) { return get<QLineEdit>(QStringLiteral("MaskEdBox1_%1").arg(i)); }
  QLineEdit* editor() { return get<QLineEdit>("Text1"); }
  QString cell(int row, int column) { return grid()->model()->index(row, column).data().toString(); }
  QModelIndex at(int row, int column) { return grid()->model()->index(row, column); }
  QStringList profileText() { return readGbkLines(historyTextPath(session().strUser())).value_or(QStringList{"<none>"}); }

  void typeInto(int i, const QString& text) {
    box(i)->setFocus();
    box(i)->selectAll();
    QTest::keyClicks(box(i), text);
  }

  // Everything stored equals a fresh computation over the draws: every statistic of every row in
  // fig and in memory, the omission rows, the newest counts and the frequency rows.
  void verifyConsistent() {
    Session& s = session();
    const int count = s.fig().intFigCount;
    QCOMPARE(grid()->model()->rowCount(), count);
    QCOMPARE(s.fig().lngBallCount, 5 * count);
    QStringList cols = {"Idx", "fig0", "fig1", "fig2", "fig3", "fig4", "fig5"};
    cols += figStatColumns();
    auto fig = s.dbUser()->prepare("SELECT " + cols.join(',') + " FROM fig ORDER BY Idx");
    QStringList ycols;
    for (int n = 1; n <= 30; ++n) ycols << QStringLiteral("ylqs%1").arg(n);
    auto ylqs = s.dbUser()->prepare("SELECT Qihao," + ycols.join(',') + " FROM Ylqs ORDER BY rowid");
    std::array<int, 31> omissions{}, counts{};
    DrawNumbers previous{};
    for (int r = 1; r <= count; ++r) {
      QVERIFY(fig.executeStep());
      QVERIFY(ylqs.executeStep());
      const auto& row = s.fig().lngFig[r];
      const DrawNumbers n{row[1], row[2], row[3], row[4], row[5]};
      QCOMPARE(fig.getColumn(0).getInt(), r);
      QCOMPARE(fig.getColumn(1).getInt(), row[0]);
      for (int k = 0; k < 5; ++k) QCOMPARE(fig.getColumn(2 + k).getInt(), n[k]);
      QCOMPARE(cell(r - 1, 1), QString::number(row[0]));
      std::array<int, 5> before{};
      for (int k = 0; k < 5; ++k) before[k] = omissions[n[k]];
      const auto expected = test::referenceStats(n, s.intBitnum(), s.dblPosMean(), previous, before);
      for (int c = 0; c < kStatCount; ++c) {
        const QByteArray what = QStringLiteral("row %1 %2").arg(r).arg(figStatColumns()[c]).toUtf8();
        QVERIFY2(std::abs(fig.getColumn(7 + c).getDouble() - expected[c]) < 1e-5, what.constData());
        QVERIFY2(std::abs(s.fig().FigArrays[c][r] - expected[c]) < 1e-5, what.constData());
      }
      for (int m = 1; m <= 30; ++m) ++omissions[m];
      for (int x : n) {
        omissions[x] = 0;
        ++counts[x];
      }
      QCOMPARE(ylqs.getColumn(0).getInt(), row[0]);
      for (int m = 1; m <= 30; ++m) QCOMPARE(ylqs.getColumn(m).getInt(), omissions[m]);
      previous = n;
    }
    QVERIFY(!fig.executeStep());
    QVERIFY(!ylqs.executeStep());
    auto gailv = s.dbUser()->prepare("SELECT Number, Glnum, gailv FROM Gailv ORDER BY rowid");
    for (int m = 1; m <= 30; ++m) {
      QVERIFY(gailv.executeStep());
      QCOMPARE(gailv.getColumn(0).getInt(), m);
      QCOMPARE(gailv.getColumn(1).getInt(), counts[m]);
      QCOMPARE(s.fig().intGlnum[m], counts[m]);
      QCOMPARE(int(s.fig().intYlqs[m]), count ? omissions[m] : 0);
      const double share = count ? 100.0 * counts[m] / (5 * count) : 0.0;
      QVERIFY(std::abs(gailv.getColumn(2).getDouble() - share) < 1e-9);
    }
    // The profile text is the stored history, line by line.
    if (count > 0) {
      const QStringList lines = profileText();
      QCOMPARE(lines.size(), count);
      const auto& last = s.fig().lngFig[count];
      QCOMPARE(lines.last(), formatHistoryLine(last[0], {last[1], last[2], last[3], last[4], last[5]}));
    }
  }

  void seed(const std::vector<Draw>& draws) {
    QVERIFY(history::appendDraws(session(), draws));
  }

 private Q_SLOTS:
  void init() {
    // A profile named like a game of the download list.
    QVERIFY(openMainWindow(QStringLiteral("楚天风采22选5"), 22));
    QCOMPARE(session().intBitnum(), 22);
  }

  // After entry into a profile with a long history the grid shows its newest draw whole: scrolled
  // down before the window had its size, it showed that row cut in half at the bottom once the
// window got its size.
  void newestDrawIsWholeAfterEntry() {
    std::vector<Draw> draws;
    for (int i = 0; i < 263; ++i) draws.push_back(test::draw(2020001 + i, 1 + i % 17, 2 + i % 17, 3 + i % 17, 4 + i % 17, 5 + i % 17));
    QVERIFY(history::appendDraws(session(), draws));
    form_.reset();
    session().closeProfile();
    form_.reset(enterMainWindow(*context_));
    QVERIFY(form_);
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // The window manager settles the maximized window's size after it is shown: with its title
    // bar added, the window is that much lower than the work area it was given.
    form_->resize(form_->width(), form_->height() - test::kTitleBar);
    QCoreApplication::processEvents();
    QCOMPARE(grid()->model()->rowCount(), 263);
    const QModelIndex newest = at(262, 1);
    QCOMPARE(cell(262, 1), QStringLiteral("2020263"));
    QCOMPARE(grid()->currentIndex().row(), 262);
    const QRect shown = grid()->visualRect(newest);
    QVERIFY2(!shown.isEmpty() && grid()->viewport()->rect().contains(shown),
             qPrintable(QStringLiteral("row at %1..%2 in a viewport of %3")
                            .arg(shown.top())
                            .arg(shown.bottom())
                            .arg(grid()->viewport()->height())));
    // Once the player scrolls away from it, a later resize leaves the grid where the player put it.
    QScrollBar* rows = grid()->verticalScrollBar();
    rows->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int scrolled = rows->value();
    QVERIFY(scrolled < rows->maximum());
    form_->resize(form_->width(), form_->height() - 40);
    QCoreApplication::processEvents();
    QCOMPARE(rows->value(), scrolled);
  }

  void cleanup() {
    frmLstUrl::setPickerOverride({});
    closeMainWindow();
  }

  // The numbers under the bars stay whole, in one size and apart from each other when a history
  // read fills the grid beside them.
  void barNumbersStayWholeAndApartAfterAHistoryRead() {
    form_->resize(1024 - 8, 768 - 30);
    QCoreApplication::processEvents();
    auto captionsFaults = [&](qreal& size) {
      QStringList faults;
      QRect previous;
      for (int n = 1; n <= 30; ++n) {
        auto* caption = get<FitLabel>(QStringLiteral("barCaption_%1").arg(n));
        const QFont shown = caption->shownFont();
        if (n == 1) size = shown.pointSizeF();
        else if (shown.pointSizeF() != size) faults << QStringLiteral("%1 in another size").arg(n);
        const int width = QFontMetrics(shown).horizontalAdvance(caption->text());
        const QPoint centre = caption->mapTo(form_.get(), caption->contentsRect().center());
        const QRect text(centre.x() - width / 2, centre.y(), width, 1);
        if (n > 1 && text.left() - previous.right() < 3) faults << QStringLiteral("%1 runs into %2").arg(n - 1).arg(n);
        previous = text;
      }
      return faults;
    };
    qreal before = 0, after = 0;
    QStringList faults = captionsFaults(before);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    // The panels keep their places: the number buttons do not move.
    auto numberPlaces = [&] {
      QList<QRect> places;
      for (int n : {1, 10, 21, 30}) {
        auto* b = get<QWidget>(QStringLiteral("Command1_%1").arg(n));
        places << QRect(b->mapTo(form_.get(), QPoint(0, 0)), b->size());
      }
      return places;
    };
    const QList<QRect> placesBefore = numberPlaces();
    std::vector<Draw> draws;
    for (int d = 0; d < 40; ++d) draws.push_back(Draw{2002001 + d, {1 + d % 9, 10, 12, 20, 22}});
    seed(draws);
    form_->historyPanel().refresh(true);
    QCoreApplication::processEvents();
    faults = captionsFaults(after);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    QCOMPARE(numberPlaces(), placesBefore);
    QCOMPARE(after, before);
    QCOMPARE(before, get<FitLabel>("barCaption_1")->font().pointSizeF());
  }

  // A click anywhere behind what a box holds puts the cursor at its first blank, so the digits
  // typed next land in the box.
  void clickInAnEntryBoxStartsAtItsFirstBlank_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<double>("where");  // across the box, 0 = left edge, 1 = right edge
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty, left edge") << QString() << 0.05 << "07" << "07";
    QTest::newRow("empty, middle") << QString() << 0.5 << "07" << "07";
    QTest::newRow("empty, right edge") << QString() << 0.95 << "07" << "07";
    QTest::newRow("first digit, right edge") << "1" << 0.95 << "4" << "14";
  }
  void clickInAnEntryBoxStartsAtItsFirstBlank() {
    QFETCH(QString, before);
    QFETCH(double, where);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    test::ScriptedPrompter prompts;
    QLineEdit* b = box(2);
    if (!before.isEmpty()) typeInto(2, before);
    grid()->setFocus();
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(int(b->width() * where), b->height() / 2));
    QVERIFY(b->hasFocus());
    QTest::keyClicks(b, typed);
    QCOMPARE(b->displayText(), after);
    QVERIFY(prompts.shown().isEmpty());
  }

  // "放弃输入", which the entry messages name, empties the five boxes and starts again at box 1;
  // emptying box 5 by hand is no input error.
  void abandonEntryAndAnEmptiedFifthBox() {
    test::ScriptedPrompter prompts;
    auto* abandon = get<QPushButton>("cmdAbandon");
    QCOMPARE(abandon->text(), QStringLiteral("放弃输入"));

    // Boxes 1 to 4 complete, one digit in box 5, deleted again: no message, nothing stored.
    typeInto(1, "03");
    typeInto(2, "07");
    typeInto(3, "08");
    typeInto(4, "09");
    typeInto(5, "2");
    QTest::keyClick(box(5), Qt::Key_Backspace);
    QCOMPARE(box(5)->displayText(), QStringLiteral("__"));
    // Box 5 emptied with its whole text selected, as a player clears a box.
    typeInto(5, "2");
    box(5)->selectAll();
    QTest::keyClick(box(5), Qt::Key_Delete);
    QCOMPARE(box(5)->displayText(), QStringLiteral("__"));
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.shown().join('\n')));
    QCOMPARE(session().fig().intFigCount, 0);

    // A digit in box 5 with box 3 empty is still refused, with the message naming the command.
    QTest::mouseClick(abandon, Qt::LeftButton);
    typeInto(1, "03");
    typeInto(2, "07");
    prompts.expectMessage(t::kEntryIncomplete);
    typeInto(5, "2");
    QVERIFY(prompts.allAnswered());
    QVERIFY(t::kEntryIncomplete.contains(QStringLiteral("'放弃输入'")));

    // The command: five empty boxes, the cursor at the start of box 1, no message, nothing stored.
    const int shown = prompts.shown().size();
    QTest::mouseClick(abandon, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i) QCOMPARE(box(i)->displayText(), QStringLiteral("__"));
    QVERIFY(box(1)->hasFocus());
    QCOMPARE(box(1)->cursorPosition(), 0);
    QCOMPARE(prompts.shown().size(), shown);
    QCOMPARE(session().fig().intFigCount, 0);

    // The entry then works as before; the keyboard reaches the command too.
    QTest::keyClicks(box(1), "03");
    typeInto(2, "07");
    typeInto(3, "08");
    typeInto(4, "09");
    typeInto(5, "21");
    QCOMPARE(session().fig().intFigCount, 1);
    typeInto(1, "05");
    abandon->setFocus();
    QTest::keyClick(abandon, Qt::Key_Space);
    QCOMPARE(box(1)->displayText(), QStringLiteral("__"));
    QCOMPARE(session().fig().intFigCount, 1);
    QCOMPARE(prompts.shown().size(), shown);
  }

  // "选择修改历史号码文本" opens the profile's text; when nothing can open it the player is told
  // where it is, to open it by hand.
  void editTextSaysWhereTheFileIsWhenNothingOpensIt() {
    seed({test::draw(2004001, 1, 2, 3, 4, 9)});
    const QString path = historyTextPath(session().strUser());
    QVERIFY(QFileInfo::exists(path));
    test::ScriptedPrompter prompts;
    QStringList opened;
    bool opens = true;
    context_->openFile = [&](const QString& file) {
      opened << file;
      return opens;
    };
    prompts.expectMessage(t::kEditTitle);
    get<QAction>("mnuEdit")->trigger();
    QVERIFY(prompts.allAnswered());
    QCOMPARE(opened, QStringList{path});
    QCOMPARE(prompts.shown().size(), 1);

    opens = false;
    prompts.expectMessage(t::kEditTitle).expectMessage(QDir::toNativeSeparators(path));
    get<QAction>("mnuEdit")->trigger();
    QVERIFY(prompts.allAnswered());
    QCOMPARE(opened.size(), 2);
    QVERIFY(prompts.shown().last().contains(QStringLiteral("手工打开")));
  }

  void typedDrawsWithEveryMessage() {
    test::ScriptedPrompter prompts;
    QCOMPARE(get<QLabel>("Label12_1")->text(), QStringLiteral("在右输入1 期历史号码:"));
    QVERIFY(!get<QPushButton>("Command44")->isEnabled());

    // Box 2 left empty: the completeness message at the first and at the second digit of box 5.
    prompts.expectMessage(t::kEntryIncomplete).expectMessage(t::kEntryIncomplete);
    typeInto(1, "03");
    QVERIFY(box(2)->hasFocus());  // a completed box moves the focus on
    typeInto(3, "08");
    typeInto(4, "09");
    typeInto(5, "21");
    QVERIFY(prompts.allAnswered());
    QCOMPARE(session().fig().intFigCount, 0);
    QCOMPARE(prompts.shown().last(), t::kEntryTitle + "|" + t::kEntryIncomplete);

    // "00" and a number above N: the range message; a repeat: the repeat message. Only a change
    // of box 5 checks the row.
    typeInto(2, "07");
    QCOMPARE(session().fig().intFigCount, 0);
    prompts.expectMessage(t::kEntryRange);
    typeInto(1, "00");
    typeInto(5, "21");
    QVERIFY(prompts.allAnswered());
    prompts.expectMessage(t::kEntryRange);
    typeInto(1, "03");
    typeInto(5, "23");
    QVERIFY(prompts.allAnswered());
    prompts.expectMessage(t::kEntryRepeat);
    typeInto(5, "08");
    QVERIFY(prompts.allAnswered());
    QCOMPARE(session().fig().intFigCount, 0);
    QCOMPARE(box(5)->displayText(), QStringLiteral("08"));  // the boxes keep what was typed

    // Typed out of order: stored ascending, issue 1, text line, focus back in box 1.
    typeInto(1, "12");
    typeInto(2, "05");
    typeInto(3, "20");
    typeInto(4, "03");
    typeInto(5, "0");
    QCOMPARE(session().fig().intFigCount, 0);  // the first digit of box 5 alone does nothing
    QTest::keyClicks(box(5), "8");
    QCOMPARE(session().fig().intFigCount, 1);
    QCOMPARE(cell(0, 0), QStringLiteral("1"));
    QCOMPARE(cell(0, 1), QStringLiteral("1"));
    QCOMPARE(cell(0, 2), QStringLiteral("3"));
    QCOMPARE(cell(0, 6), QStringLiteral("20"));
    QVERIFY(box(1)->hasFocus());
    for (int i = 1; i <= 5; ++i) QCOMPARE(box(i)->displayText(), QStringLiteral("__"));
    QCOMPARE(get<QLabel>("Label12_1")->text(), QStringLiteral("在右输入2 期历史号码:"));
    QVERIFY(get<QPushButton>("Command44")->isEnabled());
    QVERIFY(get<QAction>("mnuDelast")->isEnabled());
    QCOMPARE(profileText(), QStringList{"03 05 08 12 20 "});

    // A second draw; the menu command puts the cursor into box 1.
    grid()->setFocus();
    get<QAction>("mnuLsApp")->trigger();
    QVERIFY(box(1)->hasFocus());
    typeInto(1, "03");
    typeInto(2, "07");
    typeInto(3, "08");
    typeInto(4, "09");
    typeInto(5, "21");
    QCOMPARE(session().fig().intFigCount, 2);
    QCOMPARE(grid()->currentIndex().row(), 1);  // the grid follows the newest draw
    verifyConsistent();
    QVERIFY(prompts.allAnswered());
  }

  void gridEditorByKeyboardAndMouse() {
    seed({test::draw(2004001, 1, 2, 3, 4, 9), test::draw(2004002, 3, 8, 15, 21, 22),
          test::draw(2004003, 4, 8, 16, 20, 22), test::draw(2004004, 5, 9, 17, 19, 21),
          test::draw(2004005, 6, 10, 18, 19, 20)});
    QCOMPARE(grid()->currentIndex().row(), 4);
    test::ScriptedPrompter prompts;
    QTableView* g = grid();
    QLineEdit* e = editor();
    g->setFocus();

    // A digit opens the box over the cell holding just that digit.
    g->setCurrentIndex(at(1, 3));
    QTest::keyClick(g, Qt::Key_1);
    QVERIFY(e->isVisible());
    QVERIFY(e->hasFocus());
    QCOMPARE(e->text(), QStringLiteral("1"));
    QCOMPARE(e->geometry(), g->visualRect(at(1, 3)));
    // 16 breaks the order (not below 15): refused, the box stays with the typed text.
    QTest::keyClick(e, Qt::Key_6);
    prompts.expectMessage(t::kEditOrder);
    QTest::keyClick(e, Qt::Key_Return);
    QVERIFY(prompts.allAnswered());
    QVERIFY(e->isVisible());
    QCOMPARE(e->text(), QStringLiteral("16"));
    QCOMPARE(cell(1, 3), QStringLiteral("8"));
    // Up on a refused value keeps the box open too.
    prompts.expectMessage(t::kEditOrder);
    QTest::keyClick(e, Qt::Key_Up);
    QVERIFY(prompts.allAnswered());
    QVERIFY(e->isVisible());
    // Corrected: the value goes into the same cell; the frequencies and the text follow.
    e->selectAll();
    QTest::keyClicks(e, "10");
    QTest::keyClick(e, Qt::Key_Return);
    QVERIFY(!e->isVisible());
    QVERIFY(g->hasFocus());
    QCOMPARE(g->currentIndex(), at(1, 3));
    QCOMPARE(cell(1, 3), QStringLiteral("10"));
    QCOMPARE(session().fig().intGlnum[8], 1);
    QCOMPARE(session().fig().intGlnum[10], 2);
    QCOMPARE(profileText().value(1), QStringLiteral("2004002 03 10 15 21 22 "));
    // The next draw's repeats and every later omission statistic follow the edit.
    const int cnum = figStatColumns().indexOf("Cnum");
    QCOMPARE(session().fig().FigArrays[cnum][3], 1.0);  // 4 8 16 20 22 after 3 10 15 21 22
    verifyConsistent();

    // Enter opens the cell's own text; Escape closes it without a change.
    QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(e->text(), QStringLiteral("10"));
    QCOMPARE(e->cursorPosition(), 2);
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Escape);
    QVERIFY(!e->isVisible());
    QVERIFY(g->hasFocus());
    QCOMPARE(cell(1, 3), QStringLiteral("10"));

    // A key in the grid discards an open box.
    QTest::keyClick(g, Qt::Key_Return);
    QVERIFY(e->isVisible());
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Left);
    QVERIFY(!e->isVisible());
    QCOMPARE(g->currentIndex(), at(1, 2));
    QTest::keyClick(g, Qt::Key_Right);

    // Tab and Shift+Tab leave the grid, where the cell stays current; the arrows move in it.
    for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
      g->setFocus();
      QTest::keyClick(g, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      QVERIFY(!g->hasFocus());
      QCOMPARE(g->currentIndex(), at(1, 3));
    }
    g->setFocus();

    // Tab and Shift+Tab commit and move; in the last column Shift+Tab after a commit stays.
    g->setCurrentIndex(at(1, 3));
    QTest::keyClick(g, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_Tab);
    QVERIFY(!e->isVisible());
    QCOMPARE(g->currentIndex(), at(1, 4));
    QTest::keyClick(g, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(g->currentIndex(), at(1, 3));
    g->setCurrentIndex(at(1, 6));
    QTest::keyClick(g, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(g->currentIndex(), at(1, 6));

    // Down and Up commit and move one row.
    g->setCurrentIndex(at(1, 3));
    QTest::keyClick(g, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_Down);
    QCOMPARE(g->currentIndex(), at(2, 3));
    QTest::keyClick(g, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_Up);
    QCOMPARE(g->currentIndex(), at(1, 3));

    // Other keys start nothing.
    QTest::keyClick(g, Qt::Key_A);
    QVERIFY(!e->isVisible());

    // A double click edits the cell; 1 2 3 4 9 becomes 1 2 3 7 9 and Lnum falls from 3 to 2.
    const int lnum = figStatColumns().indexOf("Lnum");
    QCOMPARE(session().fig().FigArrays[lnum][1], 3.0);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at(0, 5)).center());
    QVERIFY(e->isVisible());
    QCOMPARE(e->text(), QStringLiteral("4"));
    // A click into the grid discards it.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at(0, 2)).center());
    QVERIFY(!e->isVisible());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at(0, 5)).center());
    e->selectAll();
    QTest::keyClicks(e, "7");
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(cell(0, 5), QStringLiteral("7"));
    QCOMPARE(session().fig().FigArrays[lnum][1], 2.0);
    verifyConsistent();

    // The issue column takes seven digits only; an accepted issue renumbers the later draws.
    g->setCurrentIndex(at(2, 1));
    QTest::keyClick(g, Qt::Key_Return);
    e->selectAll();
    QTest::keyClicks(e, "abc");
    prompts.expectMessage(t::kEditIssue);
    QTest::keyClick(e, Qt::Key_Return);
    QVERIFY(prompts.allAnswered());
    QVERIFY(e->isVisible());
    e->selectAll();
    QTest::keyClicks(e, "2004100");
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(cell(1, 1), QStringLiteral("2004002"));
    QCOMPARE(cell(2, 1), QStringLiteral("2004100"));
    QCOMPARE(cell(4, 1), QStringLiteral("2004102"));
    QCOMPARE(g->currentIndex(), at(4, 1));
    QCOMPARE(get<QLabel>("Label12_1")->text(), QStringLiteral("在右输入2004103 期历史号码:"));
    verifyConsistent();

    // Column 0 is not edited.
    g->setCurrentIndex(at(0, 0));
    QTest::keyClick(g, Qt::Key_Return);
    QVERIFY(!e->isVisible());
    QVERIFY(prompts.allAnswered());
  }

  // The cell editor keeps the editing keys of a text box: Ctrl+A selects its whole text.
  void gridEditorSelectsAllWithCtrlA() {
    seed({test::draw(2004001, 1, 2, 3, 4, 9), test::draw(2004002, 3, 8, 15, 21, 22)});
    test::ScriptedPrompter prompts;
    QTableView* g = grid();
    QLineEdit* e = editor();
    g->setFocus();
    g->setCurrentIndex(at(1, 4));
    QTest::keyClick(g, Qt::Key_Return);
    QVERIFY(e->isVisible());
    QCOMPARE(e->text(), QStringLiteral("15"));
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(e->isVisible());
    QVERIFY(e->hasFocus());
    QCOMPARE(e->selectedText(), QStringLiteral("15"));
    QTest::keyClicks(e, "16");
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(cell(1, 4), QStringLiteral("16"));
    QVERIFY(prompts.allAnswered());
  }

  // The menu-only commands (clear, the entry command, the text editor) have no button; no
  // unnamed button of the window, such as the grid's corner, may run them.
  void menuOnlyCommandsHaveNoButton() {
    seed({test::draw(2004001, 1, 2, 3, 4, 9)});
    test::ScriptedPrompter prompts;
    auto* corner = grid()->findChild<QAbstractButton*>();
    QVERIFY(corner);
    QVERIFY(corner->objectName().isEmpty());
    corner->click();
    QCOMPARE(session().fig().intFigCount, 1);
    QVERIFY(prompts.shown().isEmpty());
  }

  void emptyGridOpensNothing() {
    test::ScriptedPrompter prompts;
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_5);
    QTest::keyClick(grid(), Qt::Key_Return);
    QVERIFY(!editor()->isVisible());
  }

  void readsDeleteAndClearThroughTheWindow() {
    QDir().mkpath(historyTextFolder());
    const QString whole = QDir(historyTextFolder()).filePath(QStringLiteral("全部.txt"));
    QVERIFY(writeGbkLines(whole, {"2002001 01 05 12 20 22", "01 05 12 20 21", "", "2002010\t03\t07\t08\t09\t21"}));
    const QString bad = QDir(historyTextFolder()).filePath("bad.txt");
    QVERIFY(writeGbkLines(bad, {"2002001 01 05 12 20 22", "1 5 12 20 22"}));
    const QString newer = QDir(historyTextFolder()).filePath("newer.txt");
    QVERIFY(writeGbkLines(newer, {"2002001 01 05 12 20 22", "2002012 01 02 03 04 05", "2002011 06 07 08 09 10",
                                  "2002012 11 12 13 14 15"}));
    test::ScriptedPrompter prompts;

    prompts.expectMessage(t::kWholeReadQuestion).expectOpenFile(whole);
    QTest::mouseClick(get<QPushButton>("cmdRead"), Qt::LeftButton);
    QVERIFY(prompts.allAnswered());
    QCOMPARE(grid()->model()->rowCount(), 3);
    QCOMPARE(cell(1, 1), QStringLiteral("2002002"));
    QCOMPARE(cell(2, 1), QStringLiteral("2002010"));
    QCOMPARE(get<QLabel>("Label12_1")->text(), QStringLiteral("在右输入2002011 期历史号码:"));
    QVERIFY(QFileInfo::exists(whole));  // read where it is, never renamed
    verifyConsistent();

    // A bad line: the five-numbers message, nothing changes.
    prompts.expectMessage(t::kWholeReadQuestion).expectOpenFile(bad).expectMessage(velmora::texts::kFiveNumbers);
    get<QAction>("mnuRed")->trigger();
    QVERIFY(prompts.allAnswered());
    QCOMPARE(session().fig().intFigCount, 3);

    // Append: only newer issues, each once, in issue order; the repeated issue is reported.
    prompts.expectMessage(t::kAppendReadQuestion).expectOpenFile(newer).expectMessage(QStringLiteral("第 4 行"));
    QTest::mouseClick(get<QPushButton>("Command4"), Qt::LeftButton);
    QVERIFY(prompts.allAnswered());
    QCOMPARE(session().fig().intFigCount, 5);
    QCOMPARE(cell(3, 1), QStringLiteral("2002011"));
    QCOMPARE(cell(4, 1), QStringLiteral("2002012"));
    QCOMPARE(cell(4, 2), QStringLiteral("1"));
    QCOMPARE(grid()->currentIndex().row(), 4);
    verifyConsistent();

    // Delete asks first; Cancel keeps the draw.
    prompts.expectMessage(t::kDeleteQuestion, MsgAnswer::Cancel);
    QTest::mouseClick(get<QPushButton>("Command44"), Qt::LeftButton);
    QCOMPARE(session().fig().intFigCount, 5);
    prompts.expectMessage(t::kDeleteQuestion);
    get<QAction>("mnuDelast")->trigger();
    QCOMPARE(session().fig().intFigCount, 4);
    QCOMPARE(profileText().size(), 4);
    verifyConsistent();

    // Clear asks first and leaves the text as it was.
    prompts.expectMessage(t::kClearQuestion);
    get<QAction>("meuCln")->trigger();
    QVERIFY(prompts.allAnswered());
    QCOMPARE(grid()->model()->rowCount(), 0);
    QVERIFY(!get<QPushButton>("Command44")->isEnabled());
    QVERIFY(!get<QAction>("mnuDelast")->isEnabled());
    QCOMPARE(get<QLabel>("Label12_1")->text(), QStringLiteral("在右输入1 期历史号码:"));
    QCOMPARE(profileText().size(), 4);
    verifyConsistent();
  }

  void downloadsThroughTheWindow() {
    seed({test::draw(2002001, 1, 2, 3, 4, 5)});
    test::LoopbackServer server;
    AppSettings().setDownloadHost(server.host());
    test::ScriptedPrompter prompts;

    // The text of a game is stored in the history folder and offered for the whole read.
    server.put(QStringLiteral("/download/lshm/TXT/南粤风采26选5历史开奖号码.Txt"),
               *encodeGbk("2007001 01 02 03 04 26\r\n2007002 05 06 07 08 09\r\n"));
    frmLstUrl::setPickerOverride([] { return 25; });
    const QString text = QDir(historyTextFolder()).filePath(QStringLiteral("南粤风采26选5.Txt"));
    prompts.expectMessage(t::kTextDownloadQuestion).expectMessage(t::kTextDownloaded, MsgAnswer::Cancel);
    QTest::mouseClick(get<QPushButton>("Command3"), Qt::LeftButton);
    QVERIFY(prompts.allAnswered());
    QVERIFY(QFileInfo::exists(text));
    QCOMPARE(session().fig().intFigCount, 1);

    // A database that fails on both paths: the failure message; N and the history stay.
    frmLstUrl::setPickerOverride([] { return 3; });
    server.put(QStringLiteral("/download/lshm/楚天风采22选5.mdb"), "not a database");
    prompts.expectMessage(t::kDbDownloadQuestion).expectMessage(t::kDownloadFailed);
    QTest::mouseClick(get<QPushButton>("Command5"), Qt::LeftButton);
    QVERIFY(prompts.allAnswered());
    QCOMPARE(session().intBitnum(), 22);
    QCOMPARE(session().fig().intFigCount, 1);
    QVERIFY(QFileInfo::exists(session().strUserDb()));

    // A 26-number game's database, remembered game declined: the picker chooses another game.
    QTemporaryDir dir;
    {
      auto db = Database::create(dir.filePath("g.mdb"));
      templates::createHistorySchema(*db);
      db->exec("INSERT INTO fig (Idx, fig0, fig1, fig2, fig3, fig4, fig5) VALUES (1, 2007001, 26, 1, 2, 3, 4)");
      db->exec("INSERT INTO fig (Idx, fig0, fig1, fig2, fig3, fig4, fig5) VALUES (2, 2007002, 5, 6, 7, 8, 9)");
    }
    QFile file(dir.filePath("g.mdb"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    server.put(QStringLiteral("/download/lshm/Zintra25.mdb"), file.readAll());
    frmLstUrl::setPickerOverride([] { return 25; });
    prompts.expectMessage(t::kDbDownloadQuestion)
        .expectMessage(QStringLiteral("您将更新的历史号码文件：楚天风采22选5"), MsgAnswer::Cancel)
        .expectMessage(QStringLiteral("南粤风采26选5 2007001 至 2007002期"));
    get<QAction>("mnuNewol")->trigger();
    QVERIFY(prompts.allAnswered());
    QCOMPARE(session().intBitnum(), 26);
    QCOMPARE(SettingsStore::get(session().profileApp(), "Initial", "Bitnum"), QStringLiteral("26"));
    QCOMPARE(SettingsStore::get(session().profileApp(), "Initial", "SelectHst"), QStringLiteral("南粤风采26选5"));
    QVERIFY(get<QAction>("meuS_16")->isChecked());
    QVERIFY(get<QPushButton>("Command1_26")->isEnabled());
    QCOMPARE(grid()->model()->rowCount(), 2);
    QCOMPARE(cell(0, 2), QStringLiteral("1"));
    QCOMPARE(cell(0, 6), QStringLiteral("26"));
    QCOMPARE(get<QLabel>("Label12_1")->text(), QStringLiteral("在右输入2007003 期历史号码:"));
    verifyConsistent();
  }
};

QTEST_MAIN(HistoryInMainWindowUiTest)
#include "history_in_main_window_uitest.moc"
