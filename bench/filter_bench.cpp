#include <benchmark/benchmark.h>

#include "CombinationLists.h"
#include "ListedDocument.h"

#include "store/Database.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/filter/CombinationListModel.h"
#include "app/workspace/FilterDocument.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/StoredTable.h"
#include "engine/filter/TableCheck.h"
#include "support/TestEnv.h"

using namespace velmora;
using namespace velmora::filter;

namespace {

using bench::allOf30;
using bench::ListedDocument;

std::unique_ptr<Database> benchFilnum(const test::TestEnv& env) {
  auto db = Database::create(env.root() + "/filnum.mdb");
  templates::createFilnumSchema(*db);
  return db;
}

FilterSettings sumKeep(int lo, int hi) {
  FilterSettings s = FilterSettings::initial();
  s.boxes[0][0] = QString::number(lo);
  s.boxes[0][1] = QString::number(hi);
  return s;
}

}  // namespace

// One sum step over 142,506 rows (about half of them removed) and the relist of what remains.
static void BM_FilterSumStepAndRelist(benchmark::State& state) {
  ListedDocument listed(CombinationTable::fromTickets("zuhe", allOf30()));
  const FilterSettings s = sumKeep(60, 95);
  for (auto _ : state) {
    listed.step([&](CombinationTable& t) {
      resetAll(t);
      return runCondition(t, 0, s, {});
    });
    benchmark::DoNotOptimize(listed.model().rowCount());
  }
}
BENCHMARK(BM_FilterSumStepAndRelist)->Unit(benchmark::kMillisecond);

// The integrated filter with all 27 conditions ticked, under a tolerance, and the relist.
static void BM_FilterIntegratedBuiltConditions(benchmark::State& state) {
  ListedDocument listed(CombinationTable::fromTickets("zuhe", allOf30()));
  FilterSettings s = sumKeep(60, 95);
  s.ticked.fill(true);
  s.toleranceOn = true;
  s.toleranceCount = "1";
  for (auto _ : state) {
    listed.step([&](CombinationTable& t) { return runIntegrated(t, s, {}); });
    listed.document().edit([](CombinationTable& t) { undoLastStep(t); });
    benchmark::DoNotOptimize(listed.model().rowCount());
  }
}
BENCHMARK(BM_FilterIntegratedBuiltConditions)->Unit(benchmark::kMillisecond);

namespace {

// All 27 conditions ticked under 逻辑或 with wide bounds, so that every row meets some test and
// gathers the longest reasons; `set` runs them with their reasons or without.
void benchLongestReasons(benchmark::State& state, const ConditionSet& set) {
  ListedDocument listed(CombinationTable::fromTickets("zuhe", allOf30()));
  FilterSettings s = sumKeep(40, 120);
  for (int k = 1; k < kConditionCount; ++k) s.boxes[static_cast<size_t>(k)] = {"0", "99", "5", ""};
  s.ticked.fill(true);
  s.andLogic = false;  // every row meets some test: the longest reasons
  for (auto _ : state) {
    listed.step([&](CombinationTable& t) { return runIntegrated(t, set, s, {}); });
    state.PauseTiming();
    listed.document().edit([](CombinationTable& t) {
      resetAll(t);
      t.compactTexts();
    });
    state.ResumeTiming();
    benchmark::DoNotOptimize(listed.model().rowCount());
  }
}

// The five-number conditions as they are, but writing no reason: the floor of the run with them.
const ConditionSet& withoutReasons() {
  static const std::array<ConditionDef, kConditionCount> rows = [] {
    std::array<ConditionDef, kConditionCount> r = conditions();
    for (ConditionDef& d : r) d.writesReason = false;
    return r;
  }();
  static const ConditionSet set{rows.data(), kConditionCount, &integratedOrder()};
  return set;
}

}  // namespace

