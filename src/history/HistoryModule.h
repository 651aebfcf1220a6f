#pragma once

class QMainWindow;

namespace velmora {

class Session;

// Wires the history commands into the main window: finds its controls and menu actions by
// objectName, connects them and enables them. Called once by the main window after it has
// built its controls and connected its own handlers.
void installHistoryModule(QMainWindow& form1, Session& session);

}  // namespace velmora
