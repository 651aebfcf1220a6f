#include "engine/prize/PrizeCheck.h"

#include <QHash>
#include <algorithm>
#include <atomic>
#include <bit>
#include <sqlite3.h>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "store/Database.h"
#include "store/Schemas.h"
#include "domain/FigHistory.h"
#include "domain/OutsideText.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/TableCheck.h"

namespace velmora::prize {

namespace {

// The level won by a row holding `basic` of the draw's basic numbers and (`special`) its special
// number; 0 when it wins none. The lowest-numbered level that fits wins.
struct LevelTable {
  std::array<std::array<quint8, 2>, 6> level{};
  explicit LevelTable(const PrizeRules& rules) {
    for (int k = rules.levelCount(); k >= 1; --k) {
      const PrizeLevel& l = rules.level(k);
      if (l.matched < 0 || l.matched > 5) continue;
      for (int s = 0; s <= 1; ++s)
        if (l.special < 0 || l.special == s) level[static_cast<size_t>(l.matched)][static_cast<size_t>(s)] = quint8(k);
    }
  }
};

}  // namespace


namespace {

using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

StatementPtr prepareRaw(sqlite3* handle, const QByteArray& sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &raw, nullptr);
  StatementPtr statement(raw, sqlite3_finalize);
  if (rc != SQLITE_OK) throwSqliteFailure(handle, rc);
  return statement;
}

// The columns the check reads, in this order: rowid, idx, the numbers, unslt, Fliter.
QString rowColumns(int width) {
  QStringList figs;
  for (int p = 1; p <= width; ++p) figs << QStringLiteral("fig%1").arg(p);
  return QStringLiteral("rowid, idx, %1, unslt, Fliter").arg(figs.join(QStringLiteral(", ")));
}

// Takes rows one at a time into `rows`, each reason text kept once. A row is read through
// `Row`, which gives the values of rowColumns by position. A row that holds no ticket is not
// taken: add() says false and fault() why, as the filter windows' reading says it.
class RowSink {
 public:
  RowSink(PrizeRows& rows, int poolSize) : rows_(rows), poolSize_(poolSize) {}
  const QString& fault() const { return fault_; }

  template <typename Row>
  bool add(const Row& row) {
    const int width = rows_.width;
    const qint64 idx = row.int64(1);
    quint8 numbers[kSixNumberWidth];
    quint8 mark = 0;
    fault_ = filter::readTicketNumbers(row, 2, width, poolSize_, idx, numbers);
    if (fault_.isEmpty()) fault_ = filter::readMark(row, 2 + width, idx, QStringLiteral("unslt"), &mark);
    if (!fault_.isEmpty()) return false;
    rows_.rowid.push_back(row.int64(0));
    rows_.idx.push_back(row.int32(1));
    for (int p = 0; p < width; ++p) rows_.fig.push_back(numbers[p]);
    rows_.mask.push_back(numberMask(numbers, width));
    rows_.unslt.push_back(mark);
    quint32 reason = 0;
    const auto* text = reinterpret_cast<const char*>(row.rawText(3 + width));
    if (text && *text) {
      const QByteArray key = QByteArray::fromRawData(text, row.bytes(3 + width));
      auto it = reasonIndex_.constFind(key);
      if (it == reasonIndex_.constEnd()) {
        it = reasonIndex_.insert(QByteArray(key.constData(), key.size()), static_cast<quint32>(rows_.reasons.size()));
        rows_.reasons << QString::fromUtf8(key);
      }
      reason = it.value();
    }
    rows_.reason.push_back(reason);
    return true;
  }

 private:
  PrizeRows& rows_;
  int poolSize_;
  QString fault_;
  QHash<QByteArray, quint32> reasonIndex_;
};

// A result row of a statement.
struct ResultRow {
  sqlite3_stmt* st;
  qint64 int64(int c) const { return sqlite3_column_int64(st, c); }
  int int32(int c) const { return sqlite3_column_int(st, c); }
  int type(int c) const { return sqlite3_column_type(st, c); }
  QString quoted(int c) const {
    return quotedOutsideUtf8({reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)});
  }
  const unsigned char* rawText(int c) const { return sqlite3_column_text(st, c); }
  int bytes(int c) const { return sqlite3_column_bytes(st, c); }
};

