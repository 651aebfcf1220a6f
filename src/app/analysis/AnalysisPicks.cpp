#include "app/analysis/AnalysisPicks.h"

#include "app/selection/SelectionController.h"

namespace velmora::analysis::picks {

void left(SelectionController& selection, int n) { selection.numberLeftClick(n); }

void right(SelectionController& selection, int n, const std::function<void()>& popup) {
  selection.numberRightClick(n);
  if (popup) popup();
  selection.numberRightClickDone();
}

void bankerToggle(SelectionController& selection) { selection.bankerToggle(); }

void renumber(SelectionController& selection) { selection.sortPicks(); }

}  // namespace velmora::analysis::picks
