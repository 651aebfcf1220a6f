#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <exception>
#include <vector>

#include "engine/filter/CombinationTable.h"

namespace velmora {
class Database;
}

namespace velmora::filter {

// Drops and re-creates the table `table.name()` and writes every row, in one transaction: on a
// failure the table stays as it was and the exception says why. The rows are stored under their
// idx, which the table then knows as their row ids.
void writeNewTable(Database& db, CombinationTable& table);

// A combination table held in memory with its database table as the store of record. Steps change
// the rows in memory and call changed(); the changed rows reach the database shortly after
// (kFlushDelayMs), and at once through flush() — which the window calls before it closes and
// which flushAll() runs before another window reads the table.
class StoredTable : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFlushDelayMs = 250;

  // `table` must be what the database holds now (just loaded, or just written).
  StoredTable(Database& db, CombinationTable table, QObject* parent = nullptr);
  ~StoredTable() override;

  CombinationTable& table() { return table_; }
  const CombinationTable& table() const { return table_; }
  Database& database() { return db_; }

  // The rows changed in memory: schedule a write.
  void changed();
  // Writes the changed rows now, in one transaction. On a failure everything is rolled back, the
  // changes stay pending, writeFailed() tells why and the result is false.
  bool flush();
  bool pending() const { return pending_; }
  // Takes `table` as what the database holds now, after a command rewrote the table directly
  // (emptying the combination template); changes not yet written are dropped.
  void replaceTable(CombinationTable table);
  // The same with what the database table holds now. Throws on a database failure; then the
  // table in memory stays as it was.
  void reload();
  const QString& lastError() const { return lastError_; }
  // The failure of the last flush (null after one that succeeded), for a caller that tells a
  // damaged file from other failures.
  std::exception_ptr lastFailure() const { return lastFailure_; }
  // Writes the whole table anew (as after the file was rebuilt): afterwards nothing is pending.
  // Throws on a database failure.
  void rewrite();

  // Writes the pending changes of every open table named `tableName` (all tables when empty);
  // false when one of them failed.
  static bool flushAll(const QString& tableName = QString());

 signals:
  void writeFailed(const QString& message);

 private:
  void rememberStored();

  Database& db_;
  CombinationTable table_;
  // The state columns as the database holds them.
  struct Snapshot {
    std::vector<qint32> canshu, sknum, errnum;
    std::vector<quint32> numstring, fliter;
    std::vector<qint64> jsqihao;
    std::vector<quint8> unslt, preunslt, tmpunslt, gpslt;
  } stored_;
  QTimer timer_;
  bool pending_ = false;
  QString lastError_;
  std::exception_ptr lastFailure_;
};

}  // namespace velmora::filter
