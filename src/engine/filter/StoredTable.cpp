#include "engine/filter/StoredTable.h"

#include <sqlite3.h>
#include <algorithm>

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
  const qint64 stamp = tableStamp(db, table.name());
  tx.commit();
  table.rowid.assign(table.idx.begin(), table.idx.end());
  table.stamp = stamp;
  table.fileCounter = committedCounter(outermost, counter);
}

// One write of the state columns: what the database holds, what is to be written, and the
// outcome. Everything it reads is its own copy, so that it can run on another thread.
struct StoredTable::Write {
  QString table;
  int width = 5;
  qint64 stamp = 0;
  qint64 counter = -1;  // the file's change counter the rows were read or last written under
  std::vector<qint64> rowid;
  std::vector<qint32> idx;
  std::vector<quint8> fig;
  Snapshot before, after;
  TextPool texts;
  // the outcome
  QString error;
  std::exception_ptr failure;
  qint64 newStamp = 0;
  qint64 newCounter = -1;
};

namespace {

// The rows of a write as the database should hold them before it.
DigestRows stateDigestRows(const StoredTable::Write& w) {
  const StoredTable::Snapshot& b = w.before;
  DigestRows d;
  d.count = w.rowid.size();
  d.width = w.width;
  d.rowid = w.rowid.data();
  d.idx = w.idx.data();
  d.fig = w.fig.data();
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
  d.texts = &w.texts;
  return d;
}

// One state column of a write: its name, how its values are bound, and whether it changed.
struct StateColumn {
  enum Kind { Int, Issue, Text, Flag };
  const char* name;
  Kind kind;
  const void* now;
  const void* before;
};

template <typename T>
bool markChanged(const void* now, const void* before, std::vector<quint8>& rowChanged) {
  const auto& a = *static_cast<const std::vector<T>*>(now);
  const auto& b = *static_cast<const std::vector<T>*>(before);
  bool any = false;
  for (size_t r = 0; r < a.size(); ++r)
    if (a[r] != b[r]) {
      rowChanged[r] = 1;
      any = true;
    }
  return any;
}

void bindState(Statement& st, int at, const StateColumn& c, size_t r, const TextPool& texts) {
  switch (c.kind) {
    case StateColumn::Int: {
      const qint32 v = (*static_cast<const std::vector<qint32>*>(c.now))[r];
      if (v == kNoValue) st.bind(at);
      else st.bind(at, v);
      return;
    }
    case StateColumn::Issue: {
      const qint64 v = (*static_cast<const std::vector<qint64>*>(c.now))[r];
      if (v == kNoIssue) st.bind(at);
      else st.bind(at, static_cast<int64_t>(v));
      return;
    }
    case StateColumn::Text:
      st.bind(at, texts.text((*static_cast<const std::vector<quint32>*>(c.now))[r]).toStdString());
      return;
    case StateColumn::Flag:
      st.bind(at, int((*static_cast<const std::vector<quint8>*>(c.now))[r]));
      return;
  }
}

// Writes the rows and columns that changed, in one transaction, on `db`; throws on failure (the
// transaction then rolls back). A table whose stamp is no longer the one the rows were read under
// is left alone.
void writeState(Database& db, StoredTable::Write& w) {
  const StoredTable::Snapshot& a = w.after;
  const StoredTable::Snapshot& b = w.before;
  const bool five = w.width == 5;
  std::vector<StateColumn> all = {{"canshu", StateColumn::Int, &a.canshu, &b.canshu},
                                  {"Numstring", StateColumn::Text, &a.numstring, &b.numstring},
                                  {"Fliter", StateColumn::Text, &a.fliter, &b.fliter}};
  if (five) {
    all.push_back({"SKnum", StateColumn::Int, &a.sknum, &b.sknum});
    all.push_back({"JSqihao", StateColumn::Issue, &a.jsqihao, &b.jsqihao});
  }
  all.push_back({"unslt", StateColumn::Flag, &a.unslt, &b.unslt});
  all.push_back({"preunslt", StateColumn::Flag, &a.preunslt, &b.preunslt});
  all.push_back({"tmpunslt", StateColumn::Flag, &a.tmpunslt, &b.tmpunslt});
  all.push_back({"Gpslt", StateColumn::Flag, &a.gpslt, &b.gpslt});
  if (five) all.push_back({"Errnum", StateColumn::Int, &a.errnum, &b.errnum});

  // Only the rows that changed, and of them only the columns that changed anywhere.
  std::vector<quint8> rowChanged(w.rowid.size(), 0);
  std::vector<const StateColumn*> cols;
  for (const StateColumn& c : all) {
    bool any = false;
    switch (c.kind) {
      case StateColumn::Int: any = markChanged<qint32>(c.now, c.before, rowChanged); break;
      case StateColumn::Issue: any = markChanged<qint64>(c.now, c.before, rowChanged); break;
      case StateColumn::Text: any = markChanged<quint32>(c.now, c.before, rowChanged); break;
      case StateColumn::Flag: any = markChanged<quint8>(c.now, c.before, rowChanged); break;
    }
    if (any) cols.push_back(&c);
  }
  w.newStamp = w.stamp;
  w.newCounter = w.counter;
  if (cols.empty()) return;

  QStringList sets;
  for (const StateColumn* c : cols) sets << quoteIdentifier(QString::fromLatin1(c->name)) + "=?";
  const bool outermost = sqlite3_get_autocommit(db.raw().getHandle()) != 0;
  Transaction tx(db);
  // Only onto the rows these were read from: whoever else wrote the table (a listing, another
  // window or copy of the program, any other program) leaves it alone.
  const qint64 counter = fileChangeCounter(db);
  if (!tableUnchanged(db, w.table, w.stamp, w.counter, w.width, DigestScope::State,
                      [&w] { return memoryDigest(stateDigestRows(w)); }))
    refuseChangedTable(db, w.table);
  Statement st = db.prepare("UPDATE " + quoteIdentifier(w.table) + " SET " + sets.join(',') + " WHERE rowid=?");
  for (size_t r = 0; r < rowChanged.size(); ++r) {
    if (!rowChanged[r]) continue;
    int at = 1;
    for (const StateColumn* c : cols) bindState(st, at++, *c, r, w.texts);
    st.bind(at, static_cast<int64_t>(w.rowid[r]));
    st.exec();
    st.reset();
  }
  w.newStamp = renewTableStamp(db, w.table);
  tx.commit();
  w.newCounter = committedCounter(outermost, counter);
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
    : QObject(parent), db_(db), table_(std::move(table)), worker_(StoreWorker::of(db.path())) {
  stored_ = snapshot();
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
  return {t.canshu, t.sknum, t.errnum, t.numstring, t.fliter, t.jsqihao, t.unslt, t.preunslt, t.tmpunslt, t.gpslt};
}

std::shared_ptr<StoredTable::Write> StoredTable::prepareWrite() const {
  auto w = std::make_shared<Write>();
  w->table = table_.name();
  w->width = table_.width();
  w->stamp = table_.stamp;
  w->counter = table_.fileCounter;
  w->rowid = table_.rowid;
  w->idx = table_.idx;
  w->fig = table_.fig;
  w->before = stored_;
  w->after = snapshot();
  w->texts = table_.texts;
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
  const bool was = flushing_;
  flushing_ = true;
  worker_->waitFor(writingJob_);
  flushing_ = was;
}

bool StoredTable::written(Write& w) {
  if (!w.error.isEmpty()) {
    // What it carried is unwritten again.
    pending_ = true;
    lastError_ = w.error;
    lastFailure_ = w.failure;
    return false;
  }
  stored_ = std::move(w.after);
  table_.stamp = w.newStamp;
  table_.fileCounter = w.newCounter;
  lastError_.clear();
  lastFailure_ = nullptr;
  // Reasons appended step after step leave texts no row uses; they go while nothing is pending.
  if (!pending_ && table_.texts.size() > 8 * table_.idx.size() + 65536) {
    table_.compactTexts();
    stored_ = snapshot();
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
  worker_->waitFor(job);
}

void StoredTable::replaceTable(CombinationTable table) {
  dropWriteUnderWay();
  pending_ = false;
  lastError_.clear();
  lastFailure_ = nullptr;
  table_ = std::move(table);
  stored_ = snapshot();
}

void StoredTable::rewrite() {
  dropWriteUnderWay();
  if (worker_) {
    // Through the worker like every other write, which opens the new file where one was made.
    std::optional<JobFailure> failure;
    worker_->waitFor(worker_->post([this](Database& db) { writeNewTable(db, table_); }, nullptr,
                                   [&failure](const std::optional<JobFailure>& f) { failure = f; }));
    if (failure) throw failure->exception();
  } else {
    writeNewTable(db_, table_);
  }
  stored_ = snapshot();
  pending_ = false;
  lastError_.clear();
  lastFailure_ = nullptr;
}

bool StoredTable::storedUnchanged() {
  // A write under way on the worker may have committed already: its outcome (the new stamp and
  // the counter after its commit) is taken first, or this copy's own write would look like
  // another writer's.
  finishWrite();
  return tableUnchanged(db_, table_.name(), table_.stamp, table_.fileCounter, table_.width(), DigestScope::State,
                        [this] { return memoryDigest(stateDigestRows(*prepareWrite())); });
}

void StoredTable::reload() { replaceTable(CombinationTable::load(db_, table_.name(), table_.poolSize)); }

}  // namespace velmora::filter
