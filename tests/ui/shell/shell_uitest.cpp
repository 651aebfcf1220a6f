#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QMouseEvent>
#include <QScreen>
#include <QtTest>
#include <cerrno>
#include <functional>
#include <sys/stat.h>

#include "app/AppTitle.h"
#include "domain/OutsideText.h"
#include "ui/widgets/CommandLabel.h"
#include "store/FileAccess.h"
#include "store/Paths.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "store/SettingsStore.h"
#include "ui/shell/Form1.h"
#include "ui/shell/FrmAbout.h"
#include "ui/shell/FrmTips.h"
#include "ui/shell/FrmYunshi.h"
#include "ui/shell/Frmpre.h"
#include "app/selection/SelectionController.h"
#include "app/AppContext.h"
#include "engine/shell/PasswordHash.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/QtPrompter.h"
#include "app/shell/ProfileStore.h"
#include "app/shell/ShellTexts.h"
#include "app/shell/ProfileOpener.h"
#include "app/history/HistoryStore.h"
#include "app/history/HistoryText.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/StoredTable.h"
#include "store/Database.h"
#include "ui/shell/StartUp.h"
#include "engine/shell/Tips.h"
#include "support/AccessAsOwner.h"
#include "support/ReplacedSystemCalls.h"
#include "support/Timing.h"
#include "support/ScriptedPrompter.h"
#include "support/UiHelpers.h"
#include "support/WriteBeside.h"
#include "support/TestEnv.h"
#include "support/UiHelpers.h"

using namespace velmora;

namespace {

// The settings the windows read and write (those of the test's own configuration folder).
AppSettings theSettings;

void click(QWidget* w) {
  QVERIFY2(w, "control not found");
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Answers the modal password window once it is up (while the hook lives): each text in turn is typed and confirmed;
// an empty list cancels.
[[nodiscard]] std::unique_ptr<test::ShowHook> answerLogin(const QStringList& attempts) {
  return test::whenShown<FrmLogin>([attempts] {
    auto* dlg = qobject_cast<FrmLogin*>(QApplication::activeModalWidget());
    if (!dlg) return;
    auto* box = dlg->findChild<QLineEdit*>("txtPassword");
    for (const QString& text : attempts) {
      if (!dlg->isVisible()) break;
      box->setText(text);
      dlg->findChild<QPushButton*>("cmdOK")->click();
    }
    if (dlg->isVisible()) dlg->findChild<QPushButton*>("cmdCancel")->click();
  });
}

void expectClean(test::ScriptedPrompter& p) {
  QVERIFY2(p.allAnswered(), qPrintable(p.pending().join("; ")));
  QVERIFY2(p.failures().isEmpty(), qPrintable(p.failures().join("; ")));
}

QStringList listed(Frmpre& start) {
  QStringList out;
  auto* list = start.findChild<QListWidget*>("LstName");
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

void selectRow(Frmpre& start, int row) { start.findChild<QListWidget*>("LstName")->setCurrentRow(row); }

QString accessibleName(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->text(QAccessible::Name) : QString();
}

// The controls of a window that an accessibility tool would announce without a name.
QStringList unnamedControls(QWidget* window) {
  QStringList out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QTextBrowser*>(w) || qobject_cast<PictureBox*>(w) ||
                         qobject_cast<QGroupBox*>(w) || qobject_cast<CommandLabel*>(w) ||
                         (qobject_cast<QLabel*>(w) && qobject_cast<QLabel*>(w)->text().isEmpty() &&
                          !qobject_cast<QLabel*>(w)->pixmap().isNull());
    if (control && accessibleName(w).trimmed().isEmpty()) out << w->objectName() + "(" + w->metaObject()->className() + ")";
  }
  return out;
}

// What is wrong with where a tool window opened: it must lie over the middle of `anchor`'s window
// (or as near as the screen allows) and wholly on the screen; one too large for the screen keeps its
// top left corner on it.
QString placementFault(const QWidget* window, const QWidget* anchor) {
  const QRect area = window->screen()->availableGeometry(), frame = window->frameGeometry();
  const QString where = window->objectName() + QStringLiteral(" at %1,%2").arg(frame.x()).arg(frame.y());
  if (frame.width() > area.width() || frame.height() > area.height())
    return area.contains(frame.topLeft()) ? QString() : where + " is off the screen";
  if (!area.contains(frame)) return where + " is partly off the screen";
  // Centred over the anchor, or as near as the screen's edges allow.
  QRect centred = frame;
  centred.moveCenter(anchor->window()->frameGeometry().center());
  centred.moveRight(std::min(centred.right(), area.right()));
  centred.moveBottom(std::min(centred.bottom(), area.bottom()));
  centred.moveLeft(std::max(centred.left(), area.left()));
  centred.moveTop(std::max(centred.top(), area.top()));
  const QPoint d = frame.center() - centred.center();
  return std::max(std::abs(d.x()), std::abs(d.y())) <= 2 ? QString() : where + " is not centred";
}

bool busyPointerShows() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor && cursor->shape() == Qt::WaitCursor;
}

// Whether the busy pointer showed at each stretch of a password, while a hook of this lives.
struct StretchWatch {
  static inline std::vector<bool> busyAt;
  StretchWatch() {
    busyAt.clear();
    passwords::setStretchHookForTests([] { busyAt.push_back(busyPointerShows()); });
  }
  ~StretchWatch() { passwords::setStretchHookForTests(nullptr); }
  StretchWatch(const StretchWatch&) = delete;
  StretchWatch& operator=(const StretchWatch&) = delete;
};

// Whether the busy pointer showed as each write of the profile list put the file in its place.
struct ListWriteWatch {
  static inline std::vector<bool> busyAt;
  ListWriteWatch() {
    busyAt.clear();
    setBeforeReplaceForTests([](const QString& path) {
      if (QFileInfo(path).fileName() == QStringLiteral("TRNZ.ini")) busyAt.push_back(busyPointerShows());
    });
  }
  ~ListWriteWatch() { setBeforeReplaceForTests(nullptr); }
  ListWriteWatch(const ListWriteWatch&) = delete;
  ListWriteWatch& operator=(const ListWriteWatch&) = delete;
};

// The start windows the player sees.
QList<Frmpre*> visibleStartWindows() {
  QList<Frmpre*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* start = qobject_cast<Frmpre*>(w); start && start->isVisible()) shown << start;
  return shown;
}

// 进入系统 at the start window shown, with nothing asked: the main window opens on the profile, the
// program running on.
void enterAtTheStartWindow(Session& session, const int& exitCode) {
  test::ScriptedPrompter p;
  QPointer<Frmpre> start = visibleStartWindows().first();
  click(start->findChild<QLabel*>("Label3"));
  QTRY_VERIFY(!start);
  std::unique_ptr<Form1> form;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<Form1*>(w)) form.reset(main);
  QVERIFY(form);
  QCOMPARE(exitCode, 0);
  QVERIFY(session.dbUser());
}

// A disk that refuses to make a folder named 乙乙, with `code`.
struct RefusedFolder {
  static inline int code = 0;
  static int mkdirat(int dir, const char* name, mode_t mode) {
    if (QFileInfo(QFile::decodeName(name)).fileName() != QStringLiteral("乙乙")) return theSystemsCalls().mkdirat(dir, name, mode);
    errno = code;
    return -1;
  }
};

// Answers the desktop's own windows as the player would: each input box with the next of
// `inputs`, the password window with each of `logins` in turn, a message box with its 确定; and
// notes whether the busy pointer showed over each as it came up.
class DesktopAnswers final : public QObject {
 public:
  DesktopAnswers(QStringList inputs, QStringList logins) : inputs_(std::move(inputs)), logins_(std::move(logins)) {
    qApp->installEventFilter(this);
  }
  QStringList busyOver;  // the windows that came up with the busy pointer over them
  int answered = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || !(qobject_cast<QInputDialog*>(w) || qobject_cast<QMessageBox*>(w) || qobject_cast<FrmLogin*>(w)))
      return false;
    test::markAnswered(w);
    if (busyPointerShows()) busyOver << QString::fromLatin1(w->metaObject()->className());
    QMetaObject::invokeMethod(this, [this, window = QPointer<QWidget>(w)] { answer(window); }, Qt::QueuedConnection);
    return false;
  }

 private:
  void answer(QWidget* w) {
    if (!w) return;
    ++answered;
    if (auto* input = qobject_cast<QInputDialog*>(w)) {
      input->setTextValue(inputs_.isEmpty() ? QString() : inputs_.takeFirst());
      input->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
      // Its 确定, which a question takes as the player's yes.
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
      else box->accept();
    } else if (auto* login = qobject_cast<FrmLogin*>(w)) {
      // A refused password leaves the window up: the next is typed into it.
      while (login->isVisible() && !logins_.isEmpty()) {
        login->findChild<QLineEdit*>("txtPassword")->setText(logins_.takeFirst());
        login->findChild<QPushButton*>("cmdOK")->click();
      }
      if (login->isVisible()) login->findChild<QPushButton*>("cmdCancel")->click();
    }
  }
  QStringList inputs_, logins_;
};

// What a row of aFileRefusedBesideADatabaseLeavesThePlayerAtTheStartWindow puts at a name.
enum Planted { Pipe, Folder, DeadLink, LinkIntoMissingFolder, HardLink, ReadOnly, NoRights };

}  // namespace

class ShellUiTest : public QObject {
  Q_OBJECT
  // Each test starts the program's windows over a session of its own.
  std::unique_ptr<Session> session_;
  std::unique_ptr<AppContext> context_;
  Session& session() { return *session_; }

 private Q_SLOTS:
  void init() {
    session_ = std::make_unique<Session>();
    context_ = std::make_unique<AppContext>(*session_, test::scriptedSeam());
  }
  void cleanup() {
    context_.reset();
    session_.reset();
  }

