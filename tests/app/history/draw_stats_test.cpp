/*
 * Checks the statistics of a single draw and the normalizing of its numbers, with no database
 * involved. The table cases look values up by column name, which ties each name to its result,
 * while the random trials compare the columns by index with referenceStats. Both take their
 * position means from a Session set to the same pool size and special-number rule as the draw.
 */
#include <gtest/gtest.h>

#include <random>

#include "HistoryFixture.h"
#include "store/Schemas.h"

using namespace velmora;

namespace {

// The means depend only on the two settings, so a bare Session is enough. The expected Lcz values
// show them: N 22 without a special number gives 2.2, 6.6, 11, 15.4 and 19.8, while N 25 with one
// gives 3.125 for the first position and 12.5 for the special.
std::array<double, 6> means(int N, bool special) {
  Session s;
  s.setPoolSize(N);
  s.setSpecialNumber(special);
  return s.dblPosMean();
}

// expected lists only the columns a case is about; the others go unchecked.
struct StatsCase {
  const char* name;
  int N;
  bool special;
  DrawNumbers draw, previous;
  std::array<int, 5> omissions;
  std::vector<std::pair<QString, double>> expected;
};

int column(const QString& name) { return figStatColumns().indexOf(name); }

}  // namespace

class StatsTable : public ::testing::TestWithParam<StatsCase> {};

TEST_P(StatsTable, GivesTheExpectedValues) {
  const StatsCase& c = GetParam();
  const DrawStats st = ComputeDrawStats(c.draw, c.N, means(c.N, c.special), c.previous, c.omissions);
  for (const auto& [name, value] : c.expected) {
    // An unknown name gives column -1, so the test must stop here before using it as an index.
    ASSERT_GE(column(name), 0) << name.toStdString();
    EXPECT_NEAR(st.values[column(name)], value, 1e-6) << name.toStdString();
  }
}

