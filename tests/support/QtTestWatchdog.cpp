// Linked into every window test program: a test function that waits for something that never comes
// (a window a failed check left open, a loop whose end never arrives) fails within the watchdog's
// limit, naming the function and what it waits on, instead of blocking until ctest kills the program.
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QtTest/QTest>
#include <QtTest/qtestdata.h>
#include <QtTest/private/qabstracttestlogger_p.h>
#include <QtTest/private/qtestlog_p.h>
#include <mutex>

#include "support/Watchdog.h"

namespace {

// The test function and data row running now, as the test's thread publishes them. QtTest changes
// its own record of them on that thread and frees a data row between functions, so the watchdog's
// thread reads only this copy. Never destroyed: the watchdog may look while the program exits.
struct Running {
  std::mutex mutex;
  QString function, tag;
};
Running& running() {
  static auto* r = new Running;
  return *r;
}

void publish(const char* function, const char* tag) {
  std::lock_guard lock(running().mutex);
  running().function = function ? QString::fromLatin1(function) : QString();
  running().tag = tag ? QString::fromUtf8(tag) : QString();
}

// What stands for the running test from the program's start until the name publisher joins: the
// watchdog times what runs then as a test too, so that a function that blocks before any event
// (a deadlock in a blocking wait) is still cut and named.
const char kBeforeTheFirstEvent[] = "(before the first event)";

QString runningFunction() {
  std::lock_guard lock(running().mutex);
  const Running& r = running();
  return r.tag.isEmpty() || r.function.isEmpty() ? r.function : QStringLiteral("%1(%2)").arg(r.function, r.tag);
}

// QtTest tells its loggers, on the test's own thread, where each function and each data row
// begins and where the function ends: this logger writes nothing, it publishes the name.
class NamePublisher final : public QAbstractTestLogger {
 public:
  NamePublisher() : QAbstractTestLogger(nullptr) {}
  void startLogging() override {}
  void stopLogging() override {}
  void enterTestFunction(const char* function) override { publish(function, nullptr); }
  void enterTestData(QTestData* data) override { publish(QTest::currentTestFunction(), data ? data->dataTag() : nullptr); }
  void leaveTestFunction() override { publish(nullptr, nullptr); }
  void addIncident(IncidentTypes, const char*, const char*, int) override {}
  void addBenchmarkResult(const QBenchmarkResult&) override {}
  void addMessage(MessageTypes, const QString&, const char*, int) override {}
};

// The name the watchdog's report gives. A test that blocked before the publisher joined is named
// from QtTest's own record, read this once from the watchdog's thread: the test's thread has not
// turned an event for the whole limit, so it is still in that function, and its record stands.
QString nameAtTheLimit(const QString& published) {
  if (published != QLatin1String(kBeforeTheFirstEvent)) return published;
  const char* function = QTest::currentTestFunction();
  if (!function) return published;
  const char* tag = QTest::currentDataTag();
  const QString name = QString::fromLatin1(function);
  return tag && *tag ? QStringLiteral("%1(%2)").arg(name, QString::fromUtf8(tag)) : name;
}

void startQtTestWatchdog() {
  publish(kBeforeTheFirstEvent, nullptr);
  // QtTest sets up its own loggers from the command line when the tests begin (one added before
  // then would silence a format asked for by an option such as -xml); this one joins them at the
  // first turn of the event loop, on the test's thread, with the name of the function that runs
  // then. QtTest owns it from there.
  QMetaObject::invokeMethod(
      qApp,
      [] {
        publish(QTest::currentTestFunction(), QTest::currentDataTag());
        QTestLog::addLogger(new NamePublisher);
      },
      Qt::QueuedConnection);
  // A fatal message from here is told by QtTest as a failure of the running function.
  velmora::test::startWatchdog(
      &runningFunction, [](const QString& report) { qFatal("watchdog: %s", qPrintable(report)); }, &nameAtTheLimit);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startQtTestWatchdog)
