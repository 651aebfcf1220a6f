#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app/Prompter.h"
#include "app/workspace/FilterDocument.h"
#include "engine/filter/TemplateSteps.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSettings.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/SuperFilters.h"

namespace velmora {
struct AppContext;
}

namespace velmora::filter {

// What a filter window does, without its widgets: it runs the steps on the window's document,
// records template steps, saves and restores named settings, and decides whether the window may
// close. Questions and messages go through the context's prompter; the window shows the document's
// rows and hands in the settings its controls hold. Tests drive it without a window.
class FilterController : public QObject {
  Q_OBJECT
 public:
  FilterController(AppContext& ctx, const FilterMode& mode, FilterDocument* document, QObject* parent = nullptr);

  const FilterMode& mode() const { return mode_; }
  // nullptr once the workspace closed the document.
  FilterDocument* document() const { return document_; }

  // A condition by its button, the integrated filter, a whole-list command. A refused step says
  // why and changes nothing; a step that ran is announced by the document.
  StepResult runCondition(int k, const FilterSettings& settings);
  StepResult runIntegrated(const FilterSettings& settings);
  void runWholeList(void (*step)(CombinationTable&));
  // "多参数导出": the remaining rows with a column per ticked condition, written beside the window
  // to the mode's workbook and handed to the context's file opener. A condition that cannot be
  // computed as the ticks stand refuses the export (said).
  void exportList(const FilterSettings& settings);

  // Records one of the window's own steps into the filter template; the number of steps it holds
  // then, or nullopt when the database refused (said).
  std::optional<int> recordStep(TemplateStepKind kind, const FilterSettings& settings);
  // Asks for a name and saves the settings under it; Cancel or an empty name saves nothing.
  void saveSetting(const FilterSettings& settings);
  // The settings stored under `key` over `current`; nullopt when there is none or it cannot be
  // read (said).
  std::optional<FilterSettings> restoreSetting(qint64 key, const FilterSettings& current);

  // ---- the super filters and the filter template ----

  // The super filters' parameters of this mode: the document's while it is open (they stay while
  // the profile is open), then the controller's own.
  SuperFilterParams& superFilterParams();
  // Asks for the parameters of a super filter (the template filter has none); the answers stay
  // for the next prompt. False when the player ended the questions.
  bool askSuperFilter(SuperFilter which);
  // Asks, then runs the super filter; a step that cannot run says why (titled by the filter).
  StepResult runSuperFilter(SuperFilter which);
  // Records the super filter with the parameters last asked as a template step: the number of
  // steps then, or nullopt when the database refused (said).
  std::optional<int> recordSuperFilter(SuperFilter which);

  // How many steps the filter template holds, or why it cannot be read.
  struct TemplateCount {
    int steps = 0;
    QString unreadable;  // the message when the template cannot be read
  };
  TemplateCount templateSteps();
  // Replays the filter template from `settings` (what the window's controls hold). The settings
  // a replay put back are announced by settingsRestored(); a failure and the summary are said.
  // The result ran when any step changed the rows.
  StepResult replayTemplate(const FilterSettings& settings);
  // "过滤模板末次删除" and "过滤模板清空" after asking: the number of steps left; nullopt when
  // nothing changed.
  std::optional<int> deleteLastTemplateStep();
  std::optional<int> clearTemplateSteps();
  // The description of the template step at `position`: an integrated step's settings are put
  // back over `current` and announced by settingsRestored(), a super-filter step's parameters
  // go into the parameters. nullopt when there is no such step; the text says why when the
  // template cannot be read.
  std::optional<QString> browseTemplateStep(int position, const FilterSettings& current);
  // The mode's template button. True when it emptied the template this window lists, whose rows
  // were then taken afresh.
  bool runTemplateButton();

  // Writes what is unwritten before the window closes. When that fails it says so once and asks:
  // try again, discard the unwritten steps (the rows as the table holds them), or stay. True when
  // the window may close.
  bool mayClose();
  // A write of the document failed: a damaged file is offered its rebuild and the rows then go
  // into the new file; any other failure is told the first time only (closing asks what to do).
  void writeFailed(const QString& error);

 Q_SIGNALS:
  // A template replay or a browsed step put settings back: the window shows them in its controls.
  void settingsRestored(const velmora::filter::FilterSettings& settings);

 private:
  ConditionEnv env() const;
  void say(const QString& text, MsgIcon icon = MsgIcon::Warning) const;

  AppContext& ctx_;
  const FilterMode mode_;
  QPointer<FilterDocument> document_;
  bool writeFailureShown_ = false;
  SuperFilterParams closedParams_;  // what the prompts fill in once the document closed
};

// The document a mode's window opens on: `table` just written (a listing, an import), or else what
// the mode's table holds in the profile's workspace. A damaged file is offered its rebuild and then
// read once more. nullptr, after saying why, when there is nothing to open.
FilterDocument* openModeDocument(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table);

}  // namespace velmora::filter
