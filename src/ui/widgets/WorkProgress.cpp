/*
 * Each reached() call stores the clamped count, opens the counted progress once the delay has
 * passed, and then runs pending events so that a press of Cancel can set the flag it returns.
 */
#include "ui/widgets/WorkProgress.h"

#include <QCoreApplication>

namespace velmora {

namespace {
std::atomic<int> gDelayMs{-1};
}  // namespace

WorkProgress::WorkProgress(Prompter& prompter, QString text, QString title, QString objectName)
    : prompter_(prompter), text_(std::move(text)), title_(std::move(title)), objectName_(std::move(objectName)),
      busy_(prompter.busy()) {
  clock_.start();
}

bool WorkProgress::reached(qsizetype permille) {
  if (finished_) return !cancel_;
  done_ = std::clamp<qsizetype>(permille, 0, kScale);
  if (!asked_) {
    const int delay = gDelayMs.load();
    if (clock_.elapsed() < (delay >= 0 ? delay : 300)) return !cancel_;
    // Set before the call, so the prompter is asked only once, even if it gives back an empty
    // token.
    asked_ = true;
    shown_ = prompter_.countedProgress(text_, title_, objectName_, {kScale, &done_, &cancel_});
  }
  // The dialog is modal: its Cancel is the one control that takes input meanwhile.
  if (shown_) QCoreApplication::processEvents();
  return !cancel_;
}

void WorkProgress::finish() {
  finished_ = true;
  shown_.reset();
  busy_.reset();
}

void setWorkProgressDelayForTests(int ms) { gDelayMs = ms; }

}  // namespace velmora
