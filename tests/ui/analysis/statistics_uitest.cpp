#include <QHeaderView>
#include <algorithm>
#include <QAbstractButton>
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QValueAxis>
#include <QChartView>
#include <QPieSlice>
#include <QScrollBar>
#include <set>
#include <cmath>
#include <QtTest>
#include <functional>

#include "app/analysis/StatisticsFixture.h"
#include "app/AppContext.h"
#include "app/Session.h"
#include "app/shell/GameSettings.h"
#include "store/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/UiHelpers.h"
#include "ui/analysis/AnalysisOpeners.h"
#include "ui/analysis/FittedLinesWindow.h"
#include "ui/analysis/StatisticsCharts.h"
#include "ui/analysis/StatisticsTables.h"
#include "ui/widgets/ChartFrame.h"

using namespace velmora;
using namespace velmora::analysis;
using namespace velmora::test;

namespace {

QString cell(QAbstractItemModel* model, int row, int column) { return model->index(row, column).data().toString(); }

// A session over `history`, a context that records the files it is asked to open, and a main
// window for the statistics windows to open over.
struct Bench {
  TestEnv env;
  Session session;
  QStringList opened;
  AppContext ctx{session, scriptedSeam(), [this](const QString& path) {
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
    main.show();
  }
};

// Opens a statistics window through `open` and runs `check` on it once it shows; then closes it.
template <class W>
bool openAndCheck(const std::function<void()>& open, const std::function<void(W&)>& check) {
  bool seen = false;
  const auto hook = whenShown<W>([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* w = qobject_cast<W*>(top); w && w->isVisible()) {
        seen = true;
        check(*w);
        w->close();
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

// Where a category axis's labels overlap or fall short: each label's pixel span from the chart's
// own mapping of its value and the width of its text in the axis's font.
QStringList labelFaults(QChart* chart, QCategoryAxis* axis) {
  QStringList faults;
  const QFontMetricsF metrics(axis->labelsFont());
  QAbstractSeries* series = chart->series().value(0);
  double previousRight = -1e9;
  QString previous;
  for (const QString& label : axis->categoriesLabels()) {
    const double x = chart->mapToPosition(QPointF(axis->endValue(label), 0), series).x();
    const double half = metrics.horizontalAdvance(label) / 2;
    if (x - half < previousRight + 2) faults << previous + " runs into " + label;
    previousRight = x + half;
    previous = label;
  }
  if (axis->truncateLabels()) faults << "labels may be cut";
  return faults;
}

template <class Axis>
Axis* axisOf(QChart* chart, Qt::Orientation orientation) {
  for (QAbstractAxis* a : chart->axes(orientation))
    if (auto* axis = qobject_cast<Axis*>(a)) return axis;
  return nullptr;
}

// The texts a chart draws (its title, the labels of its axes and slices) where the player sees
// them: each visible text item of its scene with the box of its text in the scene.
std::vector<std::pair<QString, QRectF>> drawnTexts(QChart* chart) {
  std::vector<std::pair<QString, QRectF>> out;
  for (QGraphicsItem* item : chart->scene()->items()) {
    auto* text = dynamic_cast<QGraphicsTextItem*>(item);
    if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
    const double margin = text->document()->documentMargin();
    out.emplace_back(text->toPlainText(), text->sceneBoundingRect().adjusted(margin, margin, -margin, -margin));
  }
  return out;
}

QStringList drawnLabels(QChart* chart) {
  QStringList out;
  for (const auto& [text, box] : drawnTexts(chart)) out << text;
  return out;
}

// Drawn texts of `among` that run into each other.
QStringList overlaps(QChart* chart, const QStringList& among) {
  QStringList faults;
  std::vector<std::pair<QString, QRectF>> texts;
  for (const auto& t : drawnTexts(chart))
    if (among.contains(t.first)) texts.push_back(t);
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j)
      if (texts[i].second.intersects(texts[j].second)) faults << texts[i].first + " runs into " + texts[j].first;
  return faults;
}

// Lays the window out at `size` as a player would see it.
void showAt(QWidget& w, QSize size) {
  w.resize(size);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

}  // namespace

class StatisticsWindowsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { setApplicationNames(); }

  // Every window opens from its opener over the main window, centred on it, with every control
  // named and small enough for a 1024×768 screen.
  void everyWindowOpensCentredAndNamed_data() {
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
        {"distribution", [&] { openParameterDistribution(b.ctx, &b.main, Statistic::Znum); }},
        {"trend", [&] { openParameterTrend(b.ctx, &b.main, Statistic::Zgnum); }},
    };
    QString shownName;
    QStringList faults;
    int offCentre = -1;
    const auto hook = whenShown<QDialog>([&] {
      auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!w) return;
      shownName = w->objectName();
      faults = accessibilityFaults(w);
      offCentre = (w->frameGeometry().center() - b.main.frameGeometry().center()).manhattanLength();
      w->close();
    });
    openers.at(QTest::currentDataTag())();
    QCOMPARE(shownName, name);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    QVERIFY2(offCentre >= 0 && offCentre <= 4, qPrintable(QString::number(offCentre)));
    QVERIFY(prompter.allAnswered());
  }

