#include "app/StoreWait.h"

#include <QEventLoop>

#include "app/Prompter.h"
#include "store/StoreWorker.h"

namespace velmora {

void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter& prompter, const QString& text, const QString& title) {
  waitForStoreJob(worker, job, &prompter, text, title);
}

void waitForStoreJob(StoreWorker& worker, quint64 job, Prompter* prompter, const QString& text, const QString& title) {
  if (worker.delivered(job)) return;
  BusyToken shown = prompter ? prompter->progress(text, title) : BusyToken{};
  QEventLoop loop;
  QObject::connect(&worker, &StoreWorker::jobDelivered, &loop, [&](quint64 id) {
    if (id >= job) loop.quit();
  });
  // The outcome may have been handed over while the progress was set up.
  if (!worker.delivered(job)) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace velmora
