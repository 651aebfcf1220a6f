#pragma once
#include <QDialog>
#include <QPointer>
#include <array>
#include <optional>

#include "app/workspace/FilterDocument.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/Conditions.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSettings.h"
#include "engine/filter/SuperFilters.h"
#include "ui/widgets/FrmPrint.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace velmora {
struct AppContext;
}

namespace velmora::filter {

class CombinationListModel;
class FilterController;
class StepOption;

// Opens the six-number window of `mode` (one of sixNumberModes()) modally over `table` (groups just
// listed and written) or, with no table, over what `zuhef` holds in the profile's workspace.
void openSixNumberWindow(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table, QWidget* parent);

// The six-number filter window, one class for its three modes. It is a view: the groups are the
// workspace's document of `zuhef`, the steps, saved settings and closing run through the same
// FilterController as the five-number window's, over the six-number condition table; the list is
// the same CombinationListModel and prints through the same PrintCombos.
class SixNumberWindow : public QDialog {
  Q_OBJECT
 public:
  SixNumberWindow(AppContext& ctx, const FilterMode& mode, FilterDocument* document, QWidget* parent = nullptr);
  ~SixNumberWindow() override;

  const FilterMode& mode() const { return mode_; }
  FilterDocument* document() const { return document_; }
  FilterSettings currentSettings() const;
  void applySettings(const FilterSettings& settings);
  void setPrintOutput(PrintOutput output) { printOutput_ = std::move(output); }

  void done(int result) override;

 private:
  QWidget* buildListArea();
  QWidget* buildMiddleColumn();
  QWidget* buildConditions();
  void showAmount(const QString& unit);
  void runCondition(int k);
  void runIntegrated();
  void runSuperFilter(SuperFilter which, StepOption* button);
  void showPage();
  void restoreSetting();
  void printList();

  AppContext& ctx_;
  const FilterMode mode_;
  QPointer<FilterDocument> document_;
  bool closing_ = false;  // done() is waiting for the write or asking
  FilterController* controller_ = nullptr;
  CombinationListModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QLabel* amount_ = nullptr;   // Label6
  QLineEdit* page_ = nullptr;  // Text1
  QRadioButton* keep_ = nullptr;
  QRadioButton* exclude_ = nullptr;
  QRadioButton* andLogic_ = nullptr;
  QRadioButton* orLogic_ = nullptr;
  StepOption* integrated_ = nullptr;  // Option29
  std::array<StepOption*, kSixConditionCount> buttons_{};
  std::array<QCheckBox*, kSixConditionCount> ticks_{};
  std::array<std::array<QLineEdit*, 2>, kSixConditionCount> boxes_{};
  PrintOutput printOutput_;
};

}  // namespace velmora::filter
