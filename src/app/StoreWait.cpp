#include "app/StoreWait.h"

#include <QEventLoop>
#include <QTimer>

#include "app/Prompter.h"
#include "store/StoreWorker.h"

namespace velmora {

void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter& prompter, const QString& text, const QString& title) {
  waitForStoreJob(worker, job, &prompter, text, title);
}

void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter* prompter, const QString& text, const QString& title) {
  if (worker.delivered(job)) return;
  StoreWorker::Hold hold(worker, job);
  BusyToken shown = prompter ? prompter->progress(text, title) : BusyToken{};
  QEventLoop loop;
  QObject::connect(&worker, &StoreWorker::jobDelivered, &loop, [&] {
    if (worker.delivered(job)) loop.quit();
  });
  // The outcome may have been handed over while the progress was set up.
  if (!worker.delivered(job)) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void waitForStoreJobs(StoreWorker& worker, Prompter* prompter, const QString& text, const QString& title) {
  if (!worker.busy()) return;
  // The jobs run in the order posted: once a marker posted last has run, so has everything before.
  QObject marker;
  waitForStoreJob(worker, worker.post(StoreWorker::Task([] {}), &marker), prompter, text, title);
}

void waitForCountedStoreJob(StoreWorker& worker, quint64 job, Prompter& prompter, const QString& text,
                            const QString& title, const QString& objectName, const Prompter::WorkCount& count) {
  if (worker.delivered(job)) return;
  StoreWorker::Hold hold(worker, job);
  constexpr int kQuietMs = 300;
  QEventLoop loop;
  QObject::connect(&worker, &StoreWorker::jobDelivered, &loop, [&] {
    if (worker.delivered(job)) loop.quit();
  });
  // Short work ends before anything shows.
  QTimer quiet;
  quiet.setSingleShot(true);
  QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
  quiet.start(kQuietMs);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (worker.delivered(job)) return;
  const BusyToken shown = prompter.countedProgress(text, title, objectName, count);
  if (!worker.delivered(job)) loop.exec(shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

}  // namespace velmora
