#pragma once
#include <QApplication>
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

}  // namespace velmora::test