  void probabilityParametersShowTheirFigures() {
    Bench b(statsHistory({{1, 5, 9, 13, 20}, {4, 6, 10, 14, 21}, {4, 7, 11, 15, 22}}, 22), 22);
    ScriptedPrompter prompter;
    QVERIFY(openAndCheck<FrmGl>([&] { openProbabilityParameters(b.ctx, &b.main); }, [](FrmGl& w) {
      QAbstractItemModel* m = w.grid()->model();
      QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("第1位"));
      QCOMPARE(m->headerData(8, Qt::Vertical).toString(), QStringLiteral("理想三阶中心矩"));
      QCOMPARE(cellsOf(m, 0), QStringList({"2.2", "6.6", "11", "15.4", "19.8"}));
      QStringList first;
      for (int row = 1; row <= 5; ++row) first << cell(m, row, 0);
      QCOMPARE(first, QStringList({"3", "3", "1.73205080756888", "2", "-2"}));
    }));
    // A special-number game's ideal means.
    b.session.setSpecialNumber(true);
    QVERIFY(openAndCheck<FrmGl>([&] { openProbabilityParameters(b.ctx, &b.main); }, [](FrmGl& w) {
      QCOMPARE(cellsOf(w.grid()->model(), 0), QStringList({"2.75", "8.25", "13.75", "19.25", "11"}));
    }));
  }

  // A history read under 30选5 without a special number; then the game changes in the run, as the
  // menu's 彩票规则 changes it. 参数查询 and 概率统计 opened afterwards stand on the new game, both:
  // every draw's big and small counts and sums split at the new N's half, and its deviations are
  // its numbers less the ideal means 概率统计 shows, which are the new game's.
  void listAndProbabilitiesFollowTheGameAtOnce_data() {
    QTest::addColumn<int>("poolSize");
    QTest::addColumn<bool>("special");
    QTest::addColumn<QList<double>>("means");
    QTest::newRow("25选5") << 25 << false << QList<double>{2.5, 7.5, 12.5, 17.5, 22.5};
    QTest::newRow("30选5 有特别号") << 30 << true << QList<double>{3.75, 11.25, 18.75, 26.25, 15};
    QTest::newRow("25选5 有特别号") << 25 << true << QList<double>{3.125, 9.375, 15.625, 21.875, 12.5};
  }
  void listAndProbabilitiesFollowTheGameAtOnce() {
    QFETCH(int, poolSize);
    QFETCH(bool, special);
    QFETCH(QList<double>, means);
    Bench b(statsHistory({{3, 8, 12, 20, 24}, {1, 9, 13, 22, 25}, {2, 11, 14, 16, 18}}));
    if (poolSize != 30) game::setPoolSize(b.ctx.settings, b.session, poolSize);
    if (special) game::toggleSpecialNumber(b.ctx.settings, b.session);

    QList<double> shownMeans;
    QVERIFY(openAndCheck<FrmGl>([&] { openProbabilityParameters(b.ctx, &b.main); }, [&](FrmGl& w) {
      for (const QString& text : cellsOf(w.grid()->model(), 0)) shownMeans << text.toDouble();
    }));
    QCOMPARE(shownMeans, means);

    QStringList faults;
    QVERIFY(openAndCheck<FrmJcsarr>([&] { openParameterList(b.ctx, &b.main); }, [&](FrmJcsarr& w) {
      QAbstractItemModel* m = w.grid()->model();
      QCOMPARE(m->headerData(12, Qt::Horizontal).toString(), QStringLiteral("小数个数"));
      QCOMPARE(m->headerData(26, Qt::Horizontal).toString(), QStringLiteral("大数之和"));
      QCOMPARE(m->headerData(33, Qt::Horizontal).toString(), QStringLiteral("1位标准差"));
      QCOMPARE(m->rowCount(), 3);
      for (int r = 0; r < m->rowCount(); ++r) {
        int small = 0, big = 0, smallSum = 0, bigSum = 0;
        for (int k = 1; k <= 5; ++k) {
          const int x = cell(m, r, k).toInt();
          if (x > poolSize / 2.0) {
            ++big;
            bigSum += x;
          } else {
            ++small;
            smallSum += x;
          }
          const double deviation = cell(m, r, 32 + k).toDouble();
          if (std::abs(deviation - (x - shownMeans.value(k - 1))) > 1e-9)
            faults << QStringLiteral("row %1 position %2: %3").arg(r).arg(k).arg(deviation);
        }
        const QStringList counts = {cell(m, r, 12), cell(m, r, 13), cell(m, r, 25), cell(m, r, 26)};
        const QStringList expected = {QString::number(small), QString::number(big), QString::number(smallSum),
                                      QString::number(bigSum)};
        if (counts != expected) faults << QStringLiteral("row %1: %2").arg(r).arg(counts.join(' '));
      }
    }));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
  }

  void fittedLinesShowTheLastDrawsAndTheChosenOne() {
    std::vector<std::array<int, 5>> draws;
    for (int i = 0; i < 11; ++i) draws.push_back({1 + i % 5, 6, 9 + i % 3, 15, 20 + i % 7});
    draws.push_back({3, 7, 12, 18, 25});
    Bench b(statsHistory(draws));
    QVERIFY(openAndCheck<FrmNh>([&] { openFittedLines(b.ctx, &b.main); }, [&](FrmNh& w) {
      QCOMPARE(w.caption(1)->text(), QStringLiteral("第12期"));
      QCOMPARE(w.caption(8)->text(), QStringLiteral("第5期"));
      QCOMPARE(w.fitLabel(0, 1)->text(), QStringLiteral("A=-1.66666666666667"));
      QCOMPARE(w.fitLabel(1, 1)->text(), QStringLiteral("B= 5"));
      QCOMPARE(w.fitLabel(2, 1)->text(), QStringLiteral("R= .989501021495415"));
      bool lineDrawn = false;
      for (const FitPanels::Stroke& s : w.panels()->strokes())
        lineDrawn |= s.line == QLine(240, 3028, 2240, 1028) && s.color == QColor(0, 0, 255);
      QVERIFY(lineDrawn);
      const QString meansA = w.fitLabel(0, 0)->text();
      QVERIFY(meansA.startsWith("A="));
      const size_t drawn = w.panels()->strokes().size();

      // Typing a row number digit by digit moves along the boxes and fits row 12 into panel 9.
      QCOMPARE(w.focusWidget(), w.digitBox(1));
      for (int i = 1; i <= 3; ++i) {
        QTest::keyClicks(w.digitBox(i), i == 3 ? "1" : "0");
        QCOMPARE(w.focusWidget(), w.digitBox(i + 1));
      }
      QTest::keyClicks(w.digitBox(4), "2");
      QCOMPARE(w.fitLabel(0, 0)->text(), QStringLiteral("A=-1.66666666666667"));
      QCOMPARE(w.panels()->strokes().size(), drawn + 13);  // the line and six crosses of two strokes

      // A row beyond the history, and row 0, change nothing.
      for (const char* digits : {"9999", "0000"}) {
        for (int i = 1; i <= 4; ++i) {
          w.digitBox(i)->clear();
          QTest::keyClicks(w.digitBox(i), QString(QChar(digits[i - 1])));
        }
        QCOMPARE(w.fitLabel(0, 0)->text(), QStringLiteral("A=-1.66666666666667"));
        QCOMPARE(w.panels()->strokes().size(), drawn + 13);
      }
    }));
  }

