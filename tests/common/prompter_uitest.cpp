/*
 * Clicks a real button in a shown window and checks that the player's answer decides the outcome.
 * The handler calls confirm through the scripted seam, the scripted prompter supplies Ok or Cancel
 * from the data row, and the text left in outcome is compared with the expected one.
 */
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include "app/Prompter.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

using namespace velmora;

// A real window offscreen: a button found by its objectName asks the player through the
// prompter, and the scripted prompter answers.
class PrompterUiTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void clickAsksThroughThePrompter_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ok") << int(MsgAnswer::Ok) << "删除";
    QTest::newRow("cancel") << int(MsgAnswer::Cancel) << "保留";
  }

  void clickAsksThroughThePrompter() {
    QFETCH(int, answer);
    QFETCH(QString, expected);
    test::TestEnv env;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("删除(&D)"), &window);
    button->setObjectName("Command44");
    layout->addWidget(button);
    QString outcome;
    connect(button, &QPushButton::clicked, &window, [&] {
      outcome = confirm(test::scriptedSeam(), QStringLiteral("确实要删除吗?"), QStringLiteral("删除确认")) ? QStringLiteral("删除")
                                                                                      : QStringLiteral("保留");
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    test::ScriptedPrompter prompter;
    // Must be set up before the click, because the question is asked while the click is handled.
    // The expected text is only the start of the full question.
    prompter.expectMessage(QStringLiteral("确实要删除"), static_cast<MsgAnswer>(answer));
    QTest::mouseClick(window.findChild<QPushButton*>("Command44"), Qt::LeftButton);
    QCOMPARE(outcome, expected);
    QVERIFY(prompter.allAnswered());
    QCOMPARE(prompter.shown().size(), 1);
  }
};

QTEST_MAIN(PrompterUiTest)
#include "prompter_uitest.moc"
