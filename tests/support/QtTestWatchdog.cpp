// Linked into every window test program: a test function that waits for something that never comes
// (a window a failed check left open, a loop whose end never arrives) fails within about a minute,
// naming the function and what it waits on, instead of blocking until ctest kills the program.
#include <QCoreApplication>
#include <QString>
#include <QtTest/QTest>

#include "support/Watchdog.h"

namespace {

// The test function running now. Read from the watchdog's thread while the test runs: the names
// are the test class's own texts, which outlive the run.
QString runningFunction() {
  const char* function = QTest::currentTestFunction();
  if (!function) return {};
  const char* tag = QTest::currentDataTag();
  return tag ? QStringLiteral("%1(%2)").arg(QString::fromLatin1(function), QString::fromUtf8(tag))
             : QString::fromLatin1(function);
}

void startQtTestWatchdog() {
  // A fatal message from here is told by QtTest as a failure of the running function.
  velmora::test::startWatchdog(&runningFunction,
                               [](const QString& report) { qFatal("watchdog: %s", qPrintable(report)); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startQtTestWatchdog)
