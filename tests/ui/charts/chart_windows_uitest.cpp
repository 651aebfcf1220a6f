#include <QLabel>
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <numeric>
#include <random>

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/history/HistoryStore.h"
#include "engine/charts/TrendCharts.h"
#include "engine/history/DrawStats.h"
#include "app/history/HistoryFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/UiHelpers.h"
#include "ui/analysis/AnalysisOpeners.h"
#include "ui/charts/ChartSurface.h"
#include "ui/charts/StripChartWindow.h"
#include "ui/charts/TrendChartWindow.h"

using namespace velmora;
using namespace velmora::test;
using charts::AnimationFrame;

Q_DECLARE_METATYPE(velmora::charts::StripWindow)

namespace {

// `count` random draws of 5 of 30 with their statistics, issues 2004001 on.
FigHistory randomHistory(int count) {
  std::mt19937 rng(7);
  FigHistory h;
  for (int d = 1; d <= count; ++d) {
    std::vector<int> pool(30);
    std::iota(pool.begin(), pool.end(), 1);
    std::shuffle(pool.begin(), pool.end(), rng);
    std::sort(pool.begin(), pool.begin() + 5);
    h.lngFig.push_back({2004000 + d, pool[0], pool[1], pool[2], pool[3], pool[4]});
  }
  recomputeHistory(h, 1, 30, Session::positionMeans(30, false));
  h.blnFigLoaded = true;
  return h;
}

// Runs `body` on the window of type W named `name` as soon as `open` has shown it, then closes
// it; false when no such window showed.
template <class W>
bool whileOpen(const QString& name, const std::function<void()>& open, const std::function<void(W&)>& body) {
  bool ran = false;
  const auto hook = whenShown<W>([&] {
    if (W* w = topLevel<W>(name)) {
      ran = true;
      body(*w);
      w->close();
    }
  });
  open();
  return ran;
}

// What an animation showed on its way, stepped frame by frame to its end.
struct AnimationRun {
  int frames = 0;
  AnimationFrame lastGrowth;  // the last frame that traced a segment
  bool blinked = false;
};
AnimationRun runToEnd(ChartWindow& w, ChartSurface* chart) {
  AnimationRun run;
  while (w.isAnimating() && run.frames < 100000) {
    if (chart->frame()->phase == AnimationFrame::Phase::Growing) run.lastGrowth = *chart->frame();
    run.blinked = run.blinked || chart->frame()->phase == AnimationFrame::Phase::Blinking;
    w.stepAnimation();
    ++run.frames;
  }
  return run;
}

bool isPdf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-" && f.size() > 2000;
}

}  // namespace

class ChartWindowsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TestEnv> env_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<AppContext> ctx_;

  // The print command without a printer: the window's image into the PDF file the player names.
  void printsToPdf(ChartWindow& w, ScriptedPrompter& prompter) {
    const QString pdf = QDir(env_->root()).filePath(w.objectName() + ".pdf");
    w.hasPrinter = [] { return false; };
    prompter.expectSaveFile(pdf);
    QAction* print = w.findChild<QAction*>("mnuPrint");
    QVERIFY(print);
    print->trigger();
    QVERIFY2(isPdf(pdf), qPrintable(pdf));
    QVERIFY(prompter.allAnswered());
  }

 private slots:
  void init() {
    env_ = std::make_unique<TestEnv>();
    session_ = std::make_unique<Session>();
    session_->setPoolSize(30);
    session_->setFig(randomHistory(120));
    ctx_ = std::make_unique<AppContext>(*session_, scriptedSeam());
  }
  void cleanup() {
    ctx_.reset();
    session_.reset();
    env_.reset();
  }

  void positionTrendAnimatesAndPrints() {
    ScriptedPrompter prompter;
    const bool opened = whileOpen<TrendChartWindow>("FrmBigb", [&] { analysis::openPositionTrend(*ctx_, nullptr); },
                                                    [&](TrendChartWindow& w) {
      QCOMPARE(w.windowTitle(), QStringLiteral("历史号码各位走势观察放大图"));
      QVERIFY(w.isModal());
      QVERIFY2(accessibilityFaults(&w).isEmpty(), qPrintable(accessibilityFaults(&w).join('\n')));
      ChartSurface* chart = w.chart();
      QCOMPARE(chart->plot().issues.size(), size_t(41));
      QCOMPARE(chart->plot().issues.back(), 2004120);
      // The newest draw's figures are there for a screen reader.
      const std::array<qint32, 6>& newest = session_->fig().lngFig[120];
      QVERIFY(chart->accessibleDescription().contains(QStringLiteral("第2004120期: 第1位 %1").arg(newest[1])));

      // A click traces the lines on the timer: labels hidden while they grow, the last segment
      // grown whole, then the still chart's labels again.
      QTest::mouseClick(chart, Qt::LeftButton);
      QVERIFY(w.isAnimating());
      QCOMPARE(chart->frame()->phase, AnimationFrame::Phase::Growing);
      QVERIFY(!chart->frame()->labelsVisible);
      const AnimationRun run = runToEnd(w, chart);
      QCOMPARE(run.lastGrowth.segment, 39);
      QCOMPARE(run.lastGrowth.step, 50);
      QVERIFY(!run.blinked);
      QCOMPARE(run.frames, 200);  // 40 segments x 50 steps, 10 steps a frame; no blinking here
      QCOMPARE(chart->frame()->phase, AnimationFrame::Phase::Done);
      QVERIFY(chart->frame()->labelsVisible);

      // The timer runs it while the window answers events; Esc stops it without closing. An
      // accessibility tool's press action starts it as a click does.
      QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(chart);
      QCOMPARE(reader->role(), QAccessible::Chart);
      QVERIFY(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
      reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      QVERIFY(w.isAnimating());
      QTRY_VERIFY(w.animationTick() >= 3);
      QTest::keyClick(&w, Qt::Key_Escape);
      QVERIFY(!w.isAnimating());
      QVERIFY(w.isVisible());
      QCOMPARE(chart->frame()->phase, AnimationFrame::Phase::Done);

      // A right click offers the print menu.
      bool menu = false;
      const auto hook = whenShown<QMenu>([&] {
        if (auto* m = topLevel<QMenu>("mnuPt")) {
          menu = m->actions().size() == 1 && m->actions()[0]->objectName() == "mnuPrint";
          m->close();
        }
      });
      QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(20, 20), chart->mapToGlobal(QPoint(20, 20)));
      QApplication::sendEvent(chart, &right);
      QVERIFY(menu);

      printsToPdf(w, prompter);
    });
    QVERIFY(opened);
  }

  void deviationChartDrawsStillAndAnimatedAndPrints() {
    ScriptedPrompter prompter;
    const bool opened = whileOpen<TrendChartWindow>("FrmBigg", [&] { analysis::openDeviationChart(*ctx_, nullptr); },
                                                    [&](TrendChartWindow& w) {
      QVERIFY2(accessibilityFaults(&w).isEmpty(), qPrintable(accessibilityFaults(&w).join('\n')));
      ChartSurface* chart = w.chart();
      QVERIFY(chart->plot().series[0].points.empty());  // nothing until a position is chosen
      // Until then the chart area says which buttons draw, to the eye and to a screen reader.
      QVERIFY(chart->showsEmptyText());
      for (const char* button : {"第一位标准差", "第五位标准差", "一位标差动态走势", "五位标差动态走势"})
        QVERIFY2(chart->accessibleDescription().contains(QString::fromUtf8(button)), button);

      QTest::mouseClick(w.findChild<QPushButton*>("Command3"), Qt::LeftButton);
      QVERIFY(!w.isAnimating());
      QVERIFY(!chart->showsEmptyText());
      QVERIFY(chart->accessibleDescription().startsWith(QStringLiteral("第2004080期")));
      const charts::ChartPlot& plot = chart->plot();
      QCOMPARE(plot.series.size(), size_t(2));
      QCOMPARE(plot.series[0].points.size(), size_t(41));
      QCOMPARE(plot.labels.size(), size_t(41));
      QCOMPARE(plot.series[0].values.back(), charts::generalNumber(session_->fig().FigArrays[kLcz3][120]));

      QTest::mouseClick(w.findChild<QPushButton*>("Command15"), Qt::LeftButton);
      QVERIFY(w.isAnimating());
      QCOMPARE(chart->plot().series[0].name, QStringLiteral("第5位标准差"));
      QVERIFY(runToEnd(w, chart).blinked);
      QCOMPARE(chart->frame()->phase, AnimationFrame::Phase::Done);
      // A still chart replaces the animated one at once.
      QTest::mouseClick(w.findChild<QPushButton*>("Command15"), Qt::LeftButton);
      QTest::mouseClick(w.findChild<QPushButton*>("Command1"), Qt::LeftButton);
      QVERIFY(!w.isAnimating());
      QVERIFY(!chart->frame());

      printsToPdf(w, prompter);
    });
    QVERIFY(opened);
  }

  void sumTrendAnimatesAndAPrintFailureNamesItsCause() {
    ScriptedPrompter prompter;
    const bool opened = whileOpen<TrendChartWindow>("frmBigt", [&] { analysis::openSumTrend(*ctx_, nullptr); },
                                                    [&](TrendChartWindow& w) {
      QVERIFY2(accessibilityFaults(&w).isEmpty(), qPrintable(accessibilityFaults(&w).join('\n')));
      ChartSurface* chart = w.chart();
      QCOMPARE(chart->plot().height, 189.0);
      QCOMPARE(chart->plot().series[1].name, QStringLiteral("K线"));
      QTest::mouseClick(chart, Qt::MiddleButton);
      QVERIFY(w.isAnimating());
      const AnimationRun run = runToEnd(w, chart);
      QCOMPARE(run.lastGrowth.segment, 39);
      QCOMPARE(run.lastGrowth.step, 50);  // the last segment reaches the newest point
      QVERIFY(run.blinked);
      QCOMPARE(chart->frame()->phase, AnimationFrame::Phase::Done);

      printsToPdf(w, prompter);

      w.hasPrinter = [] { return false; };
      const QString nowhere = QDir(env_->root()).filePath("no-such-folder/chart.pdf");
      prompter.expectSaveFile(nowhere).expectMessage(QStringLiteral("抱歉！发生错误，图形不能打印！"));
      w.findChild<QAction*>("mnuPrint")->trigger();
      QVERIFY(prompter.allAnswered());
      QVERIFY(prompter.shown().last().contains(QDir::toNativeSeparators(nowhere)));
      QVERIFY(w.isVisible());
    });
    QVERIFY(opened);
  }

  // With the suggested PDF name a link to a file outside (a copied or restored data folder can carry
  // one), the print command leaves that file as it was, and says that the chart was not written.
  void aChartsPdfNeverGoesThroughALink() {
    ScriptedPrompter prompter;
    const bool opened = whileOpen<TrendChartWindow>("FrmBigb", [&] { analysis::openPositionTrend(*ctx_, nullptr); },
                                                    [&](TrendChartWindow& w) {
      const QString outside = QDir(env_->root()).filePath("outside.txt");
      const QByteArray kept = "the player's own file\n";
      {
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kept);
      }
      const QString pdf = QDir(env_->dataDir()).filePath(w.objectName() + ".pdf");
      QVERIFY(QFile::link(outside, pdf));
      w.hasPrinter = [] { return false; };
      prompter.expectSaveFile(pdf).expectMessage(QDir::toNativeSeparators(pdf));
      w.findChild<QAction*>("mnuPrint")->trigger();
      QFile f(outside);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), kept);
      // Nothing was written there, and the player read why.
      QVERIFY(prompter.allAnswered());
      QVERIFY2(prompter.shown().last().contains(QStringLiteral("没有写入")), qPrintable(prompter.shown().last()));
      QVERIFY(QFileInfo(pdf).isSymLink());
      QVERIFY(w.isVisible());
    });
    QVERIFY(opened);
  }

  // The intercept strip's caption states the scale it shows, also when a value widens it.
  void theInterceptCaptionStatesTheScaleShown_data() {
    QTest::addColumn<double>("intercept");
    QTest::addColumn<QString>("scale");
    QTest::newRow("within the design") << -9.5 << "-10~10";
    QTest::newRow("widened") << 11.5 << "-12~12";
    QTest::newRow("widened below") << -14.25 << "-15~15";
  }
  void theInterceptCaptionStatesTheScaleShown() {
    QFETCH(double, intercept);
    QFETCH(QString, scale);
    FigHistory h = session_->fig();
    h.FigArrays[kA][100] = intercept;
    session_->setFig(std::move(h));
    ScriptedPrompter prompter;
    const bool opened = whileOpen<StripChartWindow>("frmTec2",
                                                    [&] { analysis::openStripCharts(*ctx_, nullptr, charts::StripWindow::Advanced); },
                                                    [&](StripChartWindow& w) {
      const QString expected = QStringLiteral("最近百次开奖号码拟合直线纵轴截距走势曲线图(Y轴为%1区间):").arg(scale);
      QCOMPARE(w.findChild<QLabel*>("caption_Picture3")->text(), expected);
      QVERIFY(w.strip("Picture3")->accessibleName().contains(scale));
      QCOMPARE(w.strip("Picture3")->plot().scale.front().text, scale.section('~', 1));
    });
    QVERIFY(opened);
  }

  // A number at the top or bottom of the position chart keeps its label inside the chart area.
  void positionLabelsStayInsideTheChart() {
    FigHistory h = randomHistory(120);
    // The newest draws reach 30 and 1, rising into the top edge and falling to the bottom one.
    h.lngFig[118] = {2004118, 1, 5, 9, 20, 29};
    h.lngFig[119] = {2004119, 2, 6, 10, 21, 30};
    h.lngFig[120] = {2004120, 1, 7, 11, 22, 30};
    recomputeHistory(h, 1, 30, Session::positionMeans(30, false));
    session_->setFig(std::move(h));
    ScriptedPrompter prompter;
    const bool opened = whileOpen<TrendChartWindow>("FrmBigb", [&] { analysis::openPositionTrend(*ctx_, nullptr); },
                                                    [&](TrendChartWindow& w) {
      for (const QSize size : {QSize(792, 567), QSize(600, 420)}) {
        w.resize(size);
        QCoreApplication::processEvents();
        ChartSurface* chart = w.chart();
        const QRectF area = chart->plotRect();
        const std::vector<QRectF> rects = chart->labelRects();
        QCOMPARE(rects.size(), chart->plot().labels.size());
        bool thirty = false;
        for (size_t i = 0; i < rects.size(); ++i) {
          thirty = thirty || chart->plot().labels[i].text == "30";
          QVERIFY2(area.contains(rects[i]), qPrintable(chart->plot().labels[i].text));
        }
        QVERIFY(thirty);
      }
    });
    QVERIFY(opened);
  }

  void stripChartsOpenDrawAndPrint_data() {
    QTest::addColumn<charts::StripWindow>("which");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("strips");
    QTest::newRow("standard") << charts::StripWindow::Standard << "frmTec" << "参数参考分析" << 5;
    QTest::newRow("advanced") << charts::StripWindow::Advanced << "frmTec2" << "高阶连号最大阶次及拟合直线参数走势" << 3;
    QTest::newRow("gaps") << charts::StripWindow::Gaps << "frmTec3" << "轴距走势" << 2;
    QTest::newRow("distribution") << charts::StripWindow::Distribution << "frmTec4" << "区间分布" << 6;
    QTest::newRow("sums") << charts::StripWindow::Sums << "frmTec5" << "和数分类参数" << 4;
  }

  void stripChartsOpenDrawAndPrint() {
    QFETCH(charts::StripWindow, which);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(int, strips);
    ScriptedPrompter prompter;
    const bool opened = whileOpen<StripChartWindow>(name, [&] { analysis::openStripCharts(*ctx_, nullptr, which); },
                                                    [&](StripChartWindow& w) {
      QCOMPARE(w.windowTitle(), title);
      QVERIFY2(accessibilityFaults(&w).isEmpty(), qPrintable(accessibilityFaults(&w).join('\n')));
      const QList<ChartSurface*> charts = w.findChildren<ChartSurface*>();
      QCOMPARE(charts.size(), strips);
      for (ChartSurface* c : charts) {
        QVERIFY(!c->accessibleName().isEmpty());
        // The newest draw and the 100 before it.
        QCOMPARE(c->plot().issues.size(), size_t(101));
        QCOMPARE(c->plot().issues.front(), 2004020);
        QVERIFY(c->accessibleDescription().contains("第2004120期"));
        // The pointer over the newest draw, at the right edge, shows its figures.
        const QRectF area = c->plotRect();
        const QString newest = c->figuresAt(QPoint(int(area.right()) - 1, int(area.center().y())));
        QVERIFY2(newest.startsWith("第2004120期\n"), qPrintable(newest));
        QVERIFY(newest.contains(c->plot().series[0].name + ": " + c->plot().series[0].values.back()));
      }
      printsToPdf(w, prompter);
    });
    QVERIFY(opened);
  }

  void theSumStripOpensTheSumTrendChart() {
    ScriptedPrompter prompter;
    bool sumOpened = false;
    const bool opened = whileOpen<StripChartWindow>("frmTec",
                                                    [&] { analysis::openStripCharts(*ctx_, nullptr, charts::StripWindow::Standard); },
                                                    [&](StripChartWindow& w) {
      // No strip promises a chart that does not exist.
      QVERIFY(w.strip("Picture4")->toolTip().isEmpty());
      QVERIFY(!w.strip("Picture1")->toolTip().isEmpty());
      // The longest-run strip eats a right click; the others pass it to the print menu.
      QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
      right.setAccepted(false);
      QApplication::sendEvent(w.strip("Picture6"), &right);
      QVERIFY(right.isAccepted());

      const auto inner = whenShown<TrendChartWindow>([&] {
        if (auto* big = topLevel<TrendChartWindow>("frmBigt")) {
          sumOpened = big->isModal() && big->parentWidget() == &w;
          big->close();
        }
      });
      QTest::mouseClick(w.strip("Picture1"), Qt::LeftButton);
      QVERIFY(sumOpened);
      QVERIFY(w.isVisible());
    });
    QVERIFY(opened);
  }

  void aChartLoadsTheStoredHistoryWhenNothingHasLoadedIt() {
    HistoryProfile profile(30);
    QVERIFY(history::appendDraws(profile.s, {{2005001, {1, 2, 3, 4, 5}}, {2005002, {6, 7, 8, 9, 10}}}));
    profile.s.setFig(FigHistory{});  // the stored history is not in memory
    AppContext ctx{profile.s, scriptedSeam()};
    ScriptedPrompter prompter;
    const bool opened = whileOpen<TrendChartWindow>("frmBigt", [&] { analysis::openSumTrend(ctx, nullptr); },
                                                    [&](TrendChartWindow& w) {
      QVERIFY(profile.s.fig().blnFigLoaded);
      QCOMPARE(w.chart()->plot().series[0].values, (std::vector<QString>{"15", "40"}));
    });
    QVERIFY(opened);
  }

  void theZoneStripsOpenTheZonePie() {
    ScriptedPrompter prompter;
    const bool opened = whileOpen<StripChartWindow>("frmTec4",
                                                    [&] { analysis::openStripCharts(*ctx_, nullptr, charts::StripWindow::Distribution); },
                                                    [&](StripChartWindow& w) {
      int pies = 0;
      w.openZonePie = [&] { ++pies; };
      for (const char* zone : {"Picture1", "Picture2", "Picture3"}) QTest::mouseClick(w.strip(zone), Qt::LeftButton);
      w.strip("Picture2")->setFocus();
      QTest::keyClick(w.strip("Picture2"), Qt::Key_Return);
      for (const char* other : {"Picture4", "Picture5", "Picture6"}) QTest::mouseClick(w.strip(other), Qt::LeftButton);
      QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(w.strip("Picture3"));
      reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      QCOMPARE(pies, 5);
      QVERIFY(!QAccessible::queryAccessibleInterface(w.strip("Picture6"))
                   ->actionInterface()
                   ->actionNames()
                   .contains(QAccessibleActionInterface::pressAction()));
      // The two-series strips name both series in their colours.
      QCOMPARE(w.strip("Picture5")->plot().series.size(), size_t(2));
      // The zone names read across, as one line each.
      QCOMPARE(w.findChild<QLabel*>("caption_Picture1")->text(), QStringLiteral("01--10"));
      QCOMPARE(w.findChild<QLabel*>("caption_Picture3")->text(), QStringLiteral("20以上"));
    });
    QVERIFY(opened);
  }
};

QTEST_MAIN(ChartWindowsTest)
#include "chart_windows_uitest.moc"
