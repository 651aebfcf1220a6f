#include "engine/filter/StoredTable.h"

#include <sqlite3.h>
#include <algorithm>
#include <numeric>

#include "store/Database.h"
#include "store/Schemas.h"
#include "store/StoreWorker.h"
#include "engine/filter/TableCheck.h"

namespace velmora::filter {

namespace {

// The file's change counter after a write that read `before` inside its transaction: the write
// renews a stamp, so its commit advances the counter by exactly one. Unknown (-1) for a write
// inside an outer transaction, which may still roll back.
qint64 committedCounter(bool outermost, qint64 before) { return outermost && before >= 0 ? before + 1 : -1; }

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

  const bool outermost = sqlite3_get_autocommit(db.raw().getHandle()) != 0;
  Transaction tx(db);
  const qint64 counter = fileChangeCounter(db);
  recreateCombinationTable(db, table.name(), width);
  BulkInserter ins(db, table.name(), cols);
  std::vector<qint64> numbers(static_cast<size_t>(1 + width));
  std::vector<SqlValue> row;
  row.reserve(static_cast<size_t>(cols.size()));
  for (size_t r = 0; r < table.idx.size(); ++r) {
    numbers[0] = table.idx[r];
    const quint8* n = table.numbers(static_cast<int>(r));
    for (int p = 0; p < width; ++p) numbers[static_cast<size_t>(p) + 1] = n[p];
    if (!withState) {
      ins.add(numbers.data());
      continue;
    }
    row.assign(numbers.begin(), numbers.end());
    stateValues(table, r, row);
    ins.add(row.data());
  }
  ins.finish();
  const qint64 stamp = tableStamp(db, table.name());
  tx.commit();
  table.rowid.assign(table.idx.begin(), table.idx.end());
  table.stamp = stamp;
  table.fileCounter = committedCounter(outermost, counter);
}

// One write of the state columns: the rows that changed and their new values, handed to the
// worker. Everything it reads is its own (or the stored rows, which this thread leaves alone while
// the write is under way), so that it can run on another thread.
struct StoredTable::Write {
  QString table;
  int width = 5;
  qint64 stamp = 0;
  qint64 counter = -1;  // the file's change counter the rows were read or last written under
  std::shared_ptr<Stored> stored;  // what the database holds before the write
  std::vector<quint32> rows;       // the positions of the rows that changed
  // Of each column that changed in any row, the new values of `rows`, in their order; the
  // columns that changed nowhere stay empty.
  Snapshot values;
  std::shared_ptr<const TextPool> texts;  // only when a text column changed
  // the outcome
  QString error;
  std::exception_ptr failure;
  qint64 newStamp = 0;
  qint64 newCounter = -1;
};

namespace {

using Snapshot = StoredTable::Snapshot;

// A table as a listing wrote it (rowid = idx = 1..n, no value, text or mark) keeps none of that in
// its stored copy: a listing of C(30,6) would otherwise hold it twice. What is left out is filled
// in where it is read: the state before the first write, the rows for a digest.
size_t storedCount(const StoredTable::Stored& s) { return s.fig.size() / static_cast<size_t>(s.width); }
qint64 storedRowid(const StoredTable::Stored& s, size_t r) { return s.rowid.empty() ? qint64(r + 1) : s.rowid[r]; }

Snapshot listedState(size_t count, int width) {
  Snapshot b;
  b.canshu.assign(count, kNoValue);
  if (width == 5) {
    b.sknum.assign(count, kNoValue);
    b.errnum.assign(count, kNoValue);
    b.jsqihao.assign(count, kNoIssue);
  }
  b.numstring.assign(count, 0);
  b.fliter.assign(count, 0);
  b.unslt.assign(count, 0);
  b.preunslt.assign(count, 0);
  b.tmpunslt.assign(count, 0);
  b.gpslt.assign(count, 0);
  return b;
}

// Whether `t` holds no value, text or mark in any row, as a listing writes it; looked at in place.
bool holdsListedState(const CombinationTable& t) {
  const auto all = [](const auto& column, auto value) {
    return std::all_of(column.begin(), column.end(), [value](auto v) { return v == value; });
  };
  if (!all(t.canshu, kNoValue) || !all(t.numstring, 0u) || !all(t.fliter, 0u) || !all(t.unslt, quint8(0)) ||
      !all(t.preunslt, quint8(0)) || !all(t.tmpunslt, quint8(0)) || !all(t.gpslt, quint8(0)))
    return false;
  return t.width() != 5 || (all(t.sknum, kNoValue) && all(t.errnum, kNoValue) && all(t.jsqihao, kNoIssue));
}

// Whether the stored state was left out (a table as listed).
bool stateLeftOut(const StoredTable::Stored& s) { return s.state.unslt.empty() && storedCount(s) > 0; }

// The digest of the rows as the database should hold them before a write.
quint64 storedRowsDigest(const StoredTable::Stored& s) {
  const size_t count = storedCount(s);
  std::vector<qint64> rowid;
  std::vector<qint32> idx;
  if (s.rowid.empty()) {
    rowid.resize(count);
    idx.resize(count);
    std::iota(rowid.begin(), rowid.end(), qint64(1));
    std::iota(idx.begin(), idx.end(), qint32(1));
  }
  const Snapshot listed = stateLeftOut(s) ? listedState(count, s.width) : Snapshot{};
  const Snapshot& b = stateLeftOut(s) ? listed : s.state;
  DigestRows d;
  d.count = count;
  d.width = s.width;
  d.rowid = s.rowid.empty() ? rowid.data() : s.rowid.data();
  d.idx = s.rowid.empty() ? idx.data() : s.idx.data();
  d.fig = s.fig.data();
  d.unslt = b.unslt.data();
  d.preunslt = b.preunslt.data();
  d.tmpunslt = b.tmpunslt.data();
  d.gpslt = b.gpslt.data();
  d.canshu = b.canshu.data();
  d.sknum = b.sknum.data();
  d.errnum = b.errnum.data();
  d.jsqihao = b.jsqihao.data();
  d.numstring = b.numstring.data();
  d.fliter = b.fliter.data();
  d.texts = s.texts.get();
  return memoryDigest(d);
}

enum class Kind { Int, Issue, Text, Flag };

// Calls `f(name, kind, column of Snapshot, column of CombinationTable)` for each state column a
// table of `width` numbers stores, in the order of the table's columns.
template <typename F>
void forEachStateColumn(int width, F&& f) {
  const bool five = width == 5;
  f("canshu", Kind::Int, &Snapshot::canshu, &CombinationTable::canshu);
  f("Numstring", Kind::Text, &Snapshot::numstring, &CombinationTable::numstring);
  f("Fliter", Kind::Text, &Snapshot::fliter, &CombinationTable::fliter);
  if (five) {
    f("SKnum", Kind::Int, &Snapshot::sknum, &CombinationTable::sknum);
    f("JSqihao", Kind::Issue, &Snapshot::jsqihao, &CombinationTable::jsqihao);
  }
  f("unslt", Kind::Flag, &Snapshot::unslt, &CombinationTable::unslt);
  f("preunslt", Kind::Flag, &Snapshot::preunslt, &CombinationTable::preunslt);
  f("tmpunslt", Kind::Flag, &Snapshot::tmpunslt, &CombinationTable::tmpunslt);
  f("Gpslt", Kind::Flag, &Snapshot::gpslt, &CombinationTable::gpslt);
  if (five) f("Errnum", Kind::Int, &Snapshot::errnum, &CombinationTable::errnum);
}

void bindValue(Statement& st, int at, Kind kind, qint64 v, const TextPool* texts) {
  switch (kind) {
    case Kind::Int:
      if (v == kNoValue) st.bind(at);
      else st.bind(at, static_cast<int64_t>(v));
      return;
    case Kind::Issue:
      if (v == kNoIssue) st.bind(at);
      else st.bind(at, static_cast<int64_t>(v));
      return;
    case Kind::Text:
      st.bind(at, texts->text(static_cast<quint32>(v)).toStdString());
      return;
    case Kind::Flag:
      st.bind(at, int(v));
      return;
  }
}

// Writes the rows and columns that changed, in one transaction, on `db`; throws on failure (the
// transaction then rolls back). A table whose stamp is no longer the one the rows were read under
// is left alone. After the commit the stored rows hold what was written.
void writeState(Database& db, StoredTable::Write& w) {
  w.newStamp = w.stamp;
  w.newCounter = w.counter;
  if (w.rows.empty()) return;

  struct Column {
    const char* name;
    Kind kind;
    std::function<qint64(size_t)> value;         // the new value of the k-th changed row
    std::function<void(size_t, size_t)> record;  // puts it into the stored rows at position r
  };
  std::vector<Column> cols;
  forEachStateColumn(w.width, [&](const char* name, Kind kind, auto member, auto) {
    const auto& values = w.values.*member;
    if (values.empty()) return;
    auto& stored = w.stored->state.*member;
    cols.push_back({name, kind, [&values](size_t k) { return qint64(values[k]); },
                    [&values, &stored](size_t k, size_t r) { stored[r] = values[k]; }});
  });

  QStringList sets;
  for (const Column& c : cols) sets << quoteIdentifier(QString::fromLatin1(c.name)) + "=?";
  const bool outermost = sqlite3_get_autocommit(db.raw().getHandle()) != 0;
  Transaction tx(db);
  // Only onto the rows these were read from: whoever else wrote the table (a listing, another
  // window or copy of the program, any other program) leaves it alone.
  const qint64 counter = fileChangeCounter(db);
  if (!tableUnchanged(db, w.table, w.stamp, w.counter, w.width, DigestScope::State,
                      [&w] { return storedRowsDigest(*w.stored); }))
    refuseChangedTable(db, w.table);
  Statement st = db.prepare("UPDATE " + quoteIdentifier(w.table) + " SET " + sets.join(',') + " WHERE rowid=?");
  for (size_t k = 0; k < w.rows.size(); ++k) {
    int at = 1;
    for (const Column& c : cols) bindValue(st, at++, c.kind, c.value(k), w.texts.get());
    st.bind(at, static_cast<int64_t>(storedRowid(*w.stored, w.rows[k])));
    st.exec();
    st.reset();
  }
  w.newStamp = renewTableStamp(db, w.table);
  tx.commit();
  w.newCounter = committedCounter(outermost, counter);
  for (const Column& c : cols)
    for (size_t k = 0; k < w.rows.size(); ++k) c.record(k, w.rows[k]);
  if (w.texts) w.stored->texts = w.texts;
}

// Runs a write on `db`; the outcome goes into `w`.
void runWrite(StoredTable::Write& w, Database& db) {
  try {
    writeState(db, w);
  } catch (const std::exception& e) {
    w.error = dbError(e, db.path()).message();
    w.failure = std::current_exception();
  }
}

}  // namespace

StoredTable::StoredTable(Database& db, CombinationTable table, QObject* parent)
    : QObject(parent),
      db_(db),
      table_(std::move(table)),
      worker_(StoreWorker::of(db.path())),
      wait_([](StoreWorker& worker, quint64 job) { worker.waitFor(job); }) {
  takeAsStored();
  timer_.setSingleShot(true);
  timer_.setInterval(kFlushDelayMs);
  connect(&timer_, &QTimer::timeout, this, &StoredTable::writeInBackground);
}

// A write under way works on its own copies and ends on the worker; its outcome finds no receiver.
StoredTable::~StoredTable() = default;

void StoredTable::changed() {
  pending_ = true;
  if (!timer_.isActive()) timer_.start();
}

StoredTable::Snapshot StoredTable::snapshot() const {
  const CombinationTable& t = table_;
  // The six-number groups store no SKnum, JSqihao or Errnum: nothing of them is kept to compare.
  if (t.width() != 5) return {t.canshu, {}, {}, t.numstring, t.fliter, {}, t.unslt, t.preunslt, t.tmpunslt, t.gpslt};
  return {t.canshu, t.sknum, t.errnum, t.numstring, t.fliter, t.jsqihao, t.unslt, t.preunslt, t.tmpunslt, t.gpslt};
}

void StoredTable::takeAsStored() {
  auto s = std::make_shared<Stored>();
  s->width = table_.width();
  const size_t count = table_.idx.size();
  bool listed = true;
  for (size_t r = 0; r < count && listed; ++r) listed = table_.idx[r] == qint32(r + 1) && table_.rowid[r] == qint64(r + 1);
  if (!listed) {
    s->rowid = table_.rowid;
    s->idx = table_.idx;
  }
  s->fig = table_.fig;
  if (!holdsListedState(table_)) s->state = snapshot();
  s->texts = std::make_shared<const TextPool>(table_.texts);
  stored_ = std::move(s);
}

std::shared_ptr<StoredTable::Write> StoredTable::prepareWrite() const {
  auto w = std::make_shared<Write>();
  w->table = table_.name();
  w->width = table_.width();
  w->stamp = table_.stamp;
  w->counter = table_.fileCounter;
  // The state a listing left out is needed now, before the write takes the stored copy along.
  if (stateLeftOut(*stored_)) stored_->state = listedState(storedCount(*stored_), stored_->width);
  w->stored = stored_;
  // Which rows changed in any column, then the new values of those rows in the columns that
  // changed: a step that touched a few rows hands over a few rows.
  const size_t count = table_.idx.size();
  std::vector<quint8> rowChanged(count, 0);
  std::vector<bool> columnChanged;
  forEachStateColumn(w->width, [&](const char*, Kind, auto stored, auto now) {
    const auto& a = table_.*now;
    const auto& b = stored_->state.*stored;
    bool any = false;
    for (size_t r = 0; r < count; ++r)
      if (a[r] != b[r]) {
        rowChanged[r] = 1;
        any = true;
      }
    columnChanged.push_back(any);
  });
  for (size_t r = 0; r < count; ++r)
    if (rowChanged[r]) w->rows.push_back(static_cast<quint32>(r));
  size_t c = 0;
  bool textChanged = false;
  forEachStateColumn(w->width, [&](const char*, Kind kind, auto stored, auto now) {
    if (!columnChanged[c++]) return;
    const auto& a = table_.*now;
    auto& values = w->values.*stored;
    values.reserve(w->rows.size());
    for (quint32 r : w->rows) values.push_back(a[r]);
    textChanged = textChanged || kind == Kind::Text;
  });
  if (textChanged) w->texts = std::make_shared<const TextPool>(table_.texts);
  return w;
}

void StoredTable::post(std::shared_ptr<Write> write) {
  writing_ = write;
  writingJob_ = worker_->post([write](Database& db) { writeState(db, *write); }, this,
                              [this, write](const std::optional<JobFailure>& failure) {
                                // flush() or a new table may have dropped this write meanwhile.
                                if (writing_ != write) return;
                                writing_.reset();
                                if (failure) {
                                  write->error = failure->message;
                                  write->failure = std::make_exception_ptr(failure->exception());
                                }
                                const bool ok = written(*write);
                                if (flushing_) return;
                                if (!ok) emit writeFailed(lastError_);
                                else if (pending_) changed();
                              });
}

void StoredTable::writeInBackground() {
  if (writing_ || !pending_) return;
  if (!worker_) {
    // No file another connection could reach: written here and now.
    if (!flush()) emit writeFailed(lastError_);
    return;
  }
  std::shared_ptr<Write> w = prepareWrite();
  pending_ = false;
  post(std::move(w));
}

void StoredTable::finishWrite() {
  if (!writing_) return;
  // Whatever the wait ends with, later outcomes are told again.
  struct Flushing {
    bool& flag;
    const bool was;
    explicit Flushing(bool& f) : flag(f), was(f) { flag = true; }
    ~Flushing() { flag = was; }
  } flushing(flushing_);
  wait_(*worker_, writingJob_);
}

bool StoredTable::written(Write& w) {
  if (!w.error.isEmpty()) {
    // What it carried is unwritten again.
    pending_ = true;
    lastError_ = w.error;
    lastFailure_ = w.failure;
    return false;
  }
  // The worker brought the stored rows up to date with the commit.
  table_.stamp = w.newStamp;
  table_.fileCounter = w.newCounter;
  lastError_.clear();
  lastFailure_ = nullptr;
  // Reasons appended step after step leave texts no row uses; they go while nothing is pending.
  if (!pending_ && table_.texts.held() > 8 * table_.idx.size() + 65536) {
    table_.compactTexts();
    stored_->state = snapshot();
    stored_->texts = std::make_shared<const TextPool>(table_.texts);
  }
  return true;
}

bool StoredTable::flush() {
  timer_.stop();
  finishWrite();
  if (!pending_) {
    lastError_.clear();
    lastFailure_ = nullptr;
    return true;
  }
  std::shared_ptr<Write> w = prepareWrite();
  pending_ = false;
  if (!worker_) {
    runWrite(*w, db_);
    return written(*w);
  }
  // Through the worker like every other write; its outcome is taken by the time it returns.
  post(w);
  finishWrite();
  return w->error.isEmpty();
}

void StoredTable::dropWriteUnderWay() {
  timer_.stop();
  // What a write under way held is no longer wanted; it only has to end before the table is
  // written or read here.
  if (!writing_) return;
  const quint64 job = writingJob_;
  writing_.reset();
  wait_(*worker_, job);
}

void StoredTable::replaceTable(CombinationTable table) {
  dropWriteUnderWay();
  pending_ = false;
  lastError_.clear();
  lastFailure_ = nullptr;
  table_ = std::move(table);
  takeAsStored();
}

void StoredTable::rewrite() {
  dropWriteUnderWay();
  if (worker_) {
    // Through the worker like every other write, which opens the new file where one was made. The
    // rows are this thread's, which leaves them alone until the wait is over.
    if (const std::optional<JobFailure> failure =
            worker_->runAndWait([rows = &table_](Database& db) { writeNewTable(db, *rows); }, wait_))
      throw failure->exception();
  } else {
    writeNewTable(db_, table_);
  }
  takeAsStored();
  pending_ = false;
  lastError_.clear();
  lastFailure_ = nullptr;
}

namespace {
// Whether `table` holds `stored` (tableUnchanged), its stamp, counter and rows read in one snapshot
// of the file; `counterNow` as there.
bool holdsStored(Database& db, const QString& table, qint64 stamp, qint64 counter, const StoredTable::Stored& stored,
                 qint64* counterNow) {
  const ReadSnapshot snapshot(db);
  return tableUnchanged(db, table, stamp, counter, stored.width, DigestScope::State,
                        [&stored] { return storedRowsDigest(stored); }, counterNow);
}
}  // namespace

bool StoredTable::storedUnchanged() {
  // A write under way on the worker may have committed already: its outcome (the new stamp and
  // the counter after its commit) is taken first, or this copy's own write would look like
  // another writer's.
  finishWrite();
  // Where another writer moved the file's counter the whole table is read and compared: on the
  // worker, which reads the stored rows while this thread waits and leaves them alone (the delay
  // starts no write meanwhile).
  const bool delayed = timer_.isActive();
  timer_.stop();
  struct Restart {
    QTimer& timer;
    bool was;
    ~Restart() {
      if (was) timer.start();
    }
  } restart{timer_, delayed};
  auto now = std::make_shared<qint64>(-1);
  bool unchanged = false;
  if (!worker_) {
    unchanged = holdsStored(db_, table_.name(), table_.stamp, table_.fileCounter, *stored_, now.get());
  } else {
    auto result = std::make_shared<bool>(false);
    if (const std::optional<JobFailure> failure = worker_->runAndWait(
            [result, now, name = table_.name(), stamp = table_.stamp, counter = table_.fileCounter,
             stored = std::shared_ptr<const Stored>(stored_)](Database& db) {
              *result = holdsStored(db, name, stamp, counter, *stored, now.get());
            },
            wait_))
      throw failure->exception();
    unchanged = *result;
  }
  // The rows were found the same under the counter now: later checks start from it and need not
  // compare them again.
  if (unchanged) table_.fileCounter = *now;
  return unchanged;
}

void StoredTable::reload() {
  if (!worker_) {
    replaceTable(CombinationTable::load(db_, table_.name(), table_.poolSize));
    return;
  }
  // All rows of a table are read on the worker, the windows painting meanwhile; what is unwritten
  // goes with the rows read, so the delay writes none of it meanwhile.
  timer_.stop();
  auto rows = std::make_shared<std::optional<CombinationTable>>();
  if (const std::optional<JobFailure> failure = worker_->runAndWait(
          [rows, name = table_.name(), pool = table_.poolSize](Database& db) { rows->emplace(CombinationTable::load(db, name, pool)); },
          wait_)) {
    if (pending_) timer_.start();  // the rows stay, and so does their write
    throw failure->exception();
  }
  replaceTable(std::move(**rows));
}

}  // namespace velmora::filter
