#pragma once
#include <QDialog>
#include <functional>

class QListWidget;

namespace velmora {

// The list of regional games for the downloads: a single click (or a keyboard move) picks a
// game and closes the window.
class frmLstUrl : public QDialog {
  Q_OBJECT
 public:
  explicit frmLstUrl(QWidget* parent = nullptr);
  int picked() const { return picked_; }

  // Shows the picker modally; the picked index, or -1 when it was closed without a choice.
  static int pick(QWidget* parent);
  // Tests replace the modal window by a scripted choice.
  static void setPickerOverride(std::function<int()> picker);

 private:
  QListWidget* list_;
  int picked_ = -1;
};

}  // namespace velmora
