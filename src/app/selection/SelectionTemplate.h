#pragma once
#include <QStringList>
#include "app/Prompter.h"
#include <QString>
#include <optional>
#include <vector>

namespace velmora {

class Database;
class SelectionController;

// The selection template: steps stored in Xhmb (Idx 1..n without gaps, cmd 0..4, nmb) that add
// numbers to the current selection when the template runs.
struct TemplateStep {
  int idx = 0;
  int cmd = 0;
  int nmb = 0;
};

namespace seltemplate {

inline constexpr int kKinds = 5;

// The list text of a step kind ("选择多个高频号码" ...); empty for an unknown kind.
QString kindText(int cmd);

// The input box of kinds 0..3 and the values it accepts.
struct KindPrompt {
  QString prompt, title, defaultText;
  int lo = 0, hi = 0;
};
KindPrompt kindPrompt(int cmd);
// Asks for the value of a kind 0..3 with its box, again after a value out of its range; nullopt
// when the player cancels. The selection menu's four picks ask the same.
std::optional<int> askValue(Prompter& prompter, int cmd);

std::vector<TemplateStep> steps(Database& filnum);

// Appends a step after the last one. Throws on a database failure.
void addStep(Database& filnum, int cmd, int nmb);

// Deletes the step with that Idx and numbers the rest 1..n again, in one transaction.
void removeStep(Database& filnum, int idx);

// What the selection template window shows and changes, on the profile's "filnum.mdb" (none while
// no profile is open). A failure is told through the controller's prompter; the changes are
// written by the file's store worker.
// The stored steps; a template that cannot be read is told and shows no step.
std::vector<TemplateStep> load(SelectionController& controller);
// Appends a step of kind `cmd` with value `nmb`.
void add(SelectionController& controller, int cmd, int nmb);
// Asks, then deletes `step` and numbers the rest anew.
void askRemove(SelectionController& controller, const TemplateStep& step);

// Runs every step in order on the controller's selection. Steps of a kind that cannot run (no
// history, a saved selection that is gone) choose nothing. Returns the steps that failed (a saved
// selection that could not be read), one line each, for the player to be told.
[[nodiscard]] QStringList run(const std::vector<TemplateStep>& steps, SelectionController& controller);

}  // namespace seltemplate

}  // namespace velmora
