#include "store/Schemas.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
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
  return {figTable(), ylqsTable(), gailvTable("Gailv"), gailvTable("Gailvtmp"), templates::downloadedGameTable()};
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

// ---- what a file holds on, in or under a table of the program ----

bool isIdChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80; }

// Where the quoted name or text opening at `i` ends (just past its closing quote, or the end).
qsizetype quotedEnd(QStringView sql, qsizetype i) {
  const QChar close = sql[i] == u'[' ? QChar(u']') : sql[i];
  for (qsizetype j = i + 1; j < sql.size(); ++j) {
    if (sql[j] != close) continue;
    if (close != u']' && j + 1 < sql.size() && sql[j + 1] == close) {
      ++j;  // a doubled quote stands for itself
      continue;
    }
    return j + 1;
  }
  return sql.size();
}

bool opensQuote(QChar c) { return c == u'\'' || c == u'"' || c == u'`' || c == u'['; }

// The statement as SQLite reads it, its comments each read as one blank.
QString withoutComments(QStringView sql) {
  QString out;
  out.reserve(sql.size());
  for (qsizetype i = 0; i < sql.size();) {
    if (opensQuote(sql[i])) {
      const qsizetype end = quotedEnd(sql, i);
      out += sql.mid(i, end - i);
      i = end;
    } else if (sql.mid(i, 2) == u"--") {
      while (i < sql.size() && sql[i] != u'\n') ++i;
      out += u' ';
    } else if (sql.mid(i, 2) == u"/*") {
      const qsizetype end = sql.indexOf(u"*/", i + 2);
      i = end < 0 ? sql.size() : end + 2;
      out += u' ';
    } else {
      out += sql[i++];
    }
  }
  return out;
}

// Blanks folded, none beside a parenthesis or a comma, letters in one case: the forms a statement
// compares by.
QString foldedForm(QStringView text) {
  QString out = text.toString().simplified().toUpper();
  static const QRegularExpression spaceAtPunctuation(QStringLiteral(R"(\s*([(),])\s*)"));
  out.replace(spaceAtPunctuation, QStringLiteral("\\1"));
  return out;
}

// The name at the start of a column definition (unquoted) and what follows it.
struct Definition {
  QString name;
  QString rest;
  bool quotedName = false;
};

Definition splitDefinition(QStringView part) {
  Definition d;
  const QStringView text = part.trimmed();
  qsizetype end = 0;
  if (!text.isEmpty() && opensQuote(text[0])) {
    end = quotedEnd(text, 0);
    const QChar open = text[0];
    d.name = text.mid(1, std::max<qsizetype>(0, end - 2)).toString();
    if (open != u'[') d.name.replace(QString(2, open), QString(open));
    d.quotedName = true;
  } else {
    while (end < text.size() && isIdChar(text[end])) ++end;
    d.name = text.left(end).toString();
  }
  d.rest = text.mid(end).trimmed().toString();
  return d;
}

// A CREATE TABLE statement's column definitions and table constraints, and what follows its
// closing parenthesis; false for a statement of another form.
bool splitTableStatement(const QString& sql, QStringList* parts, QString* tail) {
  static const QRegularExpression head(QStringLiteral(R"(^\s*CREATE\s+TABLE\s+)"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = head.match(sql);
  if (!m.hasMatch()) return false;
  const QStringView text(sql);
  qsizetype i = m.capturedEnd();
  if (i < text.size() && opensQuote(text[i])) i = quotedEnd(text, i);
  else
    while (i < text.size() && isIdChar(text[i])) ++i;
  while (i < text.size() && text[i].isSpace()) ++i;
  if (i >= text.size() || text[i] != u'(') return false;
  int depth = 0;
  qsizetype start = i + 1;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (opensQuote(c)) {
      i = quotedEnd(text, i) - 1;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      if (--depth == 0) break;
    } else if (c == u',' && depth == 1) {
      *parts << text.mid(start, i - start).toString();
      start = i + 1;
    }
  }
  if (i >= text.size()) return false;
  *parts << text.mid(start, i - start).toString();
  *tail = text.mid(i + 1).trimmed().toString();
  return true;
}

// A type the column may be declared with where nothing else is said of it: the value of a row
// that leaves the column out is then none, and nothing is worked out for it.
bool isPlainType(const QString& folded) {
  static const QStringList plain = {QString(), "INTEGER", "INT", "REAL", "TEXT", "BLOB", "NUMERIC"};
  return plain.contains(folded);
}

QString columnFault(const Definition& d) {
  const QString folded = foldedForm(d.rest);
  static const QRegularExpression computed(QStringLiteral(R"(\bGENERATED\b|\bAS\()"));
  static const QRegularExpression preset(QStringLiteral(R"(\bDEFAULT\b)"));
  const QString what = computed.match(folded).hasMatch() ? QStringLiteral("计算值（GENERATED）")
                       : preset.match(folded).hasMatch()
                           ? QStringLiteral("默认值（DEFAULT）")
                           : QStringLiteral("约束（%1）").arg(quotedOutside(d.rest));
  return QStringLiteral("列“%1”带有本程序不设的%2").arg(quotedOutside(d.name), what);
}

// What the definition of the table (`sql`) has that the program does not write: a column
// definition other than `forms` gives, a table constraint or a table option. Empty when none.
QString tableDefinitionFault(const QString& sql, const std::vector<Column>& forms) {
  QStringList parts;
  QString tail;
  const QString text = withoutComments(sql);
  if (!splitTableStatement(text, &parts, &tail))
    return QStringLiteral("定义不是本程序建表的形式（%1）").arg(quotedOutside(sql));
  static const QStringList constraintWords = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"};
  for (const QString& part : parts) {
    const Definition d = splitDefinition(part);
    if (d.name.isEmpty() || (!d.quotedName && constraintWords.contains(d.name.toUpper())))
      return QStringLiteral("定义带有本程序不设的约束（%1）").arg(quotedOutside(part.trimmed()));
    const QString folded = foldedForm(d.rest);
    bool known = false, allowed = false;
    for (const Column& c : forms) {
      if (c.name.compare(d.name, Qt::CaseInsensitive) != 0) continue;
      known = true;
      allowed = allowed || foldedForm(c.type) == folded;
    }
    if (!(allowed || (!known && isPlainType(folded)))) return columnFault(d);
  }
  if (!tail.isEmpty()) return QStringLiteral("定义带有本程序不设的表选项（%1）").arg(quotedOutside(tail));
  return {};
}

std::vector<Column> stampColumns() {
  return {{"name", "TEXT PRIMARY KEY COLLATE NOCASE"}, {"stamp", "INTEGER NOT NULL"}};
}

const QString kStampTable = QStringLiteral("tableStamps");

}  // namespace

