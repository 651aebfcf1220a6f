#include <benchmark/benchmark.h>

#include <QDir>
#include <algorithm>
#include <numeric>
#include <random>

#include "BenchHistory.h"
#include "CombinationLists.h"
#include "app/Session.h"
#include "app/filter/Export.h"
#include "engine/filter/ParamSearch.h"
#include "app/history/HistoryStore.h"
#include "support/TestEnv.h"

using namespace velmora;
using velmora::bench::history5000;

namespace {


}  // namespace

// The export of the largest list with three condition columns: the serial number, five numbers
// and three values a row, written to the workbook and renamed into place.
static void BM_ExportAllCombinationsWithThreeColumns(benchmark::State& state) {
  test::TestEnv env;
  const TicketList rows = bench::allOf30();
  std::vector<ExportColumn> columns = {{"各位数和", {}}, {"首尾差值", {}}, {"同尾个数", {}}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const quint8* n = rows.row(i);
    columns[0].values.push_back(n[0] + n[1] + n[2] + n[3] + n[4]);
    columns[1].values.push_back(n[4] - n[0]);
    columns[2].values.push_back(n[0] % 10 == n[1] % 10);
  }
  const QString path = exportPath("zuhe").value();
  for (auto _ : state) {
    QString error;
    if (exportCombinations(path, rows, columns, &error) != ExportResult::Written)
      state.SkipWithError(error.toStdString().c_str());
  }
  state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_ExportAllCombinationsWithThreeColumns)->Unit(benchmark::kMillisecond);

// What the filter window does with the history as it opens: bounds and value lists of all 26
// conditions over 5,000 draws.
static void BM_FillAllConditionsOnOpen5000(benchmark::State& state) {
  const FigHistory h = history5000();
  SearchBoxes boxes;
  for (const filter::ConditionDef& d : filter::conditions()) boxes[static_cast<size_t>(d.index)].count = d.initialCount;
  for (auto _ : state) {
    fillBoxesOnOpen(h, boxes);
    benchmark::DoNotOptimize(boxes);
  }
}
BENCHMARK(BM_FillAllConditionsOnOpen5000)->Unit(benchmark::kMillisecond);

// The all-parameters search in average mode over the last 200 of 5,000 draws.
static void BM_SearchAllParametersAverage5000(benchmark::State& state) {
  const FigHistory h = history5000();
  SearchBoxes boxes;
  for (auto _ : state) {
    paramSearchAll(h, 200, {SearchMode::Average, "50"}, boxes);
    benchmark::DoNotOptimize(boxes);
  }
}
BENCHMARK(BM_SearchAllParametersAverage5000)->Unit(benchmark::kMicrosecond);
