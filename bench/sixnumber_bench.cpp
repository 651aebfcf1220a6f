/*
 * Times six-number filtering and storage on the full list of C(30,6) = 593,775 groups. The three
 * filter benchmarks hand their table to a ListedDocument, run one step through it, read the
 * model's row count and then bring the rows back with the clock paused, so that each pass filters
 * the same list. The two storage benchmarks prepare a database holding the zuhef table before
 * their loops, then time reading it whole or writing its changed state. Lists, settings and draws
 * are built ahead of the timed loops.
 */
#include <benchmark/benchmark.h>

#include <numeric>
#include <random>

#include "ListedDocument.h"
#include "app/ProfileTemplates.h"
#include "app/filter/CombinationListModel.h"
#include "app/workspace/FilterDocument.h"
#include "domain/FigHistory.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/Conditions.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/StoredTable.h"
#include "engine/filter/SuperFilters.h"
#include "engine/generation/Combinations.h"
#include "store/Database.h"
#include "support/TestEnv.h"

using namespace velmora;
using namespace velmora::filter;

namespace {

std::vector<int> thirty() {
  std::vector<int> n(30);
  std::iota(n.begin(), n.end(), 1);
  return n;
}

// Enumerates and stores the whole list anew on each call, so callers do it once, before their
// timed loop.
CombinationTable allSixOf30() {
  return CombinationTable::fromTickets("zuhef", listCombinations(thirty(), 30, 6).tickets);
}

// Bounds are held as text, low in box 0 and high in box 1. Nothing is ticked here, so an
// integrated run has to set its own ticks.
FilterSettings openingBounds() {
  FilterSettings s;
  for (int k = 0; k < kSixConditionCount; ++k) {
    s.boxes[static_cast<size_t>(k)][0] = "0";
    s.boxes[static_cast<size_t>(k)][1] = sixNumberConditions()[static_cast<size_t>(k)].initialHigh;
  }
  return s;
}

}  // namespace

// One condition (数字复杂度, the costliest) over 593,775 groups, relisted; every group then back.
static void BM_SixConditionStepWithRelist(benchmark::State& state) {
  bench::ListedDocument listed(allSixOf30());
  FilterSettings s = openingBounds();
  // Index 17 must match the condition picked in the step below, or these bounds would go to a
  // condition that isn't run.
  s.boxes[17] = {"5", "9", "", ""};
  for (auto _ : state) {
    listed.step([&](CombinationTable& t) { return runCondition(t, sixNumberSet().at(17), s, ConditionEnv{}); });
    benchmark::DoNotOptimize(listed.model().rowCount());
    state.PauseTiming();
    listed.resetAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SixConditionStepWithRelist)->Unit(benchmark::kMillisecond);

// The integrated filter with all 19 conditions ticked, relisted.
static void BM_SixIntegratedAll19(benchmark::State& state) {
  CombinationTable t = allSixOf30();
  FilterSettings s = openingBounds();
  s.boxes[0] = {"60", "130", "", ""};
  for (int k = 0; k < kSixConditionCount; ++k) s.ticked[static_cast<size_t>(k)] = true;
  // The table is moved into the document, so t must not be used after this.
  bench::ListedDocument listed(std::move(t));
  for (auto _ : state) {
    listed.step([&](CombinationTable& rows) { return runIntegrated(rows, sixNumberSet(), s, ConditionEnv{}); });
    benchmark::DoNotOptimize(listed.model().rowCount());
    state.PauseTiming();
    listed.resetAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SixIntegratedAll19)->Unit(benchmark::kMillisecond);

// 历史同3号滤 against 5,000 draws over 593,775 groups, relisted.
static void BM_SixHistorySame3Against5000(benchmark::State& state) {
  FigHistory h;
  // The fixed seed repeats the same draws on every run with the same standard library, which keeps
  // timings comparable.
  std::mt19937_64 rng(5000);
  std::vector<int> pool(30);
  for (int d = 1; d <= 5000; ++d) {
    // Refilling the pool before the shuffle gives five distinct numbers from 1 to 30; only those
    // first five are sorted, as the rest are not used. The issues run from 2000001 to 2005000.
    std::iota(pool.begin(), pool.end(), 1);
    std::shuffle(pool.begin(), pool.end(), rng);
    std::sort(pool.begin(), pool.begin() + 5);
    h.lngFig.push_back({2000000 + d, pool[0], pool[1], pool[2], pool[3], pool[4]});
  }
  // Set by hand, since appending to lngFig leaves the count as it was.
  h.intFigCount = 5000;
  CombinationTable t = allSixOf30();
  SuperFilterParams p;
  p.count = 5000;
  bench::ListedDocument listed(std::move(t));
  for (auto _ : state) {
    listed.step([&](CombinationTable& rows) { return runHistoryFilter(rows, SuperFilter::SameAsHistory3, p, h); });
    benchmark::DoNotOptimize(listed.model().rowCount());
    state.PauseTiming();
    listed.resetAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SixHistorySame3Against5000)->Unit(benchmark::kMillisecond);

// The recall's reading of all 593,775 groups with their state from zuhef.
static void BM_SixRecallReadsAllOf30(benchmark::State& state) {
  test::TestEnv env;
  // Declared after env, so the database is destroyed before the environment whose folder holds its
  // file.
  auto db = Database::create(env.root() + "/filnum.mdb");
  templates::createFilnumSchema(*db);
  CombinationTable t = allSixOf30();
  writeNewTable(*db, t);
  for (auto _ : state) {
    // The loaded table is also destroyed within each pass, so the time includes freeing it.
    CombinationTable back = CombinationTable::load(*db, QStringLiteral("zuhef"));
    benchmark::DoNotOptimize(back.rowCount());
  }
}
BENCHMARK(BM_SixRecallReadsAllOf30)->Unit(benchmark::kMillisecond);

// The state of all 593,775 groups written after a step that changed every row (what a close
// right after such a step waits for).
static void BM_SixStateWriteOfAllOf30(benchmark::State& state) {
  test::TestEnv env;
  auto db = Database::create(env.root() + "/filnum.mdb");
  templates::createFilnumSchema(*db);
  CombinationTable t = allSixOf30();
  writeNewTable(*db, t);
  StoredTable stored(*db, std::move(t));
  for (auto _ : state) {
    // Inverting gives each pass new state to write; without it, later passes would have no change
    // to store. The inversion itself is timed along with the write.
    invertAll(stored.table());
    stored.changed();
    if (!stored.flush()) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SixStateWriteOfAllOf30)->Unit(benchmark::kMillisecond);
