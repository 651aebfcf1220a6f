#include <QtTest>
#include <QLineEdit>
#include <qpa/qwindowsysteminterface.h>
#include <QThread>
#include <atomic>
#include <memory>
#include <new>
#include <numeric>

#include "app/AppContext.h"
#include "app/Prompter.h"
#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/filter/FilterController.h"
#include "app/prize/PrizeFixture.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/StoredTable.h"
#include "engine/generation/Combinations.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "store/StoreWorker.h"
#include "store/Schemas.h"
#include "support/ForwardingPrompter.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/Timing.h"
#include "support/WriteBeside.h"
#include "ui/filter/FilterWindow.h"
#include "ui/prize/GAganDj.h"

using namespace velmora;
using namespace velmora::filter;

namespace {

// All C(30,5) = 142,506 combinations: a table whose write takes long enough to be felt.
CombinationTable allOf30() {
  std::vector<int> n(30);
  std::iota(n.begin(), n.end(), 1);
  return CombinationTable::fromTickets(QStringLiteral("zuhe"), listCombinations(n, 30, 5).tickets);
}

// Takes every other row out (`batch` 0), then turns every row over: each batch changes a column of
// the whole table.
StepResult turnRows(CombinationTable& t, int batch) {
  for (size_t r = 0; r < t.unslt.size(); ++r) t.unslt[r] = batch == 0 ? quint8(r % 2) : quint8(1 - t.unslt[r]);
  return {true, QString(), QString()};
}


// A profile of 30 numbers with its filter database, as the session holds it open.
void openProfile(Session& session) {
  session.setUser(QStringLiteral("wait"));
  session.setPoolSize(30);
  QDir().mkpath(profileDir(session.strUser()));
  auto db = Database::create(profileDir(session.strUser()) + "/" + templates::kFilnum);
  templates::createFilnumSchema(*db);
  (void)session.setDbFilnum(std::move(db));
}

// The scripted prompter, except that showing a progress fails while `failing`: a prompt that
// fails inside a close.
class FailingProgress final : public test::ForwardingPrompter {
 public:
  using test::ForwardingPrompter::ForwardingPrompter;
  bool failing = false;
  BusyToken progress(const QString& text, const QString& title) override {
    if (failing) throw std::bad_alloc();
    return answers().progress(text, title);
  }
};

}  // namespace

// The closes that wait for the store worker keep the window's thread serving its events: they
// wait through the event loop, never in a blocking call.
class CloseWaitsUiTest : public QObject {
  Q_OBJECT

 private slots:
  void closesKeepTheEventLoopRunning_data() {
    QTest::addColumn<int>("close");
    QTest::newRow("a filter window with a second batch of steps unwritten") << 0;
    QTest::newRow("a prize check closed as soon as it opened") << 1;
    QTest::newRow("the profile with a batch unwritten and prize columns under way") << 2;
    QTest::newRow("a recall of a held table after a write of another table") << 3;
    QTest::newRow("a recall of a held table another program changed") << 4;
    QTest::newRow("the profile with only prize columns under way") << 5;
  }

