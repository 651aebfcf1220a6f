/*
 * Times the history statistics on random histories of 5,000 and 32,767 draws, the two sizes
 * registered for each benchmark. The size arrives as state.range(0), and historyOf turns it into a
 * shared, read-only history before the timed loop starts. Most results go straight to
 * DoNotOptimize, which keeps the compiler from dropping the calls, while the last benchmark writes
 * a workbook and checks the outcome.
 */
#include <benchmark/benchmark.h>

#include "StatisticsHistory.h"
#include "app/analysis/StatisticsModels.h"
#include "engine/analysis/HistoryStatistics.h"
#include "support/TestEnv.h"

using namespace velmora;
using namespace velmora::analysis;

namespace {

// Both histories are built on the first call, whichever size is asked for, and live until the
// program ends, so the returned reference stays valid. The size only selects between them: 5000
// gives the small one, 5001 would already give the large one.
const FigHistory& historyOf(int draws) {
  static const FigHistory small = bench::randomHistory(5000);
  static const FigHistory large = bench::randomHistory(32767);
  return draws <= 5000 ? small : large;
}

}  // namespace

// The statistics behind the analysis window's statistics windows, each over the whole history.
static void BM_StatisticsDistributionOfTheOmissionSum(benchmark::State& state) {
  const FigHistory& h = historyOf(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(parameterDistribution(h, Statistic::Zynum));
}
BENCHMARK(BM_StatisticsDistributionOfTheOmissionSum)->Arg(5000)->Arg(32767)->Unit(benchmark::kMicrosecond);

static void BM_StatisticsListSortedByTheSum(benchmark::State& state) {
  const FigHistory& h = historyOf(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(parameterListOrder(h, 9));
}
BENCHMARK(BM_StatisticsListSortedByTheSum)->Arg(5000)->Arg(32767)->Unit(benchmark::kMicrosecond);

// Both matrices are computed in each pass, so the reported time is their sum.
static void BM_StatisticsPairAndTripleCounts(benchmark::State& state) {
  const FigHistory& h = historyOf(int(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(pairMatrix(h));
    benchmark::DoNotOptimize(tripleMatrix(h, 7));
  }
}
BENCHMARK(BM_StatisticsPairAndTripleCounts)->Arg(5000)->Arg(32767)->Unit(benchmark::kMicrosecond);

static void BM_StatisticsProbabilityParametersAndFits(benchmark::State& state) {
  const FigHistory& h = historyOf(int(state.range(0)));
  // Worked out once ahead of the loop, so the timing covers the use of the means but not their
  // calculation.
  const auto mean = Session::positionMeans(30, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(probabilityParameters(h, mean));
    benchmark::DoNotOptimize(fittedLines(h));
    benchmark::DoNotOptimize(parameterTrend(h, Statistic::Zgnum));
  }
}
BENCHMARK(BM_StatisticsProbabilityParametersAndFits)->Arg(5000)->Arg(32767)->Unit(benchmark::kMicrosecond);

// The parameter list written as a workbook, every draw and its 38 columns.
static void BM_StatisticsListExported(benchmark::State& state) {
  test::TestEnv env;
  const FigHistory& h = historyOf(int(state.range(0)));
  // The model is built once, outside the timing; each pass then exports it again to the same path.
  ParameterListModel model(h);
  const QString path = env.dataDir() + QStringLiteral("/Print.xlsx");
  for (auto _ : state) {
    QString error;
    if (exportParameterList(model, path, &error) != ExportResult::Written) state.SkipWithError("export failed");
  }
}
BENCHMARK(BM_StatisticsListExported)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);
