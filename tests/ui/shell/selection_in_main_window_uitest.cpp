#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <functional>
#include <memory>

#include "store/Schemas.h"
#include "app/Session.h"
#include "store/SettingsStore.h"
#include "ui/widgets/NamePicker.h"
#include "ui/selection/ControlBinder.h"
#include "ui/selection/SelectionPanel.h"
#include "ui/selection/NumberButton.h"
#include "ui/selection/ShareLabel.h"
#include "ui/selection/RangeDialog.h"
#include "app/selection/SelectionController.h"
#include "ui/selection/SelectionTemplateWindow.h"
#include "ui/shell/Form1.h"
#include "app/shell/ProfileStore.h"
#include "ui/shell/StartUp.h"
#include "app/selection/ListingCommand.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/UiHelpers.h"
#include "MainWindowTest.h"

using namespace velmora;

namespace {

using test::topLevel;
using test::whenShown;

bool hasColour(QWidget* w, const QColor& colour) {
  const QImage img = w->grab().toImage();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == colour) return true;
  return false;
}

}  // namespace

// The number selection and the drawing simulation in the real main window, driven through its
// own buttons, menus, toolbar and popup.
class SelectionInMainWindowUiTest : public test::MainWindowTest {
  Q_OBJECT

  QString text(const QString& label) { return get<QLabel>(label)->text(); }
  void click(int n, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), button);
  }
  // A right click on number n, then "胆-选择/取消" from the popup.
  void bankerByPopup(int n) {
    bankerFromPopup([this, n] { click(n, Qt::RightButton); });
  }
  // "胆-选择/取消" from the banker popup that `open` brings up.
  void bankerFromPopup(const std::function<void()>& open) {
    bool shown = false, enabled = false;
    const auto hook = whenShown<QMenu>([&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      shown = menu->objectName() == QLatin1String("mnuDt");
      QAction* dan = menu->findChild<QAction*>("mnuDan");
      if (!dan) dan = menu->actions().value(0);
      enabled = dan && dan->isEnabled();
      if (!enabled) {
        menu->close();
        return;
      }
      menu->setActiveAction(dan);
      // Choosing the item as the player does: the popup closes and runs it.
      QTest::keyClick(menu, Qt::Key_Return);
    });
    open();
    QVERIFY(shown);
    QVERIFY(enabled);
  }
  NumberButton* number(int n) { return get<NumberButton>(QStringLiteral("Command1_%1").arg(n)); }
  QAccessibleInterface* accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
  void openMenu(const char* name) { QMetaObject::invokeMethod(get<QMenu>(name), "aboutToShow"); }
  // Sees the listing requests on their way to the main window's listing commands.
  void takeListings(std::function<void(const ListingRequest&)> take) {
    ListingCommand* listings = &form_->listings();
    form_->selection().listing().setHandler(listings, [take, listings](const ListingRequest& r) {
      take(r);
      listings->list(r);
    });
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(openMainWindow());
    form_->selection().simulation().seedRandom(5);
    // The listings are written as usual; no filter window opens over these tests.
    form_->setFilterLauncher([](const filter::FilterMode&, std::optional<filter::CombinationTable>, QWidget*) {});
  }

  void cleanup() { closeMainWindow(); }


  void numberButtonsAndTheBankerPopup() {
    test::ScriptedPrompter prompts;
    QVERIFY(!get<QAction>("Toolbar1_sta")->isEnabled());
    for (int n = 1; n <= 6; ++n) click(n);
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2 3 4 5 6"));
    QCOMPARE(text("Label5"), QStringLiteral("6"));
    QCOMPARE(text("StatusBar1_Panel3"), QStringLiteral("6号，共计复选：6注,合计：12元"));
    QVERIFY(get<QPushButton>("Command1_4")->isChecked());
    QVERIFY(get<QPushButton>("ComSta")->isEnabled());
    QVERIFY(get<QAction>("meuSta")->isEnabled());
    QVERIFY(get<QAction>("Toolbar1_sta")->isEnabled());
    QVERIFY(get<QPushButton>("Command42")->isEnabled());

    // A banker through the popup: the drag count follows (one banker: four drag balls).
    bankerByPopup(9);
    QCOMPARE(text("Label8"), QStringLiteral(" 9"));
    QCOMPARE(text("Label19"), QStringLiteral("1"));
    QCOMPARE(text("StatusBar1_Panel3"), QStringLiteral("1胆6拖，共计胆拖：15注,合计：30元"));
    QVERIFY(get<QAction>("mnuDtuo_4")->isChecked());
    QVERIFY(get<QLabel>("Label2_3")->isVisible());
    QVERIFY(!get<QLabel>("Label2_4")->isVisible());
    QVERIFY(!get<QPushButton>("Command1_9")->isChecked());

    // A chosen number made a banker leaves the chosen list and its button is released.
    bankerByPopup(3);
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2 4 5 6"));
    QCOMPARE(text("Label8"), QStringLiteral(" 9 3"));
    QVERIFY(!get<QPushButton>("Command1_3")->isChecked());
    // A left click on a banker makes it a chosen number again, at the end of the list.
    click(9);
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2 4 5 6 9"));
    QCOMPARE(text("Label8"), QStringLiteral(" 3"));
    QVERIFY(get<QPushButton>("Command1_9")->isChecked());

    // Invert and clear.
    QTest::mouseClick(get<QPushButton>("Command42"), Qt::LeftButton);
    QCOMPARE(get<QLabel>("Label5")->text().toInt(), session().intBitnum() - 6 - 1);
    QVERIFY(!get<QPushButton>("Command1_1")->isChecked());
    QVERIFY(get<QPushButton>("Command1_7")->isChecked());
    QTest::mouseClick(get<QPushButton>("Command45"), Qt::LeftButton);
    QCOMPARE(text("Label100"), QString());
    QCOMPARE(text("Label8"), QString());
    QCOMPARE(text("StatusBar1_Panel3"), QString());
    QVERIFY(!get<QAction>("Toolbar1_sta")->isEnabled());
    QVERIFY(prompts.allAnswered());
  }

  // 反选 is offered while something is chosen, whichever command chose or cleared it.
  void invertFollowsTheSelection() {
    test::ScriptedPrompter prompts;
    auto* invert = get<QPushButton>("Command42");
    QVERIFY(!invert->isEnabled());
    QTest::mouseClick(get<QPushButton>("Command41"), Qt::LeftButton);
    QVERIFY(invert->isEnabled());
    QTest::mouseClick(get<QPushButton>("Command45"), Qt::LeftButton);
    QVERIFY(!invert->isEnabled());
    click(4);
    QVERIFY(invert->isEnabled());
    click(4);
    QVERIFY(!invert->isEnabled());
    bankerByPopup(5);
    QVERIFY(invert->isEnabled());
    bankerByPopup(5);
    QVERIFY(!invert->isEnabled());
    QVERIFY(prompts.allAnswered());
  }

  // Every state the selection and the simulation decide is shown by a control of the main window:
  // a state no control shows would change nothing the player sees.
  void everyDecidedStateReachesAControl() {
    test::ScriptedPrompter prompts;
    for (int n = 1; n <= 8; ++n) click(n);
    bankerByPopup(9);
    form_->selection().simulation().modeMenuOpened();
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    for (int i = 0; i < 5; ++i) form_->selection().simulation().tick();
    QTest::mouseClick(get<QPushButton>("ComSpd"), Qt::LeftButton);
    form_->selection().simulation().setStability(3);
    const ControlBinder& binder = form_->selectionPanel().binder();
    int decided = 0, unshown = 0;
    form_->selection().ui().view.forEach([&](const ControlState& s) {
      if (!(s.hasEnabled || s.hasVisible || s.hasChecked || s.hasText || s.hasToolTip)) return;
      ++decided;
      if (!binder.bound(s)) ++unshown;
    });
    QVERIFY(decided > 100);
    QCOMPARE(unshown, 0);
    QVERIFY(prompts.allAnswered());
  }

  // Chosen numbers, bankers and the other numbers look different at a glance, while the button
  // of a chosen number stays the only pressed one.
  void chosenNumbersAndBankersHaveTheirOwnFace() {
    test::ScriptedPrompter prompts;
    for (int n : {1, 2, 3}) click(n);
    bankerByPopup(9);
    bankerByPopup(3);  // a chosen number made a banker
    struct Expected {
      int n;
      bool pressed, solidFace, bankerFrame;
    };
    const Expected cases[] = {{1, true, true, false}, {2, true, true, false}, {3, false, false, true},
                              {9, false, false, true}, {4, false, false, false}, {28, false, false, false}};
    for (const Expected& e : cases) {
      const QByteArray what = QByteArray::number(e.n);
      QCOMPARE_EQ(number(e.n)->isChecked(), e.pressed);
      QVERIFY2(hasColour(number(e.n), NumberButton::chosenFace()) == e.solidFace, what);
      QVERIFY2(hasColour(number(e.n), NumberButton::bankerMark()) == e.bankerFrame, what);
    }
    // A left click on a banker makes it a chosen number: its frame goes, the solid face comes.
    click(9);
    QVERIFY(hasColour(number(9), NumberButton::chosenFace()));
    QVERIFY(!hasColour(number(9), NumberButton::bankerMark()));
    // Clear: every face plain again.
    QTest::mouseClick(get<QPushButton>("Command45"), Qt::LeftButton);
    for (int n : {1, 3, 9}) {
      QVERIFY(!hasColour(number(n), NumberButton::chosenFace()));
      QVERIFY(!hasColour(number(n), NumberButton::bankerMark()));
    }
    QVERIFY(prompts.allAnswered());
  }

  // An accessibility tool's press or toggle of a number button is a left click: the lists, the
  // counts and the ticket text follow. Its banker action is the popup's item.
  void accessibleActionsOfTheNumberButtonsRunTheirCommands_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("press") << QAccessibleActionInterface::pressAction();
    QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction();
  }
  void accessibleActionsOfTheNumberButtonsRunTheirCommands() {
    QFETCH(QString, action);
    test::ScriptedPrompter prompts;
    for (int n = 1; n <= 5; ++n) click(n);
    QAccessibleInterface* six = accessible(number(6));
    QVERIFY(six && six->actionInterface());
    QCOMPARE(six->role(), QAccessible::CheckBox);
    QCOMPARE(six->text(QAccessible::Name), QStringLiteral("6"));
    QVERIFY(six->actionInterface()->actionNames().contains(action));
    six->actionInterface()->doAction(action);
    QVERIFY(number(6)->isChecked());
    QVERIFY(six->state().checked);
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2 3 4 5 6"));
    QCOMPARE(text("Label5"), QStringLiteral("6"));
    QCOMPARE(text("StatusBar1_Panel3"), QStringLiteral("6号，共计复选：6注,合计：12元"));
    QVERIFY(get<QPushButton>("ComSta")->isEnabled());
    six->actionInterface()->doAction(action);
    QVERIFY(!number(6)->isChecked());
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2 3 4 5"));
    QVERIFY(!get<QPushButton>("ComSta")->isEnabled());

    // The banker action, on a chosen number and back.
    QAccessibleInterface* two = accessible(number(2));
    QVERIFY(two->actionInterface()->actionNames().contains(NumberButton::bankerAction()));
    two->actionInterface()->doAction(NumberButton::bankerAction());
    QCOMPARE(text("Label100"), QStringLiteral(" 1 3 4 5"));
    QCOMPARE(text("Label8"), QStringLiteral(" 2"));
    QVERIFY(!number(2)->isChecked());
    QVERIFY(number(2)->isBanker());
    QCOMPARE(two->text(QAccessible::Description), QStringLiteral("胆码"));
    two->actionInterface()->doAction(NumberButton::bankerAction());
    QCOMPARE(text("Label8"), QString());
    QVERIFY(!number(2)->isBanker());

    // A number outside the game offers nothing and does nothing.
    QAccessibleInterface* outside = accessible(number(29));
    QVERIFY(outside->actionInterface()->actionNames().isEmpty());
    outside->actionInterface()->doAction(action);
    outside->actionInterface()->doAction(NumberButton::bankerAction());
    QVERIFY(!number(29)->isChecked());
    QCOMPARE(text("Label100"), QStringLiteral(" 1 3 4 5"));
    QCOMPARE(text("Label8"), QString());
    QVERIFY(prompts.allAnswered());
  }

  // The keyboard reaches the whole selection: Space on a focused number is a left click, the menu
  // key or Shift+F10 opens its banker popup.
  void numberButtonsByKeyboard() {
    test::ScriptedPrompter prompts;
    number(7)->setFocus();
    QTest::keyClick(number(7), Qt::Key_Space);
    QCOMPARE(text("Label100"), QStringLiteral(" 7"));
    bankerFromPopup([this] { QTest::keyClick(number(7), Qt::Key_Menu); });
    QCOMPARE(text("Label100"), QString());
    QCOMPARE(text("Label8"), QStringLiteral(" 7"));
    number(8)->setFocus();
    bankerFromPopup([this] { QTest::keyClick(number(8), Qt::Key_F10, Qt::ShiftModifier); });
    QCOMPARE(text("Label8"), QStringLiteral(" 7 8"));
    QCOMPARE(text("Label19"), QStringLiteral("2"));
    QVERIFY(prompts.allAnswered());
  }

  // The menu key opens the banker popup with its item active: the first Return runs it. A screen
  // reader hears a banker in its name and as checked, also when it skips descriptions.
  void theMenuKeyAndReturnToggleTheBanker() {
    test::ScriptedPrompter prompts;
    number(3)->setFocus();
    bool active = false;
    {
      const auto hook = whenShown<QMenu>([&active] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        active = menu->activeAction() != nullptr;
        QTest::keyClick(menu, Qt::Key_Return);
        if (menu->isVisible()) menu->close();  // the Return ran nothing
      });
      QTest::keyClick(number(3), Qt::Key_Menu);
    }
    QVERIFY(active);
    QVERIFY(number(3)->isBanker());
    QCOMPARE(text("Label8"), QStringLiteral(" 3"));
    QAccessibleInterface* three = accessible(number(3));
    QCOMPARE(three->text(QAccessible::Name), QStringLiteral("3 胆码"));
    QVERIFY(three->state().checked);
    click(3);  // a chosen number again
    QCOMPARE(three->text(QAccessible::Name), QStringLiteral("3"));
    QVERIFY(three->state().checked);
    QCOMPARE(three->text(QAccessible::Description), QStringLiteral("拖码"));
    click(3);
    QVERIFY(!three->state().checked);
    QVERIFY(prompts.allAnswered());
  }

  // Under every bar its number stays, centred and close; its share, however long, shows without a
  // cut digit, whole in the tooltip, and as it shows to an accessibility tool; every share in one
  // size, "14.29%" as "0%".
  void barsKeepTheirNumbersAndShowTheirSharesWhole() {
    test::ScriptedPrompter prompts;
    for (int n = 1; n <= 7; ++n) click(n);
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    QTRY_VERIFY(text("Label11").toInt() >= 30);
    get<QAction>("Toolbar1_sup")->trigger();
    // Seven numbers for five balls: shares such as 14.2857142857143, longer than a column is wide.
    bool someLong = false;
    for (int n = 1; n <= 30; ++n) {
      const QByteArray what = QByteArray::number(n);
      auto* bar = get<QWidget>(QStringLiteral("Picture2_%1").arg(n));
      auto* caption = get<FitLabel>(QStringLiteral("barCaption_%1").arg(n));
      auto* share = get<ShareLabel>(QStringLiteral("Label6_%1").arg(n));
      QCOMPARE(caption->text(), QString::number(n));
      QVERIFY2(caption->isVisible(), what);
      // Centred under the bar, with the text centred in it, and right below it.
      QVERIFY2(std::abs(caption->geometry().center().x() - bar->geometry().center().x()) <= 1, what);
      QVERIFY2(caption->alignment() & Qt::AlignHCenter, what);
      QVERIFY2(QFontMetrics(caption->shownFont()).horizontalAdvance(caption->text()) <= caption->contentsRect().width(), what);
      const int gap = caption->geometry().top() - bar->geometry().bottom() - 1;
      QVERIFY2(gap >= 0 && gap <= 2, qPrintable(QStringLiteral("%1: gap %2").arg(n).arg(gap)));
      QVERIFY2(caption->geometry().height() <= caption->fontMetrics().height() + 4, what);
      if (n > 7) continue;
      const QString full = share->text();
      QVERIFY2(!full.isEmpty(), what);
      const QString shown = share->shownText();
      QVERIFY2(QFontMetrics(share->shownFont()).horizontalAdvance(shown) <= share->contentsRect().width(), qPrintable(shown));
      someLong = someLong || shown != full + "%";
      // What is shown is the figure itself or the figure rounded, never a cut figure, with its unit.
      bool rounding = shown == full + "%";
      for (int decimals = 0; decimals <= 2; ++decimals) rounding = rounding || shown == ShareLabel::rounded(full, decimals) + "%";
      QVERIFY2(rounding, qPrintable(full + " / " + shown));
      QVERIFY2(share->toolTip().endsWith(full), what);
      QCOMPARE(accessible(share)->text(QAccessible::Description), shown);
      QCOMPARE(accessible(share)->text(QAccessible::Name), QStringLiteral("%1号概率").arg(n));
    }
    QVERIFY(someLong);
    const qreal size = get<ShareLabel>("Label6_1")->shownFont().pointSizeF();
    for (int n = 2; n <= 30; ++n) {
      auto* share = get<ShareLabel>(QStringLiteral("Label6_%1").arg(n));
      QVERIFY2(share->shownFont().pointSizeF() == size,
               qPrintable(QStringLiteral("\"%1\" in %2 pt, \"%3\" in %4 pt").arg(share->shownText()).arg(share->shownFont().pointSizeF())
                              .arg(get<ShareLabel>("Label6_1")->shownText()).arg(size)));
    }
    QVERIFY(prompts.allAnswered());
  }

  // With a banker, opening the mode menu resets the simulation for the banker count: the whole
  // display goes with it (the trace, the count, the bars, the shares, the balls and the
  // prediction), so that it never shows a count of draws beside an empty trace.
  void theModeMenuResetsTheWholeDisplay() {
    test::ScriptedPrompter prompts;
    for (int n = 1; n <= 8; ++n) click(n);
    bankerByPopup(9);
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    for (int i = 0; i < 40; ++i) form_->selection().simulation().tick();
    QTest::mouseClick(get<QPushButton>("ComSpd"), Qt::LeftButton);
    QCOMPARE(text("Label11"), QStringLiteral("40"));
    QVERIFY(!text("Label2_0").isEmpty());
    auto blank = [](QWidget* w) {
      const QImage image = w->grab().toImage();
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixelColor(x, y) != QColor(Qt::white)) return false;
      return true;
    };
    QVERIFY(!blank(get<QWidget>("Picture3")));
    QVERIFY(!blank(get<QWidget>("Picture2_1")));

    openMenu("mnuSl");
    QCoreApplication::processEvents();
    QVERIFY(blank(get<QWidget>("Picture3")));
    QCOMPARE(text("Label11"), QStringLiteral("0"));
    for (int n = 1; n <= 8; ++n) {
      QVERIFY2(blank(get<QWidget>(QStringLiteral("Picture2_%1").arg(n))), qPrintable(QString::number(n)));
      QCOMPARE(get<ShareLabel>(QStringLiteral("Label6_%1").arg(n))->shownText(), QStringLiteral("0%"));
    }
    for (int i = 0; i < 15; ++i) {
      QCOMPARE(text(QStringLiteral("Label1_%1").arg(i)), QString());
      QCOMPARE(text(QStringLiteral("Label2_%1").arg(i)), QString());
    }
    QVERIFY(prompts.allAnswered());
  }

  void sharesRoundWithoutCutDigits_data() {
    QTest::addColumn<QString>("share");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two decimals") << "14.3846153846154" << 2 << "14.38";
    QTest::newRow("rounded up") << "14.2857142857143" << 2 << "14.29";
    QTest::newRow("one decimal") << "33.3333333333333" << 1 << "33.3";
    QTest::newRow("no trailing zero") << "12.5" << 2 << "12.5";
    QTest::newRow("carries into the whole part") << "19.996" << 2 << "20";
    QTest::newRow("whole") << "14.6" << 0 << "15";
    QTest::newRow("zero") << "0" << 2 << "0";
    QTest::newRow("tiny") << "0.0001" << 2 << "0";
    QTest::newRow("not a number") << "" << 2 << "";
  }
  void sharesRoundWithoutCutDigits() {
    QFETCH(QString, share);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    QCOMPARE(ShareLabel::rounded(share, decimals), shown);
  }

  // A change of the pool size clears what the simulation drew, the red line of the menu start too.
  void poolSizeChangeClearsTheRedLine() {
    test::ScriptedPrompter prompts;
    for (int n = 1; n <= 8; ++n) click(n);
    get<QAction>("meuSta")->trigger();
    QVERIFY(get<QWidget>("redLine")->isVisible());
    get<QAction>("meuSup")->trigger();
    get<QAction>("meuS_12")->trigger();
    QCOMPARE(session().intBitnum(), 22);
    QVERIFY(!get<QWidget>("redLine")->isVisible());
    QVERIFY(!hasColour(get<QWidget>("Picture3"), QColor(0, 0, 0)));
    // The next menu start draws it again.
    get<QAction>("meuSta")->trigger();
    QVERIFY(get<QWidget>("redLine")->isVisible());
    QVERIFY(prompts.allAnswered());
  }

  // The red line of the menu start is drawn inside the trace chart's box, never between the
  // window's other controls.
  void theRedLineStaysInsideTheTraceBox() {
    test::ScriptedPrompter prompts;
    for (int n = 1; n <= 8; ++n) click(n);
    QCoreApplication::processEvents();
    QWidget* trace = get<QWidget>("Picture3");
    const QRect box(trace->mapTo(form_.get(), QPoint(0, 0)), trace->size());
    // The red pixels outside the box (the chosen numbers' list is red) before and after the start.
    auto redOutside = [&] {
      const QImage shot = form_->grab().toImage();
      QList<QPoint> red;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
          if (!box.contains(x, y) && shot.pixelColor(x, y) == QColor(255, 0, 0)) red << QPoint(x, y);
      return red;
    };
    const QList<QPoint> before = redOutside();
    get<QAction>("meuSta")->trigger();
    get<QAction>("meuSup")->trigger();
    QVERIFY(get<QWidget>("redLine")->isVisible());
    QVERIFY(hasColour(trace, QColor(255, 0, 0)));
    const QList<QPoint> after = redOutside();
    QVERIFY2(after == before, qPrintable(QStringLiteral("%1 red pixels outside the box, %2 before")
                                             .arg(after.size())
                                             .arg(before.size())));
    QVERIFY(prompts.allAnswered());
  }

  // The trace fills its box: across as the draws go on, and up and down over the band of the
  // numbers drawn (here 1 to 8 of 28).
  void simulationTraceFillsItsBox() {
    test::ScriptedPrompter prompts;
    for (int n = 1; n <= 8; ++n) click(n);
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    QTRY_VERIFY(text("Label11").toInt() >= 140);
    get<QAction>("Toolbar1_sup")->trigger();
    QWidget* trace = get<QWidget>("Picture3");
    const QImage image = trace->grab().toImage();
    QRect inked;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) != QColor(Qt::white)) inked |= QRect(x, y, 1, 1);
    QVERIFY2(inked.width() >= image.width() * 6 / 10, qPrintable(QStringLiteral("%1 of %2").arg(inked.width()).arg(image.width())));
    QVERIFY2(inked.height() >= image.height() * 8 / 10, qPrintable(QStringLiteral("%1 of %2").arg(inked.height()).arg(image.height())));
    QVERIFY(inked.left() <= image.width() / 20);
  }

  void simulationRunsAndShowsItsPictures() {
    test::ScriptedPrompter prompts;
    for (int n = 1; n <= 8; ++n) click(n);
    const int width = form_->width();
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    QVERIFY(get<QTimer>("Timer1")->isActive());
    QVERIFY(get<QAction>("Toolbar1_sup")->isEnabled());
    QVERIFY(get<QAction>("Toolbar1_rst")->isEnabled());
    QVERIFY(!get<QAction>("Toolbar1_sta")->isEnabled());
    QTRY_VERIFY(text("Label11").toInt() >= 30);

    for (int i = 0; i < 5; ++i) {
      QVERIFY(!text(QStringLiteral("Label1_%1").arg(i)).isEmpty());
      QVERIFY(!text(QStringLiteral("Label2_%1").arg(i)).isEmpty());
    }
    QVERIFY(!get<QLabel>("Label1_5")->isVisible());
    QVERIFY(get<QLabel>("Label7")->isVisible());
    QVERIFY(get<QLabel>("Label118")->isVisible());
    // Shares with fifteen digits do not widen the window.
    QVERIFY(!text("Label6_1").isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(form_->width() <= width);
    QVERIFY(get<QLabel>("Label6_2")->toolTip().startsWith(QStringLiteral("02的概率:")));

    // The bars and the trace chart are painted.
    bool someBar = false;
    for (int n = 1; n <= 8; ++n) someBar = someBar || hasColour(get<QWidget>(QStringLiteral("Picture2_%1").arg(n)), QColor(0, 0, 255));
    QVERIFY(someBar);
    QVERIFY(!hasColour(get<QWidget>("Picture2_9"), QColor(0, 0, 255)));
    QVERIFY(hasColour(get<QWidget>("Picture3"), QColor(0, 0, 0)));  // slot 0 traces in black

    // Pause through the toolbar: runs once, offers "继续".
    get<QAction>("Toolbar1_sup")->trigger();
    QVERIFY(!get<QTimer>("Timer1")->isActive());
    // A tick that was already on its way draws nothing.
    const QString draws = text("Label11");
    const QString firstBall = text("Label1_0");
    form_->selection().simulation().tick();
    QCoreApplication::processEvents();
    QCOMPARE(text("Label11"), draws);
    QCOMPARE(text("Label1_0"), firstBall);
    QCOMPARE(get<QPushButton>("ComSta")->text(), QStringLiteral("继续(&G)"));
    QCOMPARE(get<QAction>("meuSta")->text(), QStringLiteral("继续(&G)"));
    QCOMPARE(get<QAction>("Toolbar1_sta")->toolTip(), QStringLiteral("继续摇奖分析"));
    // Its name says it too.
    QCOMPARE(test::accessibleNameOf(form_->findChild<QToolBar*>("Toolbar1")->widgetForAction(get<QAction>("Toolbar1_sta"))),
             QStringLiteral("继续摇奖分析"));
    QVERIFY(get<QAction>("Toolbar1_sta")->isEnabled());
    QVERIFY(!get<QAction>("Toolbar1_sup")->isEnabled());
    QVERIFY(!get<QPushButton>("ComSpd")->isEnabled());

    // Continue through the toolbar, reset through the menu: counting starts again.
    get<QAction>("Toolbar1_sta")->trigger();
    QVERIFY(get<QTimer>("Timer1")->isActive());
    get<QAction>("meuRst")->trigger();
    QVERIFY(get<QTimer>("Timer1")->isActive());
    QVERIFY(!get<QPushButton>("ComSta")->isEnabled());
    QCOMPARE(get<QPushButton>("ComSta")->text(), QStringLiteral("继续(&G)"));
    QTRY_VERIFY(text("Label11").toInt() >= 1 && text("Label11").toInt() < draws.toInt());

    // The menu start draws the red line and leaves the reset controls alone.
    get<QAction>("meuSup")->trigger();
    get<QAction>("meuSta")->trigger();
    QVERIFY(get<QTimer>("Timer1")->isActive());
    QVERIFY(get<QWidget>("redLine")->isVisible());
    QVERIFY(get<QPushButton>("ComRst")->isEnabled());
    QTest::mouseClick(get<QPushButton>("Command45"), Qt::LeftButton);
    QVERIFY(!get<QTimer>("Timer1")->isActive());

    // The draw count's strip hides the toolbar, its caption "次数" shows it again.
    QCOMPARE(text("Label10"), QStringLiteral("次数"));
    QWidget* strip = get<QWidget>("Picture4");
    QTest::mouseMove(strip, QPoint(strip->width() - 2, strip->height() / 2));
    QTRY_VERIFY(!get<QWidget>("Toolbar1")->isVisible());
    QTest::mouseMove(get<QWidget>("Label10"), QPoint(2, 2));
    QTRY_VERIFY(get<QWidget>("Toolbar1")->isVisible());
    QVERIFY(prompts.allAnswered());
  }

  void toolbarListingRunsTheListingOnce() {
    test::ScriptedPrompter prompts;
    int listings = 0;
    // The main window takes the listings: the listing of the selection follows the selection, the
    // listing of the simulation waits for a run.
    for (int n = 1; n <= 8; ++n) click(n);
    openMenu("mnuSl");
    QVERIFY(get<QAction>("mnuLst")->isEnabled());
    QVERIFY(!get<QAction>("meuAgarr")->isEnabled());
    ListingRequest last;
    takeListings([&](const ListingRequest& r) {
      ++listings;
      last = r;
    });

    get<QAction>("Toolbar1_sta")->trigger();
    QVERIFY(!get<QAction>("Toolbar1_fx")->isEnabled());
    get<QAction>("Toolbar1_sup")->trigger();
    QVERIFY(get<QAction>("Toolbar1_fx")->isEnabled());
    QVERIFY(get<QAction>("meuAgarr")->isEnabled());
    // Paused before the first draw: there is no prediction to list yet.
    prompts.expectMessage(QStringLiteral("摇奖还没有得出完整的预测号码"));
    get<QAction>("Toolbar1_fx")->trigger();
    QCOMPARE(listings, 1);
    QVERIFY(form_->selection().listing().lastFromSimulation());
    QVERIFY(last.fromSimulation);
    // Reset through the toolbar: the listing goes off again, the run restarts.
    get<QAction>("Toolbar1_rst")->trigger();
    QVERIFY(get<QTimer>("Timer1")->isActive());
    QVERIFY(!get<QAction>("meuAgarr")->isEnabled());
    QVERIFY(!get<QAction>("Toolbar1_fx")->isEnabled());
    get<QAction>("Toolbar1_sup")->trigger();
    // The listing of the selection hands over all chosen numbers, sorted.
    openMenu("mnuSl");
    QVERIFY(get<QAction>("mnuLst")->isEnabled());
    QVERIFY(!get<QAction>("mnuDtlst")->isEnabled());
    get<QAction>("mnuLst")->trigger();
    QCOMPARE(listings, 2);
    QCOMPARE(last.numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    QVERIFY(!last.fromSimulation);
    QVERIFY(!form_->selection().listing().lastFromSimulation());
    QVERIFY(prompts.allAnswered());
  }

  void stabilityItemsAndTheFinalQuestion() {
    test::ScriptedPrompter prompts;
    QVERIFY(get<QAction>("meuSpd1")->isEnabled());
    QVERIFY(get<QAction>("meuSpd8")->isChecked());
    get<QAction>("meuSpd1")->trigger();  // 50
    QVERIFY(get<QAction>("meuSpd1")->isChecked());
    QVERIFY(!get<QAction>("meuSpd8")->isChecked());
    QCOMPARE(SettingsStore::get(session().profileApp(), "Initial", "Wd", QString()), QStringLiteral("50"));
    QCOMPARE(form_->selection().sim().lngStopCount, 50);

    int listings = 0;
    takeListings([&listings](const ListingRequest&) { ++listings; });
    for (int n : {2, 5, 9, 13, 17, 21}) click(n);
    prompts.expectMessage(QStringLiteral("预测结果已经得出！是否现在就将结果排列组合出来，以便再观察参数和缩水过滤？"), MsgAnswer::Ok);
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(prompts.allAnswered(), 30000);
    QVERIFY(prompts.shown().last().startsWith(QStringLiteral("通告|")));
    QCOMPARE(listings, 1);
    QVERIFY(!get<QTimer>("Timer1")->isActive());
    QVERIFY(get<QPushButton>("ComSta")->isEnabled());
    QCOMPARE(get<QPushButton>("ComSta")->text(), QStringLiteral("继续(&G)"));
    QVERIFY(get<QPushButton>("ComRst")->isEnabled());
    QVERIFY(!get<QPushButton>("ComSpd")->isEnabled());
    QVERIFY(!get<QAction>("Toolbar1_sup")->isEnabled());
    QVERIFY(get<QAction>("Toolbar1_rst")->isEnabled());
    // The prediction stands in the slots, drawn from the chosen numbers only.
    for (int i = 0; i < 5; ++i) {
      const int n = text(QStringLiteral("Label2_%1").arg(i)).toInt();
      QVERIFY(QList<int>({2, 5, 9, 13, 17, 21}).contains(n));
    }
  }

  void multiTicketBatchOfThreeAsksOnceAndListsItsRows() {
    test::ScriptedPrompter prompts;
    get<QAction>("meuSpd1")->trigger();  // 50
    prompts.expectInput(QStringLiteral("请输入单词摇奖生成注数"), "3");
    get<QAction>("mnuMilt")->trigger();
    std::vector<std::vector<int>> rows;
    int listings = 0;
    takeListings([&](const ListingRequest& r) {
      ++listings;
      rows = r.multiTicketRows;
    });
    for (int n : {2, 5, 9, 13, 17, 21, 25}) click(n);
    prompts.expectMessage(QStringLiteral("预测结果已经得出"), MsgAnswer::Ok);
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(prompts.allAnswered(), 60000);
    QCOMPARE(form_->selection().sim().intMultiRun, 3);
    QCOMPARE(listings, 1);
    QCOMPARE(int(rows.size()), 3);
    for (const auto& row : rows) QCOMPARE(int(row.size()), 5);
    // Only the listing that follows the batch gets its rows.
    QVERIFY(form_->selection().simulation().takeMultiTicketRows().empty());
    // Exactly one question for the whole batch.
    QCOMPARE(prompts.shown().filter(QStringLiteral("预测结果已经得出")).size(), 1);
  }

  void modeMenuBallCountAndMultiTicket() {
    test::ScriptedPrompter prompts;
    for (int n : {9, 4, 1, 7, 2, 8, 5, 6}) click(n);
    openMenu("mnuSl");
    QVERIFY(get<QAction>("meuDanxuan_8")->isEnabled());
    QVERIFY(!get<QAction>("meuDanxuan_9")->isEnabled());
    QVERIFY(!get<QMenu>("mnuDantuo")->menuAction()->isEnabled());
    QVERIFY(get<QMenu>("meuAgn")->menuAction()->isEnabled());
    openMenu("meuAgn");
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2 4 5 6 7 8 9"));
    get<QAction>("meuDanxuan_6")->trigger();
    QVERIFY(get<QAction>("meuDanxuan_6")->isChecked());
    QVERIFY(!get<QAction>("meuDanxuan_5")->isChecked());
    QVERIFY(get<QLabel>("Label1_5")->isVisible());
    QVERIFY(!get<QLabel>("Label1_6")->isVisible());
    QCOMPARE(text("StatusBar1_Panel3"), QStringLiteral("6号，共计复选：6注,合计：12元"));
    QVERIFY(get<QPushButton>("ComSta")->isEnabled());
    QVERIFY(!get<QPushButton>("ComSpd")->isEnabled());

    // Multi-ticket runs: an answer out of range asks again.
    QVERIFY(get<QAction>("mnuMilt")->isEnabled());
    prompts.expectInput(QStringLiteral("请输入单词摇奖生成注数"), "0");
    prompts.expectMessage(QStringLiteral("请输入整数数字"));
    prompts.expectInput(QStringLiteral("请输入单词摇奖生成注数"), "2");
    get<QAction>("mnuMilt")->trigger();
    QCOMPARE(form_->selection().sim().intMultiNum, 2);

    // Four bankers: one drag ball.
    for (int n : {1, 2, 4, 5}) bankerByPopup(n);
    QCOMPARE(session().intCapacity(), 1);
    QVERIFY(get<QAction>("mnuDtuo_1")->isChecked());
    QVERIFY(get<QLabel>("Label2_0")->isVisible());
    QVERIFY(!get<QLabel>("Label2_1")->isVisible());
    openMenu("mnuSl");
    QVERIFY(get<QMenu>("mnuDantuo")->menuAction()->isEnabled());
    QVERIFY(prompts.allAnswered());
  }

  void picksSavedSelectionsAndTemplateFromTheMenus() {
    test::ScriptedPrompter prompts;
    typeDraw({"01", "02", "03", "04", "05"});
    typeDraw({"01", "02", "03", "06", "07"});
    QCOMPARE(session().fig().intFigCount, 2);

    // Two most frequent numbers over all draws.
    prompts.expectInput(QStringLiteral("高频（出现概率比较大）"), "2");
    const auto range = whenShown<RangeDialog>([] {
      if (auto* dlg = topLevel<RangeDialog>("frmXhfw")) QTest::mouseClick(dlg->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    });
    get<QAction>("mnuHihg")->trigger();
    QCOMPARE(text("Label100"), QStringLiteral(" 1 2"));
    // Omission at least 2: never drawn in the two draws, up to N.
    prompts.expectInput(QStringLiteral("遗漏次数高于"), "2");
    get<QAction>("mnuYHigh")->trigger();
    QCOMPARE(get<QLabel>("Label5")->text().toInt(), 2 + session().intBitnum() - 7);
    QTest::mouseClick(get<QPushButton>("Command45"), Qt::LeftButton);

    // Save, clear, recall through the picker.
    for (int n : {3, 7}) click(n);
    bankerByPopup(12);
    prompts.expectInput(QStringLiteral("请输入本次选号结果的名字："), "mine");
    get<QAction>("mnuSave")->trigger();
    QTest::mouseClick(get<QPushButton>("Command45"), Qt::LeftButton);
    click(5);
    const auto picker = whenShown<NamePicker>([] {
      if (auto* picker = topLevel<NamePicker>("frmnmFind")) picker->pickRow(0);
    });
    get<QAction>("mnuCall")->trigger();
    QCOMPARE(text("Label100"), QStringLiteral(" 3 7"));
    QCOMPARE(text("Label8"), QStringLiteral(" 12"));

    // The template window, modeless, adds to the main window's selection.
    get<QAction>("mnusltmoban")->trigger();
    auto* win = topLevel<SelectionTemplateWindow>("frmSltnum");
    QVERIFY(win);
    win->kinds()->setCurrentRow(3);
    prompts.expectInput(QStringLiteral("遗漏次数低于"), "0");
    QTest::mouseClick(win->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QTest::mouseClick(win->findChild<QPushButton*>("Command3"), Qt::LeftButton);
    QCOMPARE(text("Label100"), QStringLiteral(" 3 7 1 2 6"));
    win->close();

    // The history analysis button stops a running simulation and leaves only the reset.
    click(8);  // more chosen numbers than balls, or the start is refused
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    QVERIFY(get<QTimer>("Timer1")->isActive());
    get<QPushButton>("Command48")->setEnabled(true);  // this profile has no history; the window opens all the same
    QTest::mouseClick(get<QPushButton>("Command48"), Qt::LeftButton);
    QVERIFY(!get<QTimer>("Timer1")->isActive());
    QVERIFY(get<QPushButton>("ComRst")->isEnabled());
    QVERIFY(!get<QPushButton>("ComSta")->isEnabled());
    QVERIFY(!get<QAction>("Toolbar1_sup")->isEnabled());
    QVERIFY(prompts.allAnswered());
  }
};

QTEST_MAIN(SelectionInMainWindowUiTest)
#include "selection_in_main_window_uitest.moc"
