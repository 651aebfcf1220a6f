#include <benchmark/benchmark.h>

#include <numeric>
#include <random>

#include "CombinationLists.h"
#include "ListedDocument.h"

#include "store/Database.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "app/filter/CombinationListModel.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/SuperFilters.h"
#include "engine/filter/TemplateReplay.h"
#include "engine/filter/TemplateSteps.h"
#include "support/TestEnv.h"

using namespace velmora;
using namespace velmora::filter;

namespace {

using bench::allOf30;
using bench::ListedDocument;

// 5,000 random draws of a 30-number game, issues 2000001 on.
FigHistory history5000() {
  FigHistory h;
  std::mt19937_64 rng(5000);
  std::vector<int> pool(30);
  for (int d = 1; d <= 5000; ++d) {
    std::iota(pool.begin(), pool.end(), 1);
    std::shuffle(pool.begin(), pool.end(), rng);
    std::sort(pool.begin(), pool.begin() + 5);
    h.lngFig.push_back({2000000 + d, pool[0], pool[1], pool[2], pool[3], pool[4]});
  }
  h.intFigCount = 5000;
  h.blnFigLoaded = true;
  return h;
}

std::unique_ptr<Database> benchFilnum(const test::TestEnv& env) {
  auto db = Database::create(env.root() + "/filnum.mdb");
  templates::createFilnumSchema(*db);
  return db;
}


// Runs `step` on a list of every combination of 30 numbers, relists, and brings every row back
// outside the timing.
template <typename Step>
void stepAndRelist(benchmark::State& state, Step step) {
  ListedDocument listed(CombinationTable::fromTickets("zuhe", allOf30()));
  for (auto _ : state) {
    const StepResult r = listed.step(step);
    if (!r.ran) state.SkipWithError(r.message.toStdString().c_str());
    benchmark::DoNotOptimize(listed.model().rowCount());
    state.PauseTiming();
    listed.resetAll();
    state.ResumeTiming();
  }
}

}  // namespace

// 历史同3号滤 over 142,506 rows against all of 5,000 draws, and the relist.
static void BM_SuperHistorySame3(benchmark::State& state) {
  const FigHistory h = history5000();
  SuperFilterParams p;
  p.count = 5000;
  stepAndRelist(state, [&](CombinationTable& t) { return runHistoryFilter(t, SuperFilter::SameAsHistory3, p, h); });
}
BENCHMARK(BM_SuperHistorySame3)->Unit(benchmark::kMillisecond);

// 历史同4号滤 over the newest 30 draws.
static void BM_SuperHistorySame4Last30(benchmark::State& state) {
  const FigHistory h = history5000();
  SuperFilterParams p;
  p.count = 30;
  stepAndRelist(state, [&](CombinationTable& t) { return runHistoryFilter(t, SuperFilter::SameAsHistory4, p, h); });
}
BENCHMARK(BM_SuperHistorySame4Last30)->Unit(benchmark::kMillisecond);

// 相生号过滤 with three numbers.
static void BM_SuperNumberGroup(benchmark::State& state) {
  const SuperFilterParams p = SuperFilterParams::of({5, 12, 20});
  stepAndRelist(state, [&p](CombinationTable& t) { return runNumberGroupFilter(t, SuperFilter::Companion, p); });
}
BENCHMARK(BM_SuperNumberGroup)->Unit(benchmark::kMillisecond);

// The first super filter on a freshly listed table, which writes every row's number text anew.
static void BM_SuperNumberGroupFirstOnFreshTable(benchmark::State& state) {
  const TicketList list = allOf30();
  const SuperFilterParams p = SuperFilterParams::of({5, 12, 20});
  for (auto _ : state) {
    state.PauseTiming();
    CombinationTable t = CombinationTable::fromTickets("zuhe", list);
    state.ResumeTiming();
    benchmark::DoNotOptimize(runNumberGroupFilter(t, SuperFilter::Restraint, p).ran);
  }
}
BENCHMARK(BM_SuperNumberGroupFirstOnFreshTable)->Unit(benchmark::kMillisecond);

// 保留号分组过滤 with nine numbers, groups of three and two bankers.
static void BM_SuperGroupedKeep(benchmark::State& state) {
  const SuperFilterParams p = SuperFilterParams::of({2, 5, 8, 11, 14, 17, 20, 23, 26}, 3, {1, 30});
  stepAndRelist(state, [&p](CombinationTable& t) { return runGroupedFilter(t, SuperFilter::GroupedKeep, p); });
}
BENCHMARK(BM_SuperGroupedKeep)->Unit(benchmark::kMillisecond);

