#pragma once
#include <QPushButton>

namespace velmora {

// A number button of the selection. It stays pressed while its number is chosen, and shows the
// three states apart at a glance: a chosen number on a solid red face with a bold white caption,
// a banker (whose button is released) with a thick green frame and a bold green caption, any
// other number as a plain button.
//
// Whatever runs a left click runs the same command: the mouse, the Space key, and the press or
// toggle action of an accessibility tool (which would otherwise only flip the pressed state). The
// banker choice, a right click for the mouse, is also offered by the menu key or Shift+F10 on the
// focused button (they open the popup as a right click does) and by an accessibility action of
// the popup item's caption (which runs the item at once: a tool cannot wait on a popup).
class NumberButton : public QPushButton {
  Q_OBJECT
 public:
  NumberButton(int number, QWidget* parent = nullptr);

  int number() const { return number_; }
  bool isBanker() const { return banker_; }
  void setBanker(bool on);

  // The accessibility action that makes the number a banker or removes it from the bankers.
  static QString bankerAction();

  static QColor chosenFace();
  static QColor bankerMark();

 Q_SIGNALS:
  // The banker popup is wanted at `at` (global position).
  void bankerMenuRequested(QPoint at);
  // The banker choice of this number, as the popup's item runs it.
  void bankerToggleRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int number_;
  bool banker_ = false;
};

}  // namespace velmora
