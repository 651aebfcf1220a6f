#pragma once

class QScrollArea;

namespace velmora {

// A control inside `area` that takes the focus from the keyboard (Tab, Shift+Tab, its Alt+letter)
// or from the program is scrolled into the area's visible part, also when the focus comes from
// outside the area, which the area does not do by itself. A click scrolls nothing: the control
// is under the mouse already, and moving it away would lose the release. Holds for controls added
// to the area later; with areas inside areas, each one brings the control into its own view.
void keepFocusInSight(QScrollArea* area);

}  // namespace velmora
