#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app/Prompter.h"
#include "app/filter/FilterDocument.h"
#include "engine/filter/TemplateSteps.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSettings.h"
#include "engine/filter/FilterSteps.h"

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

  // Records one of the window's own steps into the filter template; the number of steps it holds
  // then, or nullopt when the database refused (said).
  std::optional<int> recordStep(TemplateStepKind kind, const FilterSettings& settings);
  // Asks for a name and saves the settings under it; Cancel or an empty name saves nothing.
  void saveSetting(const FilterSettings& settings);
  // The settings stored under `key` over `current`; nullopt when there is none or it cannot be
  // read (said).
  std::optional<FilterSettings> restoreSetting(qint64 key, const FilterSettings& current);

  // Writes what is unwritten before the window closes. When that fails it says so once and asks:
  // try again, discard the unwritten steps (the rows as the table holds them), or stay. True when
  // the window may close.
  bool mayClose();
  // A write of the document failed: a damaged file is offered its rebuild and the rows then go
  // into the new file; any other failure is told the first time only (closing asks what to do).
  void writeFailed(const QString& error);

 private:
  ConditionEnv env() const;
  void say(const QString& text, MsgIcon icon = MsgIcon::Warning) const;

  AppContext& ctx_;
  const FilterMode mode_;
  QPointer<FilterDocument> document_;
  bool writeFailureShown_ = false;
};

// The document a mode's window opens on: `table` just written (a listing, an import), or else what
// the mode's table holds in the profile's workspace. A damaged file is offered its rebuild and then
// read once more. nullptr, after saying why, when there is nothing to open.
FilterDocument* openModeDocument(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table);

}  // namespace velmora::filter
