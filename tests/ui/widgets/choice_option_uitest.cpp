#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/AppSettings.h"
#include "store/SettingsStore.h"
#include "support/PointerClick.h"
#include "support/ScriptedPrompter.h"
#include "support/TabWalk.h"
#include "support/TestEnv.h"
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
  std::unique_ptr<QWidget> window;
  QString option, from;
  Qt::Key key;
  std::function<QString()> done;
};

ChoiceWindow makeChoiceWindow(const QString& name) {
  if (name == "fortune") {
    // The buyer type draws the fortune of the day given.
    SettingsStore::set("KVOR", "Select", "Option", "1");
    SettingsStore::set("KVOR", "date", "Birth", "1970-01-01");
    auto w = std::make_unique<FrmYunshi>(scriptedSeam(), theSettings);
    w->findChild<QLineEdit*>("Text4")->setText("1997-05-19");
    FrmYunshi* fortune = w.get();
    return {std::move(w), "Option2", "Option1", Qt::Key_Right, [fortune] {
              return QStringLiteral("%1 %2").arg(fortune->buyerType()).arg(fortune->findChild<QLineEdit*>("Text2")->text());
            }};
  }
  // The prize rules store the count of numbers a level asks for as it is chosen.
  auto w = std::make_unique<FrmPrize>(kProfile, true, scriptedSeam(), theSettings);
  w->findChild<QTabWidget*>("tbsOptions")->setCurrentIndex(2);
  return {std::move(w), "Option4_2", "Option3_2", Qt::Key_Down, [] {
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
  // a keyboard user meets what is chosen, and the arrows move on from it. The option is chosen
  // as an assistive tool chooses it (no focus), in the middle of the choice; a press on another
  // option let go off it (no click) leaves the choice as it was.
  void tabIntoAChoiceLandsOnTheChosenOption_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("pressed");  // the first option pressed and let go off it before
    const std::pair<const char*, const char*> windows[] = {{"fortune", "Option2"}, {"prize rules", "Option3_2"}};
    for (const auto& [window, chosen] : windows) {
      QTest::addRow("%s, Tab", window) << window << chosen << false << false;
      QTest::addRow("%s, Shift+Tab", window) << window << chosen << true << false;
      QTest::addRow("%s, Tab after a press let go off another option", window) << window << chosen << false << true;
    }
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
    QVERIFY(choice.size() == 4 && choice.first() != option && choice.last() != option);
    if (pressed) {
      QWidget* const other = choice.first();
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
};

QTEST_MAIN(ChoiceOptionTest)
#include "choice_option_uitest.moc"
