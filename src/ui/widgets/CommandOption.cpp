#include "ui/widgets/CommandOption.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace velmora {

ClickingButtonAccessible::ClickingButtonAccessible(QAbstractButton* button, QAccessible::Role role)
    : QAccessibleWidget(button, role) {}

QAbstractButton* ClickingButtonAccessible::button() const { return static_cast<QAbstractButton*>(widget()); }

QString ClickingButtonAccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return QAccessibleWidget::text(t);
  // Its own caption, not the title of the frame it sits in.
  if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
  QString s = button()->text();
  s.remove(QLatin1Char('&'));
  return s;
}

QAccessible::State ClickingButtonAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.checkable = true;
  s.checked = button()->isChecked();
  return s;
}

QStringList ClickingButtonAccessible::actionNames() const {
  if (!widget()->isEnabled()) return QAccessibleWidget::actionNames();
  return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
}

void ClickingButtonAccessible::doAction(const QString& action) {
  if (!widget()->isEnabled()) return;
  if (action == pressAction() || action == toggleAction())
    button()->click();
  else
    QAccessibleWidget::doAction(action);
}

QStringList ClickingButtonAccessible::keyBindingsForAction(const QString& action) const {
  if (action == pressAction() || action == toggleAction()) return {QStringLiteral("Space")};
  return QAccessibleWidget::keyBindingsForAction(action);
}

namespace {

QAccessibleInterface* commandOptionFactory(const QString& className, QObject* object) {
  // Asked for each class of the object from the most derived up; this one answers at its own.
  if (className == QLatin1String("velmora::CommandOption"))
    if (auto* option = qobject_cast<CommandOption*>(object))
      return new ClickingButtonAccessible(option, QAccessible::RadioButton);
  return nullptr;
}

}  // namespace

CommandOption::CommandOption(const QString& caption, QWidget* parent) : OptionButton(caption, parent) {
  static const bool installed = [] {
    QAccessible::installFactory(commandOptionFactory);
    return true;
  }();
  (void)installed;
  // The window marks the option that ran; in an exclusive group the arrow keys would click, and
  // so run, every option they pass.
  setAutoExclusive(false);
}

// The toolkit hands the second press of a double click on as a double-click event alone, and
// makes a press, and so a second click, of it. That event is taken as nothing where the first
// press of the pair was this option's own; after a press on a neighbour close by, it is this
// option's only press and stays one.
bool CommandOption::event(QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    pressedAt_ = static_cast<QMouseEvent*>(e)->timestamp();
  } else if (e->type() == QEvent::MouseButtonDblClick && pressedAt_) {
    const quint64 since = static_cast<QMouseEvent*>(e)->timestamp() - *pressedAt_;
    if (since <= quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
      e->accept();
      return true;
    }
  }
  return OptionButton::event(e);
}

CommandOption* choiceOption(const QString& name, const QString& caption, QWidget* parent) {
  auto* option = new CommandOption(caption, parent);
  option->setObjectName(name);
  option->setAutoExclusive(true);
  return option;
}

}  // namespace velmora
