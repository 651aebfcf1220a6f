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

using OptionButton = WholeBoxButton<QRadioButton>;
using TickBox = WholeBoxButton<QCheckBox>;

}  // namespace velmora
