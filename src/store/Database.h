#pragma once
#include <SQLiteCpp/SQLiteCpp.h>

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include "store/DatabaseOpening.h"

namespace velmora {

// How an attempt to open a database file ended: a missing folder (3044), a missing file (3024),
// a file that is not a database (3011), a file that cannot be read (3051). A file of zero bytes
// has lost whatever it held: it is reported apart (3049), never filled as if it were new.
enum class DbOpenStatus {
  Ok = 0,
  FolderMissing = 3044,
  FileMissing = 3024,
  NotADatabase = 3011,
  EmptyFile = 3049,
  Unreadable = 3051,
  // Not the program's file (a link that leads nowhere, a file the player may not read), or something
  // beside it where SQLite keeps its journal or log that is no plain file of its own (a pipe, a
  // folder, a link) or one the player may not read and write: refused, opening nothing, until the
  // player moves it or gives it its rights.
  Refused = 1
};

class Statement;

// What a file must hold for the program to take it as the one it opened at its path: the tables
// it relies on (a file with tables of its own that lacks one is damaged, not new), and whether the
// quick check covers the whole file or only those tables.
struct OpeningCheck {
  QStringList requiredTables;
  bool wholeFile = true;
};
// Records the check the opening of the file at `path` ran: a file put in its place later is taken
// at the reopen only when it passes the same (Database::reopenIfReplaced).
void setOpeningCheck(const QString& path, const OpeningCheck& check);
std::optional<OpeningCheck> openingCheckFor(const QString& path);

struct DbOpenResult {
  DbOpenStatus status = DbOpenStatus::Ok;
  QString message;
  bool ok() const { return status == DbOpenStatus::Ok; }
  // A file stands there but holds no database (an empty file included): it needs rebuilding.
  bool damaged() const { return status == DbOpenStatus::NotADatabase || status == DbOpenStatus::EmptyFile; }
  bool refused() const { return status == DbOpenStatus::Refused; }
  int errorNumber() const { return static_cast<int>(status); }
};

// One SQLite file. Opening never creates anything: a missing folder or file is reported, so the
// caller can repair it from the templates. Statements take values only as bound parameters.
class Database {
 public:
  enum class Mode { ReadWrite, ReadOnly };
  // Which threads use a connection: any, one at a time (SQLite locks the connection around every
  // call), or only the thread that opened it (a store worker's own), which goes without that lock.
  enum class Threads { Shared, OneThread };

  // Tells apart a missing folder, a missing file and a file that is not a database,
  // without creating or changing anything.
  static DbOpenResult probe(const QString& path);

  // Opens an existing database; nullptr (with `result` filled) when it cannot be opened. A file
  // opened for writing must not lead out of its folder through a link (writeRefusal), is reached by
  // its own name (no link stands there, and none is followed on the way) and has no other name (a
  // hard link); the refusal names it. Its folder is looked up once and held open: SQLite opens the
  // file through it (it must be the file judged), and makes, reads and deletes the file's journal
  // in that same folder, whatever another program puts at the folder's name meanwhile. A file opened
  // for reading (and the probe's) is reached the same way through the folder of the file its name
  // leads to; one that leads nowhere, and a file the player may not read, are refused, naming it.
  // Nothing but nothing or a regular file of one name the player may read and write may stand where
  // SQLite keeps the file's journal and write-ahead log: anything else is refused, naming it, before
  // the first read, and when SQLite opens it later on the connection in use.
  static std::unique_ptr<Database> open(const QString& path, Mode mode = Mode::ReadWrite,
                                        DbOpenResult* result = nullptr, Threads threads = Threads::Shared);

