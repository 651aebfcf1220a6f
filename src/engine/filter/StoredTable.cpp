#include "engine/filter/StoredTable.h"

#include <algorithm>
#include <functional>

#include "store/Database.h"
#include "store/Schemas.h"

namespace velmora::filter {

namespace {

// The open tables, so that a reader elsewhere can have their pending changes written first.
std::vector<StoredTable*>& openTables() {
  static std::vector<StoredTable*> tables;
  return tables;
}

SqlValue intValue(qint32 v) {
  if (v == kNoValue) return {};
  return qint64(v);
}
SqlValue issueValue(qint64 v) {
  if (v == kNoIssue) return {};
  return v;
}
SqlValue textValue(const CombinationTable& t, quint32 index) { return t.texts.text(index); }

// The state columns of a row as they are written; the table's width decides which exist.
void stateValues(const CombinationTable& t, size_t r, std::vector<SqlValue>& out) {
  const bool five = t.width() == 5;
  out.push_back(intValue(t.canshu[r]));
  out.push_back(textValue(t, t.numstring[r]));
  out.push_back(textValue(t, t.fliter[r]));
  if (five) {
    out.push_back(intValue(t.sknum[r]));
    out.push_back(issueValue(t.jsqihao[r]));
  }
  out.push_back(qint64(t.unslt[r]));
  out.push_back(qint64(t.preunslt[r]));
  out.push_back(qint64(t.tmpunslt[r]));
  out.push_back(qint64(t.gpslt[r]));
  if (five) out.push_back(intValue(t.errnum[r]));
}

// The columns after the numbers: canshu .. Errnum.
QStringList stateColumns(int width) { return combinationColumns(width).mid(1 + width); }

bool hasState(const CombinationTable& t) {
  auto nonZero = [](const auto& v) { return std::any_of(v.begin(), v.end(), [](auto x) { return x != 0; }); };
  auto present = [](const std::vector<qint32>& v) {
    return std::any_of(v.begin(), v.end(), [](qint32 x) { return x != kNoValue; });
  };
  return nonZero(t.unslt) || nonZero(t.preunslt) || nonZero(t.tmpunslt) || nonZero(t.gpslt) || nonZero(t.fliter) ||
         nonZero(t.numstring) || present(t.canshu) || present(t.sknum) || present(t.errnum) ||
         std::any_of(t.jsqihao.begin(), t.jsqihao.end(), [](qint64 x) { return x != kNoIssue; });
}

}  // namespace

void writeNewTable(Database& db, CombinationTable& table) {
  const int width = table.width();
  QStringList cols = combinationColumns(width).mid(0, 1 + width);
  // A freshly generated table needs only its numbers: every state column starts empty.
  const bool withState = hasState(table);
  if (withState) cols += stateColumns(width);

  Transaction tx(db);
  recreateCombinationTable(db, table.name(), width);
  BulkInserter ins(db, table.name(), cols);
  std::vector<SqlValue> row;
  row.reserve(static_cast<size_t>(cols.size()));
  for (size_t r = 0; r < table.idx.size(); ++r) {
    row.clear();
    row.push_back(qint64(table.idx[r]));
    const quint8* n = table.numbers(static_cast<int>(r));
    for (int p = 0; p < width; ++p) row.push_back(qint64(n[p]));
    if (withState) stateValues(table, r, row);
    ins.add(row.data());
  }
  ins.finish();
  tx.commit();
  table.rowid.assign(table.idx.begin(), table.idx.end());
}

StoredTable::StoredTable(Database& db, CombinationTable table, QObject* parent)
    : QObject(parent), db_(db), table_(std::move(table)) {
  rememberStored();
  timer_.setSingleShot(true);
  timer_.setInterval(kFlushDelayMs);
  connect(&timer_, &QTimer::timeout, this, [this] { flush(); });
  openTables().push_back(this);
}

StoredTable::~StoredTable() {
  auto& open = openTables();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  if (pending_) flush();
}

void StoredTable::changed() {
  pending_ = true;
  if (!timer_.isActive()) timer_.start();
}

void StoredTable::replaceTable(CombinationTable table) {
  timer_.stop();
  pending_ = false;
  lastError_.clear();
  lastFailure_ = nullptr;
  table_ = std::move(table);
  rememberStored();
}

void StoredTable::rewrite() {
  timer_.stop();
  writeNewTable(db_, table_);
  rememberStored();
  pending_ = false;
  lastError_.clear();
  lastFailure_ = nullptr;
}

void StoredTable::reload() { replaceTable(CombinationTable::load(db_, table_.name())); }

void StoredTable::rememberStored() {
  const CombinationTable& t = table_;
  stored_ = {t.canshu, t.sknum, t.errnum, t.numstring, t.fliter, t.jsqihao, t.unslt, t.preunslt, t.tmpunslt, t.gpslt};
}

namespace {

// One state column: whether a row's value differs from the stored one, and the value to write.
struct StateColumn {
  QString name;
  std::function<bool(size_t)> changed;
  std::function<SqlValue(size_t)> value;
};

template <typename T, typename V>
StateColumn column(const QString& name, const std::vector<T>& now, const std::vector<T>& stored, V value) {
  return {name, [&now, &stored](size_t r) { return now[r] != stored[r]; }, [&now, value](size_t r) { return value(now[r]); }};
}

}  // namespace

bool StoredTable::flush() {
  timer_.stop();
  if (!pending_) return true;
  const CombinationTable& t = table_;
  const Snapshot& s = stored_;
  auto flag = [](quint8 v) { return SqlValue{qint64(v)}; };
  auto text = [&t](quint32 i) { return textValue(t, i); };
  std::vector<StateColumn> all = {column("canshu", t.canshu, s.canshu, intValue),
                                  column("Numstring", t.numstring, s.numstring, text),
                                  column("Fliter", t.fliter, s.fliter, text)};
  if (t.width() == 5) {
    all.push_back(column("SKnum", t.sknum, s.sknum, intValue));
    all.push_back(column("JSqihao", t.jsqihao, s.jsqihao, issueValue));
  }
  for (auto [name, now, stored] : {std::tuple{"unslt", &t.unslt, &s.unslt}, std::tuple{"preunslt", &t.preunslt, &s.preunslt},
                                   std::tuple{"tmpunslt", &t.tmpunslt, &s.tmpunslt}, std::tuple{"Gpslt", &t.gpslt, &s.gpslt}})
    all.push_back(column(name, *now, *stored, flag));
  if (t.width() == 5) all.push_back(column("Errnum", t.errnum, s.errnum, intValue));

  // Only the rows that changed, and of them only the columns that changed anywhere.
  std::vector<const StateColumn*> cols;
  std::vector<int> rows;
  std::vector<quint8> rowChanged(t.idx.size(), 0);
  for (const StateColumn& c : all) {
    bool any = false;
    for (size_t r = 0; r < t.idx.size(); ++r)
      if (c.changed(r)) {
        rowChanged[r] = 1;
        any = true;
      }
    if (any) cols.push_back(&c);
  }
  for (size_t r = 0; r < rowChanged.size(); ++r)
    if (rowChanged[r]) rows.push_back(static_cast<int>(r));

  try {
    if (!rows.empty()) {
      QStringList sets;
      for (const StateColumn* c : cols) sets << quoteIdentifier(c->name) + "=?";
      Transaction tx(db_);
      SQLite::Statement st =
          db_.prepare("UPDATE " + quoteIdentifier(t.name()) + " SET " + sets.join(',') + " WHERE rowid=?");
      for (int r : rows) {
        int at = 1;
        for (const StateColumn* c : cols) bindValue(st, at++, c->value(static_cast<size_t>(r)));
        st.bind(at, static_cast<int64_t>(t.rowid[static_cast<size_t>(r)]));
        st.exec();
        st.reset();
      }
      tx.commit();
    }
    // Reasons appended step after step leave texts no row uses; they go while nothing is pending.
    if (table_.texts.size() > 8 * table_.idx.size() + 65536) table_.compactTexts();
    rememberStored();
    pending_ = false;
    lastError_.clear();
    lastFailure_ = nullptr;
    return true;
  } catch (const std::exception& e) {
    lastError_ = dbErrorMessage(e, db_);
    lastFailure_ = std::current_exception();
    emit writeFailed(lastError_);
    return false;
  }
}

bool StoredTable::flushAll(const QString& tableName) {
  bool ok = true;
  for (StoredTable* t : openTables())
    if (tableName.isEmpty() || t->table().name().compare(tableName, Qt::CaseInsensitive) == 0) ok = t->flush() && ok;
  return ok;
}

}  // namespace velmora::filter
