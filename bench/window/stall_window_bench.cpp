#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <memory>
#include <numeric>

#include "BenchHistory.h"
#include "BenchProfile.h"
#include "CombinationLists.h"
#include "app/AppContext.h"
#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/StoredTable.h"
#include "engine/generation/Combinations.h"
#include "engine/prize/PrizeCheck.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "ui/filter/FilterButtons.h"
#include "ui/filter/FilterWindow.h"
#include "ui/prize/GAganDj.h"
#include "ui/sixnum/SixNumberWindow.h"

// How long the window's thread goes without handling an event while long work runs, measured
// from outside as the player feels it: a 10 ms heartbeat on the event loop, and the longest gap
// between two beats (the counter "stall_ms"; the time is that of the whole work).

using namespace velmora;
using namespace velmora::filter;

namespace {

void openStallProfile(Session& session) { bench::openBenchProfile(session, QStringLiteral("stall")); }
using bench::allSixOf30;

// The longest gap of the heartbeat while `work` runs, in milliseconds.
double longestStallMs(const std::function<void()>& work) {
  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  QTimer beat;
  beat.setInterval(10);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  clock.start();
  beat.start();
  work();
  longest = std::max(longest, clock.elapsed() - last);
  return double(longest);
}

// Records the longest stall of the rounds as the counter "stall_ms".
struct StallCounter {
  double longest = 0;
  void add(double ms) { longest = std::max(longest, ms); }
  void report(benchmark::State& state) const { state.counters["stall_ms"] = longest; }
};

}  // namespace

// The export of all 142,506 combinations of 30 from the filter window.
static void BM_StallOfTheExportOfAllOf30(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam(), [](const QString&) { return true; }};
  openStallProfile(session);
  CombinationTable table = CombinationTable::fromTickets(QStringLiteral("zuhe"), bench::allOf30());
  writeNewTable(*session.dbFilnum(), table);
  FilterDocument* doc = session.workspace()->adopt(std::move(table));
  FilterWindow window(ctx, *filterMode(QStringLiteral("GAganMb")), doc);
  window.show();
  QCoreApplication::processEvents();
  auto* exportCmd = window.findChild<StepOption*>(QStringLiteral("Option42"));
  StallCounter stall;
  for (auto _ : state) stall.add(longestStallMs([&] { emit exportCmd->run(); }));
  stall.report(state);
}
BENCHMARK(BM_StallOfTheExportOfAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

// A step of the six-number window over all 593,775 groups (首尾差值 5..25), and its close, which
// waits for the write.
static void BM_StallOfASixNumberStepAndCloseOnAllOf30(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openStallProfile(session);
  const CombinationTable table = allSixOf30();
  StallCounter step, close;
  for (auto _ : state) {
    state.PauseTiming();
    // Each round starts from the groups as listed.
    CombinationTable listed = table;
    writeNewTable(*session.dbFilnum(), listed);
    FilterDocument* doc = session.workspace()->adopt(std::move(listed));
    auto window = std::make_unique<SixNumberWindow>(ctx, sixNumberModes()[2], doc);
    window->show();
    QCoreApplication::processEvents();
    window->findChild<QLineEdit*>(QStringLiteral("Text20_0"))->setText(QStringLiteral("5"));
    window->findChild<QLineEdit*>(QStringLiteral("Text20_1"))->setText(QStringLiteral("25"));
    auto* span = window->findChild<StepOption*>(QStringLiteral("Option7"));
    state.ResumeTiming();
    step.add(longestStallMs([&] { emit span->run(); }));
    close.add(longestStallMs([&] { window->accept(); }));
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
  step.report(state);
  state.counters["close_stall_ms"] = close.longest;
}
BENCHMARK(BM_StallOfASixNumberStepAndCloseOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

// The six-number prize check opened on all 593,775 groups as stored (its rows read, checked, the
// window built) and closed, which waits for the hit columns.
static void BM_StallOfTheSixNumberPrizeCheckOnAllOf30(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openStallProfile(session);
  session.setFig(bench::history5000());
  CombinationTable table = allSixOf30();
  writeNewTable(*session.dbFilnum(), table);
  StallCounter stall;
  for (auto _ : state) {
    std::unique_ptr<GAganDj> window;
    stall.add(longestStallMs([&] { window = GAganDj::open(ctx, filter::tableName(filter::TableId::Zuhef)); }));
    if (!window) state.SkipWithError("the check did not open");
    state.PauseTiming();
    window->waitForStoredColumns();
    window.reset();
    state.ResumeTiming();
  }
  stall.report(state);
}
BENCHMARK(BM_StallOfTheSixNumberPrizeCheckOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);
