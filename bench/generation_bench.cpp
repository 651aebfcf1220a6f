#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "common/Database.h"
#include "common/Schemas.h"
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

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  test::setApplicationNames();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
