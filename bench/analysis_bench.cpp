/*
 * Times building the trend sheets from an in-memory history, and exporting one sheet to a
 * workbook. Both benchmarks fetch their history before the timed loop, so making the draws and
 * their statistics is not measured.
 */
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "BenchHistory.h"
#include "app/analysis/SheetExport.h"
#include "engine/analysis/DrawGrid.h"
#include "engine/analysis/TrendGrid.h"
#include "engine/selection/SelectionState.h"

using namespace velmora;
using namespace velmora::analysis;

namespace {
// The first call builds both histories, whichever is asked for; later calls return the same
// objects. Any count but 5000 gets the 32,767-draw copy, so another size needs its own case here.
const HistoryCopy& copyOf(int draws) {
  static const HistoryCopy h5000 = HistoryCopy::of(bench::history5000(), 30, false);
  static const HistoryCopy hMax = HistoryCopy::of(bench::historyOf(32767), 30, false);
  return draws == 5000 ? h5000 : hMax;
}
}  // namespace

// Every table trend's counts and summaries over the largest history.
static void BM_TrendSheetsBuild(benchmark::State& state) {
  const HistoryCopy& h = copyOf(int(state.range(0)));
  for (auto _ : state)
    for (const TrendDescriptor& d : trendGrids()) benchmark::DoNotOptimize(TrendSheet(h, d.statistic).rows());
}
BENCHMARK(BM_TrendSheetsBuild)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);

// The widest grid (69 columns) of 5,000 draws written to a workbook, fills included.
static void BM_TrendSheetExport(benchmark::State& state) {
  QTemporaryDir dir;
  // Built once ahead of the loop, so the rounds time the export alone.
  const TrendSheet sheet(copyOf(5000), TrendStatistic::Tails);
  for (auto _ : state) {
    QString error;
    benchmark::DoNotOptimize(exportGridSheet(sheet, dir.filePath("Print.xlsx"), &error));
  }
}
BENCHMARK(BM_TrendSheetExport)->Unit(benchmark::kMillisecond);
