#include "store/StoreWorker.h"

#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

#include "store/Database.h"

namespace velmora {

namespace {

std::mutex registryMutex;
std::map<QString, std::weak_ptr<StoreWorker>>& registry() {
  static std::map<QString, std::weak_ptr<StoreWorker>> workers;
  return workers;
}

QString keyOf(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

bool hasFile(const QString& path) { return !path.isEmpty() && path != QLatin1String(":memory:"); }

}  // namespace


JobFailure JobFailure::of(const std::exception& e, const QString& path) {
  JobFailure f;
  f.error = dbError(e, path);
  f.message = f.error.message();
  f.what = e.what();
  if (const auto* sql = dynamic_cast<const SQLite::Exception*>(&e)) f.code = sql->getErrorCode();
  else if (const auto* db = dynamic_cast<const DbError*>(&e)) f.code = db->resultCode();
  return f;
}

bool StoreWorker::serves(const QString& path) { return hasFile(path); }

std::shared_ptr<StoreWorker> StoreWorker::existing(const QString& path) {
  if (!hasFile(path)) return nullptr;
  std::lock_guard lock(registryMutex);
  auto it = registry().find(keyOf(path));
  return it == registry().end() ? nullptr : it->second.lock();
}

std::shared_ptr<StoreWorker> StoreWorker::of(const QString& path) {
  if (!hasFile(path)) return nullptr;
  std::lock_guard lock(registryMutex);
  std::weak_ptr<StoreWorker>& slot = registry()[keyOf(path)];
  if (auto alive = slot.lock()) return alive;
  auto made = std::make_shared<StoreWorker>(path);
  slot = made;
  return made;
}

StoreWorker::StoreWorker(const QString& path) : path_(path) {
  // The outcomes are handed over on the thread this object lives on.
  connect(this, &StoreWorker::jobRan, this, &StoreWorker::deliverReady, Qt::QueuedConnection);
  thread_ = std::thread([this] { run(); });
}

StoreWorker::~StoreWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  std::lock_guard lock(registryMutex);
  auto it = registry().find(keyOf(path_));
  if (it != registry().end() && it->second.expired()) registry().erase(it);
}

quint64 StoreWorker::post(Job job, QObject* context, Done done) {
  Entry e;
  e.job = std::move(job);
  return enqueue(std::move(e), context, std::move(done));
}

quint64 StoreWorker::post(Task task, QObject* context, Done done) {
  Entry e;
  e.task = std::move(task);
  return enqueue(std::move(e), context, std::move(done));
}

namespace {
// Queues `work` (a job or a task) on `worker` and waits for it with `wait`; its handler puts the
// outcome into a place of its own.
template <class Work>
std::optional<JobFailure> runThenWait(StoreWorker& worker, Work work, const StoreWorker::Wait& wait) {
  auto outcome = std::make_shared<std::optional<JobFailure>>();
  const quint64 id = worker.post(std::move(work), nullptr, [outcome](const std::optional<JobFailure>& f) { *outcome = f; });
  wait(worker, id);
  if (worker.delivered(id)) return *outcome;
  JobFailure f;
  f.message = QStringLiteral("内部错误：等待后台操作时提前返回，它的结果未知。");
  f.what = "the wait returned before the job's outcome was handed over";
  f.error = DbError(DbCause::Internal, worker.path(), QString::fromLatin1(f.what.c_str()));
  return f;
}
}  // namespace

std::optional<JobFailure> StoreWorker::runAndWait(Job job, const Wait& wait) {
  return runThenWait(*this, std::move(job), wait);
}

std::optional<JobFailure> StoreWorker::runAndWait(Task task, const Wait& wait) {
  return runThenWait(*this, std::move(task), wait);
}

quint64 StoreWorker::enqueue(Entry e, QObject* context, Done done) {
  e.context = context;
  e.poster = context;
  e.hasContext = context != nullptr;
  e.done = std::move(done);
  quint64 id;
  {
    std::lock_guard lock(mutex_);
    id = e.id = nextId_++;
    undelivered_.insert(id);
    queue_.push_back(std::move(e));
  }
  wake_.notify_one();
  return id;
}

void StoreWorker::run() {
  for (;;) {
    Entry e;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) break;  // stopping, and nothing left to run
      e = std::move(queue_.front());
      queue_.pop_front();
    }
    runOne(e);
    e.job = nullptr;  // what the job held goes on this thread
    e.task = nullptr;
    // Once the queue is empty the pages a large listing or state write cached are given back: the
    // next job reads the file again from the system's cache.
    bool more = false;
    {
      std::lock_guard lock(mutex_);
      more = !queue_.empty();
    }
    if (!more && db_) sqlite3_db_release_memory(db_->raw().getHandle());
    {
      std::lock_guard lock(mutex_);
      lastRan_ = e.id;
      ran_.push_back(std::move(e));
      // Posted under the lock that deliverReady() takes: the hand-over of the event is then
      // ordered by a lock every checker sees, not only by Qt's own.
      emit jobRan();
    }
    ranOne_.notify_all();
  }
  db_.reset();
}

