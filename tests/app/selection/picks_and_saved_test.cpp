/*
 * Drives the selection from three sources: the draw history (frequency and omission), selections
 * saved in numsave.mdb, and template steps kept in filnum.mdb. Most tests set up a temporary
 * folder, a session with its windows and, where rows are stored, the two databases, then click or
 * pick and compare the chosen numbers and bankers. The history, pool size and databases sit in the
 * session, so they are shared by the windows a test opens, while the selection starts anew with a
 * fresh window. The session's filnum connection only reads, so test rows for it are written
 * through a separate connection. Prompts are scripted before the call that raises them.
 */
#include <gtest/gtest.h>

#include "store/Database.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "engine/selection/NumberPicks.h"
#include "engine/selection/SavedSelections.h"
#include "app/selection/SavedNames.h"
#include "app/selection/SelectionController.h"
#include "app/selection/SelectionTemplate.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/WriteBeside.h"
#include "Plays.h"

using namespace velmora;

namespace {

// Six draws of a 12-number game, issues 2024001..2024006.
// Counts: 1:5 2:4 3:3 4:2 5:2 6:3 7:3 8:2 9:2 10:1 11:2 12:1
void loadFixtureHistory(Session& session) {
  // Counts and omissions are separate inputs: frequency picks work from the draw rows, omission
  // picks from intYlqs. A changed draw does not update the omissions below, and the expected lists
  // further down depend on both.
  FigHistory f;
  const int draws[6][5] = {{1, 2, 3, 4, 5}, {1, 2, 3, 6, 7}, {1, 2, 6, 7, 8},
                           {1, 2, 4, 9, 10}, {1, 3, 5, 6, 11}, {7, 8, 9, 11, 12}};
  for (int r = 0; r < 6; ++r) {
    // The issue comes first and the five numbers follow, so the first row is 2024001, 1, 2, 3, 4,
    // 5.
    std::array<qint32, 6> row{2024001 + r, draws[r][0], draws[r][1], draws[r][2], draws[r][3], draws[r][4]};
    f.lngFig.push_back(row);
  }
  f.intFigCount = 6;
  // Omission after the newest draw.
  const int ylqs[13] = {0, 1, 2, 1, 2, 1, 1, 0, 0, 0, 3, 0, 0};
  for (int n = 1; n <= 12; ++n) f.intYlqs[n] = qint16(ylqs[n]);
  // Numbers outside the 12-number game get a large omission on purpose: an "at least" pick that
  // ignored the pool size would take them and show up in the expected lists.
  for (int n = 13; n <= 30; ++n) f.intYlqs[n] = 99;
  f.blnFigLoaded = true;
  session.setFig(std::move(f));
}

// The returned reference stays valid after later calls, because the windows are held by pointer. A
// later call with another N changes the pool size of the shared session, though, not just of the
// new window.
SelectionController& fresh(test::Plays& plays, int N = 12) { return plays.open(N, QStringLiteral("picks")); }

// Gives a session its two databases for the length of a test. Declare it after the TestEnv and the
// Plays: destruction runs in reverse, so the databases are detached while the session still exists
// and before the folder's owner goes.
struct Dbs {
  Session& session;
  Dbs(Session& s, const QString& root) : session(s) {
    session.setDbSave(Database::create(root + "/numsave.mdb"));
    templates::createNumsaveSchema(*session.dbSave());
    // The schema has to be created before the handover, since the session's connection cannot
    // write it afterwards.
    auto filnum = Database::create(root + "/filnum.mdb");
    templates::createFilnumSchema(*filnum);
    (void)session.setDbFilnum(std::move(filnum));  // which then only reads, as an opened profile's
  }
  ~Dbs() {
    session.setDbSave(nullptr);
    (void)session.setDbFilnum(nullptr);
  }
};

// Gives the numbers in the order they were chosen, not sorted, so the expectations also check
// where a pick appends its numbers.
std::vector<int> selected(const SelectionController& c) { return c.sel().selected(); }

}  // namespace

