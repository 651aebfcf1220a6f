#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include "support/Timing.h"
#include "support/Watchdog.h"

// A prompt a window test did not expect ends that test program within seconds, naming the prompt,
// instead of leaving it waiting for a player until the watchdog kills it minutes later.

namespace {

struct Outcome {
  bool finished = false;
  bool passed = false;
  qint64 ms = 0;
  QString output;
};

// Runs `program` (the window test probe, or the GoogleTest probe) with `arguments`.
Outcome runProgram(const QString& program, const QStringList& arguments) {
  QProcess probe;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // A crash report through a debugger adds seconds and tells nothing here (honoured from Qt 6.5).
  env.insert("QTEST_DISABLE_STACK_TRACE", "1");
  // The probe's own nested loops are short: a window left waiting half a second is unanswered.
  env.insert("VELMORA_MODAL_GRACE_MS", "500");
  // A test that waits longer than a second waits for ever here.
  env.insert("VELMORA_TEST_WATCHDOG_MS", "1000");
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer clock;
  clock.start();
  probe.start(program, arguments);
  Outcome o;
  o.finished = probe.waitForFinished(60000);
  o.ms = clock.elapsed();
  if (!o.finished) probe.kill(), probe.waitForFinished();
  o.passed = probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
  o.output = QString::fromUtf8(probe.readAll());
  return o;
}

Outcome runProbe(const QString& function) { return runProgram(QStringLiteral(VELMORA_PROBE), {function}); }

struct UnexpectedCase {
  const char* function;
  std::vector<const char*> named;  // what the failure must name
};

class UnexpectedPrompt : public ::testing::TestWithParam<UnexpectedCase> {};

TEST_P(UnexpectedPrompt, FailsAtOnceNamingIt) {
  const UnexpectedCase& c = GetParam();
  const Outcome o = runProbe(QString::fromLatin1(c.function));
  ASSERT_TRUE(o.finished) << "still waiting after a minute";
  EXPECT_FALSE(o.passed) << o.output.toStdString();
  EXPECT_LT(o.ms, 30000);
  for (const char* part : c.named)
    EXPECT_TRUE(o.output.contains(QString::fromUtf8(part))) << part << "\n" << o.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, UnexpectedPrompt,
    ::testing::Values(UnexpectedCase{"scriptedPrompterWithNoAnswerLeft", {"意外的提问", "没有人回答的问题"}},
                      UnexpectedCase{"realMessageBox", {"意外的消息框", "没有人回答的消息", "realMessageBox"}},
                      UnexpectedCase{"realDialogOfAnotherKind", {"意外的窗口", "frmUnexpected"}},
                      // The watchdog (a second here, a minute in the suite) names the function and its wait.
                      UnexpectedCase{"waitsForAReplyThatNeverComes", {"waitsForAReplyThatNeverComes", "没有回音的等待"}},
                      UnexpectedCase{"waitsInItsSecondRow", {"test waitsInItsSecondRow(second) ran longer", "第二行的等待"}},
                      // Blocked before any event: the watchdog is not blind until the event loop turns.
                      UnexpectedCase{"blocksBeforeAnyEvent", {"test blocksBeforeAnyEvent ran longer", "无人释放的信号量"}}),
    [](const ::testing::TestParamInfo<UnexpectedCase>& info) { return std::string(info.param.function); });

// In a GoogleTest program a question the test did not script fails that test, naming the question,
// and the tests after it still run; a wait that never ends is cut by the watchdog, which names the
// test and the wait.
TEST(UnexpectedPrompt, AGoogleTestFailsTheOneTestAndTheWatchdogNamesTheWait) {
  const Outcome asked = runProgram(QStringLiteral(VELMORA_GPROBE), {"--gtest_filter=-*NeverComes"});
  ASSERT_TRUE(asked.finished) << "still waiting after a minute";
  EXPECT_FALSE(asked.passed) << asked.output.toStdString();
  for (const char* part : {"[  FAILED  ] Probe.AQuestionNotScriptedFailsThisTest", "意外的提问", "没有人回答的问题",
                           "[       OK ] Probe.TheNextTestStillRuns"})
    EXPECT_TRUE(asked.output.contains(QString::fromUtf8(part))) << part << "\n" << asked.output.toStdString();

  const Outcome hung = runProgram(QStringLiteral(VELMORA_GPROBE), {"--gtest_filter=*NeverComes"});
  ASSERT_TRUE(hung.finished) << "still waiting after a minute";
  EXPECT_FALSE(hung.passed) << hung.output.toStdString();
  EXPECT_LT(hung.ms, 30000);
  for (const char* part : {"Probe.WaitsForAReplyThatNeverComes", "没有回音的等待"})
    EXPECT_TRUE(hung.output.contains(QString::fromUtf8(part))) << part << "\n" << hung.output.toStdString();
}

// The watchdog's limit is a minute as this build allows it, as every other bound on time: ten
// under the sanitizers, whose slower run would otherwise be cut short.
TEST(Watchdog, ItsLimitIsAMinuteAsThisBuildAllowsIt) {
  const QByteArray before = qgetenv("VELMORA_TEST_WATCHDOG_MS");
  qunsetenv("VELMORA_TEST_WATCHDOG_MS");
  EXPECT_EQ(velmora::test::watchdogLimitMs(), velmora::test::boundMs(60000));
  qputenv("VELMORA_TEST_WATCHDOG_MS", "1500");
  EXPECT_EQ(velmora::test::watchdogLimitMs(), 1500);
  if (before.isNull()) qunsetenv("VELMORA_TEST_WATCHDOG_MS");
  else qputenv("VELMORA_TEST_WATCHDOG_MS", before);
}

TEST(UnexpectedPrompt, AnsweredOrSelfShownModalWindowsPass) {
  for (const char* function : {"answeredDialogPasses", "modalWindowTheTestShowsItselfPasses"}) {
    const Outcome o = runProbe(QString::fromLatin1(function));
    EXPECT_TRUE(o.finished && o.passed) << function << "\n" << o.output.toStdString();
  }
}

}  // namespace