  void closesKeepTheEventLoopRunning() {
    QFETCH(int, close);
    test::TestEnv env;
    test::ScriptedPrompter prompts;
    Session session;
    AppContext ctx{session, prompts};
    openProfile(session);
    session.setFig(test::historyWithNewest(2024001, {3, 7, 12, 21, 30}));
    CombinationTable listed = allOf30();
    test::writeBeside(*session.dbFilnum(), [&listed](Database& writer) { writeNewTable(writer, listed); });
    FilterDocument* doc = session.workspace()->adopt(std::move(listed));

    // A close that blocked stood still for 400 ms and more on a quiet machine.
    constexpr qint64 kLongestGapMs = test::boundMs(200);
    qint64 gap = 0;
    if (close == 0) {
      FilterWindow window(ctx, *filterMode(QStringLiteral("GAganMb")), doc);
      window.show();
      QCoreApplication::processEvents();
      doc->apply([](CombinationTable& t) { return turnRows(t, 0); });
      doc->writeInBackground();
      doc->apply([](CombinationTable& t) { return turnRows(t, 1); });
      gap = test::longestGapMs([&] { window.accept(); });
      QVERIFY(!window.isVisible());
      QVERIFY(!doc->pending());
    } else if (close == 1) {
      std::unique_ptr<GAganDj> check = GAganDj::open(ctx, QStringLiteral("zuhe"));
      QVERIFY(check);
      check->show();
      gap = test::longestGapMs([&] { check->accept(); });
      QVERIFY(!check->isVisible());
    } else if (close == 2) {
      std::unique_ptr<GAganDj> check = GAganDj::open(ctx, QStringLiteral("zuhe"));
      QVERIFY(check);
      doc->apply([](CombinationTable& t) { return turnRows(t, 0); });
      // A key typed while the profile closes is held back until it is done: no command runs
      // inside the wait.
      QLineEdit typed;
      typed.show();
      QVERIFY(QTest::qWaitForWindowExposed(&typed));
      QTimer::singleShot(0, &typed, [&typed] {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
          QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
              typed.windowHandle(), type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
      });
      QStringList lost;
      gap = test::longestGapMs([&] { lost = session.closeProfile(); });
      QVERIFY(lost.isEmpty());
      QCOMPARE(typed.text(), QString());
      QTRY_COMPARE(typed.text(), QStringLiteral("a"));
    } else if (close == 5) {
      // The close waits for every job of the worker, not only the documents' writes: the prize
      // columns are in the file when it closes. A job posted after them is released only by the
      // close's own wait.
      std::unique_ptr<GAganDj> check = GAganDj::open(ctx, QStringLiteral("zuhe"));
      QVERIFY(check);
      const QString path = session.dbFilnum()->path();
      auto release = std::make_shared<std::atomic<bool>>(false);
      StoreWorker::existing(path)->post(StoreWorker::Task([release] {
        while (!*release) QThread::msleep(1);
      }));
      QTimer::singleShot(0, [release] { *release = true; });
      QStringList lost;
      gap = test::longestGapMs([&] { lost = session.closeProfile(); });
      const bool waited = *release;
      *release = true;
      QVERIFY(waited);
      QVERIFY(lost.isEmpty());
      auto closed = Database::open(path);
      QVERIFY(closed->hasColumn(QStringLiteral("zuhe"), QStringLiteral("jiben")));
      auto q = closed->prepare(QStringLiteral("SELECT count(*) FROM zuhe WHERE jiben IS NOT NULL"));
      QVERIFY(q.executeStep());
      QCOMPARE(q.getColumn(0).getInt(), 142506);
    } else {
      // Another write of the file moves its change counter: the recall compares the whole table
      // (or reads it afresh where it changed) beside the window.
      test::writeBeside(*session.dbFilnum(), [close](Database& other) {
        if (close == 3) other.exec("CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x')");
        else other.exec("UPDATE zuhe SET unslt = 1 WHERE idx = 7");
      });
      FilterDocument* recalled = nullptr;
      gap = test::longestGapMs([&] { recalled = openModeDocument(ctx, *filterMode(QStringLiteral("GAganMb")), std::nullopt); });
      // A recall reads nothing whole on the window's thread: no gap over a tenth of a second.
      constexpr qint64 kRecallGapMs = test::boundMs(100);
      QVERIFY2(gap <= kRecallGapMs, qPrintable(QStringLiteral("the recall stood still for %1 ms").arg(gap)));
      QCOMPARE(recalled, doc);
      QCOMPARE(int(doc->table().unslt[6]), close == 4 ? 1 : 0);
      // Found the same, the rows need no comparison at the next recall.
      QCOMPARE(doc->table().fileCounter, fileChangeCounter(*session.dbFilnum()));
    }
    QVERIFY2(gap <= kLongestGapMs, qPrintable(QStringLiteral("the window's thread stood still for %1 ms").arg(gap)));
    QVERIFY(prompts.pending().isEmpty());
  }

  // A close that fails half-way (memory running out while its wait shows the progress) leaves the
  // window closable and its document heard: both used to be set back by hand after the wait.
  void aCloseThatFailsLeavesTheWindowClosableAndItsDocumentHeard() {
    test::TestEnv env;
    test::ScriptedPrompter prompts;
    FailingProgress failing(prompts);
    Session session;
    AppContext ctx{session, failing};
    openProfile(session);
    const std::vector<int> numbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CombinationTable listed =
        CombinationTable::fromTickets(QStringLiteral("zuhe"), listCombinations(numbers, 30, 5).tickets);
    test::writeBeside(*session.dbFilnum(), [&listed](Database& writer) { writeNewTable(writer, listed); });
    FilterDocument* doc = session.workspace()->adopt(std::move(listed));
    FilterWindow window(ctx, *filterMode(QStringLiteral("GAganMb")), doc);
    window.show();
    doc->apply([](CombinationTable& t) { return turnRows(t, 0); });
    failing.failing = true;
    bool failed = false;
    try {
      window.accept();
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    failing.failing = false;
    QVERIFY(failed);
    QVERIFY(window.isVisible());
    QVERIFY(!doc->signalsBlocked());
    QSignalSpy heard(doc, &FilterDocument::stepApplied);
    doc->apply([](CombinationTable& t) { return turnRows(t, 1); });
    QCOMPARE(heard.size(), 1);
    window.accept();
    QVERIFY(!window.isVisible());
    QVERIFY(!doc->pending());
    QVERIFY(prompts.pending().isEmpty());
  }
};

QTEST_MAIN(CloseWaitsUiTest)
#include "close_waits_uitest.moc"
