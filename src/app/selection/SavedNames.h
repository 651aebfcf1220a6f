#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/selection/SavedSelections.h"

namespace velmora {

class Database;
class Prompter;
class Session;

// The saved names a name picker lists: the saved selections of the profile's numsave.mdb or the
// saved filter settings of its filnum.mdb, and the deletes and renames of one listed row, asked
// and told through the prompter. A row is acted on by its key, so rows that share its name stay.
class SavedNames {
 public:
  using Kind = NamedRowStore::Kind;
  using Row = NamedRowStore::Row;

  // `title` heads the messages (the picker's caption).
  SavedNames(Kind kind, Session& session, Prompter& prompter, QString title);

  // Reads the rows anew; a failure is told and leaves the list empty.
  void reload();
  // The column headings as the player reads them (the settings table names its column in English).
  const QStringList& header() const { return header_; }
  const std::vector<Row>& rows() const { return rows_; }

  // Deletes listed row `row` after asking; a failure is told. True when the list was read anew.
  bool remove(int row);
  // Asks the new name of listed row `row` (Cancel or an empty name changes nothing) and renames it;
  // a failure is told. True when the list was read anew.
  bool rename(int row);

 private:
  Database* database() const;

  Kind kind_;
  Session& session_;
  Prompter& prompter_;
  QString title_;
  QStringList header_;
  std::vector<Row> rows_;
};

}  // namespace velmora
