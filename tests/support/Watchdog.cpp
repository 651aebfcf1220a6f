/*
 * A detached thread polls the running test's name about every 100 ms and calls `expire` once the
 * same name has stood for the limit. Meanwhile other threads leave the current wait and the last
 * question in one mutex-guarded record, which the watchdog reads only when it builds its report.
 */
#include "support/Watchdog.h"

#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "support/Timing.h"

namespace velmora::test {

namespace {

// Never destroyed: the watchdog thread may still look at it while the program exits.
struct Shared {
  std::mutex mutex;
  QString wait;
  QString lastQuestion;
};
Shared& shared() {
  static Shared* s = new Shared;
  return *s;
}

}  // namespace

qint64 watchdogLimitMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("VELMORA_TEST_WATCHDOG_MS", &ok);
  // Unset, non-numeric, zero and negative values all fall back to the default.
  return ok && ms > 0 ? ms : boundMs(60000);
}

WaitLabel::WaitLabel(const QString& what) {
  std::lock_guard lock(shared().mutex);
  // Labels must go in reverse order of creation, or an older one's text overwrites a newer one's.
  before_ = shared().wait;
  shared().wait = what;
}

WaitLabel::~WaitLabel() {
  std::lock_guard lock(shared().mutex);
  shared().wait = before_;
}

QString currentWait() {
  std::lock_guard lock(shared().mutex);
  return shared().wait;
}

void noteLastQuestion(const QString& question) {
  std::lock_guard lock(shared().mutex);
  shared().lastQuestion = question;
}

void startWatchdog(std::function<QString()> testName, std::function<void(const QString& report)> expire,
                   std::function<QString(const QString& published)> nameAtLimit) {
  const auto limit = std::chrono::milliseconds(watchdogLimitMs());
  std::thread([testName = std::move(testName), expire = std::move(expire), nameAtLimit = std::move(nameAtLimit),
               limit] {
    using Clock = std::chrono::steady_clock;
    QString seen;
    auto since = Clock::now();
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const QString name = testName();
      // Time counts from the poll that first saw the name, so a test shorter than one poll may go
      // unnoticed.
      if (name != seen) {
        seen = name;
        since = Clock::now();
        continue;
      }
      if (name.isEmpty() || Clock::now() - since < limit) continue;
      QString wait, question;
      {
        // Copying under the lock lets the formatting and `expire` run without holding it.
        std::lock_guard lock(shared().mutex);
        wait = shared().wait;
        question = shared().lastQuestion;
      }
      // The limit prints in seconds: 1500 ms gives 1.5.
      const QString report =
          QStringLiteral("test %1 ran longer than %2 s; it waits on: %3; the last question answered: %4")
              .arg(nameAtLimit ? nameAtLimit(name) : name)
              .arg(double(limit.count()) / 1000)
              .arg(wait.isEmpty() ? QStringLiteral("(no wait named)") : wait,
                   question.isEmpty() ? QStringLiteral("(none)") : question);
      std::fprintf(stderr, "\nWATCHDOG: %s\n", qPrintable(report));
      std::fflush(stderr);
      expire(report);
      return;
    }
  }).detach();
}

}  // namespace velmora::test