  // Opens the file `name` in `folder`, a folder held already, that the program names `path`, when it
  // is the file `device` and `inode` describe (any regular file of the name when `inode` is 0): as
  // open() opens a file, but only through the held folder (openJudgedIn). Such a connection stays
  // on the file judged: it is never opened anew on what stands at `path` later (reopenIfReplaced).
  static std::unique_ptr<Database> openIn(std::shared_ptr<HeldFolder> folder, const QByteArray& name,
                                          const QString& path, quint64 device, quint64 inode, Mode mode,
                                          DbOpenResult* result = nullptr, Threads threads = Threads::Shared);
  // A read-only connection of its own to the very file this one has open, through the same held
  // folder and judged as every opening is, for a reader on a thread of its own (Threads::OneThread):
  // while this connection holds a read transaction, it reads what this one reads. nullptr, with
  // `result`, when it cannot be opened (refused for what stands beside the file), or for a database
  // held in memory.
  std::unique_ptr<Database> openReaderBeside(DbOpenResult* result) const;

  // Creates a new, empty database file (the folder must exist), where writeRefusal allows it.
  // Throws on failure.
  static std::unique_ptr<Database> create(const QString& path);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  SQLite::Database& raw() { return *db_; }

  // Goes on with `fresh`'s connection (a file made anew where a damaged one was), so that whoever
  // holds this object uses the new file. No statement of the old connection may be alive.
  void adoptConnection(std::unique_ptr<Database> fresh);
  // Whether the file at path() is no longer the one this connection was opened on (another file
  // was copied or moved over it, or it was moved away or deleted): its device and inode changed.
  bool replaced() const;
  // A long-lived connection never goes on reading or writing a file that is gone: when the file
  // was replaced, the connection is opened anew (same mode) on the file now at path(). Only between
  // statements and outside a transaction (false then, as when nothing changed). Throws a DbError
  // when the file now at the path cannot be opened; the old connection is kept then, and the next
  // use tries again; so does a file that fails the check its opening ran (openingCheckFor), as
  // damaged. prepare() and an outermost Transaction do this first; true when it reopened.
  bool reopenIfReplaced();
  // Throws a DbError (damaged) when the file fails the check its opening registered for this path
  // (openingCheckFor), as a file put in the place does: a connection that finds the file only now
  // fills nothing, so one without the tables is damaged, even an empty one.
  void requireOpeningCheck();
  const QString& path() const { return path_; }
  // Makes this the connection a window reads through while the file's store worker is its one
  // writer: every change asked of it from now on fails as a read-only file's does (SQLITE_READONLY),
  // so that a write that should have been the worker's is refused at once instead of waiting on the
  // worker's lock. The connection stays so when it is opened anew or adopts another.
  void refuseWrites();
  bool refusesWrites() const { return refusesWrites_; }
  // Whether the file can be written now (its permissions, a read-only or immutable file).
  bool fileWritable() const;

  // Runs one or more statements without parameters. Every failure of SQLite on this file, here
  // and in the statements prepared from it, is thrown as a DbError naming its cause and the file.
  void exec(const QString& sql);
  Statement prepare(const QString& sql);

  // SQLite's quick check of the file's structure (pages, indexes, records), of the whole file or
  // only of `tables` (with their indexes). Returns false with the first problem found; a check
  // that cannot run counts as a problem.
  bool quickCheck(QString* problem = nullptr, const QStringList& tables = {});
  // What makes the file fail `check`, naming it; empty when it passes. A file without any table
  // passes when `emptyIsNew` (the opening fills it as a new file). Throws a DbError when the check
  // cannot run.
  QString openingProblem(const OpeningCheck& check, bool emptyIsNew = true);

  bool tableExists(const QString& table);
  QStringList columns(const QString& table);  // as stored
  bool hasColumn(const QString& table, const QString& column);  // names compare without case
  void dropTableIfExists(const QString& table);

