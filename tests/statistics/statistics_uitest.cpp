/*
 * Opens the statistics windows over a prepared draw history and compares the figures, charts and
 * messages they show with values worked out by hand. A Bench supplies the session, the context and
 * the main window; an opener then shows a window, and a hook set beforehand inspects and closes it
 * while the opener is still running. Messages and input prompts are answered by a ScriptedPrompter
 * in the order they were scripted. Each test builds its own Bench, so a session changed in one
 * does not affect another.
 */
#include <QHeaderView>
#include <QAbstractButton>
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QValueAxis>
#include <QtTest>
#include <functional>

#include "StatisticsFixture.h"
#include "app/AppContext.h"
#include "app/Session.h"
#include "store/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/UiHelpers.h"
#include "ui/analysis/AnalysisOpeners.h"
#include "ui/analysis/FittedLinesWindow.h"
#include "ui/analysis/StatisticsCharts.h"
#include "ui/analysis/StatisticsTables.h"

using namespace velmora;
using namespace velmora::analysis;
using namespace velmora::test;

namespace {

// Reads the displayed text; an index outside the model gives an empty string and no error.
QString cell(QAbstractItemModel* model, int row, int column) { return model->index(row, column).data().toString(); }

// A session over `history`, a context that records the files it is asked to open, and a main
// window for the statistics windows to open over.
struct Bench {
  // The order of the members matters: ctx is built from session and its callback writes to opened,
  // so both come before it. The callback keeps the address of this Bench, so a Bench must stay
  // where it was built.
  TestEnv env;
  Session session;
  QStringList opened;
  AppContext ctx{session, scriptedSeam(), [this](const QString& path) {
                   // Records the path and reports success, so no outside program is started.
                   opened << path;
                   return true;
                 }};
  QWidget main;
  explicit Bench(FigHistory history, int poolSize = 30, bool special = false) {
    session.setPoolSize(poolSize);
    session.setSpecialNumber(special);
    session.setFig(std::move(history));
    main.setObjectName(QStringLiteral("Form1"));
    main.setGeometry(0, 0, 800, 600);
    // The main window has to be on screen, since the windows are measured against its frame.
    main.show();
  }
};

// Opens a statistics window through `open` and runs `check` on it once it shows; then closes it.
template <class W>
bool openAndCheck(const std::function<void()>& open, const std::function<void(W&)>& check) {
  // Stays false when no window of type W appears, so a caller that verifies the result cannot pass
  // without its checks having run.
  bool seen = false;
  // The hook must be in place before open() is called and stay alive until it returns.
  const auto hook = whenShown<W>([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* w = qobject_cast<W*>(top); w && w->isVisible()) {
        // Set ahead of the check, because a failing QCOMPARE inside check returns from that
        // function alone. The failure is still recorded and the window below is still closed.
        seen = true;
        check(*w);
        w->close();
        // Closing may change the set of top-level windows, so the search ends with the first
        // match.
        return;
      }
  });
  open();
  return seen;
}

QStringList cellsOf(QAbstractItemModel* model, int row) {
  QStringList out;
  for (int c = 0; c < model->columnCount(); ++c) out << cell(model, row, c);
  return out;
}

}  // namespace

