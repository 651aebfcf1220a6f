#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <numeric>

#include "BenchHistory.h"
#include "BenchProfile.h"
#include "CombinationLists.h"
#include "app/AppContext.h"
#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/filter/FilterController.h"
#include "app/history/FigLoader.h"
#include "app/history/HistoryCommands.h"
#include "app/history/HistoryText.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "app/shell/ProfileOpener.h"
#include "engine/filter/Conditions.h"
#include "store/GbkText.h"
#include "store/Schemas.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/StoredTable.h"
#include "engine/generation/Combinations.h"
#include "engine/prize/PrizeCheck.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "ui/analysis/FrmGs.h"
#include "app/selection/SelectionController.h"
#include "app/selection/ListingCommand.h"
#include "support/Timing.h"
#include "support/UiHelpers.h"
#include "support/WriteBeside.h"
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
double longestStallMs(const std::function<void()>& work) { return double(test::longestGapMs(work)); }

// Records the longest stall of the rounds as the counter "stall_ms".
struct StallCounter {
  double longest = 0;
  void add(double ms) { longest = std::max(longest, ms); }
  void report(benchmark::State& state) const { state.counters["stall_ms"] = longest; }
};

// Rounds of a step of the six-number window over all 593,775 groups, each from the groups as
// listed, and the close after it, which waits for the write: `prepare` fills the window's boxes
// and returns the step's command. The longest stalls go into "stall_ms" and "close_stall_ms".
void stallsOfASixNumberStepAndClose(benchmark::State& state,
                                    const std::function<StepOption*(SixNumberWindow&)>& prepare) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openStallProfile(session);
  const CombinationTable table = allSixOf30();
  StallCounter step, close;
  for (auto _ : state) {
    state.PauseTiming();
    CombinationTable listed = table;
    test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, listed); });
    FilterDocument* doc = session.workspace()->adopt(std::move(listed));
    auto window = std::make_unique<SixNumberWindow>(ctx, sixNumberModes()[2], doc);
    window->show();
    QCoreApplication::processEvents();
    StepOption* command = prepare(*window);
    state.ResumeTiming();
    step.add(longestStallMs([&] { emit command->run(); }));
    if (doc->table().remainingCount() == table.rowCount()) state.SkipWithError("nothing was filtered");
    close.add(longestStallMs([&] { window->accept(); }));
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
  step.report(state);
  state.counters["close_stall_ms"] = close.longest;
}

}  // namespace

// The export of all 142,506 combinations of 30 from the filter window.
static void BM_StallOfTheExportOfAllOf30(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam(), [](const QString&) { return true; }};
  openStallProfile(session);
  CombinationTable table = CombinationTable::fromTickets(QStringLiteral("zuhe"), bench::allOf30());
  test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, table); });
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
  stallsOfASixNumberStepAndClose(state, [](SixNumberWindow& window) {
    window.findChild<QLineEdit*>(QStringLiteral("Text20_0"))->setText(QStringLiteral("5"));
    window.findChild<QLineEdit*>(QStringLiteral("Text20_1"))->setText(QStringLiteral("25"));
    return window.findChild<StepOption*>(QStringLiteral("Option7"));
  });
}
BENCHMARK(BM_StallOfASixNumberStepAndCloseOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

// The six-number prize check opened on all 593,775 groups as stored (its rows read, checked, the
// window built) and closed, which waits for the hit columns; `besideDocument`: with the groups' document
// open, as after the six-number window.
static void sixNumberPrizeCheckStall(benchmark::State& state, bool besideDocument) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openStallProfile(session);
  session.setFig(bench::history5000());
  CombinationTable table = allSixOf30();
  test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, table); });
  if (besideDocument) session.workspace()->adopt(std::move(table));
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

