#pragma once
#include <QAccessible>
#include <QGuiApplication>
#include <QStyleHints>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

namespace velmora::test {

// Clicks the centre of the box the accessibility bus reports for `w`, as a pointer tool does
// (voice control's "click 过滤剩余"): at that point of the window, on whatever the window shows
// there. Returns what was clicked.
inline QWidget* clickAccessibleCentre(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  if (!iface) return nullptr;
  QWidget* const window = w->window();
  const QPoint inWindow = window->mapFromGlobal(iface->rect().center());
  QWidget* const hit = window->childAt(inWindow);
  if (hit) QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, inWindow));
  return hit;
}

// Clicks the points `at` of `window` one right after the other, as the window system delivers a
// quick run of clicks: the toolkit hands a press close in time and place to the one before on as
// a double click alone (no press), and the press after a double click as a press again.
inline void quickClicks(QWidget* window, const QList<QPoint>& at) {
  QWindow* const handle = window->windowHandle();
  for (const QPoint& p : at) {
    const QPointF global = handle->mapToGlobal(p);
    qt_handleMouseEvent(handle, p, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {},
                        ++QTest::lastMouseTimestamp);
    qt_handleMouseEvent(handle, p, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {},
                        ++QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
  }
  // The next click stands alone.
  QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// Clicks the middle of `w` `clicks` times in quick run through its window (2: a double click),
// once the window is laid out as the player sees it and the scroll areas around `w` have brought
// it into sight. Returns false where the window shows something else there.
inline bool clickThroughWindow(QWidget* w, int clicks = 1) {
  QCoreApplication::processEvents();
  for (QWidget* outer = w->parentWidget(); outer && !outer->isWindow(); outer = outer->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(outer)) area->ensureWidgetVisible(w);
  QWidget* const window = w->window();
  const QPoint at = w->mapTo(window, w->rect().center());
  if (window->childAt(at) != w) return false;
  quickClicks(window, QList<QPoint>(clicks, at));
  return true;
}

}  // namespace velmora::test
