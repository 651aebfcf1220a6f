/*
 * Checks the value functions behind the filter conditions from two sides. A table of hand-computed
 * cases covers partial ticks, pool sizes and special modes: contextFor turns the readable settings
 * of a case into the masks and per-number arrays a condition reads, and valueOf runs the condition
 * on the case's row. A randomized test then compares the same functions, with every position
 * ticked, against the statistics ComputeDrawStats gives for the same numbers. Two short tests
 * check the condition definitions themselves, namely that a function is present and how many ticks
 * it needs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

#include "store/Schemas.h"
#include "engine/filter/ConditionValues.h"
#include "engine/history/DrawStats.h"

using namespace velmora;
using namespace velmora::filter;

namespace {

// What a condition sees besides the row; every field has the window's opening value.
struct Env {
  // The order of these fields matters: the cases set them with designated initializers, which must
  // name members in declaration order, so a new field has to go where the existing cases still
  // compile.
  int N = 30;
  std::array<int, 5> latest{};        // newest draw; zeros: empty history
  // Listed by position for easy reading, while the conditions look counts up by number; contextFor
  // converts between the two.
  std::array<int, 5> rowOmissions{};  // omission counts of the row's five numbers, in row order
  // Switches condition 21 from counting numbers inside the interval to counting numbers contained
  // in the given list.
  bool valueList = false;
  // The low end is exclusive and the high end inclusive. With 0 and 9 the row 1, 5, 9, 10, 25
  // counts 1, 5 and 9, which gives 3.
  int low = 0, high = 9;              // 自定区间 ends
  std::vector<int> given{};           // 指定号码
  // False stands for a row that is already out. Condition 21 then gives 0 in given-number mode but
  // still counts in interval mode.
  bool listed = true;
};

// One row of the table test. The trailing env may be left out, so a case spells out only the
// settings that differ from the defaults.
struct ValueCase {
  // Also becomes the test's name, so it must be unique and consist of letters, digits and
  // underscores, or GoogleTest rejects the instantiation.
  const char* name;
  int k;
  const char* ticks;  // ticked positions, e.g. "135"; "" for none
  // The numbers in row order, not necessarily ascending. Some cases step downwards on purpose, to
  // pin that positions are taken as they stand and differences keep their sign.
  std::array<quint8, 5> fig;
  qint32 expected;
  Env env{};
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// Sets bit n for number n, so {3, 15, 27} sets bits 3, 15 and 27. Duplicates collapse into one bit
// and an empty list gives 0. Numbers must lie in 0..31, since a wider shift of a 32-bit value is
// undefined.
quint32 maskOf(const std::vector<int>& numbers) {
  quint32 m = 0;
  for (int n : numbers) m |= 1u << n;
  return m;
}

// Builds the context a condition sees for one case. Everything the case can vary is overwritten
// here, so no result depends on the defaults of ValueContext for those fields.
ValueContext contextFor(const ValueCase& c) {
  ValueContext ctx;
  // Ticks are cleared before the case's own are set. The randomized test below relies on a fresh
  // context having all positions ticked, so without this reset a case with ticks "12" would still
  // count positions 3 to 5.
  ctx.weights = {0, 0, 0, 0, 0};
  ctx.tickedPositions = 0;
  // Each character is a position from '1' to '5' and becomes index 0 to 4, so "135" sets weights
  // 0, 2 and 4 and counts three ticks. Another character would index outside the weights, and a
  // repeated one would raise the count without adding a weight.
  for (const char* p = c.ticks; *p; ++p) {
    ctx.weights[static_cast<size_t>(*p - '1')] = 1;
    ++ctx.tickedPositions;
  }
  ctx.N = c.env.N;
  // An empty history is written as five zeros, which maskOf turns into bit 0. Clearing that bit
  // leaves an empty mask, so no number counts as a repeat.
  ctx.latestDrawMask = maskOf({c.env.latest.begin(), c.env.latest.end()}) & ~1u;
  // Files each count under its number: with row 2, 9, 14, 20, 27 and counts 0, 3, 7, 1, 12, slot
  // 14 receives 7. The numbers of a row must differ, or the later position overwrites the earlier
  // count.
  for (int p = 0; p < 5; ++p) ctx.omissions[c.fig[static_cast<size_t>(p)]] = qint16(c.env.rowOmissions[static_cast<size_t>(p)]);
  ctx.valueListMode = c.env.valueList;
  ctx.intervalLow = c.env.low;
  ctx.intervalHigh = c.env.high;
  ctx.givenMask = maskOf(c.env.given);
  return ctx;
}

// Runs the condition on the case's row. A condition without a function yields -9999, which no case
// expects, so the test fails with a message instead of calling through a null pointer. The row
// view points into the case's own numbers, so the case must outlive the call.
qint32 valueOf(const ValueCase& c) {
  const ValueFunction f = condition(c.k).value;
  if (!f) return -9999;
  RowView row{c.fig.data(), 5, 0, c.env.listed};
  return f(row, contextFor(c));
}

constexpr const char* kAll = "12345";

}  // namespace

class ConditionValueTable : public ::testing::TestWithParam<ValueCase> {};

// The message adds condition and ticks, because the case name alone does not tell which function
// to look at.
TEST_P(ConditionValueTable, ComputesTheConditionsValue) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(valueOf(c), c.expected) << "condition " << c.k << ", ticks \"" << c.ticks << "\"";
}

// Two groups are easiest to follow with a trace. Condition 14 takes the largest signed step
// between successive ticked positions: ticks 135 on 1, 5, 6, 20, 22 compare 1, 6, 22, with steps 5
// and 16, giving 16; 20, 10, 5 has steps -10 and -5, giving -5 and not 0. The results for 17 equal
// the distinct signed differences minus one less than the tick count: 7, 3, 11 gives -4, 4 and 8,
// so 3 - 2 = 1, and with no tick 0 - (-1) = 1.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionValueTable,
    ::testing::Values(
        // 1 各位和个位, 3 偶数个数, 6 1~10区间
        ValueCase{"sum_digit_all", 1, kAll, {1, 2, 3, 4, 5}, 5},
        ValueCase{"sum_digit_pos12", 1, "12", {1, 2, 3, 4, 5}, 3},
        ValueCase{"sum_digit_none", 1, "", {1, 2, 3, 4, 5}, 0},
        ValueCase{"sum_digit_multiple_of_ten", 1, kAll, {2, 4, 6, 8, 30}, 0},
        ValueCase{"even_all", 3, kAll, {1, 2, 3, 4, 5}, 2},
        ValueCase{"even_pos12", 3, "12", {1, 2, 3, 4, 5}, 1},
        ValueCase{"low_zone_all", 6, kAll, {1, 2, 3, 4, 5}, 5},
        ValueCase{"low_zone_pos12", 6, "12", {1, 2, 3, 4, 5}, 2},
        ValueCase{"low_zone_ten_is_low", 6, kAll, {8, 9, 10, 11, 12}, 3},
        ValueCase{"low_zone_pool_of_ten", 6, "245", {2, 4, 6, 8, 10}, 3, {.N = 10}},
        // 4 大数个数, 5 个位大数: the half of the pool taken as a real
        ValueCase{"big_N28_half_is_small", 4, kAll, {1, 7, 14, 15, 28}, 2, {.N = 28}},
        ValueCase{"big_N25_13_is_big", 4, kAll, {12, 13, 20, 21, 25}, 4, {.N = 25}},
        ValueCase{"big_N10_5_small_6_big", 4, kAll, {4, 5, 6, 7, 10}, 3, {.N = 10}},
        ValueCase{"big_pos15", 4, "15", {3, 8, 16, 22, 29}, 1},
        ValueCase{"big_digit_all", 5, kAll, {5, 10, 19, 20, 26}, 3},
        ValueCase{"big_digit_pos15", 5, "15", {3, 8, 16, 22, 29}, 1},
        ValueCase{"big_digit_4_and_30_not", 5, kAll, {4, 14, 24, 25, 30}, 1},
        // 7 11~20区间, 8 21以上: fixed zones, 10 in neither
        ValueCase{"middle_zone_all", 7, kAll, {3, 12, 18, 21, 30}, 2},
        ValueCase{"middle_zone_pos12", 7, "12", {3, 12, 18, 21, 30}, 1},
        ValueCase{"middle_zone_bounds", 7, kAll, {10, 11, 20, 21, 22}, 2},
        ValueCase{"high_zone_all", 8, kAll, {3, 12, 18, 21, 30}, 2},
        ValueCase{"high_zone_pos12", 8, "12", {3, 12, 18, 21, 30}, 0},
        ValueCase{"high_zone_20_not_21_yes", 8, kAll, {10, 11, 20, 21, 22}, 2},
        // 2 连号个数: only neighbouring ticked positions, only steps of exactly +1
        ValueCase{"pairs_run_of_five", 2, kAll, {1, 2, 3, 4, 5}, 4},
        ValueCase{"pairs_12378", 2, kAll, {1, 2, 3, 7, 8}, 3},
        ValueCase{"pairs_two_runs", 2, kAll, {3, 4, 10, 11, 20}, 2},
        ValueCase{"pairs_none", 2, kAll, {1, 3, 5, 7, 9}, 0},
        ValueCase{"pairs_pos1245_run", 2, "1245", {1, 2, 3, 4, 5}, 2},
        ValueCase{"pairs_pos1245_two_runs", 2, "1245", {3, 4, 10, 11, 20}, 1},
        ValueCase{"pairs_pos135_never", 2, "135", {1, 2, 3, 4, 5}, 0},
        ValueCase{"pairs_single_tick", 2, "3", {1, 2, 3, 4, 5}, 0},
        ValueCase{"pairs_text_order_down_step", 2, kAll, {8, 7, 20, 21, 30}, 1},
        // 9..13 第k位: the number itself, whatever the ticks
        ValueCase{"position1", 9, kAll, {12, 13, 20, 21, 25}, 12},
        ValueCase{"position3_unticked", 11, "", {12, 13, 20, 21, 25}, 20},
        ValueCase{"position5_text_order", 13, "1", {9, 30, 2, 17, 4}, 4},
        // 14 最大差值, 15 首尾差值
        ValueCase{"gap_all", 14, kAll, {1, 5, 6, 20, 22}, 14},
        ValueCase{"gap_run", 14, kAll, {1, 2, 3, 4, 5}, 1},
        ValueCase{"gap_pos135", 14, "135", {1, 5, 6, 20, 22}, 16},
        ValueCase{"gap_pos24", 14, "24", {1, 5, 6, 20, 22}, 15},
        ValueCase{"gap_over_unticked_position", 14, "1245", {3, 4, 10, 11, 30}, 19},
        ValueCase{"gap_equal_gaps", 14, kAll, {2, 5, 8, 11, 14}, 3},
        ValueCase{"gap_four_ticks_first_largest", 14, "1234", {1, 20, 22, 24, 30}, 19},
        ValueCase{"gap_signed_text_order", 14, "123", {20, 10, 5, 6, 7}, -5},
        ValueCase{"span_all", 15, kAll, {1, 5, 6, 20, 22}, 21},
        ValueCase{"span_run", 15, kAll, {1, 2, 3, 4, 5}, 4},
        ValueCase{"span_pos135", 15, "135", {1, 5, 6, 20, 22}, 21},
        ValueCase{"span_pos24", 15, "24", {1, 5, 6, 20, 22}, 15},
        ValueCase{"span_single_tick", 15, "4", {1, 5, 6, 20, 22}, 0},
        // 16 重上期个数: whole numbers of the newest draw only
        ValueCase{"repeats_all", 16, kAll, {3, 9, 15, 22, 30}, 3, {.latest = {3, 8, 15, 21, 30}}},
        ValueCase{"repeats_pos12", 16, "12", {3, 9, 15, 22, 30}, 1, {.latest = {3, 8, 15, 21, 30}}},
        ValueCase{"repeats_none_ticked", 16, "", {3, 9, 15, 22, 30}, 0, {.latest = {3, 8, 15, 21, 30}}},
        ValueCase{"repeats_1_not_in_11_21", 16, kAll, {1, 2, 4, 5, 6}, 0, {.latest = {11, 21, 22, 23, 24}}},
        ValueCase{"repeats_special_number_counts", 16, kAll, {2, 6, 9, 17, 23}, 5, {.latest = {2, 9, 17, 23, 6}}},
        ValueCase{"repeats_empty_history", 16, kAll, {1, 2, 3, 4, 5}, 0},
        // 17 复杂度AC值
        ValueCase{"ac_run", 17, kAll, {1, 2, 3, 4, 5}, 0},
        ValueCase{"ac_all_distinct", 17, kAll, {1, 2, 4, 8, 16}, 6},
        ValueCase{"ac_pos345", 17, "345", {1, 2, 3, 7, 12}, 1},
        ValueCase{"ac_pos135_equal_steps", 17, "135", {3, 5, 7, 9, 11}, 0},
        ValueCase{"ac_two_ticks", 17, "25", {1, 5, 6, 20, 22}, 0},
        ValueCase{"ac_one_tick", 17, "4", {1, 5, 6, 20, 22}, 0},
        ValueCase{"ac_no_tick", 17, "", {1, 5, 6, 20, 22}, 1},
        ValueCase{"ac_signed_differences", 17, "123", {7, 3, 11, 15, 20}, 1},
        // 18 遗漏极差, 25 遗漏数和: counts of the row's numbers 0, 3, 7, 1, 12
        ValueCase{"spread_all", 18, kAll, {2, 9, 14, 20, 27}, 12, {.rowOmissions = {0, 3, 7, 1, 12}}},
        ValueCase{"spread_pos24", 18, "24", {2, 9, 14, 20, 27}, 2, {.rowOmissions = {0, 3, 7, 1, 12}}},
        ValueCase{"spread_one_tick", 18, "3", {2, 9, 14, 20, 27}, 0, {.rowOmissions = {0, 3, 7, 1, 12}}},
        // The smallest comes from the counts themselves, also beyond 99.
        ValueCase{"spread_one_large_count", 18, "3", {2, 9, 14, 20, 27}, 0, {.rowOmissions = {0, 3, 120, 1, 12}}},
        ValueCase{"spread_all_large_counts", 18, kAll, {2, 9, 14, 20, 27}, 50,
                  {.rowOmissions = {100, 120, 150, 101, 110}}},
        ValueCase{"omission_sum_all", 25, kAll, {2, 9, 14, 20, 27}, 23, {.rowOmissions = {0, 3, 7, 1, 12}}},
        ValueCase{"omission_sum_pos24", 25, "24", {2, 9, 14, 20, 27}, 4, {.rowOmissions = {0, 3, 7, 1, 12}}},
        ValueCase{"omission_sum_none", 25, "", {2, 9, 14, 20, 27}, 0, {.rowOmissions = {0, 3, 7, 1, 12}}},
        // Counts in the thousands add up without overflow.
        ValueCase{"omission_sum_large", 25, kAll, {2, 9, 14, 20, 27}, 36000,
                  {.rowOmissions = {9000, 9000, 9000, 9000, 0}}},
        // 19 小数之和, 20 大数之和
        ValueCase{"small_sum_N22", 19, kAll, {3, 11, 12, 20, 22}, 14, {.N = 22}},
        ValueCase{"big_sum_N22", 20, kAll, {3, 11, 12, 20, 22}, 54, {.N = 22}},
        ValueCase{"small_sum_N25", 19, kAll, {5, 12, 13, 19, 25}, 17, {.N = 25}},
        ValueCase{"big_sum_N25", 20, kAll, {5, 12, 13, 19, 25}, 57, {.N = 25}},
        ValueCase{"small_sum_N10_low", 19, kAll, {1, 2, 3, 4, 5}, 15, {.N = 10}},
        ValueCase{"big_sum_N10_low", 20, kAll, {1, 2, 3, 4, 5}, 0, {.N = 10}},
        ValueCase{"small_sum_N10_high", 19, kAll, {6, 7, 8, 9, 10}, 0, {.N = 10}},
        ValueCase{"big_sum_N10_high", 20, kAll, {6, 7, 8, 9, 10}, 40, {.N = 10}},
        ValueCase{"small_sum_N25_pos45", 19, "45", {5, 12, 13, 19, 25}, 0, {.N = 25}},
        ValueCase{"big_sum_N25_pos45", 20, "45", {5, 12, 13, 19, 25}, 44, {.N = 25}},
        ValueCase{"small_sum_N30_largest", 19, kAll, {11, 12, 13, 14, 15}, 65},
        ValueCase{"big_sum_N30_largest", 20, kAll, {26, 27, 28, 29, 30}, 140},
        // 21 自定区间: L < n <= U over the ticked positions
        ValueCase{"interval_defaults", 21, kAll, {1, 5, 9, 10, 25}, 3},
        ValueCase{"interval_open_low_closed_high", 21, kAll, {9, 10, 15, 20, 21}, 2, {.low = 10, .high = 20}},
        ValueCase{"interval_ticks_count", 21, "45", {9, 10, 15, 20, 21}, 1, {.low = 10, .high = 20}},
        ValueCase{"interval_empty_when_low_not_below_high", 21, kAll, {9, 10, 15, 20, 21}, 0,
                  {.low = 20, .high = 10}},
        ValueCase{"interval_2_to_10", 21, kAll, {2, 3, 9, 10, 11}, 3, {.low = 2, .high = 10}},
        // 指定号码: all five positions, ticks ignored, rows already out get 0
        ValueCase{"given_numbers", 21, kAll, {3, 9, 15, 21, 27}, 3, {.valueList = true, .given = {3, 15, 27}}},
        ValueCase{"given_numbers_one_tick", 21, "2", {3, 9, 15, 21, 27}, 3,
                  {.valueList = true, .given = {3, 15, 27}}},
        ValueCase{"given_numbers_empty", 21, kAll, {3, 9, 15, 21, 27}, 0, {.valueList = true}},
        ValueCase{"given_numbers_row_already_out", 21, kAll, {3, 9, 15, 21, 27}, 0,
                  {.valueList = true, .given = {3, 15, 27}, .listed = false}},
        ValueCase{"interval_row_already_out_still_counted", 21, kAll, {3, 9, 15, 21, 27}, 2, {.listed = false}},
        // 22 奇数之和, 23 偶数之和
        ValueCase{"odd_sum_all", 22, kAll, {3, 8, 11, 20, 27}, 41},
        ValueCase{"even_sum_all", 23, kAll, {3, 8, 11, 20, 27}, 28},
        ValueCase{"odd_sum_pos345", 22, "345", {3, 8, 11, 20, 27}, 38},
        ValueCase{"even_sum_pos345", 23, "345", {3, 8, 11, 20, 27}, 20},
        ValueCase{"odd_sum_evens", 22, kAll, {2, 4, 6, 8, 10}, 0},
        ValueCase{"even_sum_evens", 23, kAll, {2, 4, 6, 8, 10}, 30},
        ValueCase{"odd_sum_odds", 22, kAll, {1, 3, 5, 7, 9}, 25},
        ValueCase{"even_sum_none", 23, "", {2, 4, 6, 8, 10}, 0},
        // 24 个位数和
        ValueCase{"digit_sum_all", 24, kAll, {1, 12, 23, 29, 30}, 15},
        ValueCase{"digit_sum_tens_add_nothing", 24, kAll, {5, 10, 15, 20, 30}, 10},
        ValueCase{"digit_sum_largest", 24, kAll, {9, 18, 19, 28, 29}, 43},
        ValueCase{"digit_sum_pos45", 24, "45", {1, 12, 23, 29, 30}, 9},
        // 26 同尾个数: 5 minus the distinct units digits of the ticked numbers
        ValueCase{"same_tail_run", 26, kAll, {1, 2, 3, 4, 5}, 0},
        ValueCase{"same_tail_two_repeats", 26, kAll, {1, 5, 6, 11, 21}, 2},
        ValueCase{"same_tail_three_repeats", 26, kAll, {2, 5, 12, 15, 22}, 3},
        ValueCase{"same_tail_one_repeat", 26, kAll, {1, 11, 13, 15, 17}, 1},
        ValueCase{"same_tail_pos12_repeat", 26, "12", {1, 11, 13, 15, 17}, 4},
        ValueCase{"same_tail_pos12_none", 26, "12", {1, 2, 3, 4, 5}, 3},
        ValueCase{"same_tail_none_ticked", 26, "", {1, 11, 21, 15, 25}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks the definitions themselves, so it also reaches conditions 0, 10 and 12, which have no row
// in the table above.
TEST(ConditionValues, EveryConditionHasItsFunction) {
  for (const ConditionDef& d : conditions()) EXPECT_NE(d.value, nullptr) << d.index;
}

// Below these tick counts the value is not defined; the step must refuse rather than test it.
TEST(ConditionValues, MinimumTicksWhereTheValueNeedsNumbers) {
  // A largest step needs two ticked numbers; a span or a spread needs one, and is then 0.
  // Conditions not listed here must declare a minimum of 0, including 17, whose value with no tick
  // is pinned at 1 in the table.
  const std::map<int, int> needs = {{14, 2}, {15, 1}, {18, 1}};
  for (int k = 0; k < kConditionCount; ++k) {
    const auto it = needs.find(k);
    EXPECT_EQ(condition(k).minTickedPositions, it == needs.end() ? 0 : it->second) << k;
  }
}

// With all five positions ticked every condition with a history column must compute what the
// history statistic of the same name holds for a draw of the same numbers: the parameter search
// fills the boxes from those columns. Draws as the history stores them: ascending, or in games
// with a special number the four basic numbers ascending and the special number last.
TEST(ConditionValues, AgreeWithTheHistoryColumnsOnFullTickets) {
  // Pairs a condition index with the name of its history column. Conditions 9 to 13 are missing
  // because they are compared with the draw itself at the end of each trial, and 21 because its
  // value depends on an interval or list chosen in the context, not on the draw alone.
  const std::vector<std::pair<int, QString>> columnOf = {
      {0, "Znum"},     {1, "Sumgwnum"}, {2, "Lnum"},      {3, "Onum"},     {4, "Mornum"},  {5, "Bignum"},   {6, "Qnum0"},
      {7, "Qnum1"},    {8, "Qnum2"},     {14, "Mxzounum"}, {15, "Apzounum"}, {16, "Cnum"},  {17, "Fcodp"},
      {18, "intYljz"}, {19, "XZnum"},    {20, "DZnum"},   {22, "Zjnum"},  {23, "Zonum"},   {24, "Zgnum"},
      {25, "Zynum"},   {26, "Modenum"}};
  // The fixed seed makes a failing trial repeatable with the same standard library. The
  // distributions and the shuffle may produce other draws under a different library.
  std::mt19937 rng(20240305);
  const std::array<double, 6> posMean{};
  for (int trial = 0; trial < 600; ++trial) {
    // The upper limit keeps every number within the 31 slots of the omission array, where slot 0
    // stays unused; the lower one leaves enough numbers for five distinct picks.
    const int N = std::uniform_int_distribution<int>(10, 30)(rng);
    // Odd trials imitate games with a special number. The long omission counts come at every fifth
    // trial, odd and even alike, so both kinds of draw meet them.
    const bool special = trial % 2 == 1;
    auto drawOf = [&] {
      std::vector<int> pool(static_cast<size_t>(N));
      std::iota(pool.begin(), pool.end(), 1);
      std::shuffle(pool.begin(), pool.end(), rng);
      DrawNumbers d;
      std::copy_n(pool.begin(), 5, d.begin());
      // With a special number only the first four are sorted and the fifth stays where the shuffle
      // put it, as in 2, 9, 17, 23, 6. The last step can then be negative, which tests that both
      // sides treat signs alike.
      std::sort(d.begin(), d.begin() + (special ? 4 : 5));
      return d;
    };
    // The two draws are independent and may share numbers, which is what gives the repeat count of
    // condition 16 something to find.
    const DrawNumbers draw = drawOf(), previous = drawOf();
    // Omission counts of every number, some of them long (beyond 99).
    std::array<qint16, 31> omissions{};
    for (int n = 1; n <= N; ++n)
      omissions[static_cast<size_t>(n)] = qint16(std::uniform_int_distribution<int>(0, trial % 5 == 0 ? 300 : 40)(rng));
    // ComputeDrawStats takes the counts by position, the context by number. Both are filled from
    // the same array, so conditions 18 and 25 work on the same data as their columns.
    std::array<int, 5> drawOmissions;
    for (int p = 0; p < 5; ++p) drawOmissions[static_cast<size_t>(p)] = omissions[static_cast<size_t>(draw[static_cast<size_t>(p)])];

    const DrawStats stats = ComputeDrawStats(draw, N, posMean, previous, drawOmissions);

    std::array<quint8, 5> fig;
    std::copy(draw.begin(), draw.end(), fig.begin());
    // The ticks are left at their defaults on purpose: this comparison holds only with all five
    // positions ticked, because the statistics always cover the whole draw.
    ValueContext ctx;
    ctx.N = N;
    ctx.omissions = omissions;
    // Drawn numbers start at 1, so bit 0 never gets set and needs no clearing here, unlike in
    // contextFor.
    for (int n : previous) ctx.latestDrawMask |= 1u << n;
    const RowView row{fig.data(), 5, 0, true};
    for (const auto& [k, name] : columnOf) {
      const int column = figStatColumns().indexOf(name);
      // Stops the test on an unknown column name; continuing would turn -1 into a huge index into
      // the statistics.
      ASSERT_GE(column, 0) << name.toStdString();
      // Compared without tolerance: the condition's whole number converts to double exactly, so
      // the column has to hold precisely the same value.
      EXPECT_EQ(double(condition(k).value(row, ctx)), stats.values[static_cast<size_t>(column)])
          << name.toStdString() << " N=" << N << " draw " << draw[0] << " " << draw[1] << " " << draw[2] << " "
          << draw[3] << " " << draw[4];
    }
    // Position p belongs to condition 8 + p, so p = 3 checks condition 11 against draw[2]. In
    // trials with a special number, condition 13 must return that number even when it is not the
    // largest.
    for (int p = 1; p <= 5; ++p) EXPECT_EQ(condition(8 + p).value(row, ctx), draw[static_cast<size_t>(p - 1)]);
  }
}
