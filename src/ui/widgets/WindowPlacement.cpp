#include "ui/widgets/WindowPlacement.h"

#include <QEvent>
#include <algorithm>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>

namespace velmora {

void centreOn(QWidget* window, const QWidget* anchor) {
  const QWidget* over = anchor ? anchor->window() : nullptr;
  QScreen* screen = over ? over->screen() : window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  const QPoint middle = over ? over->frameGeometry().center() : area.center();
  QRect frame = window->frameGeometry();
  frame.moveCenter(middle);
  if (area.isValid()) {
    // A window larger than the work area keeps its top left corner on it.
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
  }
  window->move(frame.topLeft());
}

namespace {
class CentreWhenShown final : public QObject {
 public:
  explicit CentreWhenShown(QWidget* window) : QObject(window) { window->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent()) {
      auto* window = static_cast<QWidget*>(watched);
      centreOn(window, window->parentWidget());
      window->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }
};
}  // namespace

void centreOnParentWhenShown(QWidget* window) { new CentreWhenShown(window); }

QSize roomInWorkArea(const QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // Before a window is shown its frame is not known: allow for a title bar and borders as the
  // common desktops draw them, or for the frame a shown window has where that is larger.
  QSize frame(8, 40);
  if (window->isVisible()) frame = frame.expandedTo(window->frameGeometry().size() - window->size());
  return (screen->availableGeometry().size() - frame).expandedTo(QSize(0, 0));
}

void resizeWithinWorkArea(QWidget* window, const QSize& wanted) {
  window->resize(wanted.boundedTo(roomInWorkArea(window)));
}

}  // namespace velmora