// The arguments of a function call.
struct ArgumentRow {
  sqlite3_value** argv;
  qint64 int64(int c) const { return sqlite3_value_int64(argv[c]); }
  int int32(int c) const { return sqlite3_value_int(argv[c]); }
  int type(int c) const { return sqlite3_value_type(argv[c]); }
  QString quoted(int c) const {
    return quotedOutsideUtf8({reinterpret_cast<const char*>(sqlite3_value_text(argv[c])), sqlite3_value_bytes(argv[c])});
  }
  const unsigned char* rawText(int c) const { return sqlite3_value_text(argv[c]); }
  int bytes(int c) const { return sqlite3_value_bytes(argv[c]); }
};

// Appends the rows `st` yields (the columns of rowColumns) to `rows`. Returns SQLITE_DONE, or the
// code the statement stopped on; refuses the table at a row that holds no ticket.
int appendRows(sqlite3_stmt* st, PrizeRows& rows, int poolSize) {
  RowSink sink(rows, poolSize);
  int step;
  while ((step = sqlite3_step(st)) == SQLITE_ROW)
    if (!sink.add(ResultRow{st})) filter::refuseTable(rows.table, sink.fault());
  return step;
}

void reserveRows(PrizeRows& rows, size_t n) {
  rows.rowid.reserve(n);
  rows.idx.reserve(n);
  rows.fig.reserve(n * static_cast<size_t>(rows.width));
  rows.mask.reserve(n);
  rows.unslt.reserve(n);
  rows.reason.reserve(n);
}

// Holds the connection's own lock while many rows are stepped through: each column read then
// finds it already taken instead of taking and leaving it again.
class ConnectionLock {
 public:
  explicit ConnectionLock(sqlite3* handle) : mutex_(sqlite3_db_mutex(handle)) { sqlite3_mutex_enter(mutex_); }
  ~ConnectionLock() { sqlite3_mutex_leave(mutex_); }
  ConnectionLock(const ConnectionLock&) = delete;
  ConnectionLock& operator=(const ConnectionLock&) = delete;

 private:
  sqlite3_mutex* mutex_;
};

qint64 singleValue(sqlite3* handle, const QByteArray& sql) {
  const StatementPtr statement = prepareRaw(handle, sql);
  const int step = sqlite3_step(statement.get());
  if (step != SQLITE_ROW) throwSqliteFailure(handle, step);
  return sqlite3_column_int64(statement.get(), 0);
}

// Every row through one statement in `idx` order.
void readAllRows(sqlite3* handle, const QString& quotedTable, PrizeRows& rows, int poolSize) {
  reserveRows(rows, static_cast<size_t>(singleValue(handle, "SELECT count(*) FROM " + quotedTable.toUtf8())));
  const StatementPtr statement = prepareRaw(
      handle, QStringLiteral("SELECT %1 FROM %2 ORDER BY idx").arg(rowColumns(rows.width), quotedTable).toUtf8());
  const ConnectionLock lock(handle);
  const int step = appendRows(statement.get(), rows, poolSize);
  if (step != SQLITE_DONE) throwSqliteFailure(handle, step);
}

// A large table is read in rowid ranges of about this many rows by up to kMaxReaders readers side
// by side, each on a read-only connection of its own. A reader done with one range takes the next
// one left, so that a reader the system runs less often reads less.
constexpr qint64 kRowsPerRange = 16384;
constexpr unsigned kMaxReaders = 8;

// The ranges of a read: range r holds the rows whose rowid lies in [first[r], last[r]], read into
// part[r].
struct RangePlan {
  const Database* source = nullptr;  // the connection whose file the readers read
  QString quotedTable;
  std::vector<qint64> first, last;
  std::vector<PrizeRows> part;
  int poolSize = 30;
  std::atomic<unsigned> next{0};
  std::atomic<bool> failed{false};
  // Why a reader's connection was refused (what stands beside the file): the whole read is then.
  std::mutex m;
  QString refused;
};

std::atomic<void (*)(const QString&)> gBeforeSideReaders{nullptr};

// The step of the aggregate that readRanges' statement runs over the rows: takes each row into
// the range's part.
void takeRow(sqlite3_context* context, int, sqlite3_value** argv) {
  RowSink* sink = *static_cast<RowSink**>(sqlite3_user_data(context));
  try {
    // A row that is no ticket ends the statement; the table is then read the ordinary way, which
    // refuses it with the row's fault.
    if (!sink->add(ArgumentRow{argv})) sqlite3_result_error(context, "not a ticket", -1);
  } catch (const std::exception& e) {
    // Ends the statement with the failure's own text; the reader hands back only that it failed,
    // and the rows are then read again on the caller's connection, where the failure is thrown.
    sqlite3_result_error(context, e.what(), -1);
  }
}

