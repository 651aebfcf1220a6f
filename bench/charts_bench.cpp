#include <benchmark/benchmark.h>

#include "BenchHistory.h"
#include "engine/charts/StripCharts.h"
#include "engine/charts/TrendCharts.h"

using namespace velmora;

// The data of every trend chart from a 5,000-draw history: the K lines run over every draw.
static void BM_TrendChartDataOf5000Draws(benchmark::State& state) {
  const FigHistory h = bench::history5000();
  for (auto _ : state) {
    benchmark::DoNotOptimize(charts::positionTrendPlot(h));
    for (int k = 1; k <= 5; ++k) benchmark::DoNotOptimize(charts::deviationPlot(h, k));
    benchmark::DoNotOptimize(charts::sumTrendPlot(h, 30));
    for (int w = 0; w <= int(charts::StripWindow::Sums); ++w)
      for (const charts::StripSpec& s : charts::stripWindow(charts::StripWindow(w)).strips)
        benchmark::DoNotOptimize(charts::stripPlot(h, s, 30));
  }
}
BENCHMARK(BM_TrendChartDataOf5000Draws)->Unit(benchmark::kMicrosecond);
