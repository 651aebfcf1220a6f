#include <QApplication>
#include <QProgressDialog>
#include <QThread>
#include <QtTest>

#include "support/TestEnv.h"
#include "support/UiHelpers.h"
#include "ui/widgets/QtPrompter.h"
#include "ui/widgets/WorkProgress.h"

using namespace velmora;

// Long work on the window's thread, as the player sees it through the desktop's prompter, at the
// usual delay.
class WorkProgressUiTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { test::setApplicationNames(); }

  // The counted progress stays away for short work and shows, counted where the work stands,
  // once the work has run for about 300 ms.
  void theCountShowsAfterAboutAThirdOfASecond_data() {
    QTest::addColumn<int>("waitedMs");
    QTest::addColumn<bool>("shown");
    QTest::newRow("0 ms") << 0 << false;
    QTest::newRow("400 ms") << 400 << true;
  }
  void theCountShowsAfterAboutAThirdOfASecond() {
    QFETCH(int, waitedMs);
    QFETCH(bool, shown);
    QtPrompter desktop;
    WorkProgress work(desktop, QStringLiteral("正在计算..."), QStringLiteral("计算"), QStringLiteral("workProgress"));
    // The work holds the thread meanwhile: no event runs.
    QThread::msleep(ulong(waitedMs));
    QVERIFY(work.reached(600));
    auto* dialog = test::topLevel<QProgressDialog>(QStringLiteral("workProgress"));
    QCOMPARE(dialog != nullptr, shown);
    if (dialog) {
      QCOMPARE(dialog->maximum(), int(WorkProgress::kScale));
      QCOMPARE(dialog->value(), 600);
      QCOMPARE(dialog->labelText(), QStringLiteral("正在计算..."));
    }
    work.finish();
    QVERIFY(!test::topLevel<QProgressDialog>(QStringLiteral("workProgress")));
  }
};

QTEST_MAIN(WorkProgressUiTest)
#include "work_progress_uitest.moc"
