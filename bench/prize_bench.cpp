#include <benchmark/benchmark.h>

#include <memory>

#include "store/Database.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "engine/generation/Combinations.h"
#include "engine/prize/PrizeCheck.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {

// Every five-number choice of 30 numbers.
TicketList allCombinations() {
  std::vector<int> numbers;
  for (int n = 1; n <= 30; ++n) numbers.push_back(n);
  return listCombinations(numbers, 30).tickets;
}

std::vector<quint8> everyFourthFiltered(size_t n) {
  std::vector<quint8> flags(n);
  for (size_t i = 0; i < n; ++i) flags[i] = i % 4 == 0;
  return flags;
}

const prize::Draw kDraw{2024031, {3, 7, 12, 21, 30}};

}  // namespace

// The check itself: hits, special flag and level of all 142,506 rows, counts and money.
static void BM_PrizeCheckAllCombinations(benchmark::State& state) {
  const TicketList all = allCombinations();
  const prize::PrizeRows rows = prize::prizeRowsFromTickets("zuhe", all, everyFourthFiltered(all.size()));
  const prize::PrizeRules rules = prize::defaultRules(state.range(0) != 0);
  for (auto _ : state) {
    prize::PrizeCheck check = prize::checkPrizes(rows, kDraw, rules);
    benchmark::DoNotOptimize(check.income);
  }
  state.SetItemsProcessed(state.iterations() * 142506);
}
BENCHMARK(BM_PrizeCheckAllCombinations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A stored combination table of all 142,506 rows in a fresh "filnum.mdb".
struct StoredZuhe {
  test::TestEnv env;
  std::unique_ptr<Database> db;
  StoredZuhe() {
    templates::ensureTemplates();
    db = Database::open(env.dataDir() + "/" + templates::kFilnum);
    const TicketList all = allCombinations();
    Transaction tx(*db);
    recreateCombinationTable(*db, "zuhe");
    BulkInserter ins(*db, "zuhe", {"idx", "fig1", "fig2", "fig3", "fig4", "fig5", "unslt"});
    for (size_t i = 0; i < all.size(); ++i) {
      const quint8* r = all.row(i);
      ins.add({qint64(i + 1), r[0], r[1], r[2], r[3], r[4], i % 4 == 0 ? 1 : 0});
    }
    ins.finish();
    tx.commit();
  }
};

// What the prize check window waits for before it shows: the table read and checked.
static void BM_PrizeCheckOfStoredTable(benchmark::State& state) {
  StoredZuhe stored;
  const prize::PrizeRules rules = prize::defaultRules(false);
  for (auto _ : state) {
    const prize::PrizeRows rows = prize::loadPrizeRows(*stored.db, "zuhe");
    const prize::PrizeCheck check = prize::checkPrizes(rows, kDraw, rules);
    benchmark::DoNotOptimize(check.income);
  }
  state.SetItemsProcessed(state.iterations() * 142506);
}
BENCHMARK(BM_PrizeCheckOfStoredTable)->Unit(benchmark::kMillisecond);

// The prize columns of every row written back in one transaction (beside the shown window).
static void BM_PrizeColumnsWritten(benchmark::State& state) {
  StoredZuhe stored;
  const prize::PrizeRules rules = prize::defaultRules(false);
  const prize::PrizeRows rows = prize::loadPrizeRows(*stored.db, "zuhe");
  const prize::PrizeCheck check = prize::checkPrizes(rows, kDraw, rules);
  for (auto _ : state) prize::writePrizeColumns(*stored.db, rows, check, rules);
  state.SetItemsProcessed(state.iterations() * 142506);
}
BENCHMARK(BM_PrizeColumnsWritten)->Unit(benchmark::kMillisecond);
