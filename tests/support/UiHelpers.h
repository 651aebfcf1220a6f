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
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <functional>
#include <memory>

namespace velmora::test {

// Watches the application for the Show of a window that `matches` accepts and then queues `fn`
// once: it runs inside that window's modal loop or popup, as soon as the loop runs.
class ShowHook : public QObject {
 public:
  ShowHook(bool (*matches)(QWidget*), std::function<void()> fn) : matches_(matches), fn_(std::move(fn)) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !fired_ && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow() && matches_(w)) {
        fired_ = true;
        QMetaObject::invokeMethod(this, [this] { fn_(); }, Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  bool (*matches_)(QWidget*);
  std::function<void()> fn_;
  bool fired_ = false;
};

// Runs `fn` once the next window of type T (a dialog, a popup menu) that the code under test
// shows is up, from within its own event loop: no timer, so the answer comes neither early nor
// late. The hook lasts as long as the returned object; when no such window shows, nothing runs.
template <class T = QWidget>
[[nodiscard]] std::unique_ptr<ShowHook> whenShown(std::function<void()> fn) {
  return std::make_unique<ShowHook>([](QWidget* w) { return dynamic_cast<T*>(w) != nullptr; }, std::move(fn));
}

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
