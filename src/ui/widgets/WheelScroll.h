#pragma once

class QWidget;

namespace velmora {

// Inside `panel` a list, spin box or slider turns under the mouse wheel only once it has been
// chosen (it has the focus, from a click or the keyboard); a wheel that merely passes over it
// changes nothing. Over such a control the wheel scrolls the panel when the panel is a scroll
// area, as it does over the panel's background; elsewhere it passes on as over the background.
// These controls take the focus by a click or the keyboard, not by the wheel. Holds for controls
// added to the panel later as well; the innermost such panel around a control decides.
void wheelTurnsOnlyChosenControls(QWidget* panel);

}  // namespace velmora
