#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"

namespace velmora {
class Database;
class Prompter;
class StoreWorker;
}

namespace velmora::filter {

class FilterDocument;
class Workspace;

// An open window's claim on a combination table (Workspace::holdForWindow): while it lives no
// other window opens on the table, and whatever waits for the windows to close waits. It lets go
// when it goes; it may outlive its workspace.
class TableHold {
 public:
  TableHold() = default;
  TableHold(TableHold&& other) noexcept;
  TableHold& operator=(TableHold&& other) noexcept;
  TableHold(const TableHold&) = delete;
  TableHold& operator=(const TableHold&) = delete;
  ~TableHold();

 private:
  friend class Workspace;
  TableHold(Workspace* workspace, quint64 id) : workspace_(workspace), id_(id) {}
  void release();

  QPointer<Workspace> workspace_;
  quint64 id_ = 0;
};

// What an open profile works on beside its databases: one filter document per combination table
// of its "filnum.mdb" (zuhe, zuheRead, zuheRote, zuheMoban), made when a window first opens the
// table and kept while the profile is open. Whoever reads a table from the database asks the
// workspace to write that table first (flush); the profile's closing writes and closes every
// document before the databases go (close). It holds the store worker of "filnum.mdb" while the
// profile is open: every document, listing, recall and prize check of the profile works through
// that one worker, and the close waits for it.
class Workspace : public QObject {
  Q_OBJECT
 public:
  explicit Workspace(Database& filnum, QObject* parent = nullptr);
  // Closes what is still open without writing or showing anything (close() writes).
  ~Workspace() override;

  Database& database() { return db_; }
  // Where the waits of the documents and of the close show their progress (nullptr: nowhere).
  // Every wait of the workspace keeps the event loop running, taking no input.
  void setPrompter(Prompter* prompter);

  // The document of `table`: the one in memory, written first and taken afresh when another
  // writer changed the table meanwhile, or else read from the database. nullptr when the database
  // has no such table. Throws on a database failure; also (a DbError) when the document's changes
  // cannot be written, which it then still holds (pending()) until the player discards them.
  // Rows that cannot be a ticket of a pool of `poolSize` numbers are refused (CombinationTable::load).
  FilterDocument* open(TableId table, int poolSize = 30);
  // Rows just written as their table (a listing, an import): the table's document takes them.
  // Throws std::invalid_argument for rows of a table the filter windows do not show.
  FilterDocument* adopt(CombinationTable table);
  // nullptr when the table has no document now.
  FilterDocument* document(TableId table) const;
  // Whether the profile has `table`: a document holds it, or the file does. A file that cannot be
  // read has none.
  bool holds(TableId table) const;

  // Writes what the document of `table` (every document when none is named) has not written yet,
  // before another reader reads it. False, with the cause in `error`, when one of them could not
  // write.
  bool flush(std::optional<TableId> table = std::nullopt, QString* error = nullptr);
  // Drops the unwritten changes of `table`: its document takes the rows as the database holds
  // them, or closes when they cannot be read.
  void discard(TableId table);

  // The same for a table known by its stored name (the prize check's, a test's): a name of no
  // table the windows show has no document, and flushing it (or an empty name: every table)
  // writes what the documents hold.
  FilterDocument* open(const QString& table, int poolSize = 30);
  FilterDocument* document(const QString& table) const;
  bool flush(const QString& table, QString* error = nullptr);
  // The profile closes: every document writes what it holds and closes, and whatever else was
  // handed to the worker runs before the files close (its outcomes are handed over afterwards,
  // back in the event loop). Returns the failures (one line per table whose changes could not be
  // written and are lost).
  QStringList close();

  // A window that shows `table` holds it while it is open; `bringForward` raises that window.
  [[nodiscard]] TableHold holdForWindow(TableId table, std::function<void()> bringForward);
  bool heldByWindow(TableId table) const;
  bool anyHeldByWindow() const { return !holds_.empty(); }
  // What every opening of a window on a table asks first, before anything is written into the
  // table: true when no open window holds it; otherwise the window that does is brought forward
  // and nothing may open (a second window would take the rows from under the first).
  bool mayOpenWindowOn(TableId table);
  // Runs `then` once no window holds a table: at once when none does, else from the event loop
  // after the last one let go (not inside the closing window's teardown), one waiting task at a
  // time. Dropped when `context` goes first.
  void whenNoWindowOpen(QObject* context, std::function<void()> then);

 private:
  FilterDocument* take(std::unique_ptr<FilterDocument> doc);
  void closeDocument(TableId table);
  friend class TableHold;
  void releaseHold(quint64 id);
  void runNextWaiting();

  struct Hold {
    quint64 id;
    TableId table;
    std::function<void()> bringForward;
  };
  struct Waiting {
    QPointer<QObject> context;
    std::function<void()> then;
  };

  Database& db_;
  Prompter* prompter_ = nullptr;
  std::shared_ptr<StoreWorker> worker_;
  std::map<TableId, std::unique_ptr<FilterDocument>> docs_;
  std::vector<Hold> holds_;
  quint64 nextHold_ = 1;
  std::vector<Waiting> waiting_;
};

}  // namespace velmora::filter