  void fittedLinesOfAShortHistoryFitItsDraws() {
    Bench b(statsHistory({{2, 4, 6, 8, 10}, {3, 7, 12, 18, 25}}));
    QVERIFY(openAndCheck<FrmNh>([&] { openFittedLines(b.ctx, &b.main); }, [](FrmNh& w) {
      QCOMPARE(w.caption(1)->text(), QStringLiteral("第2期"));
      QCOMPARE(w.caption(2)->text(), QStringLiteral("第1期"));
      QCOMPARE(w.fitLabel(1, 2)->text(), QStringLiteral("B= 2"));
      QCOMPARE(w.fitLabel(2, 2)->text(), QStringLiteral("R= 1"));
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
      for (int i = 1; i <= 10; ++i)
        for (int j = 1; j < i; ++j)
          if (cell(m, i - 1, j - 1) == "1") below << QStringLiteral("%1,%2").arg(i).arg(j);
      QCOMPARE(below, QStringList({"2,1", "3,1", "3,2", "4,1", "4,2", "4,3", "5,1", "5,2", "5,3", "5,4"}));
      QCOMPARE(cell(m, 9, 0), QStringLiteral("0"));
      QVERIFY(cell(m, 0, 1).isEmpty());  // above the diagonal

      auto* three = w.findChild<QAction*>("mnuXiangguan_3");
      QVERIFY(three);
      three->trigger();  // refused twice, then 3
      QStringList triple;
      for (int i = 1; i <= 10; ++i)
        for (int j = 1; j < i; ++j)
          if (cell(m, i - 1, j - 1) == "1") triple << QStringLiteral("%1,%2").arg(i).arg(j);
      QCOMPARE(triple, QStringList({"2,1", "4,1", "4,2", "5,1", "5,2", "5,4"}));
      three->trigger();  // 0: the grid stays
      QCOMPARE(cell(m, 1, 0), QStringLiteral("1"));
      three->trigger();  // 2.5 is 2, half to even
      QCOMPARE(cell(m, 1, 0), QStringLiteral("0"));
      QCOMPARE(cell(m, 2, 0), QStringLiteral("1"));
      w.findChild<QAction*>("mnuXiangguan_2")->trigger();
      QCOMPARE(cell(m, 1, 0), QStringLiteral("1"));
    }));
    QVERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join("; ")));
  }

  void parameterListSortsAndExports() {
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
      const QRect at = w.grid()->visualRect(m->index(0, 10));
      QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, at.center());
      QCOMPARE(w.grid()->currentIndex().column(), 10);
      QStringList issues;
      for (int r = 0; r < 3; ++r) issues << cell(m, r, 0) + ":" + cell(m, r, 10);
      QCOMPARE(issues, QStringList({"2004001:3", "2004003:3", "2004002:5"}));
      QCOMPARE(w.grid()->currentIndex().row(), 2);

      // The export writes the list as sorted and hands it to the desktop.
      w.findChild<QAction*>("mnuPrint")->trigger();
      const QString path = dataDir() + "/Print.xlsx";
      QCOMPARE(b.opened, QStringList{path});
      QProcess unzip;
      unzip.start("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
      QVERIFY(unzip.waitForFinished(30000));
      const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
      QVERIFY(sheet.contains("<v>2004003</v>"));
      QVERIFY(sheet.indexOf("<v>2004003</v>") < sheet.indexOf("<v>2004002</v>"));

      // With no program for workbooks the player is told where it is, under the command's own title.
      b.ctx.openFile = [](const QString&) { return false; };
      prompter.expectMessage("Print.xlsx");
      w.findChild<QAction*>("mnuPrint")->trigger();
      QCOMPARE(prompter.shown().last().section('|', 0, 0), QStringLiteral("打印预览"));

      // A folder where the workbook should go: the failure names the path and its cause.
      QFile::remove(path);
      QVERIFY(QDir().mkpath(path));
      prompter.expectMessage("无法导出");
      w.findChild<QAction*>("mnuPrint")->trigger();
      QCOMPARE(b.opened.size(), 1);
      QVERIFY(prompter.shown().last().contains("Print.xlsx"));
    }));
    QVERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join("; ")));
  }

  void distributionChartBars() {
    Bench b(statsHistory({{2, 10, 11, 12, 13}, {3, 10, 11, 12, 13}, {5, 10, 11, 12, 13}}));
    QVERIFY(openAndCheck<Frm3Dtj>([&] { openParameterDistribution(b.ctx, &b.main, Statistic::fig1); }, [](Frm3Dtj& w) {
      auto* bars = qobject_cast<QBarSeries*>(w.chart()->series().value(0));
      QVERIFY(bars);
      QCOMPARE(bars->count(), 1);
      QCOMPARE(bars->barSets()[0]->count(), 4);
      QCOMPARE(bars->barSets()[0]->at(2), 0.0);
      QCOMPARE(bars->barSets()[0]->at(3), 1.0);
      QCOMPARE(w.distribution().categories, QStringList({"2", "3", "4", "5"}));
    }));
    QVERIFY(openAndCheck<Frm3Dtj>([&] { openParameterDistribution(b.ctx, &b.main, Statistic::Qnum); }, [](Frm3Dtj& w) {
      auto* bars = qobject_cast<QBarSeries*>(w.chart()->series().value(0));
      QCOMPARE(bars->count(), 3);
      QCOMPARE(bars->barSets()[1]->count(), 6);
      QCOMPARE(bars->barSets()[1]->at(3), 3.0);  // three numbers in 11..20 in every draw
    }));
  }

  void trendChartScaleAndLine() {
    Bench b(statsHistory({{1, 2, 3, 4, 5}, {20, 22, 24, 26, 28}}));
    QVERIFY(openAndCheck<Frm3Dtec>([&] { openParameterTrend(b.ctx, &b.main, Statistic::Znum); }, [](Frm3Dtec& w) {
      QCOMPARE(w.trend().scale.top, 120);
      auto* values = axisOf<QCategoryAxis>(w.chart(), Qt::Vertical);
      QVERIFY(values);
      QCOMPARE(values->max(), 120.0);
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
      QCOMPARE(line->count(), 3);
      QCOMPARE(line->at(0), QPointF(0, 0));
      QCOMPARE(line->at(2), QPointF(2, 120));
    }));
    // 241 draws: the issues of draws 1, 21, ... 241 under the places 0, 20, ... 240.
    Bench longer(runningHistory(241));
    QVERIFY(openAndCheck<Frm3Dtec>([&] { openParameterTrend(longer.ctx, &longer.main, Statistic::Zgnum); }, [](Frm3Dtec& w) {
      QCategoryAxis* issues = nullptr;
      for (QAbstractAxis* a : w.chart()->axes(Qt::Horizontal)) issues = qobject_cast<QCategoryAxis*>(a);
      QVERIFY(issues);
      QCOMPARE(issues->categoriesLabels().size(), 13);
      QCOMPARE(issues->categoriesLabels().first(), QStringLiteral("2004001"));
      QCOMPARE(issues->endValue(QStringLiteral("2004241")), 240.0);
    }));
    // No draw: the smallest scale, and the window says why the chart is empty.
    Bench empty{FigHistory{}};
    QVERIFY(openAndCheck<Frm3Dtec>([&] { openParameterTrend(empty.ctx, &empty.main, Statistic::Zgnum); }, [](Frm3Dtec& w) {
      QCOMPARE(w.trend().scale.top, 5);
      QVERIFY(!w.chart()->title().isEmpty());
      // A screen reader hears that too, from the chart once, and its scroll bars by their names.
      auto* view = w.findChild<QChartView*>("MSChart1");
      QCOMPARE(QAccessible::queryAccessibleInterface(view)->text(QAccessible::Description), w.chart()->title());
      QCOMPARE(view->horizontalScrollBar()->accessibleName(), view->accessibleName() + QStringLiteral("横向滚动"));
      QCOMPARE(view->verticalScrollBar()->accessibleName(), view->accessibleName() + QStringLiteral("纵向滚动"));
      QVERIFY(view->viewport()->accessibleDescription().isEmpty());
      QVERIFY(view->viewport()->accessibleName() != view->accessibleName());
    }));
  }

  // The chart windows share the trend charts' frame: a right click on the chart offers the print
  // command, which without a printer writes the window's image into the PDF file the player names.
  void chartWindowsPrintTheirImage_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("distribution") << "distribution";
    QTest::newRow("trend") << "trend";
    QTest::newRow("pie") << "pie";
    QTest::newRow("positions") << "positions";
  }
  void chartWindowsPrintTheirImage() {
    QFETCH(QString, kind);
    Bench b(runningHistory(30));
    const std::map<QString, std::function<void()>> openers = {
        {"distribution", [&] { openParameterDistribution(b.ctx, &b.main, Statistic::Znum); }},
        {"trend", [&] { openParameterTrend(b.ctx, &b.main, Statistic::Zgnum); }},
        {"pie", [&] { openOccurrencePie(b.ctx, &b.main, true); }},
        {"positions", [&] { openPositionChart3D(b.ctx, &b.main); }},
    };
    QString pdf;
    QVERIFY(openAndCheck<ChartFrame>(openers.at(kind), [&](ChartFrame& w) {
      auto* view = w.findChild<QChartView*>("MSChart1");
      QVERIFY(view);
      bool offered = false;
      const auto menuHook = whenShown<QMenu>([&] {
        if (auto* m = topLevel<QMenu>("mnuPt")) {
          offered = m->actions().size() == 1 && m->actions()[0]->objectName() == "mnuPrint";
          m->close();
        }
      });
      QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(30, 30), view->mapToGlobal(QPoint(30, 30)));
      QApplication::sendEvent(view->viewport(), &right);
      QVERIFY(offered);

      pdf = QDir(dataDir()).filePath(w.objectName() + ".pdf");
      w.hasPrinter = [] { return false; };
      ScriptedPrompter prompter;
      prompter.expectSaveFile(pdf);
      w.findChild<QAction*>("mnuPrint")->trigger();
      QVERIFY(prompter.allAnswered());
    }));
    QFile printed(pdf);
    QVERIFY2(printed.open(QIODevice::ReadOnly) && printed.read(5) == "%PDF-", qPrintable(pdf));
  }

  void occurrencePieSlices() {
    Bench b(statsHistory({{1, 2, 11, 21, 22}, {1, 12, 13, 14, 22}}, 22), 22);
    QVERIFY(openAndCheck<FirCir>([&] { openOccurrencePie(b.ctx, &b.main, true); }, [](FirCir& w) {
      auto* pie = qobject_cast<QPieSeries*>(w.chart()->series().value(0));
      QCOMPARE(pie->count(), 22);
      QCOMPARE(pie->slices()[0]->value(), 2.0);
      QCOMPARE(pie->slices()[9]->value(), 0.0);
      QVERIFY(w.findChild<QWidget*>("pieLegend")->isVisible());
    }));
    QVERIFY(openAndCheck<FirCir>([&] { openOccurrencePie(b.ctx, &b.main, false); }, [](FirCir& w) {
      auto* pie = qobject_cast<QPieSeries*>(w.chart()->series().value(0));
      QCOMPARE(pie->count(), 3);
      QCOMPARE(pie->slices()[1]->value(), 4.0);
    }));
  }

  // Every chart is named inside the chart and for a screen reader in the words of the menu item
  // that opens it, and its window keeps its own caption; no column name reaches either.
  void chartsAreNamedAfterTheirMenuItems_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    const QString bars = QStringLiteral("参数分布统计分析条形图");
    const std::pair<const char*, const char*> distributions[] = {
        {"fig1", "第一位统计"},       {"fig2", "第二位统计"},       {"fig3", "第三位统计"},
        {"fig4", "第四位统计"},       {"fig5", "第五位统计"},       {"Znum", "各位和数统计"},
        {"Qnum", "区间分布统计"},     {"Cnum", "历史重上统计"},     {"Onum", "历史偶数统计"},
        {"Bignum", "历史大数统计"},   {"Lnum", "历史连号统计"},     {"Lxnum", "历史连阶统计"},
        {"Apzounum", "首尾差值统计"}, {"Mxzounum", "最大差值统计"}, {"Fcodp", "历史AC值统计"},
        {"Modenum", "个位同号统计"},  {"Zgnum", "个位和值参数统计"}, {"Zjnum", "奇数和值参数统计"},
        {"Zonum", "偶数和值参数统计"}, {"XZnum", "小数和值参数统计"}, {"DZnum", "大数和值参数统计"},
        {"Zynum", "遗漏和值参数统计"}, {"intYljz", "遗漏极差统计"}};
    for (const auto& [column, name] : distributions)
      QTest::newRow(qPrintable(QStringLiteral("distribution ") + column)) << "distribution" << column << bars << QString::fromUtf8(name);
    const std::pair<const char*, const char*> trends[] = {
        {"Zgnum", "个位和值参数走势"}, {"Zjnum", "奇数和值参数走势"}, {"Zonum", "偶数和值参数走势"},
        {"XZnum", "小数和值参数走势"}, {"DZnum", "大数和值参数走势"}, {"Zynum", "遗漏和值参数走势"},
        {"intYljz", "遗漏极差走势"}};
    for (const auto& [column, name] : trends)
      QTest::newRow(qPrintable(QStringLiteral("trend ") + column)) << "trend" << column << "参数走势" << QString::fromUtf8(name);
    QTest::newRow("pie") << "pie" << "" << "历史号码概率饼形图" << "概率饼图";
    QTest::newRow("zone pie") << "zone pie" << "" << "历史号码概率饼形图" << "三个区间的号码概率饼形图";
    QTest::newRow("positions") << "positions" << "" << "历史号码走势3D跟踪显示" << "3D 走势分析";
  }
  void chartsAreNamedAfterTheirMenuItems() {
    QFETCH(QString, kind);
    QFETCH(QString, column);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    Bench b(runningHistory(60));
    QString shownCaption, title, accessibleName;
    const auto hook = whenShown<QDialog>([&] {
      auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!w) return;
      shownCaption = w->windowTitle();
      if (auto* view = w->findChild<QChartView*>("MSChart1")) {
        title = view->chart()->title();
        accessibleName = view->accessibleName();
      }
      w->close();
    });
    const auto row = std::find_if(statistics().begin(), statistics().end(),
                                  [&](const StatisticRow& r) { return column == QLatin1String(r.column); });
    QVERIFY(column.isEmpty() || row != statistics().end());
    if (kind == "distribution") openParameterDistribution(b.ctx, &b.main, row->id);
    else if (kind == "trend") openParameterTrend(b.ctx, &b.main, row->id);
    else if (kind == "positions") openPositionChart3D(b.ctx, &b.main);
    else openOccurrencePie(b.ctx, &b.main, kind == "pie");
    QCOMPARE(shownCaption, caption);
    QCOMPARE(accessibleName, name);
    QVERIFY2(title.startsWith(name), qPrintable(title));
    if (!column.isEmpty()) QVERIFY2(!title.contains(column) && !accessibleName.contains(column), qPrintable(title));
  }

  // The values under the bars stand apart at any size, the smallest and the largest always among
  // them, each written whole.
  void distributionValuesStandApartWithBothEnds_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("as it opens") << QSize(792, 573);
    QTest::newRow("large") << QSize(1000, 700);
    QTest::newRow("small") << QSize(500, 400);
  }
  void distributionValuesStandApartWithBothEnds() {
    QFETCH(QSize, size);
    // Sums from 45 (5+6+7+8+19) to 108 (19+20+21+22+26): 64 bars.
    Bench b(statsHistory({{5, 6, 7, 8, 19}, {19, 20, 21, 22, 26}, {1, 9, 14, 20, 30}}));
    QVERIFY(openAndCheck<Frm3Dtj>([&] { openParameterDistribution(b.ctx, &b.main, Statistic::Znum); }, [&](Frm3Dtj& w) {
      showAt(w, size);
      auto* values = axisOf<QCategoryAxis>(w.chart(), Qt::Horizontal);
      QVERIFY(values);
      const QStringList labels = values->categoriesLabels();
      QVERIFY(labels.size() > 3);
      QCOMPARE(labels.first(), QStringLiteral("45"));
      QCOMPARE(labels.last(), QStringLiteral("108"));
      QCOMPARE(values->endValue("108"), 63.0);  // under its own bar
      const QStringList faults = labelFaults(w.chart(), values);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
      // The counts go up in whole steps.
      auto* counts = axisOf<QValueAxis>(w.chart(), Qt::Vertical);
      QCOMPARE(counts->tickType(), QValueAxis::TicksDynamic);
      QCOMPARE(counts->tickInterval(), std::round(counts->tickInterval()));
    }));
  }

  // The value labels are the scale's: "0" and every step up to the top, in even steps where the
  // window is too low for all of them, both ends always written and none running into another.
  void trendValueLabelsAreTheScales_data() {
    QTest::addColumn<int>("sum");   // of the one draw: the largest value, which chooses the scale
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("step");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("all");  // every label has room
    for (const auto& [sum, top, step] : {std::tuple{45, 60, 2}, std::tuple{120, 120, 4}}) {
      QTest::addRow("%d as it opens", top) << sum << top << step << QSize(792, 573) << false;
      QTest::addRow("%d large", top) << sum << top << step << QSize(1000, 720) << true;
      QTest::addRow("%d small", top) << sum << top << step << QSize(500, 400) << false;
    }
  }
  void trendValueLabelsAreTheScales() {
    QFETCH(int, sum);
    QFETCH(int, top);
    QFETCH(int, step);
    QFETCH(QSize, size);
    QFETCH(bool, all);
    const std::array<int, 5> draw = sum == 45 ? std::array<int, 5>{5, 7, 9, 11, 13} : std::array<int, 5>{20, 22, 24, 26, 28};
    Bench b(statsHistory({draw}));
    QVERIFY(openAndCheck<Frm3Dtec>([&] { openParameterTrend(b.ctx, &b.main, Statistic::Znum); }, [&](Frm3Dtec& w) {
      showAt(w, size);
      QCOMPARE(w.trend().scale.top, top);
      auto* values = axisOf<QCategoryAxis>(w.chart(), Qt::Vertical);
      QVERIFY(values);
      const QStringList labels = values->categoriesLabels();
      QVERIFY(labels.size() >= 2);
      QCOMPARE(labels.first(), QStringLiteral("0"));
      QCOMPARE(labels.last(), QString::number(top));
      if (all) QCOMPARE(labels.size(), top / step + 1);
      const int every = labels[1].toInt();
      for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(labels[i], QString::number(i * every));
        QCOMPARE(values->endValue(labels[i]), double(i * every));
      }
      QCOMPARE(every % step, 0);
      const QStringList drawn = drawnLabels(w.chart());
      for (const QString& l : labels) QVERIFY2(drawn.contains(l), qPrintable(l + " is not drawn"));
      const QStringList faults = overlaps(w.chart(), labels);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }));
  }

  // Past 240 draws the issue of the draw before the first shown one stands under the left end.
  void trendLeftEndIssue_data() {
    QTest::addColumn<int>("draws");
    QTest::addColumn<QString>("left");  // the issue under x = 0, or empty
    QTest::addColumn<QString>("next");  // the issue under x = 20
    QTest::newRow("240 draws") << 240 << QString() << "2004020";
    QTest::newRow("241 draws") << 241 << "2004001" << "2004021";
    QTest::newRow("500 draws") << 500 << "2004260" << "2004280";
  }
  void trendLeftEndIssue() {
    QFETCH(int, draws);
    QFETCH(QString, left);
    QFETCH(QString, next);
    Bench b(runningHistory(draws));
    QVERIFY(openAndCheck<Frm3Dtec>([&] { openParameterTrend(b.ctx, &b.main, Statistic::Zgnum); }, [&](Frm3Dtec& w) {
      showAt(w, QSize(792, 573));
      auto* issues = axisOf<QCategoryAxis>(w.chart(), Qt::Horizontal);
      QVERIFY(issues);
      const QStringList drawn = drawnLabels(w.chart());
      QVERIFY2(drawn.contains(next), qPrintable(drawn.join(' ')));
      QCOMPARE(issues->endValue(next), 20.0);
      if (left.isEmpty()) {
        QCOMPARE(issues->categoriesLabels().first(), next);
      } else {
        QCOMPARE(issues->categoriesLabels().first(), left);
        QVERIFY2(drawn.contains(left), qPrintable(drawn.join(' ')));
        // Under the left end of the line.
        const auto texts = drawnTexts(w.chart());
        const QRectF box = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.first == left; })->second;
        const double x0 = w.chart()->mapToPosition(QPointF(0, 0), w.chart()->series().value(0)).x();
        QVERIFY2(box.left() <= x0 + 1 && box.right() >= x0 - 1, qPrintable(QStringLiteral("%1..%2 / %3").arg(box.left()).arg(box.right()).arg(x0)));
      }
    }));
  }

  // The numbers of thin slices stand apart on a short history: where two would run into each
  // other the larger slice keeps its number (the legend gives every count).
  void pieNumbersStandApart_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("as it opens") << QSize(0, 0);
    QTest::newRow("small") << QSize(500, 400);
  }
  void pieNumbersStandApart() {
    QFETCH(QSize, size);
    // Nineteen draws among 1..27 and one with 26..30: 29 and 30 came once in a hundred numbers.
    std::vector<std::array<int, 5>> draws;
    for (int i = 0; i < 19; ++i) {
      const int a = 1 + i % 9;
      draws.push_back({a, a + 3, a + 7, a + 12, a + 18});
    }
    draws.push_back({26, 27, 28, 29, 30});
    Bench b(statsHistory(draws));
    QVERIFY(openAndCheck<FirCir>([&] { openOccurrencePie(b.ctx, &b.main, true); }, [&](FirCir& w) {
      if (!size.isEmpty()) showAt(w, size);
      else showAt(w, w.size());
      QStringList numbers;
      for (int n = 1; n <= 30; ++n) numbers << QString::number(n);
      const QStringList faults = overlaps(w.chart(), numbers);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
      // The larger slices keep their numbers.
      const QStringList drawn = drawnLabels(w.chart());
      for (const char* n : {"1", "5", "9"}) QVERIFY2(drawn.contains(n), n);
    }));
  }

  // However small the window, the numbers of the largest slices stand whole inside it, clear of the
  // title: 30 and 1, drawn in every draw, stand either side of twelve o'clock, under the title.
  void pieKeepsTheLargestSlicesNumbersAtAnySize_data() {
    QTest::addColumn<QSize>("size");  // invalid: the least the window can be given; empty: as it opens
    QTest::addColumn<double>("print");  // the desktop's print size, times the usual
    QTest::newRow("smallest") << QSize() << 1.0;
    QTest::newRow("as it opens") << QSize(0, 0) << 1.0;
    QTest::newRow("smallest, large print") << QSize() << 1.5;
    QTest::newRow("smallest, print twice the usual") << QSize() << 2.0;
    QTest::newRow("as it opens, print twice the usual") << QSize(0, 0) << 2.0;
  }
  void pieKeepsTheLargestSlicesNumbersAtAnySize() {
    QFETCH(QSize, size);
    QFETCH(double, print);
    const QFont usual = QApplication::font();
    QFont large = usual;
    large.setPointSizeF(usual.pointSizeF() * print);
    QApplication::setFont(large);
    const auto restore = qScopeGuard([&] { QApplication::setFont(usual); });
    std::vector<std::array<int, 5>> draws;
    for (int i = 0; i < 241; ++i) {
      const int a = 1 + i % 12;
      draws.push_back({1, a + 1, a + 6, a + 11, 30});
    }
    Bench b(statsHistory(draws));
    QVERIFY(openAndCheck<FirCir>([&] { openOccurrencePie(b.ctx, &b.main, true); }, [&](FirCir& w) {
      showAt(w, !size.isValid() ? leastSize(&w) : size.isEmpty() ? w.size() : size);
      auto* view = w.findChild<QChartView*>("MSChart1");
      const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
      QRectF title;
      for (const auto& [text, box] : drawnTexts(w.chart()))
        if (text == w.chart()->title()) title = box;
      QStringList faults;
      for (const char* n : {"30", "1"}) {
        const auto texts = drawnTexts(w.chart());
        const auto it = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.first == QLatin1String(n); });
        if (it == texts.end()) faults << QStringLiteral("%1 is not written").arg(n);
        else if (!seen.contains(it->second)) faults << QStringLiteral("%1 is outside the window").arg(n);
        else if (it->second.intersects(title)) faults << QStringLiteral("%1 runs into the title").arg(n);
      }
      // A number chosen to stand is drawn: the chart itself hides one that leaves its plot area.
      const QStringList drawn = drawnLabels(w.chart());
      for (const QPieSlice* slice : qobject_cast<QPieSeries*>(w.chart()->series().value(0))->slices())
        if (slice->isLabelVisible() && !drawn.contains(slice->label())) faults << slice->label() + " is chosen but not drawn";
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ") + QStringLiteral(" at %1×%2").arg(w.width()).arg(w.height())));
    }));
  }

  // The trend's issues are written whole and apart; a narrow window thins them.
  void trendIssuesAreWholeAndApart_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("labels");
    QTest::newRow("as it opens") << QSize(792, 573) << 13;
    QTest::newRow("narrow") << QSize(500, 400) << 7;
  }
  void trendIssuesAreWholeAndApart() {
    QFETCH(QSize, size);
    QFETCH(int, labels);
    Bench b(runningHistory(241));
    QVERIFY(openAndCheck<Frm3Dtec>([&] { openParameterTrend(b.ctx, &b.main, Statistic::Zgnum); }, [&](Frm3Dtec& w) {
      showAt(w, size);
      auto* issues = axisOf<QCategoryAxis>(w.chart(), Qt::Horizontal);
      QVERIFY(issues);
      QCOMPARE(issues->categoriesLabels().size(), labels);
      for (const QString& l : issues->categoriesLabels()) QCOMPARE(l.size(), 7);
      QCOMPARE(issues->categoriesLabels().first(), QStringLiteral("2004001"));
      const QStringList faults = labelFaults(w.chart(), issues);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }));
  }

  // Every number has a colour of its own, its number beside its slice and its count in the legend.
  void pieSlicesTellApartWithEveryCount() {
    FigHistory h = runningHistory(40);
    Bench b(std::move(h));
    QVERIFY(openAndCheck<FirCir>([&] { openOccurrencePie(b.ctx, &b.main, true); }, [&](FirCir& w) {
      auto* pie = qobject_cast<QPieSeries*>(w.chart()->series().value(0));
      QCOMPARE(pie->count(), 30);
      QCOMPARE(w.legendEntries().size(), 30);
      std::set<QRgb> colours;
      for (int i = 0; i < 30; ++i) {
        QPieSlice* slice = pie->slices()[i];
        colours.insert(slice->color().rgb());
        QCOMPARE(slice->label(), QString::number(i + 1));
        QCOMPARE(slice->isLabelVisible(), slice->value() > 0);
        const QString counted = QStringLiteral("%1号：%2次").arg(i + 1).arg(b.session.fig().intGlnum[size_t(i + 1)]);
        QCOMPARE(w.legendEntries()[i]->text(), counted);
        QCOMPARE(w.legendEntries()[i]->accessibleName(), counted);
        QVERIFY(w.legendEntries()[i]->isVisible());
      }
      QCOMPARE(colours.size(), size_t(30));
      // Two columns, all within a laptop's screen.
      QVERIFY(w.legendEntries()[15]->x() > w.legendEntries()[0]->x());
      QVERIFY(w.frameGeometry().width() <= 1024 && w.frameGeometry().height() <= 768);
    }));
    QVERIFY(openAndCheck<FirCir>([&] { openOccurrencePie(b.ctx, &b.main, false); }, [&](FirCir& w) {
      QCOMPARE(w.legendEntries().size(), 3);
      qint64 first = 0;
      for (int n = 1; n <= 10; ++n) first += b.session.fig().intGlnum[size_t(n)];
      QCOMPARE(w.legendEntries()[0]->accessibleName(), QStringLiteral("1~10：%1次").arg(first));
      auto* pie = qobject_cast<QPieSeries*>(w.chart()->series().value(0));
      QVERIFY(pie->slices()[0]->color() != pie->slices()[1]->color());
      QVERIFY(pie->slices()[1]->color() != pie->slices()[2]->color());
    }));
  }

  // The position chart opens on its default option with the newest draws; the scroll bar moves
  // through a long history; ticks and labels say true values.
  void positionChartShowsAReadableStretchOfALongHistory() {
    Bench b(runningHistory(500));
    QVERIFY(openAndCheck<Frm3D>([&] { openPositionChart3D(b.ctx, &b.main); }, [&](Frm3D& w) {
      QVERIFY(w.findChild<QRadioButton*>("Option1_1")->isChecked());
      QCOMPARE(w.kind(), Frm3D::Kind::Line);
      auto* first = qobject_cast<QLineSeries*>(w.chart()->series().value(0));
      QCOMPARE(first->count(), Frm3D::kShownDraws);
      QCOMPARE(w.firstShown(), 500 - Frm3D::kShownDraws + 1);
      QCOMPARE(first->at(Frm3D::kShownDraws - 1).y(), w.positionValues(1).back());
      QVERIFY(w.chart()->title().contains("2004500"));
      QVERIFY(w.findChild<QChartView*>("MSChart1")->accessibleDescription().contains("第2004500期"));
      showAt(w, QSize(792, 567));
      auto* issues = axisOf<QCategoryAxis>(w.chart(), Qt::Horizontal);
      QVERIFY(issues);
      QCOMPARE(issues->categoriesLabels().last(), QStringLiteral("2004500"));
      QStringList faults = labelFaults(w.chart(), issues);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
      auto* numbers = axisOf<QValueAxis>(w.chart(), Qt::Vertical);
      QCOMPARE(numbers->tickType(), QValueAxis::TicksDynamic);
      QCOMPARE(numbers->tickInterval(), std::round(numbers->tickInterval()));
      QCOMPARE(std::fmod(numbers->max(), numbers->tickInterval()), 0.0);

      // The oldest stretch, as bars.
      QScrollBar* scroll = w.scrollBar();
      QVERIFY(scroll->isVisible());
      scroll->setValue(scroll->minimum());
      QCOMPARE(w.firstShown(), 1);
      w.findChild<QRadioButton*>("Option1_0")->click();
      auto* bars = qobject_cast<QBarSeries*>(w.chart()->series().value(0));
      QCOMPARE(bars->barSets()[0]->count(), Frm3D::kShownDraws);
      QCOMPARE(bars->barSets()[0]->at(0), w.positionValues(1).front());
      QVERIFY(w.chart()->title().contains("2004001"));
    }));
  }

  void positionChartOptionsChangeOnlyTheType() {
    Bench b(statsHistory({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {2, 4, 6, 8, 10}}));
    QVERIFY(openAndCheck<Frm3D>([&] { openPositionChart3D(b.ctx, &b.main); }, [](Frm3D& w) {
      QCOMPARE(w.kind(), Frm3D::Kind::Line);
      QCOMPARE(w.chart()->series().size(), 5);
      auto* second = qobject_cast<QLineSeries*>(w.chart()->series()[1]);
      QCOMPARE(second->count(), 3);
      QCOMPARE(second->at(2), QPointF(2, 4));  // the third draw shown
      QCOMPARE(w.positionValues(5), (std::vector<double>{5, 10, 10}));
      w.findChild<QRadioButton*>("Option1_0")->click();
      QCOMPARE(w.kind(), Frm3D::Kind::Bar);
      auto* bars = qobject_cast<QBarSeries*>(w.chart()->series().value(0));
      QVERIFY(bars);
      QCOMPARE(bars->barSets()[4]->at(1), 10.0);
      w.findChild<QRadioButton*>("Option1_7")->click();
      QCOMPARE(w.kind(), Frm3D::Kind::Bar);
      w.findChild<QRadioButton*>("Option1_9")->click();
      QCOMPARE(w.kind(), Frm3D::Kind::Area);
      QCOMPARE(w.positionValues(5), (std::vector<double>{5, 10, 10}));
    }));
  }
};

QTEST_MAIN(StatisticsWindowsTest)
#include "statistics_uitest.moc"
