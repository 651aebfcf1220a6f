#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <sqlite3.h>
#include <functional>
#include <system_error>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/Prompter.h"
#include "store/Database.h"
#include "support/ForwardingPrompter.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "ui/widgets/Application.h"

using namespace velmora;

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Asks through the scripted prompter, after running `beforeBox` once as the first message box is
// made: what happens there happens while a failure is being told.
class BoxHook final : public test::ForwardingPrompter {
 public:
  BoxHook(test::ScriptedPrompter& answers, std::function<void()> beforeBox)
      : ForwardingPrompter(answers), answers_(answers), beforeBox_(std::move(beforeBox)) {
    Prompter::install(this);
  }
  ~BoxHook() override { Prompter::install(&answers_); }

 protected:
  MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override {
    if (const std::function<void()> hook = std::exchange(beforeBox_, {})) hook();
    return ForwardingPrompter::showMessage(text, title, icon, buttons);
  }

 private:
  test::ScriptedPrompter& answers_;
  std::function<void()> beforeBox_;
};

// A window with one command, which runs `command` each time it is clicked and counts its runs.
struct CommandWindow {
  QWidget window;
  QPushButton* button = nullptr;
  int ran = 0;
  explicit CommandWindow(std::function<void()> command) {
    auto* layout = new QVBoxLayout(&window);
    button = new QPushButton(QStringLiteral("执行(&R)"), &window);
    button->setObjectName("Command1");
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, &window, [this, command = std::move(command)] {
      ++ran;
      command();
    });
    window.show();
  }
};

const QString kOutOfMemory = QStringLiteral("内存不足，刚才的操作没有完成");

}  // namespace

