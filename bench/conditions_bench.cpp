#include <benchmark/benchmark.h>

#include <numeric>

#include "engine/filter/ConditionValues.h"
#include "engine/generation/Combinations.h"

using namespace velmora;
using namespace velmora::filter;

namespace {

// Every five-number choice of 30 numbers, as a combination table holds them.
const TicketList& allCombinations() {
  static const TicketList rows = [] {
    std::vector<int> numbers(30);
    std::iota(numbers.begin(), numbers.end(), 1);
    return listCombinations(numbers, 30).tickets;
  }();
  return rows;
}

// The window's opening state over a 30-number game with a history behind it.
ValueContext benchContext() {
  ValueContext ctx;
  ctx.N = 30;
  for (int n : {3, 8, 15, 21, 30}) ctx.latestDrawMask |= 1u << n;
  for (int n = 1; n <= 30; ++n) ctx.omissions[static_cast<size_t>(n)] = qint16((n * 7) % 23);
  return ctx;
}

}  // namespace

// One condition's value for all 142,506 rows: the work a step, a tolerance run or an export
// column does before it tests or writes anything.
static void BM_ConditionValueAllRows(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const ValueFunction f = condition(k).value;
  const TicketList& rows = allCombinations();
  const ValueContext ctx = benchContext();
  std::vector<qint32> canshu(rows.size());
  for (auto _ : state) {
    for (size_t r = 0; r < rows.size(); ++r) canshu[r] = f(RowView{rows.row(r), 5, 0, true}, ctx);
    benchmark::DoNotOptimize(canshu.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_ConditionValueAllRows)->DenseRange(1, kConditionCount - 1)->Unit(benchmark::kMillisecond);
