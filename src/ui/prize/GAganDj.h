#pragma once
#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

#include "engine/prize/PrizeCheck.h"

class QLabel;
class QLineEdit;
class QTableView;
class QTableWidget;

namespace velmora {

struct AppContext;
class StoreWorker;
class Database;
class Prompter;
struct FigHistory;

namespace prize {
class PrizeListModel;
}
namespace filter {
class CombinationTable;
}

// What a prize check needs: the profile's "filnum.mdb", the profile, its game kind, its history
// and the combination table to check.
struct PrizeCheckSetup {
  Database& db;
  Prompter& prompter;
  QString profile;
  bool specialGame = false;
  const FigHistory& history;
  QString table;
  // Offered a failure to read the table or to write the prize columns; true when it found the file
  // damaged and rebuilt it.
  std::function<bool(const std::exception&)> rebuildIfDamaged = {};
  // Numbers a row: 6 for the six-number groups, which are checked for their hits alone.
  int width = 5;
  // The table's rows as a filter document holds them, when that is what the table holds now:
  // checked without reading the table again.
  const filter::CombinationTable* rowsInMemory = nullptr;
  // After a rebuild found by the columns' write: puts the checked table into the new file (the
  // rows its filter document holds); true when the table is there again.
  std::function<bool()> restoreTable = {};
  // The profile's prize rules of its game kind, for the five-number check.
  prize::PrizeRules rules = {};
};

// The prize check window: checks every row of a five-number table against the newest draw, shows
// the bought and the filtered rows with their hits and prizes, the winners per level and the
// money, and on leaving through its return command writes the report.
//
// On the six-number table (objectName "GAganfDj") it counts the hits of the groups alone: one
// list of the bought groups with their hits and what they cost, sorted and paged as the
// five-number lists are; no levels, no income, no report.
class GAganDj : public QDialog {
  Q_OBJECT
 public:
  // Runs the check and builds the window; nullptr when the check cannot run (the player has been
  // told why).
  static std::unique_ptr<GAganDj> open(const PrizeCheckSetup& setup, QWidget* parent = nullptr);
  // The check of `table` in the session's profile: its pending filter steps are stored first, so
  // that the check reads what the filter window shows. The six-number table gets the six-number check.
  static std::unique_ptr<GAganDj> open(AppContext& ctx, const QString& table, QWidget* parent = nullptr);
  ~GAganDj() override;

  const prize::PrizeCheck& prizeCheck() const { return check_; }
  // The report written by the return command (empty before).
  const QString& reportPath() const { return reportPath_; }
  // The clock that dates the report; tests set their own.
  void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  // The prize columns go into the table while the window is up; this waits until they are
  // written (and tells the player if they could not be). Leaving the window waits too.
  void waitForStoredColumns();

  void done(int result) override;

 private:
  GAganDj(const PrizeCheckSetup& setup, prize::PrizeRows rows, prize::Draw draw, prize::PrizeRules rules,
          QWidget* parent);
  bool sixNumber() const { return rows_.width == prize::kSixNumberWidth; }
  void buildWindow();
  void buildGroupWindow();
  void fillSummary();
  void showMoney();
  void sortLists();
  void showPage(bool filtered);
  void leaveWithReport();
  void storeColumns(const QString& dbPath);
  void columnsStored();
  // The columns' write found the file damaged and it was rebuilt: the columns go into the new file
  // once it holds the table again.
  void storeIntoRebuiltFile();

  Prompter& prompter_;
  QString profile_;
  prize::PrizeRows rows_;
  prize::Draw draw_;
  prize::PrizeRules rules_;
  prize::PrizeCheck check_;
  bool reportSorted_ = false;
  QString reportPath_;
  std::shared_ptr<StoreWorker> worker_;
  quint64 columnsJob_ = 0;  // the worker's write of the prize columns, until its outcome is taken
  QString dbPath_;
  QString writeError_;
  std::exception_ptr writeFailure_;
  std::function<bool(const std::exception&)> rebuildIfDamaged_;
  std::function<bool()> restoreTable_;
  std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };

  prize::PrizeListModel* boughtModel_ = nullptr;
  prize::PrizeListModel* filteredModel_ = nullptr;
  QTableView* boughtView_ = nullptr;
  QTableView* filteredView_ = nullptr;
  QTableWidget* summary_ = nullptr;
  QLineEdit* boughtPage_ = nullptr;
  QLineEdit* filteredPage_ = nullptr;
  QLabel* spent_ = nullptr;
  QLabel* income_ = nullptr;
  QLabel* profit_ = nullptr;
};

}  // namespace velmora
