#include <benchmark/benchmark.h>

#include <memory>

#include "app/ProfileTemplates.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/StoredTable.h"
#include "engine/generation/Combinations.h"
#include "engine/prize/PrizeCheck.h"
#include "store/Database.h"
#include "store/Schemas.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {

// Every six-number group of 30 numbers, C(30,6) = 593,775, a quarter of them filtered, stored
// as zuhef in a fresh "filnum.mdb".
struct StoredGroups {
  test::TestEnv env;
  std::unique_ptr<Database> db;
  filter::CombinationTable table;
  StoredGroups() {
    templates::ensureTemplates();
    db = Database::open(env.dataDir() + "/" + templates::kFilnum);
    std::vector<int> numbers;
    for (int n = 1; n <= 30; ++n) numbers.push_back(n);
    const Generated all = listCombinations(numbers, 30, 6);
    table = filter::CombinationTable::fromTickets(filter::tableName(filter::TableId::Zuhef), all.tickets);
    for (size_t i = 0; i < table.unslt.size(); i += 4) table.unslt[i] = 1;
    filter::writeNewTable(*db, table);
  }
};

const prize::Draw kDraw{2024031, {3, 7, 12, 21, 30}};

}  // namespace

// What the six-number prize check waits for before its window shows, on the rows of the open
// six-number document (just written to zuhef): the rows taken and checked.
static void BM_SixNumberPrizeCheck(benchmark::State& state) {
  StoredGroups stored;
  const prize::PrizeRules rules = prize::hitsOnlyRules(state.range(0) != 0);
  for (auto _ : state) {
    const prize::PrizeRows rows = prize::prizeRowsFromTable(stored.table);
    const prize::PrizeCheck check = prize::checkPrizes(rows, kDraw, rules);
    benchmark::DoNotOptimize(check.spent);
  }
  state.SetItemsProcessed(state.iterations() * 593775);
}
BENCHMARK(BM_SixNumberPrizeCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same when no window has the groups open: zuhef read from the file, then checked.
static void BM_SixNumberPrizeCheckFromFile(benchmark::State& state) {
  StoredGroups stored;
  const prize::PrizeRules rules = prize::hitsOnlyRules(state.range(0) != 0);
  for (auto _ : state) {
    const prize::PrizeRows rows = prize::loadPrizeRows(*stored.db, filter::tableName(filter::TableId::Zuhef), prize::kSixNumberWidth);
    const prize::PrizeCheck check = prize::checkPrizes(rows, kDraw, rules);
    benchmark::DoNotOptimize(check.spent);
  }
  state.SetItemsProcessed(state.iterations() * 593775);
}
BENCHMARK(BM_SixNumberPrizeCheckFromFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The hit columns of every group written back in one transaction (beside the shown window).
static void BM_SixNumberHitColumnsWritten(benchmark::State& state) {
  StoredGroups stored;
  const prize::PrizeRules rules = prize::hitsOnlyRules(false);
  const prize::PrizeRows rows = prize::loadPrizeRows(*stored.db, filter::tableName(filter::TableId::Zuhef), prize::kSixNumberWidth);
  const prize::PrizeCheck check = prize::checkPrizes(rows, kDraw, rules);
  for (auto _ : state) prize::writePrizeColumns(*stored.db, rows, check, rules);
  state.SetItemsProcessed(state.iterations() * 593775);
}
BENCHMARK(BM_SixNumberHitColumnsWritten)->Unit(benchmark::kMillisecond);
