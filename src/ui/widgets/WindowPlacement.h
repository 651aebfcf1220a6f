#pragma once

class QWidget;

namespace velmora {

// Places `window` (a top-level window) over the middle of `anchor`'s window, or of the screen
// when there is no anchor, kept wholly inside that screen's work area.
void centreOn(QWidget* window, const QWidget* anchor);

// The first time `window` is shown it opens centred on the window of its parent (see centreOn);
// later showings keep wherever the player has put it.
void centreOnParentWhenShown(QWidget* window);

}  // namespace velmora