  void freshStartEntersTheDefaultProfile() {
    test::TestEnv env;
    templates::ensureTemplates();
    QPointer<Frmpre> start = new Frmpre(*context_);
    start->show();
    // In the middle of the work area, not of the whole screen with its taskbar.
    const QPoint off = start->frameGeometry().center() - start->screen()->availableGeometry().center();
    QVERIFY2(std::max(std::abs(off.x()), std::abs(off.y())) <= 4, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
    QCOMPARE(listed(*start), QStringList{QStringLiteral("新用户1")});
    QCOMPARE(start->findChild<QListWidget*>("LstName")->currentRow(), 0);
    bool entered = false;
    connect(start, &Frmpre::entered, this, [&] { entered = true; });
    click(start->findChild<QLabel*>("Label3"));
    QVERIFY(entered);
    QTRY_VERIFY(!start);
    QCOMPARE(session().strUser(), QStringLiteral("新用户1"));
    QCOMPARE(session().intBitnum(), 28);
    QCOMPARE(SettingsStore::get("TRNZ", "Option", "Ftopt"), "1");

    test::ScriptedPrompter p;  // nothing may be asked
    std::unique_ptr<Form1> form(enterMainWindow(*context_));
    QVERIFY(form);
    expectClean(p);
    const QString folder = profileDir(QStringLiteral("新用户1"));
    for (const char* f : {"新用户1.mdb", "filnum.mdb", "numsave.mdb"})
      QVERIFY(QFileInfo::exists(folder + "/" + QString::fromUtf8(f)));
    QCOMPARE(form->windowTitle(), QStringLiteral("Velmora选5彩票助理"));
    QCOMPARE(form->findChild<QLabel*>("Label12_1")->text(), QStringLiteral("在右输入1 期历史号码:"));
    QVERIFY(form->action("meuS_18")->isChecked());
    QVERIFY(!form->action("meuS_17")->isChecked());
    QVERIFY(form->action("meuSpd8")->isChecked());
    // Its letter is 800's: it takes the first free one of its menu.
    QCOMPARE(form->action("meuSpd8")->text(), QStringLiteral("无穷大(&A)"));
    QVERIFY(form->action("meuDanxuan_5")->isChecked());
    QVERIFY(!form->action("meuFls")->isChecked());
    QVERIFY(!form->findChild<QLabel*>("lblPlus")->isVisible());
    QVERIFY(!form->findChild<QPushButton*>("Command44")->isEnabled());
    QVERIFY(!form->findChild<QPushButton*>("Command48")->isEnabled());
    QVERIFY(!form->action("mnuDelast")->isEnabled());
    QVERIFY(!form->action("mnuSy")->isEnabled());
    QVERIFY(!form->action("meuAgarr")->isEnabled());
    QVERIFY(form->findChild<QPushButton*>("Command1_28")->isEnabled());
    QVERIFY(!form->findChild<QPushButton*>("Command1_29")->isEnabled());
    QCOMPARE(form->findChild<QTableView*>("MSFlexGrid1")->model()->rowCount(), 0);
    QCOMPARE(form->findChild<QTableView*>("MSFlexGrid1")->model()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("期号"));
    QCOMPARE(form->selection().sim().lngStopCount, 30000);
    QCOMPARE(session().intDayin(), 5);
    QVERIFY(!form->findChild<QLabel*>("Label1_5")->isVisibleTo(form.get()));
    QVERIFY(form->findChild<QLabel*>("Label1_4")->isVisibleTo(form.get()));
    QVERIFY(form->findChild<QTimer*>("Timer1"));
    for (const char* name : {"StatusBar1_Panel1", "StatusBar1_Panel2", "StatusBar1_Panel3"})
      QVERIFY(form->findChild<QLabel*>(name));
  }

  void toolbarHasItsThirteenButtonsAndFollowsItsCommands() {
    test::TestEnv env;
    session().setUser("T");
    std::unique_ptr<Form1> form(enterMainWindow(*context_));
    QVERIFY(form);
    const QList<QAction*> actions = form->findChild<QToolBar*>("Toolbar1")->actions();
    QCOMPARE(actions.size(), 13);
    QStringList keys;
    for (QAction* a : actions) keys << (a->isSeparator() ? QStringLiteral("-") : a->property("key").toString());
    QCOMPARE(keys, QStringList({"sta", "sup", "rst", "-", "ls", "fx", "zj", "yk", "gz", "-", "help", "-", "ext"}));
    // While off, the tip goes on to say what turns the command on.
    QVERIFY(actions[0]->toolTip().startsWith(QStringLiteral("开始摇奖分析：")));
    QVERIFY(!actions[0]->isEnabled());
    form->findChild<QPushButton*>("ComSta")->setEnabled(true);
    QVERIFY(actions[0]->isEnabled());
    form->action("meuAgarr")->setEnabled(true);
    QVERIFY(actions[5]->isEnabled());
    // Reloading keeps the same buttons.
    form->Form_Load();
    QCOMPARE(form->findChild<QToolBar*>("Toolbar1")->actions().size(), 13);
    QVERIFY(!actions[5]->isEnabled());
    form->Toolbar1_ButtonClick("help");
    QVERIFY(form->helpWindow());
    QVERIFY(form->helpWindow()->browser()->toPlainText().contains(QStringLiteral("开始使用")));
    form->Toolbar1_ButtonClick("-");  // a separator does nothing
  }

  void newProfileWithPasswordIsEnteredThroughThePasswordWindow() {
    test::TestEnv env;
    templates::ensureTemplates();
    SettingsStore::set("TRNZ", "Option", "Usernum", "1");
    SettingsStore::set("TRNZ", "Username1", "Name", QStringLiteral("湖北22"));
    QPointer<Frmpre> start = new Frmpre(*context_);
    start->show();
    {
      test::ScriptedPrompter p;
      p.expectInput(QStringLiteral("请输入用户名"), QString());  // cancel: nothing
      click(start->findChild<QLabel*>("Label2"));
      expectClean(p);
      QCOMPARE(listed(*start).size(), 1);
    }
    {
      test::ScriptedPrompter p;
      p.expectInput(QStringLiteral("请输入用户名"), QStringLiteral("湖北22"))
          .expectMessage(QStringLiteral("此用户名已经被注册"))
          .expectInput(QStringLiteral("请输入用户名"), QStringLiteral("广东36"))
          .expectInput(QStringLiteral("请输入用户密码"), "s3cret")
          .expectInput(QStringLiteral("请再次输入用户密码"), "s3cret");
      click(start->findChild<QLabel*>("Label2"));
      expectClean(p);
      // The refused name is offered again as typed, not the default.
      QCOMPARE(p.inputDefaults().mid(0, 2), QStringList({QStringLiteral("新用户2"), QStringLiteral("湖北22")}));
    }
    QCOMPARE(listed(*start), QStringList({QStringLiteral("湖北22"), QStringLiteral("广东36")}));
    QCOMPARE(start->findChild<QListWidget*>("LstName")->currentRow(), 1);
    QCOMPARE(SettingsStore::get("TRNZ", "Option", "Usernum"), "2");
    const QString stored = SettingsStore::get("TRNZ", "Username2", "Password");
    QVERIFY(passwords::isHashed(stored));
    QVERIFY(!stored.contains("s3cret"));
    for (const char* f : {"广东36.mdb", "filnum.mdb", "numsave.mdb", "Gailv.mdb"})
      QVERIFY(QFileInfo::exists(profileDir(QStringLiteral("广东36")) + "/" + QString::fromUtf8(f)));

    bool entered = false;
    connect(start, &Frmpre::entered, this, [&] { entered = true; });
    {
      // Cancel: the start window stays.
      test::ScriptedPrompter p;
      const auto login = answerLogin({});
      click(start->findChild<QLabel*>("Label3"));
      QVERIFY(!entered);
      QVERIFY(start && start->isVisible());
    }
    {
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("无效的密码，请重试!"));
      const auto login = answerLogin({"wrong", "s3cret"});
      click(start->findChild<QLabel*>("Label3"));
      expectClean(p);
      QCOMPARE(p.shown().first(), QStringLiteral("登录|无效的密码，请重试!"));
    }
    QVERIFY(entered);
    QCOMPARE(session().strUser(), QStringLiteral("广东36"));
    QCOMPARE(session().profileSlot(), 2);
    QCOMPARE(SettingsStore::get("TRNZ", "Option", "Ftopt"), "2");
  }

  // Entering a profile while the open one holds a filter result its database refuses: the start
  // window asks before anything is given up. Kept, the window stays on the open profile with the
  // result still unwritten; given up, the entered profile is named.
  void enteringAskAboutUnwrittenFilterResultsBothWays() {
    test::TriggersAllowed triggers;  // the write is refused through one
    test::TestEnv env;
    templates::ensureTemplates();
    for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
      QVERIFY(prepareProfileFolder(name));
      ProfileList list;
      list.load();
      list.add(name, QString());
    }
    session().setUser(QStringLiteral("甲"));
    session().setProfileSlot(1);
    QVERIFY(openProfileDatabases(test::scriptedSeam(), session()));
    TicketList tickets;
    const quint8 rows[2][5] = {{1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}};
    for (const auto& r : rows) tickets.append(r);
    filter::CombinationTable table = filter::CombinationTable::fromTickets("zuhe", tickets);
    test::writeBeside(*session().dbFilnum(), [&table](Database& writer) { filter::writeNewTable(writer, table); });
    QPointer<filter::FilterDocument> doc = session().workspace()->open("zuhe");
    QVERIFY(doc);
    test::writeBeside(*session().dbFilnum(),
                      "CREATE TRIGGER refuse BEFORE UPDATE ON zuhe BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    doc->toggle(0);

    QPointer<Frmpre> start = new Frmpre(*context_);
    start->show();
    bool entered = false;
    connect(start, &Frmpre::entered, this, [&] { entered = true; });
    const int row = int(listed(*start).indexOf(QStringLiteral("乙")));
    QVERIFY(row >= 0);
    selectRow(*start, row);
    test::ScriptedPrompter p;
    const QString question = QStringLiteral("当前用户的过滤结果没有写入数据库");
    p.expectMessage(question, MsgAnswer::No);
    click(start->findChild<QLabel*>("Label3"));
    expectClean(p);
    QVERIFY(p.shown().first().contains(QStringLiteral("不符合数据库表的约束")));
    QVERIFY(!entered);
    QVERIFY(start && start->isVisible());
    QCOMPARE(session().strUser(), QStringLiteral("甲"));
    QVERIFY(doc && doc->pending());
    QVERIFY(session().dbFilnum());

    p.expectMessage(question, MsgAnswer::Yes);
    click(start->findChild<QLabel*>("Label3"));
    expectClean(p);
    QVERIFY(entered);
    QTRY_VERIFY(!start);
    QCOMPARE(session().strUser(), QStringLiteral("乙"));
    QCOMPARE(session().profileSlot(), row + 1);
    QVERIFY(!doc);
    QVERIFY(!session().dbFilnum());
  }

  void legacyPlainPasswordIsRehashedOnEntry() {
    test::TestEnv env;
    SettingsStore::set("TRNZ", "Option", "Usernum", "1");
    SettingsStore::set("TRNZ", "Username1", "Name", "Old");
    SettingsStore::set("TRNZ", "Username1", "Password", "Plain");
    QPointer<Frmpre> start = new Frmpre(*context_);
    start->show();
    test::ScriptedPrompter p;
    p.expectMessage(QStringLiteral("无效的密码"));
    const auto login = answerLogin({"plain", "Plain"});
    click(start->findChild<QLabel*>("Label3"));
    expectClean(p);
    const QString stored = SettingsStore::get("TRNZ", "Username1", "Password");
    QVERIFY(passwords::isHashed(stored));
    QVERIFY(passwords::matches(stored, "Plain"));
  }