// Qt Test runs the private slots one after another; the slot ending in _data supplies the rows for
// its namesake.
class StatisticsWindowsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { setApplicationNames(); }

  // Every window opens from its opener over the main window, centred on it, with every control
  // named and small enough for a 1024×768 screen.
  void everyWindowOpensCentredAndNamed_data() {
    // The tag of a row selects the opener in the test below and the column holds the object name
    // expected. A new row needs an opener under the same tag, because at() throws for an unknown
    // one. Both pies are the same window in two modes and share a name.
    QTest::addColumn<QString>("name");
    QTest::newRow("list") << "FrmJcsarr";
    QTest::newRow("pairs") << "FrmXg";
    QTest::newRow("probability") << "frmGl";
    QTest::newRow("pie") << "firCir";
    QTest::newRow("zone pie") << "firCir";
    QTest::newRow("fitted lines") << "frmNh";
    QTest::newRow("positions") << "frm3D";
    QTest::newRow("distribution") << "frm3Dtj";
    QTest::newRow("trend") << "frm3Dtec";
  }
  void everyWindowOpensCentredAndNamed() {
    QFETCH(QString, name);
    Bench b(runningHistory(30));
    ScriptedPrompter prompter;
    const std::map<QString, std::function<void()>> openers = {
        {"list", [&] { openParameterList(b.ctx, &b.main); }},
        {"pairs", [&] { openPairMatrices(b.ctx, &b.main); }},
        {"probability", [&] { openProbabilityParameters(b.ctx, &b.main); }},
        {"pie", [&] { openOccurrencePie(b.ctx, &b.main, true); }},
        {"zone pie", [&] { openOccurrencePie(b.ctx, &b.main, false); }},
        {"fitted lines", [&] { openFittedLines(b.ctx, &b.main); }},
        {"positions", [&] { openPositionChart3D(b.ctx, &b.main); }},
        {"distribution", [&] { openParameterDistribution(b.ctx, &b.main, "Znum"); }},
        {"trend", [&] { openParameterTrend(b.ctx, &b.main, "Zgnum"); }},
    };
    QString shownName;
    QStringList faults;
    // -1 means that nothing was measured, and the range check at the end rejects it.
    int offCentre = -1;
    // The results are carried out of the hook and compared later: a failing QCOMPARE in here would
    // return before the window is closed.
    const auto hook = whenShown<QDialog>([&] {
      auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!w) return;
      shownName = w->objectName();
      faults = accessibilityFaults(w);
      // The distance is the sum of both offsets: 2 pixels across and 1 down count as 3, within the
      // 4 allowed.
      offCentre = (w->frameGeometry().center() - b.main.frameGeometry().center()).manhattanLength();
      w->close();
    });
    openers.at(QTest::currentDataTag())();
    QCOMPARE(shownName, name);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    QVERIFY2(offCentre >= 0 && offCentre <= 4, qPrintable(QString::number(offCentre)));
    // Nothing was scripted, so none of these windows may depend on an answer.
    QVERIFY(prompter.allAnswered());
  }

  void probabilityParametersShowTheirFigures() {
    Bench b(statsHistory({{1, 5, 9, 13, 20}, {4, 6, 10, 14, 21}, {4, 7, 11, 15, 22}}, 22), 22);
    ScriptedPrompter prompter;
    QVERIFY(openAndCheck<FrmGl>([&] { openProbabilityParameters(b.ctx, &b.main); }, [](FrmGl& w) {
      QAbstractItemModel* m = w.grid()->model();
      QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("第1位"));
      QCOMPARE(m->headerData(8, Qt::Vertical).toString(), QStringLiteral("理想三阶中心矩"));
      // The ideal means are 22 * (2k - 1) / 10 for the positions 1 to 5.
      QCOMPARE(cellsOf(m, 0), QStringList({"2.2", "6.6", "11", "15.4", "19.8"}));
      QStringList first;
      for (int row = 1; row <= 5; ++row) first << cell(m, row, 0);
      // Position 1 drew 1, 4 and 4, with mean 3 and deviations -2, 1, 1. The squares add up to 6:
      // divided by 2 they give the variance 3 and its root 1.732, divided by 3 the central moment
      // 2. The cubes add up to -6, divided by 3 that is -2.
      QCOMPARE(first, QStringList({"3", "3", "1.73205080756888", "2", "-2"}));
    }));
    // A special-number game's ideal means.
    b.session.setSpecialNumber(true);
    // The window is opened anew to pick up the changed session: now the first four are 22 * (2k -
    // 1) / 8 and the fifth is 22 / 2.
    QVERIFY(openAndCheck<FrmGl>([&] { openProbabilityParameters(b.ctx, &b.main); }, [](FrmGl& w) {
      QCOMPARE(cellsOf(w.grid()->model(), 0), QStringList({"2.75", "8.25", "13.75", "19.25", "11"}));
    }));
  }

  void fittedLinesShowTheLastDrawsAndTheChosenOne() {
    std::vector<std::array<int, 5>> draws;
    for (int i = 0; i < 11; ++i) draws.push_back({1 + i % 5, 6, 9 + i % 3, 15, 20 + i % 7});
    // This last draw is the one whose fit is worked out below; the eleven before it fill the other
    // panels.
    draws.push_back({3, 7, 12, 18, 25});
    Bench b(statsHistory(draws));
    QVERIFY(openAndCheck<FrmNh>([&] { openFittedLines(b.ctx, &b.main); }, [&](FrmNh& w) {
      QCOMPARE(w.caption(1)->text(), QStringLiteral("第12期"));
      // Panel 1 holds the newest draw and each following panel the one before it, so panel 8 shows
      // draw 12 - 7 = 5.
      QCOMPARE(w.caption(8)->text(), QStringLiteral("第5期"));
      // The line is fitted through (0, 0) and the five numbers at x = 1 to 5. With 3, 7, 12, 18,
      // 25 the means are 2.5 and 10.8333, and the slope is 87.5 / 17.5 = 5. That leaves A =
      // 10.8333 - 12.5 = -1.6667.
      QCOMPARE(w.fitLabel(0, 1)->text(), QStringLiteral("A=-1.66666666666667"));
      QCOMPARE(w.fitLabel(1, 1)->text(), QStringLiteral("B= 5"));
      QCOMPARE(w.fitLabel(2, 1)->text(), QStringLiteral("R= .989501021495415"));
      bool lineDrawn = false;
      // Screen coordinates grow downwards, so the rising line runs from y = 3028 at the left to
      // 1028 at the right.
      for (const FitPanels::Stroke& s : w.panels()->strokes())
        lineDrawn |= s.line == QLine(240, 3028, 2240, 1028) && s.color == QColor(0, 0, 255);
      QVERIFY(lineDrawn);
      const QString meansA = w.fitLabel(0, 0)->text();
      QVERIFY(meansA.startsWith("A="));
      // Remembered so that the strokes added by a typed row can be counted.
      const size_t drawn = w.panels()->strokes().size();

      // Typing a row number digit by digit moves along the boxes and fits row 12 into panel 9.
      QCOMPARE(w.focusWidget(), w.digitBox(1));
      // The digits 0, 0, 1 and then 2 make 0012. The focus must move on after each of the first
      // three; the fourth completes the number.
      for (int i = 1; i <= 3; ++i) {
        QTest::keyClicks(w.digitBox(i), i == 3 ? "1" : "0");
        QCOMPARE(w.focusWidget(), w.digitBox(i + 1));
      }
      QTest::keyClicks(w.digitBox(4), "2");
      // Label column 0 now shows the same A as panel 1, because row 12 is the newest draw.
      QCOMPARE(w.fitLabel(0, 0)->text(), QStringLiteral("A=-1.66666666666667"));
      QCOMPARE(w.panels()->strokes().size(), drawn + 13);  // the line and six crosses of two strokes

      // A row beyond the history, and row 0, change nothing.
      for (const char* digits : {"9999", "0000"}) {
        for (int i = 1; i <= 4; ++i) {
          // The boxes still hold the digits typed before, so each is emptied before it takes the
          // next one.
          w.digitBox(i)->clear();
          QTest::keyClicks(w.digitBox(i), QString(QChar(digits[i - 1])));
        }
        QCOMPARE(w.fitLabel(0, 0)->text(), QStringLiteral("A=-1.66666666666667"));
        // The count must stay where row 12 left it: a refused row neither adds strokes nor removes
        // the fit already drawn.
        QCOMPARE(w.panels()->strokes().size(), drawn + 13);
      }
    }));
  }

  void fittedLinesOfAShortHistoryFitItsDraws() {
    Bench b(statsHistory({{2, 4, 6, 8, 10}, {3, 7, 12, 18, 25}}));
    QVERIFY(openAndCheck<FrmNh>([&] { openFittedLines(b.ctx, &b.main); }, [](FrmNh& w) {
      QCOMPARE(w.caption(1)->text(), QStringLiteral("第2期"));
      QCOMPARE(w.caption(2)->text(), QStringLiteral("第1期"));
      // Draw 1 is 2, 4, 6, 8, 10, which with the origin lies exactly on y = 2x, hence slope 2 and
      // correlation 1.
      QCOMPARE(w.fitLabel(1, 2)->text(), QStringLiteral("B= 2"));
      QCOMPARE(w.fitLabel(2, 2)->text(), QStringLiteral("R= 1"));
      // There is no third draw, so panel 3 keeps the caption of the design and its fit labels stay
      // empty.
      QCOMPARE(w.caption(3)->text(), QStringLiteral("     Y----X图像"));
      QVERIFY(w.fitLabel(0, 3)->text().isEmpty());
    }));
    // No draw: the design, nothing fitted.
    Bench empty{FigHistory{}};
    QVERIFY(openAndCheck<FrmNh>([&] { openFittedLines(empty.ctx, &empty.main); }, [](FrmNh& w) {
      QVERIFY(w.fitLabel(0, 0)->text().isEmpty());
      QVERIFY(w.panels()->strokes().empty());
    }));
  }

  void pairMatricesAndTheTripleNumberPrompt() {
    Bench b(statsHistory({{1, 2, 3, 4, 5}}, 10), 10);
    ScriptedPrompter prompter;
    // The first use of the command takes everything up to the 3, because each refused answer
    // brings a message and another prompt. The 0 and the 2.5 belong to the second and third use.
    prompter.expectInput("相关数", "abc")
        .expectMessage("请输入数字")
        .expectInput("相关数", "11")
        .expectMessage("请输入1~10之间的数字")
        .expectInput("相关数", "3")
        .expectInput("相关数", "0")
        .expectInput("相关数", "2.5");
    QVERIFY(openAndCheck<FrmXg>([&] { openPairMatrices(b.ctx, &b.main); }, [&](FrmXg& w) {
      QAbstractItemModel* m = w.grid()->model();
      QCOMPARE(m->rowCount(), 10);
      QCOMPARE(m->columnCount(), 10);
      QCOMPARE(m->headerData(9, Qt::Horizontal).toString(), QStringLiteral("10"));
      // The corner cell names the grid, and the row headings leave room for it.
      auto* corner = w.grid()->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
      QVERIFY(corner);
      QCOMPARE(corner->text(), QStringLiteral("相关参数"));
      QVERIFY(w.grid()->verticalHeader()->width() >=
              w.grid()->verticalHeader()->fontMetrics().horizontalAdvance(corner->text()));
      QStringList below;
      // Row and column stand for the numbers i and j, one above their model index. Looking at j <
      // i covers each pair once.
      for (int i = 1; i <= 10; ++i)
        for (int j = 1; j < i; ++j)
          if (cell(m, i - 1, j - 1) == "1") below << QStringLiteral("%1,%2").arg(i).arg(j);
      // One draw of five numbers holds 5 * 4 / 2 = 10 pairs, which are exactly these.
      QCOMPARE(below, QStringList({"2,1", "3,1", "3,2", "4,1", "4,2", "4,3", "5,1", "5,2", "5,3", "5,4"}));
      // Numbers 10 and 1 never came together; below the diagonal that is written as 0 and not left
      // blank.
      QCOMPARE(cell(m, 9, 0), QStringLiteral("0"));
      QVERIFY(cell(m, 0, 1).isEmpty());  // above the diagonal

      auto* three = w.findChild<QAction*>("mnuXiangguan_3");
      QVERIFY(three);
      three->trigger();  // refused twice, then 3
      QStringList triple;
      for (int i = 1; i <= 10; ++i)
        for (int j = 1; j < i; ++j)
          if (cell(m, i - 1, j - 1) == "1") triple << QStringLiteral("%1,%2").arg(i).arg(j);
      // Only pairs drawn together with the 3 count, and the 3 itself cannot be half of one: 1, 2,
      // 4 and 5 leave six pairs.
      QCOMPARE(triple, QStringList({"2,1", "4,1", "4,2", "5,1", "5,2", "5,4"}));
      three->trigger();  // 0: the grid stays
      QCOMPARE(cell(m, 1, 0), QStringLiteral("1"));
      three->trigger();  // 2.5 is 2, half to even
      // With 2 as the third number the pair 2,1 already contains it and falls to 0, while 3,1
      // still came with a 2.
      QCOMPARE(cell(m, 1, 0), QStringLiteral("0"));
      QCOMPARE(cell(m, 2, 0), QStringLiteral("1"));
      w.findChild<QAction*>("mnuXiangguan_2")->trigger();
      // The plain pair command drops the third number, so 2,1 counts again.
      QCOMPARE(cell(m, 1, 0), QStringLiteral("1"));
    }));
    QVERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join("; ")));
  }

  void parameterListSortsAndExports() {
    // The odd counts are 3, 5 and 3, so sorting has to move the second draw to the end and still
    // keep the two equal ones in order.
    FigHistory h = statsHistory({{1, 3, 5, 8, 10}, {1, 3, 5, 7, 9}, {2, 3, 5, 7, 10}});
    Bench b(std::move(h));
    ScriptedPrompter prompter;
    QVERIFY(openAndCheck<FrmJcsarr>([&] { openParameterList(b.ctx, &b.main); }, [&](FrmJcsarr& w) {
      QAbstractItemModel* m = w.grid()->model();
      QCOMPARE(m->columnCount(), 38);
      QCOMPARE(m->headerData(10, Qt::Horizontal).toString(), QStringLiteral("奇数个数"));
      QCOMPARE(cell(m, 0, 0), QStringLiteral("2004001"));
      // A double click on the odd count sorts by it, equal counts in issue order.
      w.grid()->scrollTo(m->index(0, 10));
      // The rectangle is valid only after the scrolling above, since column 10 may lie outside the
      // visible part. Its coordinates belong to the viewport, which is why the click goes there.
      const QRect at = w.grid()->visualRect(m->index(0, 10));
      QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, at.center());
      QCOMPARE(w.grid()->currentIndex().column(), 10);
      QStringList issues;
      for (int r = 0; r < 3; ++r) issues << cell(m, r, 0) + ":" + cell(m, r, 10);
      QCOMPARE(issues, QStringList({"2004001:3", "2004003:3", "2004002:5"}));
      // The click was on the first row, yet after sorting the current cell is in the last one.
      QCOMPARE(w.grid()->currentIndex().row(), 2);

      // The export writes the list as sorted and hands it to the desktop.
      w.findChild<QAction*>("mnuPrint")->trigger();
      const QString path = dataDir() + "/Print.xlsx";
      QCOMPARE(b.opened, QStringList{path});
      // A workbook is a zip archive; -p writes the sheet to the standard output without unpacking
      // it to disk. The unzip program must be installed for this test.
      QProcess unzip;
      unzip.start("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
      QVERIFY(unzip.waitForFinished(30000));
      const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
      QVERIFY(sheet.contains("<v>2004003</v>"));
      // In the history 2004002 comes first, so this order shows that the sorted list was written.
      QVERIFY(sheet.indexOf("<v>2004003</v>") < sheet.indexOf("<v>2004002</v>"));

      // With no program for workbooks the player is told where it is, under the command's own title.
      b.ctx.openFile = [](const QString&) { return false; };
      prompter.expectMessage("Print.xlsx");
      w.findChild<QAction*>("mnuPrint")->trigger();
      // The prompter records the title first and separates it with a bar.
      QCOMPARE(prompter.shown().last().section('|', 0, 0), QStringLiteral("打印预览"));

      // A folder where the workbook should go: the failure names the path and its cause.
      QFile::remove(path);
      // A folder takes the place of the file, so the export itself must fail, before anything is
      // handed over for opening.
      QVERIFY(QDir().mkpath(path));
      prompter.expectMessage("无法导出");
      w.findChild<QAction*>("mnuPrint")->trigger();
      QCOMPARE(b.opened.size(), 1);
      QVERIFY(prompter.shown().last().contains("Print.xlsx"));
    }));
    QVERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join("; ")));
  }

  void distributionChartBarsAndUnknownColumns() {
    Bench b(statsHistory({{2, 10, 11, 12, 13}, {3, 10, 11, 12, 13}, {5, 10, 11, 12, 13}}));
    QVERIFY(openAndCheck<Frm3Dtj>([&] { openParameterDistribution(b.ctx, &b.main, "fig1"); }, [](Frm3Dtj& w) {
      auto* bars = qobject_cast<QBarSeries*>(w.chart()->series().value(0));
      QVERIFY(bars);
      QCOMPARE(bars->count(), 1);
      // The first numbers are 2, 3 and 5, but the categories run through without a gap: 4 has a
      // bar of its own with height 0.
      QCOMPARE(bars->barSets()[0]->count(), 4);
      QCOMPARE(bars->barSets()[0]->at(2), 0.0);
      QCOMPARE(bars->barSets()[0]->at(3), 1.0);
      QCOMPARE(w.distribution().categories, QStringList({"2", "3", "4", "5"}));
    }));
    QVERIFY(openAndCheck<Frm3Dtj>([&] { openParameterDistribution(b.ctx, &b.main, "Qnum"); }, [](Frm3Dtj& w) {
      auto* bars = qobject_cast<QBarSeries*>(w.chart()->series().value(0));
      QCOMPARE(bars->count(), 3);
      // A draw can have 0 to 5 numbers in a zone, which makes six bars for each of the three
      // zones.
      QCOMPARE(bars->barSets()[1]->count(), 6);
      QCOMPARE(bars->barSets()[1]->at(3), 3.0);  // three numbers in 11..20 in every draw
    }));
    ScriptedPrompter prompter;
    prompter.expectMessage("Nosuch");
    // Called without a hook: an unknown column must end with the message, as nothing here would
    // close a window.
    openParameterDistribution(b.ctx, &b.main, "Nosuch");
    QVERIFY(prompter.allAnswered());
  }

  void trendChartScaleAndLine() {
    Bench b(statsHistory({{1, 2, 3, 4, 5}, {20, 22, 24, 26, 28}}));
    QVERIFY(openAndCheck<Frm3Dtec>([&] { openParameterTrend(b.ctx, &b.main, "Znum"); }, [](Frm3Dtec& w) {
      // The sums of the two draws are 15 and 120, so the larger one sits exactly on the upper
      // edge.
      QCOMPARE(w.trend().scale.top, 120);
      QValueAxis* values = nullptr;
      for (QAbstractAxis* a : w.chart()->axes(Qt::Vertical)) values = qobject_cast<QValueAxis*>(a);
      QVERIFY(values);
      QCOMPARE(values->max(), 120.0);
      // A tick every 4 from 0 to 120 makes 120 / 4 + 1 = 31.
      QCOMPARE(values->tickCount(), 31);
      QVERIFY(!values->truncateLabels());  // "120" is written, not cut to an ellipsis
      QLineSeries* line = nullptr;
      int green = 0, white = 0;
      for (QAbstractSeries* s : w.chart()->series())
        if (auto* l = qobject_cast<QLineSeries*>(s); l && s->objectName() == QLatin1String("trendLine")) line = l;
        else if (l) ++(l->pen().color() == QColor(0, 255, 0) ? green : white);
      QVERIFY(line);
      // Scale 120: green every 4 from the top edge (31), white every 4 from 2 below it (30), and
      // the 24 white and 24 green draw lines.
      QCOMPARE(green, 31 + 24);
      QCOMPARE(white, 30 + 24);
      // Two draws give three points, because the line starts at the origin and draw n stands at x
      // = n.
      QCOMPARE(line->count(), 3);
      QCOMPARE(line->at(0), QPointF(0, 0));
      QCOMPARE(line->at(2), QPointF(2, 120));
    }));
    // 241 draws: the issues of draws 1, 21, ... 241 under the places 0, 20, ... 240.
    Bench longer(runningHistory(241));
    QVERIFY(openAndCheck<Frm3Dtec>([&] { openParameterTrend(longer.ctx, &longer.main, "Zgnum"); }, [](Frm3Dtec& w) {
      QCategoryAxis* issues = nullptr;
      for (QAbstractAxis* a : w.chart()->axes(Qt::Horizontal)) issues = qobject_cast<QCategoryAxis*>(a);
      QVERIFY(issues);
      // 240 / 20 + 1 = 13 labels.
      QCOMPARE(issues->categoriesLabels().size(), 13);
      QCOMPARE(issues->categoriesLabels().first(), QStringLiteral("2004001"));
      QCOMPARE(issues->endValue(QStringLiteral("2004241")), 240.0);
    }));
    // No draw: the smallest scale, and the window says why the chart is empty.
    Bench empty{FigHistory{}};
    QVERIFY(openAndCheck<Frm3Dtec>([&] { openParameterTrend(empty.ctx, &empty.main, "Zgnum"); }, [](Frm3Dtec& w) {
      QCOMPARE(w.trend().scale.top, 5);
      QVERIFY(!w.chart()->title().isEmpty());
    }));
  }

  void occurrencePieSlices() {
    Bench b(statsHistory({{1, 2, 11, 21, 22}, {1, 12, 13, 14, 22}}, 22), 22);
    QVERIFY(openAndCheck<FirCir>([&] { openOccurrencePie(b.ctx, &b.main, true); }, [](FirCir& w) {
      auto* pie = qobject_cast<QPieSeries*>(w.chart()->series().value(0));
      QCOMPARE(pie->count(), 22);
      // Slices follow the numbers from 1: number 1 came in both draws, while number 10 at index 9
      // never did and still keeps an empty slice.
      QCOMPARE(pie->slices()[0]->value(), 2.0);
      QCOMPARE(pie->slices()[9]->value(), 0.0);
      QVERIFY(w.chart()->legend()->isVisible());
    }));
    QVERIFY(openAndCheck<FirCir>([&] { openOccurrencePie(b.ctx, &b.main, false); }, [](FirCir& w) {
      auto* pie = qobject_cast<QPieSeries*>(w.chart()->series().value(0));
      QCOMPARE(pie->count(), 3);
      // The middle zone got 11 from the first draw and 12, 13, 14 from the second.
      QCOMPARE(pie->slices()[1]->value(), 4.0);
    }));
  }

  void positionChartOptionsChangeOnlyTheType() {
    Bench b(statsHistory({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {2, 4, 6, 8, 10}}));
    QVERIFY(openAndCheck<Frm3D>([&] { openPositionChart3D(b.ctx, &b.main); }, [](Frm3D& w) {
      QCOMPARE(w.kind(), Frm3D::Kind::Line);
      QCOMPARE(w.chart()->series().size(), 5);
      auto* second = qobject_cast<QLineSeries*>(w.chart()->series()[1]);
      QCOMPARE(second->count(), 3);
      // The series at index 1 is position 2, and its third point stands at x = 3 with the 4 of the
      // third draw.
      QCOMPARE(second->at(2), QPointF(3, 4));
      // positionValues counts positions from 1, so 5 gives the last number of each draw.
      QCOMPARE(w.positionValues(5), (std::vector<double>{5, 10, 10}));
      w.findChild<QRadioButton*>("Option1_0")->click();
      QCOMPARE(w.kind(), Frm3D::Kind::Bar);
      auto* bars = qobject_cast<QBarSeries*>(w.chart()->series().value(0));
      QVERIFY(bars);
      // Bar sets and bars count from 0: this is position 5 in the second draw.
      QCOMPARE(bars->barSets()[4]->at(1), 10.0);
      w.findChild<QRadioButton*>("Option1_7")->click();
      // This option must leave the chart type as it was.
      QCOMPARE(w.kind(), Frm3D::Kind::Bar);
      w.findChild<QRadioButton*>("Option1_9")->click();
      QCOMPARE(w.kind(), Frm3D::Kind::Area);
      // After all the switching the plotted values are still those read at the start.
      QCOMPARE(w.positionValues(5), (std::vector<double>{5, 10, 10}));
    }));
  }
};

// Supplies main() with a QApplication. The moc file has to be included after it because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(StatisticsWindowsTest)
#include "statistics_uitest.moc"
