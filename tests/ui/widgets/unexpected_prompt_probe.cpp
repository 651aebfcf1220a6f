// Run by unexpected_prompt_test, one function at a time: each of the first three raises a prompt
// nobody answers, which must end the program at once; the next two must pass; the last three wait
// for ever, which the watchdog must end, naming the function, its data row and the wait.
#include <QDialog>
#include <QMessageBox>
#include <QSemaphore>
#include <QtTest>

#include "app/Prompter.h"
#include "support/ScriptedPrompter.h"
#include "support/UiHelpers.h"
#include "support/Watchdog.h"

using namespace velmora;

class UnexpectedPromptProbe : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void scriptedPrompterWithNoAnswerLeft() {
    test::ScriptedPrompter prompter;
    say(test::scriptedSeam(), QStringLiteral("没有人回答的问题"), QStringLiteral("意外的提问"));
  }

  void realMessageBox() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("意外的消息框"), QStringLiteral("没有人回答的消息"));
    box.exec();
  }

  void realDialogOfAnotherKind() {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmUnexpected"));
    dialog.setWindowTitle(QStringLiteral("意外的窗口"));
    dialog.exec();
  }

  void answeredDialogPasses() {
    QDialog dialog;
    const auto hook = test::whenShown<QDialog>([&] { dialog.reject(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
  }

  void modalWindowTheTestShowsItselfPasses() {
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(20);
    QVERIFY(dialog.isVisible());
  }

  void waitsForAReplyThatNeverComes() {
    const test::WaitLabel waiting(QStringLiteral("没有回音的等待"));
    QEventLoop loop;
    loop.exec();
  }

  // Blocks before any event is handled: run alone it is the program's first function after
  // initTestCase, and nothing turns the event loop before it.
  void blocksBeforeAnyEvent() {
    const test::WaitLabel waiting(QStringLiteral("无人释放的信号量"));
    QSemaphore never;
    never.acquire();
  }

  // The first row passes; the second waits for ever, and the watchdog names that row.
  void waitsInItsSecondRow_data() {
    QTest::addColumn<bool>("waits");
    QTest::newRow("first") << false;
    QTest::newRow("second") << true;
  }
  void waitsInItsSecondRow() {
    QFETCH(bool, waits);
    QCoreApplication::processEvents();
    if (!waits) return;
    const test::WaitLabel waiting(QStringLiteral("第二行的等待"));
    QEventLoop loop;
    loop.exec();
  }
};

QTEST_MAIN(UnexpectedPromptProbe)
#include "unexpected_prompt_probe.moc"
