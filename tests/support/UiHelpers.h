#pragma once
#include <QMap>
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

// The controls below `root` that an accessibility tool announces: buttons, boxes, lists, sliders,
// drawing surfaces and labels that show no text of their own.
inline QList<QWidget*> announcedControls(QWidget* root) {
  QList<QWidget*> out;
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
    if (control) out << w;
  }
  return out;
}

inline QString accessibleNameOf(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

inline QString controlText(QWidget* w) { return w->objectName() + "(" + w->metaObject()->className() + ")"; }

// The controls below `root` that an accessibility tool would find without a name.
inline QStringList unnamedControls(QWidget* root) {
  QStringList unnamed;
  for (QWidget* w : announcedControls(root))
    if (accessibleNameOf(w).isEmpty()) unnamed << controlText(w);
  return unnamed;
}

// The names that two or more controls of `root` share: a screen-reader user could not tell them
// apart.
inline QStringList sharedAccessibleNames(QWidget* root) {
  QMap<QString, QStringList> byName;
  for (QWidget* w : announcedControls(root)) {
    const QString name = accessibleNameOf(w);
    if (!name.isEmpty()) byName[name] << controlText(w);
  }
  QStringList shared;
  for (auto it = byName.cbegin(); it != byName.cend(); ++it)
    if (it.value().size() > 1) shared << it.key() + ": " + it.value().join(' ');
  return shared;
}

// The work area of a 1024×768 screen, less a taskbar and a title bar: every window must fit it.
inline constexpr int kLaptopWidth = 1024;
inline constexpr int kLaptopHeight = 768 - 48 - 32;

// Whether `window` can be made small enough for a 1024×768 screen without hiding a control (the
// parts that do not fit must scroll).
inline bool fitsLaptopScreen(QWidget* window) {
  const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
  return least.width() <= kLaptopWidth && least.height() <= kLaptopHeight;
}

inline QString sizeText(const QSize& s) { return QStringLiteral("%1×%2").arg(s.width()).arg(s.height()); }

// Everything the shared walk finds wrong with a window: controls without a name, names that
// several controls share, and a window too large for a 1024×768 screen.
inline QStringList accessibilityFaults(QWidget* window) {
  QStringList faults = unnamedControls(window);
  for (const QString& shared : sharedAccessibleNames(window)) faults << QStringLiteral("shared name ") + shared;
  if (!fitsLaptopScreen(window))
    faults << QStringLiteral("needs %1, more than a 1024×768 screen")
                  .arg(sizeText(window->minimumSizeHint().expandedTo(window->minimumSize())));
  return faults;
}

}  // namespace velmora::test
