#pragma once

class QMainWindow;

namespace velmora {

// Wires number selection and the drawing simulation into the main window: finds its controls
// and menu actions by objectName, connects them and enables them. Called once by the main
// window after it has built its controls and connected its own handlers.
void installSelectionModule(QMainWindow& form1);

}  // namespace velmora
