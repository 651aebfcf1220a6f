#pragma once
#include <QString>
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

// A thread that watches the test program: `testName` names the running test (empty between
// tests); a test that runs longer than the limit (60 s, VELMORA_TEST_WATCHDOG_MS) is reported on
// standard error with what it waits on, and `expire` ends the program. Started once per program.
void startWatchdog(std::function<QString()> testName, std::function<void(const QString& report)> expire);

}  // namespace velmora::test
