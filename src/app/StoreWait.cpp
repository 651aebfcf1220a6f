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
// The one wait: until `job`'s outcome is handed over, only its own (a hold). For the first
// `quietMs` nothing shows; then `show` shows the progress, and input reaches the windows only when
// `inputWhileShown` and something is shown (its Cancel button).
void waitUntilDelivered(StoreWorker& worker, quint64 job, int quietMs, const std::function<BusyToken()>& show,
                        bool inputWhileShown) {
  if (worker.delivered(job)) return;
  StoreWorker::Hold hold(worker, job);
  QEventLoop loop;
  QObject::connect(&worker, &StoreWorker::jobDelivered, &loop, [&] {
    if (worker.delivered(job)) loop.quit();
  });
  if (quietMs > 0) {
    // Short work ends before anything shows.
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(quietMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (worker.delivered(job)) return;
  }
  const BusyToken shown = show();
  // The outcome may have been handed over while the progress was set up.
  if (!worker.delivered(job))
    loop.exec(shown && inputWhileShown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}
}  // namespace

void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter* prompter, const QString& text, const QString& title) {
  // The prompter's progress itself shows only from about 300 ms on.
  waitUntilDelivered(worker, job, 0, [&] { return prompter ? prompter->progress(text, title) : BusyToken{}; }, false);
}

void waitForStoreJobs(StoreWorker& worker, Prompter* prompter, const QString& text, const QString& title) {
  if (!worker.busy()) return;
  // The jobs run in the order posted: once a marker posted last has run, so has everything before.
  QObject marker;
  waitForStoreJob(worker, worker.post(StoreWorker::Task([] {}), &marker), prompter, text, title);
}

void waitForCountedStoreJob(StoreWorker& worker, quint64 job, Prompter& prompter, const QString& text,
                            const QString& title, const QString& objectName, const Prompter::WorkCount& count) {
  constexpr int kQuietMs = 300;
  waitUntilDelivered(worker, job, kQuietMs, [&] { return prompter.countedProgress(text, title, objectName, count); },
                     true);
}

}  // namespace velmora