void rowsTaken(sqlite3_context* context) { sqlite3_result_null(context); }

// One reader: takes ranges of `plan` until none is left and reads each through a read-only
// connection of its own to the file, opened as every connection of the program is. The statement
// hands each row to an aggregate of ours as it scans, which costs less than stepping out to every
// row. Marks the plan failed when a range could not be read, and refused when the connection was.
void readRanges(RangePlan& plan) {
  DbOpenResult opened;
  const std::unique_ptr<Database> reader = plan.source->openReaderBeside(&opened);
  if (!reader) {
    if (opened.refused()) {
      const std::lock_guard<std::mutex> lock(plan.m);
      if (plan.refused.isEmpty()) plan.refused = opened.message;
    }
    plan.failed = true;
    return;
  }
  sqlite3* handle = reader->raw().getHandle();
  RowSink* sink = nullptr;
  sqlite3_stmt* raw = nullptr;
  const QByteArray sql = QStringLiteral("SELECT take_rows(%1) FROM %2 WHERE rowid BETWEEN ?1 AND ?2")
                             .arg(rowColumns(plan.part.front().width), plan.quotedTable)
                             .toUtf8();
  if (sqlite3_create_function_v2(handle, "take_rows", -1, SQLITE_UTF8, &sink, nullptr, takeRow, rowsTaken, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
    plan.failed = true;
    return;
  }
  const StatementPtr statement(raw, sqlite3_finalize);
  for (unsigned r; !plan.failed && (r = plan.next++) < plan.part.size();) {
    RowSink rangeSink(plan.part[r], plan.poolSize);
    sink = &rangeSink;
    sqlite3_bind_int64(raw, 1, plan.first[r]);
    sqlite3_bind_int64(raw, 2, plan.last[r]);
    if (sqlite3_step(raw) != SQLITE_ROW) plan.failed = true;
    sqlite3_reset(raw);
  }
}

// readRanges on a reader's thread: what goes wrong there is handed back as the plan's failure,
// never as an exception across the thread.
void readRangesOnThread(RangePlan& plan) noexcept {
  try {
    readRanges(plan);
  } catch (...) {
    plan.failed = true;
  }
}

// Appends `part` to `rows`, its reason texts mapped onto those of `rows` (`known` indexes them).
void appendPart(PrizeRows& rows, const PrizeRows& part, QHash<QString, quint32>& known) {
  std::vector<quint32> map(static_cast<size_t>(part.reasons.size()));
  for (qsizetype r = 0; r < part.reasons.size(); ++r) {
    auto it = known.constFind(part.reasons[r]);
    if (it == known.constEnd()) {
      it = known.insert(part.reasons[r], static_cast<quint32>(rows.reasons.size()));
      rows.reasons << part.reasons[r];
    }
    map[static_cast<size_t>(r)] = it.value();
  }
  rows.rowid.insert(rows.rowid.end(), part.rowid.begin(), part.rowid.end());
  rows.idx.insert(rows.idx.end(), part.idx.begin(), part.idx.end());
  rows.fig.insert(rows.fig.end(), part.fig.begin(), part.fig.end());
  rows.mask.insert(rows.mask.end(), part.mask.begin(), part.mask.end());
  rows.unslt.insert(rows.unslt.end(), part.unslt.begin(), part.unslt.end());
  for (const quint32 reason : part.reason) rows.reason.push_back(map[reason]);
}

// Reads a large table in rowid ranges side by side and puts the parts together in rowid order.
// Returns false, leaving `rows` untouched, for a small table, a database without a file, when a
// range could not be read, or when rowid order is not `idx` order (a table whose idx is not its
// row id): the caller then reads the table the ordinary way. Throws the refusal of a reader's
// connection (what stands beside the file), which reading on stays refused by. Runs inside a read
// transaction of `db`, which keeps every other connection from changing the file meanwhile.
bool readRowsInRanges(Database& db, const QString& quotedTable, PrizeRows& rows, int poolSize) {
  sqlite3* handle = db.raw().getHandle();
  const char* fileName = sqlite3_db_filename(handle, "main");
  if (!fileName || !*fileName) return false;  // a database held in memory has no file to share
  const QByteArray table = quotedTable.toUtf8();
  const qint64 count = singleValue(handle, "SELECT count(*) FROM " + table);
  const qint64 ranges = std::max<qint64>(count / kRowsPerRange, 1);
  const auto readers =
      static_cast<unsigned>(std::min<qint64>({ranges, kMaxReaders, std::max(1u, std::thread::hardware_concurrency())}));
  if (readers < 2) return false;
  const qint64 low = singleValue(handle, "SELECT min(rowid) FROM " + table);
  const qint64 high = singleValue(handle, "SELECT max(rowid) FROM " + table);
  RangePlan plan;
  plan.poolSize = poolSize;
  plan.source = &db;
  plan.quotedTable = quotedTable;
  // Equal spans of row ids; with the ids of a listed table, about equal numbers of rows.
  const auto span = static_cast<unsigned __int128>(static_cast<quint64>(high) - static_cast<quint64>(low)) + 1;
  for (qint64 r = 0; r < ranges; ++r)
    plan.first.push_back(static_cast<qint64>(static_cast<quint64>(low) + static_cast<quint64>(span * r / ranges)));
  for (qint64 r = 1; r < ranges; ++r) plan.last.push_back(plan.first[static_cast<size_t>(r)] - 1);
  plan.last.push_back(high);
  plan.part.resize(static_cast<size_t>(ranges));
  for (PrizeRows& part : plan.part) {
    part.width = rows.width;
    reserveRows(part, static_cast<size_t>(count / ranges + count / ranges / 4));
  }
  if (auto hook = gBeforeSideReaders.load()) hook(db.path());
  {
    std::vector<std::jthread> others;
    for (unsigned r = 1; r < readers; ++r) {
      try {
        others.emplace_back([&plan] { readRangesOnThread(plan); });
      } catch (const std::system_error&) {
        break;  // no thread to spare: the readers already started take every range
      }
    }
    readRangesOnThread(plan);
  }
  if (!plan.refused.isEmpty()) throw DbError(DbCause::OutsideFolder, db.path(), plan.refused);
  if (plan.failed) return false;
  const std::vector<PrizeRows>& parts = plan.part;
  qint64 previous = std::numeric_limits<qint64>::min();
  for (const PrizeRows& part : parts)
    for (const qint32 idx : part.idx) {
      if (idx <= previous) return false;
      previous = idx;
    }
  reserveRows(rows, static_cast<size_t>(count));
  QHash<QString, quint32> known{{QString(), 0u}};
  for (const PrizeRows& part : parts) appendPart(rows, part, known);
  return true;
}

}  // namespace

