#pragma once
#include <QAccessible>
#include <QLabel>

namespace velmora {

// A caption that runs a command. A left click on it emits `activated`, and so do the keyboard
// (it is reached with Tab and run with Enter, Return or Space) and an accessibility tool's press
// action, which sees it as a button (or a link). It takes the focus only from the keyboard, so a
// mouse click leaves its look as it was; with the focus it shows a dotted frame.
class CommandLabel : public QLabel {
  Q_OBJECT
 public:
  explicit CommandLabel(const QString& text, QWidget* parent = nullptr, QAccessible::Role role = QAccessible::Button);

  QAccessible::Role accessibleRole() const { return role_; }
  // Runs the command as a click does.
  void activate() { Q_EMIT activated(); }

 Q_SIGNALS:
  void activated();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QAccessible::Role role_;
};

}  // namespace velmora