 private:
  Database(std::unique_ptr<SQLite::Database> db, QString path);
  // The database of a judged opening, once what the file holds was read and the pragmas set;
  // nullptr, with `result`, when it is no database.
  static std::unique_ptr<Database> fromOpening(JudgedOpening opened, const QString& path, Mode mode, Threads threads,
                                               DbOpenResult* result);
  // Declared before the connection: its folder is held until the connection is closed.
  std::shared_ptr<HeldFolder> folder_;
  std::unique_ptr<SQLite::Database> db_;
  QString path_;
  Mode mode_ = Mode::ReadWrite;
  Threads threads_ = Threads::Shared;
  // The file the connection was opened on; none known for a database held in memory.
  quint64 device_ = 0, inode_ = 0;
  bool identityKnown_ = false;
  bool refusesWrites_ = false;
};

// The program's connections run no triggers: its files have none, and one found in a file was put
// there by another program. Tests that make a write fail on purpose through a trigger allow them
// for the connections opened meanwhile.
void allowTriggersForTests(bool allowed);

// Scope guard: rolls back unless commit() was called. Nests: inside another transaction on the
// same connection it is a savepoint, whose rollback undoes only its own changes and whose commit
// leaves them to the outer transaction.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void commit();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Database& db_;
  QString savepoint_;  // empty for the outermost transaction
  bool done_ = false;
};

// A value bound into a statement: NULL, a whole number or a text.
using SqlValue = std::variant<std::monostate, qint64, QString>;
void bindValue(Statement& st, int index, const SqlValue& value);

// Inserts one row, each value bound to its column. Returns the new row's id. Throws on failure.
qint64 insertRow(Database& db, const QString& table, const QStringList& columns, const std::vector<SqlValue>& values);

// Appends many rows into one table with a multi-row prepared INSERT; values are integers, texts
// or NULL. Rows of whole numbers alone are kept and bound as numbers, with nothing made per value,
// straight through SQLite's own calls. Use inside a Transaction and call finish() to write the rest:
// the destructor writes nothing (rows added since the last full statement are dropped).
class BulkInserter {
 public:
  BulkInserter(Database& db, const QString& table, const QStringList& columns, int rowsPerStatement = 100);
  ~BulkInserter();
  void add(std::initializer_list<qint64> values);
  void add(const qint64* values);  // columns().size() values
  void add(const SqlValue* values);  // columns().size() values
  void finish();
  qint64 rowsWritten() const { return written_; }

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* st) const;
  };
  using RawStatement = std::unique_ptr<sqlite3_stmt, Finalize>;
  void flushFull();
  QString sqlFor(int rows) const;
  RawStatement prepareFor(int rows) const;
  // Binds the values not written yet and writes them with `st`.
  void writePending(sqlite3_stmt* st) const;
  [[noreturn]] void fail(int code) const;
  size_t pendingValues() const { return numbers_.size() + pending_.size(); }
  Database& db_;
  QString table_;
  QStringList columns_;
  int perStatement_;
  RawStatement full_;
  // The values not written yet: in numbers_ while every row since the last write was whole
  // numbers, in pending_ once a row brought a text or NULL (never both at once).
  std::vector<qint64> numbers_;
  std::vector<SqlValue> pending_;
  qint64 written_ = 0;
};

// Why a database operation failed, as the player is told. Missing: the table a command reads is
// not in the file. Changed: the table is no longer what
// the rows in memory were read from (another window, another copy of the program or any other
// program wrote it). Malformed: the table cannot hold tickets (a view, a missing number column,
// rows that are no tickets); it is damage, offered the same rebuild. SizeLimit: the system's
// limit on the size of a file stopped the write. Replaced: the file was moved away or another put
// in its place while the connection had a statement of the old one under way. OutsideFolder: the file leads out of its folder
// through a link and is not written (writeRefusal). OutOfMemory: the work needed more memory than
// the system gave; nothing was stored. Internal: not a database failure at all but a fault of the
// program.
enum class DbCause {
  ReadOnly, Damaged, UnsupportedFormat, DiskFull, Busy, CannotOpen, DiskIo, NoPermission, Changed, Malformed,
  SizeLimit, Missing, OutsideFolder, OutOfMemory, Internal, Replaced, Other
};

// SQLite's failure `code` (a result code, extended where SQLite gives one) in the program's own
// words: SQLite's own text is English. A code it has no words for is told by its number.
QString sqliteCause(int code);

// One failed database operation: its cause, the file it concerned, and what was found in the
// program's words or SQLite's code and its own text (which goes to the log, never to the player).
// The store throws it; every command reports it through message(), so the player always reads the
// cause in Chinese and the file's path.
class DbError : public std::runtime_error {
 public:
  DbError() : DbError(DbCause::Other, QString(), QString()) {}
  DbError(DbCause cause, QString path, QString detail);
  // A failure SQLite reported with `code` and `text`.
  DbError(DbCause cause, QString path, int code, QString text);

