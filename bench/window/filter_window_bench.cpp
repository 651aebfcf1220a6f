#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <memory>

#include "BenchHistory.h"
#include "BenchProfile.h"
#include "CombinationLists.h"
#include "app/AppContext.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "ui/filter/FilterWindow.h"
#include "engine/filter/StoredTable.h"
#include "ui/filter/ConditionRegister.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/WriteBeside.h"

using namespace velmora;
using namespace velmora::filter;

namespace {

void openBenchProfile(Session& session) { bench::openBenchProfile(session, QStringLiteral("bench")); }

}  // namespace

// The filter window opened on all 142,506 combinations of 30 just listed: the list built, the
// caption counted, every condition's boxes filled from a 5,000-draw history, shown and painted.
static void BM_FilterWindowOpensOnAllOf30With5000Draws(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openBenchProfile(session);
  session.setFig(bench::history5000());
  CombinationTable table = CombinationTable::fromTickets(QStringLiteral("zuhe"), bench::allOf30());
  test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, table); });
  for (auto _ : state) {
    state.PauseTiming();
    FilterDocument* doc = session.workspace()->adopt(table);
    state.ResumeTiming();
    auto window = std::make_unique<FilterWindow>(ctx, *filterMode(QStringLiteral("GAganMb")), doc);
    window->show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window->windowTitle());
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FilterWindowOpensOnAllOf30With5000Draws)->Unit(benchmark::kMillisecond);

// A step in the open window over all 142,506 combinations that changes every row (各位数和 with
// one position left out in turn): the step, the list rebuilt, the caption counted, and the write
// handed to its own connection. The write itself is waited for untimed.
static void BM_FilterWindowAnswersAStepOnAllOf30(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openBenchProfile(session);
  CombinationTable table = CombinationTable::fromTickets(QStringLiteral("zuhe"), bench::allOf30());
  test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, table); });
  FilterDocument* doc = session.workspace()->adopt(std::move(table));
  FilterWindow window(ctx, *filterMode(QStringLiteral("GAganMb")), doc);
  window.show();
  QCoreApplication::processEvents();
  auto* conditions = window.findChild<ConditionRegister*>();
  window.findChild<QLineEdit*>(QStringLiteral("Text2_0"))->setText(QStringLiteral("0"));
  window.findChild<QLineEdit*>(QStringLiteral("Text2_1"))->setText(QStringLiteral("200"));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int p = 1; p <= 5; ++p)
      window.findChild<QCheckBox*>(QStringLiteral("ChkBt_%1").arg(p))->setChecked(p != 1 + round % 5);
    ++round;
    state.ResumeTiming();
    emit conditions->conditionRequested(0);
    doc->writeInBackground();
    QCoreApplication::processEvents();
    state.PauseTiming();
    if (!doc->flush()) state.SkipWithError("write failed");
    doc->apply([](CombinationTable& t) {
      resetAll(t);
      return StepResult{true, {}, {}};
    });
    if (!doc->flush()) state.SkipWithError("write failed");
    state.ResumeTiming();
  }
}
// A fixed count: each round also waits, untimed, for two whole writes of every row.
BENCHMARK(BM_FilterWindowAnswersAStepOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(10);
