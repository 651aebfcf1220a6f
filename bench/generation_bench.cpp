#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "store/Database.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "store/Paths.h"
#include "engine/generation/Combinations.h"
#include "engine/generation/Wheels.h"
#include "support/TestEnv.h"

using namespace velmora;

// All C(30,5) = 142,506 five-number rows written into a combination table of "filnum.mdb".
static void BM_BulkInsertAllCombinations(benchmark::State& state) {
  test::TestEnv env;
  templates::ensureTemplates();
  auto db = Database::open(env.dataDir() + "/" + templates::kFilnum);
  const QStringList cols = {"idx", "fig1", "fig2", "fig3", "fig4", "fig5"};
  for (auto _ : state) {
    Transaction tx(*db);
    recreateCombinationTable(*db, "zuhe");
    BulkInserter ins(*db, "zuhe", cols);
    qint64 idx = 0;
    for (int a = 1; a <= 26; ++a)
      for (int b = a + 1; b <= 27; ++b)
        for (int c = b + 1; c <= 28; ++c)
          for (int d = c + 1; d <= 29; ++d)
            for (int e = d + 1; e <= 30; ++e) ins.add({++idx, a, b, c, d, e});
    ins.finish();
    tx.commit();
    benchmark::DoNotOptimize(idx);
  }
  state.SetItemsProcessed(state.iterations() * 142506);
}
BENCHMARK(BM_BulkInsertAllCombinations)->Unit(benchmark::kMillisecond);

static std::vector<int> allThirty() {
  std::vector<int> v;
  for (int x = 1; x <= 30; ++x) v.push_back(x);
  return v;
}

// Generation alone: every five-number choice of 30 numbers into a packed ticket list.
static void BM_GenerateAllCombinations(benchmark::State& state) {
  const std::vector<int> numbers = allThirty();
  for (auto _ : state) {
    Generated g = listCombinations(numbers, 30);
    benchmark::DoNotOptimize(g.tickets.numbers.data());
  }
  state.SetItemsProcessed(state.iterations() * 142506);
}
BENCHMARK(BM_GenerateAllCombinations)->Unit(benchmark::kMillisecond);

// Banker-drag with one banker and 29 drags: C(29,4) = 23,751 rows, each with a banker put in.
static void BM_GenerateBankerDrag(benchmark::State& state) {
  std::vector<int> drags = allThirty();
  drags.erase(drags.begin() + 14);
  const std::vector<int> bankers = {15};
  for (auto _ : state) {
    Generated g = BuildDantuo(bankers, drags, 30);
    benchmark::DoNotOptimize(g.tickets.numbers.data());
  }
  state.SetItemsProcessed(state.iterations() * 23751);
}
BENCHMARK(BM_GenerateBankerDrag)->Unit(benchmark::kMillisecond);

// The six-number listing's generation: C(30,6) = 593,775 groups.
static void BM_GenerateAllSixNumberGroups(benchmark::State& state) {
  const std::vector<int> numbers = allThirty();
  for (auto _ : state) {
    Generated g = listCombinations(numbers, 30, 6);
    benchmark::DoNotOptimize(g.tickets.numbers.data());
  }
  state.SetItemsProcessed(state.iterations() * 593775);
}
BENCHMARK(BM_GenerateAllSixNumberGroups)->Unit(benchmark::kMillisecond);

// The largest shipped five-number wheel (30 numbers, 中5保4): file opened, rows read, checked and mapped.
static void BM_ExpandLargestSuperWheel(benchmark::State& state) {
  const std::vector<int> numbers = allThirty();
  std::size_t rows = 0;
  for (auto _ : state) {
    Generated g = expandWheel(WheelKind::Super, "54", numbers, {}, 30, shippedDataDir());
    rows = g.tickets.size();
    benchmark::DoNotOptimize(g.tickets.numbers.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows));
}
BENCHMARK(BM_ExpandLargestSuperWheel)->Unit(benchmark::kMillisecond);

// What the complex listing of 30 numbers costs before its window shows: the rows generated,
// written into "zuhe" in one transaction, and the first page of 10000 read back.
static void BM_GenerateStoreAndListFirstPage(benchmark::State& state) {
  test::TestEnv env;
  templates::ensureTemplates();
  auto db = Database::open(env.dataDir() + "/" + templates::kFilnum);
  const QStringList cols = {"idx", "fig1", "fig2", "fig3", "fig4", "fig5"};
  const std::vector<int> numbers = allThirty();
  for (auto _ : state) {
    const Generated g = listCombinations(numbers, 30);
    {
      Transaction tx(*db);
      recreateCombinationTable(*db, "zuhe");
      BulkInserter ins(*db, "zuhe", cols);
      qint64 row[6];
      for (std::size_t r = 0; r < g.tickets.size(); ++r) {
        row[0] = static_cast<qint64>(r + 1);
        for (int k = 0; k < 5; ++k) row[k + 1] = g.tickets.row(r)[k];
        ins.add(row);
      }
      ins.finish();
      tx.commit();
    }
    auto page = db->prepare("SELECT idx,fig1,fig2,fig3,fig4,fig5 FROM zuhe WHERE idx >= 1 AND idx <= 10000 AND unslt = 0");
    qint64 sum = 0;
    while (page.executeStep()) sum += page.getColumn(5).getInt64();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 142506);
}
BENCHMARK(BM_GenerateStoreAndListFirstPage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  test::setApplicationNames();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
