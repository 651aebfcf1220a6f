/*
 * Drives the super filter panel through its real controls and checks what it does to an eight-row
 * table, to the stored step template and to the signals it sends. A test queues the answers to the
 * coming prompts, presses a control, then compares the rows that remain, the reasons noted for
 * removed rows and the database. The left button runs a filter on the table, while the right
 * button records it as a template step that can later be browsed, replayed or deleted. Fixture
 * holds the state behind this and can reopen the panel over another table while database, settings
 * and collected signals live on.
 */
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QDir>
#include <QtTest>

#include "app/AppContext.h"
#include "store/Database.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "engine/filter/FilterFixture.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/StoredTable.h"
#include "ui/filter/SuperFilterPanel.h"
#include "engine/filter/TemplateReplay.h"
#include "engine/filter/TemplateSteps.h"
#include "app/workspace/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/UiHelpers.h"

using namespace velmora;
using namespace velmora::filter;
using namespace velmora::test;

namespace {

// Eight rows that each super filter splits differently.
CombinationTable rows(const QString& name = QStringLiteral("zuhe")) {
  // Rows are counted from 1 in the expectations below, so changing a number here shifts the
  // expected sets, the reasons and the traces of the whole suite.
  return smallTable({{1, 2, 3, 4, 5},
                     {1, 2, 3, 10, 11},
                     {3, 8, 15, 22, 27},
                     {5, 12, 20, 25, 28},
                     {6, 7, 8, 9, 10},
                     {3, 15, 20, 27, 30},
                     {11, 13, 17, 19, 21},
                     {2, 4, 6, 8, 24}},
                    name);
}

// One question of a prompt sequence and its answer.
struct Exchange {
  // Decides which other fields count: true hands answer to expectInput, false hands button to
  // expectMessage.
  bool input;
  QString part;
  QString answer;
  MsgAnswer button = MsgAnswer::Ok;
};
// An empty answer is how the cases below script Cancel on an input prompt.
Exchange in(const char* part, const char* answer) { return {true, part, answer}; }
Exchange msg(const char* part, MsgAnswer button = MsgAnswer::Ok) { return {false, part, {}, button}; }
// Appends to what p already expects, so it can be called again for each press. It has to come
// before the press that raises the prompts.
void script(ScriptedPrompter& p, const std::vector<Exchange>& steps) {
  for (const Exchange& e : steps) {
    if (e.input) p.expectInput(e.part, e.answer);
    else p.expectMessage(e.part, e.button);
  }
}

// The first answer is how many numbers follow, the second is the number itself.
const std::vector<Exchange> kKeepThree = {in("相生/相克个数", "1"), in("请输入第1个相克数", "3")};
const std::vector<Exchange> kSameThreeOverThree = {in("历史过滤", "3")};
// Three numbers taken two at a time make the pairs 3-15, 3-27 and 15-27; the closing 0 means no
// bankers, so no banker prompt follows.
const std::vector<Exchange> kRestraintGroups = {in("总数目", "3"), in("分组每组数目", "2"), in("请输入第1个相克数", "3"),
                                                in("请输入第2个相克数", "15"), in("请输入第3个相克数", "27"),
                                                in("总胆数目", "0")};

// A filter window's panel over its own database, history and table.
struct Fixture {
  // Members are destroyed in reverse order, so the panel goes before the controller it refers to,
  // then the workspace, the database and last this environment. Keep that order when adding
  // members.
  TestEnv env;
  Session session;
  // Built from session, which therefore has to be declared above it.
  AppContext ctx{session, test::scriptedSeam()};
  std::unique_ptr<Database> db;
  // The super filters' parameters the next panel opens with; they carry over from one panel to the next.
  SuperFilterParams preset;
  FilterSettings settings = FilterSettings::initial();
  std::unique_ptr<Workspace> workspace;
  // Not deleted by the fixture. Each open() replaces it, so a reference taken from table() must
  // not be kept across a reopening.
  FilterDocument* doc = nullptr;
  std::unique_ptr<FilterController> controller;
  std::unique_ptr<SuperFilterPanel> panel;
  // Both lists gather signals from every panel this fixture opens, so a test that counts entries
  // after a reopening has to clear or account for the earlier ones.
  std::vector<StepResult> finished;
  std::vector<FilterSettings> browsed;