static void BM_StallOfTheSixNumberPrizeCheckOnAllOf30(benchmark::State& state) {
  sixNumberPrizeCheckStall(state, false);
}
BENCHMARK(BM_StallOfTheSixNumberPrizeCheckOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

// Entering a profile that holds the most draws a history can hold (32,767): its databases opened
// and checked, the in-memory history read and the history text compared with the stored draws.
static void BM_StallOfEnteringAProfileWith32767Draws(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  if (!bench::enterProfileWithHistory(session, QStringLiteral("stall"), 30, bench::drawsOf(bench::historyOf(kMaxDraws))))
    state.SkipWithError("the profile was not made");
  StallCounter stall;
  for (auto _ : state) {
    state.PauseTiming();
    session.closeProfile();
    state.ResumeTiming();
    bool opened = false;
    stall.add(longestStallMs([&] { opened = openProfileDatabases(test::scriptedSeam(), session); }));
    if (!opened || session.fig().intFigCount != kMaxDraws) state.SkipWithError("the profile did not open whole");
  }
  stall.report(state);
}
BENCHMARK(BM_StallOfEnteringAProfileWith32767Draws)->Unit(benchmark::kMillisecond)->Iterations(3);
// The whole read of a history text of the most draws a history holds (32,767), once the player
// has answered the question and chosen the file: the text read, every statistic computed, fig,
// Ylqs and Gailv rewritten, the profile's text written anew.
static void BM_StallOfTheHistoryImportOf32767(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  openStallProfile(session);
  session.setUserDb(QDir(profileDir(session.strUser())).filePath(QStringLiteral("stall.mdb")));
  {
    auto db = Database::create(session.strUserDb());
    templates::createHistorySchema(*db);
  }
  session.setDbUser(Database::open(session.strUserDb()));
  LoadFigArrays(session);
  const FigHistory draws = bench::historyOf(kMaxDraws);
  QStringList lines;
  for (int r = 1; r <= draws.intFigCount; ++r) {
    const auto& row = draws.lngFig[r];
    lines << formatHistoryLine(row[0], {row[1], row[2], row[3], row[4], row[5]});
  }
  QDir().mkpath(historyTextFolder());
  const QString path = QDir(historyTextFolder()).filePath(QStringLiteral("stall.txt"));
  writeGbkLines(path, lines);
  StallCounter stall;
  for (auto _ : state) {
    test::ScriptedPrompter prompts;
    prompts.expectMessage(QString()).expectOpenFile(path);
    bool read = false;
    stall.add(longestStallMs([&] { read = history::wholeRead(test::scriptedSeam(), session); }));
    if (!read || session.fig().intFigCount != kMaxDraws) state.SkipWithError("the read failed");
  }
  stall.report(state);
}
BENCHMARK(BM_StallOfTheHistoryImportOf32767)->Unit(benchmark::kMillisecond)->Iterations(3);

// The integrated filter of the six-number window with all 19 conditions ticked over all 593,775
// groups, and the close after it, which waits for the write.
static void BM_StallOfTheSixNumberIntegratedFilterAndCloseOnAllOf30(benchmark::State& state) {
  stallsOfASixNumberStepAndClose(state, [](SixNumberWindow& window) {
    for (int k = 0; k < kSixConditionCount; ++k)
      window.findChild<QCheckBox*>(QStringLiteral("Check1_%1").arg(k))->setChecked(true);
    // The sum of the six numbers within 60..130; every other condition as the window opens.
    const QString sumBoxes = sixNumberConditions()[0].boxes;
    window.findChild<QLineEdit*>(sumBoxes + QStringLiteral("_0"))->setText(QStringLiteral("60"));
    window.findChild<QLineEdit*>(sumBoxes + QStringLiteral("_1"))->setText(QStringLiteral("130"));
    return window.findChild<StepOption*>(QStringLiteral("Option29"));
  });
}
BENCHMARK(BM_StallOfTheSixNumberIntegratedFilterAndCloseOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_StallOfTheSixNumberPrizeCheckBesideItsDocumentOnAllOf30(benchmark::State& state) {
  sixNumberPrizeCheckStall(state, true);
}
BENCHMARK(BM_StallOfTheSixNumberPrizeCheckBesideItsDocumentOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

// A template step recorded in the six-number window while the state of all 593,775 groups is
// being written (a step that changed every group, handed to the store worker): the step waits its
// turn behind that write.
static void BM_StallOfATemplateStepWhileASixNumberStateIsWritten(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openStallProfile(session);
  const CombinationTable table = allSixOf30();
  StallCounter stall;
  for (auto _ : state) {
    state.PauseTiming();
    CombinationTable listed = table;
    test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, listed); });
    FilterDocument* doc = session.workspace()->adopt(std::move(listed));
    FilterController controller(ctx, sixNumberModes()[2], doc);
    controller.runWholeList(&invertAll);
    doc->writeInBackground();
    state.ResumeTiming();
    std::optional<int> steps;
    stall.add(longestStallMs([&] { steps = controller.recordStep(TemplateStepKind::InvertAll, FilterSettings::initial()); }));
    if (!steps) state.SkipWithError("the step was not recorded");
    state.PauseTiming();
    if (!doc->flush()) state.SkipWithError("the state was not written");
    state.ResumeTiming();
  }
  stall.report(state);
}
BENCHMARK(BM_StallOfATemplateStepWhileASixNumberStateIsWritten)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// Takes every other row out (`batch` 0), then turns every row over (`batch` 1): each batch changes
// a column of the whole table, as a wide step does.
StepResult turnRows(CombinationTable& t, int batch) {
  for (size_t r = 0; r < t.unslt.size(); ++r) t.unslt[r] = batch == 0 ? quint8(r % 2) : quint8(1 - t.unslt[r]);
  return {true, QString(), QString()};
}

