#include "ui/selection/NumberButton.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/widgets/CommandOption.h"

namespace velmora {

namespace {

// What an accessibility tool sees of a number button: a check box named by its number, checked
// while the number is chosen. Its press and toggle actions click the button, so the program's own
// handling runs; a third action asks for the banker choice.
class NumberButtonAccessible final : public ClickingButtonAccessible {
 public:
  explicit NumberButtonAccessible(NumberButton* b) : ClickingButtonAccessible(b, QAccessible::CheckBox) {}

  NumberButton* numberButton() const { return static_cast<NumberButton*>(widget()); }

  // A banker is told in the name and as checked, so that a reader that skips descriptions says
  // "3 胆码, checked" rather than "3, not checked"; its button itself is released.
  QString text(QAccessible::Text t) const override {
    const NumberButton* b = numberButton();
    if (t == QAccessible::Name && b->isBanker() && b->accessibleName().isEmpty())
      return QStringLiteral("%1 %2").arg(b->number()).arg(bankerWord());
    if (t == QAccessible::Description && b->accessibleDescription().isEmpty())
      return b->isBanker() ? bankerWord() : b->isChecked() ? QStringLiteral("拖码") : QString();
    return ClickingButtonAccessible::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = ClickingButtonAccessible::state();
    if (numberButton()->isBanker()) s.checked = true;
    return s;
  }

  static QString bankerWord() { return QStringLiteral("胆码"); }

  QStringList actionNames() const override {
    QStringList names = ClickingButtonAccessible::actionNames();
    if (widget()->isEnabled()) names.insert(2, NumberButton::bankerAction());
    return names;
  }

  void doAction(const QString& action) override {
    if (widget()->isEnabled() && action == NumberButton::bankerAction())
      Q_EMIT numberButton()->bankerToggleRequested();
    else
      ClickingButtonAccessible::doAction(action);
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == NumberButton::bankerAction()) return {QStringLiteral("Menu"), QStringLiteral("Shift+F10")};
    return ClickingButtonAccessible::keyBindingsForAction(action);
  }
};

QAccessibleInterface* numberButtonFactory(const QString&, QObject* object) {
  if (auto* b = qobject_cast<NumberButton*>(object)) return new NumberButtonAccessible(b);
  return nullptr;
}

}  // namespace

NumberButton::NumberButton(int number, QWidget* parent) : QPushButton(QString::number(number), parent), number_(number) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(numberButtonFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  setCheckable(true);
}

QString NumberButton::bankerAction() { return QStringLiteral("胆-选择/取消"); }
QColor NumberButton::chosenFace() { return QColor(200, 0, 0); }
QColor NumberButton::bankerMark() { return QColor(0, 128, 0); }

void NumberButton::setBanker(bool on) {
  if (banker_ == on) return;
  banker_ = on;
  update();
  // A screen reader hears the new name and state.
  QAccessibleEvent named(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent checked(this, changed);
  QAccessible::updateAccessibility(&checked);
}

void NumberButton::keyPressEvent(QKeyEvent* event) {
  const bool menuKey = event->key() == Qt::Key_Menu ||
                       (event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier));
  if (menuKey && !event->isAutoRepeat()) {
    event->accept();
    if (isEnabled()) Q_EMIT bankerMenuRequested(mapToGlobal(QPoint(width() / 2, height())));
    return;
  }
  QPushButton::keyPressEvent(event);
}

void NumberButton::paintEvent(QPaintEvent* event) {
  const bool chosen = isChecked();
  if (!chosen && !banker_) {
    QPushButton::paintEvent(event);
    return;
  }
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  p.drawControl(QStyle::CE_PushButtonBevel, option);
  const QRect face = rect().adjusted(2, 2, -2, -2);
  QFont bold = font();
  bold.setBold(true);
  p.setFont(bold);
  if (chosen) {
    p.fillRect(face, chosenFace());
    p.setPen(Qt::white);
  } else {
    p.setPen(QPen(bankerMark(), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(face.adjusted(1, 1, -2, -2));
    p.setPen(bankerMark());
  }
  p.drawText(face, Qt::AlignCenter, text());
  if (hasFocus()) {
    p.setPen(QPen(chosen ? QColor(Qt::white) : bankerMark(), 1, Qt::DotLine));
    p.drawRect(face.adjusted(3, 3, -4, -4));
  }
}

}  // namespace velmora
