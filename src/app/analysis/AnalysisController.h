#pragma once
#include <optional>

#include "engine/analysis/DrawGrid.h"

namespace velmora {

class Prompter;
struct SelectionState;

namespace analysis {

// The history analysis window without its widgets: the grid of every draw over a copy of the
// history taken when the window opens, and the look-ups that a double click on the grid asks for.
// A look-up asks through the prompter until the answer is one it can use, or the player leaves
// the old figures as they are.
class AnalysisController {
 public:
  AnalysisController(HistoryCopy history, const SelectionState& selection, Prompter& prompter);

  DrawGridSheet& sheet() { return sheet_; }
  const DrawGridSheet& sheet() const { return sheet_; }

  // The look-up of a double click on sheet row `row`: on the omission row the omission counts as
  // of an issue, on any other row the recount. The sheet row it changed, if any.
  std::optional<int> lookUp(int row);
  // Asks how many of the latest draws the count row counts; true when it changed.
  bool recount();
  // Asks for an issue and shows the omission row as it stood after it; true when it changed.
  bool omissionsAsOfIssue();

 private:
  DrawGridSheet sheet_;
  Prompter& prompter_;
};

}  // namespace analysis
}  // namespace velmora