// A filter window over `table` closed while its first batch of steps is being written and a second
// batch is not handed over yet: the close writes the rest. `open` makes the window on the document.
void stallOfACloseWithAnUnwrittenBatch(benchmark::State& state, const CombinationTable& table,
                                       const std::function<std::unique_ptr<QDialog>(AppContext&, FilterDocument*)>& open) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openStallProfile(session);
  StallCounter stall;
  for (auto _ : state) {
    state.PauseTiming();
    CombinationTable listed = table;
    test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, listed); });
    FilterDocument* doc = session.workspace()->adopt(std::move(listed));
    std::unique_ptr<QDialog> window = open(ctx, doc);
    window->show();
    QCoreApplication::processEvents();
    doc->apply([](CombinationTable& t) { return turnRows(t, 0); });
    doc->writeInBackground();
    doc->apply([](CombinationTable& t) { return turnRows(t, 1); });
    state.ResumeTiming();
    stall.add(longestStallMs([&] { window->accept(); }));
    if (doc->pending()) state.SkipWithError("the close left steps unwritten");
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
  stall.report(state);
}

// A prize check of `table` closed as soon as it is open: the close waits for the prize columns.
void stallOfAPrizeCheckClosedAtOnce(benchmark::State& state, CombinationTable table) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openStallProfile(session);
  session.setFig(bench::history5000());
  const QString name = table.name();
  test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, table); });
  StallCounter stall;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<GAganDj> window = GAganDj::open(ctx, name);
    if (!window) {
      state.SkipWithError("the check did not open");
      break;
    }
    window->show();
    state.ResumeTiming();
    stall.add(longestStallMs([&] { window->accept(); }));
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
  stall.report(state);
}

}  // namespace

