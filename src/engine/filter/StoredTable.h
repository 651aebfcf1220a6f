#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <exception>
#include <functional>
#include <vector>

#include "engine/filter/CombinationTable.h"

namespace velmora {
class Database;
class StoreWorker;
}

namespace velmora::filter {

// Drops and re-creates the table `table.name()` and writes every row, in one transaction: on a
// failure the table stays as it was and the exception says why. The rows are stored under their
// idx, which the table then knows as their row ids, and under the table's new stamp.
void writeNewTable(Database& db, CombinationTable& table);

// A combination table held in memory with its database table as the store of record. Steps change
// the rows in memory and call changed(); the rows and columns that changed reach the database
// shortly after (kFlushDelayMs), written in one transaction by the store worker of the file (its
// own connection, beside the window), so that the window answers at once; flush() writes what is
// left and waits for it, as a window's close and every other reader of the table need.
//
// Every write first checks that the table still holds what these rows were read from (its stamp):
// a table another writer rewrote is never written over, and the write fails saying so.
//
// Nothing is written or shown from the destructor; a write already under way ends on the worker,
// whose outcome then goes nowhere.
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

  // How this thread waits for a job of the worker: by default the worker's blocking wait (for
  // tests); an owner on the window's thread hands in one that keeps the event loop running.
  using Wait = std::function<void(StoreWorker&, quint64)>;
  void setWait(Wait wait) { wait_ = std::move(wait); }

  // The rows changed in memory: schedule a write.
  void changed();
  // Hands the write of what changed now to the store worker and returns at once (the delay after
  // changed() ends here); a write already under way is left to finish first.
  void writeInBackground();
  // Waits for a write under way, then writes what is still unwritten, in one transaction. On a
  // failure everything of that write is rolled back, the changes stay pending, lastError() says
  // why and the result is false. writeFailed() is not emitted: the caller answers the result.
  // An exception of the wait comes out of here; later failures are told as before.
  bool flush();
  // Changes not yet in the database (also while a write of them is under way).
  bool pending() const { return pending_ || writing_ != nullptr; }
  // The worker's job writing what changed, while its outcome is not taken yet; 0 when none.
  quint64 writeUnderWay() const { return writing_ ? writingJob_ : 0; }
  // The worker that writes the table (nullptr for a database held in memory, written at once).
  StoreWorker* worker() const { return worker_.get(); }
  // Takes `table` as what the database holds now, after a command rewrote the table directly
  // (emptying the combination template); changes not yet written are dropped.
  void replaceTable(CombinationTable table);
  // The same with what the database table holds now. Throws on a database failure; then the
  // table in memory stays as it was.
  void reload();
  // Whether the database table still holds the rows as this copy last read or wrote them (no
  // writer of this program or any other changed them since). Throws on a database failure.
  bool storedUnchanged();
  const QString& lastError() const { return lastError_; }
  // The failure of the last flush (null after one that succeeded), for a caller that tells a
  // damaged file from other failures.
  std::exception_ptr lastFailure() const { return lastFailure_; }
  // Writes the whole table anew (as after the file was rebuilt): afterwards nothing is pending.
  // Throws on a database failure.
  void rewrite();

  // The state columns, as written or to be written.
  struct Snapshot {
    std::vector<qint32> canshu, sknum, errnum;
    std::vector<quint32> numstring, fliter;
    std::vector<qint64> jsqihao;
    std::vector<quint8> unslt, preunslt, tmpunslt, gpslt;
    bool operator==(const Snapshot&) const = default;
  };
  // What the database table holds, as this copy last read or wrote it: the rows and their state
  // columns. A write under way reads it on the worker and, once committed, brings it up to date
  // there; this thread touches it only while no write is under way.
  struct Stored {
    int width = 5;
    std::vector<qint64> rowid;
    std::vector<qint32> idx;
    std::vector<quint8> fig;
    Snapshot state;
    std::shared_ptr<const TextPool> texts;  // the texts the state's text columns index
  };
  struct Write;

 signals:
  // A write started by the delay failed; the changes stay pending.
  void writeFailed(const QString& message);

 private:
  Snapshot snapshot() const;
  // Takes the rows as they are now as what the database holds.
  void takeAsStored();
  // The rows and columns that changed since the last write, and nothing else: the window's thread
  // compares, the worker writes.
  std::shared_ptr<Write> prepareWrite() const;
  // Posts `write` to the worker; its outcome comes back to written().
  void post(std::shared_ptr<Write> write);
  // Waits for the write under way, whose outcome is taken meanwhile.
  void finishWrite();
  // Stops the delay and waits for a write under way, dropping its outcome.
  void dropWriteUnderWay();
  // Takes the outcome of a write; false (the changes pending again) when it failed.
  bool written(Write& write);

  Database& db_;
  CombinationTable table_;
  std::shared_ptr<Stored> stored_;
  QTimer timer_;
  bool pending_ = false;
  QString lastError_;
  std::shared_ptr<StoreWorker> worker_;
  Wait wait_;
  std::shared_ptr<Write> writing_;  // handed to the worker, outcome not taken yet
  quint64 writingJob_ = 0;
  bool flushing_ = false;  // a flush takes the outcome itself and tells nobody
  std::exception_ptr lastFailure_;
};

}  // namespace velmora::filter
