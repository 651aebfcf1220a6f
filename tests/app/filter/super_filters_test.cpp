/*
 * Exercises the ticket filters end to end: the filter functions on small in-memory tables, the
 * prompt sequences that gather their parameters, the stored number template, and the recording,
 * browsing and replay of filter steps. A filter test builds a CombinationTable, runs one step,
 * compares the rows left, their reasons and the result columns, and often undoes the step to see
 * the earlier state return. Prompt tests queue the expected exchanges on a ScriptedPrompter before
 * the call and then ask whether the queue was used up. Tests that need storage create filnum.mdb
 * under a TestEnv. Expected row sets count rows from 1, while the table's own vectors start at 0.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <numeric>
#include <random>

#include "store/Database.h"
#include "store/StoreWorker.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "engine/filter/FilterFixture.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/StoredTable.h"
#include "engine/filter/SuperFilters.h"
#include "engine/filter/TemplateReplay.h"
#include "engine/filter/TemplateSteps.h"
#include "app/workspace/FilterDocument.h"
#include "app/filter/FilterPrompts.h"
#include "app/workspace/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "support/ImmutableFile.h"
#include "support/TestEnv.h"

using namespace velmora;
using namespace velmora::filter;
using test::historyOf;
using test::remaining;
using test::smallTable;
using test::stateOf;

namespace {

// The file name is fixed, so later code in the same test can reopen the same database through
// env.root() + "/filnum.mdb".
std::unique_ptr<Database> filnum(const test::TestEnv& env) {
  auto db = Database::create(env.root() + "/filnum.mdb");
  templates::createFilnumSchema(*db);
  return db;
}

// Takes the 1-based row number used in the expected sets and shifts it to the 0-based row, so
// reasonOf(t, 4) reads row 3 of the table.
QString reasonOf(const CombinationTable& t, int idx) { return t.reason(idx - 1); }


// History filters take the number of draws to search in count, the field that is recorded in the
// sknum column of a step.
SuperFilterParams drawsParams(int draws) {
  SuperFilterParams p;
  p.count = draws;
  return p;
}

// Removes row `idx` with a reason, as an earlier step would.
void removeEarlier(CombinationTable& t, int idx, const QString& reason) {
  // In unslt a 1 means removed and a 0 means still listed. Setting it by hand, without running a
  // filter, leaves nothing for undo to bring back for this row.
  t.unslt[static_cast<size_t>(idx - 1)] = 1;
  t.setReason(idx - 1, reason);
}

}  // namespace

// Three text forms are pinned down: the spaced one pads to two digits, the key form does not pad
// and puts a different sign between each pair, and the pattern sorts its numbers. So {12, 5}
// becomes "*05*" followed by "*12*", with a double star where they meet.
TEST(SuperFilterTexts, NumberStringsAndPatternsAreWrittenAsTheListShowsThem) {
  const quint8 a[5] = {1, 2, 3, 4, 10}, b[5] = {1, 5, 12, 20, 28}, c[5] = {12, 3, 28, 5, 20};
  EXPECT_EQ(numberStringSpaced(a, 5), "01 02 03 04 10");
  EXPECT_EQ(numberStringKey(b, 5), "(1!5@12#20$28)");
  EXPECT_EQ(numberStringSpaced(c, 5), "12 03 28 05 20");  // stored order kept for display
  EXPECT_EQ(likePattern({12, 5}), "*05**12*");
  EXPECT_EQ(likePattern({7}), "*07*");
}

// Companion removes a row that holds exactly one of the two numbers, restraint a row that holds
// both, and keep a row that lacks at least one. With 5 and 12, row 7 therefore falls to companion
// too, because 10..14 contains 12 without 5.
TEST(NumberGroupFilters, RemoveByTheNumbersAsASetWithTheCaptionAndPatternAsReason) {
  // Rows: 1 holds 5 and 12; 2 holds 5 only; 3 holds neither; 4 holds 7; 5 is an imported ticket
  // in another order that holds 5 and 12; 6 was removed before; 7 holds 10..14 (no 1).
  auto fresh = [] {
    // Row 6 also holds 5 and 12, so it would match several cases. Because it is already removed,
    // it must keep the reason "earlier" and must not come back on undo.
    CombinationTable t = smallTable({{1, 5, 12, 20, 28}, {2, 5, 9, 16, 23}, {3, 4, 6, 8, 9}, {7, 8, 9, 10, 11},
                                     {28, 12, 3, 5, 20}, {5, 12, 13, 14, 15}, {10, 11, 12, 13, 14}});
    removeEarlier(t, 6, "earlier");
    return t;
  };
  struct Case {
    const char* what;
    SuperFilter which;
    std::vector<int> typed;
    std::set<int> left;
    // The row whose reason is compared, counted from 1. 0 means the case removes nothing and the
    // comparison is skipped.
    int removedRow;
    QString reason;
  };
  // The numbers are given in typed order while the expected pattern is ascending. Row 5 stores 28
  // 12 03 05 20, which a plain text match for "*05**12*" would miss, so the match has to work on
  // the set of numbers.
  const std::vector<Case> cases = {
      {"相克 with 7 removes the rows holding 7", SuperFilter::Restraint, {7}, {1, 2, 3, 5, 7}, 4, "相克号过滤*07*"},
      {"相生 with one number removes nothing", SuperFilter::Companion, {7}, {1, 2, 3, 4, 5, 7}, 0, ""},
      {"保留 with 7 removes the rows without 7", SuperFilter::KeepNumbers, {7}, {4}, 1, "保留号过滤*07*"},
      {"相克 typed 12 then 5 matches 5 and 12, in any stored order", SuperFilter::Restraint, {12, 5}, {2, 3, 4, 7}, 5,
       "相克号过滤*05**12*"},
      {"相生 removes the rows holding one of them only", SuperFilter::Companion, {12, 5}, {1, 3, 4, 5}, 2,
       "相生号过滤*05**12*"},
      {"保留 keeps the rows holding both", SuperFilter::KeepNumbers, {12, 5}, {1, 5}, 3, "保留号过滤*05**12*"},
      {"1 never matches inside 10..14", SuperFilter::Restraint, {1}, {2, 3, 4, 5, 7}, 1, "相克号过滤*01*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table per case keeps the reasons and undo state of one case out of the next.
    CombinationTable t = fresh();
    const StepResult r = runNumberGroupFilter(t, c.which, SuperFilterParams::of(c.typed));
    ASSERT_TRUE(r.ran) << r.message.toStdString();
    EXPECT_EQ(remaining(t), c.left);
    if (c.removedRow) { EXPECT_EQ(reasonOf(t, c.removedRow), c.reason); }
    EXPECT_EQ(reasonOf(t, 6), "earlier");
    EXPECT_EQ(t.numberString(4), "28 12 03 05 20");
    EXPECT_EQ(t.numberString(5), "05 12 13 14 15");  // removed rows get their text too
    // Undo returns what this step removed and blanks its reasons; row 6 stays out, as it was
    // removed before the step.
    undoLastStep(t);
    EXPECT_EQ(remaining(t), (std::set<int>{1, 2, 3, 4, 5, 7}));
    for (int idx : {1, 2, 3, 4, 5, 7}) EXPECT_EQ(reasonOf(t, idx), "");
  }
}

// The refused inputs are an empty list, six numbers where five is the limit, a 0, and a 31 next to
// a valid 2. A refusal has to come before the first change to the table, which the state snapshot
// on both sides of the call checks.
TEST(NumberGroupFilters, RefuseParametersThatDescribeNoStep) {
  for (const SuperFilterParams& p : {SuperFilterParams::of({}), SuperFilterParams::of({1, 2, 3, 4, 5, 6}), SuperFilterParams::of({0}),
                                     SuperFilterParams::of({31, 2})}) {
    CombinationTable t = smallTable({{1, 2, 3, 4, 5}});
    const QStringList before = stateOf(t);
    EXPECT_FALSE(runNumberGroupFilter(t, SuperFilter::Restraint, p).ran);
    EXPECT_EQ(stateOf(t), before);
  }
}

// A history filter counts the numbers each listed row shares with the searched draws and removes
// the row when its best count reaches the filter's level. canshu receives the best count and
// jsqihao the issue it came from. A row with no shared number keeps whatever jsqihao held before.
TEST(HistoryFilters, KeepTheBestOverlapAndTheNewestIssueWithIt) {
  // The draws are given oldest first and numbered from 2002001, so the last set is issue 2002004,
  // the newest.
  const FigHistory h = historyOf({{1, 2, 3, 4, 5}, {1, 2, 3, 10, 11}, {6, 7, 8, 9, 10}, {1, 2, 20, 21, 22}});
  // A: 4 with 2002001. B: 3 with 2002001 and 2002002 (newer wins). C: equals 2002003. D: shares
  // nothing. E: removed before.
  auto fresh = [] {
    // The fifth row equals draw 2002001 exactly and would score 5. Since it is already removed it
    // is left out of the search: canshu stays 0 and jsqihao stays kNoIssue.
    CombinationTable t = smallTable(
        {{1, 2, 3, 4, 6}, {1, 2, 3, 12, 13}, {6, 7, 8, 9, 10}, {25, 26, 27, 28, 29}, {1, 2, 3, 4, 5}});
    removeEarlier(t, 5, "earlier");
    t.jsqihao[3] = 1999001;  // what an earlier step left
    return t;
  };
  struct Case {
    const char* what;
    SuperFilter which;
    int draws;
    std::set<int> left;
    std::map<int, QString> reasons;
    std::vector<int> canshu;
    std::vector<qint64> issue;
    std::vector<int> sknum;  // overlap with the oldest draw searched
  };
  // Take the search over two draws, 2002003 and 2002004. Row 1 (1 2 3 4 6) shares only 6 with the
  // older and 1 and 2 with the newer, so sknum is 1, canshu is 2 and the issue is 2002004. Asking
  // for 30 draws when four are stored searches the four, yet the reason text keeps the 30 that was
  // asked for.
  const std::vector<Case> cases = {
      {"same-4 over more draws than stored searches them all", SuperFilter::SameAsHistory4, 30, {2, 4},
       {{1, "历史同4号滤 检索前 30 期2002001期 有4码相同"}, {3, "历史同4号滤 检索前 30 期2002003期 有5码相同"}},
       {4, 3, 5, 0, 0},
       {2002001, 2002002, 2002003, 1999001, kNoIssue}, {4, 3, 0, 0, 0}},
      {"same-3: a tie goes to the newer issue", SuperFilter::SameAsHistory3, 4, {4},
       {{1, "历史同3号滤 检索前 4 期2002001期 有4码相同"}, {2, "历史同3号滤 检索前 4 期2002002期 有3码相同"},
        {3, "历史同3号滤 检索前 4 期2002003期 有5码相同"}},
       {4, 3, 5, 0, 0}, {2002001, 2002002, 2002003, 1999001, kNoIssue}, {4, 3, 0, 0, 0}},
      {"same-5 over the newest two draws removes the equal row only", SuperFilter::SameAsHistory5, 2, {1, 2, 4},
       {{3, "历史同5号滤 检索前 2 期2002003期 有5码相同"}}, {2, 2, 5, 0, 0},
       {2002004, 2002004, 2002003, 1999001, kNoIssue}, {1, 0, 5, 0, 0}},
      {"the newest draw alone", SuperFilter::SameAsHistory3, 1, {1, 2, 3, 4}, {}, {2, 2, 0, 0, 0},
       {2002004, 2002004, kNoIssue, 1999001, kNoIssue}, {2, 2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CombinationTable t = fresh();
    ASSERT_TRUE(runHistoryFilter(t, c.which, drawsParams(c.draws), h).ran);
    EXPECT_EQ(remaining(t), c.left);
    for (const auto& [idx, reason] : c.reasons) EXPECT_EQ(reasonOf(t, idx), reason) << idx;
    EXPECT_EQ(reasonOf(t, 5), "earlier");
    // The result columns are compared for rows that stay listed as well, since the search fills
    // them whether or not the row is removed.
    EXPECT_EQ(t.canshu, (std::vector<qint32>(c.canshu.begin(), c.canshu.end())));
    EXPECT_EQ(t.jsqihao, c.issue);
    EXPECT_EQ(t.sknum, (std::vector<qint32>(c.sknum.begin(), c.sknum.end())));
    EXPECT_EQ(t.numberString(0), "01 02 03 04 06");
    undoLastStep(t);
    EXPECT_EQ(remaining(t), (std::set<int>{1, 2, 3, 4}));
  }
}

// Compares the filter with a straightforward triple loop over rows, draws and positions. It covers
// the tie rule, the limit on draws and the skipping of removed rows on far more data than the
// hand-written cases.
TEST(HistoryFilters, AgreeWithAPlainSearchDrawByDraw) {
  // The fixed seed repeats the same tickets and draws on every run with the same standard library,
  // so a failing row can be found again.
  std::mt19937_64 rng(20021);
  // Shuffling 1..30 and taking the first five gives five different numbers, in no particular
  // order.
  auto randomSet = [&rng](quint8* out) {
    std::vector<int> pool(30);
    std::iota(pool.begin(), pool.end(), 1);
    std::shuffle(pool.begin(), pool.end(), rng);
    for (int p = 0; p < 5; ++p) out[p] = static_cast<quint8>(pool[static_cast<size_t>(p)]);
  };
  TicketList list;
  quint8 n[5];
  for (int i = 0; i < 3000; ++i) {
    randomSet(n);
    list.append(n);
  }
  // An entry of lngFig is the issue followed by its five numbers. The loop further down reads
  // entries 1 to 400, so it relies on a new FigHistory already having an entry at index 0.
  FigHistory h;
  for (int d = 1; d <= 400; ++d) {
    randomSet(n);
    h.lngFig.push_back({2000000 + d, n[0], n[1], n[2], n[3], n[4]});
  }
  // The count is kept apart from the vector and must be set by hand, because both the search and
  // the loop below start from it as the newest draw.
  h.intFigCount = 400;
  for (int draws : {1, 7, 60, 400}) {
    SCOPED_TRACE(draws);
    CombinationTable t = CombinationTable::fromTickets("zuhe", list);
    // Rows 0, 11, 22 and so on are marked as removed, so the search has to step over gaps in the
    // list.
    for (int r = 0; r < t.rowCount(); r += 11) t.unslt[static_cast<size_t>(r)] = 1;
    // Copied before the filter runs, because the filter changes unslt and the check needs to know
    // which rows were listed beforehand.
    CombinationTable plain = t;
    ASSERT_TRUE(runHistoryFilter(t, SuperFilter::SameAsHistory3, drawsParams(draws), h).ran);
    for (int r = 0; r < plain.rowCount(); ++r) {
      const size_t i = static_cast<size_t>(r);
      if (plain.unslt[i]) continue;
      int best = 0;
      qint64 issue = kNoIssue;
      // With 7 draws this runs from d = 400 down to 394.
      for (int d = h.intFigCount; d > h.intFigCount - draws; --d) {  // newest first, a tie keeps the newer
        int shared = 0;
        // Bit n of mask is set when the row holds number n, so shifting by a drawn number and
        // taking the lowest bit adds 1 for a shared number and 0 otherwise.
        for (int p = 1; p <= 5; ++p) shared += (plain.mask[i] >> h.lngFig[static_cast<size_t>(d)][static_cast<size_t>(p)]) & 1u;
        // The strict comparison gives a tie to the draw met first, which is the newer one. It also
        // leaves issue at kNoIssue when nothing is shared.
        if (shared > best) {
          best = shared;
          issue = h.lngFig[static_cast<size_t>(d)][0];
        }
      }
      ASSERT_EQ(t.canshu[i], best) << r;
      ASSERT_EQ(t.jsqihao[i], issue) << r;
      ASSERT_EQ(t.unslt[i], best >= 3) << r;
    }
  }
}

// The group test counts how many of 3, 15 and 27 a row holds. Keep removes rows below the group
// size and then those lacking a banker. Restraint removes rows at or above the group size, then
// returns the ones that lack a banker.
TEST(GroupedFilters, KeepAndRestraintWithAndWithoutBankers) {
  // Rows: 03 08 15 22 27 (three numbers, banker 8); 03 15 20 27 30 (three, no 8, no 5);
  // 03 04 05 06 07 (one); 05 15 27 28 29 (two, banker 5); 01 02 04 06 09 removed before.
  auto fresh = [] {
    CombinationTable t = smallTable(
        {{3, 8, 15, 22, 27}, {3, 15, 20, 27, 30}, {3, 4, 5, 6, 7}, {5, 15, 27, 28, 29}, {1, 2, 4, 6, 9}});
    removeEarlier(t, 5, "earlier");
    // The first row is listed but carries a leftover reason. The keep cases expect it blank
    // afterwards, so the filter has to clear old text on listed rows.
    t.setReason(0, "old text of a listed row");
    return t;
  };
  struct Case {
    const char* what;
    SuperFilter which;
    std::vector<int> bankers;
    std::set<int> left;
    std::vector<QString> reasons;  // rows 1..5
  };
  // The keep reason leaves out the group numbers, which is why it has two blanks in a row; the
  // restraint reason lists them. The blanks are part of the compared text.
  const QString keepGroup = "保留号分组过滤  2个一组", restraint = "相克号分组过滤 3 15 27  2个一组";
  // With banker 5 under restraint, rows 1, 2 and 4 reach the group size of 2, but rows 1 and 2
  // lack 05 and come back. Such a returned row has a single blank as its reason, unlike row 3,
  // which was not removed and has an empty one. Under keep, row 3 retains the group reason even
  // when a banker is also missing.
  const std::vector<Case> cases = {
      {"keep, no bankers", SuperFilter::GroupedKeep, {}, {1, 2, 4}, {"", "", keepGroup, "", "earlier"}},
      {"keep, banker 8", SuperFilter::GroupedKeep, {8}, {1}, {"", "保留号分组过滤  1胆", keepGroup, "保留号分组过滤  1胆", "earlier"}},
      {"keep, bankers 8 and 9: none holds both", SuperFilter::GroupedKeep, {8, 9}, {},
       {"保留号分组过滤  2胆", "保留号分组过滤  2胆", keepGroup, "保留号分组过滤  2胆", "earlier"}},
      {"restraint, no bankers", SuperFilter::GroupedRestraint, {}, {3}, {restraint, restraint, "", restraint, "earlier"}},
      {"restraint, banker 5 brings back the rows without 05", SuperFilter::GroupedRestraint, {5}, {1, 2, 3},
       {" ", " ", "", restraint, "earlier"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CombinationTable t = fresh();
    const StepResult r = runGroupedFilter(t, c.which, SuperFilterParams::of({3, 15, 27}, 2, c.bankers));
    ASSERT_TRUE(r.ran) << r.message.toStdString();
    EXPECT_EQ(remaining(t), c.left);
    for (int idx = 1; idx <= 5; ++idx) EXPECT_EQ(reasonOf(t, idx), c.reasons[static_cast<size_t>(idx - 1)]) << idx;
    // sknum holds the number of group numbers found in the row: 3 for 03 08 15 22 27 and 1 for 03
    // 04 05 06 07. Bankers do not change it, so one expectation serves the five cases.
    EXPECT_EQ(t.sknum, (std::vector<qint32>{3, 3, 1, 2, 0}));
    undoLastStep(t);
    EXPECT_EQ(remaining(t), (std::set<int>{1, 2, 3, 4}));
  }
}

// Group size 1 means any of the numbers and size 3 means all three. The four rows hold 3, 3, 1 and
// 0 of them, so keep with size 1 loses only row 4, while restraint with size 1 leaves only row 4.
TEST(GroupedFilters, GroupSizesAtTheEdges) {
  CombinationTable rows = smallTable({{3, 8, 15, 22, 27}, {3, 15, 20, 27, 30}, {3, 4, 5, 6, 7}, {1, 2, 4, 6, 9}});
  struct Case {
    SuperFilter which;
    int k;
    std::set<int> left;
  };
  for (const Case& c : std::vector<Case>{{SuperFilter::GroupedKeep, 1, {1, 2, 3}},
                                         {SuperFilter::GroupedKeep, 3, {1, 2}},
                                         {SuperFilter::GroupedRestraint, 1, {4}},
                                         {SuperFilter::GroupedRestraint, 3, {3, 4}}}) {
    CombinationTable t = rows;
    ASSERT_TRUE(runGroupedFilter(t, c.which, SuperFilterParams::of({3, 15, 27}, c.k)).ran);
    EXPECT_EQ(remaining(t), c.left) << c.k;
  }
  CombinationTable t = rows;
  // A group size larger than the count of numbers, or a size of 0, is refused and removes nothing.
  EXPECT_FALSE(runGroupedFilter(t, SuperFilter::GroupedKeep, SuperFilterParams::of({3, 15}, 3)).ran);
  EXPECT_FALSE(runGroupedFilter(t, SuperFilter::GroupedKeep, SuperFilterParams::of({3, 15}, 0)).ran);
  EXPECT_EQ(remaining(t), (std::set<int>{1, 2, 3, 4}));
}

// Collecting adds the listed tickets whose number set the template does not hold yet and returns
// the template's total, not the number added. That is why the second call with the same table
// returns 2 again.
TEST(CombinationTemplate, CollectingTwiceKeepsEveryNumberSetOnceNumberedFromOne) {
  test::TestEnv env;
  auto db = filnum(env);
  // Row 4 is row 1 in another order; row 3 is removed.
  CombinationTable t = smallTable({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}, {5, 4, 3, 2, 1}}, "zuheRead");
  t.unslt[2] = 1;
  EXPECT_EQ(collectIntoTemplate(*db, t), 2);
  EXPECT_EQ(collectIntoTemplate(*db, t), 2);
  // One new set and one already held: 6 7 8 9 10 is skipped and 16 17 18 19 20 becomes the third,
  // so the total is 3.
  CombinationTable more = smallTable({{16, 17, 18, 19, 20}, {6, 7, 8, 9, 10}});
  EXPECT_EQ(collectIntoTemplate(*db, more), 3);

  // Reading the table back shows that the first stored order of a repeated set wins (1 2 3 4 5,
  // not 5 4 3 2 1) and that idx runs on without gaps past the skipped tickets.
  CombinationTable stored = CombinationTable::load(*db, kTemplateTable);
  EXPECT_EQ(stored.idx, (std::vector<qint32>{1, 2, 3}));
  EXPECT_EQ(stored.fig, (std::vector<quint8>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 17, 18, 19, 20}));
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(stored.unslt[static_cast<size_t>(r)], 0);
    EXPECT_EQ(stored.reason(r), "");
    // The template takes the numbers alone; results and reasons of the collected rows do not
    // travel with them.
    EXPECT_EQ(stored.canshu[static_cast<size_t>(r)], kNoValue);
  }
  EXPECT_EQ(db->columns(kTemplateTable), combinationColumns(5));

  // The template filter then removes every listed row the template holds, as a set.
  t.unslt[2] = 0;
  const StepResult r = runTemplateFilter(t, TemplateKeys::load(*db));
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(remaining(t), (std::set<int>{3}));
  EXPECT_EQ(reasonOf(t, 4), "组合模版同号滤");
  // After this filter the row text is in the key form with its separators, written in the row's
  // stored order although the match ignored order.
  EXPECT_EQ(t.numberString(3), "(5!4@3#2$1)");
  undoLastStep(t);
  EXPECT_EQ(remaining(t), (std::set<int>{1, 2, 3, 4}));
}

// A missing template table is read as an empty template, so the step still counts as run. Emptying
// a template that does not exist yet is equally accepted.
TEST(CombinationTemplate, AnEmptyOrMissingTemplateRemovesNothing) {
  test::TestEnv env;
  auto db = filnum(env);
  CombinationTable t = smallTable({{1, 2, 3, 4, 5}});
  ASSERT_TRUE(runTemplateFilter(t, TemplateKeys::load(*db)).ran);  // no zuheMoban yet
  EXPECT_EQ(remaining(t), (std::set<int>{1}));
  emptyTemplate(*db);
  EXPECT_EQ(TemplateKeys::load(*db).size(), 0u);
}

// Follows one database file through four stages: adding, adding through a read-only connection,
// adding while the file is immutable, and clearing. The count of 3 reached in the first stage must
// survive both failed writes.
TEST(CombinationTemplate, TheButtonAsksFirstAndAFailedWriteLeavesTheTemplateAsItWas) {
  test::TestEnv env;
  CombinationTable t = smallTable({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
  // The two modes give the same button different work: GAganMb adds the listed rows to the
  // template, GAganZhMb empties it.
  const FilterMode& addMode = *filterMode("GAganMb");
  const FilterMode& templateMode = *filterMode("GAganZhMb");
  {
    auto db = filnum(env);
    test::ScriptedPrompter p;
    p.expectMessage("是否把目前组合缩水后的号码加入组号模板", MsgAnswer::Cancel);
    EXPECT_FALSE(runTemplateButton(p, *db, addMode, t));
    // Cancel must stop the button before any write, so even the table may not have been created.
    EXPECT_FALSE(db->tableExists(kTemplateTable));
    // Added, it says how many tickets the template holds now.
    p.expectMessage("是否把目前组合缩水后的号码加入组号模板", MsgAnswer::Ok).expectMessage("组号模板现有2注组合");
    EXPECT_TRUE(runTemplateButton(p, *db, addMode, t));
    EXPECT_EQ(TemplateKeys::load(*db).size(), 2u);
    p.expectMessage("是否把目前组合缩水后的号码加入组号模板", MsgAnswer::Ok).expectMessage("组号模板现有3注组合");
    // One of these two tickets is already in the template, so the total goes from 2 to 3 and the
    // closing message reports that total.
    EXPECT_TRUE(runTemplateButton(p, *db, addMode, smallTable({{1, 2, 3, 4, 5}, {1, 2, 3, 4, 6}})));
    EXPECT_TRUE(p.allAnswered());
    EXPECT_EQ(p.shown().last(), QStringLiteral("添加组号模板|已加入组号模板，组号模板现有3注组合。"));
  }
  {
    // The first block's database object is gone by now, so this connection is the one that meets
    // the refused write.
    auto readOnly = Database::open(env.root() + "/filnum.mdb", Database::Mode::ReadOnly);
    test::ScriptedPrompter p;
    p.expectMessage("是否把目前组合缩水后的号码加入组号模板", MsgAnswer::Ok).expectMessage("组号模板未能写入");
    CombinationTable other = smallTable({{11, 12, 13, 14, 15}});
    EXPECT_FALSE(runTemplateButton(p, *readOnly, addMode, other));
    EXPECT_TRUE(p.allAnswered());
    // The cause in Chinese and the file, as every command tells a database failure.
    const QString told = p.shown().last();
    EXPECT_TRUE(told.contains("只读")) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(readOnly->path()))) << told.toStdString();
  }
  {
    // In the running program the write goes through the profile's store worker: a failure there is
    // told the same way, never taken for success.
    const QString path = env.root() + "/filnum.mdb";
    auto db = Database::open(path);
    auto worker = StoreWorker::of(path);
    // Where the immutable flag cannot be set, the write would not fail, so this part is passed
    // over without an error.
    if (test::setImmutable(path, true)) {
      // Clears the flag when the block ends, however it ends. Without that, emptying the template
      // further down would fail on a file that is still immutable.
      struct Restore {
        QString path;
        ~Restore() { test::setImmutable(path, false); }
      } restore{path};
      test::ScriptedPrompter p;
      p.expectMessage("是否把目前组合缩水后的号码加入组号模板", MsgAnswer::Ok).expectMessage("组号模板未能写入");
      EXPECT_FALSE(runTemplateButton(p, *db, addMode, smallTable({{11, 12, 13, 14, 15}})));
      EXPECT_TRUE(p.allAnswered());
    }
  }
  auto db = Database::open(env.root() + "/filnum.mdb");
  EXPECT_EQ(TemplateKeys::load(*db).size(), 3u);
  test::ScriptedPrompter p;
  // Both questions are queued at once; the first call uses up the Cancel and the second the Ok.
  p.expectMessage("是否把目前组号模板清空？", MsgAnswer::Cancel).expectMessage("是否把目前组号模板清空？", MsgAnswer::Ok);
  EXPECT_FALSE(runTemplateButton(p, *db, templateMode, t));
  EXPECT_EQ(TemplateKeys::load(*db).size(), 3u);
  EXPECT_TRUE(runTemplateButton(p, *db, templateMode, t));
  // Clearing empties the template but leaves its table in place.
  EXPECT_TRUE(db->tableExists(kTemplateTable));
  EXPECT_EQ(TemplateKeys::load(*db).size(), 0u);
}

// A window open on the template holds results the database refuses: the button says so and the
// template stays as it was, since those rows would later be written by row id onto the new one.
TEST(CombinationTemplate, ResultsOfATemplateWindowThatCannotBeWrittenKeepTheTemplate) {
  test::TriggersAllowed triggers;  // the write is refused through one
  test::TestEnv env;
  auto db = filnum(env);
  // The table is built under the template's own name, so the document opened on it writes its
  // results to zuheMoban itself.
  CombinationTable kept = smallTable({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}, kTemplateTable);
  writeNewTable(*db, kept);
  // The trigger refuses updates and nothing else, so inserting or deleting template rows would
  // still succeed. If the two tickets are there at the end, the button stopped at the failed write
  // of the open window's results.
  db->exec("CREATE TRIGGER refuse BEFORE UPDATE ON zuheMoban BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Workspace ws(*db);
  // kept is moved into the workspace here; from now on the rows are reached through open->table().
  FilterDocument* open = ws.adopt(std::move(kept));
  // Inverting gives the document results that are not yet written, which the button has to store
  // before it may replace the template.
  open->edit(invertAll);

  test::ScriptedPrompter p;
  p.expectMessage("是否把目前组号模板清空？", MsgAnswer::Ok).expectMessage("模板保持原样");
  EXPECT_FALSE(runTemplateButton(p, *db, *filterMode("GAganZhMb"), open->table(), &ws));
  p.expectMessage("是否把目前组合缩水后的号码加入组号模板", MsgAnswer::Ok).expectMessage("模板保持原样");
  EXPECT_FALSE(runTemplateButton(p, *db, *filterMode("GAganMb"), smallTable({{11, 12, 13, 14, 15}}), &ws));
  EXPECT_TRUE(p.allAnswered());
  EXPECT_EQ(TemplateKeys::load(*db).size(), 2u);
  // The refused results must remain marked as unwritten, or the window would lose them unnoticed.
  EXPECT_TRUE(open->pending());
}

namespace {

// One scripted prompt exchange: an input box answered with `answer`, or a message box whose text
// contains `part`, answered OK or Cancel.
struct Exchange {
  bool input;
  QString part;
  QString answer;
  MsgAnswer button = MsgAnswer::Ok;
};
// An empty answer stands for Cancel on the input box; the cases below use it that way.
Exchange in(const QString& part, const QString& answer) { return {true, part, answer}; }
Exchange msg(const QString& part, MsgAnswer button = MsgAnswer::Ok) { return {false, part, {}, button}; }

void script(test::ScriptedPrompter& p, const std::vector<Exchange>& steps) {
  for (const Exchange& e : steps) {
    if (e.input) p.expectInput(e.part, e.answer);
    else p.expectMessage(e.part, e.button);
  }
}

// Parameters left from an earlier entry, with values distinct from the ones typed in the cases, so
// a value that was kept or replaced by mistake shows up.
SuperFilterParams heldBefore() {
  SuperFilterParams p = SuperFilterParams::of({9, 10}, 1, {11});
  return p;
}

}  // namespace

// The sequence asks for a count of 1 to 5 and then for that many different numbers from 1 to N,
// here 22. After a bad answer comes a message: OK repeats the same question, Cancel on it ends the
// sequence without a result.
TEST(SuperFilterPrompts, NumberGroupSequence) {
  struct Case {
    const char* what;
    std::vector<Exchange> steps;
    // Empty when the sequence is expected to end without parameters.
    std::optional<std::vector<int>> numbers;
  };
  // The longest input has 440 digits, far beyond the largest double of about 1.8e308. Converting
  // it overflows, and that has to lead to the range message rather than to "请输入数字", which is for
  // text such as abc.
  const std::vector<Case> cases = {
      {"two numbers in the order typed", {in("相生/相克个数", "2"), in("请输入第1个相克数", "12"), in("请输入第2个相克数", "5")}, {{12, 5}}},
      {"Cancel on the count ends it", {in("相生/相克个数", "")}, std::nullopt},
      {"not a number, then out of range, then Cancel on the message",
       {in("相生/相克个数", "abc"), msg("请输入数字"), in("相生/相克个数", "6"), msg("请输入1~5的数字", MsgAnswer::Cancel)},
       std::nullopt},
      {"numbers too large for a double are out of range, not \"no number\"",
       {in("相生/相克个数", QString(40, '9') + QString(400, '0')), msg("请输入1~5的数字"), in("相生/相克个数", "1e400"),
        msg("请输入1~5的数字"), in("相生/相克个数", "1"), in("请输入第1个相克数", "-1e999"), msg("请输入1~22之间的数字"),
        in("请输入第1个相克数", "7")},
       {{7}}},
      {"a fraction is out of range", {in("相生/相克个数", "2.5"), msg("请输入1~5的数字"), in("相生/相克个数", "1"),
                                     in("请输入第1个相克数", "7")}, {{7}}},
      {"a number above N shows N and asks the same number again",
       {in("相生/相克个数", "1"), in("请输入第1个相克数", "23"), msg("请输入1~22之间的数字"), in("请输入第1个相克数", "0"),
        msg("请输入1~22之间的数字"), in("请输入第1个相克数", "22")},
       {{22}}},
      {"a repeated number is refused", {in("相生/相克个数", "2"), in("请输入第1个相克数", "5"), in("请输入第2个相克数", "5"),
                                        msg("号码不能重复"), in("请输入第2个相克数", "6")}, {{5, 6}}},
      {"an empty number ends it", {in("相生/相克个数", "3"), in("请输入第1个相克数", "5"), in("请输入第2个相克数", "")},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedPrompter p;
    script(p, c.steps);
    const std::optional<SuperFilterParams> got = askNumberGroup(p, heldBefore(), 22);
    EXPECT_TRUE(p.allAnswered());
    // Has to stop the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(got.has_value(), c.numbers.has_value());
    if (!got) continue;
    EXPECT_EQ(got->entered(), *c.numbers);
    EXPECT_EQ(got->enteredBankers(), std::vector<int>{11});  // the bankers stay as they were
  }
}

// The upper limit is the number of stored draws, so with 30 stored both 0 and 31 are refused and
// 30 is accepted. The result arrives in count.
TEST(SuperFilterPrompts, HistoryDrawCountFromOneToTheStoredDraws) {
  struct Case {
    const char* what;
    std::vector<Exchange> steps;
    std::optional<int> draws;
  };
  const std::vector<Case> cases = {
      {"a count", {in("花费的时间可能较长", "10")}, 10},
      {"Cancel", {in("历史过滤", "")}, std::nullopt},
      {"0, above the stored draws, a fraction, then all",
       {in("历史过滤", "0"), msg("请输入1~30之间的数字"), in("历史过滤", "31"), msg("请输入1~30之间的数字"),
        in("历史过滤", "2.5"), msg("请输入1~30之间的数字"), in("历史过滤", "30")},
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedPrompter p;
    script(p, c.steps);
    const auto got = askHistoryDraws(p, heldBefore(), SuperFilter::SameAsHistory4, 30);
    EXPECT_TRUE(p.allAnswered());
    ASSERT_EQ(got.has_value(), c.draws.has_value());
    if (got) { EXPECT_EQ(got->count, *c.draws); }
  }
  test::ScriptedPrompter p;
  // With no draws stored there is no valid count to ask for: one message is shown, no input box
  // opens, and no parameters come back.
  p.expectMessage("还没有保存任何开奖号码");
  EXPECT_FALSE(askHistoryDraws(p, heldBefore(), SuperFilter::SameAsHistory5, 0).has_value());
}

// The order is total, group size, group numbers, banker count, bankers. Later limits depend on
// earlier answers: the group size may not exceed the total just entered, and a banker may not be
// one of the group numbers.
TEST(SuperFilterPrompts, GroupedSequence) {
  struct Case {
    const char* what;
    SuperFilter which;
    std::vector<Exchange> steps;
    // False when the sequence ends early; the expected values after it are then not looked at.
    bool complete;
    std::vector<int> numbers;
    int group;
    std::vector<int> bankers;
  };
  // The opening answers shared by several cases: three numbers in groups of 2, namely 3, 15 and
  // 27. Their captions speak of 相克数 for the keep filter too, while the captions for bankers differ
  // between the two filters.
  const auto head = std::vector<Exchange>{in("总数目", "3"), in("分组每组数目，大小必须在1~3之间", "2"),
                                          in("请输入第1个相克数", "3"), in("请输入第2个相克数", "15"),
                                          in("请输入第3个相克数", "27")};
  auto with = [&head](std::vector<Exchange> tail) {
    std::vector<Exchange> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const std::vector<Case> cases = {
      {"keep with one banker", SuperFilter::GroupedKeep,
       with({in("请输入保留数字的总胆数目", "1"), in("请输入第1个保留胆", "8")}), true, {3, 15, 27}, 2, {8}},
      {"restraint without bankers", SuperFilter::GroupedRestraint, with({in("请输入相克数字的总胆数目", "0")}), true,
       {3, 15, 27}, 2, {}},
      {"a banker may not be a group number, nor repeat", SuperFilter::GroupedRestraint,
       with({in("总胆数目", "2"), in("请输入第1个相克胆", "15"), msg("胆码不能是分组的号码"), in("请输入第1个相克胆", "5"),
             in("请输入第2个相克胆", "5"), msg("胆码不能重复"), in("请输入第2个相克胆", "9")}),
       true, {3, 15, 27}, 2, {5, 9}},
      {"a banker count above 6 asks the banker count again", SuperFilter::GroupedKeep,
       with({in("总胆数目", "7"), msg("请输入0~6之间的数字"), in("总胆数目", "0")}), true, {3, 15, 27}, 2, {}},
      {"a group size above the total is refused; Cancel on it ends the sequence", SuperFilter::GroupedKeep,
       {in("总数目", "2"), in("分组每组数目", "3"), msg("请输入1~2之间的数字"), in("分组每组数目", "")}, false, {}, 0, {}},
      {"a total of 10 is out of range", SuperFilter::GroupedKeep, {in("总数目", "10"), msg("请输入1~9之间的数字", MsgAnswer::Cancel)},
       false, {}, 0, {}},
      {"Cancel on a banker ends it", SuperFilter::GroupedKeep, with({in("总胆数目", "1"), in("保留胆", "")}), false, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedPrompter p;
    script(p, c.steps);
    const auto got = askGrouped(p, heldBefore(), c.which, 30);
    EXPECT_TRUE(p.allAnswered());
    ASSERT_EQ(got.has_value(), c.complete);
    if (!got) continue;
    EXPECT_EQ(got->entered(), c.numbers);
    EXPECT_EQ(got->groupSize, c.group);
    EXPECT_EQ(got->enteredBankers(), c.bankers);
  }
}

namespace {

// Builds a step as if read from the table. Column names are put in lower case, so the description
// has to look them up in lower case.
TemplateStep stepOf(int idx, int kind, std::initializer_list<std::pair<const char*, const char*>> values) {
  TemplateStep s;
  s.idx = idx;
  s.kind = kind;
  for (const auto& [column, text] : values) s.values.insert(QString::fromLatin1(column).toLower(), QString::fromUtf8(text));
  return s;
}

}  // namespace

// The kind number decides the wording, and sknum changes meaning with it: the number of draws for
// kinds 4 and 6, the count of numbers for kinds 10, 12, 13 and 14. In the kind 10 case sknum is 3,
// so the zeros in sk3 and sk4 do not reach the text.
TEST(TemplateBrowsing, DescriptionsNameTheStepItsControlAndItsParameters) {
  struct Case {
    TemplateStep step;
    QString text;
  };
  const std::vector<Case> cases = {
      {stepOf(7, 0, {}), "模板过滤第7步，使用“多参数整合过滤”功能，参数设置详见参数设置列表"},
      {stepOf(1, 1, {}), "模板过滤第1步，使用“上次过滤反选(R)”按钮功能"},
      {stepOf(2, 2, {}), "模板过滤第2步，使用“全部组号反选(U)”按钮功能"},
      {stepOf(2, 4, {{"sknum", "50"}}), "模板过滤第2步，使用“历史同5号滤”单选按钮功能，检索期数为：50"},
      {stepOf(5, 6, {{"sknum", "30"}}), "模板过滤第5步，使用“历史同3号滤”单选按钮功能，检索期数为：30"},
      {stepOf(4, 10, {{"sknum", "3"}, {"sk0", "5"}, {"sk1", "12"}, {"sk2", "20"}, {"sk3", "0"}, {"sk4", "0"}}),
       "模板过滤第4步，使用“相克号过滤”单选按钮功能，总个数为：3，分别为：5，12，20。"},
      {stepOf(1, 12, {{"sknum", "1"}, {"sk0", "7"}}), "模板过滤第1步，使用“保留号过滤”单选按钮功能，总个数为：1，分别为：7。"},
      {stepOf(3, 13, {{"sknum", "4"}, {"skzu", "2"}, {"sk0", "3"}, {"sk1", "8"}, {"sk2", "15"}, {"sk3", "22"}}),
       "模板过滤第3步，使用“相克号分组过滤”单选按钮功能，总个数为：4，分别为：3，8，15，22。分为：2个一组"},
      {stepOf(6, 14, {{"sknum", "2"}, {"skzu", "1"}, {"sk0", "9"}, {"sk1", "1"}}),
       "模板过滤第6步，使用“保留号分组过滤”单选按钮功能，总个数为：2，分别为：9，1。分为：1个一组"},
      {stepOf(8, 15, {}), "模板过滤第8步，使用“组合模版同号滤”单选按钮功能"},
      // A grouped step names the bankers it recorded.
      {stepOf(9, 14, {{"sknum", "2"}, {"skzu", "1"}, {"sk0", "9"}, {"sk1", "1"}, {"skdannum", "2"}, {"skdan0", "30"},
                      {"skdan1", "4"}}),
       "模板过滤第9步，使用“保留号分组过滤”单选按钮功能，总个数为：2，分别为：9，1。分为：1个一组，胆码为：30，4"},
  };
  for (const Case& c : cases) EXPECT_EQ(describeTemplateStep(c.step), c.text);
}

// Appending returns the number given to the step. The first step is an inversion, so the super
// filter steps start at 2.
TEST(TemplateRecording, SuperFilterStepsHoldEveryParameterAndBrowseBackAsRecorded) {
  test::TestEnv env;
  auto db = filnum(env);
  ASSERT_EQ(appendTemplateStep(*db, TemplateStepKind::InvertAll, FilterSettings::initial()), 1);
  EXPECT_EQ(appendSuperFilterStep(*db, SuperFilter::SameAsHistory5, drawsParams(50)), 2);
  EXPECT_EQ(appendSuperFilterStep(*db, SuperFilter::GroupedRestraint, SuperFilterParams::of({3, 8, 15, 22}, 2, {5, 9})), 3);
  EXPECT_EQ(appendSuperFilterStep(*db, SuperFilter::Restraint, SuperFilterParams::of({12, 5, 20})), 4);
  EXPECT_EQ(appendSuperFilterStep(*db, SuperFilter::TemplateMatch, {}), 5);

  auto q = db->prepare("SELECT Idx, intCmdnb, sknum, skzu, sk0, sk1, sk2, sk3, sk4, sk5, skdannum, skdan0, skdan1, skdan2 "
                       "FROM moban ORDER BY Idx");
  QStringList rows;
  while (q.executeStep()) {
    QStringList cells;
    // NULL is shown as "-" to tell a column the step does not use from one it fills with 0.
    for (int c = 0; c < q.getColumnCount(); ++c)
      cells << (q.getColumn(c).isNull() ? "-" : QString::fromStdString(q.getColumn(c).getString()));
    rows << cells.join(' ');
  }
  // Unused number places are filled with 0 and parameters foreign to the filter stay NULL. The
  // restraint step writes 12 5 20 0 0 to sk0..sk4 and leaves skzu, sk5 and the bankers NULL; the
  // grouped step fills its spare number and banker places with 0 as well.
  EXPECT_EQ(rows, (QStringList{"1 2 - - - - - - - - - - - -", "2 4 50 - - - - - - - - - - -",
                               "3 13 4 2 3 8 15 22 0 0 2 5 9 0", "4 10 3 - 12 5 20 0 0 - - - - -",
                               "5 15 - - - - - - - - - - - -"}));

  FilterSettings settings = FilterSettings::initial();
  SuperFilterParams params = heldBefore();
  // Browsing does two things at once: it returns the description and loads the recorded values
  // into params. The numbers return as typed, 12 5 20, not sorted.
  EXPECT_EQ(browseTemplateStep(*db, 4, settings, params),
            "模板过滤第4步，使用“相克号过滤”单选按钮功能，总个数为：3，分别为：12，5，20。");
  EXPECT_EQ(params.entered(), (std::vector<int>{12, 5, 20}));
  EXPECT_EQ(browseTemplateStep(*db, 3, settings, params),
            "模板过滤第3步，使用“相克号分组过滤”单选按钮功能，总个数为：4，分别为：3，8，15，22。分为：2个一组，胆码为：5，9");
  EXPECT_EQ(params.groupSize, 2);
  EXPECT_EQ(params.enteredBankers(), (std::vector<int>{5, 9}));
  // A copy to compare with, since browsing writes straight into params.
  const SuperFilterParams before = params;
  EXPECT_EQ(browseTemplateStep(*db, 9, settings, params), "");  // no such step: nothing changes
  EXPECT_EQ(params.entered(), before.entered());
}

// Only the boxes belonging to the recorded query mode are stored. In TopValues mode box [0][3]
// comes back, but the recorded "1" in box [0][0] was not saved, so the window keeps its own "60"
// there.
TEST(TemplateBrowsing, AnIntegratedStepPutsBackTheBoxesOfItsModeOnly) {
  test::TestEnv env;
  auto db = filnum(env);
  FilterSettings recorded = FilterSettings::initial();
  recorded.queryMode = QueryMode::TopValues;
  recorded.boxes[0][3] = " 30 45 ";
  recorded.boxes[0][0] = "1";  // not stored in value-list mode
  recorded.ticked[0] = recorded.ticked[26] = true;
  recorded.andLogic = false;
  recorded.keep = false;
  recorded.toleranceOn = true;
  recorded.toleranceCount = "2";
  recorded.parity[3] = false;
  appendTemplateStep(*db, TemplateStepKind::Integrated, recorded);

  FilterSettings shown = FilterSettings::initial();
  shown.boxes[0][0] = "60";
  SuperFilterParams params = SuperFilterParams::of({4, 5});
  EXPECT_EQ(browseTemplateStep(*db, 1, shown, params), "模板过滤第1步，使用“多参数整合过滤”功能，参数设置详见参数设置列表");
  EXPECT_EQ(shown.queryMode, QueryMode::TopValues);
  EXPECT_EQ(shown.boxes[0][3], " 30 45 ");
  EXPECT_EQ(shown.boxes[0][0], "60");
  EXPECT_EQ(shown.ticked, recorded.ticked);
  EXPECT_FALSE(shown.andLogic);
  EXPECT_FALSE(shown.keep);
  EXPECT_TRUE(shown.toleranceOn);
  EXPECT_EQ(shown.toleranceCount, "2");
  EXPECT_EQ(shown.parity, recorded.parity);
  EXPECT_EQ(params.entered(), (std::vector<int>{4, 5}));  // an integrated step has no super-filter parameters
}

// The two asking functions return the number of steps left, or nothing when the player cancels or
// there is nothing to delete. A result of 0 after clearing is therefore different from a refusal.
TEST(TemplateRecording, DeletingAsksFirstAndNumbersStayWithoutGaps) {
  test::TestEnv env;
  auto db = filnum(env);
  test::ScriptedPrompter p;
  EXPECT_FALSE(askDeleteLastTemplateStep(p, *db).has_value());  // empty: nothing to ask
  for (int i = 0; i < 5; ++i) appendSuperFilterStep(*db, SuperFilter::SameAsHistory3, drawsParams(i + 1));
  p.expectMessage("第5步", MsgAnswer::Cancel);
  EXPECT_FALSE(askDeleteLastTemplateStep(p, *db).has_value());
  EXPECT_EQ(templateStepCount(*db), 5);
  p.expectMessage("第5步", MsgAnswer::Ok);
  EXPECT_EQ(askDeleteLastTemplateStep(p, *db), 4);
  // The deleted fifth step frees its number and the next append takes it. Kind 5 read back below
  // shows that the new same-4 step stands there, not the old one.
  EXPECT_EQ(appendSuperFilterStep(*db, SuperFilter::SameAsHistory4, drawsParams(9)), 5);
  EXPECT_EQ(readTemplateStep(*db, 5)->kind, 5);
  p.expectMessage("全部5步", MsgAnswer::Cancel).expectMessage("全部5步", MsgAnswer::Ok);
  EXPECT_FALSE(askClearTemplateSteps(p, *db).has_value());
  EXPECT_EQ(askClearTemplateSteps(p, *db), 0);
  EXPECT_EQ(templateStepCount(*db), 0);
  EXPECT_TRUE(p.allAnswered());
}

namespace {

// Eight rows for the replay: sums 15, 84, 30, 45, 60, 33, 95, 110.
CombinationTable replayRows() {
  return smallTable({{1, 2, 3, 4, 5}, {3, 12, 18, 21, 30}, {2, 4, 6, 8, 10}, {5, 7, 9, 11, 13}, {10, 11, 12, 13, 14},
                     {1, 3, 5, 7, 17}, {15, 17, 19, 21, 23}, {18, 20, 22, 24, 26}});
}

// Puts the two limits into the first two boxes of row 0 and ticks that row, which makes the
// condition count.
FilterSettings sumBetween(const QString& lo, const QString& hi) {
  FilterSettings s = FilterSettings::initial();
  s.boxes[0][0] = lo;
  s.boxes[0][1] = hi;
  s.ticked[0] = true;
  return s;
}

}  // namespace

// Runs six steps by calling the filters directly, records the same six, replays them on an equal
// table and requires the two tables to agree in state, result columns, texts and undo.
TEST(TemplateReplay, GivesWhatTheSameStepsGaveByHandUndoIncluded) {
  test::TestEnv env;
  auto db = filnum(env);
  const FigHistory history = historyOf({{15, 17, 19, 21, 30}, {10, 11, 12, 13, 20}});
  collectIntoTemplate(*db, smallTable({{2, 4, 6, 8, 10}, {3, 12, 18, 21, 30}}));  // rows 3 and 2

  // Each step removes something: the sum of positions 1-4 within 20..100 under a tolerance of 0
  // (rows 1, 6), companion 5/13 (row 5), grouped keep with banker 21 (rows 3, 4, 8), the template
  // (row 2), same-4 (row 7), then the last step inverted (row 7 back).
  FilterSettings integrated = sumBetween("20", "100");
  integrated.positions = {true, true, true, true, false};
  integrated.toleranceOn = true;
  integrated.toleranceCount = "0";
  // Row 4 (5 7 9 11 13) holds both numbers and stays, while row 5 holds 13 without 5 and goes.
  const SuperFilterParams companion = SuperFilterParams::of({13, 5});
  // With a group size of 1, row 3 passes the group test through its 2 but lacks banker 21 and is
  // removed. Rows 2 and 7 pass both tests.
  const SuperFilterParams grouped = SuperFilterParams::of({3, 12, 21, 30, 17, 2}, 1, {21});
  const SuperFilterParams draws = drawsParams(2);

  CombinationTable byHand = replayRows();
  ASSERT_TRUE(runIntegrated(byHand, integrated, {}).ran);
  // Taken between the steps, as the last part of the test compares a replay of the integrated step
  // alone with this state.
  const QStringList afterIntegrated = stateOf(byHand);
  ASSERT_TRUE(runNumberGroupFilter(byHand, SuperFilter::Companion, companion).ran);
  ASSERT_TRUE(runGroupedFilter(byHand, SuperFilter::GroupedKeep, grouped).ran);
  ASSERT_TRUE(runTemplateFilter(byHand, TemplateKeys::load(*db)).ran);
  ASSERT_TRUE(runHistoryFilter(byHand, SuperFilter::SameAsHistory4, draws, history).ran);
  // The same-4 step removed row 7, which shares 15 17 19 21 with a draw, and left the list empty.
  // Inverting that step brings back row 7 alone.
  invertLast(byHand);
  EXPECT_EQ(remaining(byHand), (std::set<int>{7}));

  appendTemplateStep(*db, TemplateStepKind::Integrated, integrated);
  appendSuperFilterStep(*db, SuperFilter::Companion, companion);
  appendSuperFilterStep(*db, SuperFilter::GroupedKeep, grouped);
  appendSuperFilterStep(*db, SuperFilter::TemplateMatch, {});
  appendSuperFilterStep(*db, SuperFilter::SameAsHistory4, draws);
  appendTemplateStep(*db, TemplateStepKind::InvertLast, integrated);

  // The window's state differs from the recorded one: the replay must not depend on it.
  CombinationTable replayed = replayRows();
  FilterSettings settings = FilterSettings::initial();
  SuperFilterParams params = SuperFilterParams::of({1}, 1, {30});
  ReplayInputs inputs;
  // The mode decides which steps may run: this one allows the template filter, which the
  // template's own window must skip.
  inputs.mode = filterMode("GAganMb");
  inputs.N = 30;
  inputs.history = &history;
  const ReplayResult result = replayTemplate(*db, replayed, settings, params, inputs);
  EXPECT_EQ(result.steps, 6);
  EXPECT_EQ(result.run, 6);
  EXPECT_EQ(result.summary(), "");
  EXPECT_EQ(stateOf(replayed), stateOf(byHand));
  EXPECT_EQ(replayed.sknum, byHand.sknum);
  EXPECT_EQ(replayed.jsqihao, byHand.jsqihao);
  for (int r = 0; r < byHand.rowCount(); ++r) EXPECT_EQ(replayed.numberString(r), byHand.numberString(r));
  // The window shows the last integrated step's settings and the last super filter's parameters.
  EXPECT_TRUE(settings.toleranceOn);
  EXPECT_EQ(settings.positions, integrated.positions);
  // Two steps contribute here. The same-4 step came last and set count to 2; it records no
  // bankers, so the 21 loaded by the grouped step before it is still there.
  EXPECT_EQ(params.count, 2);
  EXPECT_EQ(params.enteredBankers(), std::vector<int>{21});
  // The undo state must match too: after a replay, undo takes back the last step of the template,
  // not the whole replay.
  undoLastStep(byHand);
  undoLastStep(replayed);
  EXPECT_EQ(stateOf(replayed), stateOf(byHand));

  // The integrated step alone on a fresh list.
  clearTemplateSteps(*db);
  appendTemplateStep(*db, TemplateStepKind::Integrated, integrated);
  CombinationTable once = replayRows();
  FilterSettings fresh = FilterSettings::initial();
  replayTemplate(*db, once, fresh, params, inputs);
  EXPECT_EQ(stateOf(once), afterIntegrated);
}

// A step that cannot run is passed over with a note and the following steps still run. Four of the
// five are skipped, each for a different reason, and the third runs between them.
TEST(TemplateReplay, SkipsWhatThisWindowOrThisGameCannotRunAndSaysSo) {
  test::TestEnv env;
  auto db = filnum(env);
  const FigHistory history = historyOf({{1, 2, 3, 4, 9}});
  appendSuperFilterStep(*db, SuperFilter::TemplateMatch, {});
  // 25 lies above the N of 22 set below, so the whole step is skipped instead of being run with 5
  // alone.
  appendSuperFilterStep(*db, SuperFilter::Restraint, SuperFilterParams::of({5, 25}));
  appendSuperFilterStep(*db, SuperFilter::KeepNumbers, SuperFilterParams::of({5}));
  // Plain SQL gives rows that the append functions are not shown to produce: a kind 8 step, and a
  // same-4 step whose sknum is NULL. The replay has to cope with both as it finds them in the
  // table.
  db->exec("INSERT INTO moban (Idx, intCmdnb, sknum) VALUES (4, 8, 1)");
  db->exec("INSERT INTO moban (Idx, intCmdnb) VALUES (5, 5)");  // a history step without its count

  CombinationTable t = replayRows();
  FilterSettings settings = FilterSettings::initial();
  SuperFilterParams params;
  ReplayInputs inputs;
  inputs.mode = filterMode("GAganZhMb");
  inputs.N = 22;
  inputs.history = &history;
  const ReplayResult r = replayTemplate(*db, t, settings, params, inputs);
  EXPECT_EQ(r.steps, 5);
  EXPECT_EQ(r.run, 1);
  // The rows holding 5 are 1 2 3 4 5, 5 7 9 11 13 and 1 3 5 7 17. Had the restraint on 5 and 25
  // run as 5 alone, they would be gone.
  EXPECT_EQ(remaining(t), (std::set<int>{1, 4, 6}));  // only the keep-5 step ran
  // The notes are in step order, so entries 0 to 3 belong to steps 1, 2, 4 and 5. The size must be
  // right before they are indexed.
  ASSERT_EQ(r.skipped.size(), 4);
  EXPECT_TRUE(r.skipped[0].startsWith("第1步（组合模版同号滤）")) << r.skipped[0].toStdString();
  EXPECT_TRUE(r.skipped[1].contains("不在1~22之间")) << r.skipped[1].toStdString();
  EXPECT_TRUE(r.skipped[2].startsWith("第4步")) << r.skipped[2].toStdString();
  EXPECT_TRUE(r.skipped[3].startsWith("第5步（历史同4号滤）")) << r.skipped[3].toStdString();
  EXPECT_TRUE(r.summary().contains("执行了1步"));

  // Replaying an empty template changes no row and reports zero steps, yet its summary is not
  // blank, unlike after a replay in which every step ran.
  CombinationTable untouched = replayRows();
  clearTemplateSteps(*db);
  const ReplayResult none = replayTemplate(*db, untouched, settings, params, inputs);
  EXPECT_EQ(none.steps, 0);
  EXPECT_EQ(stateOf(untouched), stateOf(replayRows()));
  // The player is told that the template is empty, not left with a click that did nothing.
  EXPECT_TRUE(none.summary().startsWith("过滤模板中还没有过滤步骤")) << none.summary().toStdString();
}
