/*
 * Turns a label into something that can be run like a button. Mouse, keyboard and accessibility
 * press all end in activate(), so whoever connects to its signal need not know which one was used.
 * The accessible interface is made by a factory registered with the toolkit, and it takes its role
 * from the label it wraps.
 */
#include "ui/widgets/CommandLabel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

namespace velmora {

namespace {

// What an accessibility tool sees of a command label: a button named by its caption, whose press
// action runs the command.
class CommandLabelAccessible final : public QAccessibleWidget {
 public:
  explicit CommandLabelAccessible(CommandLabel* label) : QAccessibleWidget(label, label->accessibleRole()) {}

  QString text(QAccessible::Text t) const override {
    // A name set explicitly on the widget wins; the caption serves only when there is none.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      const auto* label = static_cast<const CommandLabel*>(widget());
      QString caption = label->text();
      if (label->textFormat() == Qt::RichText ||
          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(caption))) {
        QTextDocument doc;
        doc.setHtml(caption);
        caption = doc.toPlainText();
      }
      // The caption is reduced to one line without key markers: " Save\n&As " is read as "Save
      // As".
      return caption.remove(QLatin1Char('&')).simplified();
    }
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == pressAction())
      static_cast<CommandLabel*>(widget())->activate();
    else
      QAccessibleWidget::doAction(action);
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(action);
  }
};

QAccessibleInterface* commandLabelFactory(const QString&, QObject* object) {
  // The cast decides, not the class name, so classes derived from CommandLabel get this interface
  // too.
  if (auto* label = qobject_cast<CommandLabel*>(object)) return new CommandLabelAccessible(label);
  return nullptr;
}

}  // namespace

CommandLabel::CommandLabel(const QString& text, QWidget* parent, QAccessible::Role role)
    : QLabel(text, parent), role_(role) {
  // The factory serves the whole program, so the static local registers it once, with the first
  // label made.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(commandLabelFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  setFocusPolicy(Qt::TabFocus);
}

void CommandLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // A key held down runs the command once; its repeats are still accepted, so they do not
      // travel on to the parent.
      if (!event->isAutoRepeat()) activate();
      event->accept();
      return;
    default:
      QLabel::keyPressEvent(event);
  }
}

void CommandLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    event->accept();  // so that the release comes here too
  else
    QLabel::mousePressEvent(event);
}

void CommandLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Dragging off the label before letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    activate();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void CommandLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter p(this);
  QPen pen(palette().color(foregroundRole()), 1, Qt::DotLine);
  p.setPen(pen);
  // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, hence
  // 4 against 3: on a label 100 wide the frame runs from 3 to 96, leaving three pixels free on
  // both sides.
  p.drawRect(rect().adjusted(3, 3, -4, -4));
}

}  // namespace velmora
