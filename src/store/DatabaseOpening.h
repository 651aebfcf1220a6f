#pragma once
#include <SQLiteCpp/Database.h>

#include <QString>
#include <memory>
#include <string>

namespace velmora {

// The folder of a database opened for writing, held open while a connection uses the file: SQLite
// reaches the file and its journal through it, so a folder swapped for a link after the check
// cannot send the database or its journal elsewhere.
struct HeldFolder {
  explicit HeldFolder(int descriptor) : fd(descriptor) {}
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  int fd = -1;
};

// What opening a file for writing came to: a connection to the very file that was judged, or why
// there is none.
struct WriteOpening {
  std::shared_ptr<HeldFolder> folder;  // declared first: closed after the connection
  std::unique_ptr<SQLite::Database> db;
  quint64 device = 0, inode = 0;       // the file the connection has open
  QString why;                         // naming the file, when there is no connection
  bool refused = false;                // the file is not written (a link, a hard link, swapped); else it failed
};

// Opens the file at `path` for writing (made when `create`, for its owner alone): refused when
// writeRefusal refuses it, when a link or a file of other names stands at the name, or when the
// name is no longer the file judged once SQLite has it open. SQLite is given the name through the
// file's held folder; its own failures are thrown as it throws them. `threadFlags`: SQLite's
// threading mode of the connection (SQLITE_OPEN_NOMUTEX or SQLITE_OPEN_FULLMUTEX).
WriteOpening openForWriting(const QString& path, bool create, int threadFlags);

// What SQLite is given for the file the system knows as `file`: a URI that carries the program's
// own name for it, `path`, beside (programPathOf). To be opened with SQLITE_OPEN_URI.
std::string sqliteName(const QByteArray& file, const QString& path);
// The program's name for the file `handle` has open: the one it was given, never the name through
// a held folder by which SQLite reaches it. Empty for none.
QString programPathOf(sqlite3* handle);

// For tests: runs while a file is opened for writing, right after its name was checked (before
// anything looks the name up again), right before SQLite opens what was judged, and on the thread
// where SQLite opens it, right before it does (nullptr: none).
enum class OpenStep { NameChecked, HandedToSqlite, SqliteOpening };
void setDuringOpenForTests(void (*hook)(const QString& path, OpenStep step));

}  // namespace velmora
