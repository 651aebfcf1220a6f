#pragma once
#include <QAccessible>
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

}  // namespace velmora::test
