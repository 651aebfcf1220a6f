#pragma once
#include <QSize>

class QWidget;

namespace velmora {

// Places `window` (a top-level window) over the middle of `anchor`'s window, or of the screen
// when there is no anchor, kept wholly inside that screen's work area.
void centreOn(QWidget* window, const QWidget* anchor);

// The first time `window` is shown it opens centred on the window of its parent (see centreOn);
// later showings keep wherever the player has put it.
void centreOnParentWhenShown(QWidget* window);

// The largest size of `window` (without its frame) that, with the title bar and borders the
// desktop adds, fits the work area of the screen it opens on.
QSize roomInWorkArea(const QWidget* window);

// Resizes `window` to `wanted`, or smaller where its screen's work area has no room for that
// with the frame: a window opens wholly on a small screen and as large as it likes on a large one.
void resizeWithinWorkArea(QWidget* window, const QSize& wanted);

}  // namespace velmora
