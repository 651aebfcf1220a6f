/*
 * Stores selections as paired rows in SAVE and SaveDan, and lists, renames and deletes them or the
 * rows of Canshu for a picker. The two rows of a pair are tied by Idx alone, so saving and
 * removing handle both tables within one transaction. NamedRowStore chooses its table by kind, and
 * rows() hands out the key that rename and remove take back.
 */
#include "engine/selection/SavedSelections.h"

#include "store/Database.h"
#include "domain/VbRules.h"

namespace velmora {

namespace saved {

QString defaultName(const QDateTime& now) {
  return QStringLiteral("选号保存于") + dateStamp(now.date()) + timeStamp(now.time());
}

namespace {

// Only as many f columns are named as there are numbers. The first three parameters are Idx, Name
// and Bit, so nums[i] goes to column f(i + 1) through parameter i + 4. Numbers past the 30th are
// dropped, and Bit is capped to match.
void insertRow(Database& db, const QString& table, int idx, const QString& name, const std::vector<int>& nums) {
  QStringList cols{"Idx", "Name", "Bit"};
  QStringList marks{"?", "?", "?"};
  for (size_t i = 0; i < nums.size() && i < 30; ++i) {
    cols << QStringLiteral("f%1").arg(i + 1);
    marks << "?";
  }
  Statement st = db.prepare("INSERT INTO " + quoteIdentifier(table) + " (" + cols.join(", ") + ") VALUES (" +
                                    marks.join(", ") + ")");
  st.bind(1, idx);
  st.bind(2, name.toStdString());
  st.bind(3, int(std::min<size_t>(nums.size(), 30)));
  for (size_t i = 0; i < nums.size() && i < 30; ++i) st.bind(int(i) + 4, nums[i]);
  st.exec();
}

// `found` tells a missing row from a row without numbers, as both return an empty list. `name` may
// be null, `found` may not.
std::vector<int> readNumbers(Database& db, const QString& table, int idx, QString* name, bool* found) {
  Statement st = db.prepare("SELECT * FROM " + quoteIdentifier(table) + " WHERE Idx = ?");
  st.bind(1, idx);
  std::vector<int> out;
  *found = false;
  if (!st.executeStep()) return out;
  *found = true;
  const int bit = st.getColumn("Bit").isNull() ? 0 : st.getColumn("Bit").getInt();
  if (name) *name = QString::fromStdString(st.getColumn("Name").getString());
  for (int i = 1; i <= std::min(bit, 30); ++i) {
    const auto col = st.getColumn(QStringLiteral("f%1").arg(i).toStdString().c_str());
    // An empty column is skipped, so the list can be shorter than Bit says.
    if (!col.isNull()) out.push_back(col.getInt());
  }
  return out;
}

}  // namespace

int save(Database& db, const QString& name, const std::vector<int>& numbers, const std::vector<int>& bankers) {
  Transaction tx(db);
  Statement maxQ = db.prepare("SELECT COALESCE(MAX(Idx), 0) FROM \"SAVE\"");
  // An aggregate query yields one row even for an empty table; COALESCE then gives 0, and the
  // first Idx is 1.
  maxQ.executeStep();
  const int idx = maxQ.getColumn(0).getInt() + 1;
  insertRow(db, "SAVE", idx, name, numbers);
  insertRow(db, "SaveDan", idx, name, bankers);
  tx.commit();
  return idx;
}

std::optional<SavedSelection> load(Database& db, int idx) {
  SavedSelection s;
  s.idx = idx;
  bool found = false;
  s.numbers = readNumbers(db, "SAVE", idx, &s.name, &found);
  if (!found) return std::nullopt;
  // A missing SaveDan row is no failure: the selection loads with no bankers.
  bool danFound = false;
  s.bankers = readNumbers(db, "SaveDan", idx, nullptr, &danFound);
  return s;
}

}  // namespace saved

QStringList NamedRowStore::header() const {
  if (kind_ == Kind::FilterSettings) return {"Name"};
  // These 33 titles must stay in step with the cells rows() fills: name, Bit, f1 to f30, Idx.
  QStringList h{QStringLiteral("选号保存名"), QStringLiteral("选号个(不含胆)")};
  for (int i = 1; i <= 28; ++i) h << QStringLiteral("选%1码").arg(i);
  h << "f29" << "f30" << "Idx";
  return h;
}

std::vector<NamedRowStore::Row> NamedRowStore::rows() const {
  std::vector<Row> out;
  if (kind_ == Kind::FilterSettings) {
    Statement st = db_.prepare("SELECT rowid, Name FROM \"Canshu\" ORDER BY rowid");
    while (st.executeStep()) {
      Row r;
      r.key = st.getColumn(0).getInt64();
      r.name = QString::fromStdString(st.getColumn(1).getString());
      r.cells << r.name;
      out.push_back(r);
    }
    return out;
  }
  QStringList cols{"Idx", "Name", "Bit"};
  for (int i = 1; i <= 30; ++i) cols << QStringLiteral("f%1").arg(i);
  Statement st = db_.prepare("SELECT " + cols.join(", ") + " FROM \"SAVE\" ORDER BY Idx");
  while (st.executeStep()) {
    Row r;
    r.key = st.getColumn(0).getInt64();
    r.name = QString::fromStdString(st.getColumn(1).getString());
    r.cells << r.name;
    // Columns 2 to 32 are Bit and f1 to f30; an unset one shows as a blank cell, not as 0.
    for (int c = 2; c < 33; ++c) {
      const auto v = st.getColumn(c);
      r.cells << (v.isNull() ? QString() : QString::number(v.getInt64()));
    }
    r.cells << QString::number(r.key);
    out.push_back(r);
  }
  return out;
}

void NamedRowStore::rename(qint64 key, const QString& newName) {
  Transaction tx(db_);
  // Both statements take the name first and the key second, so the binding below serves either.
  // For selections only the Name in SAVE changes, which is the one load returns.
  Statement st = db_.prepare(kind_ == Kind::FilterSettings ? "UPDATE \"Canshu\" SET Name = ? WHERE rowid = ?"
                                                                   : "UPDATE \"SAVE\" SET Name = ? WHERE Idx = ?");
  st.bind(1, newName.toStdString());
  st.bind(2, static_cast<int64_t>(key));
  st.exec();
  tx.commit();
}

void NamedRowStore::remove(qint64 key) {
  Transaction tx(db_);
  if (kind_ == Kind::FilterSettings) {
    Statement st = db_.prepare("DELETE FROM \"Canshu\" WHERE rowid = ?");
    st.bind(1, static_cast<int64_t>(key));
    st.exec();
  } else {
    // Deleting from SaveDan matches nothing when the selection has no row there, which is not an
    // error.
    for (const char* table : {"SAVE", "SaveDan"}) {
      Statement st = db_.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE Idx = ?").arg(table));
      st.bind(1, static_cast<int64_t>(key));
      st.exec();
    }
  }
  tx.commit();
}

}  // namespace velmora