  Fixture() {
    // The integrated filter that the replay test runs by hand is given the same 30; the two have
    // to agree.
    session.setPoolSize(30);
    // The newest draw comes last, so a search over 2 draws leaves out the first one here. Row 1
    // shares 1, 2, 3, 4 with the first draw, row 2 shares 1, 2, 3, row 8 shares 2, 4, 6, and row 5
    // equals the second draw.
    session.setFig(historyOf({{1, 2, 3, 4, 6}, {6, 7, 8, 9, 10}, {20, 21, 22, 23, 24}}));
    db = Database::create(env.root() + "/filnum.mdb");
    templates::createFilnumSchema(*db);
  }

  // Opens the panel of `modeName` over `table` (written first, as a listing command does).
  void open(const char* modeName = "GAganMb", CombinationTable table = rows()) {
    // The parameters live in the controller, so they are copied out before it is destroyed. Once a
    // panel has been open, its parameters replace whatever preset held.
    if (controller) preset = params();
    // Torn down from the user to the used: the panel refers to the controller, and the controller
    // works on the document adopted by the workspace.
    panel.reset();
    controller.reset();
    workspace.reset();
    // Has to come before the table is moved into the workspace below, as it is not usable for
    // writing afterwards.
    writeNewTable(*db, table);
    workspace = std::make_unique<Workspace>(*db);
    doc = workspace->adopt(std::move(table));
    controller = std::make_unique<FilterController>(ctx, *filterMode(modeName), doc);
    // Set before the panel is built, so that the panel starts with the carried-over parameters.
    params() = preset;
    // The lambda reads settings each time the panel asks, so a test can change them after opening
    // as well.
    panel = std::make_unique<SuperFilterPanel>(*controller, [this] { return settings; });
    // Connected afresh for each panel, since the old connections vanish with the old panel.
    QObject::connect(panel.get(), &SuperFilterPanel::stepFinished, [this](const StepResult& r) { finished.push_back(r); });
    QObject::connect(panel.get(), &SuperFilterPanel::settingsBrowsed,
                     [this](const FilterSettings& s) { browsed.push_back(s); });
    panel->show();
    // Gives a warning and goes on, so a later failure in a test may have its cause here.
    if (!QTest::qWaitForWindowExposed(panel.get())) qWarning("panel not shown");
  }

  const CombinationTable& table() const { return doc->table(); }
  // Refers into the current controller, so it needs an open() first and the reference ends with
  // the next one.
  SuperFilterParams& params() { return controller->superFilterParams(); }
  // A whole-list step of the window, run by hand.
  void step(void (*wholeList)(CombinationTable&)) { doc->edit(wholeList); }
  template <class T>
  T* child(const QString& name) const {
    // Many callers dereference the result at once, so the warning is what names the wrong control
    // when a lookup returns null.
    T* c = panel->findChild<T*>(name);
    if (!c) qWarning("no control %s", qPrintable(name));
    return c;
  }
  QScrollBar* browser() const { return child<QScrollBar>("HScroll1"); }
  QString label() const { return child<QLabel>("Label3")->text(); }
  void click(const QString& name) const { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
  int stepCount() const { return templateStepCount(*db); }

  // The right button (or the menu key) on `name`; the popup's item is chosen or the popup closed.
  // True when the popup came up.
  bool rightClick(const QString& name, bool choose) {
    // Shared with the callback, so the flag still exists if the callback outlives this call
    // because no popup came up.
    auto seen = std::make_shared<bool>(false);
    // Set up before the event is sent, because the popup appears while the event is being handled
    // and has to be answered from there.
    const auto hook = whenShown<QMenu>([seen, choose] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // Another kind of popup leaves the flag false, and so does a menu with a different name or
      // title, which makes the caller's check fail.
      if (!menu) return;
      *seen = menu->objectName() == "mnuAdm" && menu->title() == "添加模板(&D)";
      // The item is triggered while the menu is still open; without choose the menu is just
      // closed, as a user would dismiss it.
      if (choose) menu->findChild<QAction*>("mnuAdf")->trigger();
      menu->close();
    });
    QWidget* target = child<QWidget>(name);
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    // sendEvent returns after the widget has handled the event, so prompts, popup and recording
    // are over when the flag is read.
    QApplication::sendEvent(target, &press);
    return *seen;
  }
};

// The row numbers of an untouched rows() table, in the form remaining() returns.
std::set<int> all() { return {1, 2, 3, 4, 5, 6, 7, 8}; }

}  // namespace

