/*
 * Guards the reading of combination tables: it refuses a table whose schema cannot hold tickets,
 * words the faults that row readers report, and tells whether a table still equals a copy held in
 * memory. For that comparison storedDigest walks the database rows and memoryDigest the arrays,
 * and both feed a RowDigest the same values in the same column order. A change to the columns,
 * their order or the treatment of nulls on one side has to be made on the other too.
 */
#include "engine/filter/TableCheck.h"

#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"
#include "store/Database.h"
#include "store/Schemas.h"

#include <QHashFunctions>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::filter {

int combinationWidth(const QString& table) {
  const std::optional<TableId> id = tableNamed(table);
  return id ? tableDef(*id).width : 5;
}

void refuseTable(const QString& table, const QString& fault) {
  // Both parts go in with one arg call, so a "%2" inside the table name stays text and is not
  // taken for the place of the fault.
  throw DbError(DbCause::Malformed, QString(),
                QStringLiteral("组合表 %1 不能作为号码组合读入：%2。请重新排列组合。").arg(table, fault));
}

void refuseMissingTable(Database& db, const QString& table) {
  throw DbError(DbCause::Missing, db.path(), QStringLiteral("组合表 %1 不存在。请重新排列组合。").arg(table));
}

bool checkCombinationColumns(Database& db, const QString& table, int width) {
  Statement q = db.prepare("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE");
  q.bind(1, table.toStdString());
  const QString type = q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
  if (type.isEmpty()) return false;
  if (type != QLatin1String("table")) refuseTable(table, QStringLiteral("它是一个视图，不是表"));
  // A computed column, an index, a constraint or a trigger runs again on every write of the rows'
  // marks (a zeroblob of megabytes a row fills the disk); the program never makes one, so someone
  // else did.
  if (const QString fault = foreignSchemaFault(db, table, combinationColumnForms(width), {}); !fault.isEmpty())
    refuseTable(table, fault);
  // The numbers are what a row is: a table without one of their columns holds no tickets.
  const QStringList have = db.columns(table);
  // Of combinationColumns, the first width + 1 names must exist, six of them for a width of 5;
  // this check lets later ones be absent.
  for (const QString& c : combinationColumns(width).mid(0, width + 1))
    if (!have.contains(c, Qt::CaseInsensitive)) refuseTable(table, QStringLiteral("缺少号码列 %1").arg(c));
  return true;
}

QString notWholeNumberFault(qint64 idx, const QString& column, const QString& text) {
  return QStringLiteral("idx 为 %1 的行中 %2 不是整数（%3）").arg(idx).arg(column, text);
}

QString outsidePoolFault(qint64 idx, const QString& column, qint64 value, int poolSize) {
  return QStringLiteral("idx 为 %1 的行中 %2 是 %3，不在 1 至 %4 之间").arg(idx).arg(column).arg(value).arg(poolSize);
}

QString repeatedNumberFault(qint64 idx, int number) {
  return QStringLiteral("idx 为 %1 的行中号码 %2 出现了两次").arg(idx).arg(number);
}

QString markFault(qint64 idx, const QString& column, const QString& text) {
  return QStringLiteral("idx 为 %1 的行中 %2 是 %3，只能是 0 或 1").arg(idx).arg(column, text);
}

namespace {
// How a cell enters the digest: a Mark as 0 or 1, an Int in 32 bits and an Issue in 64 bits, each
// with its own value for null, a Text as the hash of its bytes.
enum class Kind { Mark, Int, Issue, Text };
struct DigestColumn {
  const char* name;
  Kind kind;
};
}  // namespace

namespace {

quint64 bytesDigest(const char* bytes, qsizetype size) {
  if (size == 0) return 0;  // an empty text and none read alike
  return quint64(qHashBits(bytes, size_t(size), 0)) ^ quint64(size);
}

// A stored text as it reads into memory: cut to the length a row keeps. Most texts are short
// enough to be taken as they stand, without turning them into a string.
quint64 storedTextDigest(const char* utf8, int bytes) {
  int units = 0;  // UTF-16 code units: a four-byte sequence takes two
  for (int i = 0; i < bytes && units <= kMaxReasonLength; ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // Continuation bytes (10xxxxxx) add nothing, so a character counts at its lead byte: E4 B8 AD
    // 61 gives 1 + 1 = 2 units, F0 9F 98 80 gives 2. The loop ends as soon as the limit is passed.
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
  }
  if (units <= kMaxReasonLength) return bytesDigest(utf8, bytes);
  // A longer text is hashed after the cut, since that shorter form is what a copy in memory holds.
  const QByteArray clipped = clippedReason(QString::fromUtf8(utf8, bytes)).toUtf8();
  return bytesDigest(clipped.constData(), clipped.size());
}

}  // namespace

