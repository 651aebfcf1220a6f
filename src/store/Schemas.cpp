#include "store/Schemas.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <QFileInfo>
#include <QRandomGenerator>
#include <vector>

#include "domain/OutsideText.h"
#include "store/Database.h"
#include "store/Paths.h"

namespace velmora {

namespace {

std::vector<Column> intColumns(const QStringList& names) {
  std::vector<Column> out;
  for (const QString& n : names) out.push_back({n, "INTEGER"});
  return out;
}

const QStringList& statColumnList() {
  static const QStringList cols = {
      "Znum",   "Sumgwnum", "Jnum",   "Onum",    "Zjnum",    "Zonum",    "Bignum", "Smlnum",
      "Mornum", "Ltlnum",   "DZnum",  "XZnum",   "Zgnum",    "Qnum0",    "Qnum1",  "Qnum2",
      "Cnum",   "Lnum",     "Lxnum",  "Mxzounum", "Apzounum", "Modenum", "Fcodp",  "Zynum",
      "intYljz", "R",       "A",      "Lcz1",    "Lcz2",     "Lcz3",     "Lcz4",   "Lcz5"};
  return cols;
}

TableDef figTable() {
  TableDef t{"fig", intColumns({"Idx", "fig0", "fig1", "fig2", "fig3", "fig4", "fig5"}), {}, {}};
  for (const QString& c : statColumnList()) {
    const bool real = c == "R" || c == "A" || c.startsWith("Lcz");
    t.columns.push_back({c, real ? "REAL" : "INTEGER"});
  }
  t.indexes.push_back({"fig_Idx", "CREATE UNIQUE INDEX fig_Idx ON fig(Idx)"});
  return t;
}

TableDef ylqsTable() {
  TableDef t{"Ylqs", intColumns({"Qihao"}), {}, {}};
  for (int k = 1; k <= 30; ++k) t.columns.push_back({QStringLiteral("ylqs%1").arg(k), "INTEGER"});
  t.indexes.push_back({"Qihao", "CREATE INDEX Qihao ON Ylqs(Qihao)"});
  return t;
}

TableDef gailvTable(const QString& name) {
  TableDef t{name, {{"Number", "INTEGER"}, {"gailv", "REAL"}, {"Glnum", "INTEGER"}}, {}, {}};
  // Exactly 30 rows, row k is number k.
  t.fillWhenEmpty = QStringLiteral(
                        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k+1 FROM n WHERE k<30) "
                        "INSERT INTO %1(Number, gailv, Glnum) SELECT k, 0, 0 FROM n")
                        .arg(quoteIdentifier(name));
  return t;
}

TableDef saveTable(const QString& name) {
  TableDef t{name, {{"Idx", "INTEGER"}, {"Name", "TEXT"}, {"Bit", "INTEGER"}}, {}, {}};
  for (int k = 1; k <= 30; ++k) t.columns.push_back({QStringLiteral("f%1").arg(k), "INTEGER"});
  return t;
}

std::vector<TableDef> historyTables() {
  return {figTable(), ylqsTable(), gailvTable("Gailv"), gailvTable("Gailvtmp")};
}
std::vector<TableDef> numsaveTables() { return {saveTable("SAVE"), saveTable("SaveDan")}; }

bool indexExists(Database& db, const QString& name) {
  auto q = db.prepare("SELECT 1 FROM sqlite_master WHERE type='index' AND name=? COLLATE NOCASE");
  q.bind(1, name.toStdString());
  return q.executeStep();
}

bool hasRows(Database& db, const QString& table) {
  auto q = db.prepare("SELECT 1 FROM " + quoteIdentifier(table) + " LIMIT 1");
  return q.executeStep();
}

// A column that fills itself in (a default, or a value computed from the row) runs on every row
// the program writes. One the program's own definition does not give was put there by someone
// else (a default of zeroblob(5000000) grew the file by megabytes a draw): the table is damaged.
void refuseForeignColumnValues(Database& db, const TableDef& t) {
  auto q = db.prepare("SELECT name, dflt_value IS NOT NULL, hidden FROM pragma_table_xinfo(?)");
  q.bind(1, t.name.toStdString());
  while (q.executeStep()) {
    const QString name = QString::fromStdString(q.getColumn(0).getString());
    const bool computed = q.getColumn(2).getInt() >= 2;  // 2: generated, 3: generated and stored
    bool ownDefault = false;
    for (const Column& c : t.columns)
      if (c.name.compare(name, Qt::CaseInsensitive) == 0) ownDefault = c.type.contains("DEFAULT", Qt::CaseInsensitive);
    if (!computed && (q.getColumn(1).getInt() == 0 || ownDefault)) continue;
    throw DbError(DbCause::Malformed, db.path(),
                  QStringLiteral("%1 中表 %2 的列“%3”带有本程序不设的%4")
                      .arg(QDir::toNativeSeparators(db.path()), t.name, quotedOutside(name),
                           computed ? QStringLiteral("计算值（GENERATED）") : QStringLiteral("默认值（DEFAULT）")));
  }
}

// Creates the tables that are missing and adds the columns, indexes and fixed rows an older file
// lacks; never drops. The statements are gathered by reading first, and a file that lacks nothing
// is not written at all, so a read-only file that is up to date still opens.
}  // namespace

