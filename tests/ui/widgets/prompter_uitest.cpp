#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <QElapsedTimer>
#include <QDir>
#include <QGuiApplication>
#include <QWindow>
#include <QtTest>
#include <atomic>
#include <memory>

#include "app/AppSettings.h"
#include "app/Prompter.h"
#include "app/StoreWait.h"
#include "engine/filter/SavedSettings.h"
#include "store/Database.h"
#include "store/SettingsStore.h"
#include "store/StoreWorker.h"
#include "support/ScriptedPrompter.h"
#include "support/Timing.h"
#include "support/UiHelpers.h"
#include "ui/widgets/QtPrompter.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {
// What a wait for the store worker runs beside: a window offscreen and the worker of a fresh
// database, whose job the test holds for as long as it needs.
struct WaitScene {
  test::TestEnv env;
  QWidget window;
  std::shared_ptr<StoreWorker> worker = StoreWorker::of(Database::create(env.root() + "/work.mdb")->path());
  // Both are there to wait beside.
  bool ready() {
    window.show();
    return QTest::qWaitForWindowExposed(&window) && worker;
  }
};

// A job that holds the worker until `release` turns true.
StoreWorker::Task heldUntil(std::shared_ptr<std::atomic<bool>> release) {
  return [release] {
    while (!*release) QThread::msleep(1);
  };
}
}  // namespace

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
    prompter.expectMessage(QStringLiteral("确实要删除"), static_cast<MsgAnswer>(answer));
    QTest::mouseClick(window.findChild<QPushButton*>("Command44"), Qt::LeftButton);
    QCOMPARE(outcome, expected);
    QVERIFY(prompter.allAnswered());
    QCOMPARE(prompter.shown().size(), 1);
  }

  // Texts from files and settings reach the player in message and input boxes: a line with a link
  // or a picture is shown as written, never as a link to click (one click opened file:///etc/passwd).
  void dataInMessagesIsPlainText_data() {
    QTest::addColumn<QString>("data");
    QTest::newRow("link") << QStringLiteral("<a href=\"file:///etc/passwd\">点这里</a>");
    QTest::newRow("web link") << QStringLiteral("<a href=\"https://example.cn/x\">下载</a>");
    QTest::newRow("picture") << QStringLiteral("<img src=\"/usr/share/pixmaps/debian-logo.png\">");
    QTest::newRow("markup") << QStringLiteral("<b>粗体</b><br>第二行");
  }

  void dataInMessagesIsPlainText() {
    QFETCH(QString, data);
    // As the skipped-lines message of a history read quotes a line.
    const QString text = QStringLiteral("有 1 行的期号与前面的行重复，没有读入；第一处在第 3 行：“%1”").arg(data);
    QtPrompter prompter;
    QStringList seen;
    auto look = [&seen, &data](QDialog* box) {
      for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text().contains(data))
          seen << (label->textFormat() == Qt::PlainText ? QStringLiteral("plain") : QStringLiteral("rich"));
      box->reject();
    };
    {
      auto hook = test::whenShown<QMessageBox>([&] { look(qobject_cast<QDialog*>(QApplication::activeModalWidget())); });
      prompter.message(text, QStringLiteral("读入历史"), MsgIcon::Information, MsgButtons::Ok);
    }
    {
      auto hook = test::whenShown<QInputDialog>([&] { look(qobject_cast<QDialog*>(QApplication::activeModalWidget())); });
      QCOMPARE(prompter.input(text, QStringLiteral("用户名输入"), QString(), false), QString());
    }
    QCOMPARE(seen, QStringList({"plain", "plain"}));
  }

  // An input box shows its default answer whole: a saved setting's name with its date and time.
  void inputBoxShowsItsDefaultAnswerWhole_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("filter setting") << filter::defaultSettingName(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 59)));
    QTest::newRow("short") << QStringLiteral("新用户1");
  }
  void inputBoxShowsItsDefaultAnswerWhole() {
    QFETCH(QString, answer);
    QtPrompter prompter;
    int shown = 0, needed = 0;
    auto hook = test::whenShown<QInputDialog>([&] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      auto* box = dialog->findChild<QLineEdit*>();
      // The text and the box's own margins at either end.
      shown = box->contentsRect().width() - box->textMargins().left() - box->textMargins().right() - 4;
      needed = box->fontMetrics().horizontalAdvance(box->text());
      dialog->accept();
    });
    QCOMPARE(prompter.input(QStringLiteral("请输入本次的过滤设置名字："), QStringLiteral("过滤设置保存"), answer, false), answer);
    QVERIFY2(shown >= needed, qPrintable(QStringLiteral("%1 px of %2").arg(shown).arg(needed)));
  }

  // Enter in a message box gives the answer the question names: the keeping one where the other
  // destroys data, the first button's otherwise.
  void enterGivesTheNamedAnswer_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("named");  // -1: none named
    QTest::addColumn<int>("answer");
    QTest::newRow("ok/cancel, none named") << int(MsgButtons::OkCancel) << -1 << int(MsgAnswer::Ok);
    QTest::newRow("ok/cancel, cancel named") << int(MsgButtons::OkCancel) << int(MsgAnswer::Cancel) << int(MsgAnswer::Cancel);
    QTest::newRow("yes/no, none named") << int(MsgButtons::YesNo) << -1 << int(MsgAnswer::Yes);
    QTest::newRow("yes/no, no named") << int(MsgButtons::YesNo) << int(MsgAnswer::No) << int(MsgAnswer::No);
  }
  void enterGivesTheNamedAnswer() {
    QFETCH(int, buttons);
    QFETCH(int, named);
    QFETCH(int, answer);
    QtPrompter prompter;
    auto hook = test::whenShown<QMessageBox>([] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
    const QString text = QStringLiteral("确实要删除该用户吗？删除之后将不可恢复其数据！");
    const MsgAnswer got = named < 0 ? prompter.message(text, QStringLiteral("删除"), MsgIcon::Question, MsgButtons(buttons))
                                    : prompter.ask(text, QStringLiteral("删除"), MsgIcon::Question, MsgButtons(buttons), MsgAnswer(named));
    QCOMPARE(int(got), answer);
  }

  // The busy pointer ends as a window that takes input shows, and the token of work done before it
  // does nothing more when it goes; work after the window shows its own pointer, which that late
  // release leaves alone.
  void theBusyPointerEndsAsAWindowShows() {
    QtPrompter prompter;
    BusyToken before = prompter.busy();
    QVERIFY(QApplication::overrideCursor() != nullptr);
    bool busyUnderTheBox = true;
    auto hook = test::whenShown<QMessageBox>([&] {
      busyUnderTheBox = QApplication::overrideCursor() != nullptr;
      QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
    });
    prompter.message(QStringLiteral("预测结果已经得出！"), QStringLiteral("通告"));
    QVERIFY(!busyUnderTheBox);
    BusyToken after = prompter.busy();
    before.reset();
    QVERIFY(QApplication::overrideCursor() != nullptr);
    Prompter::windowShows();
    QVERIFY(QApplication::overrideCursor() == nullptr);
    after.reset();
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // Long transfers wait through the event loop under a progress dialog, on the window's thread (no
  // thread of their own): its Cancel button turns the flag the work watches, and the call returns
  // once the work has stopped. What the work throws comes back to the caller.
  void progressDialogCancelStopsTheWork() {
    QtPrompter prompter;
    QThread* windowThread = QThread::currentThread();
    bool onWindowThread = false, stopped = false;
    {
      auto hook = test::whenShown<QProgressDialog>([] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible())
            dialog->findChild<QPushButton*>()->click();
      });
      const bool finished = prompter.runCancellable(QStringLiteral("正在下载 <b>x</b> …"), QStringLiteral("历史更新"),
                                                    [&](const std::atomic<bool>& cancelled) {
                                                      onWindowThread = QThread::currentThread() == windowThread;
                                                      QElapsedTimer clock;
                                                      clock.start();
                                                      while (!cancelled && clock.elapsed() < 30000)
                                                        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                                                      stopped = cancelled;
                                                    });
      QVERIFY(!finished);
    }
    QVERIFY(onWindowThread);
    QVERIFY(stopped);
    QVERIFY(prompter.runCancellable(QStringLiteral("正在下载"), QStringLiteral("历史更新"), [](const std::atomic<bool>&) {}));
    bool thrown = false;
    try {
      prompter.runCancellable(QStringLiteral("正在下载"), QStringLiteral("历史更新"),
                              [](const std::atomic<bool>&) { throw std::runtime_error("the transfer failed"); });
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    QVERIFY(thrown);
  }

  // A wait's progress has nothing to stop the work: Escape and the frame's close leave it up until
  // the work ends, where a hidden one left the windows taking no input with nothing to say why.
  void aWaitsProgressStaysUntilTheWorkEnds_data() {
    QTest::addColumn<bool>("escape");  // else the frame's close
    QTest::newRow("Escape") << true;
    QTest::newRow("close") << false;
  }
  void aWaitsProgressStaysUntilTheWorkEnds() {
    QFETCH(bool, escape);
    WaitScene scene;
    QVERIFY(scene.ready());
    QtPrompter desktop;
    auto release = std::make_shared<std::atomic<bool>>(false);
    bool stayed = false;
    auto hook = test::whenShown<QProgressDialog>([&] {
      const std::shared_ptr<void> ends(nullptr, [release](void*) { *release = true; });
      auto* dialog = test::topLevel<QProgressDialog>(QStringLiteral("workProgress"));
      QVERIFY(dialog);
      if (escape)
        QTest::keyClick(dialog, Qt::Key_Escape);
      else
        dialog->close();
      QCoreApplication::processEvents();
      stayed = dialog->isVisible();
    });
    QTimer::singleShot(5000, &scene.window, [release] { *release = true; });
    const std::optional<JobFailure> failure =
        scene.worker->runAndWait(heldUntil(release), [&desktop](StoreWorker& w, quint64 job) {
          waitForStoreJob(w, job, desktop, QStringLiteral("正在打开数据库，请稍候……"), QStringLiteral("打开数据库"));
        });
    QVERIFY(!failure);
    QVERIFY(stayed);
    QVERIFY(!test::topLevel<QProgressDialog>(QStringLiteral("workProgress")));
  }

  // A wait begun under a modal window (the prize check window writing its columns) shows its
  // progress over that window from about 300 ms on, as the one window that takes input: only a
  // window that came up after the wait began keeps it away.
  void aWaitBegunUnderAModalWindowShowsItsProgress_data() {
    QTest::addColumn<bool>("counted");
    QTest::newRow("wait") << false;
    QTest::newRow("counted wait") << true;
  }
  void aWaitBegunUnderAModalWindowShowsItsProgress() {
    QFETCH(bool, counted);
    WaitScene scene;
    QVERIFY(scene.ready());
    QtPrompter desktop;
    struct ModalWindow : QDialog {
      using QDialog::QDialog;
    } modal(&scene.window);
    modal.setModal(true);

    const QString name = counted ? QStringLiteral("countedWork") : QStringLiteral("workProgress");
    auto release = std::make_shared<std::atomic<bool>>(false);
    bool shownOnTop = false, waited = false;
    std::atomic<qsizetype> done{0};
    std::atomic<bool> cancel{false};
    auto begin = test::whenShown<ModalWindow>([&] {
      auto shows = test::whenShown<QProgressDialog>([&] {
        auto* dialog = test::topLevel<QProgressDialog>(name);
        shownOnTop = dialog && QApplication::activeModalWidget() == dialog;
        *release = true;
      });
      // A progress that never shows fails the test instead of holding it.
      QTimer::singleShot(int(test::boundMs(5000)), &modal, [release] { *release = true; });
      const std::optional<JobFailure> failure =
          scene.worker->runAndWait(heldUntil(release), [&](StoreWorker& w, quint64 job) {
            const QString text = QStringLiteral("正在写入对奖结果，请稍候……"), title = QStringLiteral("对奖");
            if (counted)
              waitForCountedStoreJob(w, job, desktop, text, title, name, {1000, &done, &cancel});
            else
              waitForStoreJob(w, job, desktop, text, title);
          });
      waited = !failure;
      modal.accept();
    });
    modal.exec();
    QVERIFY(waited);
    QVERIFY(shownOnTop);
    QVERIFY(!test::topLevel<QProgressDialog>(name));
  }

  // A settings warning raised as a wait for the store worker begins (进入系统 opening the databases,
  // a game change writing the history) is answered where the player sees it, by a key or a click
  // on its 确定, though the work's progress window falls due while it is up; the work then goes on
  // to its end, under its progress. The keys and the click go through the window system, where a
  // window that a modal one blocks takes none.
  void aWarningAsAWaitBeginsIsAnsweredWhereItShows_data() {
    QTest::addColumn<int>("answer");  // 0 Return, 1 Space, 2 a click on 确定
    QTest::newRow("Return") << 0;
    QTest::newRow("Space") << 1;
    QTest::newRow("click") << 2;
  }
  void aWarningAsAWaitBeginsIsAnsweredWhereItShows() {
    QFETCH(int, answer);
    WaitScene scene;
    QVERIFY(scene.ready());
    QtPrompter desktop;
    struct Installed {
      explicit Installed(Prompter& p) {
        Prompter::install(&p);
        tellFailedSettingsWrites();
      }
      ~Installed() {
        Prompter::install(nullptr);
        SettingsStore::onWriteFailure({});
      }
    } installed(desktop);

    const auto progressUp = [] {
      auto* dialog = test::topLevel<QProgressDialog>(QStringLiteral("workProgress"));
      return dialog && dialog->isVisible();
    };
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto opened = std::make_shared<bool>(false);
    bool answered = false, progressAfter = false, busyOverTheWarning = true;
    auto reply = test::whenShown<QMessageBox>([&] {
      // Whatever is found, the work ends.
      const std::shared_ptr<void> ends(nullptr, [release](void*) { *release = true; });
      QMessageBox* box = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->windowTitle() == QStringLiteral("设置无法保存"))
          box = b;
      QVERIFY(box);
      // The progress falls due while the warning is up.
      (void)QTest::qWaitFor(progressUp, 500);
      // The work waits, but the warning takes an answer: the normal pointer over it.
      busyOverTheWarning = QApplication::overrideCursor() != nullptr;
      // The player's keys go to the window the system gives the focus.
      (void)QTest::qWaitFor([box] { return QGuiApplication::focusWindow() == box->windowHandle(); }, 1000);
      QWindow* keys = QGuiApplication::focusWindow();
      if (answer == 0 && keys) QTest::keyClick(keys, Qt::Key_Return);
      if (answer == 1 && keys) QTest::keyClick(keys, Qt::Key_Space);
      if (answer == 2) {
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
      }
      answered = QTest::qWaitFor([box] { return !box->isVisible(); }, 200);
      // Left open, it would hold the wait: closed, the test goes on to tell it.
      if (!answered) box->reject();
      // The work goes on, and says so.
      progressAfter = QTest::qWaitFor(progressUp, 1000);
    });
    // A folder in the settings file's place: its writes fail, the superuser's too. The warning is
    // told once the window's thread runs its events, inside the wait.
    const QString app = QStringLiteral("TRNZ");
    QVERIFY(QDir().mkpath(SettingsStore::fileFor(app)));
    SettingsStore::set(app, "Option", "Lastuser", QStringLiteral("甲"));
    // A warning that never shows fails the test instead of holding it.
    QTimer::singleShot(5000, &scene.window, [release] { *release = true; });

    const std::optional<JobFailure> failure = scene.worker->runAndWait(
        StoreWorker::Task([release, opened] {
          while (!*release) QThread::msleep(1);
          *opened = true;
        }),
        [&desktop](StoreWorker& w, quint64 job) {
          waitForStoreJob(w, job, desktop, QStringLiteral("正在打开数据库，请稍候……"), QStringLiteral("打开数据库"));
        });
    QVERIFY2(answered, "the warning took no answer");
    QVERIFY(!busyOverTheWarning);
    QVERIFY(progressAfter);
    QVERIFY(!failure);
    QVERIFY(*opened);
    QVERIFY(!progressUp());
  }
};

QTEST_MAIN(PrompterUiTest)
#include "prompter_uitest.moc"
