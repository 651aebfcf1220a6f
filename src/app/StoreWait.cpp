#include "app/StoreWait.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>

#include "app/Prompter.h"
#include "store/StoreWorker.h"

namespace velmora {

void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter& prompter, const QString& text, const QString& title) {
  waitForStoreJob(worker, job, &prompter, text, title);
}

namespace {

// The waits under way on the window's thread, nested.
int waitsUnderWay = 0;

struct CountedWait {
  CountedWait() { ++waitsUnderWay; }
  ~CountedWait() { --waitsUnderWay; }
  CountedWait(const CountedWait&) = delete;
  CountedWait& operator=(const CountedWait&) = delete;
};

// Runs the events of the thread until `over()` holds: in an event loop, which whoever may have
// made `over` hold ends through endIfOver(). QCoreApplication::exit() ends every event loop of
// the thread and keeps new ones from starting until the outermost has returned; a loop ended from
// outside goes on here by hand, so that nothing but `over` ends the wait.
class EventsUntil {
 public:
  explicit EventsUntil(std::function<bool()> over) : over_(std::move(over)) {}
  QObject* context() { return &loop_; }
  void endIfOver() {
    if (!over_()) return;
    endedHere_ = true;
    loop_.quit();
  }
  void run(QEventLoop::ProcessEventsFlags flags) {
    while (!over_()) {
      endedHere_ = false;
      loop_.exec(flags);
      if (!endedHere_) break;
    }
    while (!over_()) loop_.processEvents(flags | QEventLoop::WaitForMoreEvents);
  }

 private:
  QEventLoop loop_;
  std::function<bool()> over_;
  bool endedHere_ = false;
};

// The one wait: until `job`'s outcome is handed over, only its own (a hold). For the first
// `quietMs` nothing shows; then `show` shows the progress, and input reaches the windows only when
// `inputWhileShown` and something is shown (its Cancel button).
void waitUntilDelivered(StoreWorker& worker, quint64 job, int quietMs, const std::function<BusyToken()>& show,
                        bool inputWhileShown) {
  if (worker.delivered(job)) return;
  StoreWorker::Hold hold(worker, job);
  const CountedWait counted;
  bool quiet = quietMs > 0;
  bool quietOver = false;
  EventsUntil events([&] { return worker.delivered(job) || (quiet && quietOver); });
  QObject::connect(&worker, &StoreWorker::jobDelivered, events.context(), [&events] { events.endIfOver(); });
  if (quiet) {
    // Short work ends before anything shows.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, events.context(), [&] {
      quietOver = true;
      events.endIfOver();
    });
    timer.start(quietMs);
    events.run(QEventLoop::ExcludeUserInputEvents);
    if (worker.delivered(job)) return;
    quiet = false;
  }
  const BusyToken shown = show();
  // The outcome may have been handed over while the progress was set up: run() looks first.
  events.run(shown && inputWhileShown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

bool storeWaitUnderWay() { return waitsUnderWay > 0; }

void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter* prompter, const QString& text, const QString& title) {
  // The prompter's progress itself shows only from about 300 ms on.
  waitUntilDelivered(worker, job, 0, [&] { return prompter ? prompter->progress(text, title) : BusyToken{}; }, false);
}

void waitForStoreJobs(StoreWorker& worker, Prompter* prompter, const QString& text, const QString& title) {
  if (!worker.busy()) return;
  // The jobs run in the order posted: once a marker posted last has run, so has everything before.
  (void)worker.runAndWait(StoreWorker::Task([] {}), [&](StoreWorker& w, quint64 marker) {
    waitForStoreJob(w, marker, prompter, text, title);
  });
}

void waitForCountedStoreJob(StoreWorker& worker, quint64 job, Prompter& prompter, const QString& text,
                            const QString& title, const QString& objectName, const Prompter::WorkCount& count) {
  constexpr int kQuietMs = 300;
  waitUntilDelivered(worker, job, kQuietMs, [&] { return prompter.countedProgress(text, title, objectName, count); },
                     true);
}

}  // namespace velmora