// Qt Test runs the private slots one after another, with initTestCase first. Every test builds its
// own Fixture, so none depends on what another left behind.
class SuperPanelTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { setApplicationNames(); }

  void framesButtonsAndModes() {
    Fixture f;
    f.open();
    QCOMPARE(f.child<QWidget>("Frame3")->property("title").toString(), QStringLiteral("超级过滤"));
    // Goes through the filter definitions themselves, so a newly defined filter is checked too.
    // The control found by name and the one the panel returns for the id must be the same object.
    for (const SuperFilterDef& def : superFilters()) {
      auto* b = f.child<QRadioButton>(def.button);
      QVERIFY2(b, qPrintable(def.button));
      QCOMPARE(b->text(), def.caption);
      QCOMPARE(f.panel->button(def.id), b);
    }
    const std::vector<std::pair<const char*, const char*>> commands = {{"Command9", "过滤模板调用过滤(&B)"},
                                                                       {"Command5", "过滤模板末次删除(&D)"},
                                                                       {"Command4", "过滤模板清空(&L)"},
                                                                       {"cmdAdmb", "添加到组号模板(&A)"}};
    for (const auto& [name, caption] : commands) QCOMPARE(f.child<QPushButton>(name)->text(), QString(caption));
    QCOMPARE(f.child<QPushButton>("cmdAdmb")->toolTip(), QStringLiteral("添加到组号模板供调用"));
    QVERIFY(!f.browser()->accessibleName().isEmpty());
    QVERIFY(!f.child<QLabel>("Label3")->accessibleName().isEmpty());
    QCOMPARE(f.browser()->minimum(), 1);
    QCOMPARE(f.browser()->maximum(), 1);  // an empty template
    // The bar's maximum is 1 for an empty template and for a single step alike; the empty text is
    // what tells them apart.
    QCOMPARE(f.label(), QString());

    // The template's own window has no template filter, and its button empties the template.
    f.open("GAganZhMb", rows(kTemplateTable));
    // Looked up directly, since child() would warn about a control that is meant to be absent.
    QVERIFY(f.panel->findChild<QRadioButton*>("Option43") == nullptr);
    QVERIFY(f.panel->button(SuperFilter::TemplateMatch) == nullptr);
    QCOMPARE(f.child<QPushButton>("cmdAdmb")->text(), QStringLiteral("清空组号模板(&A)"));
  }

  void eachFilterAsksThenRuns() {
    struct Case {
      const char* what;
      const char* button;
      std::vector<Exchange> steps;
      std::set<int> left;  // empty: nothing ran
      // Counted from 1 like the sets, and read just for cases where a filter ran; reason() is
      // given this number less one.
      int removedRow = 0;
      QString reason{};
    };
    // 相克 with 1 and 2 drops rows 1 and 2, which hold both; row 8 holds 2 alone and stays. 相生 drops
    // row 8 for that same reason. The history filters also drop rows with more matches than their
    // number: row 1 shares four numbers with a draw and row 5 five, yet same-3 drops both. Among
    // the pairs of 3, 15 and 27, rows 3 and 6 qualify: the grouped restraint drops them, while the
    // grouped keep with banker 8 leaves row 3 alone, as row 6 lacks the 8.
    const std::vector<Case> cases = {
        {"相克 1 and 2", "Option25_0", {in("相生/相克个数", "2"), in("请输入第1个相克数", "1"), in("请输入第2个相克数", "2")},
         {3, 4, 5, 6, 7, 8}, 1, "相克号过滤*01**02*"},
        {"相生 1 and 2", "Option25_1", {in("相生/相克个数", "2"), in("请输入第1个相克数", "2"), in("请输入第2个相克数", "1")},
         {1, 2, 3, 4, 5, 6, 7}, 8, "相生号过滤*01**02*"},
        {"保留 3", "Option25_2", kKeepThree, {1, 2, 3, 6}, 4, "保留号过滤*03*"},
        {"历史同3 over 3 draws", "Option26", kSameThreeOverThree, {3, 4, 6, 7}, 8, "历史同3号滤 检索前 3 期2002001期 有3码相同"},
        {"历史同4 over 3 draws", "Option28", {in("历史过滤", "3")}, {2, 3, 4, 6, 7, 8}, 1,
         "历史同4号滤 检索前 3 期2002001期 有4码相同"},
        {"历史同5 over 2 draws", "Option27", {in("历史过滤", "2")}, {1, 2, 3, 4, 6, 7, 8}, 5,
         "历史同5号滤 检索前 2 期2002002期 有5码相同"},
        {"保留号分组 3 15 27 by two", "Option30",
         {in("总数目", "3"), in("分组每组数目", "2"), in("请输入第1个相克数", "3"), in("请输入第2个相克数", "15"),
          in("请输入第3个相克数", "27"), in("总胆数目", "1"), in("请输入第1个保留胆", "8")},
         {3}, 6, "保留号分组过滤  1胆"},
        {"相克号分组 3 15 27 by two", "Option31", kRestraintGroups, {1, 2, 4, 5, 7, 8}, 3, "相克号分组过滤 3 15 27  2个一组"},
        {"组合模版同号滤", "Option43", {}, {2, 3, 4, 6, 7, 8}, 5, "组合模版同号滤"},
        // Cancel anywhere ends the sequence: nothing runs, the parameters stay.
        {"Cancel on the count", "Option25_0", {in("相生/相克个数", "")}, {}},
        {"Cancel on a number", "Option25_2", {in("相生/相克个数", "2"), in("请输入第1个相克数", "4"), in("请输入第2个相克数", "")},
         {}},
        {"Cancel on the draw count", "Option27", {in("历史过滤", "")}, {}},
        {"Cancel on the range message", "Option30", {in("总数目", "10"), msg("请输入1~9之间的数字", MsgAnswer::Cancel)}, {}},
        {"Cancel on a banker", "Option31",
         {in("总数目", "1"), in("分组每组数目", "1"), in("请输入第1个相克数", "3"), in("总胆数目", "1"), in("相克胆", "")}, {}},
    };
    for (const Case& c : cases) {
      Fixture f;
      // The first entry is row 1 written backwards, and the template case still expects row 1 to
      // go: the order of the numbers must not matter.
      collectIntoTemplate(*f.db, smallTable({{5, 4, 3, 2, 1}, {6, 7, 8, 9, 10}}, kTemplateTable));
      // No script enters 9 or 17, so a cancelled sequence that had already stored some of its
      // answers would show up below.
      f.preset = SuperFilterParams::of({9}, 1, {17});
      f.open();
      const QStringList before = stateOf(f.table());
      ScriptedPrompter p;
      script(p, c.steps);
      f.click(c.button);
      QVERIFY2(p.allAnswered(), c.what);
      QVERIFY2(p.failures().isEmpty(), qPrintable(p.failures().join('\n')));
      // A cancelled sequence must leave no trace: same table, no signal, nothing waiting to be
      // written, and the old parameters.
      if (c.left.empty()) {
        QVERIFY2(stateOf(f.table()) == before, c.what);
        QVERIFY2(f.finished.empty(), c.what);
        QVERIFY2(!f.doc->pending(), c.what);
        QCOMPARE(f.params().entered(), std::vector<int>{9});
        QCOMPARE(f.params().enteredBankers(), std::vector<int>{17});
        continue;
      }
      QVERIFY2(remaining(f.table()) == c.left, c.what);
      QCOMPARE(f.table().reason(c.removedRow - 1), c.reason);
      QVERIFY2(f.finished.size() == 1 && f.finished[0].ran, c.what);
      // The change reaches the database.
      QVERIFY2(f.doc->pending(), c.what);
      QVERIFY(f.doc->flush());
      // Loads the table under the default name of rows(), so the comparison covers what was stored
      // and not the copy in memory.
      QCOMPARE(remaining(CombinationTable::load(*f.db, "zuhe")), c.left);
      QCOMPARE(f.stepCount(), 0);  // running records nothing
    }
  }

  void theKeyboardAndThePressActionRunTooAndTheAnswersStay() {
    Fixture f;
    f.open();
    ScriptedPrompter p;
    script(p, kKeepThree);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(f.child<QRadioButton>("Option25_2"));
    QVERIFY(button && button->actionInterface());
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // QTRY_COMPARE keeps the event loop running until the rows match, so the press need not have
    // finished when doAction returns. The extra parentheses keep the commas of the set from
    // splitting the macro's arguments.
    QTRY_COMPARE(remaining(f.table()), (std::set<int>{1, 2, 3, 6}));
    QCOMPARE(f.params().entered(), std::vector<int>{3});
    // The filter that ran is marked by a blue caption.
    QCOMPARE(f.child<QRadioButton>("Option25_2")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The next press asks again, starting from nothing of the last numbers.
    script(p, {in("相生/相克个数", "1"), in("请输入第1个相克数", "1")});
    f.click("Option25_0");
    // The second filter works on what the first one left: of rows 1, 2, 3 and 6, the first two
    // hold a 1 and go.
    QCOMPARE(remaining(f.table()), (std::set<int>{3, 6}));
    QCOMPARE(f.table().reason(0), QStringLiteral("相克号过滤*01*"));
    QVERIFY(p.allAnswered());
  }

  // The toggle action of a super filter runs it too, and leaves it shown as the one that ran.
  void theToggleActionRunsAsThePressDoes() {
    Fixture f;
    f.open();
    ScriptedPrompter p;
    script(p, kKeepThree);
    auto* option = f.child<QRadioButton>("Option25_2");
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(option);
    QVERIFY(button && button->actionInterface());
    // Just the first two names and their order are fixed; further actions may follow them.
    QCOMPARE(button->actionInterface()->actionNames().mid(0, 2),
             (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}));
    button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // Compared at once, without waiting: the toggle has to finish its work before doAction
    // returns.
    QCOMPARE(remaining(f.table()), (std::set<int>{1, 2, 3, 6}));
    QVERIFY(option->isChecked());
    QVERIFY(p.allAnswered());
  }

  void theRightButtonRecordsInsteadOfRunning() {
    Fixture f;
    f.open();
    // Kept until the end of the test, where it shows that none of the recordings touched the
    // table.
    const QStringList before = stateOf(f.table());
    ScriptedPrompter p;

    // Prompts, then the popup; choosing its item appends a step with the answers.
    script(p, kRestraintGroups);
    QVERIFY(f.rightClick("Option31", true));
    QCOMPARE(f.stepCount(), 1);
    QCOMPARE(f.browser()->maximum(), 1);
    std::optional<TemplateStep> step = readTemplateStep(*f.db, 1);
    QVERIFY(step);
    QCOMPARE(step->kind, 13);
    // sknum is the count of numbers, skzu the group size, and the numbers start at sk0, so the
    // third one, 27, is found in sk2.
    QCOMPARE(step->number("sknum"), 3);
    QCOMPARE(step->number("skzu"), 2);
    QCOMPARE(step->number("sk0"), 3);
    QCOMPARE(step->number("sk2"), 27);
    // Recording also leaves the answers as the panel's current parameters.
    QCOMPARE(f.params().groupSize, 2);

    script(p, {in("历史过滤", "2")});
    QVERIFY(f.rightClick("Option28", true));
    QCOMPARE(f.stepCount(), 2);
    QCOMPARE(f.browser()->maximum(), 2);
    QCOMPARE(readTemplateStep(*f.db, 2)->kind, 5);
    // For a history filter the same field holds the number of draws to search.
    QCOMPARE(readTemplateStep(*f.db, 2)->number("sknum"), 2);

    QVERIFY(f.rightClick("Option43", true));  // no prompts
    QCOMPARE(readTemplateStep(*f.db, 3)->kind, 15);

    // Closing the popup records nothing; Cancel in the prompts shows no popup at all.
    script(p, kKeepThree);
    QVERIFY(f.rightClick("Option25_2", false));
    QCOMPARE(f.stepCount(), 3);
    script(p, {in("相生/相克个数", "")});
    // False because the sequence ended at the first prompt, so the callback waiting for a menu
    // never ran.
    QVERIFY(!f.rightClick("Option25_0", true));
    QCOMPARE(f.stepCount(), 3);

    QVERIFY(p.allAnswered());
    QCOMPARE(stateOf(f.table()), before);  // nothing was filtered
    QVERIFY(f.finished.empty());
    QVERIFY(!f.doc->pending());
  }

  void browsingDescribesAndRestoresWithoutRunning() {
    Fixture f;
    FilterSettings recorded = FilterSettings::initial();
    recorded.boxes[0][0] = "20";
    recorded.boxes[0][1] = "90";
    recorded.ticked[0] = true;
    recorded.keep = false;
    // The inversion step is given the settings too, which lets the test show that browsing it does
    // not put them back.
    appendTemplateStep(*f.db, TemplateStepKind::InvertLast, recorded);
    appendSuperFilterStep(*f.db, SuperFilter::SameAsHistory5, SuperFilterParams{50});
    appendSuperFilterStep(*f.db, SuperFilter::GroupedRestraint, SuperFilterParams::of({3, 8, 15, 22}, 2, {30}));
    appendSuperFilterStep(*f.db, SuperFilter::Restraint, SuperFilterParams::of({5, 12, 20}));
    appendTemplateStep(*f.db, TemplateStepKind::Integrated, recorded);
    // Differs from the recorded steps, so the checks below can tell restored parameters from those
    // the panel opened with.
    f.preset = SuperFilterParams::of({9}, 1, {17});
    f.open();
    QCOMPARE(f.browser()->maximum(), 5);
    const QStringList before = stateOf(f.table());

    // A scroll bar signals a change only when its value really changes. It starts at 1, so step 1
    // is visited later, coming from step 4.
    f.browser()->setValue(3);
    QCOMPARE(f.label(), QStringLiteral("模板过滤第3步，使用“相克号分组过滤”单选按钮功能，总个数为：4，分别为：3，8，15，22。分为：2个一组，胆码为：30"));
    // Read out by a screen reader too.
    QCOMPARE(f.child<QLabel>("Label3")->accessibleDescription(), f.label());
    QCOMPARE(f.params().entered(), (std::vector<int>{3, 8, 15, 22}));
    QCOMPARE(f.params().groupSize, 2);
    QCOMPARE(f.params().enteredBankers(), std::vector<int>{30});  // a grouped step keeps its bankers

    f.browser()->setValue(2);
    QCOMPARE(f.label(), QStringLiteral("模板过滤第2步，使用“历史同5号滤”单选按钮功能，检索期数为：50"));
    f.browser()->setValue(4);
    QCOMPARE(f.label(), QStringLiteral("模板过滤第4步，使用“相克号过滤”单选按钮功能，总个数为：3，分别为：5，12，20。"));
    f.browser()->setValue(1);
    QVERIFY2(f.label().startsWith(QStringLiteral("模板过滤第1步，使用“上次过滤反选")), qPrintable(f.label()));
    QVERIFY(f.browsed.empty());  // none of these puts settings back

    f.browser()->setValue(5);
    QCOMPARE(f.label(), QStringLiteral("模板过滤第5步，使用“多参数整合过滤”功能，参数设置详见参数设置列表"));
    // Exactly one signal, sent by the integrated step; the four super filter and inversion steps
    // before it sent none.
    QCOMPARE(f.browsed.size(), size_t(1));
    QCOMPARE(f.browsed[0].boxes[0][0], QStringLiteral("20"));
    QCOMPARE(f.browsed[0].boxes[0][1], QStringLiteral("90"));
    QVERIFY(f.browsed[0].ticked[0]);
    QVERIFY(!f.browsed[0].keep);

    QCOMPARE(stateOf(f.table()), before);
    QVERIFY(f.finished.empty());
    QVERIFY(!f.doc->pending());
    QCOMPARE(f.stepCount(), 5);
  }

  // A template that cannot be read is said to be so, with the cause and the file, where the step
  // descriptions show: at opening and when a step is browsed.
  void anUnreadableTemplateSaysWhy() {
    Fixture f;
    appendSuperFilterStep(*f.db, SuperFilter::SameAsHistory5, SuperFilterParams{50});
    // Two steps are needed so that the bar can be moved off its starting value of 1 below.
    appendSuperFilterStep(*f.db, SuperFilter::SameAsHistory4, SuperFilterParams{40});
    f.open();
    QCOMPARE(f.browser()->maximum(), 2);
    // Removed behind the open panel, whose bar still offers two steps; the move to step 2 then has
    // to read a table that is gone.
    f.db->exec("DROP TABLE moban");
    f.browser()->setValue(2);
    QVERIFY2(f.label().startsWith(QStringLiteral("过滤模板未能读取：")), qPrintable(f.label()));
    QVERIFY2(f.label().contains(QDir::toNativeSeparators(f.db->path())), qPrintable(f.label()));
    f.panel->templateStepsChanged();
    // Reading the template again fails as well, and the bar falls back to the range of an empty
    // template.
    QCOMPARE(f.browser()->maximum(), 1);
    QVERIFY2(f.label().contains(QStringLiteral("表或列")), qPrintable(f.label()));
    QVERIFY(f.finished.empty());
  }

  void replayEqualsTheSameStepsByHand() {
    Fixture f;
    FilterSettings integrated = FilterSettings::initial();
    // Rows 1 and 6 add up to 15 and 95, the only sums outside 20 to 90. Row 4 adds up to exactly
    // 90 and stays.
    integrated.boxes[0][0] = "20";
    integrated.boxes[0][1] = "90";
    integrated.ticked[0] = true;
    // Row 3 written backwards, so the template filter removes that row.
    collectIntoTemplate(*f.db, smallTable({{27, 22, 15, 8, 3}}, kTemplateTable));

    // By hand: the integrated filter (the window's), then three super filters and an inversion.
    f.open();
    ScriptedPrompter p;
    // Applied straight to the document, because this filter belongs to the window and has no
    // button on the panel.
    QVERIFY(f.doc->apply([&](CombinationTable& t) { return runIntegrated(t, integrated, envFromHistory(f.session.fig(), 30)); }).ran);
    script(p, kSameThreeOverThree);
    f.click("Option26");
    f.click("Option43");
    f.step(invertLast);
    script(p, kRestraintGroups);
    f.click("Option31");
    // No row is left at this point. The state after one undo is kept as well, because a replay has
    // to match the hand-run steps in both.
    const QStringList byHand = stateOf(f.table());
    f.step(undoLastStep);
    const QStringList byHandUndone = stateOf(f.table());
    // 20..90 removes 1 and 6, same-3 removes 2, 5 and 8, the template 3; the inversion brings 3
    // back for 4 and 7, and the grouped step removes 3 again.
    QCOMPARE(remaining(f.table()), std::set<int>{3});

    // Recorded: the window's own steps through the engine, the super filters by the right button.
    appendTemplateStep(*f.db, TemplateStepKind::Integrated, integrated);
    script(p, kSameThreeOverThree);
    QVERIFY(f.rightClick("Option26", true));
    QVERIFY(f.rightClick("Option43", true));
    appendTemplateStep(*f.db, TemplateStepKind::InvertLast, integrated);
    // The inversion was written directly to the database, so the panel has to be told to count the
    // steps again.
    f.panel->templateStepsChanged();
    script(p, kRestraintGroups);
    QVERIFY(f.rightClick("Option31", true));
    QCOMPARE(f.browser()->maximum(), 5);
    QVERIFY(p.allAnswered());

    // Replayed on a fresh list with other settings and parameters in the window.
    f.preset = SuperFilterParams::of({1, 2}, 1, {});
    // Would change the outcome if the replay used the window's settings instead of the recorded
    // 20.
    f.settings.boxes[0][0] = "70";
    // The filters clicked by hand have left entries here; cleared so that the replay's own signal
    // can be counted.
    f.finished.clear();
    f.open();
    f.click("Command9");
    QCOMPARE(stateOf(f.table()), byHand);
    // Five steps replayed, but a single signal for the whole run.
    QCOMPARE(f.finished.size(), size_t(1));
    QCOMPARE(f.browsed.size(), size_t(1));
    QCOMPARE(f.browsed[0].boxes[0][0], QStringLiteral("20"));  // the window shows the recorded settings
    QCOMPARE(f.params().groupSize, 2);
    QVERIFY(f.doc->pending());
    // One undo takes back the last replayed step, not the whole replay.
    f.step(undoLastStep);
    QCOMPARE(stateOf(f.table()), byHandUndone);

    // The template's own window cannot run the template filter: the replay says which step it skipped.
    f.open("GAganZhMb", rows(kTemplateTable));
    p.expectMessage("第3步（组合模版同号滤）");
    f.click("Command9");
    QVERIFY(p.allAnswered());
    // Skipping step 3 does not stop the replay: the other steps still changed the table.
    QVERIFY(remaining(f.table()) != all());
  }

  void deletingStepsAsksFirst() {
    Fixture f;
    for (int n : {4, 5, 6}) appendSuperFilterStep(*f.db, SuperFilter::KeepNumbers, SuperFilterParams::of({n}));
    f.open();
    QCOMPARE(f.browser()->maximum(), 3);
    // Standing on the last step, so that deleting it forces the bar to move.
    f.browser()->setValue(3);
    ScriptedPrompter p;

    p.expectMessage("确定删除过滤模板的最后一步（第3步）", MsgAnswer::Cancel);
    f.click("Command5");
    QCOMPARE(f.stepCount(), 3);
    p.expectMessage("确定删除过滤模板的最后一步（第3步）", MsgAnswer::Ok);
    f.click("Command5");
    QCOMPARE(f.stepCount(), 2);
    // The bar follows the shorter template and shows the step it lands on.
    QCOMPARE(f.browser()->maximum(), 2);
    QCOMPARE(f.browser()->value(), 2);
    QVERIFY2(f.label().startsWith(QStringLiteral("模板过滤第2步")), qPrintable(f.label()));

    p.expectMessage("确定清空过滤模板的全部2步", MsgAnswer::Cancel);
    f.click("Command4");
    QCOMPARE(f.stepCount(), 2);
    p.expectMessage("确定清空过滤模板的全部2步", MsgAnswer::Ok);
    f.click("Command4");
    QCOMPARE(f.stepCount(), 0);
    QCOMPARE(f.browser()->maximum(), 1);

    // An empty template asks nothing and stays empty.
    f.click("Command5");
    // Nothing is scripted for these two clicks, so the check of failures() below covers a question
    // that should not have come up.
    f.click("Command4");
    QCOMPARE(f.stepCount(), 0);
    QVERIFY(p.allAnswered());
    QVERIFY2(p.failures().isEmpty(), qPrintable(p.failures().join('\n')));
    QVERIFY(f.finished.empty());
  }

  void theTemplateButtonCollectsOrEmpties() {
    Fixture f;
    f.open();
    ScriptedPrompter p;
    script(p, kKeepThree);
    f.click("Option25_2");  // rows 1, 2, 3, 6 remain

    p.expectMessage("是否把目前组合缩水后的号码加入组号模板", MsgAnswer::Cancel);
    f.click("cmdAdmb");
    QCOMPARE(TemplateKeys::load(*f.db).size(), size_t(0));
    p.expectMessage("是否把目前组合缩水后的号码加入组号模板", MsgAnswer::Ok).expectMessage("组号模板现有4注组合");
    // Just the four rows that survived the filter are collected, although the table started with
    // eight.
    f.click("cmdAdmb");
    p.expectMessage("是否把目前组合缩水后的号码加入组号模板", MsgAnswer::Ok).expectMessage("组号模板现有4注组合");
    f.click("cmdAdmb");  // twice: no duplicates
    QCOMPARE(TemplateKeys::load(*f.db).size(), size_t(4));
    // Keys and stored rows are both counted; adding the same four rows twice must leave four of
    // each.
    QCOMPARE(CombinationTable::load(*f.db, kTemplateTable).rowCount(), 4);

    // The template's own window empties it and then lists the empty table.
    f.finished.clear();
    // The argument is loaded before open() starts, so the stored rows are in hand when it writes
    // the table anew under the same name.
    f.open("GAganZhMb", CombinationTable::load(*f.db, kTemplateTable));
    QCOMPARE(f.table().rowCount(), 4);
    p.expectMessage("是否把目前组号模板清空", MsgAnswer::Ok);
    f.click("cmdAdmb");
    QCOMPARE(f.table().rowCount(), 0);
    QCOMPARE(f.finished.size(), size_t(1));
    // Nothing waits to be written, and the next check finds the stored table empty already.
    QVERIFY(!f.doc->pending());
    QCOMPARE(CombinationTable::load(*f.db, kTemplateTable).rowCount(), 0);
    // The emptied table filters like any other.
    script(p, kKeepThree);
    f.click("Option25_2");
    QVERIFY(f.doc->flush());
    QVERIFY(p.allAnswered());
    QVERIFY2(p.failures().isEmpty(), qPrintable(p.failures().join('\n')));
  }
};

// Supplies main() with the application object the widgets need. The moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SuperPanelTest)
#include "super_panel_uitest.moc"