void setBeforeSideReadersForTests(void (*hook)(const QString& path)) { gBeforeSideReaders = hook; }

PrizeRows loadPrizeRows(Database& db, const QString& table, int width, int poolSize) {
  PrizeRows rows;
  rows.table = table;
  if (width < 1 || width > kSixNumberWidth) throw std::invalid_argument("a combination row holds five or six numbers");
  rows.width = width;
  // What stands under the name is read as the filter windows read it, or refused alike.
  if (!filter::checkCombinationColumns(db, table, width)) filter::refuseMissingTable(db, table);
  sqlite3* handle = db.raw().getHandle();
  const QString quoted = quoteIdentifier(table);
  // Inside a read transaction of its own, no other connection can change the table while its
  // rows are read, so the ranges read beside one another and the stamp belong together.
  const filter::ReadSnapshot snapshot(db);
  const bool ownTransaction = snapshot.own();
  // Read before the rows: a rewrite between the two leaves the older stamp, which refuses the write.
  rows.stamp = tableStamp(db, table);
  // The read holds the file's lock from the stamp on: the counter belongs to the rows.
  rows.fileCounter = fileChangeCounter(db);
  // Inside the caller's transaction the rows may hold changes only this connection sees.
  if (!(ownTransaction && readRowsInRanges(db, quoted, rows, poolSize))) {
    readAllRows(handle, quoted, rows, poolSize);
  }
  return rows;
}

PrizeRows prizeRowsFromTable(const filter::CombinationTable& table) {
  PrizeRows rows;
  rows.table = table.name();
  rows.width = table.width();
  rows.stamp = table.stamp;
  rows.fileCounter = table.fileCounter;
  rows.rowid = table.rowid;
  rows.idx = table.idx;
  rows.fig = table.fig;
  rows.mask = table.mask;
  rows.unslt = table.unslt;
  rows.reason.resize(rows.idx.size());
  // Each reason text once, however many rows share it.
  QHash<quint32, quint32> byPoolIndex{{0u, 0u}};
  QHash<QString, quint32> byText{{QString(), 0u}};
  for (size_t r = 0; r < rows.reason.size(); ++r) {
    const quint32 pooled = table.fliter[r];
    auto known = byPoolIndex.constFind(pooled);
    if (known == byPoolIndex.constEnd()) {
      const QString text = table.texts.text(pooled);
      auto same = byText.constFind(text);
      if (same == byText.constEnd()) {
        same = byText.insert(text, static_cast<quint32>(rows.reasons.size()));
        rows.reasons << text;
      }
      known = byPoolIndex.insert(pooled, same.value());
    }
    rows.reason[r] = known.value();
  }
  return rows;
}

