/*
 * Checks the functions that expand lists of numbers into ticket rows: counts, plain combinations,
 * banker-drag rows and batches of prediction runs. Most tests walk a table of cases, turn the
 * resulting ticket list into nested vectors with rowsOf and compare it with rows written out by
 * hand. Lists too large for that are checked by row count against combinationCount and by a helper
 * that proves strict order. Throughout, a result with no rows but ok() true (too few numbers) is
 * kept apart from a refusal, where ok() is false and the ticket list must be empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TicketRows.h"
#include "engine/generation/Combinations.h"

using namespace velmora;
using test::Rows;
using test::numbersFromTo;
using test::rowsOf;

namespace {

// Rows strictly ascending within and from one row to the next: the lexicographic order of an
// ascending list, which also proves every row different.
void expectAscendingLexicographic(const TicketList& t) {
  for (std::size_t r = 0; r < t.size(); ++r) {
    const quint8* row = t.row(r);
    // Both halves are needed: is_sorted accepts equal neighbours, and adjacent_find returns the
    // end only when there are none. The ASSERT leaves just this helper on failure; the calling
    // test carries on.
    ASSERT_TRUE(std::is_sorted(row, row + t.width) && std::adjacent_find(row, row + t.width) == row + t.width)
        << "row " << r;
    // The comparison is strict, so a repeated row fails as well as a misplaced one. Comparing
    // neighbours is enough, since the order is transitive.
    if (r > 0) {
      const quint8* prev = t.row(r - 1);
      ASSERT_TRUE(std::lexicographical_compare(prev, prev + t.width, row, row + t.width)) << "row " << r;
    }
  }
}

}  // namespace

// The edges matter as much as the large values: choosing more than there are gives 0, choosing
// none gives 1, and a negative k gives 0.
TEST(Combinations, CountsFollowTheBinomials) {
  struct Case {
    int n, k;
    qint64 count;
  } cases[] = {{6, 5, 6},     {10, 5, 252},       {15, 5, 3003},       {20, 5, 15504}, {25, 5, 53130},
               {30, 5, 142506}, {30, 6, 593775}, {4, 5, 0},           {5, 5, 1},      {7, 6, 7},
               {3, 0, 1},     {3, -1, 0}};
  for (const Case& c : cases) EXPECT_EQ(combinationCount(c.n, c.k), c.count) << c.n << " " << c.k;
}

TEST(Combinations, EveryChoiceOfTheListInLexicographicOrder) {
  const Generated six = listCombinations(std::vector<int>{3, 7, 12, 20, 25, 28}, 30);
  ASSERT_TRUE(six.ok());
  EXPECT_EQ(rowsOf(six.tickets), (Rows{{3, 7, 12, 20, 25},
                                       {3, 7, 12, 20, 28},
                                       {3, 7, 12, 25, 28},
                                       {3, 7, 20, 25, 28},
                                       {3, 12, 20, 25, 28},
                                       {7, 12, 20, 25, 28}}));

  // Strict order rules out duplicates, so a matching count cannot be reached by repeating a row.
  // The two ends are pinned as well: for n = 10 the list runs from 1 2 3 4 5 to 6 7 8 9 10.
  for (int n : {10, 15, 20, 25, 30}) {
    const Generated g = listCombinations(numbersFromTo(1, n), 30);
    ASSERT_TRUE(g.ok());
    EXPECT_EQ(g.tickets.width, 5);
    EXPECT_EQ(static_cast<qint64>(g.tickets.size()), combinationCount(n, 5)) << n;
    expectAscendingLexicographic(g.tickets);
    EXPECT_EQ(rowsOf(g.tickets).front(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rowsOf(g.tickets).back(), numbersFromTo(n - 4, n));
  }
}

// A short list is not an error: ok() stays true and there are simply no rows. Since numbers keep
// their list order, an unsorted list gives a row that is not ascending.
TEST(Combinations, ShortAndUnsortedLists) {
  struct Case {
    std::vector<int> list;
    Rows rows;
  } cases[] = {
      {{}, {}},
      {{4, 9, 13, 27}, {}},                       // fewer than five numbers: no row
      {{8, 11, 2, 30, 17}, {{8, 11, 2, 30, 17}}},  // exactly five: one row, in list order
      {{9, 2, 5, 7, 1}, {{9, 2, 5, 7, 1}}},
  };
  for (const Case& c : cases) {
    const Generated g = listCombinations(c.list, 30);
    EXPECT_TRUE(g.ok()) << g.error.toStdString();
    EXPECT_EQ(rowsOf(g.tickets), c.rows);
  }
}

TEST(Combinations, ListsWithImpossibleNumbersMakeNothing) {
  struct Case {
    std::vector<int> list;
    int pool;
    const char* mentions;
  } cases[] = {
      {{0, 3, 5, 7, 9, 11}, 30, "0"},     // a prediction slot that never filled
      {{3, 5, 7, 9, 11, 29}, 28, "29"},   // above N
      {{3, 5, 7, 9, 11, 5}, 30, "5"},     // twice
      {{1, 2, 3, 4, 5}, 31, "31"},        // no such game
  };
  // A refusal leaves no partial list, and its message must contain the number at fault, or the
  // pool size when that is what is wrong.
  for (const Case& c : cases) {
    const Generated g = listCombinations(c.list, c.pool);
    EXPECT_FALSE(g.ok());
    EXPECT_TRUE(g.tickets.empty());
    EXPECT_TRUE(g.error.contains(QString::fromLatin1(c.mentions))) << g.error.toStdString();
  }
  EXPECT_FALSE(listCombinations(numbersFromTo(1, 7), 30, 4).ok());  // only five- and six-number tickets
}

// Slot 0 is not used for a number, and a 0 in a later slot means empty, so the vector has one
// place more than the ticket width. Inserting 5 into 2 4 6 8 puts it in slot 4 and moves 6 and 8
// up one.
TEST(Combinations, InsertDanPutsABankerInItsAscendingPlace) {
  struct Case {
    std::vector<int> places;
    int x;
    std::vector<int> after;
  } cases[] = {
      {{0, 2, 4, 6, 8, 0}, 5, {0, 2, 4, 5, 6, 8}},
      {{0, 2, 4, 6, 8, 0}, 1, {0, 1, 2, 4, 6, 8}},   // smaller than all: slot 1
      {{0, 2, 4, 6, 8, 0}, 9, {0, 2, 4, 6, 8, 9}},   // larger than all: the first empty slot
      {{0, 20, 25, 0, 0, 0}, 3, {0, 3, 20, 25, 0, 0}},
      {{0, 3, 20, 25, 0, 0}, 12, {0, 3, 12, 20, 25, 0}},
      {{0, 1, 2, 4, 5, 7}, 9, {0, 1, 2, 4, 5, 7}},   // full and larger: no slot qualifies
      {{0, 1, 2, 4, 5, 7}, 3, {0, 1, 2, 3, 4, 5}},   // full: the last number falls out
      {{0, 5, 8, 0, 0, 0, 0}, 6, {0, 5, 6, 8, 0, 0, 0}},  // six-number tickets: seven places
  };
  // The cases are taken by non-const reference because InsertDan changes the vector in place.
  for (Case& c : cases) {
    InsertDan(c.places, c.x);
    EXPECT_EQ(c.places, c.after) << c.x;
  }
}

// Each row holds all bankers plus enough drags to fill the width, merged in ascending order
// whatever order the bankers were chosen in. One banker with five drags leaves four places, so
// C(5,4) = 5 rows. Too few drags, or bankers that already fill the ticket, give no rows without
// being an error.
TEST(Combinations, BankerDragRows) {
  struct Case {
    const char* what;
    std::vector<int> bankers, drags;
    int width;
    Rows rows;
  } cases[] = {
      {"one banker", {5}, {2, 4, 6, 8, 9}, 5,
       {{2, 4, 5, 6, 8}, {2, 4, 5, 6, 9}, {2, 4, 5, 8, 9}, {2, 5, 6, 8, 9}, {4, 5, 6, 8, 9}}},
      {"bankers in the order chosen", {12, 3}, {1, 5, 20, 25}, 5,
       {{1, 3, 5, 12, 20}, {1, 3, 5, 12, 25}, {1, 3, 12, 20, 25}, {3, 5, 12, 20, 25}}},
      {"the other order", {3, 12}, {1, 5, 20, 25}, 5,
       {{1, 3, 5, 12, 20}, {1, 3, 5, 12, 25}, {1, 3, 12, 20, 25}, {3, 5, 12, 20, 25}}},
      {"four bankers", {30, 10, 20, 1}, {7, 15, 29}, 5, {{1, 7, 10, 20, 30}, {1, 10, 15, 20, 30}, {1, 10, 20, 29, 30}}},
      {"exactly enough drags", {4, 9}, {1, 2, 28}, 5, {{1, 2, 4, 9, 28}}},
      {"too few drags", {4, 9}, {1, 2}, 5, {}},
      {"five bankers", {1, 2, 3, 4, 5}, {6, 7, 8}, 5, {}},
      {"six-number groups", {15, 3}, {1, 5, 8, 20, 22}, 6,
       {{1, 3, 5, 8, 15, 20}, {1, 3, 5, 8, 15, 22}, {1, 3, 5, 15, 20, 22}, {1, 3, 8, 15, 20, 22},
        {3, 5, 8, 15, 20, 22}}},
  };
  for (const Case& c : cases) {
    const Generated g = BuildDantuo(c.bankers, c.drags, 30, c.width);
    EXPECT_TRUE(g.ok()) << c.what;
    EXPECT_EQ(g.tickets.width, c.width) << c.what;
    EXPECT_EQ(rowsOf(g.tickets), c.rows) << c.what;
  }
}

TEST(Combinations, EveryBankerDragRowHoldsEveryBanker) {
  const std::vector<int> bankers = {29, 2, 17};
  std::vector<int> drags;
  for (int x = 1; x <= 30; ++x)
    if (std::find(bankers.begin(), bankers.end(), x) == bankers.end()) drags.push_back(x);
  const Generated g = BuildDantuo(bankers, drags, 30);
  ASSERT_TRUE(g.ok());
  // Three bankers leave 27 drags and two open places: 27 * 26 / 2 = 351 rows.
  EXPECT_EQ(static_cast<qint64>(g.tickets.size()), combinationCount(27, 2));
  expectAscendingLexicographic(g.tickets);
  for (const auto& row : rowsOf(g.tickets))
    for (int b : bankers) ASSERT_NE(std::find(row.begin(), row.end(), b), row.end());

  // Without a banker the banker-drag listing is the complex listing.
  const Generated plain = BuildDantuo({}, numbersFromTo(1, 12), 30);
  // The flat number arrays are compared, so row order must agree too, not just the set of rows.
  EXPECT_EQ(plain.tickets.numbers, listCombinations(numbersFromTo(1, 12), 30).tickets.numbers);
}

// A number in both lists could otherwise appear twice in one row. A banker of 0 is refused just as
// a 0 in a plain list is.
TEST(Combinations, BankerAmongTheDragsIsRefused) {
  const Generated g = BuildDantuo(std::vector<int>{7}, std::vector<int>{1, 7, 9, 11, 13}, 30);
  EXPECT_FALSE(g.ok());
  EXPECT_TRUE(g.tickets.empty());
  EXPECT_FALSE(BuildDantuo(std::vector<int>{0}, numbersFromTo(1, 6), 30).ok());
}

TEST(Combinations, SixNumberGroups) {
  const Generated g = listCombinations(std::vector<int>{3, 7, 11, 18, 22, 29, 30}, 30, 6);
  ASSERT_TRUE(g.ok());
  // Seven numbers taken six at a time leave out one per row, hence seven rows. This is an ASSERT
  // because the next line indexes row 2.
  ASSERT_EQ(g.tickets.size(), 7u);
  // The left-out number moves from the end of the list forward: row 0 lacks 30, row 1 lacks 29,
  // row 2 lacks 22.
  EXPECT_EQ(rowsOf(g.tickets)[2], (std::vector<int>{3, 7, 11, 18, 29, 30}));
  const Generated all = listCombinations(numbersFromTo(1, 30), 30, 6);
  EXPECT_EQ(static_cast<qint64>(all.tickets.size()), 593775);
  expectAscendingLexicographic(all.tickets);
}

// Rows follow the order of the runs and are not sorted across them: the row starting with 3 stays
// ahead of the one starting with 1.
TEST(Combinations, MultiTicketRunsListedRunByRun) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> runs;
    Rows rows;
  } cases[] = {
      {"a batch of three", {{3, 8, 11, 20, 27}, {1, 2, 9, 14, 30}, {5, 6, 7, 8, 9}},
       {{3, 8, 11, 20, 27}, {1, 2, 9, 14, 30}, {5, 6, 7, 8, 9}}},
      {"a six-ball prediction gives its five-number choices", {{1, 2, 3, 4, 5, 6}},
       {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 6}, {1, 2, 3, 5, 6}, {1, 2, 4, 5, 6}, {1, 3, 4, 5, 6}, {2, 3, 4, 5, 6}}},
      {"a run that predicted fewer than five numbers gives none", {{4, 9, 12}, {2, 4, 6, 8, 10}},
       {{2, 4, 6, 8, 10}}},
      {"no run", {}, {}},
  };
  for (const Case& c : cases) {
    const Generated g = listMultiTickets(c.runs, 30);
    EXPECT_TRUE(g.ok()) << c.what;
    EXPECT_EQ(rowsOf(g.tickets), c.rows) << c.what;
  }
  // One impossible number refuses the whole batch: the valid first run leaves no row behind
  // either.
  const Generated bad = listMultiTickets({{1, 2, 3, 4, 5}, {0, 2, 3, 4, 5}}, 30);
  EXPECT_FALSE(bad.ok());
  EXPECT_TRUE(bad.tickets.empty());
}
