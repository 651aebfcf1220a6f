#pragma once
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace velmora::test {

// Runs `fn` once the modal window or popup that the next call opens is up.
inline void whenShown(std::function<void()> fn) { QTimer::singleShot(50, qApp, [fn] { fn(); }); }

// The visible top-level window of that objectName and type, or nullptr.
template <class T>
T* topLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible())
      if (auto* t = qobject_cast<T*>(w)) return t;
  return nullptr;
}

// The controls below `root` that an accessibility tool would find without a name: buttons, boxes,
// lists, sliders, drawing surfaces and labels that show no text of their own.
inline QStringList unnamedControls(QWidget* root) {
  QStringList unnamed;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // Qt's own parts: a grid's headers and corner, a combo box's editor, the scroll bars of
    // scrolled areas, popups.
    if (w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<QAbstractItemView*>(w->parentWidget()) ||
        qobject_cast<QComboBox*>(w->parentWidget()) ||
        (qobject_cast<QAbstractSlider*>(w) && w->objectName().isEmpty()) || w->window() != root->window())
      continue;
    auto* label = qobject_cast<QLabel*>(w);
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractSlider*>(w) || w->inherits("velmora::PictureBox") ||
                         (label && label->text().isEmpty());
    if (!control) continue;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
      unnamed << w->objectName() + "(" + w->metaObject()->className() + ")";
  }
  return unnamed;
}

}  // namespace velmora::test
