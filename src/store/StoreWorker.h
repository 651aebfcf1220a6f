#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <SQLiteCpp/Exception.h>

#include "store/Database.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace velmora {

class Database;

// Why a job of the store worker failed, as a plain value: what crosses back to the window's
// thread is never an exception.
struct JobFailure {
  QString message;      // for the player: the cause in Chinese and the file
  std::string what;     // the failure's own text
  int code = -1;        // SQLite's result code; -1 when the failure was not the database's
  DbError error;        // the failure as the store classified it (a table changed underneath, ...)
  // The failure as the database error it was, for code that tells its kind (dbError, isDamageError).
  const DbError& exception() const { return error; }

  // The failure of work on the file at `path`.
  static JobFailure of(const std::exception& e, const QString& path);
};

// The one thread beside the window that works on a database file: it owns a connection of its
// own to the file (opened on first use, and again when the file was replaced by a new one) and
// runs the jobs posted to it one after another, in the order posted. Each job's outcome comes
// back to the thread of the object that posted it through a queued signal, in the same order.
//
// There is one worker per file while anything holds it (of()); the profile holds its
// "filnum.mdb"'s worker while it is open, so that every state write, listing, recall read and
// prize write of the profile goes through it, and its closing waits for it.
class StoreWorker : public QObject {
  Q_OBJECT
 public:
  // Runs on the worker's thread with the worker's connection. An exception it throws becomes the
  // job's failure.
  using Job = std::function<void(Database&)>;
  // Long work of the profile that needs no database (an export): runs in the queue like a job.
  using Task = std::function<void()>;
  // Runs on the poster's thread with the job's failure (nullopt when it succeeded).
  using Done = std::function<void(const std::optional<JobFailure>&)>;

  // The worker of the file at `path`: the one alive, or a new one. nullptr for a database without
  // a file (held in memory), which has no connection to share.
  static std::shared_ptr<StoreWorker> of(const QString& path);
  // The worker of `path` when one is alive, without making one.
  static std::shared_ptr<StoreWorker> existing(const QString& path);
  // Whether the database at `path` can have a worker: one held in memory cannot.
  static bool serves(const QString& path);

  explicit StoreWorker(const QString& path);
  // Runs what is still queued, then ends the thread. Outcomes not delivered by then are dropped.
  ~StoreWorker() override;
  StoreWorker(const StoreWorker&) = delete;
  StoreWorker& operator=(const StoreWorker&) = delete;

  const QString& path() const { return path_; }

  // Queues `job`. When it has run, `done` runs on `context`'s thread, unless `context` is gone by
  // then. Returns the job's number, for the waits. Outcomes are handed over in the order posted,
  // except while a wait holds the others back (Hold).
  quint64 post(Job job, QObject* context = nullptr, Done done = {});
  quint64 post(Task task, QObject* context = nullptr, Done done = {});

  // How a thread waits for job `id` of a worker until its outcome was handed over: waitFor(), or
  // on the window's thread a wait through the event loop (waitForStoreJob).
  using Wait = std::function<void(StoreWorker&, quint64 id)>;
  // The one way to run a job on the worker and wait for it: queues `job`, waits with `wait`, and
  // returns the job's failure (nullopt when it ran through). The outcome is taken into a place of
  // its own, never into the caller's frame; `job` runs on the worker's thread and holds copies of
  // what it needs, handing its result over through something it shares (a shared_ptr). A wait that
  // returns before the outcome was handed over is a fault of the program, returned as the failure.
  std::optional<JobFailure> runAndWait(Job job, const Wait& wait);
  std::optional<JobFailure> runAndWait(Task task, const Wait& wait);

  // While it lives, the outcomes handed over are those a wait for job `id` needs: that job's, and
  // those of the jobs its poster (the same context) posted before it. Every other outcome stays
  // queued, in order, and is handed over once the hold ends, back in the event loop, so that no
  // unrelated handler (a question, a rebuild) runs inside the wait. Made and ended on the worker
  // object's thread; holds nest, the innermost deciding.
  class Hold {
   public:
    Hold(StoreWorker& worker, quint64 id);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    StoreWorker& worker_;
  };

  // Blocks until job `id` has run, then hands over its outcome (and its poster's before it); the
  // others stay queued. No event is handled meanwhile: for tests and for the worker's owner, never
  // for a wait of the window (that runs the event loop: waitForStoreJob). Throws std::logic_error
  // on the worker's own thread, where it could never end. An exception of a handler comes out of
  // here, the outcome counting as handed over.
  void waitFor(quint64 id);
  // The number of the last job posted so far (0 when none).
  quint64 lastPosted() const;
  // True while a job is queued, running, or its outcome is not delivered yet.
  bool busy() const;
  // True once job `id` has run (its outcome may still wait to be handed over).
  bool ran(quint64 id) const;
  // True once job `id`'s outcome was handed over.
  bool delivered(quint64 id) const;

  // For tests of what a failure on the worker becomes (memory running out in a listing, say):
  // `fault` runs on the worker's thread before every job and task, and what it throws is that
  // job's failure. nullptr removes it.
  static void setJobFault(void (*fault)());

 signals:
  // Emitted on the worker's thread after a job ran; queued to this object's thread.
  void jobRan();
  // Job `id`'s outcome was handed over (its `done` has run, or ended by throwing).
  void jobDelivered(quint64 id);
  // Every posted job has run and its outcome was delivered.
  void idle();

 private:
  struct Entry {
    quint64 id = 0;
    Job job;
    Task task;
    QPointer<QObject> context;
    const QObject* poster = nullptr;  // the context as posted, to match a hold's
    bool hasContext = false;
    Done done;
    std::optional<JobFailure> failure;
  };
  quint64 enqueue(Entry e, QObject* context, Done done);
  void run();
  void runOne(Entry& e);
  void deliverReady();
  // Queues a deliverReady() on this object's thread.
  void deliverLater();
  // Whether outcome `e` may be handed over now (holds_ and the order decide). Under mutex_.
  bool deliverable(const Entry& e) const;
  struct HeldFor {
    quint64 id;
    const QObject* poster;
  };

  static std::atomic<void (*)()> jobFault_;

  const QString path_;
  std::unique_ptr<Database> db_;  // the worker's own; touched on its thread only

  mutable std::mutex mutex_;
  std::condition_variable wake_;    // a job was queued, or the worker is to stop
  std::condition_variable ranOne_;  // a job ran
  std::deque<Entry> queue_;
  std::deque<Entry> ran_;  // outcomes not yet delivered
  quint64 nextId_ = 1;
  quint64 lastRan_ = 0;
  std::set<quint64> undelivered_;  // jobs posted whose outcome was not handed over yet
  std::vector<HeldFor> holds_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace velmora