// In worked_example, 7 and 9 recur from the previous draw (Cnum 2), the gaps 4, 1, 1, 12 give
// Mxzounum 12, and the omissions add up to 18. In special_number_last the fifth number stays
// unsorted: Apzounum is 6 - 2 = 4, and the last gap of -17 cannot be the largest.
INSTANTIATE_TEST_SUITE_P(
    Draws, StatsTable,
    ::testing::Values(
        StatsCase{"worked_example", 22, false, {3, 7, 8, 9, 21}, {1, 7, 9, 15, 20}, {2, 0, 5, 0, 11},
                  {{"Znum", 48}, {"Sumgwnum", 8}, {"Jnum", 4}, {"Onum", 1}, {"Zjnum", 40}, {"Zonum", 8},
                   {"Bignum", 3}, {"Smlnum", 2}, {"Mornum", 1}, {"Ltlnum", 4}, {"DZnum", 21}, {"XZnum", 27},
                   {"Zgnum", 28}, {"Qnum0", 4}, {"Qnum1", 0}, {"Qnum2", 1}, {"Cnum", 2}, {"Lnum", 2},
                   {"Lxnum", 2}, {"Mxzounum", 12}, {"Apzounum", 18}, {"Modenum", 0}, {"Fcodp", 5},
                   {"Zynum", 18}, {"intYljz", 11}, {"A", double(float(-0.857143))}, {"R", double(float(0.919149))},
                   {"Lcz1", 0.8}, {"Lcz2", 0.4}, {"Lcz3", -3.0}, {"Lcz4", -6.4}, {"Lcz5", 1.2}}},
        StatsCase{"first_draw_run_of_five", 30, false, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                  {{"Lnum", 4}, {"Lxnum", 4}, {"Mxzounum", 1}, {"Apzounum", 4}, {"Fcodp", 0}, {"Modenum", 0},
                   {"Cnum", 0}, {"Zynum", 0}, {"intYljz", 0}, {"A", 0}, {"R", 1}}},
        StatsCase{"even_steps_N25", 25, false, {5, 10, 15, 20, 25}, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0},
                  {{"Cnum", 1}, {"Modenum", 3}, {"Mornum", 3}, {"Ltlnum", 2}, {"Fcodp", 0}, {"A", 0}, {"R", 1},
                   {"Lcz1", 2.5}, {"Lcz2", 2.5}, {"Lcz3", 2.5}, {"Lcz4", 2.5}, {"Lcz5", 2.5}}},
        // The spread takes its minimum from the counts, also when every count is above 100.
        StatsCase{"large_omissions", 30, false, {1, 3, 5, 7, 9}, {0, 0, 0, 0, 0}, {101, 120, 150, 200, 105},
                  {{"intYljz", 99}, {"Zynum", 676}, {"Jnum", 5}, {"Onum", 0}, {"Zjnum", 25}, {"Zonum", 0}}},
        StatsCase{"special_number_last", 25, true, {2, 9, 17, 23, 6}, {2, 5, 9, 17, 23}, {0, 0, 0, 0, 0},
                  {{"Cnum", 4}, {"Apzounum", 4}, {"Mxzounum", 8}, {"Fcodp", 6}, {"Lcz1", -1.125}, {"Lcz5", -6.5}}},
        StatsCase{"runs_broken", 30, false, {1, 2, 3, 5, 6}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                  {{"Lnum", 3}, {"Lxnum", 2}, {"Mxzounum", 2}}},
        StatsCase{"pool_of_ten", 10, false, {2, 4, 6, 8, 10}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                  {{"Mornum", 3}, {"Ltlnum", 2}, {"DZnum", 24}, {"XZnum", 6}, {"Qnum0", 5}, {"Bignum", 2},
                   {"Zgnum", 20}, {"Sumgwnum", 0}, {"Lcz1", 1}, {"Lcz5", 1}}},
        StatsCase{"top_zone_N30", 30, false, {26, 27, 28, 29, 30}, {26, 1, 2, 3, 4}, {3, 3, 3, 3, 3},
                  {{"Qnum2", 5}, {"Mornum", 5}, {"Cnum", 1}, {"Lxnum", 4}, {"intYljz", 0}, {"Zynum", 15},
                   {"Modenum", 0}, {"Zgnum", 30}}},
        // N = 25: 13 is big; N = 26: 13 is small.
        StatsCase{"half_of_odd_pool", 25, false, {1, 2, 12, 13, 14}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                  {{"Mornum", 2}, {"Ltlnum", 3}}},
        StatsCase{"half_of_even_pool", 26, false, {1, 2, 12, 13, 14}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                  {{"Mornum", 1}, {"Ltlnum", 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawStats, DifferenceSlotsInPairOrder) {
  const DrawStats st = ComputeDrawStats({3, 7, 8, 9, 21}, 22, means(22, false), {}, {});
  // Slot 0 stays 0. The rest are grouped by the later number, each minus the earlier ones in
  // order: 7-3; 8-3, 8-7; 9-3, 9-7, 9-8; then 21 minus 3, 7, 8 and 9.
  const std::array<int, 11> expected{0, 4, 5, 1, 6, 2, 1, 18, 14, 13, 12};
  EXPECT_EQ(st.diffs, expected);
}

// Every valid draw: the computation agrees with a separate reading of the formulas.
TEST(DrawStats, AgreesWithReferenceOnRandomDraws) {
  // The fixed seed repeats the same trials, so a reported trial number can be run again.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 3000; ++trial) {
    const int N = 10 + int(rng() % 21);
    const bool special = rng() % 2;
    // Taking five from a shuffled 1..N rules out repeats and numbers out of range, so the result
    // of normalizeDraw needs no check here.
    auto pick = [&] {
      DrawNumbers d{};
      std::vector<int> pool(N);
      std::iota(pool.begin(), pool.end(), 1);
      std::shuffle(pool.begin(), pool.end(), rng);
      std::copy(pool.begin(), pool.begin() + 5, d.begin());
      normalizeDraw(d, N, special);
      return d;
    };
    const DrawNumbers d = pick(), prev = pick();
    std::array<int, 5> om;
    // Counts from 0 to 299 also cover draws whose omissions are all above 100.
    for (int& o : om) o = int(rng() % 300);
    const auto mean = means(N, special);
    const DrawStats st = ComputeDrawStats(d, N, mean, prev, om);
    const auto ref = test::referenceStats(d, N, mean, prev, om);
    for (int c = 0; c < kStatCount; ++c)
      ASSERT_NEAR(st.values[c], ref[c], 1e-5) << figStatColumns()[c].toStdString() << " trial " << trial;
  }
}

// The numbers are reordered in place. With a special number only the first four are sorted, yet
// the fifth still counts as a repeat when it equals one of them, as 7 does in the last case.
TEST(NormalizeDraw, SortsBasicsKeepsSpecialLastAndRefuses) {
  DrawNumbers d{12, 5, 20, 3, 8};
  EXPECT_EQ(normalizeDraw(d, 22, false), DrawProblem::None);
  EXPECT_EQ(d, (DrawNumbers{3, 5, 8, 12, 20}));
  DrawNumbers s{10, 2, 15, 7, 1};
  EXPECT_EQ(normalizeDraw(s, 22, true), DrawProblem::None);
  EXPECT_EQ(s, (DrawNumbers{2, 7, 10, 15, 1}));
  DrawNumbers high{1, 2, 3, 4, 23};
  EXPECT_EQ(normalizeDraw(high, 22, false), DrawProblem::OutOfRange);
  DrawNumbers zero{0, 2, 3, 4, 5};
  EXPECT_EQ(normalizeDraw(zero, 22, false), DrawProblem::OutOfRange);
  DrawNumbers twice{5, 5, 3, 4, 6};
  EXPECT_EQ(normalizeDraw(twice, 22, false), DrawProblem::Repeat);
  DrawNumbers specialTwice{2, 7, 10, 15, 7};
  EXPECT_EQ(normalizeDraw(specialTwice, 22, true), DrawProblem::Repeat);
}
