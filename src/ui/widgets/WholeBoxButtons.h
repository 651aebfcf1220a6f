#pragma once
#include <QCheckBox>
#include <QRadioButton>

namespace velmora {

// The program's option buttons and check boxes take a click anywhere in their box, not only on
// the mark and the caption: a layout often makes the box far wider than its caption, and a click
// beside the caption (the mouse, a pointer tool at the middle of the box) would do nothing.
template <class Button>
class WholeBoxButton : public Button {
 public:
  using Button::Button;

 protected:
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

using TickBox = WholeBoxButton<QCheckBox>;

// An option button. In a choice (the auto-exclusive options under one parent), Tab and Shift+Tab
// land on its checked option and pass the others by, however it came to be checked; with none
// checked, every option is a stop.
class OptionButton : public WholeBoxButton<QRadioButton> {
 public:
  explicit OptionButton(const QString& caption, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  void keepTabOnChecked();
};

}  // namespace velmora
