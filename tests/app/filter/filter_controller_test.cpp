#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/AppContext.h"
#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/filter/FilterController.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/TemplateReplay.h"
#include "engine/filter/StoredTable.h"
#include "engine/filter/FilterFixture.h"
#include "store/Database.h"
#include "store/Schemas.h"
#include "store/StoreWorker.h"
#include "support/ImmutableFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/Timing.h"
#include "support/WriteBeside.h"

using namespace velmora;
using namespace velmora::filter;
using test::smallTable;

namespace {

std::vector<quint8> out(const CombinationTable& t) { return t.unslt; }

// A profile's filter database with four rows listed in zuhe, and a controller of the recall mode
// over its document. `windowReadsOnly`: the session's connection only reads, as an opened profile
// holds it, so that a write on it fails at once.
struct Window {
  test::TestEnv env;
  Session session;
  AppContext ctx{session, test::scriptedSeam()};
  FilterDocument* doc = nullptr;
  std::unique_ptr<FilterController> controller;

  // The session's connection only reads, as an opened profile's does.
  Window() {
    auto db = Database::create(env.root() + "/filnum.mdb");
    templates::createFilnumSchema(*db);
    CombinationTable t = smallTable({{1, 2, 3, 4, 5}, {3, 12, 18, 21, 30}, {2, 4, 6, 8, 10}, {5, 7, 9, 11, 13}});
    writeNewTable(*db, t);
    session.setPoolSize(30);
    (void)session.setDbFilnum(std::move(db));
    doc = session.workspace()->open("zuhe");
    controller = std::make_unique<FilterController>(ctx, *filterMode("GAganMb"), doc);
  }
  Database& db() { return *session.dbFilnum(); }
  // 各位数和 30~60: rows 1 (15) and 2 (84) go out.
  void sumStep() {
    FilterSettings s = FilterSettings::initial();
    s.boxes[0] = {"30", "60", "18", ""};
    ASSERT_TRUE(controller->runCondition(0, s).ran);
  }
};

}  // namespace

