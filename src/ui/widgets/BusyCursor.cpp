#include "ui/widgets/BusyCursor.h"

#include <QApplication>
#include <QCursor>

namespace velmora {

namespace {
// One override of the window thread's pointer, shown while some work is busy and no window that
// takes an answer is up.
int gBusy = 0, gAnswering = 0;
bool gShown = false;

void showWhatIsDue() {
  const bool due = gBusy > 0 && gAnswering == 0;
  if (due == gShown) return;
  gShown = due;
  if (due)
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QApplication::restoreOverrideCursor();
}
}  // namespace

BusyCursor::BusyCursor() {
  ++gBusy;
  showWhatIsDue();
}
BusyCursor::~BusyCursor() {
  --gBusy;
  showWhatIsDue();
}

AnswerPointer::AnswerPointer() {
  ++gAnswering;
  showWhatIsDue();
}
AnswerPointer::~AnswerPointer() {
  --gAnswering;
  showWhatIsDue();
}

}  // namespace velmora