std::atomic<void (*)()> StoreWorker::jobFault_{nullptr};

void StoreWorker::setJobFault(void (*fault)()) { jobFault_ = fault; }

void StoreWorker::runOne(Entry& e) {
  try {
    if (auto fault = jobFault_.load()) fault();
    if (e.task) {
      e.task();
      return;
    }
    // A file put in the place of the one the connection reads (a damaged file rebuilt, a copy
    // put over it) is opened anew; one that cannot be fails the job.
    if (db_) db_->reopenIfReplaced();
    if (!db_) {
      DbOpenResult opened;
      // Opened, used and closed on this thread alone: it goes without SQLite's lock of every call.
      std::unique_ptr<Database> db =
          Database::open(path_, Database::Mode::ReadWrite, &opened, Database::Threads::OneThread);
      if (!db) {
        JobFailure f;
        f.message = opened.message;
        f.what = opened.message.toStdString();
        f.code = opened.damaged() ? SQLITE_NOTADB : SQLITE_CANTOPEN;
        f.error = DbError(opened.damaged() ? DbCause::Damaged : DbCause::CannotOpen, path_, opened.message);
        e.failure = std::move(f);
        return;
      }
      // The file found at the first use is checked as the opening checked it: a foreign file moved
      // into the place before then is damage, never adopted and written.
      db->requireOpeningCheck();
      db_ = std::move(db);
    }
    e.job(*db_);
  } catch (const std::exception& ex) {
    e.failure = JobFailure::of(ex, path_);
  } catch (...) {
    JobFailure f;
    f.message = QStringLiteral("内部错误：后台操作意外中止。");
    f.what = "unknown failure";
    f.error = DbError(DbCause::Internal, path_, QString::fromLatin1(f.what.c_str()));
    e.failure = std::move(f);
  }
}

StoreWorker::Hold::Hold(StoreWorker& worker, quint64 id) : worker_(worker) {
  const QObject* poster = nullptr;
  {
    std::lock_guard lock(worker.mutex_);
    for (const std::deque<Entry>* list : {&worker.queue_, &worker.ran_})
      for (const Entry& e : *list)
        if (e.id == id) poster = e.poster;
    worker.holds_.push_back({id, poster});
  }
  // An outcome that ran before the hold and was held back by an outer one has had its event.
  worker.deliverLater();
}

StoreWorker::Hold::~Hold() {
  {
    std::lock_guard lock(worker_.mutex_);
    worker_.holds_.pop_back();
  }
  // What was held back is handed over once the wait has returned to the event loop.
  worker_.deliverLater();
}

void StoreWorker::deliverLater() {
  QMetaObject::invokeMethod(this, [this] { deliverReady(); }, Qt::QueuedConnection);
}

bool StoreWorker::deliverable(const Entry& e) const {
  if (holds_.empty()) return true;
  const HeldFor& h = holds_.back();
  return e.id == h.id || (h.poster && e.poster == h.poster && e.id < h.id);
}

void StoreWorker::waitFor(quint64 id) {
  if (std::this_thread::get_id() == thread_.get_id())
    throw std::logic_error("StoreWorker::waitFor called on the worker's own thread");
  Hold hold(*this, id);
  {
    std::unique_lock lock(mutex_);
    ranOne_.wait(lock, [&] { return lastRan_ >= id; });
  }
  deliverReady();
}

quint64 StoreWorker::lastPosted() const {
  std::lock_guard lock(mutex_);
  return nextId_ - 1;
}

bool StoreWorker::ran(quint64 id) const {
  std::lock_guard lock(mutex_);
  return lastRan_ >= id;
}

bool StoreWorker::delivered(quint64 id) const {
  std::lock_guard lock(mutex_);
  return id < nextId_ && !undelivered_.count(id);
}

bool StoreWorker::busy() const {
  std::lock_guard lock(mutex_);
  return !undelivered_.empty();
}

namespace {
// Announces an outcome as handed over however its handler ended, so that no wait for it waits on;
// a handler that threw leaves the outcomes after it to the event loop.
struct Handover {
  StoreWorker& worker;
  quint64 id;
  std::function<void()> rest;
  ~Handover() {
    if (std::uncaught_exceptions()) rest();
    emit worker.jobDelivered(id);
  }
};
}  // namespace

void StoreWorker::deliverReady() {
  for (;;) {
    Entry e;
    {
      std::lock_guard lock(mutex_);
      auto it = std::find_if(ran_.begin(), ran_.end(), [this](const Entry& r) { return deliverable(r); });
      if (it == ran_.end()) break;
      e = std::move(*it);
      ran_.erase(it);
      undelivered_.erase(e.id);
    }
    Handover handover{*this, e.id, [this] { deliverLater(); }};
    if (e.done && (!e.hasContext || e.context)) e.done(e.failure);
  }
  if (!busy()) emit idle();
}

}  // namespace velmora