// 组合模版同号滤 against a template of all 142,506 combinations (read beforehand).
static void BM_SuperTemplateFilter(benchmark::State& state) {
  test::TestEnv env;
  auto db = benchFilnum(env);
  collectIntoTemplate(*db, CombinationTable::fromTickets("zuhe", allOf30()));
  const TemplateKeys keys = TemplateKeys::load(*db);
  stepAndRelist(state, [&keys](CombinationTable& t) { return runTemplateFilter(t, keys); });
}
BENCHMARK(BM_SuperTemplateFilter)->Unit(benchmark::kMillisecond);

// Reading a 142,506-row template's number sets from the database.
static void BM_SuperTemplateKeysLoad(benchmark::State& state) {
  test::TestEnv env;
  auto db = benchFilnum(env);
  collectIntoTemplate(*db, CombinationTable::fromTickets("zuhe", allOf30()));
  for (auto _ : state) benchmark::DoNotOptimize(TemplateKeys::load(*db).size());
}
BENCHMARK(BM_SuperTemplateKeysLoad)->Unit(benchmark::kMillisecond);

// Collecting 142,506 remaining rows into a template that already holds them all.
static void BM_SuperCollectIntoTemplate(benchmark::State& state) {
  test::TestEnv env;
  auto db = benchFilnum(env);
  const CombinationTable t = CombinationTable::fromTickets("zuhe", allOf30());
  collectIntoTemplate(*db, t);
  for (auto _ : state) benchmark::DoNotOptimize(collectIntoTemplate(*db, t));
}
BENCHMARK(BM_SuperCollectIntoTemplate)->Unit(benchmark::kMillisecond);

// Replay of a ten-step template over 142,506 rows: the integrated sum filter, three number
// groups, both grouped filters, the history same-3 over 5,000 draws and same-4 over 30, and
// both inversions; the steps read from the database.
static void BM_SuperReplayTenSteps(benchmark::State& state) {
  test::TestEnv env;
  auto db = benchFilnum(env);
  const FigHistory h = history5000();
  FilterSettings integrated = FilterSettings::initial();
  integrated.boxes[0][0] = "40";
  integrated.boxes[0][1] = "120";
  integrated.ticked[0] = true;
  appendTemplateStep(*db, TemplateStepKind::Integrated, integrated);
  appendSuperFilterStep(*db, SuperFilter::Restraint, SuperFilterParams::of({1, 2}));
  appendSuperFilterStep(*db, SuperFilter::Companion, SuperFilterParams::of({3, 4, 5}));
  appendSuperFilterStep(*db, SuperFilter::KeepNumbers, SuperFilterParams::of({30}));
  appendTemplateStep(*db, TemplateStepKind::InvertAll, integrated);
  appendSuperFilterStep(*db, SuperFilter::GroupedKeep, SuperFilterParams::of({6, 7, 8, 9, 10, 11}, 1, {12}));
  appendSuperFilterStep(*db, SuperFilter::GroupedRestraint, SuperFilterParams::of({13, 14, 15, 16}, 2, {17}));
  SuperFilterParams last30;
  last30.count = 30;
  appendSuperFilterStep(*db, SuperFilter::SameAsHistory4, last30);
  SuperFilterParams all;
  all.count = 5000;
  appendSuperFilterStep(*db, SuperFilter::SameAsHistory3, all);
  appendTemplateStep(*db, TemplateStepKind::InvertLast, integrated);

  ListedDocument listed(CombinationTable::fromTickets("zuhe", allOf30()));
  ReplayInputs inputs;
  inputs.mode = filterMode("GAganMb");
  inputs.history = &h;
  for (auto _ : state) {
    FilterSettings settings = FilterSettings::initial();
    SuperFilterParams p;
    ReplayResult r;
    listed.step([&](CombinationTable& t) {
      r = replayTemplate(*db, t, settings, p, inputs);
      StepResult replayed;
      replayed.ran = r.run > 0;
      return replayed;
    });
    if (r.run != 10) state.SkipWithError(r.summary().toStdString().c_str());
    benchmark::DoNotOptimize(listed.model().rowCount());
    state.PauseTiming();
    listed.resetAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SuperReplayTenSteps)->Unit(benchmark::kMillisecond);