PrizeRows prizeRowsFromTickets(const QString& table, const TicketList& tickets, const std::vector<quint8>& unslt) {
  PrizeRows rows;
  rows.table = table;
  rows.width = tickets.width;
  const size_t n = tickets.size();
  rows.rowid.resize(n);
  rows.idx.resize(n);
  rows.fig.reserve(n * static_cast<size_t>(tickets.width));
  rows.mask.resize(n);
  rows.unslt.assign(n, 0);
  rows.reason.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    rows.rowid[i] = static_cast<qint64>(i + 1);
    rows.idx[i] = static_cast<qint32>(i + 1);
    const quint8* numbers = tickets.row(i);
    rows.fig.insert(rows.fig.end(), numbers, numbers + tickets.width);
    rows.mask[i] = numberMask(numbers, tickets.width);
    if (i < unslt.size()) rows.unslt[i] = unslt[i] ? 1 : 0;
  }
  return rows;
}

std::optional<Draw> newestDraw(const FigHistory& history) {
  const auto newest = static_cast<size_t>(history.intFigCount);
  if (history.intFigCount <= 0 || newest >= history.lngFig.size()) return std::nullopt;
  Draw draw;
  draw.issue = history.lngFig[newest][0];
  for (int p = 0; p < 5; ++p) draw.numbers[static_cast<size_t>(p)] = history.lngFig[newest][static_cast<size_t>(p + 1)];
  return draw;
}

PrizeCheck checkPrizes(const quint32* masks, const quint8* unslt, size_t count, const Draw& draw,
                       const PrizeRules& rules, qint64 price) {
  const LevelTable table(rules);
  const int basicCount = rules.specialGame ? 4 : 5;
  quint32 basic = 0;
  for (int p = 0; p < basicCount; ++p) basic |= numberBit(draw.numbers[static_cast<size_t>(p)]);
  const quint32 special = rules.specialGame ? numberBit(draw.numbers[4]) : 0u;

  PrizeCheck check;
  check.jiben.resize(count);
  check.tebie.resize(count);
  check.level.resize(count);
  // Wins per kind (0 bought, 1 filtered) and level; the totals follow from them.
  std::array<std::array<qint64, 9>, 2> wins{};
  for (size_t i = 0; i < count; ++i) {
    const quint32 m = masks[i];
    const auto hits = static_cast<quint8>(std::popcount(m & basic));
    const quint8 withSpecial = (m & special) ? 1 : 0;
    const quint8 level = table.level[hits][withSpecial];
    check.jiben[i] = hits;
    check.tebie[i] = withSpecial;
    check.level[i] = level;
    ++wins[unslt[i] ? 1 : 0][level];
  }
  check.boughtWins = wins[0];
  check.filteredWins = wins[1];
  for (int k = 0; k <= 8; ++k) {
    check.bought += wins[0][static_cast<size_t>(k)];
    check.filtered += wins[1][static_cast<size_t>(k)];
    if (k >= 1 && k <= rules.levelCount()) check.income += wins[0][static_cast<size_t>(k)] * rules.level(k).amount;
  }
  check.spent = price * check.bought;
  return check;
}

