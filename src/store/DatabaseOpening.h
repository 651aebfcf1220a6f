#pragma once
#include <SQLiteCpp/Database.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "store/FileAccess.h"

namespace velmora {

// What opening a database file came to: a connection to the very file that was judged, reached
// through its held folder, or why there is none.
struct JudgedOpening {
  std::shared_ptr<HeldFolder> folder;  // declared first: closed after the connection
  std::unique_ptr<SQLite::Database> db;
  quint64 device = 0, inode = 0;       // the file the connection has open
  QString why;                         // naming the file, when there is no connection
  bool refused = false;                // the file is not opened (a link, a hard link, swapped, what stands
                                       // beside it); else it failed
};

// For writing (the file and its journal written through its own name) or for reading.
enum class Access { Write, Read };

// Opens the file at `path` through its held folder. For writing (made when `create`, for its owner
// alone): refused when writeRefusal refuses it, or when a link or a file of other names stands at
// the name. For reading, a link at the name is followed once and the file it leads to is opened
// through its own folder. Either way refused when the player may not read the file, when the name
// is no longer the file judged once SQLite has it open, and, before anything reads the file, when
// what stands beside it where SQLite keeps its journal, its write-ahead log or that log's index is
// anything but nothing or a regular file of one name the player may read and write (a pipe there
// would keep the first read waiting for good, a journal that cannot be written cannot roll the file
// back); SQLite's later openings of them are judged the same way (takeRefusalBeside). SQLite's own
// failures are thrown as it throws them. `threadFlags`: SQLite's threading mode of the connection
// (SQLITE_OPEN_NOMUTEX or SQLITE_OPEN_FULLMUTEX).
JudgedOpening openJudged(const QString& path, Access access, bool create, int threadFlags);

// Opens the file `name` in `folder`, a folder held already, whose program's name is `path` (what
// the refusals name): only when what stands at the name is a regular file and, for writing, of one
// name; and only the file `device` and `inode` describe, when they are given (a second connection
// to a file another has open, a file the program just made there). Judged as openJudged judges a
// file in the folder it holds, beside it included; the name is never looked up through the
// folders above the held one, so a folder swapped there meanwhile changes nothing.
JudgedOpening openJudgedIn(std::shared_ptr<HeldFolder> folder, const QByteArray& name, const QString& path,
                           Access access, int threadFlags, quint64 device = 0, quint64 inode = 0);

// What SQLite is given for the file the system knows as `file`: a URI that carries the program's
// own name for it, `path`, beside (programPathOf), and the name the files SQLite keeps beside it
// are told by, `besideAs` with their suffix. To be opened with SQLITE_OPEN_URI.
std::string sqliteName(const QByteArray& file, const QString& path, const QString& besideAs);
// Why no database is made at `path`, where none stands, for what stands beside the name where SQLite
// keeps a database's journal or write-ahead log, naming it; empty when nothing does. SQLite would
// take up what stands there into the new file: a journal or log left by a file that is gone holds
// that file's pages (the only way to bring it back whole, were it put back), and would make the new
// file a damaged mixture. Only the player knows where that file went. An empty journal holds
// nothing and is played into nothing: the file is made beside it, where it may be used as a journal.
QString refusalBesideMissing(const QString& path);
// Why, on this thread, SQLite was last not let open the journal or log of the file the program names
// `path` on a connection in use (what stands there may not be used, as the opening judges it),
// naming that file; empty when it was not. Told once.
QString takeRefusalBeside(const QString& path);
// The program's name for the file `handle` has open: the one it was given, never the name through
// a held folder by which SQLite reaches it. Empty for none.
QString programPathOf(sqlite3* handle);

// The first `bytes` bytes of the file the connection has open (fewer when it is shorter), read
// through the connection's own file, never by name: opening and closing another descriptor of the
// file would drop the locks the connection holds (closing any descriptor of a file ends every lock
// of the process on it), and a pipe put at the name would wait forever. nullopt when unreadable.
std::optional<QByteArray> openFileStart(SQLite::Database& db, int bytes);

// For tests: runs while a file is opened, right after its name was checked (before anything looks
// the name up again), right before SQLite opens what was judged, and on the thread where SQLite
// opens it, right before it does (nullptr: none).
enum class OpenStep { NameChecked, HandedToSqlite, SqliteOpening };
void setDuringOpenForTests(void (*hook)(const QString& path, OpenStep step));

}  // namespace velmora
