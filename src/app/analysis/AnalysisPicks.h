#pragma once
#include <functional>

namespace velmora {

class SelectionController;

// Picking on the analysis windows' grids and bars: the same steps as a click on the main window's
// number button, through the selection's controller, so the main window's buttons, lists, counts,
// ticket text and start command change exactly as they do there.
namespace analysis::picks {

// A left click on number n: free → chosen, chosen → free, banker → chosen.
void left(SelectionController& selection, int n);
// A right click on number n: `popup` shows the banker menu (its item runs bankerToggle); then the
// selection settles as after the main window's popup.
void right(SelectionController& selection, int n, const std::function<void()>& popup);
// "胆-选择/取消" on the number last clicked. The start command follows the new counts.
void bankerToggle(SelectionController& selection);
// The chosen numbers and the bankers renumbered in ascending order, as after the window opens
// and after its automatic picks.
void renumber(SelectionController& selection);

}  // namespace analysis::picks
}  // namespace velmora