// The five-number filter window on all 142,506 combinations of 30, closed with a second batch of
// steps unwritten.
static void BM_StallOfACloseWithAnUnwrittenBatchOnAllOf30(benchmark::State& state) {
  stallOfACloseWithAnUnwrittenBatch(state, CombinationTable::fromTickets(QStringLiteral("zuhe"), bench::allOf30()),
                                    [](AppContext& ctx, FilterDocument* doc) {
                                      return std::make_unique<FilterWindow>(ctx, *filterMode(QStringLiteral("GAganMb")), doc);
                                    });
}
BENCHMARK(BM_StallOfACloseWithAnUnwrittenBatchOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same in the six-number window on all 593,775 groups.
static void BM_StallOfASixNumberCloseWithAnUnwrittenBatchOnAllOf30(benchmark::State& state) {
  stallOfACloseWithAnUnwrittenBatch(state, allSixOf30(), [](AppContext& ctx, FilterDocument* doc) {
    return std::make_unique<SixNumberWindow>(ctx, sixNumberModes()[2], doc);
  });
}
BENCHMARK(BM_StallOfASixNumberCloseWithAnUnwrittenBatchOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_StallOfAPrizeCheckClosedAtOnceOnAllOf30(benchmark::State& state) {
  stallOfAPrizeCheckClosedAtOnce(state, CombinationTable::fromTickets(QStringLiteral("zuhe"), bench::allOf30()));
}
BENCHMARK(BM_StallOfAPrizeCheckClosedAtOnceOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_StallOfASixNumberPrizeCheckClosedAtOnceOnAllOf30(benchmark::State& state) {
  stallOfAPrizeCheckClosedAtOnce(state, allSixOf30());
}
BENCHMARK(BM_StallOfASixNumberPrizeCheckClosedAtOnceOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

// The profile closed while the document of all 593,775 groups holds a batch of steps unwritten
// and a prize check of all 142,506 combinations of 30 writes its columns: the close writes both.
static void BM_StallOfAProfileCloseWithUnwrittenWork(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  const FigHistory history = bench::history5000();
  const CombinationTable six = allSixOf30();
  const CombinationTable five = CombinationTable::fromTickets(QStringLiteral("zuhe"), bench::allOf30());
  StallCounter stall;
  for (auto _ : state) {
    state.PauseTiming();
    openStallProfile(session);
    session.setFig(history);
    CombinationTable groups = six, rows = five;
    test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, groups); });
    test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, rows); });
    FilterDocument* doc = session.workspace()->adopt(std::move(groups));
    doc->apply([](CombinationTable& t) { return turnRows(t, 0); });
    std::unique_ptr<GAganDj> check = GAganDj::open(ctx, QStringLiteral("zuhe"));
    if (!check) {
      state.SkipWithError("the check did not open");
      break;
    }
    state.ResumeTiming();
    QStringList lost;
    stall.add(longestStallMs([&] { lost = session.closeProfile(); }));
    if (!lost.isEmpty()) state.SkipWithError("the close lost steps");
    state.PauseTiming();
    check.reset();
    state.ResumeTiming();
  }
  stall.report(state);
}
BENCHMARK(BM_StallOfAProfileCloseWithUnwrittenWork)->Unit(benchmark::kMillisecond)->Iterations(3);

// The listing of every five of 30 numbers from the selection, as the main window runs it: the
// rows made and written beside the window, then the filter window opened on them (closed at once).
static void BM_StallOfTheListingOfAllOf30(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openStallProfile(session);
  session.setFig(bench::history5000());
  SelectionController selection{session, test::scriptedSeam(), ctx.settings};
  ListingCommand listing(
      ctx, selection,
      [&ctx](const FilterMode& mode, std::optional<CombinationTable> table, QWidget* parent) {
        openFilterWindow(ctx, mode, std::move(table), parent);
      },
      nullptr);
  ListingRequest every;
  every.kind = ListingRequest::Kind::Combinations;
  for (int n = 1; n <= 30; ++n) every.numbers.push_back(n);
  every.listingSize = 30;
  StallCounter stall;
  for (auto _ : state) {
    const auto closing = test::whenShown<FilterWindow>([] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<FilterWindow*>(w); window && window->isVisible()) window->reject();
    });
    stall.add(longestStallMs([&] { listing.list(every); }));
  }
  stall.report(state);
}
BENCHMARK(BM_StallOfTheListingOfAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

// "跳变统计" of the history analysis window over the most draws a history holds (32,767).
static void BM_StallOfTheJumpMatrixOn32767Draws(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  session.setPoolSize(30);
  session.setFig(bench::historyOf(kMaxDraws));
  SelectionController selection{session, test::scriptedSeam(), ctx.settings};
  StallCounter stall;
  for (auto _ : state) {
    stall.add(longestStallMs([&] {
      FrmGs window(ctx, selection, 1);
      window.show();
      QCoreApplication::processEvents();
    }));
  }
  stall.report(state);
}
BENCHMARK(BM_StallOfTheJumpMatrixOn32767Draws)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// A recall of `table`, held by its document, after a write of another table of the file (a template
// step, a setting, a prize check's columns): the file's counter moved, so the recall compares the
// whole table with what the document holds.
void stallOfARecallAfterAnotherWrite(benchmark::State& state, CombinationTable table, const FilterMode& mode) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openStallProfile(session);
  test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, table); });
  session.workspace()->adopt(std::move(table));
  StallCounter stall;
  for (auto _ : state) {
    state.PauseTiming();
    test::writeBeside(*session.dbFilnum(), [](Database& writer) {
      writer.exec("CREATE TABLE IF NOT EXISTS notes (t TEXT); INSERT INTO notes VALUES ('x')");
    });
    state.ResumeTiming();
    stall.add(longestStallMs([&] {
      if (!openModeDocument(ctx, mode, std::nullopt)) state.SkipWithError("the recall opened nothing");
    }));
  }
  stall.report(state);
}

}  // namespace