TEST(FilterController, ClosingWritesFirstAndAFailedWriteLosesNothingWithoutAnAnswer) {
  test::TriggersAllowed triggers;  // the write is refused through one
  const std::vector<quint8> stepped{1, 1, 0, 0}, listed{0, 0, 0, 0};
  struct Case {
    const char* what;
    bool refused;                    // the database refuses the write
    std::vector<MsgAnswer> answers;  // to "过滤结果没有写入数据库"
    bool closes;
    std::vector<quint8> inMemory, inTable;
  };
  const std::vector<Case> cases = {
      {"written", false, {}, true, stepped, stepped},
      {"stay", true, {MsgAnswer::Cancel}, false, stepped, listed},
      {"try again, then discard", true, {MsgAnswer::Yes, MsgAnswer::No}, true, listed, listed},
  };
  for (const Case& c : cases) {
    Window w;
    test::ScriptedPrompter prompter;
    if (c.refused)
      test::writeBeside(w.db(), "CREATE TRIGGER refuse BEFORE UPDATE ON zuhe BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    w.sumStep();
    for (MsgAnswer a : c.answers) prompter.expectMessage(QStringLiteral("不符合数据库表的约束"), a);
    EXPECT_EQ(w.controller->mayClose(), c.closes) << c.what;
    EXPECT_TRUE(prompter.allAnswered()) << c.what;
    EXPECT_EQ(prompter.shown().size(), qsizetype(c.answers.size())) << c.what;  // once per attempt
    EXPECT_EQ(out(w.doc->table()), c.inMemory) << c.what;
    EXPECT_EQ(out(CombinationTable::load(w.db(), "zuhe")), c.inTable) << c.what;
    EXPECT_EQ(w.doc->pending(), !c.closes) << c.what;
  }
}

using test::setImmutable;

// The file turns read-only while the window holds its rows: the step and the close say 只读, the
// close offers only what can work (no second try of a write that cannot succeed), no journal is
// left behind, and the table is read again at once.
TEST(FilterController, AFileThatTurnedReadOnlyIsToldAsSuchAndLeavesNoJournal) {
  Window w;
  test::ScriptedPrompter prompter;
  w.sumStep();
  ASSERT_TRUE(w.doc->flush());  // the worker's connection is open for writing from here on
  const QString path = w.db().path();
  if (!setImmutable(path, true)) GTEST_SKIP() << "this file system cannot make a file read-only for the superuser";
  struct Restore {
    QString path;
    ~Restore() { setImmutable(path, false); }
  } restore{path};

  FilterSettings s = FilterSettings::initial();
  s.boxes[0] = {"40", "60", "18", ""};  // row 3 (30) goes out too
  ASSERT_TRUE(w.controller->runCondition(0, s).ran);
  EXPECT_FALSE(w.doc->flush());
  EXPECT_TRUE(w.doc->lastError().contains(QStringLiteral("只读"))) << w.doc->lastError().toStdString();
  EXPECT_FALSE(QFile::exists(path + "-journal"));

  prompter.expectMessage(QStringLiteral("只读"), MsgAnswer::Yes);
  EXPECT_TRUE(w.controller->mayClose());
  ASSERT_TRUE(prompter.allAnswered()) << prompter.pending().join('\n').toStdString();
  const QString question = prompter.shown().last();
  EXPECT_FALSE(question.contains(QStringLiteral("再试"))) << question.toStdString();
  EXPECT_FALSE(question.contains(QStringLiteral("读写磁盘出错"))) << question.toStdString();
  EXPECT_FALSE(QFile::exists(path + "-journal"));

  // The recall reads the table as it is stored, on this connection and on a new one alike.
  EXPECT_EQ(out(CombinationTable::load(w.db(), "zuhe")), (std::vector<quint8>{1, 1, 0, 0}));
  auto fresh = Database::open(path, Database::Mode::ReadOnly);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(out(CombinationTable::load(*fresh, "zuhe")), (std::vector<quint8>{1, 1, 0, 0}));
}

// The close asks only what can work: a second try where the failure may pass, no second try where
// it cannot (a table changed underneath, a read-only file, the size limit).
TEST(FilterController, TheCloseQuestionOffersOnlyWhatCanWork) {
  const struct Case {
    const char* what;
    DbCause cause;
    bool offersRetry;
  } cases[] = {
      {"busy", DbCause::Busy, true},          {"disk full", DbCause::DiskFull, true},
      {"disk error", DbCause::DiskIo, true},  {"read-only", DbCause::ReadOnly, false},
      {"changed", DbCause::Changed, false},   {"size limit", DbCause::SizeLimit, false},
      {"not tickets", DbCause::Malformed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(!DbError(c.cause, "/p/filnum.mdb", "x").retryCannotHelp(), c.offersRetry);
  }
}

TEST(FilterController, ARefusedStepSaysWhyAndChangesNothing) {
  Window w;
  test::ScriptedPrompter prompter;
  int k = 0;
  while (condition(k).name != QStringLiteral("首尾差值")) ++k;
  FilterSettings s = FilterSettings::initial();
  s.positions.fill(false);  // no position ticked: the span cannot be computed
  prompter.expectMessage(cannotRunMessage(condition(k), s));
  EXPECT_FALSE(w.controller->runCondition(k, s).ran);
  EXPECT_TRUE(prompter.allAnswered());
  EXPECT_FALSE(w.doc->pending());
  EXPECT_EQ(out(w.doc->table()), (std::vector<quint8>{0, 0, 0, 0}));
}

// Opening a mode's window without rows just written: what its table holds; a table the profile
// does not have yet says what to do first, and so does an empty combination template.
TEST(FilterController, AModeOpensOnItsTableOrSaysWhatToDoFirst) {
  Window w;
  test::ScriptedPrompter prompter;
  FilterDocument* recall = openModeDocument(w.ctx, *filterMode("GAganMb"), std::nullopt);
  ASSERT_EQ(recall, w.doc);

  const FilterMode& reading = modeOpenedBy(OpeningKind::ReadTickets);
  ASSERT_FALSE(reading.missingTableText().isEmpty());
  prompter.expectMessage(reading.missingTableText());
  EXPECT_EQ(openModeDocument(w.ctx, reading, std::nullopt), nullptr);

  ASSERT_FALSE(templateMode().missingTableText().isEmpty());
  prompter.expectMessage(templateMode().missingTableText());
  EXPECT_EQ(openModeDocument(w.ctx, templateMode(), std::nullopt), nullptr);
  EXPECT_TRUE(prompter.allAnswered());
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
}

// The super filters and the filter template run through the controller as the window's own steps
// do: asked through the context's prompter, run on the document, recorded, replayed and told.
TEST(FilterController, SuperFiltersAndTheTemplateRunThroughTheController) {
  Window w;
  test::ScriptedPrompter prompter;
  std::vector<FilterSettings> restored;
  QObject::connect(w.controller.get(), &FilterController::settingsRestored,
                   [&](const FilterSettings& s) { restored.push_back(s); });
  auto outRows = [&] {
    std::vector<int> rows;
    for (size_t r = 0; r < w.doc->table().unslt.size(); ++r)
      if (w.doc->table().unslt[r]) rows.push_back(int(r) + 1);
    return rows;
  };

  // 相克号过滤 with 3: rows 1 and 2 hold it. The answers stay for the next prompt.
  prompter.expectInput("相生/相克个数", "1").expectInput("请输入第1个相克数", "3");
  EXPECT_TRUE(w.controller->runSuperFilter(SuperFilter::Restraint).ran);
  EXPECT_EQ(outRows(), (std::vector<int>{1, 2}));
  EXPECT_EQ(w.controller->superFilterParams().entered(), std::vector<int>{3});
  EXPECT_TRUE(w.doc->pending());

  // Cancel ends the questions: nothing runs and the answers stay as they were.
  prompter.expectInput("相生/相克个数", "");
  EXPECT_FALSE(w.controller->runSuperFilter(SuperFilter::Companion).ran);
  EXPECT_EQ(outRows(), (std::vector<int>{1, 2}));
  EXPECT_EQ(w.controller->superFilterParams().entered(), std::vector<int>{3});

  // Recorded instead of run: 相克号过滤 with 5, then the integrated filter with 各位数和 30~60 ticked.
  prompter.expectInput("相生/相克个数", "1").expectInput("请输入第1个相克数", "5");
  ASSERT_TRUE(w.controller->askSuperFilter(SuperFilter::Restraint));
  EXPECT_EQ(w.controller->recordSuperFilter(SuperFilter::Restraint), 1);
  FilterSettings integrated = FilterSettings::initial();
  integrated.boxes[0] = {"30", "60", "18", ""};
  integrated.ticked[0] = true;
  EXPECT_EQ(w.controller->recordStep(TemplateStepKind::Integrated, integrated), 2);
  EXPECT_EQ(w.controller->templateSteps().steps, 2);
  EXPECT_EQ(outRows(), (std::vector<int>{1, 2}));  // recording runs nothing

  // Replayed over the whole list from other settings: rows 1 and 4 hold 5, row 2 sums 84; the
  // integrated step's settings are put back.
  w.controller->runWholeList(&resetAll);
  EXPECT_TRUE(w.controller->replayTemplate(FilterSettings::initial()).ran);
  EXPECT_EQ(outRows(), (std::vector<int>{1, 2, 4}));
  ASSERT_EQ(restored.size(), size_t(1));
  EXPECT_EQ(restored[0].boxes[0][1], QStringLiteral("60"));
  EXPECT_TRUE(restored[0].ticked[0]);

  // Browsing the first step puts its numbers into the parameters; the second step's settings go
  // back into the window.
  w.controller->superFilterParams() = SuperFilterParams::of({9});
  const std::optional<QString> first = w.controller->browseTemplateStep(1, FilterSettings::initial());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->contains(QStringLiteral("相克号过滤"))) << first->toStdString();
  EXPECT_EQ(w.controller->superFilterParams().entered(), std::vector<int>{5});
  EXPECT_FALSE(w.controller->browseTemplateStep(3, FilterSettings::initial()));
  EXPECT_TRUE(prompter.allAnswered());
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();

  // A template filter whose template cannot be read says so under the filter's caption.
  test::writeBeside(w.db(), "CREATE TABLE zuheMoban (broken INTEGER)");
  prompter.expectMessage("组号模板未能读取");
  EXPECT_FALSE(w.controller->runSuperFilter(SuperFilter::TemplateMatch).ran);
  ASSERT_FALSE(prompter.shown().isEmpty());
  EXPECT_TRUE(prompter.shown().last().startsWith(superFilter(SuperFilter::TemplateMatch).caption + '|'))
      << prompter.shown().last().toStdString();
  EXPECT_EQ(outRows(), (std::vector<int>{1, 2, 4}));

  // A template that cannot be read is told, and counts as empty.
  test::writeBeside(w.db(), "DROP TABLE moban");
  EXPECT_FALSE(w.controller->templateSteps().unreadable.isEmpty());
  prompter.expectMessage("过滤模板未能读取");
  w.controller->replayTemplate(FilterSettings::initial());
  EXPECT_TRUE(prompter.allAnswered());
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
}

// The longest gap the window's thread may show, far from the time the worker holds the file.
constexpr qint64 kLongestBeatGapMs = test::boundMs(100);

// Every write of the filter window goes through the profile's store worker: the window's
// connection only reads (a write on it would fail at once here), and the written rows are there.
TEST(FilterController, EveryWriteOfTheFilterWindowLandsThroughTheStoreWorker) {
  Window w;
  test::ScriptedPrompter prompter;
  Database& db = w.db();

  // Template steps of the window's own buttons and of a super filter.
  prompter.expectInput("相生/相克个数", "1").expectInput("请输入第1个相克数", "5");
  ASSERT_TRUE(w.controller->askSuperFilter(SuperFilter::Restraint));
  EXPECT_EQ(w.controller->recordSuperFilter(SuperFilter::Restraint), 1);
  EXPECT_EQ(w.controller->recordStep(TemplateStepKind::InvertAll, FilterSettings::initial()), 2);
  EXPECT_EQ(w.controller->recordStep(TemplateStepKind::InvertLast, FilterSettings::initial()), 3);
  prompter.expectMessage("确定删除过滤模板的最后一步", MsgAnswer::Yes);
  EXPECT_EQ(w.controller->deleteLastTemplateStep(), 2);
  EXPECT_EQ(templateStepCount(db), 2);

  // Saved settings of both windows: the five-number window's settings, the six-number window's bounds.
  FilterSettings settings = FilterSettings::initial();
  settings.boxes[0] = {"30", "60", "18", ""};
  prompter.expectInput("请输入本次的过滤设置名字", "five");
  w.controller->saveSetting(settings);
  FilterController six(w.ctx, sixNumberModes()[2], w.doc);
  prompter.expectInput("请输入本次的过滤设置名字", "six");
  six.saveSetting(settings);
  {
    Statement q = db.prepare("SELECT Name FROM Canshu ORDER BY rowid");
    QStringList names;
    while (q.executeStep()) names << QString::fromStdString(q.getColumn(0).getString());
    EXPECT_EQ(names, (QStringList{"five", "six"}));
  }

  // The combination template collected from the list, then shown; emptied from the template's own
  // window, which then lists nothing; collected again while that window shows it: the window takes
  // the rewritten table.
  prompter.expectMessage("是否把目前组合缩水后的号码加入组号模板", MsgAnswer::Yes).expectMessage("组号模板现有4注组合");
  EXPECT_FALSE(w.controller->runTemplateButton());
  EXPECT_EQ(CombinationTable::load(db, "zuheMoban").rowCount(), 4);
  FilterDocument* shown = openModeDocument(w.ctx, templateMode(), std::nullopt);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->table().rowCount(), 4);
  FilterController templateWindow(w.ctx, templateMode(), shown);
  prompter.expectMessage("是否把目前组号模板清空", MsgAnswer::Yes);
  EXPECT_TRUE(templateWindow.runTemplateButton());
  EXPECT_EQ(shown->table().rowCount(), 0);
  EXPECT_EQ(CombinationTable::load(db, "zuheMoban").rowCount(), 0);
  prompter.expectMessage("是否把目前组合缩水后的号码加入组号模板", MsgAnswer::Yes).expectMessage("组号模板现有4注组合");
  EXPECT_FALSE(w.controller->runTemplateButton());
  EXPECT_EQ(shown->table().rowCount(), 4);
  EXPECT_EQ(CombinationTable::load(db, "zuheMoban").rowCount(), 4);

  prompter.expectMessage("确定清空过滤模板的全部2步吗", MsgAnswer::Yes);
  EXPECT_EQ(w.controller->clearTemplateSteps(), 0);
  EXPECT_EQ(templateStepCount(db), 0);
  EXPECT_TRUE(prompter.allAnswered()) << prompter.pending().join('\n').toStdString();
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
}

