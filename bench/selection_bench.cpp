#include <benchmark/benchmark.h>

#include "app/AppSettings.h"
#include "app/Session.h"
#include "app/selection/SelectionController.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

using namespace velmora;

// One simulation tick with every number of a 30-number game chosen and 15 balls per draw: the
// heaviest tick the window can ask for, run every 10 ms.
static void BM_SimulationTick(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  session.setPoolSize(30);
  session.setUser("bench");
  AppSettings settings;
  SelectionController c(session, test::scriptedSeam(), settings);
  c.initForWindow();
  c.simulation().seedRandom(1);
  c.picking().selectAll();
  c.simulation().chooseBallCount(15);
  c.simulation().comSta();
  c.sim().lngStopCount = qint64(1) << 40;  // never ends: no question in a benchmark
  for (auto _ : state) {
    c.simulation().tick();
    // The window takes what changed after each tick; do the same.
    c.ui().takeChanged();
    benchmark::DoNotOptimize(c.ui().takeChartOps().size());
  }
}
BENCHMARK(BM_SimulationTick);
