#pragma once
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <atomic>

#include "app/Prompter.h"

namespace velmora {

// Long work on the window's thread that the player started: the busy pointer from the start,
// and from about 300 ms on the prompter's counted progress, whose Cancel the work takes at its
// next step. Both go when the work is finished (or this ends).
class WorkProgress {
 public:
  static constexpr qsizetype kScale = 1000;
  WorkProgress(Prompter& prompter, QString text, QString title, QString objectName);

  // `permille` of the work done; false once the player has stopped it.
  bool reached(qsizetype permille);
  // The work is over: the busy pointer and the progress go.
  void finish();

 private:
  Prompter& prompter_;
  QString text_, title_, objectName_;
  QElapsedTimer clock_;
  BusyToken busy_;
  bool asked_ = false, finished_ = false;
  BusyToken shown_;
  std::atomic<qsizetype> done_{0};
  std::atomic<bool> cancel_{false};
};

// A stretch [from, to) of a WorkProgress: one part of a larger piece of work.
struct WorkSpan {
  WorkProgress& work;
  qsizetype from = 0, to = WorkProgress::kScale;
  // `part` of `whole` of this stretch done; false once the player has stopped the work.
  bool reached(qsizetype part, qsizetype whole) const {
    return work.reached(from + (to - from) * part / std::max<qsizetype>(1, whole));
  }
};

// For tests: how long work runs before its progress shows (negative: the usual time).
void setWorkProgressDelayForTests(int ms);

}  // namespace velmora