// A command that fails with something it did not catch: a fault of the program reaches its
// developer (logged) and the player reads an internal error, never a database message; a database
// failure is told in its own words. The program goes on either way.
class CommandFaultsUiTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void failureLeavingACommandIsTold_data() {
    QTest::addColumn<std::function<void()>>("command");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("logged");
    QTest::newRow("index out of range") << std::function<void()>([] { (void)std::vector<int>{1, 2, 3}.at(7); })
                                        << QStringLiteral("程序内部错误：") << QStringLiteral("internal error.*vector");
    QTest::newRow("logic error") << std::function<void()>([] { throw std::logic_error("rows of another width"); })
                                 << QStringLiteral("程序内部错误：rows of another width")
                                 << QStringLiteral("internal error.*rows of another width");
    QTest::newRow("not a standard exception") << std::function<void()>([] { throw 42; })
                                              << QStringLiteral("程序内部错误：") << QStringLiteral("internal error");
    // Running out of memory is no fault of the program: named, not told as a defect.
    QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); })
                                   << QStringLiteral("内存不足，刚才的操作没有完成。已存入的数据保持原样") << QString();
    // Nor is a thread the system cannot start (a profile entered under a low limit on memory).
    QTest::newRow("a thread that cannot start")
        << std::function<void()>([] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); })
        << QStringLiteral("内存不足，刚才的操作没有完成。已存入的数据保持原样") << QString();
    QTest::newRow("database failure")
        << std::function<void()>([] { throw DbError(DbCause::ReadOnly, "/p/filnum.mdb", SQLITE_READONLY, "attempt to write a readonly database"); })
        << QStringLiteral("数据库文件或它所在的文件夹是只读的：/p/filnum.mdb") << QString();
  }

  // A message box without text cannot be shown: its text then says that a cause is missing.
  void messageWithoutTextSaysSo() {
    test::TestEnv env;
    test::ScriptedPrompter prompter;
    prompter.expectMessage(QStringLiteral("程序没有给出原因"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("a message without text"));
    Prompter::current().message(QString(), QStringLiteral("排列组合"), MsgIcon::Warning);
    QVERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join('\n')));
    QVERIFY(prompter.shown().front().contains(QStringLiteral("排列组合")));
  }

  void failureLeavingACommandIsTold() {
    QFETCH(std::function<void()>, command);
    QFETCH(QString, told);
    QFETCH(QString, logged);
    test::TestEnv env;
    CommandWindow commands(command);
    QPushButton* button = commands.button;
    int& ran = commands.ran;
    QVERIFY(QTest::qWaitForWindowExposed(&commands.window));

    test::ScriptedPrompter prompter;
    prompter.expectMessage(told);
    if (!logged.isEmpty()) QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(logged));
    // Clicked through the event loop, as the player's click arrives; a failure unwinding through
    // Qt's own handling of a mouse event would leave that event's internals behind.
    button->animateClick();
    QTRY_COMPARE(ran, 1);
    QVERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join('\n')));
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.messageIcons().front(), MsgIcon::Critical);
    QVERIFY2(!prompter.shown().front().contains(QStringLiteral("数据库操作失败")), qPrintable(prompter.shown().front()));
    if (!logged.isEmpty())
      QVERIFY2(!prompter.shown().front().contains(QStringLiteral("数据库")) ||
                   prompter.shown().front().contains(QStringLiteral("不是数据库的问题")),
               qPrintable(prompter.shown().front()));

    // The window goes on taking commands.
    prompter.expectMessage(told);
    if (!logged.isEmpty()) QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(logged));
    button->animateClick();
    QTRY_COMPARE(ran, 2);
    QVERIFY(prompter.allAnswered());
  }

  // A failure whose box finds no memory to be made is written to the log instead, and the program
  // goes on: the next failure is told as usual.
  void failureThatCannotBeToldIsLogged_data() {
    QTest::addColumn<std::function<void()>>("command");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("logged");
    QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); }) << kOutOfMemory << QString();
    QTest::newRow("a fault of the program")
        << std::function<void()>([] { throw std::logic_error("rows of another width"); })
        << QStringLiteral("程序内部错误：rows of another width") << QStringLiteral("internal error.*rows of another width");
  }
  void failureThatCannotBeToldIsLogged() {
    QFETCH(std::function<void()>, command);
    QFETCH(QString, told);
    QFETCH(QString, logged);
    test::TestEnv env;
    CommandWindow commands(command);
    QVERIFY(QTest::qWaitForWindowExposed(&commands.window));
    test::ScriptedPrompter prompter;
    BoxHook noMemoryForTheBox(prompter, [] { throw std::bad_alloc(); });
    if (!logged.isEmpty()) QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(logged));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("a failure was not told \\(out of memory\\): ") + QRegularExpression::escape(told)));
    commands.button->animateClick();
    QTRY_COMPARE(commands.ran, 1);
    QVERIFY(prompter.shown().isEmpty());

    prompter.expectMessage(told);
    if (!logged.isEmpty()) QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(logged));
    commands.button->animateClick();
    QTRY_COMPARE(commands.ran, 2);
    QVERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join('\n')));
    QCOMPARE(prompter.shown().size(), 1);
    QVERIFY(commands.window.isVisible());
  }

  // A failure while the box of another is open is logged, not stacked on it as a second box; once
  // that box is closed, failures are told again.
  void secondFailureWhileOneIsToldGivesNoSecondBox() {
    test::TestEnv env;
    CommandWindow commands([] { throw std::bad_alloc(); });
    QVERIFY(QTest::qWaitForWindowExposed(&commands.window));
    test::ScriptedPrompter prompter;
    bool secondRan = false;
    // The player clicks again while the first box is open, its event loop delivering the click.
    BoxHook clickedAgain(prompter, [&] {
      commands.button->animateClick();
      secondRan = QTest::qWaitFor([&] { return commands.ran == 2; });
    });
    prompter.expectMessage(kOutOfMemory);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "a failure was not told \\(the message of another failure is open\\): ") +
                                       QRegularExpression::escape(kOutOfMemory)));
    commands.button->animateClick();
    QTRY_COMPARE(commands.ran, 2);
    QVERIFY(secondRan);
    QVERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join('\n')));
    QCOMPARE(prompter.shown().size(), 1);

    prompter.expectMessage(kOutOfMemory);
    commands.button->animateClick();
    QTRY_COMPARE(commands.ran, 3);
    QVERIFY(prompter.allAnswered());
    QCOMPARE(prompter.shown().size(), 2);
  }
};

int main(int argc, char** argv) {
  Application app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  CommandFaultsUiTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "command_faults_uitest.moc"
