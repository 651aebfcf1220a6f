#pragma once
#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

#include "app/prize/PrizeCheckController.h"

class QLabel;
class QLineEdit;
class QTableView;
class QTableWidget;

namespace velmora {

struct AppContext;

namespace prize {
class PrizeListModel;
}

// The prize check window, a view over the check of a five-number table against the newest draw:
// shows the bought and the filtered rows with their hits and prizes, the winners per level and the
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

  const prize::PrizeCheck& prizeCheck() const { return controller_->check(); }
  // The report written by the return command (empty before).
  const QString& reportPath() const { return controller_->reportPath(); }
  // The clock that dates the report; tests set their own.
  void setClock(std::function<QDateTime()> clock) { controller_->setClock(std::move(clock)); }
  // The prize columns go into the table while the window is up; this waits until they are
  // written (and tells the player if they could not be). Leaving the window waits too.
  void waitForStoredColumns() { controller_->waitForStoredColumns(); }

  void done(int result) override;

 private:
  GAganDj(std::unique_ptr<prize::PrizeCheckController> check, QWidget* parent);
  static std::unique_ptr<GAganDj> viewOf(std::unique_ptr<prize::PrizeCheckController> check, QWidget* parent);
  bool sixNumber() const { return controller_->sixNumber(); }
  const prize::PrizeRows& rows() const { return controller_->rows(); }
  const prize::PrizeRules& rules() const { return controller_->rules(); }
  const prize::PrizeCheck& result() const { return controller_->check(); }
  void buildWindow();
  void buildGroupWindow();
  void fillSummary();
  void showMoney();
  void sortLists();
  void showPage(bool filtered);
  void leaveWithReport();

  std::unique_ptr<prize::PrizeCheckController> controller_;
  bool reportSorted_ = false;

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
  bool closing_ = false;
};

}  // namespace velmora
