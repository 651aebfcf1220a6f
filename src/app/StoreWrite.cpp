/*
 * Carries database work from the window's thread to a file's store worker: runOnStore picks the
 * worker or the direct call, and everything posted goes through StoreWorker::runAndWait with
 * windowWait as its wait.
 */
#include "app/StoreWrite.h"

#include <QObject>

#include "app/StoreWait.h"
#include "store/Database.h"
#include "store/StoreWorker.h"

namespace velmora {

StoreWorker::Wait windowWait(Prompter* prompter, const QString& text, const QString& title) {
  // Text and title are copied, but the prompter is a bare pointer, possibly null, that must
  // outlive the wait.
  return [prompter, text, title](StoreWorker& worker, quint64 job) { waitForStoreJob(worker, job, prompter, text, title); };
}

std::optional<JobFailure> runOnWorker(StoreWorker& worker, StoreWorker::Job job, Prompter* prompter,
                                      const QString& text, const QString& title) {
  return worker.runAndWait(std::move(job), windowWait(prompter, text, title));
}

std::optional<JobFailure> runOnWorker(StoreWorker& worker, StoreWorker::Task task, Prompter* prompter,
                                      const QString& text, const QString& title) {
  return worker.runAndWait(std::move(task), windowWait(prompter, text, title));
}

void runOnStore(Database& db, std::function<void(Database&)> work, Prompter* prompter, const QString& title) {
  // Holding the shared_ptr keeps the worker alive while the wait runs other events.
  const std::shared_ptr<StoreWorker> worker = StoreWorker::existing(db.path());
  if (!worker) {
    // Whatever `work` throws here reaches the caller directly.
    work(db);
    return;
  }
  if (const std::optional<JobFailure> failure =
          runOnWorker(*worker, std::move(work), prompter, QStringLiteral("正在写入数据库，请稍候……"), title))
    throw failure->exception();
}

}  // namespace velmora
