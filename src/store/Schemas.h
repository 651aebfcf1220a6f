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
  // Made by its writer when first needed, not by applyTables; a file that has it is checked as for
  // any other table, and one lacking a column of it is damaged (its writer cannot fill it).
  bool madeByItsWriter = false;
};

// Creates the tables that are missing and adds the columns, indexes and fixed rows an older file
// lacks; never drops. A file that lacks nothing is not written at all. A file with something on, in
// or under one of `tables` or the stamp table that the program does not make there
// (foreignSchemaFault) is refused as damaged (a DbError, Malformed), before anything is written.
void applyTables(Database& db, const std::vector<TableDef>& tables);

// What `db` holds on, in or under `table` that the program does not make there, as a message
// names it after "表 <table> 的"; empty when nothing (an absent table included). The table's
// definition may declare each column as one of `columnForms` gives it (name and what follows the
// name; a column may have several, as an older file it brings up to date has it), or a column it
// does not name with a plain type only; anything else (a default, a computed value, a constraint,
// a table option), an index other than `indexes` (compared with blanks and case folded), a trigger
// on the table, or a view under its name is foreign.
QString foreignSchemaFault(Database& db, const QString& table, const std::vector<Column>& columnForms,
                           const std::vector<Index>& indexes);
// Throws the DbError (Malformed) naming the file, the table and the foreign object when there is one.
void refuseForeignSchema(Database& db, const QString& table, const std::vector<Column>& columnForms,
                         const std::vector<Index>& indexes);
// Creates `table` with its columns and indexes where the file lacks it (for a table its writer
// makes when first needed); changes nothing in a file that has it, and refuses one that has it in
// a foreign form (refuseForeignSchema).
void createTableIfMissing(Database& db, const TableDef& table);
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

// The N of the draws a download stored, kept in the history database until the settings hold it
// (made by the download's write, dropped once settled; part of historySchema, made by its writer).
inline const QString kDownloadedGame = QStringLiteral("downloadedGame");
TableDef downloadedGameTable();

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

// What follows a combination table's column's name where recreateCombinationTable declares it,
// and where a column missing from an older table is added.
QString combinationColumnType(const QString& column);
// The forms a combination table's columns may have in a file: as they are declared today and as
// older files declared them (for foreignSchemaFault).
std::vector<Column> combinationColumnForms(int numbersPerRow = 5);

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
// Removes the stamp: tableStamp() is 0 again.
void forgetTableStamp(Database& db, const QString& table);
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