QString foreignSchemaFault(Database& db, const QString& table, const std::vector<Column>& columnForms,
                           const std::vector<Index>& indexes) {
  auto q = db.prepare("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE");
  q.bind(1, table.toStdString());
  while (q.executeStep()) {
    const std::string type = q.getColumn(0).getString();
    const SQLite::Column nameCell = q.getColumn(1);
    const QString name = QString::fromUtf8(nameCell.getText(), nameCell.getBytes());
    const SQLite::Column sqlCell = q.getColumn(2);
    const QString sql = QString::fromUtf8(sqlCell.getText(), sqlCell.getBytes());
    if (type == "table") {
      if (QString fault = tableDefinitionFault(sql, columnForms); !fault.isEmpty()) return fault;
    } else if (type == "index") {
      if (sqlCell.isNull()) continue;  // SQLite's own, for a key the table's definition declares
      bool own = false;
      for (const Index& i : indexes)
        own = own || (i.name.compare(name, Qt::CaseInsensitive) == 0 &&
                      foldedForm(withoutComments(i.sql)) == foldedForm(withoutComments(sql)));
      if (!own) return QStringLiteral("索引“%1”不是本程序建的").arg(quotedOutside(name));
    } else if (type == "trigger") {
      // A connection that runs triggers is one of a test that makes a write fail through its own.
      int runs = 0;
      sqlite3_db_config(db.raw().getHandle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &runs);
      if (!runs) return QStringLiteral("触发器“%1”不是本程序建的").arg(quotedOutside(name));
    } else {
      return QStringLiteral("名字下是一个视图，不是表");
    }
  }
  return {};
}

namespace {
[[noreturn]] void throwForeign(Database& db, const QString& table, const QString& fault) {
  throw DbError(DbCause::Malformed, db.path(),
                QStringLiteral("%1 中表 %2 的%3").arg(QDir::toNativeSeparators(db.path()), table, fault));
}

QString createStatement(const TableDef& t) {
  QStringList cols;
  for (const Column& c : t.columns) cols << quoteIdentifier(c.name) + " " + c.type;
  return "CREATE TABLE " + quoteIdentifier(t.name) + " (" + cols.join(", ") + ")";
}
}  // namespace

void refuseForeignSchema(Database& db, const QString& table, const std::vector<Column>& columnForms,
                         const std::vector<Index>& indexes) {
  const QString fault = foreignSchemaFault(db, table, columnForms, indexes);
  if (!fault.isEmpty()) throwForeign(db, table, fault);
}

void createTableIfMissing(Database& db, const TableDef& table) {
  // A file put in the place of the one checked at opening may hold it in another form.
  refuseForeignSchema(db, table.name, table.columns, table.indexes);
  if (db.tableExists(table.name)) return;
  db.exec(createStatement(table));
  for (const Index& i : table.indexes) db.exec(i.sql);
}

// Creates the tables that are missing and adds the columns, indexes and fixed rows an older file
// lacks; never drops. The statements are gathered by reading first, and a file that lacks nothing
// is not written at all, so a read-only file that is up to date still opens.

