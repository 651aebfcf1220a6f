#pragma once
#include <QApplication>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "support/UiHelpers.h"

namespace velmora::test {

// Walks the Tab chain of the active window once round from the control in focus, pressing Tab
// (Shift+Tab when `backward`) as the player does, and names every control that took the focus
// without being wholly in sight; `reached` gets the names of all controls the walk reached.
inline QStringList tabbedOutOfSight(bool backward, QStringList* reached = nullptr) {
  QWidget* const start = QApplication::focusWidget();
  if (!start) return {QStringLiteral("nothing has the focus")};
  QStringList hidden;
  for (int step = 0; step < 2000; ++step) {
    QWidget* const at = QApplication::focusWidget();
    QTest::keyClick(at, backward ? Qt::Key_Backtab : Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
    QWidget* const now = QApplication::focusWidget();
    if (!now || now == at) return hidden << QStringLiteral("Tab stays on %1").arg(at->objectName());
    if (now == start) return hidden;
    if (reached) *reached << now->objectName();
    if (!whollyInSight(now)) hidden << now->objectName();
  }
  return hidden << QStringLiteral("the walk never came round");
}

// Presses Tab (Shift+Tab when `backward`) from `from`, as the player does, until the focus enters
// one of `group`, and returns the one it entered; nullptr when the walk came round without.
inline QWidget* tabbedInto(QWidget* from, const QList<QWidget*>& group, bool backward) {
  from->setFocus(Qt::OtherFocusReason);
  for (int step = 0; step < 2000; ++step) {
    QWidget* const at = QApplication::focusWidget();
    if (!at) return nullptr;
    QTest::keyClick(at, backward ? Qt::Key_Backtab : Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
    QWidget* const now = QApplication::focusWidget();
    if (group.contains(now)) return now;
    if (!now || now == at || now == from) return nullptr;
  }
  return nullptr;
}

}  // namespace velmora::test
