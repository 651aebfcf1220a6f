#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "BenchHistory.h"
#include "app/AppContext.h"
#include "app/Session.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "ui/charts/ChartSurface.h"
#include "ui/charts/StripChartWindow.h"
#include "ui/charts/TrendChartWindow.h"

using namespace velmora;

namespace {

// Each chart window by its number: the three 41-draw charts, then the five strip windows.
std::unique_ptr<ChartWindow> chartWindow(AppContext& ctx, int which) {
  if (which < 3) return std::make_unique<TrendChartWindow>(ctx, TrendChartWindow::Kind(which));
  return std::make_unique<StripChartWindow>(ctx, charts::StripWindow(which - 3));
}

}  // namespace

// A chart window opened on 5,000 draws: its charts computed, the window shown and painted.
static void BM_ChartWindowOpensOn5000Draws(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  session.setPoolSize(30);
  session.setFig(bench::history5000());
  AppContext ctx{session, test::scriptedSeam()};
  for (auto _ : state) {
    auto window = chartWindow(ctx, int(state.range(0)));
    if (auto* trend = dynamic_cast<TrendChartWindow*>(window.get()); trend && trend->kind() == TrendChartWindow::Kind::Deviation)
      trend->showDeviation(1, false);
    window->show();
    window->repaint();
    QCoreApplication::processEvents();
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChartWindowOpensOn5000Draws)
    ->ArgName("window")
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond);

// One frame of the animated redraw of the position chart over 100 draws (40 segments of five
// lines), painted at once: it must stay well inside the 16 ms of a 60-frames-a-second timer.
static void BM_PositionChartAnimationFrameOn100Draws(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  session.setPoolSize(30);
  FigHistory h = bench::history5000();
  h.lngFig.resize(101);
  h.intFigCount = 100;
  session.setFig(h);
  AppContext ctx{session, test::scriptedSeam()};
  TrendChartWindow window(ctx, TrendChartWindow::Kind::Positions);
  window.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    if (!window.isAnimating()) {
      state.PauseTiming();
      window.redrawAnimated();
      state.ResumeTiming();
    }
    window.stepAnimation();
    window.chart()->repaint();
  }
}
BENCHMARK(BM_PositionChartAnimationFrameOn100Draws)->Unit(benchmark::kMillisecond);
