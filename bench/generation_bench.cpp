#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <sqlite3.h>

#include "store/Database.h"
#include "app/ProfileTemplates.h"
#include "app/filter/CombinationListModel.h"
#include "app/workspace/FilterDocument.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/StoredTable.h"
#include "store/Schemas.h"
#include "store/Paths.h"
#include "engine/generation/Combinations.h"
#include "engine/generation/Wheels.h"
#include "support/TestEnv.h"

using namespace velmora;

// All C(30,5) = 142,506 five-number rows written into a combination table of "filnum.mdb".
static void BM_BulkInsertAllCombinations(benchmark::State& state) {
  test::TestEnv env;
  templates::ensureTemplates();
  auto db = Database::open(env.dataDir() + "/" + templates::kFilnum);
  const QStringList cols = {"idx", "fig1", "fig2", "fig3", "fig4", "fig5"};
  for (auto _ : state) {
    Transaction tx(*db);
    recreateCombinationTable(*db, "zuhe");
    BulkInserter ins(*db, "zuhe", cols);
    qint64 idx = 0;
    for (int a = 1; a <= 26; ++a)
      for (int b = a + 1; b <= 27; ++b)
        for (int c = b + 1; c <= 28; ++c)
          for (int d = c + 1; d <= 29; ++d)
            for (int e = d + 1; e <= 30; ++e) ins.add({++idx, a, b, c, d, e});
    ins.finish();
    tx.commit();
    benchmark::DoNotOptimize(idx);
  }
  state.SetItemsProcessed(state.iterations() * 142506);
}
BENCHMARK(BM_BulkInsertAllCombinations)->Unit(benchmark::kMillisecond);

static std::vector<int> allThirty() {
  std::vector<int> v;
  for (int x = 1; x <= 30; ++x) v.push_back(x);
  return v;
}

// Generation alone: every five-number choice of 30 numbers into a packed ticket list.
static void BM_GenerateAllCombinations(benchmark::State& state) {
  const std::vector<int> numbers = allThirty();
  for (auto _ : state) {
    Generated g = listCombinations(numbers, 30);
    benchmark::DoNotOptimize(g.tickets.numbers.data());
  }
  state.SetItemsProcessed(state.iterations() * 142506);
}
BENCHMARK(BM_GenerateAllCombinations)->Unit(benchmark::kMillisecond);

// Banker-drag with one banker and 29 drags: C(29,4) = 23,751 rows, each with a banker put in.
static void BM_GenerateBankerDrag(benchmark::State& state) {
  std::vector<int> drags = allThirty();
  drags.erase(drags.begin() + 14);
  const std::vector<int> bankers = {15};
  for (auto _ : state) {
    Generated g = BuildDantuo(bankers, drags, 30);
    benchmark::DoNotOptimize(g.tickets.numbers.data());
  }
  state.SetItemsProcessed(state.iterations() * 23751);
}
BENCHMARK(BM_GenerateBankerDrag)->Unit(benchmark::kMillisecond);

// The six-number listing's generation: C(30,6) = 593,775 groups.
static void BM_GenerateAllSixNumberGroups(benchmark::State& state) {
  const std::vector<int> numbers = allThirty();
  for (auto _ : state) {
    Generated g = listCombinations(numbers, 30, 6);
    benchmark::DoNotOptimize(g.tickets.numbers.data());
  }
  state.SetItemsProcessed(state.iterations() * 593775);
}
BENCHMARK(BM_GenerateAllSixNumberGroups)->Unit(benchmark::kMillisecond);

// The largest shipped five-number wheel (30 numbers, 中5保4): file opened, rows read, checked and mapped.
static void BM_ExpandLargestSuperWheel(benchmark::State& state) {
  const std::vector<int> numbers = allThirty();
  std::size_t rows = 0;
  for (auto _ : state) {
    Generated g = expandWheel(WheelKind::Super, "54", numbers, {}, 30, shippedDataDir());
    rows = g.tickets.size();
    benchmark::DoNotOptimize(g.tickets.numbers.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows));
}
BENCHMARK(BM_ExpandLargestSuperWheel)->Unit(benchmark::kMillisecond);

