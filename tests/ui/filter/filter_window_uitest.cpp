#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>
#include <set>

#include "app/AppContext.h"
#include "store/Database.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "app/filter/CombinationListModel.h"
#include "ui/filter/ConditionRegister.h"
#include "ui/filter/FilterButtons.h"
#include "ui/filter/FilterWindow.h"
#include "engine/filter/StoredTable.h"
#include "engine/filter/TemplateSteps.h"
#include "app/history/HistoryStore.h"
#include "ui/widgets/NamePicker.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/TableState.h"
#include "support/DamagedFile.h"
#include "support/ListChoice.h"
#include "support/PointerClick.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/TabWalk.h"
#include "support/UiHelpers.h"
#include "support/WriteBeside.h"
#include "engine/filter/PrintList.h"
#include "engine/generation/Combinations.h"
#include "ui/shell/FrmAbout.h"

using namespace velmora;
using namespace velmora::filter;
using namespace velmora::test;

namespace {

using Rows = std::vector<std::array<int, 5>>;
using Idx = std::set<int>;

// Sums 15, 48, 44, 40, 110, 50; spans (last − first) 4, 17, 16, 4, 4, 28.
const Rows kRows = {{1, 2, 3, 4, 5},     {3, 4, 10, 11, 20},    {1, 5, 9, 12, 17},
                    {6, 7, 8, 9, 10},    {20, 21, 22, 23, 24},  {2, 4, 6, 8, 30}};

CombinationTable tableOf(const Rows& rows, const QString& name = QStringLiteral("zuhe")) {
  TicketList list;
  for (const auto& r : rows) {
    quint8 n[5];
    for (int p = 0; p < 5; ++p) n[p] = static_cast<quint8>(r[static_cast<size_t>(p)]);
    list.append(n);
  }
  return CombinationTable::fromTickets(name, list);
}

Idx remainingOf(const CombinationTable& t) {
  Idx out;
  for (int r = 0; r < t.rowCount(); ++r)
    if (!t.unslt[static_cast<size_t>(r)]) out.insert(t.idx[static_cast<size_t>(r)]);
  return out;
}

// A profile with its "filnum.mdb" open in a session of its own, in a fresh data folder.
struct Profile {
  test::TriggersAllowed triggers;  // afterSumStep() refuses writes through one
  TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  Profile() {
    session.setUser(QStringLiteral("测试"));
    session.setPoolSize(30);
    QDir().mkpath(profileDir(session.strUser()));
    auto db = Database::create(profileDir(session.strUser()) + "/" + templates::kFilnum);
    templates::createFilnumSchema(*db);
    (void)session.setDbFilnum(std::move(db));
  }
  // The window's connection, which only reads.
  Database& db() { return *session.dbFilnum(); }
  // Writes `table` as a listing writes it, beside the window's connection.
  void write(CombinationTable& table) {
    test::writeBeside(db(), [&table](Database& writer) { writeNewTable(writer, table); });
  }

  // The table written as a listing command writes it, then the window of `mode` over it.
  std::unique_ptr<FilterWindow> open(CombinationTable table, const QString& mode = QStringLiteral("GAganMb")) {
    write(table);
    ctx.openFile = [this](const QString& path) {
      opened << path;
      return true;
    };
    FilterDocument* doc = session.workspace()->adopt(std::move(table));
    auto w = std::make_unique<FilterWindow>(ctx, *filterMode(mode), doc);
    w->show();
    return w;
  }
  QStringList opened;
};

template <class T>
T* child(QWidget& w, const QString& name) {
  T* c = w.findChild<T*>(name);
  if (!c) qWarning("no control %s", qPrintable(name));
  return c;
}

void setText(QWidget& w, const QString& box, const QString& text) { child<QLineEdit>(w, box)->setText(text); }
void setBounds(QWidget& w, const QString& boxes, const QString& low, const QString& high) {
  setText(w, boxes + "_0", low);
  setText(w, boxes + "_1", high);
}
void press(QWidget& w, const QString& button) { QTest::mouseClick(child<QWidget>(w, button), Qt::LeftButton); }
void tick(QWidget& w, const QString& box, bool on = true) { child<QCheckBox>(w, box)->setChecked(on); }

// The window over kRows after the step 各位数和 40~50, which leaves rows 2, 3, 4 and 6; with
// `writesRefused` the database refuses every write of the table from before the step on.
std::unique_ptr<FilterWindow> afterSumStep(Profile& p, bool writesRefused = false) {
  auto w = p.open(tableOf(kRows));
  if (writesRefused)
    test::writeBeside(p.db(), "CREATE TRIGGER refuse BEFORE UPDATE ON zuhe BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  setBounds(*w, "Text2", "40", "50");
  press(*w, "Option23");
  return w;
}

QAbstractItemModel* grid(QWidget& w) { return child<QTableView>(w, "MSFlexGrid1")->model(); }

// The idx column of the list as shown.
Idx listed(QWidget& w) {
  Idx out;
  QAbstractItemModel* m = grid(w);
  for (int r = 0; r < m->rowCount(); ++r) out.insert(m->index(r, 0).data().toInt());
  return out;
}

QStringList headings(QWidget& w) {
  QStringList out;
  QAbstractItemModel* m = grid(w);
  for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal).toString();
  return out;
}

// The reason the all-rows view shows for row `idx`.
QString reasonShown(QWidget& w, int idx) {
  child<QRadioButton>(w, "optZzuhe_1")->click();
  QAbstractItemModel* m = grid(w);
  for (int r = 0; r < m->rowCount(); ++r)
    if (m->index(r, 0).data().toInt() == idx) return m->index(r, 7).data().toString();
  return QStringLiteral("<no row>");
}

// Chooses the popup menu's item (or closes it) as soon as it shows, while the hook lives.
[[nodiscard]] std::unique_ptr<ShowHook> answerPopup(bool choose) {
  return whenShown<QMenu>([choose] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    if (choose) {
      menu->setActiveAction(menu->findChild<QAction*>("mnuAdf"));
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      menu->close();
    }
  });
}

void rightButton(QWidget* w) {
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(w, &e);
}

// A history of the draws `draws`, its statistics computed, as the session holds it.
FigHistory historyOf(const Rows& draws) {
  FigHistory h;
  for (const auto& d : draws) h.lngFig.push_back({2024001 + int(h.lngFig.size()), d[0], d[1], d[2], d[3], d[4]});
  recomputeHistory(h, 1, 30, Session::positionMeans(30, false));
  h.blnFigLoaded = true;
  return h;
}

// Turns the mouse wheel over `w`, `notches` notches towards the player (down the page).
void turnWheelDown(QWidget* w, int notches) {
  const QPoint at = w->rect().center();
  for (int i = 0; i < notches; ++i) {
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(w, &wheel);
  }
}

// The lists of `w` whose popup was made. QComboBox makes its popup, a child holding the list of
// entries, only when it is first asked for it, so looking for that child makes none. An editable
// list is left out: Qt makes its popup as it turns editable.
QStringList popupsMade(QWidget& w) {
  QStringList made;
  for (QComboBox* list : w.findChildren<QComboBox*>())
    if (!list->isEditable() && list->findChild<QAbstractItemView*>()) made << list->objectName();
  return made;
}

// Every five of 1..n, in order.
Rows everyFiveOf(int n) {
  Rows out;
  forEachChoice(n, 5, [&out](const int* p) { out.push_back({p[0] + 1, p[1] + 1, p[2] + 1, p[3] + 1, p[4] + 1}); });
  return out;
}

// The pages 打印预览 lays out for what the list shows; -1 when no preview showed.
int previewPages(FilterWindow& w) {
  w.setPrintOutput(PrintOutput{[] { return false; }, [](const QString&) { return true; }});
  int pages = -1;
  const auto hook = whenShown<QPrintPreviewDialog>([&pages] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->objectName() == "printPreview") {
      if (auto* view = d->findChild<QPrintPreviewWidget*>()) pages = view->pageCount();
      d->reject();
    }
  });
  press(w, "CmdPrint");
  return pages;
}

int countRows(Database& db, const QString& table) {
  Statement q = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
  q.executeStep();
  return q.getColumn(0).getInt();
}

}  // namespace

class FilterWindowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { setApplicationNames(); }

  // ---- opening ----

  void opensOnTheRemainingRowsOfItsMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("table");
    QTest::addRow("recall") << "GAganMb" << "zuhe";
    QTest::addRow("ticket text") << "GAganRead" << "zuheRead";
    QTest::addRow("template") << "GAganZhMb" << "zuheMoban";
  }
  void opensOnTheRemainingRowsOfItsMode() {
    QFETCH(QString, mode);
    QFETCH(QString, table);
    Profile p;
    CombinationTable t = tableOf(kRows, table);
    t.unslt[1] = t.unslt[4] = 1;  // left out by an earlier use
    auto w = p.open(std::move(t), mode);
    QCOMPARE(w->objectName(), mode);
    QCOMPARE(w->windowTitle(), listCaption(4));
    QCOMPARE(listed(*w), (Idx{1, 3, 4, 6}));
    QCOMPARE(headings(*w), (QStringList{"号码索引", "1位", "2位", "3位", "4位", "5位"}));
    QVERIFY(w->findChild<QWidget*>("superFilterHost"));
    QCOMPARE(child<QComboBox>(*w, "Combo1_5")->count(), 21);
    for (int i = 0; i < 27; ++i)
      QCOMPARE(child<QComboBox>(*w, QStringLiteral("Combo1_%1").arg(i))->toolTip(),
               QString("选择检索期数范围来检索历史号码参数最值或均值差幅自动设置过滤条件"));
    QCOMPARE(child<QPushButton>(*w, "CmdPrint")->toolTip(), QString("打印预览"));
    QVERIFY(!child<QFrame>(*w, "Frame10")->isVisible());
  }

  // Every mode passes the shared walk: every control named, none alike, values heard, and the
  // window as it opens, frame and title bar included, within a 1024×768 screen. The upper bounds
  // stay in sight: the conditions never scroll sideways.
  void everyControlHasAnAccessibleName_data() {
    QTest::addColumn<QString>("mode");
    for (const FilterMode& m : filterModes()) QTest::newRow(qPrintable(m.name)) << m.name;
  }
  void everyControlHasAnAccessibleName() {
    QFETCH(QString, mode);
    Profile p;
    auto w = p.open(tableOf(kRows, filterMode(mode)->tableName()), mode);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QStringList unnamed = test::accessibilityFaults(w.get());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    for (const char* area : {"conditionScroll", "middleScroll"}) {
      auto* scroll = child<QScrollArea>(*w, area);
      QVERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
               qPrintable(QStringLiteral("%1: %2 in %3").arg(area).arg(scroll->widget()->width()).arg(scroll->viewport()->width())));
    }
    // The list, the window's work, shows every column whole without scrolling sideways: the
    // numbers, and the value and reason columns of the all-rows view.
    auto* list = child<QTableView>(*w, "MSFlexGrid1");
    auto columnsFit = [list] {
      int sum = 0;
      for (int c = 0; c < list->model()->columnCount(); ++c) sum += list->columnWidth(c);
      return QStringLiteral("%1 columns take %2 of %3").arg(list->model()->columnCount()).arg(sum).arg(list->viewport()->width());
    };
    auto fits = [list] {
      int sum = 0;
      for (int c = 0; c < list->model()->columnCount(); ++c) {
        if (c == list->model()->columnCount() - 1 && list->horizontalHeader()->stretchLastSection())
          sum += list->horizontalHeader()->defaultSectionSize();  // the last column takes what is left
        else
          sum += list->columnWidth(c);
      }
      return sum <= list->viewport()->width();
    };
    QVERIFY2(fits(), qPrintable(columnsFit()));
    if (auto* allRows = w->findChild<QRadioButton*>("optZzuhe_1")) {
      ScriptedPrompter prompter;
      setBounds(*w, "Text2", "40", "50");
      press(*w, "Option23");
      allRows->click();
      QCOMPARE(headings(*w).size(), 8);
      QVERIFY2(fits(), qPrintable(columnsFit()));
    }
  }

  // A bound of a condition both filter windows have is named alike in both.
  void boundBoxesAreNamedAlikeInBothWindows() {
    ConditionRegister five(filterMode(ModeId::GAganMb));
    ConditionRegister six(filterMode(ModeId::GAganf));
    const ConditionSet& fiveSet = conditionSetFor(5);
    const ConditionSet& sixSet = conditionSetFor(6);
    int shared = 0;
    for (int i = 0; i < sixSet.count; ++i) {
      const ConditionDef& s = sixSet.at(i);
      for (int k = 0; k < fiveSet.count; ++k) {
        const ConditionDef& f = fiveSet.at(k);
        if (f.caption != s.caption || f.shape == ConditionShape::CustomInterval) continue;
        ++shared;
        for (int end = 0; end < 2; ++end) {
          auto* a = five.findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(f.boxes).arg(end));
          auto* b = six.findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(s.boxes).arg(end));
          QVERIFY2(a && b, qPrintable(s.caption));
          QCOMPARE(b->accessibleName(), a->accessibleName());
        }
      }
    }
    QVERIFY(shared > 0);
    QCOMPARE(five.findChild<QLineEdit*>("Text5_0")->accessibleName(), QStringLiteral("偶数个数下限"));
  }

  // Each position's 奇 and 偶 boxes stand in that position's row, 奇 first, and each ticks the
  // parity its caption says: found by where they stand and what they show, not by the name that
  // would move with them.
  void theParityBoxesStandInTheirPositionsRow() {
    Profile p;
    auto w = p.open(tableOf(kRows), "GAganMb");
    auto* conditions = w->findChild<ConditionRegister*>();
    QVERIFY(conditions);
    for (int position = 1; position <= 5; ++position) {
      auto* low = child<QLineEdit>(*w, QStringLiteral("Text%1_0").arg(11 + position));
      QCOMPARE(low->accessibleName(), QStringLiteral("第%1位下限").arg(position));
      auto* row = low->parentWidget()->layout();
      QList<QCheckBox*> boxes = low->parentWidget()->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly);
      QCOMPARE(boxes.size(), 2);
      std::sort(boxes.begin(), boxes.end(), [row](QCheckBox* a, QCheckBox* b) { return row->indexOf(a) < row->indexOf(b); });
      QVERIFY(row->indexOf(low) < row->indexOf(boxes[0]));
      for (int i = 0; i < 2; ++i) {
        const QString parity = i == 0 ? QStringLiteral("奇") : QStringLiteral("偶");
        QCOMPARE(boxes[i]->text(), parity);
        QCOMPARE(boxes[i]->accessibleName(), QStringLiteral("%1位%2").arg(position).arg(parity));
        QCOMPARE(boxes[i]->objectName(), QStringLiteral("Check2_%1").arg(4 + 2 * (position - 1) + i));
        FilterSettings settings = conditions->initialSettings();
        settings.parity = {};
        conditions->write(settings);
        boxes[i]->setChecked(true);
        conditions->read(settings);
        QCOMPARE(i == 0 ? settings.oddTicked(position) : settings.evenTicked(position), true);
        QCOMPARE(i == 0 ? settings.evenTicked(position) : settings.oddTicked(position), false);
      }
    }
  }

  void aMissingTableOpensNothing() {
    Profile p;
    ScriptedPrompter prompter;
    prompter.expectMessage("还没有读取过组号文本");
    openFilterWindow(p.ctx, *filterMode("GAganRead"), std::nullopt, nullptr);
    QVERIFY(prompter.allAnswered());
    QVERIFY(!topLevel<FilterWindow>("GAganRead"));
  }

  void recallLoadsWhatTheTableHolds() {
    Profile p;
    CombinationTable t = tableOf(kRows);
    t.unslt[0] = 1;
    p.write(t);
    Idx seen;
    QString caption;
    const auto hook = whenShown<FilterWindow>([&] {
      if (auto* w = topLevel<FilterWindow>("GAganMb")) {
        seen = listed(*w);
        caption = w->windowTitle();
        w->reject();
      }
    });
    openFilterWindow(p.ctx, *filterMode("GAganMb"), std::nullopt, nullptr);
    QCOMPARE(seen, (Idx{2, 3, 4, 5, 6}));
    QCOMPARE(caption, listCaption(5));
  }

  void boxesAreFilledFromTheHistoryOnOpening() {
    Profile p;
    p.session.setFig(historyOf({{1, 2, 3, 4, 5}, {3, 4, 10, 11, 20}, {2, 4, 6, 8, 30}}));
    auto w = p.open(tableOf(kRows));
    QCOMPARE(child<QLineEdit>(*w, "Text2_0")->text(), QString("15"));
    QCOMPARE(child<QLineEdit>(*w, "Text2_1")->text(), QString("50"));
    QCOMPARE(child<QLineEdit>(*w, "Text12_0")->text(), QString("1"));  // 第1位 from fig1
    QCOMPARE(child<QLineEdit>(*w, "Text12_1")->text(), QString("3"));
    // A period of the last draw only, chosen in the sum's list.
    auto* period = child<QComboBox>(*w, "Combo1_0");
    period->setCurrentIndex(1);
    emit period->activated(1);
    QCOMPARE(child<QLineEdit>(*w, "Text2_0")->text(), QString("15"));  // all three within the last 10
    QCOMPARE(child<QComboBox>(*w, "Combo1_1")->currentIndex(), -1);     // every list keeps its own choice
    setText(*w, "Text2_2", "2");
    child<QRadioButton>(*w, "Option36")->click();
    QVERIFY(child<QFrame>(*w, "Frame10")->isVisible());
    QCOMPARE(child<QRadioButton>(*w, "Option66")->text(), QString("指定号码"));
    emit period->activated(0);
    QCOMPARE(child<QLineEdit>(*w, "Text2_3")->text().split(' ', Qt::SkipEmptyParts).size(), 2);
  }

  // In a special-number game the special number stands last, so that 首尾差值 (last − first) goes
  // below 0: the history gives the box a negative lower bound, the player types one back as the
  // box showed it, and the step keeps what that bound keeps. A "-" anywhere but where a number
  // begins is refused.
  void aNegativeBoundIsTypedBackAndFilters() {
    Profile p;
    p.session.setSpecialNumber(true);
    // Spans −21, −14, 7.
    p.session.setFig(historyOf({{22, 24, 26, 28, 1}, {15, 18, 20, 27, 1}, {3, 5, 8, 9, 10}}));
    // Spans −21, −20, −19, 4, −23.
    const Rows rows = {{22, 24, 26, 28, 1}, {21, 23, 25, 29, 1}, {20, 22, 24, 26, 1}, {1, 2, 3, 4, 5}, {25, 26, 27, 28, 2}};
    auto w = p.open(tableOf(rows));
    auto* low = child<QLineEdit>(*w, "Text20_0");
    QCOMPARE(low->text(), QStringLiteral("-21"));
    QCOMPARE(child<QLineEdit>(*w, "Text20_1")->text(), QStringLiteral("7"));
    low->clear();
    QTest::keyClicks(low, "-2-0");
    QCOMPARE(low->text(), QStringLiteral("-20"));
    low->setCursorPosition(0);
    QTest::keyClicks(low, "-");
    QCOMPARE(low->text(), QStringLiteral("-20"));
    press(*w, "Option7");
    QCOMPARE(listed(*w), (Idx{2, 3, 4}));
    // A value list takes negative values as the history gives them.
    auto* list = child<QLineEdit>(*w, "Text20_3");
    list->clear();
    QTest::keyClicks(list, "-21 -20");
    QCOMPARE(list->text(), QStringLiteral("-21 -20"));
  }

  // A count (how many values a search lists, how many tests a row may fail) is never below 0: its
  // box refuses a typed "-", while a bound or value-list box beside it takes one where a number
  // begins. A count box is typed in value-list mode, where it shows.
  void aCountBoxRefusesAMinusThatABoundBoxTakes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("各位数和 个数, a lone -") << "Text2_2" << "-" << "";
    QTest::newRow("各位数和 个数, - after a blank") << "Text2_2" << "1 -2" << "1 2";
    QTest::newRow("首尾差值 个数, - before a number") << "Text20_2" << "-3" << "3";
    QTest::newRow("容错个数") << "TxtRc_0" << "-3" << "3";
    QTest::newRow("各位数和 lower bound, a lone -") << "Text2_0" << "-" << "-";
    QTest::newRow("各位数和 upper bound, - after a blank") << "Text2_1" << "1 -2" << "1 -2";
    QTest::newRow("首尾差值 lower bound, - before a number") << "Text20_0" << "-3" << "-3";
    QTest::newRow("首尾差值 lower bound, - inside a number") << "Text20_0" << "3-" << "3";
    QTest::newRow("各位数和 参数列表") << "Text2_3" << "-3 -4" << "-3 -4";
  }
  void aCountBoxRefusesAMinusThatABoundBoxTakes() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Profile p;
    auto w = p.open(tableOf(kRows));
    if (box.endsWith("_2") || box.endsWith("_3")) child<QRadioButton>(*w, "Option36")->click();
    auto* edit = child<QLineEdit>(*w, box);
    QVERIFY(edit->isVisible());
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
  }

  // A period list turns under the wheel only once it has been chosen (clicked or reached by the
  // keyboard): the wheel passing over it on the way down the conditions scrolls them and changes
  // no bound. Whatever it shows, a screen reader hears the list by its name and the period as
  // its value.
  void aPassingWheelScrollsTheConditions_data() {
    QTest::addColumn<bool>("chosen");
    QTest::newRow("passing over") << false;
    QTest::newRow("chosen first") << true;
  }
  void aPassingWheelScrollsTheConditions() {
    QFETCH(bool, chosen);
    Profile p;
    p.session.setFig(historyOf({{1, 2, 3, 4, 5}, {3, 4, 10, 11, 20}, {2, 4, 6, 8, 30}}));
    auto w = p.open(tableOf(kRows));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    setBounds(*w, "Text29", "1", "2");  // 大数之和
    auto* period = child<QComboBox>(*w, "Combo1_16");
    QScrollBar* conditions = child<QScrollArea>(*w, "conditionScroll")->verticalScrollBar();
    QVERIFY2(conditions->maximum() > 0, "the conditions fit without scrolling: nothing to pass over");
    if (chosen) {
      period->setFocus(Qt::TabFocusReason);  // reached by the keyboard, which brings it into sight
      QVERIFY(period->hasFocus());
      QVERIFY(whollyInSight(period));
    }
    const int top = conditions->value();
    turnWheelDown(period, 2);
    const QString low = child<QLineEdit>(*w, "Text29_0")->text(), high = child<QLineEdit>(*w, "Text29_1")->text();
    if (chosen) {
      QCOMPARE(period->currentText(), QStringLiteral("前10期"));
      QVERIFY2(low != "1" || high != "2", "the period chosen searched no bounds");
      QCOMPARE(conditions->value(), top);
    } else {
      QCOMPARE(period->currentIndex(), -1);
      QCOMPARE(low + ".." + high, QStringLiteral("1..2"));
      QVERIFY2(conditions->value() > top, qPrintable(QString::number(conditions->value())));
    }
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(period);
    QVERIFY(heard);
    QCOMPARE(heard->text(QAccessible::Name), QStringLiteral("大数之和检索期数"));
    QCOMPARE(heard->text(QAccessible::Value), chosen ? QStringLiteral("前10期") : QStringLiteral("所有期"));
  }

  // A period chosen by the keyboard is heard as a list's choice is: the list's value and text, and
  // the entry selected in its list of entries; its name stays. So it stays after its popup was
  // opened and closed with Escape, the pointer having passed over another entry, which the popup
  // selected meanwhile. The spread list is heard by its name, not by the percentage it shows.
  void aChosenPeriodIsHeard_data() {
    QTest::addColumn<bool>("popupEscaped");
    QTest::newRow("chosen") << false;
    QTest::newRow("then its popup escaped") << true;
  }
  void aChosenPeriodIsHeard() {
    QFETCH(bool, popupEscaped);
    Profile p;
    p.session.setFig(historyOf({{1, 2, 3, 4, 5}, {3, 4, 10, 11, 20}, {2, 4, 6, 8, 30}}));
    auto w = p.open(tableOf(kRows));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    setBounds(*w, "Text2", "1", "2");
    auto* period = child<QComboBox>(*w, "Combo1_0");
    period->setFocus(Qt::TabFocusReason);
    QTest::keyClick(period, Qt::Key_Down);  // 前所有期
    QTest::keyClick(period, Qt::Key_Down);
    QCOMPARE(period->currentText(), QStringLiteral("前10期"));
    QCOMPARE(child<QLineEdit>(*w, "Text2_0")->text(), QStringLiteral("15"));  // the bounds follow
    const int chosen = period->currentIndex();

    if (popupEscaped) {
      period->showPopup();
      QAbstractItemView* popup = period->view();
      QVERIFY(QTest::qWaitForWindowExposed(popup->window()));
      auto selectedRows = [popup] {
        QList<int> rows;
        for (const QModelIndex& i : popup->selectionModel()->selectedIndexes()) rows << i.row();
        return rows;
      };
      QCOMPARE(selectedRows(), QList<int>{chosen});
      const QPoint over = popup->visualRect(popup->model()->index(chosen + 2, 0)).center();
      QMouseEvent move(QEvent::MouseMove, over, popup->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(popup->viewport(), &move);
      QCOMPARE(selectedRows(), QList<int>{chosen + 2});
      QTest::keyClick(popup, Qt::Key_Escape);
      QVERIFY(!popup->isVisible());
      QCOMPARE(period->currentIndex(), chosen);
      QCOMPARE(selectedRows(), QList<int>{chosen});
    }

    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(period);
    QVERIFY(heard);
    QCOMPARE(heard->text(QAccessible::Name), QStringLiteral("各位数和检索期数"));
    QCOMPARE(heard->text(QAccessible::Value), QStringLiteral("前10期"));
    QVERIFY(!heard->state().expanded);
    QAccessibleTextInterface* text = heard->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("前10期"));
    QAccessibleInterface* entries = heard->child(0);
    QVERIFY(entries && entries->tableInterface());
    const QList<QAccessibleInterface*> selected = entries->tableInterface()->selectedCells();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0]->text(QAccessible::Name), QStringLiteral("前10期"));
    QVERIFY(selected[0]->state().selected);

    QAccessibleInterface* spread = QAccessible::queryAccessibleInterface(child<QComboBox>(*w, "Combo2"));
    QCOMPARE(spread->text(QAccessible::Name), QStringLiteral("均值差幅百分比"));
    QCOMPARE(spread->text(QAccessible::Value), QStringLiteral("100"));
  }

  // A period is chosen in its list however the player chooses it, and sets the bounds of its
  // condition (of every condition, from 所有参数检索期数) from the draws it takes: a click on an
  // entry of the open list, the keys and Return in it, Alt+Down and the keys, the arrows on the
  // closed list. Escape keeps what was there. A spread chosen in 均值差幅百分比 so is the one the
  // average query of a period chosen after it works with.
  void aPeriodChosenAnyWaySetsTheBounds_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("bounds");  // of 各位数和
    // The open list of a list with no period chosen starts on its first entry, 前所有期.
    const QString last10 = QStringLiteral("55..100"), last20 = QStringLiteral("40..120"), all = QStringLiteral("15..140");
    QTest::newRow("a click on an entry of the open list") << "Combo1_0" << "open, click 前10期" << "前10期" << last10;
    QTest::newRow("a click on the first entry of the open list") << "Combo1_0" << "open, click 前所有期" << "前所有期" << all;
    QTest::newRow("Down, Down, Return in the open list") << "Combo1_0" << "open, Down, Down, Return" << "前20期" << last20;
    QTest::newRow("Alt+Down, keys, Return") << "Combo1_0" << "Alt+Down, Down, Down, Up, Return" << "前10期" << last10;
    QTest::newRow("Down, Down on the closed list") << "Combo1_0" << "Down, Down" << "前10期" << last10;
    QTest::newRow("Escape in the open list") << "Combo1_0" << "open, Down, Down, Escape" << "所有期" << "1..2";
    QTest::newRow("所有参数检索期数, a click on an entry of the open list")
        << "Combo1_20" << "open, click 前10期" << "前10期" << last10;
    QTest::newRow("所有参数检索期数, Down, Down, Return in the open list")
        << "Combo1_20" << "open, Down, Down, Return" << "前20期" << last20;
    // The last ten's average 77.5, give or take the percentage chosen of half their range 45.
    QTest::newRow("均值差幅百分比, a click on an entry of the open list") << "Combo2" << "open, click 50" << "50"
                                                                    << "66.25..88.75";
    QTest::newRow("均值差幅百分比, Down, Return in the open list") << "Combo2" << "open, Down, Return" << "90"
                                                                 << "57.25..97.75";
  }
  void aPeriodChosenAnyWaySetsTheBounds() {
    QFETCH(QString, list);
    QFETCH(QString, how);
    QFETCH(QString, shown);
    QFETCH(QString, bounds);
    Profile p;
    // Sums 15 and 140, then ten draws summing 40..120, then ten summing 55..100 (the last ten).
    Rows draws = {{1, 2, 3, 4, 5}, {26, 27, 28, 29, 30}, {2, 4, 8, 12, 14}, {20, 22, 24, 26, 28}};
    draws.insert(draws.end(), 8, {5, 10, 15, 20, 25});
    draws.insert(draws.end(), {{5, 10, 15, 20, 25}, {3, 8, 13, 18, 23}, {6, 11, 16, 21, 26}, {2, 9, 14, 19, 24},
                               {4, 7, 12, 17, 22},  {7, 12, 17, 22, 27}, {8, 13, 18, 23, 28}, {1, 6, 11, 16, 21},
                               {9, 14, 19, 24, 29}, {10, 15, 20, 25, 30}});
    p.session.setFig(historyOf(draws));
    auto w = p.open(tableOf(kRows));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    setBounds(*w, "Text2", "1", "2");
    const bool spread = list == "Combo2";
    if (spread) child<QRadioButton>(*w, "Option21")->click();  // 均值差幅查询, which offers the spread
    auto* chosen = child<QComboBox>(*w, list);
    chosen->setFocus(Qt::TabFocusReason);  // reached by the keyboard, which brings it into sight
    QString why;
    QVERIFY2(playOnList(chosen, how, &why), qPrintable(why));
    QVERIFY(!chosen->view()->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(chosen)->text(QAccessible::Value), shown);
    if (spread) {
      QCOMPARE(chosen->currentText(), shown);
      auto* period = child<QComboBox>(*w, "Combo1_0");
      period->setFocus(Qt::TabFocusReason);
      QVERIFY(playOnList(period, "Down, Down", &why));  // 前10期
    }
    QCOMPARE(child<QLineEdit>(*w, "Text2_0")->text() + ".." + child<QLineEdit>(*w, "Text2_1")->text(), bounds);
  }

  // The lists' popups are made only when shown: opening the window, filling its boxes from the
  // history and a screen reader hearing each list by its name, value and state make none.
  void theOpeningMakesNoPopup_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("recall") << "GAganMb";
    QTest::newRow("template") << "GAganZhMb";
  }
  void theOpeningMakesNoPopup() {
    QFETCH(QString, mode);
    Profile p;
    p.session.setFig(historyOf({{1, 2, 3, 4, 5}, {3, 4, 10, 11, 20}, {2, 4, 6, 8, 30}}));
    auto w = p.open(tableOf(kRows, filterMode(mode)->tableName()), mode);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QList<QComboBox*> lists = w->findChildren<QComboBox*>();
    QVERIFY(lists.size() >= 28);  // a period list per condition, 所有参数检索期数 and the spread
    QVERIFY2(popupsMade(*w).isEmpty(), qPrintable(popupsMade(*w).join(", ")));
    for (QComboBox* list : lists) {
      QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(list);
      QVERIFY(heard);
      QVERIFY(!heard->text(QAccessible::Name).isEmpty());
      QVERIFY(!heard->text(QAccessible::Value).isEmpty());
      QVERIFY(!heard->state().expanded);
      QVERIFY(heard->childCount() >= 1);
    }
    QVERIFY2(popupsMade(*w).isEmpty(), qPrintable(popupsMade(*w).join(", ")));
  }

  // On a laptop's screen (1024×768 less its taskbar) the integrated filter's command and every
  // choice it reads are in sight as the window opens: the rows of conditions scroll, these stay.
  void theIntegratedFilterIsInSightAtOpening() {
    Profile p;
    auto w = p.open(tableOf(kRows));
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const ConditionDef& custom = customIntervalCondition();
    QStringList names = {"Option29", "Check3", "TxtRc_1", "TxtRc_0", "Frame1", "Option21", "Combo2", "Option36",
                         "Option22", "Combo1_20", "Option37_0", "Option37_1", "Option1_0", "Option1_1",
                         custom.button, QStringLiteral("Check1_%1").arg(custom.index), "Text66_3", "Text66_2",
                         "Text66_0", "Text66_1"};
    for (int pos = 1; pos <= 5; ++pos) names << QStringLiteral("ChkBt_%1").arg(pos);
    QStringList hidden;
    for (const QString& name : names)
      if (!whollyInSight(child<QWidget>(*w, name))) hidden << name;
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(", ")));
    // Tab goes through the 自定区间 row as it reads: the interval's ends, then the counts.
    const QStringList reading = {"Text66_3", "Text66_2", "Text66_0", "Text66_1"};
    QStringList tabbed;
    QWidget* const start = child<QWidget>(*w, custom.button);
    QWidget* at = start;
    do {
      if (reading.contains(at->objectName()) && !tabbed.contains(at->objectName())) tabbed << at->objectName();
      at = at->nextInFocusChain();
    } while (at != start && tabbed.size() < reading.size());
    QCOMPARE(tabbed, reading);
  }

  // On a laptop's screen the super filters and the conditions scroll: whatever Tab or Shift+Tab
  // puts the focus on is brought into sight, 多选参数导出 (below the super filters' visible part,
  // where Space would write a workbook unseen) among them.
  void tabKeepsTheFocusInSight_data() {
    QTest::addColumn<bool>("backward");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
  }
  void tabKeepsTheFocusInSight() {
    QFETCH(bool, backward);
    Profile p;
    auto w = p.open(tableOf(kRows));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* middle = child<QScrollArea>(*w, "middleScroll");
    QVERIFY2(middle->verticalScrollBar()->maximum() > 0, "the super filters are not scrolled on this screen");
    auto* exportCmd = child<QWidget>(*w, "Option42");
    QVERIFY(!whollyInSight(exportCmd));
    child<QWidget>(*w, "MSFlexGrid1")->setFocus(Qt::MouseFocusReason);
    QStringList reached;
    const QStringList hidden = tabbedOutOfSight(backward, &reached);
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(", ")));
    QVERIFY(reached.contains("Option42"));
    // The walk ends back on the list; Tab from the list's last command lands on the export in sight.
    child<QWidget>(*w, "CmdPrint")->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < 200 && QApplication::focusWidget() != exportCmd; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), exportCmd);
    QVERIFY(whollyInSight(exportCmd));
  }

  // Only the keyboard's and the program's focus scroll the super filters: a press of the mouse
  // (or the window coming back to the front) leaves them where they are, or the release would
  // land on another control than the one pressed.
  void onlyKeyboardAndProgramFocusScrollTheSuperFilters_data() {
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("mouse") << Qt::MouseFocusReason << false;
    QTest::newRow("window activated") << Qt::ActiveWindowFocusReason << false;
    QTest::newRow("Tab") << Qt::TabFocusReason << true;
    QTest::newRow("Shift+Tab") << Qt::BacktabFocusReason << true;
    QTest::newRow("Alt+letter") << Qt::ShortcutFocusReason << true;
    QTest::newRow("program") << Qt::OtherFocusReason << true;
  }
  void onlyKeyboardAndProgramFocusScrollTheSuperFilters() {
    QFETCH(Qt::FocusReason, reason);
    QFETCH(bool, scrolls);
    Profile p;
    auto w = p.open(tableOf(kRows));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QScrollBar* bar = child<QScrollArea>(*w, "middleScroll")->verticalScrollBar();
    QVERIFY2(bar->maximum() > 0, "the super filters are not scrolled on this screen");
    auto* exportCmd = child<QWidget>(*w, "Option42");
    QVERIFY(!whollyInSight(exportCmd));
    const int top = bar->value();
    exportCmd->setFocus(reason);
    QVERIFY(exportCmd->hasFocus());
    if (scrolls) {
      QVERIFY(whollyInSight(exportCmd));
    } else {
      QCOMPARE(bar->value(), top);
      QVERIFY(!whollyInSight(exportCmd));
    }
  }

  // ---- the sum condition in every query mode ----

  void sumConditionRunsInEachQueryMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<Idx>("left");
    QTest::addColumn<QString>("reasonOfRow1");
    QTest::addRow("range keep") << "Option22" << true << Idx{2, 3, 4, 6} << "各位数和大小:15 保留40~50";
    QTest::addRow("range exclude") << "Option22" << false << Idx{1, 5} << "";
    QTest::addRow("average keep") << "Option21" << true << Idx{2, 3, 4, 6} << "各位数和大小:15 保留40~50";
    QTest::addRow("value list keep") << "Option36" << true << Idx{1, 5} << "";
    QTest::addRow("value list exclude") << "Option36" << false << Idx{2, 3, 4, 6} << "各位数和大小:15 排除15 110";
  }
  void sumConditionRunsInEachQueryMode() {
    QFETCH(QString, mode);
    QFETCH(bool, keep);
    QFETCH(Idx, left);
    QFETCH(QString, reasonOfRow1);
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    child<QRadioButton>(*w, mode)->click();
    setBounds(*w, "Text2", "40", "50");
    setText(*w, "Text2_3", "15 110");
    child<QRadioButton>(*w, keep ? "Option1_0" : "Option1_1")->click();
    press(*w, "Option23");
    QCOMPARE(listed(*w), left);
    QCOMPARE(w->windowTitle(), listCaption(int(left.size())));
    QCOMPARE(headings(*w).value(6), QString("各位数和"));
    QVERIFY(child<StepOption>(*w, "Option23")->hasRun());
    QVERIFY(child<StepOption>(*w, "Option23")->isChecked());  // the step that ran last shows selected
    QCOMPARE(reasonShown(*w, 1), reasonOfRow1);
    QCOMPARE(remainingOf(w->document()->table()), left);
  }

  void aConditionRunsFromTheKeyboardAndChecksItsPositions() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    // Only the first two positions count: sums 3, 7, 6, 13, 41, 6.
    for (int pos = 3; pos <= 5; ++pos) tick(*w, QStringLiteral("ChkBt_%1").arg(pos), false);
    setBounds(*w, "Text2", "5", "13");
    child<StepOption>(*w, "Option23")->click();
    QCOMPARE(listed(*w), (Idx{2, 3, 4, 6}));
    // A key the bounds boxes do not take is refused; the list boxes of the later conditions take any.
    auto* even = child<QLineEdit>(*w, "Text5_0");
    even->setText("1");
    QTest::keyClicks(even, "a");
    QCOMPARE(even->text(), QString("1"));
    auto* units = child<QLineEdit>(*w, "Text25_3");
    units->clear();
    QTest::keyClicks(units, "a");
    QCOMPARE(units->text(), QString("a"));
  }

  // A screen reader offers both actions of an option; each runs the condition, as a click does.
  void aConditionRunsFromEitherAccessibleAction_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("press") << QAccessibleActionInterface::pressAction();
    QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction();
  }
  void aConditionRunsFromEitherAccessibleAction() {
    QFETCH(QString, action);
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    setBounds(*w, "Text2", "20", "50");  // sums 15, 48, 44, 40, 110, 50
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(child<StepOption>(*w, "Option23"));
    QVERIFY(button && button->actionInterface());
    QVERIFY(button->actionInterface()->actionNames().contains(action));
    button->actionInterface()->doAction(action);
    QCOMPARE(listed(*w), (Idx{2, 3, 4, 6}));
    QVERIFY(child<StepOption>(*w, "Option23")->hasRun());
    QVERIFY(child<StepOption>(*w, "Option23")->isChecked());
  }

  // A step runs at the mouse press. Where its run opens a window (a prompt, a refusal), that
  // window takes the release; the step then still runs, once each time, by the keyboard and by
  // an assistive tool's press or toggle, and by the mouse again.
  void aStepWhoseRunOpenedAWindowAnswersEveryPressAfter_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Space") << QStringLiteral("Space");
    QTest::newRow("press") << QAccessibleActionInterface::pressAction();
    QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction();
  }
  void aStepWhoseRunOpenedAWindowAnswersEveryPressAfter() {
    QFETCH(QString, how);
    QWidget window;
    auto* step = new StepOption(QStringLiteral("历史同3号滤"), &window);
    (new QVBoxLayout(&window))->addWidget(step);
    int runs = 0;
    connect(step, &StepOption::run, &window, [&window, &runs] {
      ++runs;
      // A real modal window: the player lets go of the mouse over it, then closes it.
      QDialog prompt(&window);
      prompt.setModal(true);
      QTimer::singleShot(0, &prompt, [&prompt] {
        QTest::mouseRelease(&prompt, Qt::LeftButton);
        prompt.reject();
      });
      prompt.exec();
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mousePress(step, Qt::LeftButton);
    QCOMPARE(runs, 1);
    if (how == "Space") {
      step->setFocus(Qt::TabFocusReason);
      QTest::keyClick(step, Qt::Key_Space);
    } else {
      QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(step);
      QVERIFY(heard && heard->actionInterface());
      heard->actionInterface()->doAction(how);
    }
    QCOMPARE(runs, 2);
    QTest::mousePress(step, Qt::LeftButton);
    QCOMPARE(runs, 3);
  }

  // Quick clicks on two options one above the other, the second press within a double click's
  // reach of the first: each option runs once for its own click, and a double click on one runs it
  // once; a step (run at the press) and a super filter's option (run at the click) alike.
  void quickClicksRunEachOptionOncePerClick_data() {
    QTest::addColumn<bool>("step");
    QTest::addColumn<QList<int>>("clicked");  // 0: the upper option's lowest line, 1: the lower's top
    QTest::addColumn<QList<int>>("runs");     // of the upper option, then the lower
    for (const bool step : {true, false}) {
      const char* kind = step ? "step" : "super filter option";
      QTest::addRow("%s: a click on each", kind) << step << QList<int>{0, 1} << QList<int>{1, 1};
      QTest::addRow("%s: double click", kind) << step << QList<int>{0, 0} << QList<int>{1, 0};
      QTest::addRow("%s: triple click", kind) << step << QList<int>{0, 0, 0} << QList<int>{2, 0};
    }
  }
  void quickClicksRunEachOptionOncePerClick() {
    QFETCH(bool, step);
    QFETCH(QList<int>, clicked);
    QFETCH(QList<int>, runs);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setSpacing(0);
    QList<int> ran{0, 0};
    std::array<QWidget*, 2> options{};
    for (int i = 0; i < 2; ++i) {
      const QString caption = i == 0 ? QStringLiteral("历史同3号滤") : QStringLiteral("历史同4号滤");
      if (step) {
        auto* b = new StepOption(caption, &window);
        connect(b, &StepOption::run, &window, [&ran, i] { ++ran[i]; });
        options[size_t(i)] = b;
      } else {
        auto* b = new CommandOption(caption, &window);
        connect(b, &QAbstractButton::clicked, &window, [&ran, i] { ++ran[i]; });
        options[size_t(i)] = b;
      }
      layout->addWidget(options[size_t(i)]);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<QPoint> edges = {options[0]->mapTo(&window, QPoint(8, options[0]->height() - 1)),
                                 options[1]->mapTo(&window, QPoint(8, 0))};
    QCOMPARE(window.childAt(edges[0]), options[0]);
    QCOMPARE(window.childAt(edges[1]), options[1]);
    QList<QPoint> at;
    for (int i : clicked) at << edges[i];
    quickClicks(&window, at);
    QCOMPARE(ran, runs);
  }

  // A double click on a step runs it once: one step is applied, the table holds what one press
  // leaves (reasons, counts and undo copy alike), and 过滤复位 right after it lists the rows from
  // before the step. A triple click is a double click and a click, so two runs.
  void aDoubleClickRunsAStepOnce_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("triple");
    QTest::newRow("condition, double click") << "Option23" << false;
    QTest::newRow("condition, triple click") << "Option23" << true;
    QTest::newRow("integrated, double click") << "Option29" << false;
    QTest::newRow("integrated, triple click") << "Option29" << true;
    QTest::newRow("super filter, double click") << "Option43" << false;
  }
  void aDoubleClickRunsAStepOnce() {
    QFETCH(QString, step);
    QFETCH(bool, triple);
    // Both windows alike: 各位数和 40~50 and 首尾差值 10~20 ticked for the integrated step, which
    // lets one miss count; the groups' template for 组合模版同号滤.
    const auto open = [](Profile& p) {
      CombinationTable moban = tableOf({{6, 7, 8, 9, 10}, {1, 2, 3, 4, 5}}, "zuheMoban");
      p.write(moban);
      auto w = p.open(tableOf(kRows));
      setBounds(*w, "Text2", "40", "50");
      setBounds(*w, "Text20", "10", "20");
      tick(*w, "Check1_0");
      tick(*w, "Check1_15");
      tick(*w, "Check3");
      setText(*w, "TxtRc_0", "1");
      child<QRadioButton>(*w, "Option37_1")->click();
      return w;
    };
    ScriptedPrompter prompter;
    // What one press leaves, and two.
    Profile pressed;
    auto byPresses = open(pressed);
    press(*byPresses, step);
    const QStringList afterOne = stateOf(byPresses->document()->table());
    const Idx listedAfterOne = listed(*byPresses);
    press(*byPresses, step);
    const QStringList afterTwo = stateOf(byPresses->document()->table());

    Profile p;
    auto w = open(p);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const Idx before = listed(*w);
    int runs = 0;
    connect(w->document(), &FilterDocument::stepApplied, w.get(), [&runs] { ++runs; });
    QVERIFY(clickThroughWindow(child<QWidget>(*w, step), triple ? 3 : 2));
    QCOMPARE(runs, triple ? 2 : 1);
    QCOMPARE(stateOf(w->document()->table()), triple ? afterTwo : afterOne);
    QVERIFY(listed(*w) != before);
    press(*w, "cmdRetn");
    QCOMPARE(listed(*w), triple ? listedAfterOne : before);
    QVERIFY(prompter.allAnswered());
  }

  // The window opens on the list; Tab leaves the list for the commands below it, ahead of the
  // conditions; the conditions' scroll area is no tab stop; the spread box is named, not read out
  // by its value.
  void theKeyboardMovesInReadingOrder() {
    Profile p;
    auto w = p.open(tableOf(kRows));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* list = child<QTableView>(*w, "MSFlexGrid1");
    QCOMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    QVERIFY(next && next != list);
    auto* conditions = child<QWidget>(*w, "conditionScroll");
    QVERIFY(!conditions->isAncestorOf(next));
    QCOMPARE(conditions->focusPolicy(), Qt::NoFocus);
    QCOMPARE(child<QComboBox>(*w, "Combo2")->lineEdit()->accessibleName(), QStringLiteral("均值差幅百分比"));
  }

  // On a large screen the room beyond what the conditions need goes to the list, whose reasons are
  // long. (The shared walk checks that the window fits a 1024×768 screen.)
  void theListTakesTheRoomLeft() {
    Profile p;
    auto w = p.open(tableOf(kRows));
    w->resize(1600, 1000);
    QVERIFY(child<QTableView>(*w, "MSFlexGrid1")->width() >= child<QWidget>(*w, "conditionScroll")->width());
  }

  // ---- whole-list steps ----

  void wholeListCommandsActOnTheLastStep_data() {
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<Idx>("left");
    QTest::addColumn<QString>("reasonOfRow1");
    // The sum step 40..50 keeps 2, 3, 4, 6 and removes 1 and 5 first.
    QTest::addRow("undo") << QStringList{"cmdRetn"} << Idx{1, 2, 3, 4, 5, 6} << "";
    QTest::addRow("undo twice") << QStringList{"cmdRetn", "cmdRetn"} << Idx{1, 2, 3, 4, 5, 6} << "";
    QTest::addRow("reset") << QStringList{"Command1"} << Idx{1, 2, 3, 4, 5, 6} << "";
    QTest::addRow("invert all") << QStringList{"Command2"} << Idx{1, 5} << "全部反选-各位数和大小:15 保留40~50";
    QTest::addRow("invert all twice") << QStringList{"Command2", "Command2"} << Idx{2, 3, 4, 6}
                                      << "全部反选-全部反选-各位数和大小:15 保留40~50";
    QTest::addRow("invert last") << QStringList{"Command3"} << Idx{1, 5} << "上次反选-各位数和大小:15 保留40~50";
    // Undo brings back what the inversion removed; the rows it brought in keep their reasons.
    QTest::addRow("undo after invert all") << QStringList{"Command2", "cmdRetn"} << Idx{1, 2, 3, 4, 5, 6}
                                           << "全部反选-各位数和大小:15 保留40~50";
  }
  void wholeListCommandsActOnTheLastStep() {
    QFETCH(QStringList, commands);
    QFETCH(Idx, left);
    QFETCH(QString, reasonOfRow1);
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    setBounds(*w, "Text2", "40", "50");
    press(*w, "Option23");
    for (const QString& c : commands) press(*w, c);
    QCOMPARE(listed(*w), left);
    QCOMPARE(w->windowTitle(), listCaption(int(left.size())));
    QCOMPARE(headings(*w).size(), 6);
    QCOMPARE(reasonShown(*w, 1), reasonOfRow1);
  }

  void aClickTogglesARowAndGreysItsFirstCell() {
    Profile p;
    auto w = p.open(tableOf(kRows));
    auto* view = child<QTableView>(*w, "MSFlexGrid1");
    const QRect cell = view->visualRect(view->model()->index(2, 3));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w->windowTitle(), listCaption(5));
    QCOMPARE(listed(*w).size(), size_t(6));  // still shown, greyed
    QCOMPARE(view->model()->index(2, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(178, 178, 178));
    QCOMPARE(w->document()->table().reason(2), QString("手工删除"));
    // The row stays visibly removed while it is the current, selected row.
    view->setCurrentIndex(view->model()->index(2, 0));
    QVERIFY(view->selectionModel()->isRowSelected(2, {}));
    const QRect first = view->visualRect(view->model()->index(2, 0));
    const QImage shown = view->viewport()->grab().toImage();
    QCOMPARE(shown.pixelColor(first.left() + 2, first.center().y()), QColor(178, 178, 178));
    QVERIFY(shown.pixelColor(view->visualRect(view->model()->index(2, 3)).left() + 2, first.center().y()) !=
            QColor(178, 178, 178));
    // The keyboard brings it back.
    view->setCurrentIndex(view->model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(w->windowTitle(), listCaption(6));
    QVERIFY(!view->model()->index(2, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(w->document()->table().reason(2), QString());
  }

  // A ticket taken out by the keyboard looks out (its numbers grey) and a screen reader hears it
  // is out (every cell's description), in the remaining rows' view and in the all-rows view; a
  // kept ticket and a restored one do neither.
  void aRemovedTicketLooksAndReadsRemovedUntilRestored_data() {
    QTest::addColumn<bool>("allRows");
    QTest::newRow("remaining rows") << false;
    QTest::newRow("all rows") << true;
  }
  void aRemovedTicketLooksAndReadsRemovedUntilRestored() {
    QFETCH(bool, allRows);
    Profile p;
    auto w = p.open(tableOf(kRows));
    if (allRows) child<QRadioButton>(*w, "optZzuhe_1")->click();
    auto* view = child<QTableView>(*w, "MSFlexGrid1");
    QAbstractItemModel* m = view->model();
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(view)->tableInterface();
    QVERIFY(table);
    const QColor grey(178, 178, 178);
    // What row `row` shows and says: per cell its description, and per number cell whether it is grey.
    const auto state = [&](int row) {
      QStringList heard;
      int greyNumbers = 0;
      for (int c = 0; c < m->columnCount(); ++c) {
        heard << table->cellAt(row, c)->text(QAccessible::Description);
        const QVariant fg = m->index(row, c).data(Qt::ForegroundRole);
        if (c >= 1 && c <= 5 && fg.isValid() && fg.value<QBrush>().color() == grey) ++greyNumbers;
      }
      heard.removeDuplicates();
      return heard.join('|') + QStringLiteral(" grey:%1").arg(greyNumbers);
    };
    const QString kept = state(2);
    QCOMPARE(kept, QString(" grey:0"));
    view->setCurrentIndex(m->index(2, 3));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(w->document()->table().reason(2), QString("手工删除"));
    QCOMPARE(state(2), QString("已删除 grey:5"));
    QCOMPARE(state(1), kept);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(w->document()->table().reason(2), QString());
    QCOMPARE(state(2), kept);
  }

  // A step whose write meets a damaged file gets the rebuild offered at opening; the rows as the
  // window holds them then go into the new file, so the step is not lost.
  void aStepWrittenOntoADamagedFileIsKeptThroughTheRebuild() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    const QString path = p.db().path();
    QVERIFY(test::damagePageOf(path, QStringLiteral("zuhe")));
    auto* view = child<QTableView>(*w, "MSFlexGrid1");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 3)).center());
    prompter.expectMessage(QStringLiteral("数据库文件已损坏"))
        .expectMessage(QStringLiteral("已重建 filnum.mdb"))
        .expectMessage(QStringLiteral("过滤结果已写入新建的数据库"));
    // The write after the step runs beside the window and comes back failed.
    w->document()->writeInBackground();
    QTRY_VERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join(';')));
    QVERIFY(prompter.shown()[0].contains(path));
    QCOMPARE(QDir(profileDir(p.session.strUser())).entryList({QStringLiteral("filnum 损坏*.mdb")}, QDir::Files).size(), 1);
    QVERIFY(!w->document()->pending());
    const CombinationTable stored = CombinationTable::load(p.db(), QStringLiteral("zuhe"));
    QCOMPARE(stored.rowCount(), int(kRows.size()));
    QCOMPARE(stored.reason(2), QString("手工删除"));
    QCOMPARE(remainingOf(stored), remainingOf(w->document()->table()));
    // Later steps are written as usual.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 3)).center());
    QVERIFY(w->document()->flush());
    QCOMPARE(CombinationTable::load(p.db(), QStringLiteral("zuhe")).reason(2), QString());
    QCOMPARE(prompter.shown().size(), 3);
  }

  // The template filter relists with a "选择" column, under the caption every list has, which says
  // what a click on a ticket does.
  void theTemplateFilterRelistsWithItsChoiceColumn() {
    Profile p;
    ScriptedPrompter prompter;
    CombinationTable moban = tableOf({{6, 7, 8, 9, 10}, {1, 2, 3, 4, 5}}, "zuheMoban");
    p.write(moban);
    auto w = p.open(tableOf(kRows));
    press(*w, "Option43");
    QCOMPARE(listed(*w), (Idx{2, 3, 5, 6}));
    QCOMPARE(w->windowTitle(), QString("复选组合情况排列总表（每页至多显示10000注，单击任意注可删除或恢复）   合计：4注"));
    QCOMPARE(headings(*w), (QStringList{"号码索引", "1位", "2位", "3位", "4位", "5位", "选择"}));
    for (int r = 0; r < 4; ++r) QCOMPARE(grid(*w)->index(r, 6).data().toString(), QString("False"));
    // The next step relists as usual.
    press(*w, "cmdRetn");
    QCOMPARE(w->windowTitle(), listCaption(6));
    QCOMPARE(headings(*w).size(), 6);
  }

  // ---- the integrated filter ----

  void integratedFilterCombinesTheTickedConditions_data() {
    QTest::addColumn<bool>("andLogic");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("tolerance");
    QTest::addColumn<Idx>("left");
    // Sum 40..50 fails rows 1 and 5; span 10..20 fails rows 1, 4, 5 and 6.
    QTest::addRow("and keep") << true << true << false << Idx{2, 3};
    QTest::addRow("and keep, one allowed") << true << true << true << Idx{2, 3, 4, 6};
    QTest::addRow("and exclude") << true << false << false << Idx{1, 4, 5, 6};
    QTest::addRow("or keep") << false << true << false << Idx{2, 3, 4, 6};
    QTest::addRow("or exclude") << false << false << false << Idx{1, 5};
    QTest::addRow("or exclude, one allowed") << false << false << true << Idx{1, 4, 5, 6};
  }
  void integratedFilterCombinesTheTickedConditions() {
    QFETCH(bool, andLogic);
    QFETCH(bool, keep);
    QFETCH(bool, tolerance);
    QFETCH(Idx, left);
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    setBounds(*w, "Text2", "40", "50");
    setBounds(*w, "Text20", "10", "20");
    tick(*w, "Check1_0");
    tick(*w, "Check1_15");
    tick(*w, "Check3", tolerance);
    setText(*w, "TxtRc_0", "1");
    child<QRadioButton>(*w, andLogic ? "Option37_0" : "Option37_1")->click();
    child<QRadioButton>(*w, keep ? "Option1_0" : "Option1_1")->click();
    press(*w, "Option29");
    QCOMPARE(listed(*w), left);
    QVERIFY(child<StepOption>(*w, "Option29")->hasRun());
    // The keep choice stays what the screen shows.
    QCOMPARE(w->currentSettings().keep, keep);
    press(*w, "cmdRetn");
    QCOMPARE(listed(*w), (Idx{1, 2, 3, 4, 5, 6}));
  }

  void integratedFilterRefusesABadToleranceCount() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    tick(*w, "Check1_0");
    tick(*w, "Check3");
    setText(*w, "TxtRc_0", "x");
    prompter.expectMessage("容错个数请输入0~32767之间的数");
    press(*w, "Option29");
    QVERIFY(prompter.allAnswered());
    QCOMPARE(listed(*w).size(), size_t(6));
    QVERIFY(!child<StepOption>(*w, "Option29")->hasRun());
  }

  void tickingConditionsKeepsTheToleranceCountInStep() {
    Profile p;
    auto w = p.open(tableOf(kRows));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    for (int k = 0; k < 15; ++k) tick(*w, QStringLiteral("Check1_%1").arg(k));
    QCOMPARE(child<QLineEdit>(*w, "TxtRc_0")->text(), QString("2"));
    auto* percent = child<QLineEdit>(*w, "TxtRc_1");
    percent->setFocus();
    percent->setText("20");
    child<QLineEdit>(*w, "TxtRc_0")->setFocus();
    QCOMPARE(child<QLineEdit>(*w, "TxtRc_0")->text(), QString("3"));
    // A huge count gives the largest percent, not a wrapped negative one.
    child<QLineEdit>(*w, "TxtRc_0")->setText("9999999999");
    percent->setFocus();
    QCOMPARE(percent->text(), QString("32767"));
  }

  // ---- template steps by the right button ----

  void theRightButtonRecordsATemplateStep_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<int>("kind");
    QTest::addRow("integrated") << "Option29" << true << 0;
    QTest::addRow("invert last") << "Command3" << true << 1;
    QTest::addRow("invert all") << "Command2" << true << 2;
    QTest::addRow("menu closed") << "Command2" << false << -1;
  }
  void theRightButtonRecordsATemplateStep() {
    QFETCH(QString, button);
    QFETCH(bool, choose);
    QFETCH(int, kind);
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    tick(*w, "Check1_0");
    int recorded = 0;
    connect(w.get(), &FilterWindow::templateStepRecorded, this, [&recorded](int n) { recorded = n; });
    const auto popup = answerPopup(choose);
    rightButton(child<QWidget>(*w, button));
    QCOMPARE(listed(*w).size(), size_t(6));  // nothing ran
    QCOMPARE(templateStepCount(p.db()), choose ? 1 : 0);
    QCOMPARE(recorded, choose ? 1 : 0);
    if (choose) {
      Statement q = p.db().prepare("SELECT intCmdnb, chk0 FROM moban");
      QVERIFY(q.executeStep());
      QCOMPARE(q.getColumn(0).getInt(), kind);
      if (kind == 0) QCOMPARE(q.getColumn(1).getInt(), 1);
    }
  }

  // The window's own steps go through the panel's popup, so the window holds one "mnuAdm", and the
  // panel's step browser sees them at once.
  void recordedWindowStepsCanBeBrowsed() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    QCOMPARE(w->findChildren<QMenu*>("mnuAdm").size(), qsizetype(1));
    QCOMPARE(w->findChildren<QAction*>("mnuAdf").size(), qsizetype(1));
    auto popup = answerPopup(true);
    rightButton(child<QWidget>(*w, "Command3"));
    tick(*w, "Check1_0");
    setBounds(*w, "Text2", "40", "50");
    popup = answerPopup(true);
    rightButton(child<QWidget>(*w, "Option29"));
    QCOMPARE(templateStepCount(p.db()), 2);
    auto* browser = child<QScrollBar>(*w, "HScroll1");
    QCOMPARE(browser->maximum(), 2);

    // Browsing the integrated step puts its settings back into the register.
    setBounds(*w, "Text2", "1", "2");
    tick(*w, "Check1_0", false);
    browser->setValue(2);
    QCOMPARE(child<QLabel>(*w, "Label3")->text(),
             QString("模板过滤第2步，使用“多参数整合过滤”功能，参数设置详见参数设置列表"));
    QCOMPARE(child<QLineEdit>(*w, "Text2_0")->text(), QString("40"));
    QCOMPARE(child<QLineEdit>(*w, "Text2_1")->text(), QString("50"));
    QVERIFY(child<QCheckBox>(*w, "Check1_0")->isChecked());
    browser->setValue(1);
    QCOMPARE(child<QLabel>(*w, "Label3")->text(), QString("模板过滤第1步，使用“上次过滤反选(R)”按钮功能"));
    QCOMPARE(listed(*w).size(), size_t(6));  // browsing runs nothing
  }

  // ---- saved settings ----

  void aSavedSettingComesBack() {
    Profile p;
    auto w = p.open(tableOf(kRows));
    setBounds(*w, "Text2", "33", "77");
    setText(*w, "TxtRc_0", "4");
    {
      ScriptedPrompter prompter;
      prompter.expectInput("请输入本次的过滤设置名字：", "");  // cancelled: nothing saved
      prompter.expectInput("请输入本次的过滤设置名字：", "我的设置");
      press(*w, "Command7");
      QCOMPARE(countRows(p.db(), "Canshu"), 0);
      press(*w, "Command7");
      QCOMPARE(countRows(p.db(), "Canshu"), 1);
      QVERIFY(prompter.inputDefaults().value(0).startsWith("过滤设置保存于"));
    }
    setBounds(*w, "Text2", "1", "2");
    setText(*w, "TxtRc_0", "0");
    const auto hook = whenShown<NamePicker>([] {
      if (auto* picker = topLevel<NamePicker>("frmFind")) picker->pickRow(0);
    });
    press(*w, "Command6");
    QCOMPARE(child<QLineEdit>(*w, "Text2_0")->text(), QString("33"));
    QCOMPARE(child<QLineEdit>(*w, "Text2_1")->text(), QString("77"));
    QCOMPARE(child<QLineEdit>(*w, "TxtRc_0")->text(), QString("4"));
  }

  // ---- paging ----

  // The settings picker works from the keyboard: Enter picks the current row; its table is named
  // and headed in Chinese.
  void theSettingsPickerTakesEnter() {
    Profile p;
    auto w = p.open(tableOf(kRows));
    setBounds(*w, "Text2", "33", "77");
    {
      ScriptedPrompter prompter;
      prompter.expectInput("请输入本次的过滤设置名字：", "键盘");
      press(*w, "Command7");
    }
    setBounds(*w, "Text2", "1", "2");
    QString heading, name;
    const auto hook = whenShown<NamePicker>([&] {
      auto* picker = topLevel<NamePicker>("frmFind");
      if (!picker) return;
      heading = picker->grid()->horizontalHeaderItem(0)->text();
      name = QAccessible::queryAccessibleInterface(picker->grid())->text(QAccessible::Name);
      QTest::keyClick(picker->grid(), Qt::Key_Return);
    });
    press(*w, "Command6");
    QCOMPARE(heading, QStringLiteral("过滤设置名"));
    QVERIFY(!name.isEmpty());
    QCOMPARE(child<QLineEdit>(*w, "Text2_0")->text(), QString("33"));
    QCOMPARE(child<QLineEdit>(*w, "Text2_1")->text(), QString("77"));
  }

  void pagingShowsOneBlockOfIdx() {
    Profile p;
    ScriptedPrompter prompter;
    Rows rows;
    for (int a = 1; a <= 26 && rows.size() < 25000; ++a)
      for (int b = a + 1; b <= 27 && rows.size() < 25000; ++b)
        for (int c = b + 1; c <= 28 && rows.size() < 25000; ++c)
          for (int d = c + 1; d <= 29 && rows.size() < 25000; ++d)
            for (int e = d + 1; e <= 30 && rows.size() < 25000; ++e) rows.push_back({a, b, c, d, e});
    CombinationTable t = tableOf(rows);
    for (int r = 10000; r < 11000; ++r) t.unslt[static_cast<size_t>(r)] = 1;
    auto w = p.open(std::move(t));
    setText(*w, "Text1", "2");
    press(*w, "Command111");
    QCOMPARE(grid(*w)->rowCount(), 9000);
    QCOMPARE(grid(*w)->index(0, 0).data().toInt(), 11001);
    QCOMPARE(w->windowTitle(), listCaption(24000));  // the caption keeps the total
    for (const QString& bad : {QString("4"), QString("0"), QString(), QString("1.5"), QString("1e1")}) {
      prompter.expectMessage("请输入1~3之间的页码");
      setText(*w, "Text1", bad);
      press(*w, "Command111");
      QCOMPARE(grid(*w)->rowCount(), 9000);
    }
    QVERIFY(prompter.allAnswered());
    auto* box = child<QLineEdit>(*w, "Text1");
    box->setText("3");
    QTest::keyClicks(box, ". ");
    QCOMPARE(box->text(), QString("3"));
  }

  // ---- export and print ----

  void theExportWritesTheRemainingRows() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    setBounds(*w, "Text2", "40", "50");
    press(*w, "Option23");
    tick(*w, "Check1_0");
    tick(*w, "Check1_15");
    press(*w, "Option42");
    const QString path = dataDir() + "/Zuhe.xlsx";
    QCOMPARE(p.opened, QStringList{path});
    QVERIFY(QFileInfo(path).size() > 0);
  }

  // The export computes its columns aside: the list keeps the value column of the step that ran,
  // under that step's heading, and the database keeps those values when the window closes.
  void anExportLeavesTheListAndTheStoredTableAlone() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    setBounds(*w, "Text2", "10", "200");
    press(*w, "Option23");  // 各位数和 keeps every row and lists the sums
    auto valueColumn = [&w] {
      QStringList out;
      for (int r = 0; r < grid(*w)->rowCount(); ++r) out << grid(*w)->index(r, 6).data().toString();
      return out;
    };
    const QStringList sums = {"15", "48", "44", "40", "110", "50"};
    QCOMPARE(valueColumn(), sums);
    const QStringList shownHeadings = headings(*w);
    QCOMPARE(shownHeadings.value(6), QString("各位数和"));
    tick(*w, "Check1_3");  // 偶数个数
    tick(*w, "Check1_15");
    press(*w, "Option42");
    QCOMPARE(p.opened.size(), 1);
    QCOMPARE(headings(*w), shownHeadings);
    QCOMPARE(valueColumn(), sums);
    w->accept();
    const CombinationTable stored = CombinationTable::load(p.db(), "zuhe");
    for (int r = 0; r < stored.rowCount(); ++r)
      QCOMPARE(QString::number(stored.canshu[static_cast<size_t>(r)]), sums[r]);
    QVERIFY(prompter.allAnswered());
  }

  // Without a printer 打印预览 shows the preview all the same, with nothing said first.
  void printPreviewNeedsNoPrinter() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    w->setPrintOutput(PrintOutput{[] { return false; }, [](const QString&) { return true; }});
    bool previewed = false;
    const auto hook = whenShown<QPrintPreviewDialog>([&previewed] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->objectName() == "printPreview") {
        previewed = d->findChild<QAction*>("savePdf") != nullptr;
        d->reject();
      }
    });
    press(*w, "CmdPrint");
    QVERIFY(previewed);
    QVERIFY(prompter.shown().isEmpty());
    QVERIFY(!QFile::exists(profileDir(p.session.strUser()) + "/Print.txt"));
  }

  // The print holds what the list shows and the help page says: the remaining tickets or, in the
  // all-rows view, every ticket, each filtered one marked with its reason as the list shows it.
  void printingWithoutAPreviewWritesPrintTxt_data() {
    QTest::addColumn<bool>("allRows");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("secondLine");
    QTest::newRow("remaining") << false
                               << "<1>03 04 10 11 20    <2>01 05 09 12 17    <3>06 07 08 09 10    <4>02 04 06 08 30    "
                               << QString();
    QTest::newRow("all rows")
        << true
        << "<1>01 02 03 04 05 [已过滤:各位数和大小:15 保留40~50]    <2>03 04 10 11 20    <3>01 05 09 12 17    "
           "<4>06 07 08 09 10    "
        << "<5>20 21 22 23 24 [已过滤:各位数和大小:110 保留40~50]    <6>02 04 06 08 30    ";
  }
  void printingWithoutAPreviewWritesPrintTxt() {
    QFETCH(bool, allRows);
    QFETCH(QString, firstLine);
    QFETCH(QString, secondLine);
    Profile p;
    ScriptedPrompter prompter;
    p.session.setDayin(4);
    auto w = p.open(tableOf(kRows));
    QString openedFile;
    w->setPrintOutput(PrintOutput{[] { return false; },
                                  [&openedFile](const QString& f) {
                                    openedFile = f;
                                    return true;
                                  },
                                  [] { return false; }});
    setBounds(*w, "Text2", "40", "50");
    press(*w, "Option23");
    if (allRows) child<QRadioButton>(*w, "optZzuhe_1")->click();
    QCOMPARE(w->windowTitle(), listCaption(4));
    press(*w, "CmdPrint");
    QVERIFY(prompter.shown().isEmpty());
    const QString path = profileDir(p.session.strUser()) + "/Print.txt";
    QCOMPARE(openedFile, path);
    QStringList expected = {"购买期数:1", firstLine};
    if (!secondLine.isEmpty()) expected << secondLine;
    const QStringList lines = readGbkLines(path).value_or(QStringList{});
    QCOMPARE(lines.mid(0, lines.size() - 1), expected);
    QVERIFY(lines.last().startsWith("打印时间:"));

    // The help page says so, with the very mark the print uses.
    QFile help(QDir(HelpWindow::helpFolder()).filePath("filter.html"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(help.readAll());
    QVERIFY(page.contains(QStringLiteral("“过滤剩余”时打印的是剩下的组合")));
    QVERIFY(page.contains(QStringLiteral("“所有组合(含被过滤)显示”时被滤掉的组合也打印出来，每注号码后注明“%1”")
                              .arg(filteredMark(QStringLiteral("过滤缘故")))));
  }

  // The view chosen in "过滤缘故显示" is the view listed and printed. Choosing 过滤剩余 after the
  // all-rows view, by the mouse, by the keyboard or by the option's accessible action, lists the
  // remaining rows at once (and the print holds them alone), as does a pointer tool's click at the
  // middle of the box the accessibility bus reports; the focus leaving 所有组合(含被过滤)显示 keeps
  // every row listed. An accessible action chooses the all-rows view
  // too, as a screen reader, switch access or voice control runs it.
  void theViewChosenIsTheViewListed_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("remaining");  // 过滤剩余 chosen and listed afterwards
    for (const char* mode : {"GAganMb", "GAgan", "GAganRoteMb", "GAganZhMb"}) {
      QTest::addRow("%s, click", mode) << mode << "click" << true;
      QTest::addRow("%s, click at the accessible centre", mode) << mode << "centre" << true;
      QTest::addRow("%s, arrow key", mode) << mode << "arrow" << true;
      QTest::addRow("%s, space", mode) << mode << "space" << true;
      QTest::addRow("%s, focus leaving", mode) << mode << "tab" << false;
      QTest::addRow("%s, accessible action toggle", mode) << mode << QAccessibleActionInterface::toggleAction() << true;
      QTest::addRow("%s, accessible action press", mode) << mode << QAccessibleActionInterface::pressAction() << true;
    }
  }
  void theViewChosenIsTheViewListed() {
    QFETCH(QString, mode);
    QFETCH(QString, how);
    QFETCH(bool, remaining);
    Profile p;
    ScriptedPrompter prompter;
    const Rows rows = everyFiveOf(13);
    auto w = p.open(tableOf(rows, filterMode(mode)->tableName()), mode);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    setBounds(*w, "Text2", "15", "25");  // 各位数和: a few of the 1,287 rows
    press(*w, "Option23");
    const CombinationTable& t = w->document()->table();
    const Idx kept = remainingOf(t);
    QVERIFY(!kept.empty() && kept.size() < rows.size() / 10);
    const int keptPages = previewPages(*w);
    auto* allRows = child<QRadioButton>(*w, "optZzuhe_1");
    auto* remainingRows = child<QRadioButton>(*w, "optZzuhe_0");
    QVERIFY(remainingRows->isChecked());
    // What an assistive tool runs of an option: the action it offers.
    const bool byAction = how == QAccessibleActionInterface::toggleAction() || how == QAccessibleActionInterface::pressAction();
    const auto runAction = [&how](QRadioButton* option) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(option);
      QVERIFY(accessible && accessible->actionInterface());
      QVERIFY2(accessible->actionInterface()->actionNames().contains(how),
               qPrintable(accessible->actionInterface()->actionNames().join(", ")));
      accessible->actionInterface()->doAction(how);
    };

    if (byAction) {
      runAction(allRows);
      QVERIFY(allRows->isChecked() && !remainingRows->isChecked());
    } else {
      allRows->click();
    }
    QCOMPARE(grid(*w)->rowCount(), int(rows.size()));
    const int allPages = previewPages(*w);
    QVERIFY2(keptPages >= 1 && allPages > keptPages, qPrintable(QStringLiteral("%1, %2").arg(keptPages).arg(allPages)));

    w->activateWindow();  // again, after the previews
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    allRows->setFocus(Qt::TabFocusReason);
    QVERIFY(allRows->hasFocus());
    if (how == "click") {
      QTest::mouseClick(remainingRows, Qt::LeftButton, {}, QPoint(6, remainingRows->height() / 2));
    } else if (how == "centre") {
      QCOMPARE(clickAccessibleCentre(remainingRows), remainingRows);
    } else if (how == "arrow") {
      QTest::keyClick(allRows, Qt::Key_Down);
      QVERIFY(remainingRows->hasFocus());
    } else if (how == "space") {
      remainingRows->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(remainingRows, Qt::Key_Space);
    } else if (byAction) {
      runAction(remainingRows);
    } else {
      QTest::keyClick(allRows, Qt::Key_Tab);
      QVERIFY(!allRows->hasFocus());
    }
    QCOMPARE(remainingRows->isChecked(), remaining);
    QCOMPARE(allRows->isChecked(), !remaining);
    QCOMPARE(grid(*w)->rowCount(), remaining ? int(kept.size()) : int(rows.size()));
    if (remaining) QCOMPARE(listed(*w), kept);
    QCOMPARE(previewPages(*w), remaining ? keptPages : allPages);
    QCOMPARE(w->windowTitle(), listCaption(int(kept.size())));
    QVERIFY(prompter.shown().isEmpty());
  }

  // Tab and Shift+Tab into "过滤缘故显示" land on the view listed, as into a group of radio
  // buttons, whichever end of the pair it stands at; the view was chosen without the focus (at the
  // opening, by an assistive tool's action).
  void tabIntoTheViewsLandsOnTheViewListed_data() {
    QTest::addColumn<bool>("allRows");
    QTest::addColumn<bool>("backward");
    QTest::newRow("Tab, 过滤剩余 listed") << false << false;
    QTest::newRow("Shift+Tab, 所有组合 listed") << true << true;
  }
  void tabIntoTheViewsLandsOnTheViewListed() {
    QFETCH(bool, allRows);
    QFETCH(bool, backward);
    Profile p;
    ScriptedPrompter prompter;
    auto w = p.open(tableOf(kRows));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* all = child<QRadioButton>(*w, "optZzuhe_1");
    auto* remaining = child<QRadioButton>(*w, "optZzuhe_0");
    QRadioButton* const listed = allRows ? all : remaining;
    if (allRows)
      QAccessible::queryAccessibleInterface(all)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(listed->isChecked());
    QWidget* const landed = tabbedInto(child<QWidget>(*w, "MSFlexGrid1"), {all, remaining}, backward);
    QCOMPARE(landed ? landed->objectName() : QStringLiteral("nothing"), listed->objectName());
    QVERIFY(prompter.shown().isEmpty());
  }

  // Every relisting of the remaining rows after the all-rows view chooses 过滤剩余: a step,
  // paging, and taking the table afresh.
  void everyRelistOfTheRemainingRowsChoosesThem_data() {
    QTest::addColumn<QString>("relist");
    QTest::newRow("step") << "step";
    QTest::newRow("paging") << "paging";
    QTest::newRow("reload") << "reload";
  }
  void everyRelistOfTheRemainingRowsChoosesThem() {
    QFETCH(QString, relist);
    Profile p;
    ScriptedPrompter prompter;
    auto w = afterSumStep(p);
    auto* allRows = child<QRadioButton>(*w, "optZzuhe_1");
    allRows->click();
    QCOMPARE(grid(*w)->rowCount(), int(kRows.size()));
    if (relist == "step") {
      press(*w, "Option23");
    } else if (relist == "paging") {
      setText(*w, "Text1", "1");
      press(*w, "Command111");
    } else {
      CombinationTable stepped = w->document()->table();  // as another command would write it back
      p.write(stepped);
      w->reloadTable();
    }
    QVERIFY(child<QRadioButton>(*w, "optZzuhe_0")->isChecked());
    QVERIFY(!child<QRadioButton>(*w, "optZzuhe_1")->isChecked());
    QCOMPARE(listed(*w), (Idx{2, 3, 4, 6}));
    QVERIFY(prompter.shown().isEmpty());
  }

  // Choosing 过滤剩余 again while it is chosen keeps the listing as it is: a rotation window's
  // remaining rows in the order of their numbers, a page of a paged list, by whichever way it is
  // chosen.
  void choosingTheRemainingRowsAgainKeepsTheListing_data() {
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("how");
    for (const char* listing : {"rotation", "page 2"})
      for (const char* how : {"click", "space", "accessible action"}) QTest::addRow("%s, %s", listing, how) << listing << how;
  }
  void choosingTheRemainingRowsAgainKeepsTheListing() {
    QFETCH(QString, listing);
    QFETCH(QString, how);
    Profile p;
    ScriptedPrompter prompter;
    std::unique_ptr<FilterWindow> w;
    if (listing == "rotation") {
      // Stored out of the order of their numbers, listed in it.
      const Rows reversed(kRows.rbegin(), kRows.rend());
      w = p.open(tableOf(reversed, filterMode("GAganRoteMb")->tableName()), "GAganRoteMb");
    } else {
      w = p.open(tableOf(everyFiveOf(19)), "GAgan");  // 11,628 rows: two pages
      setText(*w, "Text1", "2");
      press(*w, "Command111");
    }
    const auto shown = [&w] {
      QStringList out;
      for (int r = 0; r < grid(*w)->rowCount(); ++r) out << grid(*w)->index(r, 0).data().toString();
      return out;
    };
    const QStringList before = shown();
    if (listing == "rotation")
      QCOMPARE(before, (QStringList{"6", "4", "1", "5", "3", "2"}));
    else
      QCOMPARE(before.size(), 1628);
    auto* remainingRows = child<QRadioButton>(*w, "optZzuhe_0");
    QVERIFY(remainingRows->isChecked());
    if (how == "click") {
      QTest::mouseClick(remainingRows, Qt::LeftButton, {}, QPoint(6, remainingRows->height() / 2));
    } else if (how == "space") {
      remainingRows->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(remainingRows, Qt::Key_Space);
    } else {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(remainingRows);
      QVERIFY(accessible && accessible->actionInterface());
      accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    QVERIFY(remainingRows->isChecked());
    QCOMPARE(shown(), before);
    QVERIFY(prompter.shown().isEmpty());
  }

  // Enter in a box presses no command: in the template mode the template button would empty the
  // template. The page box pages on Enter.
  void enterInABoxPressesNoButton_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("template") << QStringLiteral("GAganZhMb");
    QTest::newRow("recall") << QStringLiteral("GAganMb");
  }
  void enterInABoxPressesNoButton() {
    QFETCH(QString, mode);
    Profile p;
    ScriptedPrompter prompter;
    const QString table = filterMode(mode)->tableName();
    auto w = p.open(tableOf(kRows, table), mode);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    for (QPushButton* b : w->findChildren<QPushButton*>())
      QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
    for (const char* box : {"Text2_0", "TxtRc_0", "Text25_3"}) {
      auto* edit = child<QLineEdit>(*w, box);
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_Return);
      QTest::keyClick(edit, Qt::Key_Enter);
    }
    QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.shown().join('\n')));
    QCOMPARE(listed(*w).size(), size_t(6));
    QCOMPARE(countRows(p.db(), table), 6);
    // The page box pages: a page beyond the list is refused as from 翻页.
    auto* page = child<QLineEdit>(*w, "Text1");
    page->setText("9");
    page->setFocus();
    prompter.expectMessage("请输入1~1之间的页码");
    QTest::keyClick(page, Qt::Key_Return);
    QVERIFY(prompter.allAnswered());
    QCOMPARE(countRows(p.db(), table), 6);
  }

  // ---- the store of record ----

  void theStateReachesTheDatabaseWhenTheWindowCloses() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = afterSumStep(p);
    w->accept();
    const CombinationTable stored = CombinationTable::load(p.db(), "zuhe");
    QCOMPARE(remainingOf(stored), (Idx{2, 3, 4, 6}));
    QCOMPARE(stored.reason(4), QString("各位数和大小:110 保留40~50"));
    QCOMPARE(stored.canshu[4], 110);
  }

  void aSecondCloseWhileTheWriteRunsIsNotRunInsideTheFirst() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = afterSumStep(p);
    int finished = 0;
    connect(w.get(), &QDialog::finished, this, [&] { ++finished; });
    // A close that arrives while the first one waits for the write, as a second click would.
    QMetaObject::invokeMethod(w.get(), [&] { w->reject(); }, Qt::QueuedConnection);
    w->accept();
    QCoreApplication::processEvents();
    QCOMPARE(finished, 1);
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(!w->document() || !w->document()->pending());
    QCOMPARE(remainingOf(CombinationTable::load(p.db(), "zuhe")), (Idx{2, 3, 4, 6}));
  }

  void closingWhenTheWriteFailsAsksOnceAndLosesNothing() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = afterSumStep(p, true);
    const Idx afterStep{2, 3, 4, 6};

    // Asked once; "stay" keeps the window and the step.
    prompter.expectMessage(QStringLiteral("不符合数据库表的约束"), MsgAnswer::Cancel);
    w->close();
    QVERIFY(w->isVisible());
    QCOMPARE(prompter.shown().filter("过滤结果没有写入数据库").size(), 1);
    QCOMPARE(remainingOf(w->document()->table()), afterStep);
    QCOMPARE(remainingOf(CombinationTable::load(p.db(), "zuhe")), (Idx{1, 2, 3, 4, 5, 6}));

    // Once the cause is gone the window writes and closes without a word.
    test::writeBeside(p.db(), "DROP TRIGGER refuse");
    w->close();
    QVERIFY(!w->isVisible());
    QVERIFY(prompter.allAnswered());
    QCOMPARE(prompter.shown().filter("过滤结果没有写入数据库").size(), 1);
    QCOMPARE(remainingOf(CombinationTable::load(p.db(), "zuhe")), afterStep);
  }

  void tryingAgainAndThenDiscardingTakesTheTableAsStored() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = afterSumStep(p, true);
    prompter.expectMessage("过滤结果没有写入数据库", MsgAnswer::Yes).expectMessage("过滤结果没有写入数据库", MsgAnswer::No);
    w->close();
    QVERIFY(!w->isVisible());
    QVERIFY(prompter.allAnswered());
    // Discarded: the document holds what the table holds.
    FilterDocument* doc = p.session.workspace()->document("zuhe");
    QVERIFY(doc && !doc->pending());
    QCOMPARE(remainingOf(doc->table()), (Idx{1, 2, 3, 4, 5, 6}));
    QCOMPARE(remainingOf(CombinationTable::load(p.db(), "zuhe")), (Idx{1, 2, 3, 4, 5, 6}));
  }

  void theRowsOutliveTheWindowAndReachTheDatabaseWhenTheProfileCloses() {
    Profile p;
    ScriptedPrompter prompter;
    auto w = afterSumStep(p);
    QAbstractItemModel* shown = grid(*w);
    QCOMPARE(shown->headerData(6, Qt::Horizontal).toString(), QString("各位数和"));
    // Destroyed without closing: nothing is written or shown from a destructor, and the grid's
    // last look at its model during the teardown reads rows that are still there.
    w.reset();
    FilterDocument* doc = p.session.workspace()->document("zuhe");
    QVERIFY(doc);
    QCOMPARE(remainingOf(doc->table()), (Idx{2, 3, 4, 6}));
    const QString path = p.db().path();
    QVERIFY(p.session.closeProfile().isEmpty());
    QVERIFY(!p.session.workspace());
    auto reopened = Database::open(path);
    QCOMPARE(remainingOf(CombinationTable::load(*reopened, "zuhe")), (Idx{2, 3, 4, 6}));
    QVERIFY(prompter.allAnswered());
  }

  void theTableIsTakenAfreshAfterARewrite() {
    Profile p;
    auto w = p.open(tableOf(kRows, "zuheMoban"), "GAganZhMb");
    CombinationTable rewritten = tableOf({{1, 2, 3, 4, 6}}, "zuheMoban");
    p.write(rewritten);
    w->reloadTable();
    QCOMPARE(listed(*w), (Idx{1}));
    QCOMPARE(w->windowTitle(), listCaption(1));
  }
};

QTEST_MAIN(FilterWindowTest)
#include "filter_window_uitest.moc"
