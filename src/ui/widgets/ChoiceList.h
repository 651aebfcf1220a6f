#pragma once
#include <QComboBox>

namespace velmora {

// A list of choices. A screen reader hears it by its accessible name, and the choice shown (the
// placeholder while none is chosen, the typed text in an editable list) as its value and its text,
// with the chosen entry selected in its list of entries: the name stays the same whichever entry
// is chosen. (Qt's own interface of a list on this platform gives the chosen entry as the name.)
class ChoiceList : public QComboBox {
  Q_OBJECT
 public:
  explicit ChoiceList(QWidget* parent = nullptr);
  void hidePopup() override;

 private:
  void selectChosen();
};

}  // namespace velmora
