#include "app/StoreWrite.h"

#include <QObject>

#include "app/StoreWait.h"
#include "store/Database.h"
#include "store/StoreWorker.h"

namespace velmora {

void runOnStore(Database& db, std::function<void(Database&)> work, Prompter* prompter, const QString& title) {
  const std::shared_ptr<StoreWorker> worker = StoreWorker::existing(db.path());
  if (!worker) {
    work(db);
    return;
  }
  auto failure = std::make_shared<std::optional<JobFailure>>();
  QObject context;
  const quint64 job = worker->post(std::move(work), &context,
                                   [failure](const std::optional<JobFailure>& f) { *failure = f; });
  waitForStoreJob(*worker, job, prompter, QStringLiteral("正在写入数据库，请稍候……"), title);
  if (*failure) throw (*failure)->exception();
}

}  // namespace velmora
