#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "engine/prize/PrizeReport.h"

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTimer;

namespace velmora {

struct AppContext;
class Prompter;
class WorkProgress;

// The report viewer: lists the profile's prize-check reports newest first, shows one at a time,
// steps to the earlier or later one, prints the shown report, and deletes the ticked reports or
// all of them. A long report shows its start at once and the rest fills in beside the window,
// under the busy pointer and, from about 300 ms, a counted progress whose Cancel keeps what is in.
class FrmYk : public QDialog {
  Q_OBJECT
 public:
  FrmYk(const QString& profile, Prompter& prompter, QWidget* parent = nullptr);
  // The reports of the session's profile.
  explicit FrmYk(AppContext& ctx, QWidget* parent = nullptr);
  ~FrmYk() override;

  // Whether a printer is there to print on (the system's printers unless a test says otherwise).
  void setPrinterCheck(std::function<bool()> check) { hasPrinter_ = std::move(check); }

  // The list position of the report shown, -1 when none is.
  int shownPosition() const { return pos_; }
  const std::vector<prize::ReportEntry>& reports() const { return reports_; }

 private:
  void listReports();
  void showReport(int position);
  void fillPart();
  void stopFill();
  void cannotShow(const QString& error);
  void itemTicked(QListWidgetItem* item);
  void printReport();
  void deleteTicked();
  void deleteAll();
  void tellUndeleted(const QStringList& failed);

  QString folder_;
  Prompter& prompter_;
  std::function<bool()> hasPrinter_;
  std::vector<prize::ReportEntry> reports_;
  int pos_ = -1;
  bool listing_ = false;
  QListWidget* list_ = nullptr;
  QPlainTextEdit* box_ = nullptr;
  // The report filling in: its reader and how many of its lines are in the box.
  std::unique_ptr<WorkProgress> fill_;
  std::unique_ptr<prize::ReportReader> reader_;
  qsizetype filled_ = 0;
  QTimer* fillStep_ = nullptr;
};

}  // namespace velmora