// Equal counts are settled by the lower number, in both directions. Over the whole history 3, 6
// and 7 each came three times, so the high order goes 1, 2, 3, 6; from the low end 10 and 12 came
// once, then 4 and 5 lead those that came twice.
TEST(Picks, FrequencyOrderOverRanges) {
  test::Plays plays;
  loadFixtureHistory(plays.session);
  const FigHistory& f = plays.session.fig();
  // The last field of DrawRange is the number of newest draws for Latest, the two before it are
  // the first and last issue for IssueRange. Issues 2024005 to 2024006 hold 11 twice, so it leads,
  // and 1, 3 and 5 follow with one each.
  struct Case {
    DrawRange range;
    bool high;
    std::vector<int> firstFour;
  } cases[] = {
      {DrawRange{}, true, {1, 2, 3, 6}},
      {DrawRange{}, false, {10, 12, 4, 5}},
      {DrawRange{DrawRange::Kind::IssueRange, 2024005, 2024006, 0}, true, {11, 1, 3, 5}},
      {DrawRange{DrawRange::Kind::Latest, 0, 0, 1}, true, {7, 8, 9, 11}},
      // An empty range: every count 0, the numbers in ascending order.
      {DrawRange{DrawRange::Kind::IssueRange, 2024006, 2024001, 0}, true, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    const std::vector<int> order = frequencyOrder(f, 12, c.range, c.high);
    ASSERT_EQ(order.size(), 12u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4), c.firstFour);
  }
  // A game of 10 never offers 11 or 12.
  for (int n : frequencyOrder(f, 10, DrawRange{}, false)) EXPECT_LE(n, 10);
}

// A number already chosen is passed over without using up the requested count. With 2 clicked
// first, asking for three takes 1, 3 and 6 and puts them behind it.
TEST(Picks, FrequencyPickSkipsChosenAndCountsOnlyNewOnes) {
  test::TestEnv env;
  test::Plays plays;
  loadFixtureHistory(plays.session);
  auto& c = fresh(plays);
  c.picking().numberLeftClick(2);
  c.picking().pickFrequency(true, 3, DrawRange{});
  EXPECT_EQ(selected(c), (std::vector<int>{2, 1, 3, 6}));
  // More than are left: every unchosen number up to N.
  c.picking().pickFrequency(false, 30, DrawRange{});
  // Four were chosen and eight were left, so asking for 30 ends at the pool's 12 and is no error.
  EXPECT_EQ(c.sel().intSelCount, 12);
}

// The flag tells "at least" from "exactly": false with 0 takes the omissions equal to 0, true with
// 2 takes those of 2 or more. A second pick appends to the first.
TEST(Picks, OmissionPicksAndBankers) {
  test::TestEnv env;
  test::Plays plays;
  loadFixtureHistory(plays.session);
  auto& c = fresh(plays);
  // A right click followed by the toggle is how these tests make a banker. 7 has omission 0, so
  // the first pick must move it to the chosen numbers and leave no banker behind.
  c.picking().numberRightClick(7);
  c.picking().bankerToggle();  // a banker that matches becomes a chosen number
  c.picking().pickOmission(false, 0);
  EXPECT_EQ(selected(c), (std::vector<int>{7, 8, 9, 11, 12}));
  EXPECT_EQ(c.sel().intDanCount, 0);
  c.picking().pickOmission(true, 2);
  // 2 and 4 have omission 2 and 10 has 3; the 99s of 13 to 30 stay out because the pool ends at
  // 12.
  EXPECT_EQ(selected(c), (std::vector<int>{7, 8, 9, 11, 12, 2, 4, 10}));
}

// A refused answer shows the range and asks again, so one call can use up several scripted
// answers. The limit is 30 even though this window's pool is 12, which fits with the frequency
// pick accepting more than are left.
TEST(Picks, PickCountPromptRefusesOutOfRangeAndEndsOnCancel) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = fresh(plays);
  test::ScriptedPrompter p;
  p.expectInput(QStringLiteral("高频"), "0")
      .expectMessage(QStringLiteral("1到30"))
      .expectInput(QStringLiteral("高频"), "2.5")
      .expectMessage(QStringLiteral("1到30"))
      .expectInput(QStringLiteral("高频"), "4")
      .expectInput(QStringLiteral("低频"), "");
  // This single call goes through 0 and 2.5, each followed by its message, before it accepts 4.
  EXPECT_EQ(c.picking().askPickCount(true), 4);
  EXPECT_EQ(c.picking().askPickCount(false), std::nullopt);
  // Omission pick with no history says so and chooses nothing.
  plays.session.setFig(FigHistory{});
  // The count is asked for before the history is looked at, so the script needs the answer 3 first
  // and the message second.
  p.expectInput(QStringLiteral("遗漏次数"), "3").expectMessage(QStringLiteral("还没有历史号码"));
  c.picking().omissionPickCommand(false);
  EXPECT_EQ(c.sel().intSelCount, 0);
  EXPECT_TRUE(p.allAnswered());
}

