// Linked into every window test program: the offscreen screen (laptop-screen.json, 1024×768) gets
// a taskbar strip of 48 pixels at its foot, as a laptop's desktop has, so that a window sized from
// the screen's whole geometry instead of its work area is seen too large. The offscreen platform
// knows no work area of its own, and a change told through the window system is not taken while
// the application starts: the screen's work area is set where Qt keeps it.
#include <QGuiApplication>
#include <QScreen>
#include <private/qscreen_p.h>

#include "support/UiHelpers.h"

namespace {

void giveTheScreenATaskbar() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect whole = screen->geometry();
  static_cast<QScreenPrivate*>(QObjectPrivate::get(screen))->availableGeometry =
      QRect(whole.topLeft(), QSize(whole.width(), velmora::test::kLaptopHeight));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(giveTheScreenATaskbar)
