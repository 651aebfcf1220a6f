#pragma once
#include <QWidget>

class QLabel;

namespace velmora {

class TipsCollection;

// The tips window: one tip of "Newuser.TXT" at a time, with a counter.
class FrmTips : public QWidget {
  Q_OBJECT
 public:
  explicit FrmTips(QWidget* parent = nullptr);

  // The tips of the run, read from the file once, at the first opening.
  static TipsCollection& tips();
  static QString tipsFile();

  void DisplayCurrentTip();

 private:
  void updateCounter();
  QLabel* lblTipText_;
  QLabel* Label3_;
};

}  // namespace velmora
