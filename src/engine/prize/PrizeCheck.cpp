#include "engine/prize/PrizeCheck.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <sqlite3.h>
#include <limits>
#include <memory>
#include <stdexcept>

#include "store/Database.h"
#include "store/Schemas.h"
#include "domain/FigHistory.h"
#include "engine/filter/CombinationTable.h"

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


PrizeRows loadPrizeRows(Database& db, const QString& table, int width) {
  PrizeRows rows;
  rows.table = table;
  if (width < 1 || width > kSixNumberWidth) throw std::invalid_argument("a combination row holds five or six numbers");
  rows.width = width;
  const auto w = static_cast<size_t>(width);
  // Read before the rows: a rewrite between the two leaves the older stamp, which refuses the write.
  rows.stamp = tableStamp(db, table);
  const QString quoted = quoteIdentifier(table);
  SQLite::Statement count = db.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(quoted));
  const auto n = static_cast<size_t>(count.executeStep() ? count.getColumn(0).getInt64() : 0);
  rows.rowid.reserve(n);
  rows.idx.reserve(n);
  rows.fig.reserve(n * w);
  rows.mask.reserve(n);
  rows.unslt.reserve(n);
  rows.reason.reserve(n);
  QHash<QByteArray, quint32> reasonIndex;
  // Read through SQLite's own interface: it spares a wrapper object per cell of a large table.
  QStringList figs;
  for (int p = 1; p <= width; ++p) figs << QStringLiteral("fig%1").arg(p);
  const int unsltCol = 2 + width, reasonCol = 3 + width;
  const QByteArray sql = QStringLiteral("SELECT rowid, idx, %1, unslt, Fliter FROM %2 ORDER BY idx")
                             .arg(figs.join(QStringLiteral(", ")), quoted)
                             .toUtf8();
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db.raw().getHandle(), sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
    throw SQLite::Exception(db.raw().getHandle(), sqlite3_errcode(db.raw().getHandle()));
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
  sqlite3_stmt* st = statement.get();
  int step;
  while ((step = sqlite3_step(st)) == SQLITE_ROW) {
    rows.rowid.push_back(sqlite3_column_int64(st, 0));
    rows.idx.push_back(sqlite3_column_int(st, 1));
    quint8 numbers[kSixNumberWidth];
    for (int p = 0; p < width; ++p) numbers[p] = static_cast<quint8>(std::clamp(sqlite3_column_int(st, 2 + p), 0, 255));
    rows.fig.insert(rows.fig.end(), numbers, numbers + width);
    rows.mask.push_back(numberMask(numbers, width));
    rows.unslt.push_back(sqlite3_column_int(st, unsltCol) != 0 ? 1 : 0);
    quint32 reason = 0;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, reasonCol));
    if (text && *text) {
      const QByteArray key = QByteArray::fromRawData(text, sqlite3_column_bytes(st, reasonCol));
      auto it = reasonIndex.constFind(key);
      if (it == reasonIndex.constEnd()) {
        it = reasonIndex.insert(QByteArray(key.constData(), key.size()), static_cast<quint32>(rows.reasons.size()));
        rows.reasons << QString::fromUtf8(key);
      }
      reason = it.value();
    }
    rows.reason.push_back(reason);
  }
  if (step != SQLITE_DONE) throw SQLite::Exception(db.raw().getHandle(), step);
  return rows;
}

PrizeRows prizeRowsFromTable(const filter::CombinationTable& table) {
  PrizeRows rows;
  rows.table = table.name();
  rows.width = table.width();
  rows.stamp = table.stamp;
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
  // Rows are written back by their row ids: only onto the table they were read from.
  if (tableStamp(db, rows.table) != rows.stamp)
    throw std::runtime_error(changedUnderneathMessage(rows.table).toStdString());
  const QStringList have = db.columns(rows.table);
  for (const QString& c : columns)
    if (!have.contains(c, Qt::CaseInsensitive))
      db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                  .arg(table, quoteIdentifier(c), c == QLatin1String("jiang") ? "TEXT" : "INTEGER"));
  QStringList sets;
  for (const QString& c : columns) sets << quoteIdentifier(c) + "=?";
  SQLite::Statement update =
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
  try {
    PrizeRows fresh = loadPrizeRows(*db, rows.table, rows.width);
    if (fresh.idx != rows.idx || fresh.fig != rows.fig || fresh.unslt != rows.unslt)
      return QStringLiteral("组合表 %1 已不是对奖时的组合，对奖结果没有写入。").arg(rows.table);
    rows.rowid = std::move(fresh.rowid);
    rows.stamp = fresh.stamp;
    writePrizeColumns(*db, rows, check, rules);
  } catch (const std::exception& e) {
    return dbError(e, dbPath).message();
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
