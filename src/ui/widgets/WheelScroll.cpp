#include "ui/widgets/WheelScroll.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace velmora {

namespace {

constexpr char kWheelPanel[] = "velmoraWheelTurnsOnlyChosen";

bool turnsUnderWheel(const QObject* o) {
  return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
         qobject_cast<const QAbstractSlider*>(o);
}

// The innermost marked panel around `w`. A scroll area holds its content in its viewport; its
// own scroll bars, which stand beside the viewport, are no panel's content: they take the wheel.
QWidget* panelOf(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(p);
    if (area && !area->viewport()->isAncestorOf(w)) return nullptr;
    if (p->property(kWheelPanel).toBool()) return p;
    if (p->isWindow()) break;
  }
  return nullptr;
}

void takeNoWheelFocus(QWidget* w) {
  if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
}

// One watcher for the whole program: it sees each control's first polish (so that a control added
// to a panel later loses the wheel's focus too) and every wheel turned over one.
class WheelWatcher : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Wheel && type != QEvent::Polish) || !turnsUnderWheel(watched)) return false;
    auto* control = static_cast<QWidget*>(watched);
    QWidget* panel = panelOf(control);
    if (!panel) return false;
    if (type == QEvent::Polish) {
      takeNoWheelFocus(control);
      return false;
    }
    if (control->hasFocus()) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(panel)) {
      // The panel scrolls as if the wheel had been turned over its background.
      QWheelEvent passed(area->viewport()->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                         wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                         wheel->inverted(), wheel->source());
      QCoreApplication::sendEvent(area->viewport(), &passed);
      return true;
    }
    // Not taken: it goes on to the widgets around the control.
    wheel->ignore();
    return true;
  }
};

}  // namespace

void wheelTurnsOnlyChosenControls(QWidget* panel) {
  static WheelWatcher* const watcher = [] {
    auto* w = new WheelWatcher(qApp);
    qApp->installEventFilter(w);
    return w;
  }();
  Q_UNUSED(watcher);
  panel->setProperty(kWheelPanel, true);
  for (QWidget* w : panel->findChildren<QWidget*>())
    if (turnsUnderWheel(w)) takeNoWheelFocus(w);
}

}  // namespace velmora
