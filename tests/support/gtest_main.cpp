#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <mutex>

#include "support/TestEnv.h"
#include "support/Watchdog.h"

namespace {

// The test running now, for the watchdog: a test that waits for something that never comes ends
// the program within about a minute, naming the test and what it waits on, instead of blocking
// until ctest kills it.
class RunningTest final : public ::testing::EmptyTestEventListener {
 public:
  static QString name() {
    std::lock_guard lock(mutex());
    return current();
  }

 private:
  void OnTestStart(const ::testing::TestInfo& info) override {
    std::lock_guard lock(mutex());
    current() = QString::fromUtf8(info.test_suite_name()) + "." + QString::fromUtf8(info.name());
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard lock(mutex());
    current().clear();
  }
  // Never destroyed: the watchdog thread may ask while the program exits.
  static std::mutex& mutex() {
    static auto* m = new std::mutex;
    return *m;
  }
  static QString& current() {
    static auto* s = new QString;
    return *s;
  }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  velmora::test::setApplicationNames();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTest);
  velmora::test::startWatchdog(&RunningTest::name, [](const QString&) { std::abort(); });
  return RUN_ALL_TESTS();
}