// save() returns the Idx that load() and the picker's store use as key. Removing 2 leaves a gap:
// the next selection gets 4, and loading 2 finds nothing.
TEST(SavedSelections, RoundTripAndIdxNeverReused) {
  test::TestEnv env;
  test::Plays plays;
  Dbs dbs(plays.session, env.root());
  Database& db = *plays.session.dbSave();
  EXPECT_EQ(saved::save(db, "A", {3, 7}, {12}), 1);
  EXPECT_EQ(saved::save(db, "B", {}, {}), 2);
  std::vector<int> thirty;
  // Descending order and the full 30 numbers check two things at once: the order of choosing is
  // kept, and the largest selection fits.
  for (int n = 30; n >= 1; --n) thirty.push_back(n);
  EXPECT_EQ(saved::save(db, "C", thirty, {}), 3);
  NamedRowStore store(db, NamedRowStore::Kind::SavedSelections);
  store.remove(2);
  EXPECT_EQ(saved::save(db, "D", {5}, {6, 8}), 4);

  const auto c = saved::load(db, 3);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->numbers, thirty);
  EXPECT_TRUE(c->bankers.empty());
  const auto d = saved::load(db, 4);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->bankers, (std::vector<int>{6, 8}));
  EXPECT_FALSE(saved::load(db, 2));
  // Bankers are stored apart from the numbers, in SaveDan, so removing a selection has to clear
  // its row there too.
  Statement q = db.prepare("SELECT COUNT(*) FROM SaveDan WHERE Idx = 2");
  q.executeStep();
  EXPECT_EQ(q.getColumn(0).getInt(), 0);
  // Month, day and time parts are written without leading zeros: 5 March 2004, 14:07:09 becomes
  // 04-3-5 and 14.7.9.
  EXPECT_EQ(saved::defaultName(QDateTime(QDate(2004, 3, 5), QTime(14, 7, 9))), "选号保存于04-3-5日14.7.9秒");
}

TEST(SavedSelections, SaveWritesBothRowsOrNeither) {
  test::TestEnv env;
  test::Plays plays;
  Dbs dbs(plays.session, env.root());
  Database& db = *plays.session.dbSave();
  // With the bankers' table gone the save cannot complete. The SAVE table must then be empty as
  // well, or a selection without its bankers would remain.
  db.exec("DROP TABLE SaveDan");
  EXPECT_ANY_THROW(saved::save(db, "X", {1, 2}, {3}));
  Statement q = db.prepare("SELECT COUNT(*) FROM SAVE");
  q.executeStep();
  EXPECT_EQ(q.getColumn(0).getInt(), 0);
}