void applyTables(Database& db, const std::vector<TableDef>& tables) {
  // An index, a trigger, a constraint or a value a column fills itself in with runs on every row the
  // program writes (an index on zeroblob(5000000 + fig1) grew a file by 200 MB in one read): one
  // the program does not make was put there by someone else, and the file is damaged.
  for (const TableDef& t : tables) refuseForeignSchema(db, t.name, t.columns, t.indexes);
  refuseForeignSchema(db, kStampTable, stampColumns(), {});
  QStringList pending;
  for (const TableDef& t : tables) {
    const bool exists = db.tableExists(t.name);
    if (!exists && t.madeByItsWriter) continue;
    if (!exists) {
      pending << createStatement(t);
    } else {
      const QStringList have = db.columns(t.name);
      for (const Column& c : t.columns) {
        if (have.contains(c.name, Qt::CaseInsensitive)) continue;
        if (t.madeByItsWriter) throwForeign(db, t.name, QStringLiteral("定义缺少列“%1”").arg(c.name));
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
  try {
    auto db = Database::create(temp);
    applyTables(*db, tables);
  } catch (DbError& e) {
    QFile::remove(temp);
    QFile::remove(temp + "-journal");
    e.path = path;  // the template to come, not the name it was being written under
    throw;
  }
  if (!QFile::rename(temp, path)) {
    QFile::remove(temp);
    throw DbError(DbCause::CannotOpen, path, QStringLiteral("模板数据库无法改名为它的名字"));
  }
}


namespace templates {

TableDef downloadedGameTable() {
  TableDef t{kDownloadedGame, {{"Bitnum", "INTEGER NOT NULL"}}, {}, {}};
  t.madeByItsWriter = true;
  return t;
}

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

QString combinationColumnType(const QString& column) {
  if (column == "Numstring" || column == "Fliter") return QStringLiteral("TEXT");
  if (column == "idx") return QStringLiteral("INTEGER PRIMARY KEY");
  if (column.endsWith("unslt") || column == "Gpslt") return QStringLiteral("INTEGER NOT NULL DEFAULT 0");  // start cleared
  return QStringLiteral("INTEGER");
}

std::vector<Column> combinationColumnForms(int numbersPerRow) {
  std::vector<Column> forms;
  for (const QString& c : combinationColumns(numbersPerRow)) {
    const QString today = combinationColumnType(c);
    forms.push_back({c, today});
    // Older files: plain whole-number columns, and a first form whose counts and marks started at 0.
    if (today.contains(' ')) forms.push_back({c, "INTEGER"});
    if (c.endsWith("unslt") || c == "Gpslt" || c == "Errnum" || c == "canshu" || c == "SKnum")
      forms.push_back({c, "INTEGER DEFAULT 0"});
  }
  return forms;
}

void recreateCombinationTable(Database& db, const QString& table, int numbersPerRow) {
  QStringList defs;
  for (const QString& c : combinationColumns(numbersPerRow)) defs << quoteIdentifier(c) + " " + combinationColumnType(c);
  // A view standing in the table's place (put there by another program) goes the same way.
  auto type = db.prepare("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE");
  type.bind(1, table.toStdString());
  const bool view = type.executeStep() && type.getColumn(0).getString() == "view";
  type.reset();
  db.exec((view ? "DROP VIEW " : "DROP TABLE IF EXISTS ") + quoteIdentifier(table));
  db.exec("CREATE TABLE " + quoteIdentifier(table) + " (" + defs.join(", ") + ")");
  renewTableStamp(db, table);
}

qint64 tableStamp(Database& db, const QString& table) {
  if (!db.tableExists(kStampTable)) return 0;
  auto q = db.prepare("SELECT stamp FROM " + quoteIdentifier(kStampTable) + " WHERE name=? COLLATE NOCASE");
  q.bind(1, table.toLower().toStdString());
  return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

qint64 fileChangeCounter(Database& db) {
  const std::optional<QByteArray> start = openFileStart(db.raw(), 28);
  if (!start || start->size() < 28) return -1;
  const auto head = reinterpret_cast<const unsigned char*>(start->constData());
  // Bytes 18 and 19 are 1 with a rollback journal, 2 in write-ahead-log mode.
  if (head[18] != 1 || head[19] != 1) return -1;
  return qint64(quint32(head[24]) << 24 | quint32(head[25]) << 16 | quint32(head[26]) << 8 | quint32(head[27]));
}

QString changedUnderneathMessage(const QString& table) {
  return QStringLiteral("组合表 %1 在读入之后已被重新排列或由另一个窗口、另一个运行中的程序或本程序以外的程序改写，"
                        "这里的结果不能写入，以免把别的组合标错。请关闭窗口后重新调出该组合表。")
      .arg(table);
}

qint64 renewTableStamp(Database& db, const QString& table) {
  QStringList defs;
  for (const Column& c : stampColumns()) defs << c.name + " " + c.type;
  db.exec("CREATE TABLE IF NOT EXISTS " + quoteIdentifier(kStampTable) + " (" + defs.join(", ") + ")");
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

void forgetTableStamp(Database& db, const QString& table) {
  if (!db.tableExists(kStampTable)) return;
  auto q = db.prepare("DELETE FROM " + quoteIdentifier(kStampTable) + " WHERE name=? COLLATE NOCASE");
  q.bind(1, table.toLower().toStdString());
  q.exec();
}

const QStringList& figStatColumns() { return statColumnList(); }

}  // namespace velmora
