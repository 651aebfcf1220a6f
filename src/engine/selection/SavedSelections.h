#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velmora {

class Database;

// One saved selection: a row of SAVE (chosen numbers) and a row of SaveDan (bankers) sharing Idx.
struct SavedSelection {
  int idx = 0;
  QString name;
  std::vector<int> numbers;
  std::vector<int> bankers;
};

namespace saved {

// "选号保存于yy-m-d日h.m.s秒"
QString defaultName(const QDateTime& now);

// Writes both rows in one transaction under Idx = the largest Idx + 1 and returns that Idx.
// Throws (and writes nothing) when the database refuses.
int save(Database& db, const QString& name, const std::vector<int>& numbers, const std::vector<int>& bankers);

// The saved selection with that Idx; nullopt when there is none. Throws on a database failure.
std::optional<SavedSelection> load(Database& db, int idx);

}  // namespace saved

// The rows a name picker lists, renames and deletes: the saved selections of SAVE (keyed by Idx)
// or the saved filter settings of Canshu (keyed by their row id). Every change acts on the one
// row that was picked, never on other rows that share its name.
class NamedRowStore {
 public:
  enum class Kind { SavedSelections, FilterSettings };

  NamedRowStore(Database& db, Kind kind) : db_(db), kind_(kind) {}

  struct Row {
    qint64 key = 0;
    QString name;
    QStringList cells;  // what the grid shows, column 0 the name
  };

  QStringList header() const;
  std::vector<Row> rows() const;  // SAVE in Idx order, Canshu in stored order
  void rename(qint64 key, const QString& newName);
  void remove(qint64 key);  // a saved selection loses its SaveDan row in the same transaction

 private:
  Database& db_;
  Kind kind_;
};

}  // namespace velmora
