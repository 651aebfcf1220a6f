#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

namespace velmora::test {

// What the running test waits on, for the watchdog's report: set for its lifetime by the waits the
// tests share (the scripted prompter's progress dialogs and store waits) and by a test around a
// wait of its own. Nests: the label before it comes back when it goes.
class WaitLabel {
 public:
  explicit WaitLabel(const QString& what);
  ~WaitLabel();
  WaitLabel(const WaitLabel&) = delete;
  WaitLabel& operator=(const WaitLabel&) = delete;

 private:
  QString before_;
};

// The wait named now (empty when none), and the last question the scripted prompter answered.
QString currentWait();
void noteLastQuestion(const QString& question);

// How long a test may run before the watchdog ends it: VELMORA_TEST_WATCHDOG_MS, or a minute as
// this build allows it (Timing.h: ten under the sanitizers).
qint64 watchdogLimitMs();

// A thread that watches the test program: `testName` names the running test (empty between
// tests); a test that runs longer than the limit is reported on standard error with what it waits
// on, and `expire` ends the program. Started once per program. `testName` is called from the
// watchdog's thread: it reads what the test's thread published, never the test framework itself.
// `nameAtLimit`, when given, is asked once, when the limit has passed, for the name the report
// gives the test `testName` published.
void startWatchdog(std::function<QString()> testName, std::function<void(const QString& report)> expire,
                   std::function<QString(const QString& published)> nameAtLimit = {});

}  // namespace velmora::test
