#pragma once
#include "app/Prompter.h"
#include <QDialog>
#include <optional>

#include "engine/selection/NumberPicks.h"

class QRadioButton;
class QLineEdit;

namespace velmora {

// frmXhfw: the span of draws a frequency pick counts over: all draws, an issue range, or the
// latest draws. The boxes take digits only. "确定(&K)" checks the chosen option's boxes.
class RangeDialog : public QDialog {
  Q_OBJECT
 public:
  // The issue boxes start at the first and the newest draw of `history`.
  RangeDialog(Prompter& prompter, const FigHistory& history, QWidget* parent = nullptr);

  // The range the boxes describe now; nullopt (with a message) when the chosen option's boxes
  // are not usable.
  std::optional<DrawRange> validated();
  DrawRange range() const { return range_; }
  void confirmClicked();  // "确定(&K)"

 private:
  Prompter& prompter_;
  QRadioButton* opt_[3] = {};
  QLineEdit* box_[3] = {};
  DrawRange range_;
};

}  // namespace velmora
