#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <sqlite3.h>
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

#include "store/Database.h"
#include "store/StoreWorker.h"
#include "support/TestEnv.h"
#include "support/Timing.h"

using namespace velmora;

namespace {

std::unique_ptr<Database> numbersFile(const QString& path) {
  auto db = Database::create(path);
  db->exec("CREATE TABLE t(v INTEGER)");
  return db;
}

qint64 countOf(Database& db) {
  auto q = db.prepare("SELECT count(*) FROM t");
  q.executeStep();
  return q.getColumn(0).getInt64();
}

}  // namespace

TEST(StoreWorker, JobsRunInOrderOnOneConnectionOfItsOwnAndReportBackThroughTheEventLoop) {
  test::TestEnv env;
  const QString path = env.root() + "/w.mdb";
  auto mine = numbersFile(path);
  auto worker = StoreWorker::of(path);
  ASSERT_TRUE(worker);

  std::vector<int> ran, reported;
  std::vector<sqlite3*> handles;
  std::vector<sqlite3_mutex*> locks;
  std::vector<bool> onWorkerThread;
  std::vector<QThread*> reportThreads;
  QObject context;
  const QThread* main = QThread::currentThread();
  for (int i = 0; i < 5; ++i)
    worker->post(
        [&, i](Database& db) {
          ran.push_back(i);
          handles.push_back(db.raw().getHandle());
          locks.push_back(sqlite3_db_mutex(db.raw().getHandle()));
          onWorkerThread.push_back(QThread::currentThread() != main);
          db.exec(QStringLiteral("INSERT INTO t VALUES(%1)").arg(i));
        },
        &context,
        [&, i](const std::optional<JobFailure>& f) {
          EXPECT_FALSE(f) << f->message.toStdString();
          reported.push_back(i);
          reportThreads.push_back(QThread::currentThread());
        });
  // Outcomes cross by a queued signal: none is handed over before the poster's events run.
  QThread::msleep(50);
  EXPECT_TRUE(reported.empty());
  EXPECT_TRUE(worker->busy());
  bool idle = false;
  QObject::connect(worker.get(), &StoreWorker::idle, &context, [&] { idle = true; });
  for (int spins = 0; !idle && spins < 500; ++spins) {
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
  EXPECT_TRUE(idle);
  EXPECT_FALSE(worker->busy());
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(reported, ran);
  ASSERT_EQ(handles.size(), 5u);
  for (size_t i = 0; i < handles.size(); ++i) {
    EXPECT_EQ(handles[i], handles[0]) << "one connection for every job";
    EXPECT_NE(handles[i], mine->raw().getHandle());
    // Its own thread alone uses it: it goes without SQLite's lock of every call, which the
    // connection of the window's thread keeps.
    EXPECT_EQ(locks[i], nullptr);
    EXPECT_TRUE(onWorkerThread[i]);
    EXPECT_EQ(reportThreads[i], main);
  }
  if (sqlite3_threadsafe()) {
    EXPECT_NE(sqlite3_db_mutex(mine->raw().getHandle()), nullptr);
  }
  EXPECT_EQ(countOf(*mine), 5);
}

TEST(StoreWorker, AFailureComesBackAsAValueThatStillTellsItsKind) {
  struct Case {
    const char* what;
    std::function<void(const QString& path)> prepare;
    StoreWorker::Job job;
    bool database;  // a failure of the database (an SQLite result code)
    bool damaged;
    const char* said = "";  // the start of the message
  };
  const std::vector<Case> cases = {
      {"a statement the database refuses", [](const QString&) {},
       [](Database& db) { db.exec("INSERT INTO missing VALUES(1)"); }, true, false},
      {"a fault of the program", [](const QString&) {},
       [](Database&) { throw std::logic_error("vector::at"); }, false, false, "程序内部错误"},
      {"memory running out", [](const QString&) {}, [](Database&) { throw std::bad_alloc(); }, false, false, "内存不足"},
      {"a file that is not a database",
       [](const QString& path) {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write(QByteArray(4096, 'x'));
       },
       [](Database& db) { db.exec("SELECT * FROM t"); }, true, true},
      {"an empty file",
       [](const QString& path) {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
       },
       [](Database& db) { db.exec("SELECT * FROM t"); }, true, true},
      // A database of another program moved into the place before the worker's first use fails
      // the check the file's opening registered, as it would at any later use: it is damage.
      {"a foreign database in the place before the first use",
       [](const QString& path) {
         setOpeningCheck(path, {{"t"}, true});
         Database::create(path + ".foreign")->exec("CREATE TABLE other(v INTEGER)");
         ASSERT_EQ(std::rename(QFile::encodeName(path + ".foreign").constData(), QFile::encodeName(path).constData()), 0);
       },
       [](Database& db) { db.exec("CREATE TABLE IF NOT EXISTS t(v INTEGER); INSERT INTO t VALUES(1)"); }, true, true,
       "数据库文件已损坏"},
  };
  for (const Case& c : cases) {
    test::TestEnv env;
    const QString path = env.root() + "/w.mdb";
    numbersFile(path);
    c.prepare(path);
    const QByteArray before = [&] {
      QFile f(path);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    auto worker = StoreWorker::of(path);
    std::optional<JobFailure> got;
    bool reported = false;
    const quint64 id = worker->post(c.job, nullptr, [&](const std::optional<JobFailure>& f) {
      got = f;
      reported = true;
    });
    worker->waitFor(id);
    ASSERT_TRUE(reported) << c.what;
    ASSERT_TRUE(got) << c.what;
    EXPECT_FALSE(got->message.isEmpty()) << c.what;
    EXPECT_TRUE(got->message.startsWith(QString::fromUtf8(c.said))) << got->message.toStdString();
    EXPECT_EQ(got->code >= 0, c.database) << c.what;
    EXPECT_EQ(isDamageError(got->exception()), c.damaged) << c.what;
    if (c.damaged) {
      // What is damaged is left as it was for its rebuild: the job wrote nothing into it.
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), before) << c.what;
    }
    // The worker goes on after a failure.
    bool next = false;
    worker->waitFor(worker->post([](Database&) {}, nullptr, [&](const std::optional<JobFailure>&) { next = true; }));
    EXPECT_TRUE(next) << c.what;
  }
}

