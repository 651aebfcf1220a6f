/*
 * Times how long the statistics windows take to open over a random history, and how long an open
 * position chart takes to switch its drawing. Each opening case passes openWindow() a lambda that
 * builds one window from the AppContext. openWindow() prepares the session and history once, then
 * repeats build, show and paint, with the teardown kept off the clock. The last case builds its
 * window once and times only the switching.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRadioButton>
#include <QTableView>
#include <functional>
#include <memory>

#include "StatisticsHistory.h"
#include "app/AppContext.h"
#include "app/Session.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "ui/analysis/FittedLinesWindow.h"
#include "ui/analysis/StatisticsCharts.h"
#include "ui/analysis/StatisticsTables.h"

using namespace velmora;
using namespace velmora::analysis;

namespace {

// A window built as its opener builds it, over the session's history.
using WindowMaker = std::function<std::unique_ptr<QDialog>(AppContext&)>;

// Opening a statistics window: its figures computed from the history, the window built, shown
// and painted once.
void openWindow(benchmark::State& state, const WindowMaker& make) {
  test::TestEnv env;
  Session session;
  // 30 is the upper end of the range that AppSettings::poolSize() clamps to.
  session.setPoolSize(30);
  // Made before the loop, so generating the history is not timed; state.range(0) is the Arg() of
  // the registration, 5000 or 32767 records asked for.
  session.setFig(bench::randomHistory(int(state.range(0))));
  // Declared after the session so that it is destroyed first: its destructor still calls the
  // session.
  AppContext ctx{session, test::scriptedSeam()};
  for (auto _ : state) {
    // The lambda runs on the clock, so figures it computes for the window's constructor count
    // towards the opening time.
    std::unique_ptr<QDialog> window = make(ctx);
    window->show();
    // repaint() paints at once instead of queueing an update, so the paint falls within this
    // round.
    window->repaint();
    QCoreApplication::processEvents();
    // Destroying the window is no part of opening it, and it must be gone before the next round
    // builds another.
    state.PauseTiming();
    window.reset();
    // Handles events left over from the teardown while the clock is stopped, so that they do not
    // count in the next round.
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

}  // namespace

static void BM_StatisticsWindowParameterList(benchmark::State& state) {
  openWindow(state, [](AppContext& ctx) { return std::make_unique<FrmJcsarr>(ctx); });
}
static void BM_StatisticsWindowPairMatrices(benchmark::State& state) {
  openWindow(state, [](AppContext& ctx) { return std::make_unique<FrmXg>(ctx); });
}
static void BM_StatisticsWindowProbabilityParameters(benchmark::State& state) {
  openWindow(state, [](AppContext& ctx) { return std::make_unique<FrmGl>(ctx); });
}
static void BM_StatisticsWindowOccurrencePie(benchmark::State& state) {
  openWindow(state, [](AppContext& ctx) {
    // The slices are computed anew in each round, inside the timed part.
    return std::make_unique<FirCir>(ctx.prompter(), occurrenceSlices(ctx.session.fig(), ctx.session.intBitnum(), true), true);
  });
}
static void BM_StatisticsWindowFittedLines(benchmark::State& state) {
  openWindow(state, [](AppContext& ctx) { return std::make_unique<FrmNh>(ctx.session.fig()); });
}
static void BM_StatisticsWindowPositionChart(benchmark::State& state) {
  openWindow(state, [](AppContext& ctx) { return std::make_unique<Frm3D>(ctx.prompter(), ctx.session.fig()); });
}
static void BM_StatisticsWindowDistributionOfTheOmissionSum(benchmark::State& state) {
  openWindow(state, [](AppContext& ctx) {
    return std::make_unique<Frm3Dtj>(ctx.prompter(), parameterDistribution(ctx.session.fig(), Statistic::Zynum),
                                     QStringLiteral("遗漏和值参数统计"));
  });
}
static void BM_StatisticsWindowTrend(benchmark::State& state) {
  openWindow(state, [](AppContext& ctx) {
    return std::make_unique<Frm3Dtec>(ctx.prompter(), parameterTrend(ctx.session.fig(), Statistic::Zgnum),
                                      QStringLiteral("个位和值参数走势"));
  });
}
// Each Arg() is a run of its own, so the two times show how the cost grows with the history.
BENCHMARK(BM_StatisticsWindowParameterList)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsWindowPairMatrices)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsWindowProbabilityParameters)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsWindowOccurrencePie)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsWindowFittedLines)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsWindowPositionChart)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsWindowDistributionOfTheOmissionSum)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsWindowTrend)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);

// The position chart switched to the bar chart, the heaviest of its types (a stroke per bar).
static void BM_StatisticsWindowPositionChartAsBars(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  session.setFig(bench::randomHistory(int(state.range(0))));
  Frm3D window(test::scriptedSeam(), session.fig());
  window.show();
  // Gets the first showing done before the loop, so that only the switches are timed.
  QCoreApplication::processEvents();
  // Round 0 clicks Option1_1, round 1 Option1_0, round 2 Option1_1 again; clicking a button that
  // is already checked would change nothing.
  int round = 0;
  for (auto _ : state) {
    // Between the bars of the two rows and the lines, so that every round draws anew.
    window.findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(round++ % 2 ? 0 : 1))->click();
    window.repaint();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_StatisticsWindowPositionChartAsBars)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);
