#include "app/workspace/Workspace.h"

#include "store/Database.h"
#include "store/Schemas.h"
#include "store/StoreWorker.h"
#include "app/workspace/FilterDocument.h"

namespace velmora::filter {

namespace {
QString keyOf(const QString& table) { return table.toLower(); }
}  // namespace

Workspace::Workspace(Database& filnum, QObject* parent)
    : QObject(parent), db_(filnum), worker_(StoreWorker::of(filnum.path())) {}

Workspace::~Workspace() {
  for (auto& [key, doc] : docs_) emit doc->closing();
}

FilterDocument* Workspace::take(std::unique_ptr<FilterDocument> doc) {
  FilterDocument* d = doc.get();
  docs_[keyOf(d->name())] = std::move(doc);
  return d;
}

FilterDocument* Workspace::document(const QString& table) const {
  auto it = docs_.find(keyOf(table));
  return it == docs_.end() ? nullptr : it->second.get();
}

FilterDocument* Workspace::open(const QString& table, int poolSize) {
  if (FilterDocument* doc = document(table)) {
    if (!CombinationTable::present(db_, table)) {
      closeDocument(keyOf(table));
      return nullptr;
    }
    // What is unwritten is written now. What cannot be written is kept: the failure goes to the
    // caller, who asks the player before anything is dropped (discard()). A table changed since by
    // any other writer (a listing, another copy of the program, another program) is read afresh.
    if (!doc->flush()) {
      if (const std::exception_ptr failure = doc->lastFailure()) {
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& e) {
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
  if (FilterDocument* doc = document(table.name())) {
    doc->replaceRows(std::move(table));
    return doc;
  }
  return take(std::make_unique<FilterDocument>(db_, std::move(table)));
}

bool Workspace::flush(const QString& table, QString* error) {
  bool ok = true;
  for (auto& [key, doc] : docs_) {
    if (!table.isEmpty() && key != keyOf(table)) continue;
    if (doc->flush()) continue;
    ok = false;
    if (error) *error = doc->lastError();
  }
  return ok;
}

void Workspace::discard(const QString& table) {
  FilterDocument* doc = document(table);
  if (!doc) return;
  try {
    doc->reload();
  } catch (const std::exception&) {
    // Rows that cannot be read afresh are read when the table is opened next.
    closeDocument(keyOf(table));
  }
}

void Workspace::closeDocument(const QString& key) {
  auto it = docs_.find(key);
  if (it == docs_.end()) return;
  std::unique_ptr<FilterDocument> doc = std::move(it->second);
  docs_.erase(it);
  emit doc->closing();
}

QStringList Workspace::close() {
  QStringList lost;
  for (auto& [key, doc] : docs_)
    if (!doc->flush()) lost << QStringLiteral("%1:%2").arg(doc->name(), doc->lastError());
  while (!docs_.empty()) closeDocument(docs_.begin()->first);
  // Whatever else was handed to the worker (a prize check's columns) is written before the
  // profile's files close.
  if (worker_) worker_->waitForAll();
  return lost;
}

}  // namespace velmora::filter