TEST(StoreWorker, ClosingWaitsForEveryQueuedJobAndANewFileInTheOldPlaceIsOpenedAnew) {
  test::TestEnv env;
  const QString path = env.root() + "/w.mdb";
  auto mine = numbersFile(path);
  {
    auto worker = StoreWorker::of(path);
    EXPECT_EQ(StoreWorker::of(path), worker) << "one worker per file while it is held";
    for (int i = 0; i < 20; ++i)
      worker->post([i](Database& db) { db.exec(QStringLiteral("INSERT INTO t VALUES(%1)").arg(i)); });
  }
  // The last holder let go: everything queued ran before the worker ended.
  EXPECT_EQ(countOf(*mine), 20);
  EXPECT_FALSE(StoreWorker::existing(path));

  auto worker = StoreWorker::of(path);
  worker->waitFor(worker->post([](Database& db) { db.exec("INSERT INTO t VALUES(1)"); }));
  // The file is put aside and a new one made in its place (a damaged file rebuilt).
  mine.reset();
  ASSERT_TRUE(QFile::rename(path, path + ".old"));
  auto fresh = numbersFile(path);
  auto lock = std::make_shared<sqlite3_mutex*>();
  worker->waitFor(worker->post([lock](Database& db) {
    db.exec("INSERT INTO t VALUES(2)");
    *lock = sqlite3_db_mutex(db.raw().getHandle());
  }));
  EXPECT_EQ(countOf(*fresh), 1);
  EXPECT_EQ(*lock, nullptr) << "opened anew as it was opened first, for its own thread";
  EXPECT_FALSE(StoreWorker::of(":memory:")) << "a database in memory has no file to share";
}

TEST(StoreWorker, AnOutcomeWhoseReceiverIsGoneIsDropped) {
  test::TestEnv env;
  const QString path = env.root() + "/w.mdb";
  numbersFile(path);
  auto worker = StoreWorker::of(path);
  bool called = false;
  auto* receiver = new QObject;
  const quint64 id = worker->post([](Database&) {}, receiver, [&](const std::optional<JobFailure>&) { called = true; });
  delete receiver;
  worker->waitFor(id);
  EXPECT_FALSE(called);
}

namespace {

// Runs the events of this thread until `done` holds.
void spinUntil(const std::function<bool()>& done) { test::runEventsUntil(done, 5000); }

}  // namespace

// A handler that throws does not leave its job undelivered: whoever waits for it (the window's
// wait quits on jobDelivered) is let go, and the outcomes after it still arrive.
TEST(StoreWorker, AHandlerThatThrowsStillEndsTheWaitAndTheOutcomesAfterItArrive) {
  test::TestEnv env;
  const QString path = env.root() + "/w.mdb";
  numbersFile(path);
  auto worker = StoreWorker::of(path);
  QObject context;
  std::vector<quint64> announced;
  QObject::connect(worker.get(), &StoreWorker::jobDelivered, &context, [&](quint64 id) { announced.push_back(id); });
  bool later = false;
  const quint64 failing = worker->post([](Database&) {}, &context, [](const std::optional<JobFailure>&) {
    throw std::logic_error("a fault in the handler");
  });
  const quint64 next = worker->post([](Database&) {}, &context, [&](const std::optional<JobFailure>&) { later = true; });
  while (!worker->ran(next)) QThread::msleep(1);
  EXPECT_THROW(worker->waitFor(next), std::logic_error);
  EXPECT_TRUE(worker->delivered(failing));
  EXPECT_EQ(announced, std::vector<quint64>{failing});
  spinUntil([&] { return later; });
  EXPECT_TRUE(later);
  EXPECT_EQ(announced, (std::vector<quint64>{failing, next}));
  EXPECT_FALSE(worker->busy());
}