TEST(SavedSelections, RecallReplacesAndAddMerges) {
  test::TestEnv env;
  test::Plays plays;
  Dbs dbs(plays.session, env.root());
  auto& c = fresh(plays, 30);
  // One saved selection, numbers 3 and 7 with banker 12, is brought into three windows whose
  // earlier picks clash with it in different ways.
  const int idx = saved::save(*plays.session.dbSave(), "S", {3, 7}, {12});
  // Recall while 5 is chosen and 9 a banker, with the simulation running.
  for (int n : {5, 1, 2, 4, 6, 8}) c.picking().numberLeftClick(n);
  c.picking().numberRightClick(9);
  c.picking().bankerToggle();
  c.picking().numberRightClickDone();
  // A recall must also stop a running simulation, which would otherwise go on changing the
  // selection just recalled; timerOn() below checks it.
  c.simulation().comSta();
  c.picking().recallSaved(idx, false);
  EXPECT_EQ(selected(c), (std::vector<int>{3, 7}));
  EXPECT_EQ(c.sel().bankers(), (std::vector<int>{12}));
  EXPECT_FALSE(c.timerOn());

  // Add while 3 and 5 are chosen and 12 a banker.
  auto& d = fresh(plays, 30);
  d.picking().numberLeftClick(3);
  d.picking().numberLeftClick(5);
  d.picking().numberRightClick(12);
  d.picking().bankerToggle();
  // True merges where false replaces: 5 stays, 3 and banker 12 are in both and are not doubled,
  // and only 7 is new.
  d.picking().recallSaved(idx, true);
  EXPECT_EQ(selected(d), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(d.sel().bankers(), (std::vector<int>{12}));

  // Add while 7 is a banker and 12 chosen: the roles of the saved selection win.
  auto& e = fresh(plays, 30);
  e.picking().numberLeftClick(12);
  e.picking().numberRightClick(7);
  e.picking().bankerToggle();
  e.picking().recallSaved(idx, true);
  EXPECT_EQ(selected(e), (std::vector<int>{3, 7}));
  // 7 went from banker to chosen and 12 the other way, so neither number holds both roles.
  EXPECT_EQ(e.sel().bankers(), (std::vector<int>{12}));
}

TEST(SavedSelections, RecallLeavesOutNumbersAboveN) {
  test::TestEnv env;
  test::Plays plays;
  Dbs dbs(plays.session, env.root());
  // Saved under no pool limit, recalled into a pool of 22: 25, 29 and banker 28 drop out, while 3
  // and banker 4 are still taken.
  const int idx = saved::save(*plays.session.dbSave(), "big", {3, 25, 29}, {28, 4});
  auto& c = fresh(plays, 22);
  c.picking().recallSaved(idx, false);
  EXPECT_EQ(selected(c), (std::vector<int>{3}));
  EXPECT_EQ(c.sel().bankers(), (std::vector<int>{4}));
}

// Both rows start with the same name, so a change made by name would hit two. The quotes in the
// new name must come back unchanged.
TEST(SavedSelections, PickerStoreActsOnThePickedRowOnly) {
  test::TestEnv env;
  test::Plays plays;
  Dbs dbs(plays.session, env.root());
  Database& save = *plays.session.dbSave();
  saved::save(save, "same", {1}, {});
  saved::save(save, "same", {2}, {3});
  NamedRowStore s(save, NamedRowStore::Kind::SavedSelections);
  s.rename(2, "say \"hi\"");
  auto rows = s.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "same");
  EXPECT_EQ(rows[1].name, "say \"hi\"");
  EXPECT_EQ(rows[1].cells[1], "1");  // Bit
  EXPECT_EQ(rows[1].cells[2], "2");  // f1
  EXPECT_EQ(s.header()[2], "选1码");
  s.remove(1);
  rows = s.rows();
  ASSERT_EQ(rows.size(), 1u);
  // The remaining row keeps key 2; removing a selection does not renumber the others, unlike
  // removing a template step.
  EXPECT_EQ(rows[0].key, 2);

  test::writeBeside(*plays.session.dbFilnum(), [](Database& fil) {
    fil.exec("INSERT INTO Canshu (Name) VALUES ('f'), ('f'), ('g')");
    NamedRowStore f(fil, NamedRowStore::Kind::FilterSettings);
    auto frows = f.rows();
    ASSERT_EQ(frows.size(), 3u);
    // Both keys come from the listing read before the removal: the second stays valid once the
    // first row is gone.
    f.remove(frows[0].key);
    f.rename(frows[1].key, "h");
    frows = f.rows();
    ASSERT_EQ(frows.size(), 2u);
    EXPECT_EQ(frows[0].name, "h");
    EXPECT_EQ(frows[1].name, "g");
  });
}

