#include "ui/widgets/FocusInSight.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>

namespace velmora {

namespace {

constexpr char kFocusInSight[] = "velmoraFocusInSight";

bool fromKeyboardOrProgram(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
         reason == Qt::OtherFocusReason;
}

// One watcher for the whole program: it sees every control's focus coming in.
class FocusWatcher : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
    if (!fromKeyboardOrProgram(static_cast<QFocusEvent*>(event)->reason())) return false;
    auto* control = static_cast<QWidget*>(watched);
    // Innermost area first, so that an outer one shows the control where the inner one put it.
    for (QWidget* p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
      auto* area = qobject_cast<QScrollArea*>(p);
      if (area && area->property(kFocusInSight).toBool() && area->widget() && area->widget()->isAncestorOf(control))
        area->ensureWidgetVisible(control);
    }
    return false;
  }
};

}  // namespace

void keepFocusInSight(QScrollArea* area) {
  static FocusWatcher* const watcher = [] {
    auto* w = new FocusWatcher(qApp);
    qApp->installEventFilter(w);
    return w;
  }();
  Q_UNUSED(watcher);
  area->setProperty(kFocusInSight, true);
}

}  // namespace velmora
