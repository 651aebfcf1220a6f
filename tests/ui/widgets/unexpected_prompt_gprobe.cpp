// Run by unexpected_prompt_test: a GoogleTest program whose first test meets a question it did not
// script, which must fail that test alone; the second must still run and pass. The third waits for
// ever and is run on its own, for the watchdog to end it naming the wait.
#include <gtest/gtest.h>

#include <QEventLoop>

#include "app/Prompter.h"
#include "support/ScriptedPrompter.h"
#include "support/Watchdog.h"

using namespace velmora;

TEST(Probe, AQuestionNotScriptedFailsThisTest) {
  test::ScriptedPrompter prompter;
  // Cancelled: the command that asked goes on as after a Cancel.
  EXPECT_FALSE(confirm(test::scriptedSeam(), QStringLiteral("没有人回答的问题"), QStringLiteral("意外的提问")));
}

TEST(Probe, TheNextTestStillRuns) { SUCCEED(); }

TEST(Probe, WaitsForAReplyThatNeverComes) {
  const test::WaitLabel waiting(QStringLiteral("没有回音的等待"));
  QEventLoop loop;
  loop.exec();
}
