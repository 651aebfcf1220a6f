#pragma once

class QMainWindow;

namespace velmora {

struct AppContext;
class SelectionController;

// Wires number selection and the drawing simulation into the main window: finds its controls
// and menu actions by objectName, connects them and enables them. Called once by the main
// window after it has built its controls and connected its own handlers.
SelectionController& installSelectionModule(QMainWindow& form1, AppContext& ctx);

// The commands that open listing windows ("摇奖排列组合(&A)", the listings of the mode menu and
// the banker-drag wheels) stay disabled until the listing windows exist; the generation module
// turns them on here. The selection still tracks when they would be enabled.
void setListingCommandsAvailable(bool available);

// The public commands of the main window's selection menu, for other windows (the history
// analysis window runs the four picks; "添加历史选号号码" merges a saved selection). They do
// nothing before installSelectionModule.
void runFrequencyPick(bool high);   // mnuHihg / mnuLow
void runOmissionPick(bool high);    // mnuYHigh / mnuYLow
void runAddSavedSelection();        // mnuCallAdd

}  // namespace velmora
