/*
 * Times the six-number window over the full list of C(30,6) groups: once for opening it, once for
 * answering a filter step. Both benchmarks store the table in the session's database and have the
 * workspace adopt it as the document that the window works on, with the storing done before the
 * timed loop. The first builds a new document and window each round. The second keeps one of each,
 * so every round must end by putting the groups back and flushing them.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <memory>
#include <numeric>

#include "BenchProfile.h"
#include "app/AppContext.h"
#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/StoredTable.h"
#include "engine/generation/Combinations.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/WriteBeside.h"
#include "ui/filter/FilterButtons.h"
#include "ui/sixnum/SixNumberWindow.h"

using namespace velmora;
using namespace velmora::filter;

namespace {

void openSixBenchProfile(Session& session) { bench::openBenchProfile(session, QStringLiteral("bench6")); }
using bench::allSixOf30;

}  // namespace

// The six-number window opened on all 593,775 groups of 30 just listed: the first page listed,
// the amount counted, shown and painted.
static void BM_SixNumberWindowOpensOnAllOf30(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openSixBenchProfile(session);
  CombinationTable table = allSixOf30();
  test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, table); });
  for (auto _ : state) {
    state.PauseTiming();
    // Passed without a move, so `table` still has its rows for the next round.
    FilterDocument* doc = session.workspace()->adopt(table);
    state.ResumeTiming();
    auto window = std::make_unique<SixNumberWindow>(ctx, sixNumberModes()[0], doc);
    window->show();
    // show() alone leaves the painting to the event loop; handling the events here brings it into
    // the measured time.
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window->windowTitle());
    state.PauseTiming();
    // Destroyed while the clock is stopped, so tearing the window down does not count as opening
    // it.
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SixNumberWindowOpensOnAllOf30)->Unit(benchmark::kMillisecond);

// A condition pressed in the open window over all 593,775 groups (首尾差值 5..25, which removes
// some): the step, the list rebuilt, the amount counted, and the write handed to its own
// connection. The write itself is waited for untimed.
static void BM_SixNumberWindowAnswersAStepOnAllOf30(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openSixBenchProfile(session);
  CombinationTable table = allSixOf30();
  test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, table); });
  // The table must be stored before this line, since the move gives its rows away.
  FilterDocument* doc = session.workspace()->adopt(std::move(table));
  SixNumberWindow window(ctx, sixNumberModes()[2], doc);
  window.show();
  QCoreApplication::processEvents();
  window.findChild<QLineEdit*>(QStringLiteral("Text20_0"))->setText(QStringLiteral("5"));
  // Six numbers out of 30 span from 5 (1 to 6) up to 29 (1 and 30 both in), so the lower bound
  // excludes nothing and the upper one excludes spans of 26 to 29.
  window.findChild<QLineEdit*>(QStringLiteral("Text20_1"))->setText(QStringLiteral("25"));
  auto* span = window.findChild<StepOption*>(QStringLiteral("Option7"));
  for (auto _ : state) {
    emit span->run();
    doc->writeInBackground();
    QCoreApplication::processEvents();
    state.PauseTiming();
    if (!doc->flush()) state.SkipWithError("write failed");
    // Without this reset the next round would run the step on a list it had already filtered, and
    // do less work.
    doc->apply([](CombinationTable& t) {
      resetAll(t);
      return StepResult{true, {}, {}};
    });
    // The reset is written out here too, so that its write does not run into the next timed step.
    if (!doc->flush()) state.SkipWithError("write failed");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SixNumberWindowAnswersAStepOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(10);