  // Stretching a password takes a tenth of a second and more on the window's thread: the busy
  // pointer shows from the click that starts it (新建用户's last answer, the password window's
  // 确定) through the rest of the work (the entry, the deletion), and the windows that take the
  // player's answer show the normal pointer. Through the desktop's prompter, whose windows take the
  // pointer as the player's do.
  void aPasswordIsStretchedUnderTheBusyPointer_data() {
    QTest::addColumn<QString>("command");  // the start window's command label
    QTest::addColumn<QString>("stored");   // the profile's password as stored
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("stretches");
    QTest::newRow("new profile") << "Label2" << QString() << QStringList{"s3cret", "s3cret"} << 1;
    QTest::newRow("entry") << "Label3" << QStringLiteral("hashed") << QStringList{"s3cret"} << 1;
    QTest::newRow("entry after a wrong password") << "Label3" << QStringLiteral("hashed") << QStringList{"wrong", "s3cret"} << 2;
    // Compared as it stands, then stored hashed.
    QTest::newRow("entry with a plain stored password") << "Label3" << QStringLiteral("s3cret") << QStringList{"s3cret"} << 1;
    QTest::newRow("deletion") << "Label4" << QStringLiteral("hashed") << QStringList{"s3cret"} << 1;
  }
  void aPasswordIsStretchedUnderTheBusyPointer() {
    QFETCH(QString, command);
    QFETCH(QString, stored);
    QFETCH(QStringList, typed);
    QFETCH(int, stretches);
    test::TestEnv env;
    templates::ensureTemplates();
    const bool entry = command == "Label3", deletion = command == "Label4";
    QVERIFY(prepareProfileFolder(QStringLiteral("湖北22")));
    SettingsStore::set("TRNZ", "Option", "Usernum", "1");
    SettingsStore::set("TRNZ", "Username1", "Name", QStringLiteral("湖北22"));
    if (!stored.isEmpty())
      SettingsStore::set("TRNZ", "Username1", "Password",
                         stored == QStringLiteral("hashed") ? passwords::makeStored("s3cret") : stored);
    QtPrompter desktop;
    AppContext context(session(), desktop);
    QPointer<Frmpre> start = new Frmpre(context);
    start->show();
    QVERIFY(QTest::qWaitForWindowExposed(start));

    const StretchWatch watch;
    DesktopAnswers answers(command == "Label2" ? QStringList{QStringLiteral("广东36")} + typed : QStringList(),
                           command == "Label2" ? QStringList() : typed);
    // The work after the password: the entered profile opened, the deleted one's files removed.
    static bool busyAtWork;
    busyAtWork = false;
    connect(start, &Frmpre::entered, this, [&] { busyAtWork = busyPointerShows(); });
    setProfileStepForTests([](ProfileStep step) {
      if (step == ProfileStep::DeletionRecorded) busyAtWork = busyPointerShows();
    });
    click(start->findChild<QLabel*>(command));
    setProfileStepForTests(nullptr);
    // Each password window, and each message after a wrong password; the deletion's question first.
    QCOMPARE(answers.answered, command == "Label2" ? 3 : int(deletion) + 1 + int(typed.size() - 1));
    QCOMPARE(StretchWatch::busyAt, std::vector<bool>(size_t(stretches), true));
    QCOMPARE(answers.busyOver, QStringList());
    QVERIFY(!busyPointerShows());
    if (entry) {
      QVERIFY(busyAtWork);
      QCOMPARE(session().strUser(), QStringLiteral("湖北22"));
      QVERIFY(passwords::isHashed(SettingsStore::get("TRNZ", "Username1", "Password")));
    } else if (deletion) {
      QVERIFY(busyAtWork);
      QCOMPARE(listed(*start), QStringList());
      QVERIFY(!QFileInfo::exists(profileDir(QStringLiteral("湖北22")) + QStringLiteral("/湖北22.mdb")));
    } else {
      QVERIFY(passwords::matches(SettingsStore::get("TRNZ", "Username2", "Password"), "s3cret"));
    }
    delete start.data();  // before the context it holds
  }

  // Among many profiles the write of the list takes a while on the window's thread: 新建用户 and
  // 删除用户 write it under the busy pointer, gone once the window lists the change.
  void aListChangeIsWrittenUnderTheBusyPointer_data() {
    QTest::addColumn<bool>("deletion");
    QTest::addColumn<QString>("password");  // of the profile deleted
    QTest::newRow("new profile") << false << QString();
    QTest::newRow("deletion") << true << QString();
    QTest::newRow("deletion of a profile with a password") << true << QStringLiteral("pa");
  }
  void aListChangeIsWrittenUnderTheBusyPointer() {
    QFETCH(bool, deletion);
    QFETCH(QString, password);
    test::TestEnv env;
    templates::ensureTemplates();
    SettingsStore::set("TRNZ", "Option", "Usernum", "0");
    ProfileList list;
    list.load();
    list.add("A", "");
    list.add("B", password.isEmpty() ? QString() : passwords::makeStored(password));
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    const ListWriteWatch watch;
    test::ScriptedPrompter p;
    if (deletion) {
      selectRow(start, 1);
      p.expectMessage(QStringLiteral("确实要删除"));
      const auto login = answerLogin({password});
      click(start.findChild<QLabel*>("Label4"));
    } else {
      p.expectInput(QStringLiteral("请输入用户名"), QStringLiteral("C"))
          .expectInput(QStringLiteral("请输入用户密码"), QString())
          .expectInput(QStringLiteral("请再次输入用户密码"), QString());
      click(start.findChild<QLabel*>("Label2"));
    }
    expectClean(p);
    // A deletion writes the list twice: its record with the list's change, then the record's end.
    QCOMPARE(ListWriteWatch::busyAt, std::vector<bool>(deletion ? 2 : 1, true));
    QVERIFY(!busyPointerShows());
    QCOMPARE(listed(start), deletion ? QStringList{"A"} : QStringList({"A", "B", "C"}));
  }