// What a listing of every five (six) of 30 numbers costs before its window shows, as the program
// does it: the rows generated, written into their table in one transaction, held by a filter
// document and the first page listed. The rows go through a connection as the store worker's is,
// used by its own thread alone.
static void generateStoreAndListFirstPage(benchmark::State& state, int width, const QString& table) {
  test::TestEnv env;
  const QString path = env.root() + "/filnum.mdb";
  templates::createFilnumSchema(*Database::create(path));
  auto db = Database::open(path, Database::Mode::ReadWrite, nullptr, Database::Threads::OneThread);
  const std::vector<int> numbers = allThirty();
  for (auto _ : state) {
    filter::CombinationTable t = filter::CombinationTable::fromTickets(table, listCombinations(numbers, 30, width).tickets);
    filter::writeNewTable(*db, t);
    filter::FilterDocument doc(*db, std::move(t));
    filter::CombinationListModel model(&doc);
    model.showPage(0);
    benchmark::DoNotOptimize(model.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * (width == 5 ? 142506 : 593775));
}

// SQLite's own cost of storing such a listing, the floor the listings are held to (within 1.25×):
// the same table made anew and filled in one transaction through SQLite's C interface alone, by the
// same prepared insert of 100 rows bound straight from the numbers, with the program's pragmas.
static void bareInsertFloor(benchmark::State& state, int width, const char* table) {
  test::TestEnv env;
  sqlite3* db = nullptr;
  const QByteArray path = QFile::encodeName(env.root() + "/floor.db");
  if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open");
    return;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  for (const char* pragma : {"PRAGMA foreign_keys=OFF", "PRAGMA trusted_schema=OFF", "PRAGMA journal_mode=DELETE",
                             "PRAGMA synchronous=NORMAL", "PRAGMA temp_store=MEMORY", "PRAGMA cache_size=-32768"})
    sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
  QStringList defs;
  for (const QString& c : combinationColumns(width)) defs << quoteIdentifier(c) + " " + combinationColumnType(c);
  const std::string create = QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(", ")).toStdString();
  const std::string drop = std::string("DROP TABLE IF EXISTS ") + table;
  const int values = width + 1;
  const QStringList names = combinationColumns(width).mid(0, values);
  QString one = "(" + QString("?,").repeated(values);
  one.chop(1);
  one += ")";
  const auto insertOf = [&](int rows) {
    QStringList all;
    for (int i = 0; i < rows; ++i) all << one;
    const std::string sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, names.join(','), all.join(',')).toStdString();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    return st;
  };
  const TicketList tickets = listCombinations(allThirty(), 30, width).tickets;
  const size_t n = tickets.size();
  // Binds rows from..from+count and writes them.
  const auto write = [&](sqlite3_stmt* st, size_t from, size_t count) {
    int at = 1;
    for (size_t k = from; k < from + count; ++k) {
      sqlite3_bind_int64(st, at++, static_cast<sqlite3_int64>(k + 1));
      for (int p = 0; p < width; ++p) sqlite3_bind_int64(st, at++, tickets.row(k)[p]);
    }
    if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("insert failed");
    sqlite3_reset(st);
  };
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* full = insertOf(100);
    size_t r = 0;
    for (; r + 100 <= n; r += 100) write(full, r, 100);
    sqlite3_finalize(full);
    if (r < n) {
      sqlite3_stmt* rest = insertOf(static_cast<int>(n - r));
      write(rest, r, n - r);
      sqlite3_finalize(rest);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit failed");
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tickets.size()));
}

static void BM_FloorBareInsertOfAllCombinations(benchmark::State& state) { bareInsertFloor(state, 5, "zuhe"); }
BENCHMARK(BM_FloorBareInsertOfAllCombinations)->Unit(benchmark::kMillisecond);

static void BM_GenerateStoreAndListFirstPage(benchmark::State& state) {
  generateStoreAndListFirstPage(state, 5, QStringLiteral("zuhe"));
}
BENCHMARK(BM_GenerateStoreAndListFirstPage)->Unit(benchmark::kMillisecond);

static void BM_FloorBareInsertOfAllSixNumberGroups(benchmark::State& state) { bareInsertFloor(state, 6, "zuhef"); }
BENCHMARK(BM_FloorBareInsertOfAllSixNumberGroups)->Unit(benchmark::kMillisecond);

static void BM_SixGenerateStoreAndListFirstPage(benchmark::State& state) {
  generateStoreAndListFirstPage(state, 6, QStringLiteral("zuhef"));
}
BENCHMARK(BM_SixGenerateStoreAndListFirstPage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  test::setApplicationNames();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
