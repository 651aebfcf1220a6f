#pragma once
#include <QComboBox>

class QAbstractItemView;
class QItemSelection;

namespace velmora {

// A list of choices. A screen reader hears it by its accessible name, and the choice shown (the
// placeholder while none is chosen, the typed text in an editable list) as its value and its text,
// with the chosen entry selected in its list of entries: the name stays the same whichever entry
// is chosen. (Qt's own interface of a list on this platform gives the chosen entry as the name.)
//
// An entry is chosen however it is chosen: an assistive tool's action on an entry of the list
// (which only selects it there) chooses it as a click on it does, so that the list's current
// entry is always the one chosen.
class ChoiceList : public QComboBox {
  Q_OBJECT
 public:
  explicit ChoiceList(QWidget* parent = nullptr);
  void showPopup() override;
  void hidePopup() override;
  // The list of entries, made when not made yet, with the chosen entry selected. Opening a list
  // makes none: only showing the popup, or a screen reader walking into the entries, does.
  QAbstractItemView* entries();
  // The list of entries if it was made; nullptr otherwise.
  QAbstractItemView* madeEntries() const;

 private:
  void selectChosen();
  void watchEntries();
  void chooseSelected(const QItemSelection& added);
};

}  // namespace velmora
