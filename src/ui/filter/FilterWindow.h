#pragma once
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/Prompter.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSettings.h"
#include "engine/filter/FilterSteps.h"
#include "ui/widgets/FrmPrint.h"
#include "engine/filter/SuperFilters.h"
#include "engine/filter/TemplateSteps.h"
#include "app/workspace/FilterDocument.h"

class QLineEdit;
class QRadioButton;
class QScrollArea;
class QTableView;
class QWidget;

namespace velmora {
struct AppContext;
}

namespace velmora::filter {

class CombinationListModel;
class FilterController;
class ConditionRegister;
class StepOption;

// Opens the five-number filter window of `mode` modally over `table` (rows just generated and
// written) or, with no table, over what the mode's table holds in the profile's "filnum.mdb"; the
// profile's workspace keeps the rows as the table's document. A missing table or database tells
// the player so and opens nothing.
void openFilterWindow(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table, QWidget* parent);

// The five-number filter window, one class for all seven modes: the list of the remaining rows
// of the mode's combination table, the condition register, the whole-list steps, the integrated
// filter, saved settings, export and printing. The frame "超级过滤" holds a host for the panel of
// super filters and templates, which works on this window's table through the accessors below.
//
// The rows are the workspace's document, which outlives the window: the window holds a guarded
// pointer and follows the document's signals. Its commands run through a FilterController, which
// also decides whether it may close (a write that fails is told once: try again, stay, discard).
class FilterWindow : public QDialog {
  Q_OBJECT
 public:
  // `document` is the workspace's document of the mode's table.
  FilterWindow(AppContext& ctx, const FilterMode& mode, FilterDocument* document, QWidget* parent = nullptr);
  ~FilterWindow() override;

  const FilterMode& mode() const { return mode_; }
  AppContext& context() { return ctx_; }
  // nullptr once the workspace closed the document.
  FilterDocument* document() const { return document_; }
  // The register as the controls show it now.
  FilterSettings currentSettings() const;
  // Puts settings back into the controls (a restored setting, a browsed or replayed template
  // step); nothing runs.
  void applySettings(const FilterSettings& settings);
  // The super filters' parameters of this mode, kept while the profile is open.
  SuperFilterParams& superFilterParams();

  // Places the super-filter panel in the frame "超级过滤" (replacing one placed before). The
  // window's own recordable buttons record through a SuperFilterPanel's popup; without one they
  // record nothing.
  void setSuperFilterPanel(QWidget* panel);
  QWidget* superFilterPanel() const { return panel_; }

  // How prints leave the program; tests replace the printer check. Written files open through
  // the context's file opener.
  void setPrintOutput(PrintOutput output) { printOutput_ = std::move(output); }

  void done(int result) override;

 public Q_SLOTS:
  // Takes the table afresh from the database (after another command rewrote it, as emptying the
  // combination template does) and relists.
  void reloadTable();

 Q_SIGNALS:
  // A step was recorded into the filter template; `steps` is how many it holds now.
  void templateStepRecorded(int steps);

 private:
  void buildWindow();
  QWidget* buildLeftColumn();
  QWidget* buildListArea();
  void showOpeningList();
  void showCaption();
  void runCondition(int k);
  void runIntegrated();
  void runWholeList(void (*step)(CombinationTable&));
  // After every step that ran: the list shows the remaining rows, the caption counts them, and a
  // step's note is shown.
  void stepApplied(const StepResult& result);
  void showRemainingChosen();
  void recordStep(TemplateStepKind kind);
  void toggleRow(int viewRow);
  void showPage();
  void showAllRows();
  void saveSetting();
  void restoreSetting();
  void exportList();
  void printList();
  void tableWriteFailed(const QString& error);
  void fitMiddleColumn();
  ConditionEnv env() const;
  void message(const QString& text, MsgIcon icon = MsgIcon::Warning);

  AppContext& ctx_;
  const FilterMode mode_;
  QPointer<FilterDocument> document_;
  bool closing_ = false;  // done() is waiting for the write or asking
  FilterController* controller_ = nullptr;  // what the window's commands do
  // A write that fails after a step is told once in the window's life; closing asks what to do.
  CombinationListModel* model_ = nullptr;
  ConditionRegister* register_ = nullptr;
  QTableView* grid_ = nullptr;
  QLineEdit* page_ = nullptr;
  QRadioButton* keep_ = nullptr;         // Option1(0)
  QRadioButton* exclude_ = nullptr;      // Option1(1)
  QRadioButton* andLogic_ = nullptr;     // Option37(0)
  QRadioButton* orLogic_ = nullptr;      // Option37(1)
  QRadioButton* remainingView_ = nullptr;  // optZzuhe(0)
  QRadioButton* allRowsView_ = nullptr;    // optZzuhe(1)
  QScrollArea* middle_ = nullptr;  // middleScroll
  QWidget* panelHost_ = nullptr;           // superFilterHost
  QWidget* panel_ = nullptr;
  PrintOutput printOutput_;
};

}  // namespace velmora::filter