// The picker's deletes and renames, without the picker: each asks first, acts on the one listed row
// by its key (rows sharing its name stay), tells a refusal and keeps the row, and changes nothing on
// No, Cancel or an empty name.
TEST(SavedSelections, SavedNamesDeleteAndRenameTheListedRowAfterAsking) {
  test::TriggersAllowed triggers;  // the write is refused through one
  using Kind = SavedNames::Kind;
  struct Case {
    const char* what;
    Kind kind;
    bool rename;
    int row;                    // the listed row acted on
    const char* answerPart;     // the question answered
    MsgAnswer answer;           // to a delete's question
    QString input;              // to a rename's question
    bool refused;               // the database refuses the change
    bool asked;                 // a question is shown at all
    QStringList namesAfter;     // as listed afterwards
  };
  // The shared name shows up a change by name instead of by key, and "other" is the row whose key
  // is compared at the end.
  const QStringList before = {"same", "same", "other"};
  const std::vector<Case> cases = {
      {"selection deleted", Kind::SavedSelections, false, 1, "确实要删除“same”吗", MsgAnswer::Yes, {}, false, true,
       {"same", "other"}},
      {"selection kept on No", Kind::SavedSelections, false, 1, "确实要删除", MsgAnswer::No, {}, false, true, before},
      {"selection renamed", Kind::SavedSelections, true, 0, "请输入本次修改的选号名字", MsgAnswer::Ok, "new", false, true,
       {"new", "same", "other"}},
      {"rename with an empty name", Kind::SavedSelections, true, 0, "请输入本次修改的选号名字", MsgAnswer::Ok, " ", false,
       true, before},
      {"delete refused", Kind::SavedSelections, false, 2, "确实要删除", MsgAnswer::Yes, {}, true, true, before},
      {"rename refused", Kind::FilterSettings, true, 2, "请输入本次修改的选号名字", MsgAnswer::Ok, "new", true, true,
       before},
      {"setting deleted", Kind::FilterSettings, false, 0, "确实要删除“same”吗", MsgAnswer::Yes, {}, false, true,
       {"same", "other"}},
      {"setting renamed", Kind::FilterSettings, true, 1, "请输入本次修改的选号名字", MsgAnswer::Ok, "new", false, true,
       {"same", "new", "other"}},
      {"no row picked", Kind::FilterSettings, false, -1, "", MsgAnswer::Yes, {}, false, false, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestEnv env;
    test::Plays plays;
    Dbs dbs(plays.session, env.root());
    const bool selections = c.kind == Kind::SavedSelections;
    Database& db = selections ? *plays.session.dbSave() : *plays.session.dbFilnum();
    const char* table = selections ? "SAVE" : "Canshu";
    // Rows and triggers go in through a separate connection for both kinds, since the filter
    // settings' own connection cannot write.
    test::writeBeside(db, [&](Database& writer) {
      if (selections)
        for (int i = 0; i < 3; ++i) saved::save(writer, before[i], {i + 1}, {});
      else
        writer.exec("INSERT INTO Canshu (Name) VALUES ('same'), ('same'), ('other')");
      // Triggers for both DELETE and UPDATE are made, so one setup serves refused deletes and
      // refused renames. RAISE(ABORT) makes the statement fail, which SavedNames has to turn into
      // a message.
      if (c.refused)
        for (const char* when : {"DELETE", "UPDATE"})
          writer.exec(
              QStringLiteral("CREATE TRIGGER refuse%1 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'disk says no'); END")
                  .arg(when, table));
    });

    test::ScriptedPrompter prompter;
    SavedNames names(c.kind, plays.session, prompter, QStringLiteral("保存"));
    names.reload();
    ASSERT_EQ(names.rows().size(), 3u);
    // No case ends with this third row removed; the one delete aimed at it is refused. Its key
    // must therefore still be the last one in the table.
    const qint64 otherKey = names.rows()[2].key;
    // The script follows the order of the prompts: the question first, then the failure message if
    // the database refuses.
    if (c.asked) {
      if (c.rename) prompter.expectInput(c.answerPart, c.input);
      else prompter.expectMessage(c.answerPart, c.answer);
      if (c.refused) prompter.expectMessage(c.rename ? "改名失败" : "删除失败");
    }
    if (c.rename) names.rename(c.row);
    else names.remove(c.row);
    EXPECT_TRUE(prompter.allAnswered());
    if (!c.asked) { EXPECT_TRUE(prompter.shown().isEmpty()); }
    QStringList listed;
    for (const auto& r : names.rows()) listed << r.name;
    EXPECT_EQ(listed, c.namesAfter);
    // What the list shows is what the table holds.
    SavedNames reread(c.kind, plays.session, prompter, QStringLiteral("保存"));
    // A second list reads the table afresh, so a change made only in the first list's memory, or
    // only in the database, is caught.
    reread.reload();
    QStringList stored;
    for (const auto& r : reread.rows()) stored << r.name;
    EXPECT_EQ(stored, c.namesAfter);
    EXPECT_EQ(reread.rows().back().key, otherKey);
  }
}

// A list that cannot be read says so and lists nothing.
TEST(SavedSelections, SavedNamesThatCannotBeReadSaySo) {
  test::TestEnv env;
  test::Plays plays;
  Dbs dbs(plays.session, env.root());
  // The table is dropped before the first reload, which must report the failure through the
  // prompter instead of letting it escape as an exception.
  plays.session.dbSave()->exec("DROP TABLE SAVE");
  test::ScriptedPrompter prompter;
  prompter.expectMessage("无法读取保存的名单");
  SavedNames names(SavedNames::Kind::SavedSelections, plays.session, prompter, QStringLiteral("保存"));
  names.reload();
  EXPECT_TRUE(prompter.allAnswered());
  EXPECT_TRUE(names.rows().empty());
}

// A step is a kind and a number: 0 and 1 take that many of the most or least frequent, 2 takes
// omissions of at least the number, 3 omissions equal to it, and 4 a saved selection by its Idx.
// Steps run in order, and a later one adds only what is not chosen yet.
TEST(SelectionTemplate, StepsOfAllFiveKinds) {
  test::TestEnv env;
  test::Plays plays;
  Dbs dbs(plays.session, env.root());
  loadFixtureHistory(plays.session);
  Database& fil = *plays.session.dbFilnum();
  const int idx = saved::save(*plays.session.dbSave(), "S", {10, 12, 1}, {5});
  test::writeBeside(fil, [idx](Database& writer) {
    seltemplate::addStep(writer, 0, 2);    // 1, 2
    seltemplate::addStep(writer, 1, 1);    // least frequent unchosen: 10
    seltemplate::addStep(writer, 3, 0);    // omission 0: 7 8 9 11 12
    seltemplate::addStep(writer, 2, 3);    // omission >= 3: 10 (already chosen)
    seltemplate::addStep(writer, 4, idx);  // 10 12 1 chosen already; banker 5 not used
    seltemplate::addStep(writer, 4, 99);   // gone: nothing
  });
  const auto steps = seltemplate::steps(fil);
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[5].idx, 6);
  auto& c = fresh(plays, 12);
  c.picking().numberRightClick(8);
  c.picking().bankerToggle();  // a banker picked by a step becomes a chosen number
  (void)seltemplate::run(steps, c);
  EXPECT_EQ(selected(c), (std::vector<int>{1, 2, 10, 7, 8, 9, 11, 12}));
  EXPECT_EQ(c.sel().intDanCount, 0);
  // Running again: only the frequency steps find new numbers.
  (void)seltemplate::run(steps, c);
  // The most frequent left are 3 and 6 with three draws each, then 4 is the lower of 4 and 5 with
  // two each. The other steps find their numbers chosen already.
  EXPECT_EQ(selected(c), (std::vector<int>{1, 2, 10, 7, 8, 9, 11, 12, 3, 6, 4}));

  // Removing a step closes the gap: the old step 3, of kind 3, becomes step 2, and the indexes run
  // from 1 to 5 again.
  test::writeBeside(fil, [](Database& writer) { seltemplate::removeStep(writer, 2); });
  const auto after = seltemplate::steps(fil);
  ASSERT_EQ(after.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(after[i].idx, i + 1);
  EXPECT_EQ(after[1].cmd, 3);
}

// The selection template's window and the saved settings' names change filnum.mdb through the
// profile's store worker: the window's connection only reads, as an opened profile holds it.
TEST(SelectionTemplate, ItsChangesAndTheSavedSettingsNamesAreWrittenByTheStoreWorker) {
  test::TestEnv env;
  test::Plays plays;
  Dbs dbs(plays.session, env.root());
  test::writeBeside(*plays.session.dbFilnum(), "INSERT INTO Canshu (Name) VALUES ('kept'), ('old')");
  auto& c = fresh(plays, 12);
  test::ScriptedPrompter prompter;

  // These calls take the window's controller, where addStep() above takes a database to write to,
  // so they go the way the application does. Each is read back through load().
  seltemplate::add(c, 0, 2);
  seltemplate::add(c, 3, 0);
  seltemplate::add(c, 1, 4);
  prompter.expectMessage("确实要从模板删除第2步", MsgAnswer::Yes);
  // The second step, the omission one, is removed after the question. The frequency step added
  // last moves up to index 2 and keeps its kind 1 and count 4.
  seltemplate::askRemove(c, seltemplate::load(c)[1]);
  const auto steps = seltemplate::load(c);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].idx, 2);
  EXPECT_EQ(steps[1].cmd, 1);
  EXPECT_EQ(steps[1].nmb, 4);

  SavedNames names(SavedNames::Kind::FilterSettings, plays.session, prompter, QStringLiteral("过滤设置"));
  names.reload();
  ASSERT_EQ(names.rows().size(), 2u);
  prompter.expectInput("请输入本次修改的选号名字", "new");
  // The rename acts on "old" in row 1, then the delete on "kept" in row 0, leaving only the
  // renamed setting. True reports that the change went through.
  EXPECT_TRUE(names.rename(1));
  prompter.expectMessage("确实要删除“kept”吗", MsgAnswer::Yes);
  EXPECT_TRUE(names.remove(0));
  ASSERT_EQ(names.rows().size(), 1u);
  EXPECT_EQ(names.rows()[0].name, QStringLiteral("new"));
  EXPECT_TRUE(prompter.allAnswered()) << prompter.pending().join('\n').toStdString();
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
  EXPECT_EQ(prompter.shown().size(), 3);  // the three questions, no failure
}
