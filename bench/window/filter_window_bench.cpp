#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <memory>

#include "BenchHistory.h"
#include "CombinationLists.h"
#include "app/AppContext.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "ui/filter/FilterWindow.h"
#include "engine/filter/StoredTable.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

using namespace velmora;
using namespace velmora::filter;

// The filter window opened on all 142,506 combinations of 30 just listed: the list built, the
// caption counted, every condition's boxes filled from a 5,000-draw history, shown and painted.
static void BM_FilterWindowOpensOnAllOf30With5000Draws(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  session.setUser(QStringLiteral("bench"));
  session.setPoolSize(30);
  QDir().mkpath(profileDir(session.strUser()));
  auto db = Database::create(profileDir(session.strUser()) + "/" + templates::kFilnum);
  templates::createFilnumSchema(*db);
  session.setDbFilnum(std::move(db));
  session.setFig(bench::history5000());
  CombinationTable table = CombinationTable::fromTickets(QStringLiteral("zuhe"), bench::allOf30());
  writeNewTable(*session.dbFilnum(), table);
  for (auto _ : state) {
    state.PauseTiming();
    CombinationTable copy = table;
    state.ResumeTiming();
    auto window = std::make_unique<FilterWindow>(ctx, *filterMode(QStringLiteral("GAganMb")), std::move(copy));
    window->show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window->windowTitle());
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FilterWindowOpensOnAllOf30With5000Draws)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  test::setApplicationNames();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
