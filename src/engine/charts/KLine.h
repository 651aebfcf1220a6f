#pragma once
#include <vector>

namespace velmora::charts {

// The weighted moving average ("加权平均K线") of `values` (index 1..n; index 0 unused), one
// whole number per draw: up to draw 10 the draws 1..d weigh 1..d, from draw 11 on the ten newest
// weigh 10 down to 1. The weighted sum is rounded half to even after each added term (oldest
// first up to draw 10, newest first from draw 11 on), and the quotient again. Index 0 of the
// result is unused.
std::vector<int> kLine(const std::vector<double>& values);

}  // namespace velmora::charts
