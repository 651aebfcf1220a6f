#include "app/workspace/Workspace.h"

#include "store/Database.h"
#include "store/Schemas.h"
#include "store/StoreWorker.h"
#include "app/StoreWait.h"
#include "app/workspace/FilterDocument.h"

#include <QMetaObject>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace velmora::filter {

namespace {

TableId idOf(const CombinationTable& table) {
  const std::optional<TableId> id = tableNamed(table.name());
  if (!id) throw std::invalid_argument("rows of a table the filter windows do not show");
  return *id;
}

}  // namespace

Workspace::Workspace(Database& filnum, QObject* parent)
    : QObject(parent), db_(filnum), worker_(StoreWorker::of(filnum.path())) {}

Workspace::~Workspace() {
  for (auto& [key, doc] : docs_) emit doc->closing();
}

void Workspace::setPrompter(Prompter* prompter) {
  prompter_ = prompter;
  for (auto& [key, doc] : docs_) doc->setPrompter(prompter);
}

FilterDocument* Workspace::take(std::unique_ptr<FilterDocument> doc) {
  FilterDocument* d = doc.get();
  d->setPrompter(prompter_);
  docs_[idOf(d->table())] = std::move(doc);
  return d;
}

FilterDocument* Workspace::document(TableId table) const {
  auto it = docs_.find(table);
  return it == docs_.end() ? nullptr : it->second.get();
}

bool Workspace::holds(TableId table) const {
  if (document(table)) return true;
  try {
    return db_.tableExists(tableName(table));
  } catch (const DbError&) {
    return false;
  }
}

FilterDocument* Workspace::document(const QString& table) const {
  const std::optional<TableId> id = tableNamed(table);
  return id ? document(*id) : nullptr;
}

FilterDocument* Workspace::open(const QString& table, int poolSize) {
  const std::optional<TableId> id = tableNamed(table);
  return id ? open(*id, poolSize) : nullptr;
}

FilterDocument* Workspace::open(TableId id, int poolSize) {
  const QString& table = tableName(id);
  if (FilterDocument* doc = document(id)) {
    if (!CombinationTable::present(db_, table)) {
      closeDocument(id);
      return nullptr;
    }
    // What is unwritten is written now. What cannot be written is kept: the failure goes to the
    // caller, who asks the player before anything is dropped (discard()). A table changed since by
    // any other writer (a listing, another copy of the program, another program) is read afresh.
    if (!doc->flush()) {
      if (const std::exception_ptr failure = doc->lastFailure()) {
        try {
          std::rethrow_exception(failure);
        } catch (const DbError& e) {
          throw dbError(e, db_.path());
        }
      }
      throw DbError(DbCause::Other, db_.path(), doc->lastError());
    }
    if (!doc->storedUnchanged()) doc->reload();
    return doc;
  }
  if (!CombinationTable::present(db_, table)) return nullptr;
  return take(std::make_unique<FilterDocument>(db_, CombinationTable::load(db_, table, poolSize)));
}

FilterDocument* Workspace::adopt(CombinationTable table) {
  if (FilterDocument* doc = document(idOf(table))) {
    doc->replaceRows(std::move(table));
    return doc;
  }
  return take(std::make_unique<FilterDocument>(db_, std::move(table)));
}

bool Workspace::flush(const QString& table, QString* error) {
  if (table.isEmpty()) return flush(std::nullopt, error);
  const std::optional<TableId> id = tableNamed(table);
  return !id || flush(*id, error);
}

bool Workspace::flush(std::optional<TableId> table, QString* error) {
  bool ok = true;
  for (auto& [key, doc] : docs_) {
    if (table && key != *table) continue;
    if (doc->flush()) continue;
    ok = false;
    if (error) *error = doc->lastError();
  }
  return ok;
}

void Workspace::discard(TableId table) {
  FilterDocument* doc = document(table);
  if (!doc) return;
  try {
    doc->reload();
  } catch (const DbError&) {
    // Rows that cannot be read afresh are read when the table is opened next.
    closeDocument(table);
  }
}

void Workspace::closeDocument(TableId table) {
  auto it = docs_.find(table);
  if (it == docs_.end()) return;
  std::unique_ptr<FilterDocument> doc = std::move(it->second);
  docs_.erase(it);
  emit doc->closing();
}

QStringList Workspace::close() {
  QStringList lost;
  // The event loop runs while each document writes: the tables are looked up afresh each time.
  std::vector<TableId> tables;
  for (auto& [key, doc] : docs_) tables.push_back(key);
  for (TableId table : tables)
    if (FilterDocument* doc = document(table); doc && !doc->flush())
      lost << QStringLiteral("%1:%2").arg(doc->name(), doc->lastError());
  while (!docs_.empty()) closeDocument(docs_.begin()->first);
  // Whatever else was handed to the worker (a prize check's columns) is written before the
  // profile's files close.
  if (worker_)
    waitForStoreJobs(*worker_, prompter_, QStringLiteral("正在写入数据库，请稍候……"), QStringLiteral("关闭用户"));
  return lost;
}

// ---------------------------------------------------------------- windows' holds

TableHold::TableHold(TableHold&& other) noexcept : workspace_(other.workspace_), id_(other.id_) {
  other.workspace_ = nullptr;
  other.id_ = 0;
}

TableHold& TableHold::operator=(TableHold&& other) noexcept {
  if (this != &other) {
    release();
    workspace_ = other.workspace_;
    id_ = other.id_;
    other.workspace_ = nullptr;
    other.id_ = 0;
  }
  return *this;
}

TableHold::~TableHold() { release(); }

void TableHold::release() {
  if (workspace_ && id_) workspace_->releaseHold(id_);
  workspace_ = nullptr;
  id_ = 0;
}

TableHold Workspace::holdForWindow(TableId table, std::function<void()> bringForward) {
  const quint64 id = nextHold_++;
  holds_.push_back(Hold{id, table, std::move(bringForward)});
  return TableHold(this, id);
}

bool Workspace::heldByWindow(TableId table) const {
  return std::ranges::any_of(holds_, [table](const Hold& h) { return h.table == table; });
}

bool Workspace::mayOpenWindowOn(TableId table) {
  // The latest window on the table is the one in front of the others.
  for (auto it = holds_.rbegin(); it != holds_.rend(); ++it)
    if (it->table == table) {
      if (it->bringForward) it->bringForward();
      return false;
    }
  return true;
}

void Workspace::whenNoWindowOpen(QObject* context, std::function<void()> then) {
  // Behind what already waits (a run of it is queued when no window holds a table now).
  if (holds_.empty() && waiting_.empty()) {
    then();
    return;
  }
  waiting_.push_back(Waiting{context, std::move(then)});
}

void Workspace::releaseHold(quint64 id) {
  std::erase_if(holds_, [id](const Hold& h) { return h.id == id; });
  // A window lets go while it is torn down: what waited runs once the event loop is back.
  if (holds_.empty() && !waiting_.empty())
    QMetaObject::invokeMethod(this, &Workspace::runNextWaiting, Qt::QueuedConnection);
}

void Workspace::runNextWaiting() {
  // One at a time: a task that opens a window makes the others wait for that one too.
  while (holds_.empty() && !waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    if (!next.context) continue;
    const QPointer<Workspace> alive(this);
    next.then();
    if (!alive) return;  // the profile closed meanwhile
  }
}

}  // namespace velmora::filter
