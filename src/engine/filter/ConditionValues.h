#pragma once
#include "engine/filter/Conditions.h"

namespace velmora::filter {

// What each range condition computes for one combination row (five numbers, or six for a
// six-number group, whose conditions take every position): the value it stores in `canshu`
// and tests against its bounds or value list. Every function reads the row's numbers in stored
// order and only the positions ticked in `ctx.weights` (except where said), so the button step,
// the integrated filter and the export all get the same number from one place.
//
// With all five positions ticked, each value equals the history statistic of the same name for a
// draw of the same five numbers (the parameter search fills the boxes from those columns).
// The condition table (Conditions.cpp) names each condition's function.

// 0 各位数和: the sum of the ticked numbers.
qint32 sumOfTicked(const RowView& row, const ValueContext& ctx);
// 1 各位和个位: the units digit of the sum of the ticked numbers.
qint32 unitsDigitOfSum(const RowView& row, const ValueContext& ctx);
// 2 连号个数: neighbouring ticked positions whose later number is the earlier one plus 1.
qint32 consecutivePairCount(const RowView& row, const ValueContext& ctx);
// 3 偶数个数: ticked even numbers.
qint32 evenCount(const RowView& row, const ValueContext& ctx);
// 4 大数个数: ticked numbers above half the pool (N / 2 taken as a real).
qint32 bigCount(const RowView& row, const ValueContext& ctx);
// 5 个位大数: ticked numbers whose units digit is 5 to 9.
qint32 bigUnitsDigitCount(const RowView& row, const ValueContext& ctx);
// 6 1~10区间, 7 11~20区间, 8 21以上: ticked numbers in the fixed zones 1-10, 11-20, above 20.
qint32 lowZoneCount(const RowView& row, const ValueContext& ctx);
qint32 middleZoneCount(const RowView& row, const ValueContext& ctx);
qint32 highZoneCount(const RowView& row, const ValueContext& ctx);
// 9..13 第1位..第5位: the number at that position itself, ticked or not (the step takes its
// parity from it in range mode).
qint32 numberAtPosition1(const RowView& row, const ValueContext& ctx);
qint32 numberAtPosition2(const RowView& row, const ValueContext& ctx);
qint32 numberAtPosition3(const RowView& row, const ValueContext& ctx);
qint32 numberAtPosition4(const RowView& row, const ValueContext& ctx);
qint32 numberAtPosition5(const RowView& row, const ValueContext& ctx);
// 第6位 of a six-number group.
qint32 numberAtPosition6(const RowView& row, const ValueContext& ctx);
// 14 最大差值: the largest signed difference between the numbers at consecutive ticked
// positions (an unticked position in between does not split the gap). Needs two ticks.
qint32 largestGap(const RowView& row, const ValueContext& ctx);
// 15 首尾差值: the number at the last ticked position minus the one at the first. Needs a tick.
qint32 firstToLastSpan(const RowView& row, const ValueContext& ctx);
// 16 重上期个数: ticked numbers that are in the newest draw.
qint32 latestDrawRepeats(const RowView& row, const ValueContext& ctx);
// 17 复杂度AC值: distinct signed differences among the ticked numbers (later position minus
// earlier) minus (ticked positions - 1); with no tick 0 - (0 - 1) = 1.
qint32 acComplexity(const RowView& row, const ValueContext& ctx);
// 18 遗漏极差: largest minus smallest omission count of the ticked numbers, both taken from the
// counts themselves. Needs a tick.
qint32 omissionSpread(const RowView& row, const ValueContext& ctx);
// 19 小数之和, 20 大数之和: sums of the ticked numbers at most / above N / 2.
qint32 smallNumberSum(const RowView& row, const ValueContext& ctx);
qint32 bigNumberSum(const RowView& row, const ValueContext& ctx);
// 21 自定区间: ticked numbers n with low < n <= high. 指定号码 (value-list mode): numbers of
// all five positions that are among the given numbers, ticks ignored; 0 on rows already out.
qint32 intervalOrGivenCount(const RowView& row, const ValueContext& ctx);
// 22 奇数之和, 23 偶数之和: sums of the ticked odd / even numbers.
qint32 oddNumberSum(const RowView& row, const ValueContext& ctx);
qint32 evenNumberSum(const RowView& row, const ValueContext& ctx);
// 24 个位数和: sum of the units digits of the ticked numbers.
qint32 unitsDigitSum(const RowView& row, const ValueContext& ctx);
// 25 遗漏数和: sum of the omission counts of the ticked numbers.
qint32 omissionSum(const RowView& row, const ValueContext& ctx);
// 26 同尾个数: 5 minus the distinct units digits of the ticked numbers (all five ticked: the
// numbers that repeat the units digit of another; none ticked: 5).
qint32 sameTailCount(const RowView& row, const ValueContext& ctx);

}  // namespace velmora::filter
