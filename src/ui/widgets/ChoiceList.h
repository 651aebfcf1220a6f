#pragma once
#include <QComboBox>

namespace velmora {

// A list of fixed choices (not editable). A screen reader hears it by its accessible name, and the
// choice shown (the placeholder while none is chosen) as its value: the name stays the same
// whichever entry is chosen. (Qt's own interface of a list on this platform gives the chosen
// entry as the name too.)
class ChoiceList : public QComboBox {
  Q_OBJECT
 public:
  explicit ChoiceList(QWidget* parent = nullptr);
};

}  // namespace velmora