  DbCause cause = DbCause::Other;
  QString path;
  QString detail;      // what was found, in the program's words; shown
  int sqliteCode = 0;  // SQLite's extended result code; 0 where SQLite did not fail
  QString sqliteText;  // SQLite's own text of that failure, for the log

  // "数据库文件已损坏：/…/filnum.mdb".
  QString message() const;
  // The cause alone, in the program's words, for a message that names the file itself.
  QString causeText() const;
  bool damaged() const { return cause == DbCause::Damaged || cause == DbCause::Malformed; }
  // The primary result code of the failure's cause, as the store judged it (a disk full under a
  // file-size limit, a failed write of a file turned read-only); -1 for a fault of the program.
  int resultCode() const;
  // A write that trying again can never make succeed: the table changed underneath, the table
  // holds no tickets, the file or its folder is read-only, or the file is as large as the system
  // lets this program make it.
  bool retryCannotHelp() const {
    return cause == DbCause::Changed || cause == DbCause::Malformed || cause == DbCause::Missing ||
           cause == DbCause::ReadOnly || cause == DbCause::SizeLimit || cause == DbCause::OutsideFolder;
  }
};

// The message of a fault of the program itself (not of a file): what the player is told instead
// of a database message.
QString internalErrorMessage(const QString& what);
// Whether a failure is the system's refusal of memory or resources (a failed allocation, a thread
// that cannot start): told with outOfMemoryMessage(), as no fault of the program or the file.
bool isOutOfMemory(const std::exception& e);
// The message of work that ran out of memory: no fault of the program or the file; what was
// stored stays as it was, and the player can go on.
QString outOfMemoryMessage();

// Throws the failure `code` of a statement run on `handle` directly through SQLite's own calls.
[[noreturn]] void throwSqliteFailure(sqlite3* handle, int code);

// A prepared statement of a Database: SQLiteCpp's statement whose failures are thrown as DbError
// with the file's path, so that a command catches a database failure by its type.
class Statement {
  // Declared before its users: they deduce their result from it.
  template <class F>
  decltype(auto) guarded(F&& f) {
    try {
      return f();
    } catch (const SQLite::Exception& e) {
      throwFailure(e);
    }
  }

 public:
  Statement(SQLite::Database& db, const std::string& sql, const QString& path);

  template <class... Args>
  void bind(Args&&... args) {
    guarded([&] { st_.bind(std::forward<Args>(args)...); });
  }
  bool executeStep() {
    return guarded([&] { return st_.executeStep(); });
  }
  int exec() {
    return guarded([&] { return st_.exec(); });
  }
  void reset() {
    guarded([&] { st_.reset(); });
  }
  void clearBindings() {
    guarded([&] { st_.clearBindings(); });
  }
  template <class Index>
  SQLite::Column getColumn(Index index) {
    return guarded([&] { return st_.getColumn(index); });
  }
  int getColumnCount() const { return st_.getColumnCount(); }
  const char* getColumnName(int index) const { return st_.getColumnName(index); }
  bool hasRow() const { return st_.hasRow(); }
  bool isDone() const { return st_.isDone(); }
  SQLite::Statement& raw() { return st_; }

 private:
  [[noreturn]] void throwFailure(const SQLite::Exception& e) const;
  SQLite::Statement st_;
  QString path_;
};

// The error of a failure caught while working on the file at `path`.
DbError dbError(const std::exception& e, const QString& path);
inline QString dbErrorMessage(const std::exception& e, const Database& db) { return dbError(e, db.path()).message(); }

// True when the failure means the file's content is damaged (not a database, malformed, a schema
// format SQLite does not know).
bool isDamageError(const std::exception& e);

// Quotes an identifier for SQL ("[name]" style is not SQLite's own; double quotes are).
QString quoteIdentifier(const QString& name);

}  // namespace velmora
