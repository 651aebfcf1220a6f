#pragma once
#include <QString>
#include <functional>
#include <memory>

#include "store/Database.h"

namespace velmora::test {

// How a test puts its set-up rows (or an outside change) into a file the program has open. The
// program's connection to a file its store worker writes refuses every change, so the test writes
// as another writer of the file would: through a connection of its own to the same file, closed
// again before the program goes on. The program's connections read the change at their next
// statement. A database held in memory has no second connection: `work` runs on it.
inline void writeBeside(Database& program, const std::function<void(Database&)>& work) {
  if (!program.refusesWrites()) {
    work(program);
    return;
  }
  DbOpenResult opened;
  const std::unique_ptr<Database> writer = Database::open(program.path(), Database::Mode::ReadWrite, &opened);
  if (!writer) throw DbError(DbCause::CannotOpen, program.path(), opened.message);
  work(*writer);
}

inline void writeBeside(Database& program, const QString& sql) {
  writeBeside(program, [&sql](Database& db) { db.exec(sql); });
}

}  // namespace velmora::test