quint64 storedDigest(Database& db, const QString& table, int width, DigestScope scope) {
  std::vector<DigestColumn> after{{"unslt", Kind::Mark}};
  if (scope == DigestScope::State) {
    after.insert(after.end(), {{"preunslt", Kind::Mark}, {"tmpunslt", Kind::Mark}, {"Gpslt", Kind::Mark},
                               {"canshu", Kind::Int}});
    if (width == 5) after.insert(after.end(), {{"SKnum", Kind::Int}, {"JSqihao", Kind::Issue}, {"Errnum", Kind::Int}});
    after.insert(after.end(), {{"Numstring", Kind::Text}, {"Fliter", Kind::Text}});
  }
  QStringList quoted{QStringLiteral("rowid"), quoteIdentifier(QStringLiteral("idx"))};
  for (int p = 1; p <= width; ++p) quoted << quoteIdentifier(QStringLiteral("fig%1").arg(p));
  for (const DigestColumn& c : after) quoted << quoteIdentifier(QString::fromLatin1(c.name));
  sqlite3* handle = db.raw().getHandle();
  const QByteArray sql = ("SELECT " + quoted.join(',') + " FROM " + quoteIdentifier(table)).toUtf8();
  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &raw, nullptr);
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
  if (prepared != SQLITE_OK) throwSqliteFailure(handle, prepared);
  sqlite3_stmt* st = raw;
  RowDigest digest;
  // Column 0 is rowid, 1 is idx and the numbers follow: with a width of 5 they fill columns 2 to
  // 6, and the columns of `after` start at 7.
  const int first = 2 + width;
  int step;
  while ((step = sqlite3_step(st)) == SQLITE_ROW) {
    digest.add(quint64(sqlite3_column_int64(st, 0)));
    digest.add(quint64(qint64(sqlite3_column_int(st, 1))));
    // A number that is no longer stored as a whole number differs from the one it reads as.
    for (int c = 2; c < first; ++c)
      digest.add(quint64(sqlite3_column_int64(st, c)) ^ (sqlite3_column_type(st, c) == SQLITE_INTEGER ? 0 : 1ull << 40));
    for (size_t k = 0; k < after.size(); ++k) {
      const int c = first + static_cast<int>(k);
      // The type is asked for before the value, because SQLite leaves it undefined once a read has
      // converted the cell.
      const bool none = sqlite3_column_type(st, c) == SQLITE_NULL;
      switch (after[k].kind) {
        // Every non-zero value counts as set, so a stored -1 gives the same digest as the 1 that
        // readMark makes of it.
        case Kind::Mark: digest.add(!none && sqlite3_column_int64(st, c) != 0 ? 1 : 0); break;
        case Kind::Int: digest.add(quint64(qint64(none ? kNoValue : sqlite3_column_int(st, c)))); break;
        case Kind::Issue: digest.add(quint64(none ? kNoIssue : sqlite3_column_int64(st, c))); break;
        case Kind::Text: {
          // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8
          // form. A null cell gives length 0 and the digest of an empty text.
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
          digest.add(storedTextDigest(text, text ? sqlite3_column_bytes(st, c) : 0));
          break;
        }
      }
    }
    digest.endRow();
  }
  // A scan that stops early throws here; the digest of a part of the rows would pass for a changed
  // table.
  if (step != SQLITE_DONE) throwSqliteFailure(handle, step);
  return digest.value();
}

quint64 memoryDigest(const DigestRows& rows) {
  RowDigest digest;
  // Each text of the pool is turned into its bytes once, however many rows share it.
  std::vector<quint64> textDigests;
  std::vector<bool> known;
  auto textDigest = [&](quint32 index) {
    if (index >= known.size()) {
      known.resize(rows.texts->size(), false);
      textDigests.resize(rows.texts->size());
    }
    if (!known[index]) {
      const QByteArray bytes = rows.texts->text(index).toUtf8();
      textDigests[index] = bytesDigest(bytes.constData(), bytes.size());
      known[index] = true;
    }
    return textDigests[index];
  };
  // One pointer decides the scope: once preunslt is set, the other state arrays are read without a
  // test of their own and must be there too.
  const bool state = rows.preunslt != nullptr;
  const auto w = static_cast<size_t>(rows.width);
  for (size_t r = 0; r < rows.count; ++r) {
    digest.add(quint64(rows.rowid[r]));
    digest.add(quint64(qint64(rows.idx[r])));
    for (size_t p = 0; p < w; ++p) digest.add(rows.fig[r * w + p]);
    digest.add(rows.unslt[r] ? 1 : 0);
    if (state) {
      digest.add(rows.preunslt[r] ? 1 : 0);
      digest.add(rows.tmpunslt[r] ? 1 : 0);
      digest.add(rows.gpslt[r] ? 1 : 0);
      digest.add(quint64(qint64(rows.canshu[r])));
      if (rows.width == 5) {
        digest.add(quint64(qint64(rows.sknum[r])));
        digest.add(quint64(rows.jsqihao[r]));
        digest.add(quint64(qint64(rows.errnum[r])));
      }
      digest.add(textDigest(rows.numstring[r]));
      digest.add(textDigest(rows.fliter[r]));
    }
    digest.endRow();
  }
  return digest.value();
}

bool tableUnchanged(Database& db, const QString& table, qint64 stamp, qint64 counter, int width, DigestScope scope,
                    const std::function<quint64()>& expected, qint64* counterNow) {
  if (tableStamp(db, table) != stamp) return false;
  const qint64 now = fileChangeCounter(db);
  // A negative counter means that none was known, so it proves nothing and the rows are compared.
  if (counter < 0 || now != counter) {
    if (storedDigest(db, table, width, scope) != expected()) return false;
  }
  // Set on success alone. The counter was read before the rows, so a commit in between leaves an
  // older value and the next check compares again.
  if (counterNow) *counterNow = now;
  return true;
}

ReadSnapshot::ReadSnapshot(Database& db) : db_(db), own_(sqlite3_get_autocommit(db.raw().getHandle()) != 0) {
  // A plain BEGIN is deferred in SQLite: the state of the file is fixed by the first read after
  // it, not here.
  if (own_) db_.exec(QStringLiteral("BEGIN"));
}

ReadSnapshot::~ReadSnapshot() {
  // Calls the C function because it reports a failure by a code; an exception must not leave a
  // destructor.
  if (own_) sqlite3_exec(db_.raw().getHandle(), "COMMIT", nullptr, nullptr, nullptr);
}

void refuseChangedTable(Database& db, const QString& table) {
  throw DbError(DbCause::Changed, db.path(), changedUnderneathMessage(table));
}

}  // namespace velmora::filter
