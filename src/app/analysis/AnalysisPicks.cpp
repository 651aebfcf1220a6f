/*
 * Forwards clicks on the analysis windows' numbers to the selection's picking object and holds no
 * state.
 */
#include "app/analysis/AnalysisPicks.h"

#include "app/selection/SelectionController.h"

namespace velmora::analysis::picks {

void left(SelectionController& selection, int n) { selection.picking().numberLeftClick(n); }

void right(SelectionController& selection, int n, const std::function<void()>& popup) {
  selection.picking().numberRightClick(n);
  // numberRightClickDone() runs as soon as `popup` returns; with an empty `popup` it follows the
  // click directly.
  if (popup) popup();
  selection.picking().numberRightClickDone();
}

void bankerToggle(SelectionController& selection) { selection.picking().bankerToggle(); }

void renumber(SelectionController& selection) { selection.picking().sortPicks(); }

}  // namespace velmora::analysis::picks
