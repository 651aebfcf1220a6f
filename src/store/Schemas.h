#pragma once
#include <QString>
#include <QStringList>
#include <vector>
#include <QtGlobal>

namespace velmora {

class Database;

// A table as the program creates it: its columns, indexes and, for tables with fixed rows, the
// statement that fills them. Each subsystem describes its own tables with these.
struct Column {
  QString name;
  QString type;  // INTEGER, REAL or TEXT
};

struct Index {
  QString name;
  QString sql;  // CREATE INDEX ...
};

struct TableDef {
  QString name;
  std::vector<Column> columns;
  std::vector<Index> indexes;
  QString fillWhenEmpty;  // INSERT of the fixed rows of a table that has none
};

// Creates the tables that are missing and adds the columns, indexes and fixed rows an older file
// lacks; never drops. A file that lacks nothing is not written at all. A table whose column has a
// default or a generated value that `tables` does not give is refused as damaged (a DbError).
void applyTables(Database& db, const std::vector<TableDef>& tables);
// Writes a new database file with `tables` unless `path` exists, under a temporary name first.
// Throws on failure.
void writeTemplate(const QString& path, const std::vector<TableDef>& tables);

// The template databases every profile folder is made from. Their tables are created here,
// in code; the files are written into the data folder on first start and copied from there.
namespace templates {

inline const QString kHistory = QStringLiteral("Lishihaoma.mdb");  // fig, Ylqs, Gailv, Gailvtmp
inline const QString kFilnum = QStringLiteral("filnum.mdb");       // Canshu, moban, Xhmb, combination tables
inline const QString kNumsave = QStringLiteral("numsave.mdb");     // SAVE, SaveDan
inline const QString kGailv = QStringLiteral("Gailv.mdb");

void createHistorySchema(Database& db);
void createNumsaveSchema(Database& db);
void createGailvSchema(Database& db);
std::vector<TableDef> historySchema();
std::vector<TableDef> numsaveSchema();
std::vector<TableDef> gailvSchema();
// The filter database's tables and the writing of all four templates belong to the application
// layer (app/ProfileTemplates.h), which knows the filter's saved-setting and template columns.

}  // namespace templates

// The columns of a five-number combination table (zuhe, zuheRead, zuheRote, zuheMoban) and of
// the six-number table zuhef, in the order they are created.
QStringList combinationColumns(int numbersPerRow = 5);

// Drops and re-creates a combination table with its columns (no rows), and gives it a new stamp.
void recreateCombinationTable(Database& db, const QString& table, int numbersPerRow = 5);

// The identity of what a combination table holds: a number stored beside the table (in
// `tableStamps`, keyed by the table's name) that every writer which rewrites the table or its
// filter state replaces. A copy of the rows in memory remembers the stamp it was read or written
// under, and writes onto the table only while the stamp is still that one. 0 when the table has
// never been stamped.
qint64 tableStamp(Database& db, const QString& table);
// Gives the table a new stamp and returns it; call inside the transaction that changes the table.
qint64 renewTableStamp(Database& db, const QString& table);
// The change counter SQLite keeps in the file's header, which every write that any connection of
// any program commits advances by one. A copy in memory keeps it beside the stamp: while it is
// what the copy remembers, nothing at all has written the file since. -1 when it cannot be told
// (a database without a file, or a file in write-ahead-log mode, whose writers leave it alone).
qint64 fileChangeCounter(Database& db);
// What a write refused for a changed stamp says: the table was rewritten by another writer (a
// listing, another window, another running copy of the program) after the rows were read.
QString changedUnderneathMessage(const QString& table);

// The 32 statistic columns of `fig`, in stored order.
const QStringList& figStatColumns();

}  // namespace velmora