static void BM_FilterIntegrated27LongestReasons(benchmark::State& state) {
  benchLongestReasons(state, fiveNumberSet());
}
BENCHMARK(BM_FilterIntegrated27LongestReasons)->Unit(benchmark::kMillisecond);
static void BM_FilterIntegrated27NoReasons(benchmark::State& state) { benchLongestReasons(state, withoutReasons()); }
BENCHMARK(BM_FilterIntegrated27NoReasons)->Unit(benchmark::kMillisecond);

namespace {

// How the state of every row is written after a step that changed every value.
enum class StateWrite {
  Flush,    // at once on the window's connection, as a close or another reader asks
  HandOff,  // the window thread's part of a write beside it (the write is waited for untimed)
  Beside,   // the same write from hand-off to commit on its own connection
};

void benchStateWrite(benchmark::State& state, StateWrite how) {
  test::TestEnv env;
  auto db = benchFilnum(env);
  CombinationTable table = CombinationTable::fromTickets("zuhe", allOf30());
  writeNewTable(*db, table);
  StoredTable stored(*db, std::move(table));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FilterSettings s = sumKeep(60, 95);
    s.positions[static_cast<size_t>(round++ % 5)] = false;  // every row gets another value
    runCondition(stored.table(), 0, s, {});
    stored.changed();
    state.ResumeTiming();
    if (how != StateWrite::Flush) stored.writeInBackground();
    if (how == StateWrite::HandOff) state.PauseTiming();
    if (!stored.flush()) state.SkipWithError("write failed");
    if (how == StateWrite::HandOff) state.ResumeTiming();
  }
}

}  // namespace

static void BM_FilterFlushToSqlite(benchmark::State& state) { benchStateWrite(state, StateWrite::Flush); }
BENCHMARK(BM_FilterFlushToSqlite)->Unit(benchmark::kMillisecond);
static void BM_FilterWriteHandOffOnTheWindowThread(benchmark::State& state) {
  benchStateWrite(state, StateWrite::HandOff);
}
// A fixed count: each round also waits, untimed, for a whole write of every row.
BENCHMARK(BM_FilterWriteHandOffOnTheWindowThread)->Unit(benchmark::kMillisecond)->Iterations(20);
static void BM_FilterWriteBesideTheWindow(benchmark::State& state) { benchStateWrite(state, StateWrite::Beside); }
BENCHMARK(BM_FilterWriteBesideTheWindow)->Unit(benchmark::kMillisecond);

// Opening a recall: every row of a stored 142,506-row table read back into memory.
static void BM_FilterLoadTable(benchmark::State& state) {
  test::TestEnv env;
  auto db = benchFilnum(env);
  CombinationTable table = CombinationTable::fromTickets("zuhe", allOf30());
  writeNewTable(*db, table);
  for (auto _ : state) {
    CombinationTable t = CombinationTable::load(*db, "zuhe");
    benchmark::DoNotOptimize(t.rowCount());
  }
}
BENCHMARK(BM_FilterLoadTable)->Unit(benchmark::kMillisecond);

// What tells whether another writer changed a table: the digest of every column the program reads
// (reasons and number strings included), of the 142,506 stored rows after a step that gave most of
// them a reason, and of the same rows in memory.
static void BM_FilterStateDigestStoredAndInMemory(benchmark::State& state) {
  test::TestEnv env;
  auto db = benchFilnum(env);
  CombinationTable table = CombinationTable::fromTickets("zuhe", allOf30());
  writeNewTable(*db, table);
  StoredTable stored(*db, std::move(table));
  runCondition(stored.table(), 0, sumKeep(60, 95), {});
  stored.changed();
  if (!stored.flush()) state.SkipWithError("write failed");
  for (auto _ : state) {
    const quint64 inFile = storedDigest(*db, "zuhe", 5, DigestScope::State);
    const quint64 inMemory = memoryDigest(stored.table().digestRows());
    if (inFile != inMemory) state.SkipWithError("digests differ");
    benchmark::DoNotOptimize(inFile);
  }
}
BENCHMARK(BM_FilterStateDigestStoredAndInMemory)->Unit(benchmark::kMillisecond);
