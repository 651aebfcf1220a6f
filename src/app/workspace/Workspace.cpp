#include "app/workspace/Workspace.h"

#include "store/Database.h"
#include "store/Schemas.h"
#include "store/StoreWorker.h"
#include "app/StoreWait.h"
#include "app/workspace/FilterDocument.h"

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

}  // namespace velmora::filter
