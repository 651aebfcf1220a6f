#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>
#include <sqlite3.h>

namespace velmora {
class Database;
}

namespace velmora::filter {

class TextPool;

// The numbers a row of `table` holds: six in the six-number groups' table, five in every other
// combination table. The mode decides it, never the columns the table happens to have.
int combinationWidth(const QString& table);

// Refuses a table that cannot be read as tickets: throws the DbError (Malformed) that names the
// table and the fault and asks for a new listing.
[[noreturn]] void refuseTable(const QString& table, const QString& fault);

// Refuses a combination table that is not in the file: throws the DbError (Missing) that names it.
[[noreturn]] void refuseMissingTable(Database& db, const QString& table);

// Refuses what stands under `table` unless it is a table with every number column of a row of
// `width` numbers (a view in a table's place, a dropped number column). False when nothing stands
// under the name.
bool checkCombinationColumns(Database& db, const QString& table, int width);

// The faults a row of a combination table can have, as every reader of one tells them.
QString notWholeNumberFault(qint64 idx, const QString& column, const QString& text);
QString outsidePoolFault(qint64 idx, const QString& column, qint64 value, int poolSize);
QString repeatedNumberFault(qint64 idx, int number);
QString markFault(qint64 idx, const QString& column, const QString& text);

// The one check of a row that every reader of a combination table makes. `Row` gives a cell's
// SQLite type (type(c)), whole-number value (int64(c)) and text as a message quotes it (quoted(c)). The numbers are whole
// numbers stored as such, in 1..poolSize, none twice; they go into `out`. Returns the fault,
// empty for a row that holds a ticket.
template <typename Row>
QString readTicketNumbers(const Row& row, int firstColumn, int width, int poolSize, qint64 idx, quint8* out) {
  for (int p = 0; p < width; ++p) {
    const int c = firstColumn + p;
    if (row.type(c) != SQLITE_INTEGER) return notWholeNumberFault(idx, QStringLiteral("fig%1").arg(p + 1), row.quoted(c));
    const qint64 v = row.int64(c);
    if (v < 1 || v > poolSize) return outsidePoolFault(idx, QStringLiteral("fig%1").arg(p + 1), v, poolSize);
    out[p] = quint8(v);
    for (int e = 0; e < p; ++e)
      if (out[e] == out[p]) return repeatedNumberFault(idx, out[p]);
  }
  return {};
}

// A mark: 0, 1, -1 (the true of files older programs wrote) or none, read as 0 or 1 into `out`.
// The value is read first and the type only for other values: a load reads four marks a row.
template <typename Row>
QString readMark(const Row& row, int c, qint64 idx, const QString& column, quint8* out) {
  const qint64 v = row.int64(c);
  if (v == 0 || v == 1 || v == -1) {
    // A text such as "1x" reads as 1 too; only a whole number or none is a mark.
    if (v != 0 || row.type(c) == SQLITE_INTEGER || row.type(c) == SQLITE_NULL) {
      *out = v != 0 ? 1 : 0;
      return {};
    }
  }
  if (row.type(c) == SQLITE_NULL) {
    *out = 0;
    return {};
  }
  return markFault(idx, column, row.quoted(c));
}

// A digest of what a combination table holds that no order of its rows changes. Marks: each row's
// id, idx, numbers and filtered mark (what the prize check reads). State: those and every state
// column, the reason and number-string texts included (what a filter window writes and reads).
enum class DigestScope { Marks, State };

class RowDigest {
 public:
  void add(quint64 value) { row_ = mix(row_ ^ value); }
  void endRow() {
    sum_ += mix(row_);
    row_ = kSeed;
    ++rows_;
  }
  quint64 value() const { return sum_ ^ mix(rows_); }

 private:
  static constexpr quint64 kSeed = 0x9E3779B97F4A7C15ull;
  static quint64 mix(quint64 z) {
    z += kSeed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  quint64 row_ = kSeed;
  quint64 sum_ = 0;
  quint64 rows_ = 0;
};

// The digest of the table as the database holds it.
quint64 storedDigest(Database& db, const QString& table, int width, DigestScope scope);

// The rows of a copy in memory, for the same digest. The state columns are given for the State
// scope (null for Marks); SKnum, JSqihao and Errnum only where a row holds five numbers.
struct DigestRows {
  size_t count = 0;
  int width = 5;
  const qint64* rowid = nullptr;
  const qint32* idx = nullptr;
  const quint8* fig = nullptr;
  const quint8* unslt = nullptr;
  const quint8 *preunslt = nullptr, *tmpunslt = nullptr, *gpslt = nullptr;
  const qint32 *canshu = nullptr, *sknum = nullptr, *errnum = nullptr;
  const qint64* jsqihao = nullptr;
  // The texts (State scope): indexes into `texts`.
  const quint32 *numstring = nullptr, *fliter = nullptr;
  const TextPool* texts = nullptr;
};
quint64 memoryDigest(const DigestRows& rows);

// Whether `table` still holds what a copy in memory read or last wrote under `stamp` (the
// program's own) and `counter` (the file's change counter then, fileChangeCounter). The stamp
// tells the program's own rewrites; an unmoved counter proves that nothing wrote the file since;
// where it moved (any writer: another program, or this one writing another table) the rows are
// compared by digest with `expected`, which is computed only then. `counterNow`, when given, gets
// the file's change counter under which the table was found unchanged (-1 when none is known).
bool tableUnchanged(Database& db, const QString& table, qint64 stamp, qint64 counter, int width, DigestScope scope,
                    const std::function<quint64()>& expected, qint64* counterNow = nullptr);

// A read transaction of its own where the connection is in none: what is read inside it belongs to
// one state of the file (another connection commits nothing meanwhile), and no write lock is taken.
// Inside the caller's transaction it does nothing.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(Database& db);
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;
  // Whether it began a transaction of its own.
  bool own() const { return own_; }

 private:
  Database& db_;
  bool own_;
};

// Throws the DbError (Changed) of a write refused because the table changed underneath.
[[noreturn]] void refuseChangedTable(Database& db, const QString& table);

}  // namespace velmora::filter
