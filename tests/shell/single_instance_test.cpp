/*
 * Starts the real program several times as separate processes to check that one copy runs per user
 * and data folder. The processes share a temporary root through environment variables, and the
 * test follows them by the lock file, their output streams and their exit. The order matters: the
 * first copy must hold its lock before the second starts, and must have ended before the third
 * does.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

QProcessEnvironment isolatedEnvironment(const QString& root) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* dir : {"config", "data", "runtime"}) QDir().mkpath(root + "/" + dir);
  // A runtime directory is expected to be accessible to its owner alone, so the permissions are
  // narrowed after the folder is made.
  QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert("XDG_CONFIG_HOME", root + "/config");
  env.insert("XDG_DATA_HOME", root + "/data");
  env.insert("XDG_RUNTIME_DIR", root + "/runtime");
  // The process id keeps the lock names of test runs going on at the same time apart.
  env.insert("USER", "vtest" + QString::number(QCoreApplication::applicationPid()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("VELMORA_UNATTENDED", "1");
  return env;
}

// Tests the condition before looking at the clock, so it is tried at least once even with ms = 0.
// A condition that itself blocks can push the total beyond ms. No event loop runs while this
// sleeps.
bool waitFor(const std::function<bool()>& condition, int ms) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(20);
  }
  return true;
}

}  // namespace

// Two real processes: the second start refuses to run, says why, and asks the first to come forward.
TEST(SingleInstance, SecondCopyEndsAndWakesTheFirst) {
  // Declared ahead of the processes, so the folder is removed after they are destroyed.
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QProcessEnvironment env = isolatedEnvironment(root.path());
  const QDir runtime(root.path() + "/runtime");
  const QString lockPattern = "velmora-" + env.value("USER") + "-*.lock";

  QProcess first;
  // Each process takes its own copy of env at setProcessEnvironment, so later changes to this
  // variable do not reach copies already started.
  env.insert("VELMORA_EXIT_AFTER_MS", "8000");
  first.setProcessEnvironment(env);
  first.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(first.waitForStarted(5000));
  ASSERT_TRUE(waitFor([&] { return !runtime.entryList({lockPattern}, QDir::Files).isEmpty(); }, 5000))
      << "the first copy never took its lock";
  // The start window comes up after the lock; wait until the data folder has its templates.
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(root.path() + "/data/Velmora/Velmora/Gailv.mdb"); }, 5000));

  QProcess second;
  env.insert("VELMORA_EXIT_AFTER_MS", "5000");
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(second.waitForFinished(5000));
  // Being refused is a normal end, not an error; the reason is on the error stream.
  EXPECT_EQ(second.exitCode(), 0);
  const QString said = QString::fromUtf8(second.readAllStandardError());
  EXPECT_TRUE(said.contains(QStringLiteral("此程序已经执行,无法重复执行本程序,否则严重影响本程序执行速度!")))
      << said.toStdString();

  QByteArray out;
  EXPECT_TRUE(waitFor(
      [&] {
        // Without an event loop the output arrives only through this wait. It is gathered in out
        // because the text may come in pieces.
        first.waitForReadyRead(50);
        out += first.readAllStandardOutput();
        return out.contains("activation requested");
      },
      4000));
  // Being woken must not end the first copy.
  EXPECT_EQ(first.state(), QProcess::Running);

  // A copy on another data folder (another home) runs beside it and wakes nobody.
  QProcessEnvironment elsewhere = env;
  QDir().mkpath(root.path() + "/data2");
  // User and runtime folder stay the same, so the data folder alone tells this copy apart from the
  // first.
  elsewhere.insert("XDG_DATA_HOME", root.path() + "/data2");
  elsewhere.insert("VELMORA_EXIT_AFTER_MS", "300");
  QProcess other;
  other.setProcessEnvironment(elsewhere);
  other.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(other.waitForFinished(8000));
  EXPECT_FALSE(QString::fromUtf8(other.readAllStandardError()).contains(QStringLiteral("此程序已经执行")));
  // Earlier output has already been read away, so a request found here could only come from the
  // copy just run.
  first.waitForReadyRead(200);
  EXPECT_FALSE(first.readAllStandardOutput().contains("activation requested"));

  first.terminate();
  // The third start has to wait for this end, or it could still meet the lock.
  first.waitForFinished(5000);

  // Once the first copy has ended, a new start runs normally.
  QProcess third;
  env.insert("VELMORA_EXIT_AFTER_MS", "300");
  third.setProcessEnvironment(env);
  third.start(QStringLiteral(VELMORA_BINARY));
  ASSERT_TRUE(third.waitForFinished(8000));
  EXPECT_FALSE(QString::fromUtf8(third.readAllStandardError()).contains(QStringLiteral("此程序已经执行")));
}
