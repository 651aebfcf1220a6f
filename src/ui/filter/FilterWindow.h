#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "app/Prompter.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/SuperFilters.h"
#include "engine/filter/TemplateSteps.h"
#include "ui/filter/FilterFrame.h"

class QRadioButton;
class QScrollArea;
class QWidget;

namespace velmora::filter {

class StepOption;

// Opens the five-number filter window of `mode` modally over `table` (rows just generated and
// written) or, with no table, over what the mode's table holds in the profile's "filnum.mdb"; the
// profile's workspace keeps the rows as the table's document. A missing table or database tells
// the player so and opens nothing.
void openFilterWindow(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table, QWidget* parent);

// The five-number filter window, one class for all seven modes: the list of the remaining rows
// of the mode's combination table, the condition register, the whole-list steps, the integrated
// filter, saved settings, export and printing. The frame "超级过滤" holds a host for the panel of
// super filters and templates, which works on this window's table through its controller.
//
// The rows are the workspace's document, which outlives the window: the window holds a guarded
// pointer and follows the document's signals. Its commands run through a FilterController, which
// also decides whether it may close (a write that fails is told once: try again, stay, discard).
class FilterWindow : public FilterFrame {
  Q_OBJECT
 public:
  // `document` is the workspace's document of the mode's table.
  FilterWindow(AppContext& ctx, const FilterMode& mode, FilterDocument* document, QWidget* parent = nullptr);

  // Places the super-filter panel in the frame "超级过滤" (replacing one placed before). The
  // window's own recordable buttons record through a SuperFilterPanel's popup; without one they
  // record nothing.
  void setSuperFilterPanel(QWidget* panel);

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
  void runIntegrated();
  // After every step that ran: the list shows the remaining rows, the caption counts them, and a
  // step's note is shown.
  void stepApplied(const StepResult& result);
  void recordStep(TemplateStepKind kind);
  void toggleRow(int viewRow);
  // 所有组合(含被过滤)显示 lists every row again at every click; 过滤剩余 lists the remaining rows
  // when every row was listed.
  void showAllRows();
  void showRemaining();
  void exportList();
  void fitMiddleColumn();

  QRadioButton* remainingView_ = nullptr;  // optZzuhe(0)
  QRadioButton* allRowsView_ = nullptr;    // optZzuhe(1)
  QScrollArea* middle_ = nullptr;  // middleScroll
  QWidget* panelHost_ = nullptr;           // superFilterHost
  QWidget* panel_ = nullptr;
};

}  // namespace velmora::filter
