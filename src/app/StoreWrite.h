#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "store/StoreWorker.h"

namespace velmora {

class Database;
class Prompter;

// Runs `job` on `worker` and waits for it through the event loop (waitForStoreJob: the windows
// paint, no input is taken, `text` shows from about 300 ms); returns its failure, nullopt when it
// ran through. Every job the window's thread waits for goes this way (StoreWorker::runAndWait):
// `job` holds copies of what it needs and hands its result over through a shared_ptr.
std::optional<JobFailure> runOnWorker(StoreWorker& worker, StoreWorker::Job job, Prompter* prompter,
                                      const QString& text, const QString& title);
std::optional<JobFailure> runOnWorker(StoreWorker& worker, StoreWorker::Task task, Prompter* prompter,
                                      const QString& text, const QString& title);
// The window's wait (waitForStoreJob) as a StoreWorker::Wait.
StoreWorker::Wait windowWait(Prompter* prompter, const QString& text, const QString& title);

// Runs `work` on the store worker of `db`'s file when the file has one (the open profile's
// "filnum.mdb", whose only writer the worker is) and waits for it through the event loop
// (waitForStoreJob: the windows paint, no input is taken, progress through `prompter` from about
// 300 ms). What was posted to the worker before runs first, so a write never waits on a lock of
// the file. Without a worker (a database held in memory, a file no profile keeps open) it runs on
// `db` here. A failure is thrown on the caller's thread as the database error it was. `work` runs
// on another thread: it holds copies of what it needs, never references into the caller.
void runOnStore(Database& db, std::function<void(Database&)> work, Prompter* prompter, const QString& title);

// The same for work with a result.
template <class F, class R = std::invoke_result_t<F&, Database&>>
  requires(!std::is_void_v<R>)
R runOnStore(Database& db, F work, Prompter* prompter, const QString& title) {
  auto out = std::make_shared<std::optional<R>>();
  runOnStore(db, [out, work = std::move(work)](Database& store) mutable { out->emplace(work(store)); }, prompter, title);
  return std::move(**out);
}

}  // namespace velmora
