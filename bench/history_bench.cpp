#include <benchmark/benchmark.h>

#include <QDir>
#include <algorithm>
#include <numeric>
#include <random>

#include "common/Database.h"
#include "common/GbkText.h"
#include "common/Paths.h"
#include "common/Schemas.h"
#include "common/Session.h"
#include "history/FigLoader.h"
#include "history/HistoryCommands.h"
#include "history/HistoryStore.h"
#include "history/HistoryText.h"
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

QStringList historyLines(int draws) {
  std::mt19937 rng(11);
  QStringList lines;
  for (int i = 0; i < draws; ++i) {
    std::vector<int> pool(22);
    std::iota(pool.begin(), pool.end(), 1);
    std::shuffle(pool.begin(), pool.end(), rng);
    DrawNumbers d{pool[0], pool[1], pool[2], pool[3], pool[4]};
    std::sort(d.begin(), d.end());
    lines << formatHistoryLine(2000001 + i, d);
  }
  return lines;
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
    if (!history::wholeRead(s)) state.SkipWithError("read failed");
  }
  state.counters["draws"] = s.fig().intFigCount;
}
BENCHMARK(BM_WholeReadOfHistoryText5000)->Unit(benchmark::kMillisecond);

// A bench profile holding 5,000 stored draws.
static void openWith5000Draws(Session& s) {
  openBenchProfile(s);
  std::vector<Draw> draws;
  for (const QString& line : historyLines(5000)) {
    const ParsedLine p = parseHistoryLine(line);
    draws.push_back({static_cast<qint32>(p.issue), {p.numbers[0], p.numbers[1], p.numbers[2], p.numbers[3], p.numbers[4]}});
  }
  history::replaceHistory(s, draws);
}

// One draw typed into the entry row of a 5,000-draw history: statistics, one transaction, the
// profile's text rewritten.
static void BM_ManualEntryOnto5000(benchmark::State& state) {
  test::TestEnv env;
  Session s;
  openWith5000Draws(s);
  for (auto _ : state) {
    if (history::manualEntry(s, {"03", "07", "08", "09", "21"}) != history::EntryOutcome::Appended)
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
