#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <memory>

#include "BenchHistory.h"
#include "app/AppContext.h"
#include "app/Session.h"
#include "app/selection/SelectionController.h"
#include "engine/analysis/TrendGrid.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "ui/analysis/FrmGs.h"
#include "ui/analysis/TrendGridWindow.h"
#include "ui/analysis/frmpic.h"

using namespace velmora;
using namespace velmora::analysis;

namespace {

const FigHistory& historyFor(int draws) {
  static const FigHistory h5000 = bench::history5000();
  static const FigHistory hMax = bench::historyOf(32767);
  return draws == 5000 ? h5000 : hMax;
}

struct Profile {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  SelectionController selection{session, test::scriptedSeam(), ctx.settings};
  explicit Profile(int draws) {
    session.setPoolSize(30);
    session.setFig(historyFor(draws));
  }
};

// Shown and painted once, as the player first sees it.
template <typename Window>
void showAndPaint(Window& w) {
  w.show();
  QCoreApplication::processEvents();
  benchmark::DoNotOptimize(w.windowTitle());
}

}  // namespace

// The analysis window opened: its copy of the history, omissions, counts, bars, menus, grid shown.
static void BM_AnalysisWindowOpens(benchmark::State& state) {
  Profile p(int(state.range(0)));
  for (auto _ : state) {
    frmpic w(p.ctx, p.selection, {});
    showAndPaint(w);
  }
}
BENCHMARK(BM_AnalysisWindowOpens)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);

static void BM_FollowMatrixOpens(benchmark::State& state) {
  Profile p(int(state.range(0)));
  for (auto _ : state) {
    FrmGs w(p.ctx, p.selection, 0);
    showAndPaint(w);
  }
}
BENCHMARK(BM_FollowMatrixOpens)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);

// Each table trend window (by its place in the menu) on 5,000 and 32,767 draws.
static void BM_TableTrendOpens(benchmark::State& state) {
  Profile p(int(state.range(1)));
  const TrendDescriptor& d = trendGrids()[std::size_t(state.range(0))];
  state.SetLabel(d.menuItem);
  for (auto _ : state) {
    TrendGridWindow w(p.ctx, d);
    showAndPaint(w);
  }
}
BENCHMARK(BM_TableTrendOpens)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {5000, 32767}})
    ->Unit(benchmark::kMillisecond);

// One page of scrolling through the widest grid of 32,767 draws, repainted: cells are computed as
// they come into view.
static void BM_TableTrendScrollsAPage(benchmark::State& state) {
  Profile p(32767);
  TrendGridWindow w(p.ctx, trendGrid(TrendStatistic::Tails));
  w.show();
  QCoreApplication::processEvents();
  QScrollBar* bar = w.grid()->verticalScrollBar();
  int at = 0;
  for (auto _ : state) {
    at = (at + bar->pageStep()) % std::max(1, bar->maximum());
    bar->setValue(at);
    w.grid()->viewport()->repaint();
  }
}
BENCHMARK(BM_TableTrendScrollsAPage)->Unit(benchmark::kMillisecond);
