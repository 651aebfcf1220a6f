#include "ui/widgets/ChoiceList.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace velmora {

namespace {

class ChoiceListAccessible final : public QAccessibleWidget {
 public:
  explicit ChoiceListAccessible(ChoiceList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Value) return QAccessibleWidget::text(t);
    return list()->currentIndex() < 0 ? list()->placeholderText() : list()->currentText();
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = list()->view()->isVisible();
    return s;
  }

  // The list of entries, as a screen reader walks it while it is open.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == list()->view() ? 0 : -1;
  }

  QStringList actionNames() const override {
    if (!list()->isEnabled()) return QAccessibleWidget::actionNames();
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return QAccessibleWidget::doAction(action);
    if (!list()->isEnabled()) return;
    if (list()->view()->isVisible()) list()->hidePopup();
    else list()->showPopup();
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == showMenuAction() || action == pressAction()) return {QStringLiteral("Alt+Down")};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

 private:
  ChoiceList* list() const { return static_cast<ChoiceList*>(widget()); }
};

QAccessibleInterface* choiceListFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("velmora::ChoiceList"))
    if (auto* list = qobject_cast<ChoiceList*>(object)) return new ChoiceListAccessible(list);
  return nullptr;
}

}  // namespace

ChoiceList::ChoiceList(QWidget* parent) : QComboBox(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(choiceListFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace velmora