void writePrizeColumns(Database& db, const PrizeRows& rows, const PrizeCheck& check, const PrizeRules& rules) {
  const QString table = quoteIdentifier(rows.table);
  // Rules without levels give no rank or amount to write.
  const bool levels = rules.levelCount() > 0;
  QStringList columns = {QStringLiteral("jiben")};
  if (rules.specialGame) columns << QStringLiteral("tebie");
  if (levels) columns << QStringLiteral("jiang") << QStringLiteral("jing");
  Transaction tx(db);
  // Rows are written back by their row ids: only onto the table they were read from, which no
  // writer of this program or any other has changed since.
  const auto expected = [&rows] {
    filter::DigestRows d;
    d.count = rows.size();
    d.width = rows.width;
    d.rowid = rows.rowid.data();
    d.idx = rows.idx.data();
    d.fig = rows.fig.data();
    d.unslt = rows.unslt.data();
    return filter::memoryDigest(d);
  };
  if (!filter::tableUnchanged(db, rows.table, rows.stamp, rows.fileCounter, rows.width, filter::DigestScope::Marks,
                              expected))
    filter::refuseChangedTable(db, rows.table);
  const QStringList have = db.columns(rows.table);
  for (const QString& c : columns)
    if (!have.contains(c, Qt::CaseInsensitive))
      db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                  .arg(table, quoteIdentifier(c), c == QLatin1String("jiang") ? "TEXT" : "INTEGER"));
  QStringList sets;
  for (const QString& c : columns) sets << quoteIdentifier(c) + "=?";
  Statement update =
      db.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(table, sets.join(',')));
  std::array<std::string, 9> rankText;
  for (int k = 1; k <= rules.levelCount(); ++k) rankText[static_cast<size_t>(k)] = rules.level(k).rank.toStdString();
  for (size_t i = 0; i < rows.size(); ++i) {
    int n = 1;
    update.bind(n++, int(check.jiben[i]));
    if (rules.specialGame) update.bind(n++, int(check.tebie[i]));
    const int level = check.level[i];
    if (levels && level) {
      update.bind(n++, rankText[static_cast<size_t>(level)]);
      update.bind(n++, rules.level(level).amount);
    } else if (levels) {
      update.bind(n++);
      update.bind(n++);
    }
    update.bind(n, static_cast<int64_t>(rows.rowid[i]));
    update.exec();
    update.reset();
  }
  tx.commit();
}

QString storePrizeColumns(const QString& dbPath, const PrizeRows& rows, const PrizeCheck& check,
                          const PrizeRules& rules, std::exception_ptr* failure) {
  DbOpenResult opened;
  auto db = Database::open(dbPath, Database::Mode::ReadWrite, &opened);
  if (!db) return opened.message;
  try {
    writePrizeColumns(*db, rows, check, rules);
  } catch (const std::exception& e) {
    if (failure) *failure = std::current_exception();
    return dbError(e, dbPath).message();
  }
  return {};
}

QString storePrizeColumnsAfterRewrite(const QString& dbPath, PrizeRows& rows, const PrizeCheck& check,
                                      const PrizeRules& rules) {
  DbOpenResult opened;
  auto db = Database::open(dbPath, Database::Mode::ReadWrite, &opened);
  if (!db) return opened.message;
  return storePrizeColumnsAfterRewrite(*db, rows, check, rules);
}

QString storePrizeColumnsAfterRewrite(Database& db, PrizeRows& rows, const PrizeCheck& check, const PrizeRules& rules) {
  try {
    PrizeRows fresh = loadPrizeRows(db, rows.table, rows.width);
    if (fresh.idx != rows.idx || fresh.fig != rows.fig || fresh.unslt != rows.unslt)
      return QStringLiteral("组合表 %1 已不是对奖时的组合，对奖结果没有写入。").arg(rows.table);
    rows.rowid = std::move(fresh.rowid);
    rows.stamp = fresh.stamp;
    rows.fileCounter = fresh.fileCounter;
    writePrizeColumns(db, rows, check, rules);
  } catch (const std::exception& e) {
    return dbError(e, db.path()).message();
  }
  return {};
}

std::vector<int> rowsOfKind(const PrizeRows& rows, bool filtered) {
  std::vector<int> out;
  for (size_t i = 0; i < rows.size(); ++i)
    if ((rows.unslt[i] != 0) == filtered) out.push_back(static_cast<int>(i));
  return out;
}

std::vector<int> sortedByHits(const PrizeRows& rows, const PrizeCheck& check, bool filtered, bool specialGame) {
  std::vector<int> out = rowsOfKind(rows, filtered);
  std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
    const auto x = static_cast<size_t>(a), y = static_cast<size_t>(b);
    if (check.jiben[x] != check.jiben[y]) return check.jiben[x] > check.jiben[y];
    return specialGame && check.tebie[x] > check.tebie[y];
  });
  return out;
}

std::vector<int> pageOfRows(const PrizeRows& rows, bool filtered, qint64 block) {
  std::vector<int> out;
  if (block < 0 || block > std::numeric_limits<qint32>::max() / kPageSize) return out;
  const qint64 first = block * kPageSize + 1, last = block * kPageSize + kPageSize;
  for (size_t i = 0; i < rows.size(); ++i)
    if ((rows.unslt[i] != 0) == filtered && rows.idx[i] >= first && rows.idx[i] <= last)
      out.push_back(static_cast<int>(i));
  return out;
}

}  // namespace velmora::prize
