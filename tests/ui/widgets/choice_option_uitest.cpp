#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/AppContext.h"
#include "app/AppSettings.h"
#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/StoredTable.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "store/SettingsStore.h"
#include "support/ListChoice.h"
#include "support/PointerClick.h"
#include "support/ScriptedPrompter.h"
#include "support/TabWalk.h"
#include "support/TestEnv.h"
#include "ui/filter/FilterWindow.h"
#include "ui/prize/FrmPrize.h"
#include "ui/shell/FrmYunshi.h"

using namespace velmora;
using namespace velmora::test;

namespace {

AppSettings theSettings;
const QString kProfile = QStringLiteral("楚天");

// A window with a choice whose option acts when clicked: the option chosen, the checked one the
// arrow key `key` moves from to it, and what the window has done (read as a text).
struct ChoiceWindow {
  std::shared_ptr<void> owner;  // what the window works on, outliving it
  std::unique_ptr<QWidget> window;
  QString option, from;
  Qt::Key key;
  std::function<QString()> done;
};

// A profile with a few combinations listed, for a filter window over them.
struct FilterProfile {
  Session session;
  AppContext ctx{session, scriptedSeam()};
  filter::FilterDocument* document = nullptr;
  FilterProfile() {
    session.setUser(kProfile);
    session.setPoolSize(30);
    QDir().mkpath(profileDir(kProfile));
    auto db = Database::create(profileDir(kProfile) + "/" + templates::kFilnum);
    templates::createFilnumSchema(*db);
    TicketList tickets;
    for (quint8 first : {1, 2, 3}) {
      const quint8 numbers[5] = {first, 11, 12, 13, 14};
      tickets.append(numbers);
    }
    auto table = filter::CombinationTable::fromTickets(QStringLiteral("zuhe"), tickets);
    filter::writeNewTable(*db, table);
    (void)session.setDbFilnum(std::move(db));
    document = session.workspace()->adopt(std::move(table));
  }
};

ChoiceWindow makeChoiceWindow(const QString& name) {
  if (name == "filter") {
    // Its plain choices only hold a setting the next step reads.
    auto profile = std::make_shared<FilterProfile>();
    auto w = std::make_unique<filter::FilterWindow>(profile->ctx, *filter::filterMode(QStringLiteral("GAganMb")), profile->document);
    return {profile, std::move(w), {}, {}, Qt::Key_Down, [] { return QString(); }};
  }
  if (name.startsWith("fortune")) {
    // The buyer type draws the fortune of the day given; the type stored may be none of them.
    SettingsStore::set("KVOR", "Select", "Option", name == "fortune" ? "1" : "0");
    SettingsStore::set("KVOR", "date", "Birth", "1970-01-01");
    auto w = std::make_unique<FrmYunshi>(scriptedSeam(), theSettings);
    w->findChild<QLineEdit*>("Text4")->setText("1997-05-19");
    FrmYunshi* fortune = w.get();
    return {{}, std::move(w), "Option2", "Option1", Qt::Key_Right, [fortune] {
              return QStringLiteral("%1 %2").arg(fortune->buyerType()).arg(fortune->findChild<QLineEdit*>("Text2")->text());
            }};
  }
  // The prize rules store the count of numbers a level asks for as it is chosen.
  auto w = std::make_unique<FrmPrize>(kProfile, true, scriptedSeam(), theSettings);
  w->findChild<QTabWidget*>("tbsOptions")->setCurrentIndex(2);
  return {{}, std::move(w), "Option4_2", "Option3_2", Qt::Key_Down, [] {
            return SettingsStore::get(AppSettings::prizeRulesApp(kProfile), "prizep3", "0", QStringLiteral("<none>"));
          }};
}

// The window of `name`, shown and made active (the test waits for it).
ChoiceWindow openChoiceWindow(const QString& name) {
  ChoiceWindow w = makeChoiceWindow(name);
  w.window->show();
  w.window->activateWindow();
  return w;
}

}  // namespace

class ChoiceOptionTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { setApplicationNames(); }

  // An option of a choice that acts when clicked does what the click does however it is chosen:
  // by the mouse, by the arrow key that moves along the choice, by the press or the toggle an
  // assistive tool (a screen reader, switch access, voice control) runs, and by a pointer tool's
  // click at the middle of the box the accessibility bus reports for it.
  void aChoiceActsAsItsClickDoes_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("done");
    const std::pair<const char*, const char*> windows[] = {{"fortune", "2 208970"}, {"prize rules", "4"}};
    for (const auto& [window, done] : windows)
      for (const QString& how : {QStringLiteral("click"), QStringLiteral("click at the accessible centre"), QStringLiteral("arrow key"),
                                 QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()})
        QTest::addRow("%s, %s", window, qPrintable(how)) << window << how << done;
  }
  void aChoiceActsAsItsClickDoes() {
    QFETCH(QString, window);
    QFETCH(QString, how);
    QFETCH(QString, done);
    TestEnv env;
    ScriptedPrompter prompter;
    const ChoiceWindow w = openChoiceWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    auto* option = w.window->findChild<QRadioButton*>(w.option);
    auto* from = w.window->findChild<QRadioButton*>(w.from);
    QVERIFY(option && from && from->isChecked());
    const QString before = w.done();
    QVERIFY(before != done);

    if (how == "click") {
      QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    } else if (how == "click at the accessible centre") {
      QCOMPARE(clickAccessibleCentre(option), option);
    } else if (how == "arrow key") {
      from->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(from, w.key);
      QVERIFY(option->hasFocus());
    } else {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(option);
      QVERIFY(accessible && accessible->actionInterface());
      QVERIFY2(accessible->actionInterface()->actionNames().contains(how),
               qPrintable(accessible->actionInterface()->actionNames().join(", ")));
      accessible->actionInterface()->doAction(how);
    }
    // Chosen alone, and done at once.
    QVERIFY(option->isChecked() && !from->isChecked());
    QCOMPARE(w.done(), done);
    // Chosen again, it stays chosen.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(option); accessible->actionInterface())
      accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(option->isChecked());
    QCOMPARE(w.done(), done);
    QVERIFY(prompter.shown().isEmpty());
  }

  // Tab and Shift+Tab into a choice land on its chosen option, as into a group of radio buttons:
  // a keyboard user meets what is chosen, and the arrows move on from it. The option is checked
  // as the window opened, or chosen as an assistive tool chooses it (no focus); a press on another
  // option let go off it (no click) leaves the choice as it was. Tab comes from the side where it
  // would meet another option first.
  void tabIntoAChoiceLandsOnTheChosenOption_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("pressed");  // another option pressed and let go off it before
    const std::pair<const char*, const char*> windows[] = {{"fortune", "Option2"}, {"prize rules", "Option3_2"}};
    for (const auto& [window, chosen] : windows) {
      QTest::addRow("%s, Tab", window) << window << chosen << false << false;
      QTest::addRow("%s, Shift+Tab", window) << window << chosen << true << false;
      QTest::addRow("%s, Tab after a press let go off another option", window) << window << chosen << false << true;
    }
    // The filter window's plain choices: 保留/排除, 逻辑和/逻辑或 (the first checked as it opens)
    // and the query modes (范围查询, the last, checked as it opens).
    const std::pair<const char*, const char*> pairs[] = {{"保留/排除", "Option1"}, {"逻辑和/逻辑或", "Option37"}};
    for (const auto& [choice, name] : pairs) {
      const QString first = QStringLiteral("%1_0").arg(name), second = QStringLiteral("%1_1").arg(name);
      QTest::addRow("%s, as opened, Shift+Tab", choice) << "filter" << first << true << false;
      QTest::addRow("%s, after a toggle, Tab", choice) << "filter" << second << false << false;
      QTest::addRow("%s, Tab after a press let go off another option", choice) << "filter" << first << false << true;
    }
    QTest::addRow("query modes, as opened, Tab") << "filter" << "Option22" << false << false;
    QTest::addRow("query modes, after a toggle, Tab") << "filter" << "Option36" << false << false;
    QTest::addRow("query modes, after a toggle, Shift+Tab") << "filter" << "Option36" << true << false;
    QTest::addRow("query modes, Shift+Tab after a press let go off another option") << "filter" << "Option22" << true << true;
  }
  void tabIntoAChoiceLandsOnTheChosenOption() {
    QFETCH(QString, window);
    QFETCH(QString, chosen);
    QFETCH(bool, backward);
    QFETCH(bool, pressed);
    TestEnv env;
    ScriptedPrompter prompter;
    const ChoiceWindow w = openChoiceWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    auto* option = w.window->findChild<QRadioButton*>(chosen);
    QVERIFY(option);
    if (!option->isChecked())
      QAccessible::queryAccessibleInterface(option)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(option->isChecked());
    QList<QWidget*> choice;
    for (QRadioButton* o : option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) choice << o;
    QVERIFY(choice.size() >= 2);
    if (pressed) {
      QWidget* const other = choice.first() != option ? choice.first() : choice.last();
      QTest::mousePress(other, Qt::LeftButton, {}, other->rect().center());
      QTest::mouseRelease(other, Qt::LeftButton, {}, QPoint(-4, -4));
      QVERIFY(other->hasFocus() && option->isChecked());
    }
    auto* outside = w.window->findChild<QPushButton*>();
    QVERIFY(outside);
    QWidget* const landed = tabbedInto(outside, choice, backward);
    QCOMPARE(landed ? landed->objectName() : QStringLiteral("nothing"), chosen);
    QVERIFY(prompter.shown().isEmpty());
  }

  // A choice that shows none of its options checked (a stored value out of its range) is still
  // reached by Tab and Shift+Tab, so that a keyboard user can make it.
  void aChoiceWithNoOptionCheckedKeepsItsTabStop_data() {
    QTest::addColumn<bool>("backward");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
  }
  void aChoiceWithNoOptionCheckedKeepsItsTabStop() {
    QFETCH(bool, backward);
    TestEnv env;
    ScriptedPrompter prompter;
    const ChoiceWindow w = openChoiceWindow(QStringLiteral("fortune of no type"));
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QList<QWidget*> choice;
    for (QRadioButton* o : w.window->findChild<QWidget*>("Frame1")->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
      QVERIFY(!o->isChecked());
      choice << o;
    }
    QCOMPARE(choice.size(), 4);
    // Focus that passed through the choice before leaves it reachable too.
    choice[1]->setFocus(Qt::MouseFocusReason);
    QWidget* const landed = tabbedInto(w.window->findChild<QPushButton*>(), choice, backward);
    QVERIFY2(landed, "Tab passed the choice by");
    QVERIFY(prompter.shown().isEmpty());
  }

  // The rank of a prize level is the rank list's current entry: the arrow keys move on from the
  // rank stored, and an assistive tool's action on an entry of the list chooses it (stored as
  // a choice by the mouse is), so that Return after it keeps that rank. In the open list a click on
  // an entry, or the keys and Return, choose that entry; Escape keeps the rank stored.
  void aRankIsChosenFromTheStoredOne_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("rank");
    QTest::addColumn<QString>("stored");
    const QString none = QStringLiteral("<none>");
    QTest::newRow("Down") << "Down" << "2等" << "2等";
    QTest::newRow("Up") << "Up" << "特等" << "特等";
    QTest::newRow("the entry's toggle") << QAccessibleActionInterface::toggleAction() << "3等" << "3等";
    QTest::newRow("the entry's toggle in the open list") << "open, " + QAccessibleActionInterface::toggleAction() << "3等"
                                                         << "3等";
    QTest::newRow("a click on an entry of the open list") << "open, click 3等" << "3等" << "3等";
    QTest::newRow("a click on an entry of the open list, a level's default") << "open, click 6等" << "6等" << "6等";
    QTest::newRow("Down, Down, Return in the open list") << "open, Down, Down, Return" << "3等" << "3等";
    QTest::newRow("Alt+Down, keys, Return") << "Alt+Down, Down, Down, Up, Return" << "2等" << "2等";
    QTest::newRow("Escape in the open list") << "open, Down, Down, Escape" << "1等" << none;
    QTest::newRow("Down on the closed list, then Down, Return in the open list") << "Down, open, Down, Return" << "3等"
                                                                                 << "3等";
    QTest::newRow("Escape with the pointer on an entry, then Alt+Down, Return")
        << "open, point 3等, Escape, Alt+Down, Return" << "1等" << "1等";
    QTest::newRow("Down, then the old entry's toggle") << "Down, " + QAccessibleActionInterface::toggleAction() << "1等"
                                                       << "1等";
    QTest::newRow("the toggle of the entry the pointer left for Escape")
        << "open, point 3等, Escape, " + QAccessibleActionInterface::toggleAction() << "3等" << "3等";
  }
  void aRankIsChosenFromTheStoredOne() {
    QFETCH(QString, how);
    QFETCH(QString, rank);
    QFETCH(QString, stored);
    TestEnv env;
    ScriptedPrompter prompter;
    FrmPrize w(kProfile, true, prompter, theSettings);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* list = w.findChild<QComboBox*>("Combo1_0");
    QVERIFY(list);
    QCOMPARE(list->currentText(), QStringLiteral("1等"));  // the first level's rank as a fresh profile has it
    list->setFocus(Qt::TabFocusReason);
    // The steps before an entry's toggle, or all of them.
    const QString toggle = QAccessibleActionInterface::toggleAction();
    const QString played = how == toggle ? QString() : how.endsWith(toggle) ? how.chopped(toggle.size() + 2) : how;
    QString why;
    if (!played.isEmpty()) QVERIFY2(playOnList(list, played, &why), qPrintable(why));
    if (how != played) {
      QAccessibleInterface* entries = QAccessible::queryAccessibleInterface(list)->child(0);
      QVERIFY(entries);
      QAccessibleInterface* entry = nullptr;
      for (int i = 0; i < entries->childCount() && !entry; ++i)
        if (QAccessibleInterface* e = entries->child(i); e && e->text(QAccessible::Name) == rank) entry = e;
      QVERIFY(entry && entry->actionInterface());
      entry->actionInterface()->doAction(toggle);
    }
    QTRY_VERIFY(!list->view()->isVisible());
    QCOMPARE(list->currentText(), rank);
    QCOMPARE(SettingsStore::get(AppSettings::prizeRulesApp(kProfile), "Prizerank", "1", QStringLiteral("<none>")), stored);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(list->currentText(), rank);
    QCOMPARE(SettingsStore::get(AppSettings::prizeRulesApp(kProfile), "Prizerank", "1", QStringLiteral("<none>")), stored);
    QVERIFY(prompter.shown().isEmpty());
  }
};

QTEST_MAIN(ChoiceOptionTest)
#include "choice_option_uitest.moc"
