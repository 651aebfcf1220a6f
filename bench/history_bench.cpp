#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <numeric>
#include <random>

#include "BenchHistory.h"
#include "store/Database.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "app/history/FigLoader.h"
#include "app/history/HistoryCommands.h"
#include "app/history/HistoryStore.h"
#include "app/history/HistoryText.h"
#include "app/AppSettings.h"
#include "app/shell/GameSettings.h"
#include "app/shell/ProfileOpener.h"
#include "app/shell/ProfileStore.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {

// A profile with an empty history database in a fresh data folder.
void openBenchProfile(Session& s) {
  s.setUser(QStringLiteral("bench"));
  s.setPoolSize(22);
  QDir().mkpath(profileDir(s.strUser()));
  s.setUserDb(QDir(profileDir(s.strUser())).filePath("bench.mdb"));
  {
    auto db = Database::create(s.strUserDb());
    templates::createHistorySchema(*db);
  }
  s.setDbUser(Database::open(s.strUserDb()));
  LoadFigArrays(s);
}

QStringList historyLines(int draws, int firstIssue = 2000001) {
  std::mt19937 rng(11);
  QStringList lines;
  for (int i = 0; i < draws; ++i) {
    std::vector<int> pool(22);
    std::iota(pool.begin(), pool.end(), 1);
    std::shuffle(pool.begin(), pool.end(), rng);
    DrawNumbers d{pool[0], pool[1], pool[2], pool[3], pool[4]};
    std::sort(d.begin(), d.end());
    lines << formatHistoryLine(firstIssue + i, d);
  }
  return lines;
}

// The draws of historyLines().
std::vector<Draw> historyDraws(int count, int firstIssue = 2000001) {
  std::vector<Draw> draws;
  for (const QString& line : historyLines(count, firstIssue)) {
    const ParsedLine p = parseHistoryLine(line);
    draws.push_back({static_cast<qint32>(p.issue), {p.numbers[0], p.numbers[1], p.numbers[2], p.numbers[3], p.numbers[4]}});
  }
  return draws;
}

}  // namespace

// The whole read of a 5,000-draw history text, as the command runs it once the player has
// answered its question and chosen the file: read and parse the GBK file, compute every
// statistic, store fig, Ylqs and Gailv in one transaction, rewrite the profile's text.
static void BM_WholeReadOfHistoryText5000(benchmark::State& state) {
  test::TestEnv env;
  Session s;
  openBenchProfile(s);
  QDir().mkpath(historyTextFolder());
  const QString path = QDir(historyTextFolder()).filePath("bench.txt");
  writeGbkLines(path, historyLines(5000));
  for (auto _ : state) {
    test::ScriptedPrompter prompts;
    prompts.expectMessage(QString()).expectOpenFile(path);
    if (!history::wholeRead(test::scriptedSeam(), s)) state.SkipWithError("read failed");
  }
  state.counters["draws"] = s.fig().intFigCount;
}
BENCHMARK(BM_WholeReadOfHistoryText5000)->Unit(benchmark::kMillisecond);

// A bench profile holding 5,000 stored draws.
static void openWith5000Draws(Session& s) {
  openBenchProfile(s);
  history::replaceHistory(s, historyDraws(5000));
}

// One draw typed into the entry row of a 5,000-draw history: statistics, one transaction, the
// profile's text rewritten.
static void BM_ManualEntryOnto5000(benchmark::State& state) {
  test::TestEnv env;
  Session s;
  openWith5000Draws(s);
  for (auto _ : state) {
    if (history::manualEntry(test::scriptedSeam(), s, {"03", "07", "08", "09", "21"}) != history::EntryOutcome::Appended)
      state.SkipWithError("entry failed");
    state.PauseTiming();
    history::deleteLastDraw(s);
    state.ResumeTiming();
  }
  state.counters["draws"] = s.fig().intFigCount;
}
BENCHMARK(BM_ManualEntryOnto5000)->Unit(benchmark::kMillisecond);

// Loading the in-memory history of 5,000 draws with their statistics.
static void BM_LoadFigArrays5000(benchmark::State& state) {
  test::TestEnv env;
  Session s;
  openWith5000Draws(s);
  for (auto _ : state) {
    if (!LoadFigArrays(s)) state.SkipWithError("load failed");
  }
  state.counters["draws"] = s.fig().intFigCount;
}
BENCHMARK(BM_LoadFigArrays5000)->Unit(benchmark::kMillisecond);

// The game changed in the run (22 and 25 numbers in turn) over the most draws a history can
// hold: every statistic worked out again in memory and the stored copy rewritten in one
// transaction on the history's store worker.
static void BM_GameChangeOver32767Draws(benchmark::State& state) {
  test::TestEnv env;
  Session s;
  if (!bench::enterProfileWithHistory(s, QStringLiteral("bench"), 22, historyDraws(kMaxDraws, 1000001)))
    state.SkipWithError("the profile was not made");
  AppSettings settings;
  for (auto _ : state) game::setPoolSize(settings, s, s.intBitnum() == 22 ? 25 : 22);
  state.counters["draws"] = s.fig().intFigCount;
}
BENCHMARK(BM_GameChangeOver32767Draws)->Unit(benchmark::kMillisecond);

// Opening a profile that holds the most draws a history can hold: the quick check of its
// databases, the in-memory history and the comparison of its history text with the stored draws.
static void BM_OpenProfileWith32767Draws(benchmark::State& state) {
  test::TestEnv env;
  Session s;
  if (!bench::enterProfileWithHistory(s, QStringLiteral("bench"), 22, historyDraws(kMaxDraws, 1000001)))
    state.SkipWithError("the profile was not made");
  for (auto _ : state) {
    s.closeProfile();
    if (!openProfileDatabases(test::scriptedSeam(), s)) state.SkipWithError("open failed");
  }
  state.counters["draws"] = s.fig().intFigCount;
  // The quick check of the history database alone, the part that reads every page.
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < 5; ++i) s.dbUser()->quickCheck();
  state.counters["quick_check_ms"] = timer.nsecsElapsed() / 5e6;
}
BENCHMARK(BM_OpenProfileWith32767Draws)->Unit(benchmark::kMillisecond);