static void BM_StallOfARecallAfterAnotherWriteOnAllOf30(benchmark::State& state) {
  stallOfARecallAfterAnotherWrite(state, CombinationTable::fromTickets(QStringLiteral("zuhe"), bench::allOf30()),
                                  *filterMode(QStringLiteral("GAganMb")));
}
BENCHMARK(BM_StallOfARecallAfterAnotherWriteOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_StallOfARecallAfterAnotherWriteOnAllSixOf30(benchmark::State& state) {
  stallOfARecallAfterAnotherWrite(state, allSixOf30(), sixNumberModes()[2]);
}
BENCHMARK(BM_StallOfARecallAfterAnotherWriteOnAllSixOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// Closes the first filter window that paints and keeps when that was: the moment the player sees it.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) { qApp->installEventFilter(this); }
  qint64 shownMs() const { return shownMs_; }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || shownMs_ >= 0 || !watched->isWidgetType()) return false;
    if (auto* window = qobject_cast<FilterWindow*>(static_cast<QWidget*>(watched)->window())) {
      shownMs_ = clock_.elapsed();
      QMetaObject::invokeMethod(window, &QDialog::reject, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  const QElapsedTimer& clock_;
  qint64 shownMs_ = -1;
};

}  // namespace

// A recall of all 142,506 combinations of 30 that their document holds (nothing written since, so
// nothing to read): the filter window opened, its conditions filled from 5,000 draws, and shown.
// "shown_ms": from the click to the window's first paint, the longest of the rounds.
static void BM_StallOfARecallOfAHeldTableOnAllOf30(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  openStallProfile(session);
  session.setFig(bench::history5000());
  CombinationTable table = CombinationTable::fromTickets(QStringLiteral("zuhe"), bench::allOf30());
  test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, table); });
  session.workspace()->adopt(std::move(table));
  const FilterMode& mode = *filterMode(QStringLiteral("GAganMb"));
  // The window opened once untimed: where the player clicks, the program has shown its windows
  // already (its style made, its fonts loaded).
  const auto recall = [&] {
    QElapsedTimer clock;
    FirstPaint painted(clock);
    clock.start();
    const double stallMs = longestStallMs([&] { openFilterWindow(ctx, mode, std::nullopt, nullptr); });
    return std::pair{stallMs, painted.shownMs()};
  };
  recall();
  StallCounter stall;
  qint64 shown = 0;
  for (auto _ : state) {
    const auto [stallMs, shownMs] = recall();
    if (shownMs < 0) state.SkipWithError("the window did not show");
    stall.add(stallMs);
    shown = std::max(shown, shownMs);
  }
  stall.report(state);
  state.counters["shown_ms"] = double(shown);
}
BENCHMARK(BM_StallOfARecallOfAHeldTableOnAllOf30)->Unit(benchmark::kMillisecond)->Iterations(10);
