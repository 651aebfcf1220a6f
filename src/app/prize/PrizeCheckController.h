#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "engine/prize/PrizeCheck.h"

namespace velmora {

struct AppContext;
class StoreWorker;
class Database;
class Prompter;
struct FigHistory;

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
  // After a rebuild found by the columns' write: puts the checked table into the new file (the
  // rows its filter document holds); true when the table is there again.
  std::function<bool()> restoreTable = {};
  // The profile's prize rules of its game kind, for the five-number check.
  prize::PrizeRules rules = {};
  // The game's N: a row holding a number above it is no ticket of the game and refuses the table.
  int poolSize = 30;
};

namespace prize {

// One prize check of a combination table against the newest draw, without a window: reads and
// checks the rows (on the profile's store worker, while the windows paint), writes the prize
// columns beside the window that shows them, offers the rebuild of a file found damaged, and
// writes the report. Every failure is told to the player through the setup's prompter.
class PrizeCheckController : public QObject {
  Q_OBJECT
 public:
  // Reads and checks the table; nullptr when the check cannot run (the player has been told why).
  static std::unique_ptr<PrizeCheckController> open(const PrizeCheckSetup& setup);
  // The check of `table` in the session's profile: its pending filter steps are stored first, so
  // that the check reads what the filter window shows. The six-number table gets the six-number check.
  static std::unique_ptr<PrizeCheckController> open(AppContext& ctx, const QString& table);
  // Waits for nothing and asks nothing: a columns' write under way holds its own share of the rows
  // and the check, ends on the worker (the profile's close waits for it), and its outcome then
  // goes nowhere.
  ~PrizeCheckController() override;

  const PrizeRows& rows() const { return checked_->rows; }
  const Draw& draw() const { return draw_; }
  const PrizeRules& rules() const { return checked_->rules; }
  const PrizeCheck& check() const { return checked_->check; }
  bool sixNumber() const { return rows().width == kSixNumberWidth; }
  Prompter& prompter() const { return prompter_; }

  // Writes the prize columns into the table beside whatever shows the check; a failure is told
  // when its outcome arrives (or at waitForStoredColumns).
  void storeColumns();
  // Waits until the columns are written (or their failure told), the windows painting but taking
  // no input, with progress from about 300 ms.
  void waitForStoredColumns();

  // The clock that dates the report; tests set their own.
  void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  // Writes the report of the check, every bought row in table order or, `sorted`, by hits. False
  // when it could not be written (the player has been told why).
  bool writeReport(bool sorted);
  // The report written last (empty before).
  const QString& reportPath() const { return reportPath_; }

 private:
  PrizeCheckController(const PrizeCheckSetup& setup, PrizeRows rows, PrizeCheck check, Draw draw, PrizeRules rules);
  void columnsStored();
  // The columns' write found the file damaged and it was rebuilt: the columns go into the new file
  // once it holds the table again.
  void storeIntoRebuiltFile();

  Prompter& prompter_;
  QString profile_;
  QString dbPath_;
  // The rows, their check and the rules, shared with a columns' write under way.
  struct Checked {
    PrizeRows rows;
    PrizeCheck check;
    PrizeRules rules;
  };
  std::shared_ptr<Checked> checked_;
  Draw draw_;
  std::function<bool(const std::exception&)> rebuildIfDamaged_;
  std::function<bool()> restoreTable_;
  std::shared_ptr<StoreWorker> worker_;
  quint64 columnsJob_ = 0;  // the worker's write of the prize columns, until its outcome is taken
  QString writeError_;
  std::exception_ptr writeFailure_;
  QString reportPath_;
  std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
};

}  // namespace prize
}  // namespace velmora