// A wait for one job hands over that job's outcome and those of its poster before it, never
// another poster's (whose handler may ask the player something): those follow in order once back
// in the event loop, also those whose events came while the wait ran the event loop.
TEST(StoreWorker, AWaitForOneJobRunsNoOtherPostersHandler) {
  test::TestEnv env;
  const QString path = env.root() + "/w.mdb";
  numbersFile(path);
  auto worker = StoreWorker::of(path);
  QObject mine, other;
  std::vector<std::string> handled;
  auto note = [&handled](const char* what) {
    return [&handled, what](const std::optional<JobFailure>&) { handled.emplace_back(what); };
  };
  worker->post([](Database&) {}, &other, note("other 1"));
  worker->post([](Database&) {}, &mine, note("mine 1"));
  worker->post([](Database&) {}, &other, note("other 2"));
  const quint64 waited = worker->post([](Database&) {}, &mine, note("mine 2"));
  worker->post([](Database&) {}, &mine, note("mine 3"));
  // Every job has run before the wait starts, "mine 3" too: a wait that handed over its poster's
  // later outcomes would run that handler on every run, not only when the worker happens to be ahead.
  std::atomic<bool> allRan{false};
  worker->post([&allRan](Database&) { allRan = true; });
  while (!allRan) QThread::yieldCurrentThread();
  worker->waitFor(waited);
  EXPECT_EQ(handled, (std::vector<std::string>{"mine 1", "mine 2"}));
  EXPECT_TRUE(worker->delivered(waited));
  EXPECT_TRUE(worker->busy());
  spinUntil([&] { return !worker->busy(); });
  EXPECT_EQ(handled, (std::vector<std::string>{"mine 1", "mine 2", "other 1", "other 2", "mine 3"}));

  // The window's wait runs the event loop under a hold: another poster's outcome whose event came
  // during it is handed over once it has ended, with no later job to fetch it.
  handled.clear();
  worker->post([](Database&) {}, &other, note("other"));
  const quint64 slow = worker->post([](Database&) { QThread::msleep(20); }, &mine, note("mine"));
  {
    StoreWorker::Hold hold(*worker, slow);
    QEventLoop loop;
    QObject::connect(worker.get(), &StoreWorker::jobDelivered, &loop, [&] {
      if (worker->delivered(slow)) loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a bound: the watchdog names a wait that never ends
    loop.exec();
  }
  EXPECT_EQ(handled, std::vector<std::string>{"mine"});
  spinUntil([&] { return handled.size() == 2; });
  EXPECT_EQ(handled, (std::vector<std::string>{"mine", "other"}));
}

// The blocking wait on the worker's own thread could never end: it refuses.
TEST(StoreWorker, TheBlockingWaitRefusesToRunOnTheWorkersThread) {
  test::TestEnv env;
  const QString path = env.root() + "/w.mdb";
  numbersFile(path);
  auto worker = StoreWorker::of(path);
  StoreWorker* raw = worker.get();
  const quint64 first = worker->post([](Database&) {});
  std::optional<JobFailure> failure;
  const quint64 id = worker->post([raw, first](Database&) { raw->waitFor(first + 2); }, nullptr,
                                  [&](const std::optional<JobFailure>& f) { failure = f; });
  worker->waitFor(id);
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->what.find("own thread"), std::string::npos) << failure->what;
}

// The one way to run a job and wait for it gives back the job's failure, nothing when it ran
// through, and never a success it did not see: a wait that returns before the outcome was handed
// over is told as a fault of the program.
TEST(StoreWorker, RunAndWaitGivesBackTheOutcomeItWaitedFor) {
  test::TestEnv env;
  const QString path = env.root() + "/w.mdb";
  auto mine = numbersFile(path);
  auto worker = StoreWorker::of(path);
  const StoreWorker::Wait blocking = [](StoreWorker& w, quint64 id) { w.waitFor(id); };
  EXPECT_FALSE(worker->runAndWait([](Database& db) { db.exec("INSERT INTO t VALUES(1)"); }, blocking));
  EXPECT_EQ(countOf(*mine), 1);
  const std::optional<JobFailure> refused =
      worker->runAndWait([](Database& db) { db.exec("INSERT INTO missing VALUES(1)"); }, blocking);
  ASSERT_TRUE(refused);
  EXPECT_GE(refused->code, 0);
  auto release = std::make_shared<std::atomic<bool>>(false);
  const std::optional<JobFailure> early =
      worker->runAndWait(StoreWorker::Task([release] { while (!*release) QThread::msleep(1); }),
                         [](StoreWorker&, quint64) {});
  *release = true;
  ASSERT_TRUE(early);
  EXPECT_EQ(early->error.cause, DbCause::Internal);
  EXPECT_TRUE(early->message.startsWith(QStringLiteral("内部错误"))) << early->message.toStdString();
  worker->waitFor(worker->lastPosted());
}