void applyTables(Database& db, const std::vector<TableDef>& tables) {
  QStringList pending;
  for (const TableDef& t : tables) {
    const bool exists = db.tableExists(t.name);
    if (!exists) {
      QStringList cols;
      for (const Column& c : t.columns) cols << quoteIdentifier(c.name) + " " + c.type;
      pending << "CREATE TABLE " + quoteIdentifier(t.name) + " (" + cols.join(", ") + ")";
    } else {
      refuseForeignColumnValues(db, t);
      const QStringList have = db.columns(t.name);
      for (const Column& c : t.columns) {
        if (!have.contains(c.name, Qt::CaseInsensitive))
          pending << "ALTER TABLE " + quoteIdentifier(t.name) + " ADD COLUMN " + quoteIdentifier(c.name) + " " + c.type;
      }
    }
    for (const Index& i : t.indexes)
      if (!exists || !indexExists(db, i.name)) pending << i.sql;
    if (!t.fillWhenEmpty.isEmpty() && (!exists || !hasRows(db, t.name))) pending << t.fillWhenEmpty;
  }
  if (pending.isEmpty()) return;
  Transaction tx(db);
  for (const QString& sql : pending) db.exec(sql);
  tx.commit();
}

void writeTemplate(const QString& path, const std::vector<TableDef>& tables) {
  if (QFileInfo::exists(path)) return;
  // Written under a temporary name first, so an interrupted start never leaves half a template.
  const QString temp = path + ".part";
  QFile::remove(temp);
  {
    auto db = Database::create(temp);
    applyTables(*db, tables);
  }
  if (!QFile::rename(temp, path)) {
    QFile::remove(temp);
    throw DbError(DbCause::CannotOpen, path, QStringLiteral("模板数据库无法改名为它的名字"));
  }
}


namespace templates {

void createHistorySchema(Database& db) { applyTables(db, historyTables()); }
void createNumsaveSchema(Database& db) { applyTables(db, numsaveTables()); }
void createGailvSchema(Database& db) { applyTables(db, {gailvTable("Gailv")}); }
std::vector<TableDef> historySchema() { return historyTables(); }
std::vector<TableDef> numsaveSchema() { return numsaveTables(); }
std::vector<TableDef> gailvSchema() { return {gailvTable("Gailv")}; }

}  // namespace templates

QStringList combinationColumns(int numbersPerRow) {
  QStringList cols = {"idx"};
  for (int k = 1; k <= numbersPerRow; ++k) cols << QStringLiteral("fig%1").arg(k);
  cols << "canshu" << "Numstring" << "Fliter";
  if (numbersPerRow == 5) cols << "SKnum" << "JSqihao";
  cols << "unslt" << "preunslt" << "tmpunslt" << "Gpslt";
  if (numbersPerRow == 5) cols << "Errnum";
  return cols;
}

void recreateCombinationTable(Database& db, const QString& table, int numbersPerRow) {
  QStringList defs;
  for (const QString& c : combinationColumns(numbersPerRow)) {
    const bool text = c == "Numstring" || c == "Fliter";
    QString def = quoteIdentifier(c) + (text ? " TEXT" : " INTEGER");
    if (c == "idx") def += " PRIMARY KEY";
    else if (c.endsWith("unslt") || c == "Gpslt") def += " NOT NULL DEFAULT 0";  // flags start cleared
    defs << def;
  }
  // A view standing in the table's place (put there by another program) goes the same way.
  auto type = db.prepare("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE");
  type.bind(1, table.toStdString());
  const bool view = type.executeStep() && type.getColumn(0).getString() == "view";
  type.reset();
  db.exec((view ? "DROP VIEW " : "DROP TABLE IF EXISTS ") + quoteIdentifier(table));
  db.exec("CREATE TABLE " + quoteIdentifier(table) + " (" + defs.join(", ") + ")");
  renewTableStamp(db, table);
}

namespace {
const QString kStampTable = QStringLiteral("tableStamps");
}  // namespace

qint64 tableStamp(Database& db, const QString& table) {
  if (!db.tableExists(kStampTable)) return 0;
  auto q = db.prepare("SELECT stamp FROM " + quoteIdentifier(kStampTable) + " WHERE name=? COLLATE NOCASE");
  q.bind(1, table.toLower().toStdString());
  return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

qint64 fileChangeCounter(Database& db) {
  const char* file = sqlite3_db_filename(db.raw().getHandle(), "main");
  if (!file || !*file) return -1;
  QFile f(QString::fromUtf8(file));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray head = f.read(100);
  // Bytes 18 and 19 are 1 with a rollback journal, 2 in write-ahead-log mode.
  if (head.size() < 100 || head[18] != 1 || head[19] != 1) return -1;
  const auto byte = [&head](int i) { return quint32(quint8(head[i])); };
  return qint64(byte(24) << 24 | byte(25) << 16 | byte(26) << 8 | byte(27));
}

QString changedUnderneathMessage(const QString& table) {
  return QStringLiteral("组合表 %1 在读入之后已被重新排列或由另一个窗口、另一个运行中的程序或本程序以外的程序改写，"
                        "这里的结果不能写入，以免把别的组合标错。请关闭窗口后重新调出该组合表。")
      .arg(table);
}

qint64 renewTableStamp(Database& db, const QString& table) {
  db.exec("CREATE TABLE IF NOT EXISTS " + quoteIdentifier(kStampTable) +
          " (name TEXT PRIMARY KEY COLLATE NOCASE, stamp INTEGER NOT NULL)");
  // Random rather than counted: a file rebuilt from its template and rewritten as often again must
  // not come back to a stamp a copy in memory still holds.
  qint64 stamp = 0;
  while (stamp == 0) stamp = static_cast<qint64>(QRandomGenerator::system()->generate64() >> 1);
  auto q = db.prepare("INSERT INTO " + quoteIdentifier(kStampTable) +
                      " (name, stamp) VALUES (?, ?) ON CONFLICT(name) DO UPDATE SET stamp=excluded.stamp");
  q.bind(1, table.toLower().toStdString());
  q.bind(2, static_cast<int64_t>(stamp));
  q.exec();
  return stamp;
}

const QStringList& figStatColumns() { return statColumnList(); }

}  // namespace velmora