// A template step recorded while the store worker holds the file for a write (a large state
// written after a step) waits its turn in the worker's queue: the window goes on painting
// meanwhile, and the step neither waits on the file's lock nor fails as busy.
TEST(FilterController, ATemplateStepRecordedWhileTheWorkerWritesNeitherFreezesNorFails) {
  Window w;
  test::ScriptedPrompter prompter;
  const std::shared_ptr<StoreWorker> worker = StoreWorker::existing(w.db().path());
  ASSERT_TRUE(worker);
  auto holding = std::make_shared<std::atomic<bool>>(false);
  worker->post([holding](Database& db) {
    Transaction tx(db);
    db.exec("CREATE TABLE scratch (x INTEGER)");
    holding->store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    tx.commit();
  });
  while (!holding->load()) std::this_thread::yield();

  test::Heartbeat heartbeat;
  EXPECT_EQ(w.controller->recordStep(TemplateStepKind::InvertAll, FilterSettings::initial()), 1);
  EXPECT_LT(heartbeat.longestGapMs(), kLongestBeatGapMs);
  EXPECT_TRUE(w.db().tableExists("scratch"));  // the write before it went first
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
  EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join('\n').toStdString();
}

// filnum.mdb replaced from outside while the profile is open (another file or an identical copy
// moved over it): the recall reads the file now in its place, and a step lands in that file and
// stays when recalled again.
TEST(FilterController, ARecallReadsAReplacedFileAndAStepLandsInIt) {
  const struct Case {
    const char* what;
    bool identical;
    int rows;
  } cases[] = {{"another file", false, 3}, {"an identical copy", true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window w;
    test::ScriptedPrompter prompter;
    const QString path = w.db().path(), beside = path + ".new";
    // The worker's connection is open on the file before too.
    const std::shared_ptr<StoreWorker> worker = StoreWorker::existing(path);
    ASSERT_TRUE(worker);
    worker->waitFor(worker->post([](Database& db) { (void)db.tableExists("zuhe"); }));
    if (c.identical) {
      ASSERT_TRUE(QFile::copy(path, beside));
    } else {
      auto other = Database::create(beside);
      templates::createFilnumSchema(*other);
      CombinationTable t = smallTable({{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}, {7, 8, 9, 10, 11}});
      writeNewTable(*other, t);
    }
    ASSERT_EQ(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()), 0);

    const FilterMode& recall = *filterMode("GAganMb");
    FilterDocument* doc = openModeDocument(w.ctx, recall, std::nullopt);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->table().rowCount(), c.rows);
    w.sumStep();  // the rows summing below 30 or above 60 go out
    const std::vector<quint8> stepped = out(doc->table());
    EXPECT_EQ(stepped[0], 1);
    ASSERT_TRUE(doc->flush()) << doc->lastError().toStdString();
    auto fresh = Database::open(path, Database::Mode::ReadOnly);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(out(CombinationTable::load(*fresh, "zuhe")), stepped);
    FilterDocument* again = openModeDocument(w.ctx, recall, std::nullopt);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(out(again->table()), stepped);
    // The window's connection, opened anew on the file now in place, still only reads.
    EXPECT_TRUE(w.db().tableExists("zuhe"));
    EXPECT_FALSE(w.db().replaced());
    EXPECT_THROW(w.db().exec("CREATE TABLE stray (x INTEGER)"), DbError);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join('\n').toStdString();
  }
}