  // A name in the settings file that could not have been typed is listed as unusable and never
  // entered: "../../victimdir" used to get three databases written outside the data folder.
  void unusableNamesAreListedButNotEntered() {
    test::TestEnv env;
    templates::ensureTemplates();
    const QString victim = env.root() + "/victimdir";
    QVERIFY(QDir().mkpath(victim));
    const QString climbing = QDir(dataDir()).relativeFilePath(victim);
    // Names are listed quoted short: an 8 MB name held the start window for seconds. A long name
    // that can be used is listed whole, and entered by its real name.
    const QString huge = QString(8 * 1024 * 1024, QChar('n')) + QStringLiteral("\nline");
    const QString longName = QString(70, QChar(u'名'));
    SettingsStore::set("TRNZ", "Option", "Usernum", "4");
    SettingsStore::set("TRNZ", "Option", "Ftopt", "4");
    SettingsStore::set("TRNZ", "Username1", "Name", "A");
    SettingsStore::set("TRNZ", "Username2", "Name", climbing);
    SettingsStore::set("TRNZ", "Username3", "Name", huge);
    SettingsStore::set("TRNZ", "Username4", "Name", longName);
    QElapsedTimer clock;
    clock.start();
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    QVERIFY(clock.elapsed() < test::boundMs(2000));
    QCOMPARE(listed(start), QStringList({"A", climbing + QStringLiteral("（不可用）"),
                                         QString(52, QChar('n')) + QStringLiteral("…") + QString(21, QChar('n')) +
                                             QStringLiteral("\\nline（不可用）"),
                                         longName}));
    // The profile entered last is preselected by its real name, though it is listed quoted.
    QCOMPARE(start.findChild<QListWidget*>("LstName")->currentRow(), 3);
    bool entered = false;
    connect(&start, &Frmpre::entered, this, [&] { entered = true; });
    for (const int row : {1, 2}) {
      selectRow(start, row);
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("不能进入"));
      click(start.findChild<QLabel*>("Label3"));
      expectClean(p);
      QVERIFY(p.shown().join(QString()).size() < 500);
      QVERIFY(!entered);
    }
    QVERIFY(session().strUser() != climbing);
    QVERIFY(QDir(victim).isEmpty());
    selectRow(start, 3);
    click(start.findChild<QLabel*>("Label3"));
    QVERIFY(entered);
    QCOMPARE(session().strUser(), longName);
  }

  // Two names alike in their first 60 characters were listed, and heard, as one "…": the player
  // could not tell which was which. Each is listed and heard whole, and entered by its own name.
  void twoLongNamesAlikeAreListedAndHeardApart() {
    test::TestEnv env;
    templates::ensureTemplates();
    const QString alike = QString(60, QChar(u'楚'));
    const QStringList names = {alike + QStringLiteral("天风采22选5"), alike + QStringLiteral("天风采29选5"),
                               alike + QString(20, QChar(u'甲'))};
    SettingsStore::set("TRNZ", "Option", "Usernum", QString::number(names.size()));
    for (int i = 0; i < names.size(); ++i)
      SettingsStore::set("TRNZ", QStringLiteral("Username%1").arg(i + 1), "Name", names[i]);
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    QCOMPARE(listed(start), names);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(start.findChild<QListWidget*>("LstName"));
    QVERIFY(list);
    QStringList heard;
    for (int i = 0; i < list->childCount(); ++i) heard << list->child(i)->text(QAccessible::Name);
    QCOMPARE(heard, names);
    bool entered = false;
    connect(&start, &Frmpre::entered, this, [&] { entered = true; });
    selectRow(start, 1);
    click(start.findChild<QLabel*>("Label3"));
    QVERIFY(entered);
    QCOMPARE(session().strUser(), names[1]);
  }

  // The site address of the settings file is shown as written in the About box, and only a web
  // address can be opened from it.
  void aboutBoxShowsTheSiteAddressAsWritten() {
    test::TestEnv env;
    const QString address = QStringLiteral("<img src=\"/usr/share/pixmaps/debian-logo.png\"><a href=\"file:///etc/passwd\">x</a>");
    SettingsStore::set(shell::kLinksApp, "Links", "strSiteUrl", address);
    QWidget main;
    FrmAbout about(test::scriptedSeam(), theSettings, &main);
    auto* site = about.findChild<QLabel*>("Label7");
    QVERIFY(site);
    QCOMPARE(site->textFormat(), Qt::PlainText);
    QVERIFY(site->text().endsWith(address));
    QCOMPARE(site->focusPolicy(), Qt::NoFocus);  // nothing that may be opened
  }

  void enterAndDeleteWithoutSelection() {
    test::TestEnv env;
    SettingsStore::set("TRNZ", "Option", "Usernum", "0");
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    QVERIFY(listed(start).isEmpty());
    test::ScriptedPrompter p;
    p.expectMessage(QStringLiteral("请建立或选择一个用户名然后再进入。")).expectMessage(QStringLiteral("请选择一个用户名然后再删除。"));
    click(start.findChild<QLabel*>("Label3"));
    click(start.findChild<QLabel*>("Label4"));
    expectClean(p);
    QCOMPARE(p.shown()[0], QStringLiteral("用户名错误|请建立或选择一个用户名然后再进入。"));
  }

  void deletionAsksChecksAndShiftsTheSlots() {
    test::TestEnv env;
    templates::ensureTemplates();
    ProfileList list;
    SettingsStore::set("TRNZ", "Option", "Usernum", "0");
    list.load();
    list.add("A", passwords::makeStored("pa"));
    list.add("B", "");
    list.add("C", "");
    for (const char* n : {"A", "B", "C"}) QVERIFY(prepareProfileFolder(n));
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    selectRow(start, 0);
    {
      // The question destroys the profile's history: Enter keeps it.
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("确实要删除该用户吗？"), MsgAnswer::Cancel);
      click(start.findChild<QLabel*>("Label4"));
      expectClean(p);
      QCOMPARE(p.enterAnswers(), std::vector<MsgAnswer>{MsgAnswer::Cancel});
    }
    {
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("确实要删除该用户吗？"))
          .expectMessage(QStringLiteral("无效的密码，请重试!"))
          .expectMessage(QStringLiteral("密码有误，没有权限删除该用户"));
      const auto login = answerLogin({"nope"});
      click(start.findChild<QLabel*>("Label4"));
      expectClean(p);
      QCOMPARE(p.shown()[0], QStringLiteral("读入历史|确实要删除该用户吗？删除之后将不可恢复其数据！\n\n要删除的用户：“A”"));
    }
    QVERIFY(QFileInfo::exists(profileDir("A") + "/A.mdb"));
    {
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("确实要删除该用户吗？"));
      const auto login = answerLogin({"pa"});
      click(start.findChild<QLabel*>("Label4"));
      expectClean(p);
    }
    QCOMPARE(listed(start), QStringList({"B", "C"}));
    // Its neighbour is chosen in its place, and 进入系统 enters it.
    auto* names = start.findChild<QListWidget*>("LstName");
    QCOMPARE(names->currentRow(), 0);
    QCOMPARE(names->selectedItems(), QList<QListWidgetItem*>{names->item(0)});
    QCOMPARE(SettingsStore::get("TRNZ", "Option", "Usernum"), "2");
    QCOMPARE(SettingsStore::get("TRNZ", "Username1", "Name"), "B");
    QCOMPARE(SettingsStore::get("TRNZ", "Username1", "Password"), "");
    QVERIFY(QDir(profileDir("A")).exists());
    QVERIFY(QDir(profileDir("A")).entryList(QDir::Files).isEmpty());
    QVERIFY(QFileInfo::exists(profileDir("B") + "/B.mdb"));
    // The last deleted: the one above it is chosen.
    selectRow(start, 1);
    {
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("确实要删除该用户吗？"));
      click(start.findChild<QLabel*>("Label4"));
      expectClean(p);
    }
    QCOMPARE(listed(start), QStringList({"B"}));
    QCOMPARE(names->selectedItems(), QList<QListWidgetItem*>{names->item(0)});
    bool entered = false;
    connect(&start, &Frmpre::entered, this, [&] { entered = true; });
    click(start.findChild<QLabel*>("Label3"));
    QVERIFY(entered);
    QCOMPARE(session().strUser(), QStringLiteral("B"));
  }

  // The deletion's question and its password window name the profile that goes, quoted by its
  // start and end: with two long names alike only the list's selection told which it was.
  void theDeletionNamesTheProfileThatGoes_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("row");
    const QString alike = QString(70, QChar(u'楚'));
    QTest::newRow("a short name") << QStringList{QStringLiteral("甲"), QStringLiteral("乙")} << 1;
    QTest::newRow("the second of two long names alike")
        << QStringList{alike + QStringLiteral("天风采22选5"), alike + QStringLiteral("天风采29选5")} << 1;
  }
  void theDeletionNamesTheProfileThatGoes() {
    QFETCH(QStringList, names);
    QFETCH(int, row);
    test::TestEnv env;
    templates::ensureTemplates();
    SettingsStore::set("TRNZ", "Option", "Usernum", "0");
    ProfileList list;
    list.load();
    for (const QString& name : names) QVERIFY(list.add(name, passwords::makeStored("pw")));
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    selectRow(start, row);
    QString asked;
    const auto login = test::whenShown<FrmLogin>([&asked] {
      auto* dlg = qobject_cast<FrmLogin*>(QApplication::activeModalWidget());
      if (!dlg) return;
      if (auto* named = dlg->findChild<QLabel*>("lblProfile")) asked = named->text();
      dlg->findChild<QPushButton*>("cmdCancel")->click();
    });
    test::ScriptedPrompter p;
    p.expectMessage(QStringLiteral("确实要删除该用户吗？")).expectMessage(QStringLiteral("密码有误，没有权限删除该用户"));
    click(start.findChild<QLabel*>("Label4"));
    expectClean(p);
    const QString named = QStringLiteral("“%1”").arg(quotedName(names[row]));
    const QString other = QStringLiteral("“%1”").arg(quotedName(names[1 - row]));
    QVERIFY2(p.shown().value(0).endsWith(QStringLiteral("要删除的用户：") + named), qPrintable(p.shown().value(0)));
    QCOMPARE(asked, QStringLiteral("用户：") + named);
    QVERIFY(!p.shown().value(0).contains(other) && !asked.contains(other));
    QCOMPARE(listed(start), names);
  }

  // 删除用户 removes the files of the profile's folder only; 新建用户 under the same name came in
  // with the deleted profile's game, and its history text: a first draw said the text held draws
  // the database lacked, and a read-back of a missing database filled it with them. The text and
  // the settings are kept under names no profile reads, the player told where, and the new
  // profile starts empty.
  void aNewProfileUnderADeletedOnesNameStartsEmpty() {
    test::TestEnv env;
    templates::ensureTemplates();
    SettingsStore::set("TRNZ", "Option", "Usernum", "0");
    ProfileList list;
    list.load();
    list.add(QStringLiteral("新用户1"), "");
    QVERIFY(prepareProfileFolder(QStringLiteral("新用户1")));
    QVERIFY(theSettings.setPoolSize(QStringLiteral("新用户1"), 22));
    {
      Session old;
      old.setUser(QStringLiteral("新用户1"));
      old.setPoolSize(22);
      QVERIFY(openProfileDatabases(test::scriptedSeam(), old));
      QVERIFY(history::replaceHistory(old, {Draw{2010001, {1, 2, 3, 4, 5}}, Draw{2010002, {3, 9, 12, 17, 21}}}));
      old.closeProfile();
    }
    const QString text = historyTextPath(QStringLiteral("新用户1"));
    const QString ini = SettingsStore::fileFor(profileSettingsApp(QStringLiteral("新用户1")));
    const auto bytesOf = [](const QString& path) {
      QFile f(path);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray heldText = bytesOf(text), heldIni = bytesOf(ini);
    QVERIFY(!heldText.isEmpty());
    QVERIFY(heldIni.contains("22"));

    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    selectRow(start, 0);
    {
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("确实要删除该用户吗？")).expectMessage(QStringLiteral("已改名保存为"));
      click(start.findChild<QLabel*>("Label4"));
      expectClean(p);
      // Both kept byte for byte where the message says, beside their old names.
      const QStringList told = p.shown().value(1).split('\n');
      QStringList kept;
      for (const QString& line : told)
        if (line.startsWith('/')) kept << line;
      QCOMPARE(kept.size(), 2);
      QCOMPARE(QFileInfo(kept[0]).absolutePath(), QFileInfo(text).absolutePath());
      QCOMPARE(bytesOf(kept[0]), heldText);
      QCOMPARE(QFileInfo(kept[1]).absolutePath(), QFileInfo(ini).absolutePath());
      QCOMPARE(bytesOf(kept[1]), heldIni);
    }
    QVERIFY(!QFileInfo::exists(text));
    QVERIFY(!QFileInfo::exists(ini));
    {
      // The name offered is the deleted one's; nothing is left to set aside.
      test::ScriptedPrompter p;
      p.expectInput(QStringLiteral("请输入用户名"), QStringLiteral("新用户1"))
          .expectInput(QStringLiteral("请输入用户密码"), QString())
          .expectInput(QStringLiteral("请再次输入用户密码"), QString());
      click(start.findChild<QLabel*>("Label2"));
      expectClean(p);
      QCOMPARE(p.inputDefaults().value(0), QStringLiteral("新用户1"));
      QVERIFY2(p.shown().size() == 3, qPrintable(p.shown().join("; ")));  // the three questions only
    }
    click(start.findChild<QLabel*>("Label3"));
    QCOMPARE(session().strUser(), QStringLiteral("新用户1"));
    QCOMPARE(session().intBitnum(), 28);
    {
      test::ScriptedPrompter p;  // nothing may be said
      std::unique_ptr<Form1> form(enterMainWindow(*context_));
      QVERIFY(form);
      form->show();
      expectClean(p);
      QVERIFY2(p.shown().isEmpty(), qPrintable(p.shown().join("; ")));
      QCOMPARE(form->findChild<QTableView*>("MSFlexGrid1")->model()->rowCount(), 0);
    }
    // A read-back of its missing database finds nothing of the deleted profile's.
    session().closeProfile();
    QVERIFY(QFile::remove(profileDir(QStringLiteral("新用户1")) + QStringLiteral("/新用户1.mdb")));
    {
      test::ScriptedPrompter p;  // made anew from its template, with no text to read back
      Session again;
      again.setUser(QStringLiteral("新用户1"));
      QVERIFY(openProfileDatabases(test::scriptedSeam(), again));
      expectClean(p);
      QCOMPARE(again.fig().intFigCount, 0);
      again.closeProfile();
    }
  }

  // A profile made or deleted that the list does not keep is told each time, naming the profile,
  // and the window lists what the file holds: a made one was listed as made, and a deleted one's
  // files were gone while the list kept it.
  void aProfileChangeNotKeptIsToldEachTime() {
    test::TestEnv env;
    templates::ensureTemplates();
    SettingsStore::set("TRNZ", "Option", "Usernum", "0");
    ProfileList list;
    list.load();
    for (const char* n : {"A", "B"}) {
      list.add(n, "");
      QVERIFY(prepareProfileFolder(n));
    }
    QVERIFY(QFile::setPermissions(SettingsStore::fileFor("TRNZ"), QFile::ReadOwner));
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    for (int round = 0; round < 2; ++round) {
      {
        test::ScriptedPrompter p;
        p.expectInput(QStringLiteral("请输入用户名"), QStringLiteral("C"))
            .expectInput(QStringLiteral("请输入用户密码"), QString())
            .expectInput(QStringLiteral("请再次输入用户密码"), QString())
            .expectMessage(QStringLiteral("新用户“C”没有建立"));
        click(start.findChild<QLabel*>("Label2"));
        expectClean(p);
      }
      QCOMPARE(listed(start), QStringList({"A", "B"}));
      selectRow(start, 1);
      {
        test::ScriptedPrompter p;
        p.expectMessage(QStringLiteral("确实要删除该用户吗？")).expectMessage(QStringLiteral("用户“B”没有删除"));
        click(start.findChild<QLabel*>("Label4"));
        expectClean(p);
      }
      QCOMPARE(listed(start), QStringList({"A", "B"}));
      QVERIFY(QFileInfo::exists(profileDir("B") + "/B.mdb"));
    }
  }

  // After a deletion the one below the deleted profile is chosen, the one above only when the last
  // went; Enter in the list then enters the chosen one.
  void deletionChoosesTheOneBelow_data() {
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("first") << 0 << QStringList({"B", "C"}) << "B";
    QTest::newRow("middle") << 1 << QStringList({"A", "C"}) << "C";
    QTest::newRow("last") << 2 << QStringList({"A", "B"}) << "B";
  }
  void deletionChoosesTheOneBelow() {
    QFETCH(int, deleted);
    QFETCH(QStringList, left);
    QFETCH(QString, chosen);
    test::TestEnv env;
    templates::ensureTemplates();
    ProfileList list;
    SettingsStore::set("TRNZ", "Option", "Usernum", "0");
    list.load();
    for (const char* n : {"A", "B", "C"}) {
      list.add(n, "");
      QVERIFY(prepareProfileFolder(n));
    }
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    QVERIFY(QTest::qWaitForWindowActive(&start));
    auto* names = start.findChild<QListWidget*>("LstName");
    // The player clicks the profile, then 删除用户.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(deleted)).center());
    QCOMPARE(names->currentRow(), deleted);
    {
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("确实要删除该用户吗？"));
      click(start.findChild<QLabel*>("Label4"));
      expectClean(p);
    }
    QCOMPARE(listed(start), left);
    QVERIFY(names->currentItem());
    QCOMPARE(names->currentItem()->text(), chosen);
    QCOMPARE(names->selectedItems(), QList<QListWidgetItem*>{names->currentItem()});
    bool entered = false;
    connect(&start, &Frmpre::entered, this, [&] { entered = true; });
    names->setFocus();
    QTest::keyClick(names, Qt::Key_Return);
    QVERIFY(entered);
    QCOMPARE(session().strUser(), chosen);
  }

  // A settings file of random bytes dropped every profile but the first from the start window.
  void startWindowOffersLostProfilesBack() {
    test::TestEnv env;
    templates::ensureTemplates();
    for (const char* n : {"A", "B"}) QVERIFY(prepareProfileFolder(n));
    QFile ini(SettingsStore::fileFor("TRNZ"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QByteArray(2048, '\x9c'));
    ini.close();
    test::ScriptedPrompter p;
    p.expectMessage(QStringLiteral("A、B"));
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    QTRY_VERIFY(p.allAnswered());
    expectClean(p);
    QCOMPARE(listed(start), QStringList({"新用户1", "A", "B"}));
    QCOMPARE(SettingsStore::get("TRNZ", "Username3", "Name"), "B");
  }

  // A deletion cut short after the list's write (a kill, a power loss) left the profile unlisted
  // with its files whole, and the next start asked whether to re-add it without its password. The
  // start window finishes it before it lists or asks anything, and says so.
  void aDeletionCutShortIsFinishedBeforeTheStartWindowAsks() {
    test::TestEnv env;
    templates::ensureTemplates();
    SettingsStore::set("TRNZ", "Option", "Usernum", "0");
    ProfileList list;
    list.load();
    for (const char* n : {"甲", "乙"}) {
      QVERIFY(list.add(QString::fromUtf8(n), passwords::makeStored("pw")));
      QVERIFY(prepareProfileFolder(QString::fromUtf8(n)));
    }
    struct CutShort {};
    setProfileStepForTests([](ProfileStep step) {
      if (step == ProfileStep::DeletionRecorded) throw CutShort();
    });
    bool cut = false;
    try {
      deleteProfile(list, 2);
    } catch (const CutShort&) {
      cut = true;
    }
    setProfileStepForTests(nullptr);
    QVERIFY(cut);
    QVERIFY(QFileInfo::exists(profileDir(QStringLiteral("乙")) + QStringLiteral("/乙.mdb")));
    test::ScriptedPrompter p;
    p.expectMessage(QStringLiteral("上次删除用户“乙”没有做完，现在已经删完。"));
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(listed(start), QStringList{QStringLiteral("甲")});
    start.show();
    QTRY_VERIFY(p.allAnswered());
    QTest::qWait(50);
    expectClean(p);
    QCOMPARE(p.shown().size(), 1);
    QVERIFY(QDir(profileDir(QStringLiteral("乙"))).entryList(QDir::Files).isEmpty());
  }

  // A profile list or user-name record that cannot be read is told, and nothing is asked on it:
  // the start window asked first whether to re-add every profile folder without its password (on
  // the list of defaults, or taking the folders the user-name command made for lost ones), and
  // the read's warning came only after.
  void anUnreadListIsToldAndNothingIsAskedOnIt_data() {
    QTest::addColumn<QString>("app");
    QTest::newRow("profile list") << "TRNZ";
    QTest::newRow("user-name record") << "VOSKAR";
  }
  void anUnreadListIsToldAndNothingIsAskedOnIt() {
    QFETCH(QString, app);
    test::TestEnv env;
    templates::ensureTemplates();
    for (const char* n : {"A", "B"}) QVERIFY(prepareProfileFolder(n));
    SettingsStore::set("TRNZ", "Option", "Usernum", "1");
    SettingsStore::set("TRNZ", "Username1", "Name", "A");
    QFile::remove(SettingsStore::fileFor(app));
    QVERIFY(QDir().mkpath(SettingsStore::fileFor(app)));
    test::ScriptedPrompter p;
    tellFailedSettingsWrites();
    p.expectMessage(QStringLiteral("设置无法读取"));
    {
      Frmpre start(*context_);
      start.setAttribute(Qt::WA_DeleteOnClose, false);
      QTRY_VERIFY(p.allAnswered());
      QTest::qWait(50);
    }
    SettingsStore::onWriteFailure({});
    SettingsStore::onReadFailure({});
    expectClean(p);
    QCOMPARE(p.shown().size(), 1);
  }

  // After the entry's last message the main window took a while to build with no pointer: the
  // busy pointer stays until the main window shows, and goes then.
  void theBusyPointerStaysUntilTheMainWindowShows() {
    test::TestEnv env;
    templates::ensureTemplates();
    QVERIFY(prepareProfileFolder("B"));
    session().setUser("B");
    test::ScriptedPrompter p;
    struct ShowWatch : QObject {
      test::ScriptedPrompter* prompts = nullptr;
      int busyAtShow = -1;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<Form1*>(o) && busyAtShow < 0) busyAtShow = prompts->busyShown();
        return false;
      }
    } watch;
    watch.prompts = &p;
    qApp->installEventFilter(&watch);
    std::unique_ptr<Form1> form(enterMainWindow(*context_));
    qApp->removeEventFilter(&watch);
    QVERIFY(form);
    expectClean(p);
    QVERIFY(watch.busyAtShow > 0);
    QCOMPARE(p.busyShown(), 0);
  }

  void damagedDatabaseEndsWithTheFatalMessage() {
    test::TestEnv env;
    templates::ensureTemplates();
    QVERIFY(prepareProfileFolder("Bad"));
    QFile f(profileDir("Bad") + "/Bad.mdb");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("garbage that is no database");
    f.close();
    session().setUser("Bad");
    test::ScriptedPrompter p;
    p.expectMessage(QStringLiteral("数据库文件已损坏"), MsgAnswer::Cancel)
        .expectMessage(QStringLiteral("数据库读写错误,程序即将退出!"));
    QVERIFY(!enterMainWindow(*context_));
    expectClean(p);
    QCOMPARE(p.shown()[1].section('|', 0, 0), QStringLiteral("数据库错误"));
    // The rebuild the player declined is the remedy, not deleting the profile with its draws.
    QVERIFY(!p.shown()[1].contains(QStringLiteral("请您删除该用户名")));
    // The cause and the file follow the message.
    QVERIFY(p.shown()[1].contains(profileDir("Bad") + "/Bad.mdb"));
  }

  // Something at a database's name or beside it, where SQLite keeps its journal or log, that is no
  // plain file of the player's own (a pipe, a folder, a link, a file of two names, a file the player
  // may not read and write, met as a player who is not root meets it) is refused with the file
  // named: the player stays at a start window and enters once it is mended, where it used to hang
  // the opening, take a link that leads nowhere for a missing file, or end the program.
  void aFileRefusedBesideADatabaseLeavesThePlayerAtTheStartWindow_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("planted");
    QTest::addColumn<QString>("what");
    const QString history = QStringLiteral("新用户1.mdb");
    QTest::newRow("pipe at the history's journal") << history + "-journal" << int(Pipe) << QStringLiteral("命名管道");
    QTest::newRow("folder at filnum's journal") << QStringLiteral("filnum.mdb-journal") << int(Folder) << QStringLiteral("文件夹");
    QTest::newRow("pipe at the history's log") << history + "-wal" << int(Pipe) << QStringLiteral("命名管道");
    QTest::newRow("pipe at the history's name") << history << int(Pipe) << QStringLiteral("不是普通文件");
    QTest::newRow("folder at filnum's name") << QStringLiteral("filnum.mdb") << int(Folder) << QStringLiteral("不是普通文件");
    const struct {
      const char* name;
      Planted planted;
      const char* what;
    } kinds[] = {{"a link whose file is gone", DeadLink, "链接"},
                 {"a link into a missing folder", LinkIntoMissingFolder, "链接"},
                 {"a file of two names", HardLink, "硬链接"},
                 {"a file of mode 0444", ReadOnly, "可以读写"},
                 {"a file of mode 0000", NoRights, "可以读写"}};
    for (const auto& kind : kinds)
      for (const QString& database : {history, QStringLiteral("filnum.mdb")})
        for (const QString& at : {QString(), QString(database == history ? "-journal" : "-wal")}) {
          // A database only the player may not write is opened for reading.
          if (kind.planted == ReadOnly && at.isEmpty()) continue;
          QTest::newRow(qPrintable(QStringLiteral("%1 at %2%3").arg(kind.name, database, at)))
              << database + at << int(kind.planted) << QString::fromUtf8(kind.what);
        }
  }
  void aFileRefusedBesideADatabaseLeavesThePlayerAtTheStartWindow() {
    QFETCH(QString, file);
    QFETCH(int, planted);
    QFETCH(QString, what);
    test::TestEnv env;
    test::AccessAsOwner asOwner;
    templates::ensureTemplates();
    const QString profile = QStringLiteral("新用户1");
    QVERIFY(prepareProfileFolder(profile));
    const QString path = profileDir(profile) + "/" + file;
    const QByteArray name = QFile::encodeName(path);
    const bool atName = file.endsWith(".mdb");
    const bool byRights = planted == ReadOnly || planted == NoRights;
    // What stands at a database's own name takes the place of the file, kept aside meanwhile.
    const QString aside = env.root() + "/aside.mdb";
    const bool replaces = atName && planted != HardLink && !byRights;
    if (replaces) QVERIFY(QFile::rename(path, aside));
    // A database given a second name, or a file of the player's given a journal's name.
    const QString other = env.root() + "/other";
    const QByteArray otherName = QFile::encodeName(other);
    switch (Planted(planted)) {
      case Pipe: QVERIFY(::mkfifo(name.constData(), 0644) == 0); break;
      case Folder: QVERIFY(QDir().mkdir(path)); break;
      case DeadLink: QVERIFY(QFile::link(env.root() + "/gone.mdb", path)); break;
      case LinkIntoMissingFolder: QVERIFY(QFile::link(env.root() + "/no-folder/gone.mdb", path)); break;
      case HardLink:
        if (!atName) QVERIFY(QFile(other).open(QIODevice::WriteOnly));
        QVERIFY(atName ? ::link(name.constData(), otherName.constData()) == 0
                       : ::link(otherName.constData(), name.constData()) == 0);
        break;
      case ReadOnly:
      case NoRights:
        if (!QFileInfo::exists(path)) QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        QVERIFY(::chmod(name.constData(), planted == ReadOnly ? 0444 : 0) == 0);
        break;
    }
    struct stat before {};
    QVERIFY(::lstat(name.constData(), &before) == 0);
    int exitCode = 0;
    showStartWindow(*context_, exitCode);
    QCOMPARE(visibleStartWindows().size(), 1);
    QPointer<Frmpre> first = visibleStartWindows().first();
    {
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("没有进入用户“新用户1”"));
      click(first->findChild<QLabel*>("Label3"));
      expectClean(p);
      QVERIFY(p.shown()[0].contains(path));
      QVERIFY(p.shown()[0].contains(what));
      QVERIFY(!p.shown()[0].contains(QStringLiteral("程序即将退出")));
    }
    QTRY_VERIFY(!first);
    QCOMPARE(exitCode, 0);
    QCOMPARE(visibleStartWindows().size(), 1);
    QVERIFY(!session().dbUser());
    // Nothing was changed at the file, nor made where a link leads.
    struct stat after {};
    QVERIFY(::lstat(name.constData(), &after) == 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QVERIFY(!QFileInfo::exists(env.root() + "/gone.mdb") && !QFileInfo::exists(env.root() + "/no-folder"));
    // Mended: its rights given, or it is moved (and a database put back).
    if (byRights) QVERIFY(::chmod(name.constData(), 0600) == 0);
    else if (planted == Folder) QVERIFY(QDir().rmdir(path));
    else QVERIFY(::unlink(planted == HardLink && atName ? otherName.constData() : name.constData()) == 0);
    if (replaces) QVERIFY(QFile::rename(aside, path));
    enterAtTheStartWindow(session(), exitCode);  // nothing is asked once the file is mended
  }

  // A profile's folder the disk refuses to make (a FAT disk mounted without UTF-8 names answers
  // EILSEQ or EINVAL for 乙乙) refuses the entry with its cause, and the player stays at a start
  // window, where it ended the program; once the folder can be made, the profile is entered.
  void aProfileFolderTheDiskRefusesLeavesThePlayerAtTheStartWindow_data() {
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("cause");
    const QString notAName = QStringLiteral("磁盘的文件系统不接受“乙乙”这个名称");
    QTest::newRow("EILSEQ") << EILSEQ << notAName;
    QTest::newRow("EINVAL") << EINVAL << notAName;
    QTest::newRow("EACCES") << EACCES << QStringLiteral("没有访问权限");
    QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("磁盘已满");
  }
  void aProfileFolderTheDiskRefusesLeavesThePlayerAtTheStartWindow() {
    QFETCH(int, refusal);
    QFETCH(QString, cause);
    test::TestEnv env;
    templates::ensureTemplates();
    const QString profile = QStringLiteral("乙乙");
    SettingsStore::set("TRNZ", "Option", "Usernum", "1");
    SettingsStore::set("TRNZ", "Username1", "Name", profile);
    RefusedFolder::code = refusal;
    auto calls = std::make_unique<test::ReplacedSystemCalls>();
    (*calls)->mkdirat = &RefusedFolder::mkdirat;
    int exitCode = 0;
    showStartWindow(*context_, exitCode);
    QPointer<Frmpre> first = visibleStartWindows().first();
    {
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("没有进入用户“乙乙”"));
      click(first->findChild<QLabel*>("Label3"));
      expectClean(p);
      QVERIFY2(p.shown()[0].contains(cause), qPrintable(p.shown()[0]));
      QVERIFY(p.shown()[0].contains(profileDir(profile)));
      QVERIFY(!p.shown()[0].contains(QStringLiteral("程序即将退出")));
    }
    QTRY_VERIFY(!first);
    QCOMPARE(exitCode, 0);
    QCOMPARE(visibleStartWindows().size(), 1);
    QVERIFY(!session().dbUser());
    QVERIFY(!QFileInfo::exists(profileDir(profile)));
    // The disk takes the name again (the data folder moved, room made): the entry goes on.
    calls.reset();
    enterAtTheStartWindow(session(), exitCode);
    QVERIFY(QFileInfo::exists(profileDir(profile) + "/乙乙.mdb"));
  }

  void poolSizeSpecialNumberAndPrintSetting() {
    test::TestEnv env;
    session().setUser("G");
    std::unique_ptr<Form1> form(enterMainWindow(*context_));
    QVERIFY(form);
    form->action("meuS_10")->trigger();
    QCOMPARE(session().intBitnum(), 20);
    QCOMPARE(SettingsStore::get(session().profileApp(), "Initial", "Bitnum"), "20");
    QVERIFY(form->action("meuS_10")->isChecked());
    QVERIFY(!form->action("meuS_18")->isChecked());
    QVERIFY(form->findChild<QPushButton*>("Command1_20")->isEnabled());
    QVERIFY(!form->findChild<QPushButton*>("Command1_21")->isEnabled());
    QVERIFY(!form->findChild<QWidget*>("Picture2_21")->isEnabled());
    QCOMPARE(form->findChild<PictureBox*>("Picture3")->scaleHeight(), 20.0);
    QCOMPARE(session().dblPosMean()[5], 18.0);
    form->action("meuS_10")->trigger();  // the checked one again: still checked, written again
    QVERIFY(form->action("meuS_10")->isChecked());
    QCOMPARE(AppSettings().poolSize("G"), 20);

    form->action("meuFls")->trigger();
    QVERIFY(session().blnEspeSL());
    QVERIFY(form->action("meuFls")->isChecked());
    QVERIFY(form->findChild<QLabel*>("lblPlus")->isVisibleTo(form.get()));
    QCOMPARE(SettingsStore::get(session().profileApp(), "EspeSL", "Exist"), "True");
    QCOMPARE(session().dblPosMean()[5], 10.0);
    form->action("meuFls")->trigger();
    QCOMPARE(SettingsStore::get(session().profileApp(), "EspeSL", "Exist"), "False");
    QVERIFY(!form->findChild<QLabel*>("lblPlus")->isVisibleTo(form.get()));

    test::ScriptedPrompter p;
    p.expectInput(QStringLiteral("请输入打印的时候每一行的注数"), "0")
        .expectMessage(QStringLiteral("每一行的注数"))
        .expectInput(QStringLiteral("请输入打印的时候每一行的注数"), QString())
        .expectInput(QStringLiteral("请输入打印的时候每一行的注数"), "3.5");
    form->action("mnuPtset")->trigger();
    QCOMPARE(session().intDayin(), 5);
    form->action("mnuPtset")->trigger();
    QCOMPARE(session().intDayin(), 5);
    QCOMPARE(SettingsStore::get(session().profileApp(), "setup", "dayin"), "5");
    form->action("mnuPtset")->trigger();
    QCOMPARE(session().intDayin(), 4);
    QCOMPARE(SettingsStore::get(session().profileApp(), "setup", "dayin"), "4");
    // A word is refused with the same message as 0.
    p.expectInput(QStringLiteral("请输入打印的时候每一行的注数"), "abc").expectMessage(QStringLiteral("每一行的注数"));
    form->action("mnuPtset")->trigger();
    QCOMPARE(session().intDayin(), 4);
    expectClean(p);
  }

  void storedSettingsAreReadAtLoad() {
    test::TestEnv env;
    SettingsStore::set(QStringLiteral("VantroS"), "Initial", "Wd", "8000");
    SettingsStore::set(QStringLiteral("VantroS"), "EspeSL", "Exist", "True");
    SettingsStore::set(QStringLiteral("VantroS"), "setup", "dayin", "9");
    SettingsStore::set(QStringLiteral("VantroS"), "Initial", "Bitnum", "10");
    session().setUser("S");
    // The game as entering the profile takes it, before the window loads.
    takeProfileGame(session(), context_->settings);
    std::unique_ptr<Form1> form(enterMainWindow(*context_));
    QVERIFY(form);
    QCOMPARE(form->selection().sim().lngStopCount, 8000);
    for (int i = 1; i <= 12; ++i) QVERIFY(!form->action(QStringLiteral("meuSpd%1").arg(i))->isChecked());
    QVERIFY(form->action("meuFls")->isChecked());
    QCOMPARE(session().intDayin(), 9);
    QVERIFY(form->action("meuS_0")->isChecked());
    QVERIFY(!form->findChild<QPushButton*>("Command1_11")->isEnabled());
    QVERIFY(!form->findChild<QWidget*>("Picture2_11")->isEnabled());
    QCOMPARE(session().dblPosMean()[1], 1.25);
  }

  void tipsAboutAndUserName() {
    test::TestEnv env;
    session().setUser(QStringLiteral("主用户"));
    session().setProfileSlot(1);
    SettingsStore::set("TRNZ", "Option", "Usernum", "2");
    SettingsStore::set("TRNZ", "Username1", "Name", QStringLiteral("主用户"));
    SettingsStore::set("TRNZ", "Username1", "Password", passwords::makeStored(QStringLiteral("旧密码")));
    SettingsStore::set("TRNZ", "Username2", "Name", QStringLiteral("Other"));
    std::unique_ptr<Form1> form(enterMainWindow(*context_));
    QVERIFY(form);

    form->action("meuDtl")->trigger();
    QPointer<FrmTips> tips = form->tipsWindow();
    QVERIFY(tips);
    QCOMPARE(tips->windowTitle(), QStringLiteral("使用说明"));
    const int count = FrmTips::tips().count();
    QVERIFY(count > 5);
    auto* counter = tips->findChild<QLabel*>("Label3");
    QCOMPARE(counter->text(), QStringLiteral("%1-1").arg(count));
    click(tips->findChild<QPushButton*>("cmdNextTip"));
    QCOMPARE(counter->text(), QStringLiteral("%1-2").arg(count));
    click(tips->findChild<QPushButton*>("cmdOK"));  // hides only
    QVERIFY(tips && !tips->isVisible());
    form->action("meuDtl")->trigger();
    QCOMPARE(counter->text(), QStringLiteral("%1-2").arg(count));
    tips->close();
    QTRY_VERIFY(!tips);
    form->action("meuDtl")->trigger();
    QCOMPARE(form->tipsWindow()->findChild<QLabel*>("Label3")->text(), QStringLiteral("%1-1").arg(count));
    click(form->tipsWindow()->findChild<QPushButton*>("cmdLastTip"));
    QCOMPARE(form->tipsWindow()->findChild<QLabel*>("Label3")->text(), QStringLiteral("%1-%1").arg(count));

    form->action("meuAbt")->trigger();
    QVERIFY(form->aboutWindow());
    QCOMPARE(form->aboutWindow()->findChild<QLabel*>("lblVersion")->text(), QStringLiteral("版本 " VELMORA_VERSION));
    {
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("此时系统信息不可用"));
      click(form->aboutWindow()->findChild<QPushButton*>("cmdSysInfo"));
      expectClean(p);
    }
    // Links without an address stay disabled.
    QVERIFY(!form->action("mnuPage")->isEnabled());
    QVERIFY(!form->action("mnuCont")->isEnabled());

    {
      test::ScriptedPrompter p;
      p.expectInput(QStringLiteral("请输入用户名"), QStringLiteral("other"))
          .expectMessage(QStringLiteral("此用户名已经被注册"))
          .expectInput(QStringLiteral("请输入用户名"), QStringLiteral("主用户"))
          .expectInput(QStringLiteral("请输入用户密码"), "秘密")
          .expectInput(QStringLiteral("请再次输入用户密码"), "秘密")
          .expectMessage(QStringLiteral("已记在用户名设置自己的记录中"));
      form->action("mnuName")->trigger();
      expectClean(p);
      // The password asked as a change of it is not the profile's: 进入系统 still takes the old one.
      QCOMPARE(p.shown().last(), appTitle() + QStringLiteral("|用户名“主用户”和它的密码已记在用户名设置自己的记录中。"
                                                             "用户列表没有改动：进入系统时，用户“主用户”仍要输入它原来的密码。"));
    }
    QCOMPARE(SettingsStore::get("VOSKAR", "Username1", "Name"), QStringLiteral("主用户"));
    QVERIFY(passwords::matches(SettingsStore::get("VOSKAR", "Username1", "Password"), QStringLiteral("秘密")));
    QVERIFY(passwords::matches(SettingsStore::get("TRNZ", "Username1", "Password"), QStringLiteral("旧密码")));
    QCOMPARE(SettingsStore::get("TRNZ", "Option", "Usernum"), "2");
    QCOMPARE(session().strUser(), QStringLiteral("主用户"));
    // The record is the command's own: the profile list keeps its passwords. A record that is not
    // kept is told every time, also after the store has told a failure of the same file once.
    const QString listed = SettingsStore::get("TRNZ", "Username1", "Password");
    QVERIFY(QFile::setPermissions(SettingsStore::fileFor("VOSKAR"), QFile::ReadOwner));
    for (int time = 1; time <= 2; ++time) {
      test::ScriptedPrompter p;
      p.expectInput(QStringLiteral("请输入用户名"), QStringLiteral("主用户"))
          .expectInput(QStringLiteral("请输入用户密码"), "新密码")
          .expectInput(QStringLiteral("请再次输入用户密码"), "新密码")
          .expectMessage(QStringLiteral("用户名“主用户”和它的密码没有记下"));
      form->action("mnuName")->trigger();
      expectClean(p);
    }
    QVERIFY(QFile::setPermissions(SettingsStore::fileFor("VOSKAR"), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(passwords::matches(SettingsStore::get("VOSKAR", "Username1", "Password"), QStringLiteral("秘密")));
    QCOMPARE(SettingsStore::get("TRNZ", "Username1", "Password"), listed);
  }

  // The product's own name, where a window's text carries it; the rest of the text as it stands.
  void windowsCarryTheProductsOwnName() {
    test::TestEnv env;
    templates::ensureTemplates();
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    FrmYunshi fortune(test::scriptedSeam(), theSettings);
    FrmSplash1 fortuneAbout;
    FrmTips tips;
    const std::pair<QString, QString> texts[] = {
        {start.windowTitle(), QStringLiteral("欢迎进入Velmora乐透彩票助理")},
        {fortune.windowTitle(), QStringLiteral("Velmora彩票购买个人运势计算预测")},
        {fortuneAbout.findChild<QLabel*>("lblProductName")->text(), QStringLiteral("Velmora.运势分析")},
        {tips.findChild<QLabel*>("Label1")->text(), QStringLiteral("新手上路(Newuser Wizard)")},
    };
    for (const auto& [shown, expected] : texts) QCOMPARE(shown, expected);
  }

  void fortuneToolComputesAndRemembers() {
    test::TestEnv env;
    SettingsStore::set("KVOR", "Select", "Option", "1");
    SettingsStore::set("KVOR", "date", "Birth", "1970-01-01");
    QPointer<FrmYunshi> w = new FrmYunshi(test::scriptedSeam(), theSettings);
    w->show();
    QCOMPARE(w->buyerType(), 1);
    QVERIFY(w->findChild<QRadioButton*>("Option1")->isChecked());
    auto* day = w->findChild<QLineEdit*>("Text4");
    auto* index = w->findChild<QLineEdit*>("Text2");
    auto* word = w->findChild<QLineEdit*>("Text3");
    click(w->findChild<QPushButton*>("Command7"));
    QCOMPARE(w->findChild<QLabel*>("Label5")->text(), QStringLiteral("输入当日日期(yy-mm-dd):"));
    QTest::keyClicks(day, "1997-05-19");
    QTest::keyClick(day, Qt::Key_Return);
    QVERIFY(w->findChild<QPushButton*>("Command2")->hasFocus() || !QApplication::focusWidget());
    click(w->findChild<QPushButton*>("Command2"));
    QCOMPARE(index->text(), QStringLiteral("150554"));
    QCOMPARE(word->text(), QStringLiteral("较低"));
    QCOMPARE(w->findChild<QLabel*>("Label1_1")->text(), QStringLiteral("1997-06-18"));
    click(w->findChild<QRadioButton*>("Option4"));
    QCOMPARE(index->text(), QStringLiteral("199344"));
    QCOMPARE(word->text(), QStringLiteral("一般"));

    test::ScriptedPrompter p;
    p.expectMessage(QStringLiteral("输入时间必须比您的生日大,请重新输入")).expectMessage(QStringLiteral("输入时间错误,请重新输入"));
    day->setText("1969-12-31");
    click(w->findChild<QPushButton*>("Command2"));
    QCOMPARE(index->text(), QStringLiteral("199344"));  // unchanged
    QCOMPARE(day->text(), QString());
    auto* birth = w->findChild<QLineEdit*>("Text1");
    birth->setText("not a date");
    day->setText("2000-01-01");
    click(w->findChild<QPushButton*>("Command2"));
    expectClean(p);
    QCOMPARE(birth->text(), QString());
    // The tool's about box opens once, however often it is asked for, and a key closes it.
    click(w->findChild<QPushButton*>("Command6"));
    click(w->findChild<QPushButton*>("Command6"));
    QCOMPARE(w->findChildren<QWidget*>("frmSplash1").size(), 1);
    QPointer<QWidget> splash = w->findChild<QWidget*>("frmSplash1");
    QVERIFY(splash->findChild<QLabel*>("lblVersion")->text().startsWith(QStringLiteral("版本 ")));
    QTest::keyClick(splash, Qt::Key_Space);
    QTRY_VERIFY(!splash);
    w->close();
    QTRY_VERIFY(!w);
    QCOMPARE(SettingsStore::get("KVOR", "Select", "Option"), "4");
    QCOMPARE(SettingsStore::get("KVOR", "date", "Birth"), "1970-01-01");
  }

  void commandLabelsShowTheirBorderAsThePointerMoves() {
    test::TestEnv env;
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    auto* enter = start.findChild<QLabel*>("Label3");
    auto* frame = start.findChild<QWidget*>("Frame1");
    QEnterEvent over(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(enter, &over);
    QCOMPARE(enter->frameShape(), QFrame::NoFrame);
    QCOMPARE(start.findChild<QLabel*>("Label2")->frameShape(), QFrame::Box);
    QTest::mousePress(enter, Qt::LeftButton);
    QCOMPARE(enter->frameShape(), QFrame::Box);
    QApplication::sendEvent(enter, &over);
    QTest::mouseMove(frame, QPoint(3, 3));
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &move);
    for (const char* name : {"Label2", "Label3", "Label4"})
      QCOMPARE(start.findChild<QLabel*>(name)->frameShape(), QFrame::Box);
  }

  void endingClosesEveryWindow() {
    test::TestEnv env;
    session().setUser("E");
    QPointer<Form1> form = enterMainWindow(*context_);
    QVERIFY(form);
    form->action("meuAbt")->trigger();
    form->action("mnuYsfx")->trigger();
    QPointer<QWidget> about = form->aboutWindow().data();
    QPointer<QWidget> fortune = form->fortuneWindow().data();
    QVERIFY(about && fortune);
    form->findChild<QTimer*>("Timer1")->start();
    form->action("meuExt")->trigger();
    QTRY_VERIFY(!form);
    QTRY_VERIFY(!about);
    QTRY_VERIFY(!fortune);
  }

  void refusedDatesNeverLeaveHalfAResult() {
    test::TestEnv env;
    SettingsStore::set("KVOR", "Select", "Option", "4");
    SettingsStore::set("KVOR", "date", "Birth", "1970-01-01");
    FrmYunshi w(test::scriptedSeam(), theSettings);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    auto* birth = w.findChild<QLineEdit*>("Text1");
    auto* day = w.findChild<QLineEdit*>("Text4");
    auto* index = w.findChild<QLineEdit*>("Text2");
    auto* word = w.findChild<QLineEdit*>("Text3");
    auto* fortune = w.findChild<PictureBox*>("Picture2");
    auto* axis = w.findChild<QLabel*>("Label1_0");
    auto draw = [&](const QString& b, const QString& d) {
      birth->setText(b);
      day->setText(d);
      click(w.findChild<QPushButton*>("Command2"));
    };
    draw("1970-01-01", "1997-05-19");
    QCOMPARE(index->text(), QStringLiteral("199344"));
    // Every date of the axis is written whole.
    QVERIFY2(test::cutTexts(&w).isEmpty(), qPrintable(test::cutTexts(&w).join("; ")));
    const int drawn = fortune->itemCount();
    test::ScriptedPrompter p;
    // A day before the birthday: the whole last result stays, curves and their dates included.
    p.expectMessage(QStringLiteral("输入时间必须比您的生日大"));
    draw("1970-01-01", "1960-01-01");
    QCOMPARE(index->text(), QStringLiteral("199344"));
    QCOMPARE(word->text(), QStringLiteral("一般"));
    QCOMPARE(fortune->itemCount(), drawn);
    QCOMPARE(axis->text(), QStringLiteral("1997-05-19"));
    // A birthday or a day that is no date: nothing of the last result stays.
    for (const auto& [b, d] : {std::pair<QString, QString>{"1970-13-01", "1997-05-19"}, {"1970-01-01", "soon"}}) {
      draw("1970-01-01", "1997-05-19");
      QCOMPARE(index->text(), QStringLiteral("199344"));
      p.expectMessage(QStringLiteral("输入时间错误,请重新输入"));
      draw(b, d);
      QCOMPARE(index->text(), QString());
      QCOMPARE(word->text(), QString());
      QVERIFY2(fortune->itemCount() < drawn - 300, "the old curve is still drawn");
      QCOMPARE(birth->text(), QString());
      QCOMPARE(day->text(), QString());
    }
    expectClean(p);
  }

  void fortuneCurvesStandOutFromADimGrid() {
    test::TestEnv env;
    SettingsStore::set("KVOR", "Select", "Option", "4");
    FrmYunshi w(test::scriptedSeam(), theSettings);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* box = w.findChild<PictureBox*>("Picture1_0");
    const QImage drawn = box->grab().toImage();
    {
      // A refused date leaves the grid alone.
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("输入时间错误"));
      w.findChild<QLineEdit*>("Text4")->setText("none");
      click(w.findChild<QPushButton*>("Command2"));
      expectClean(p);
    }
    const QImage grid = box->grab().toImage();
    QCOMPARE(grid.size(), drawn.size());
    QVERIFY(grid.width() > 300);
    // The grid stays dim on the black box, and the curve over it is at least two pixels thick at
    // every day, its flat tops included.
    int brightestGrid = 0, thinnest = grid.height();
    for (int x = 0; x < grid.width(); ++x) {
      int curve = 0;
      for (int y = 0; y < grid.height(); ++y) {
        const QColor c = grid.pixelColor(x, y);
        brightestGrid = std::max({brightestGrid, c.red(), c.green(), c.blue()});
        if (drawn.pixel(x, y) != grid.pixel(x, y)) ++curve;
      }
      if (x >= 4 && x < grid.width() - 4) thinnest = std::min(thinnest, curve);
    }
    QVERIFY2(brightestGrid <= 140, qPrintable(QString::number(brightestGrid)));
    QVERIFY2(thinnest >= 2, qPrintable(QString::number(thinnest)));
  }

  void toolWindowsOpenCentredOnTheMainWindow() {
    test::TestEnv env;
    session().setUser("C");
    std::unique_ptr<Form1> form(enterMainWindow(*context_));
    QVERIFY(form);
    const QRect area = form->screen()->availableGeometry();
    form->action("meuAbt")->trigger();
    form->action("meuDtl")->trigger();
    form->action("meuHelp")->trigger();
    form->action("mnuYsfx")->trigger();
    for (QWidget* w : std::initializer_list<QWidget*>{form->aboutWindow(), form->tipsWindow(), form->helpWindow(),
                                                      form->fortuneWindow()}) {
      QVERIFY(w && w->isVisible());
      QVERIFY2(placementFault(w, form.get()).isEmpty(), qPrintable(placementFault(w, form.get())));
    }

    // Over a smaller main window away from the middle of the screen, each opens over its middle;
    // over a low one at the foot of the work area, it stays above the taskbar.
    QWidget main;
    main.setGeometry(area.x() + 10, area.y() + 10, area.width() * 3 / 4, area.height() * 3 / 4);
    main.show();
    const QRect low(area.x() + 10, area.bottom() - 99, area.width() / 2, 100);
    const std::pair<const char*, std::function<QWidget*(QWidget*)>> windows[] = {
        {"about", [](QWidget* p) { return new FrmAbout(test::scriptedSeam(), theSettings, p); }},
        {"tips", [](QWidget* p) { return new FrmTips(p); }},
        {"help", [](QWidget* p) { return new HelpWindow(p); }},
        {"fortune", [](QWidget* p) { return new FrmYunshi(test::scriptedSeam(), theSettings, p); }},
        {"fortune about", [](QWidget* p) { return new FrmSplash1(p); }},
    };
    for (const auto& [name, make] : windows) {
      QPointer<QWidget> w = make(&main);
      w->resize(200, 150);
      w->show();
      QVERIFY2(placementFault(w, &main).isEmpty(), qPrintable(placementFault(w, &main)));
      QWidget lowMain;
      lowMain.setGeometry(low);
      lowMain.show();
      QPointer<QWidget> overLow = make(&lowMain);
      overLow->resize(200, 150);
      overLow->show();
      QVERIFY2(placementFault(overLow, &lowMain).isEmpty(), qPrintable(name + (" " + placementFault(overLow, &lowMain))));
      delete overLow;
      // Shown again after the player moved it, it stays where it was put.
      w->hide();
      w->move(area.topLeft() + QPoint(3, 4));
      w->show();
      QCOMPARE(w->pos(), area.topLeft() + QPoint(3, 4));
      delete w;
    }
  }

  void escapeLeavesTheAboutAndTipsWindows() {
    test::TestEnv env;
    QWidget main;
    main.show();
    QPointer<FrmAbout> about = new FrmAbout(test::scriptedSeam(), theSettings, &main);
    about->show();
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about->findChild<QPushButton*>("cmdSysInfo"), Qt::Key_Escape);
    QTRY_VERIFY(!about);  // closed and gone

    QPointer<FrmTips> tips = new FrmTips(&main);
    tips->show();
    tips->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(tips));
    QTest::keyClick(tips, Qt::Key_Escape);
    QVERIFY(tips && !tips->isVisible());  // hidden as by its OK button
    delete tips;
  }

  void startWindowCommandsWorkFromTheKeyboardAndAccessibility() {
    test::TestEnv env;
    templates::ensureTemplates();
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    start.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&start));
    auto* list = start.findChild<QListWidget*>("LstName");
    list->setFocus();
    QStringList order;
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, QStringList({"Label2", "Label4", "Label3"}));
    for (const char* name : {"Label2", "Label4", "Label3"}) {
      auto* label = start.findChild<QLabel*>(name);
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
      QVERIFY(iface && iface->actionInterface());
      QCOMPARE(iface->role(), QAccessible::Button);
      QCOMPARE(iface->text(QAccessible::Name), label->text());
      QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    {
      // The press action and Enter run the commands.
      test::ScriptedPrompter p;
      p.expectInput(QStringLiteral("请输入用户名"), QString()).expectMessage(QStringLiteral("确实要删除该用户吗？"), MsgAnswer::Cancel);
      QAccessible::queryAccessibleInterface(start.findChild<QLabel*>("Label2"))
          ->actionInterface()
          ->doAction(QAccessibleActionInterface::pressAction());
      QTest::keyClick(start.findChild<QLabel*>("Label4"), Qt::Key_Return);
      expectClean(p);
    }
    bool entered = false;
    connect(&start, &Frmpre::entered, this, [&] { entered = true; });
    QTest::keyClick(start.findChild<QLabel*>("Label3"), Qt::Key_Enter);
    QVERIFY(entered);
    QCOMPARE(session().strUser(), QStringLiteral("新用户1"));
  }

  // Enter (or Return) on a profile in the list enters it, as 进入系统 does.
  void enterOnAProfileEntersIt_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
  }
  void enterOnAProfileEntersIt() {
    QFETCH(int, key);
    test::TestEnv env;
    templates::ensureTemplates();
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    start.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&start));
    auto* list = start.findChild<QListWidget*>("LstName");
    list->setFocus();
    QCOMPARE(list->currentRow(), 0);
    bool entered = false;
    connect(&start, &Frmpre::entered, this, [&] { entered = true; });
    QTest::keyClick(list, Qt::Key(key));
    QVERIFY(entered);
    QCOMPARE(session().strUser(), QStringLiteral("新用户1"));
  }

  void commandLabelsTakeNoFocusFromTheMouse() {
    test::TestEnv env;
    Frmpre start(*context_);
    start.setAttribute(Qt::WA_DeleteOnClose, false);
    start.show();
    auto* create = start.findChild<QLabel*>("Label2");
    test::ScriptedPrompter p;
    p.expectInput(QStringLiteral("请输入用户名"), QString());
    click(create);
    expectClean(p);
    QVERIFY(!create->hasFocus());
  }

  void shellWindowsNameEveryControl() {
    test::TestEnv env;
    QWidget main;
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"start", [this] { return new Frmpre(*context_); }},
        {"password", [] { return &FrmLogin::instance(); }},
        {"about", [&main] { return new FrmAbout(test::scriptedSeam(), theSettings, &main); }},
        {"tips", [&main] { return new FrmTips(&main); }},
        {"help", [&main] { return new HelpWindow(&main); }},
        {"fortune", [&main] { return new FrmYunshi(test::scriptedSeam(), theSettings, &main); }},
        {"fortune about", [&main] { return new FrmSplash1(&main); }},
    };
    for (const auto& [name, make] : windows) {
      QWidget* w = make();
      const QStringList faults = unnamedControls(w) + test::sharedAccessibleNames(w) + test::sizeFaults(w);
      QVERIFY2(faults.isEmpty(), qPrintable(QString::fromUtf8(name) + ": " + faults.join(", ")));
      if (w != &FrmLogin::instance()) delete w;
    }
  }

  void mainWindowFillsTheWorkArea() {
    test::TestEnv env;
    session().setUser("W");
    std::unique_ptr<Form1> form(enterMainWindow(*context_));
    QVERIFY(form);
    const QRect area = form->screen()->availableGeometry();
    auto text = [](const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    QVERIFY2(area.contains(form->frameGeometry()), qPrintable(text(area) + " / " + text(form->frameGeometry())));
    QVERIFY(form->width() >= area.width() * 9 / 10);
    QVERIFY(form->height() >= area.height() * 8 / 10);
  }
};

QTEST_MAIN(ShellUiTest)
#include "shell_uitest.moc"
