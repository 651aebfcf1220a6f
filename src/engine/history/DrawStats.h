#pragma once
#include <QtGlobal>
#include <array>

namespace velmora {

// Positions of the statistics in a draw's row, the order of figStatColumns().
enum StatColumn : int {
  kZnum, kSumgwnum, kJnum, kOnum, kZjnum, kZonum, kBignum, kSmlnum, kMornum, kLtlnum, kDZnum, kXZnum,
  kZgnum, kQnum0, kQnum1, kQnum2, kCnum, kLnum, kLxnum, kMxzounum, kApzounum, kModenum, kFcodp, kZynum,
  kIntYljz, kR, kA, kLcz1, kLcz2, kLcz3, kLcz4, kLcz5
};

using DrawNumbers = std::array<int, 5>;

struct DrawStats {
  std::array<double, 32> values{};  // R and A already rounded to single precision, as stored
  std::array<int, 11> diffs{};      // pairwise differences in slots 1..10
};

// The 32 statistics of one draw. `numbers` in stored order (ascending, special number last),
// `posMean` indexed 1..5, `previous` the draw before (zeros for the first one), `omissions` the
// counts of the five numbers just before this draw. Numbers must lie in 1..30.
DrawStats ComputeDrawStats(const DrawNumbers& numbers, int poolSize, const std::array<double, 6>& posMean,
                           const DrawNumbers& previous, const std::array<int, 5>& omissions);

// The least-squares line y = a + b·x through the origin and the five numbers (1, y1) .. (5, y5),
// and r, the correlation coefficient of those six points. When the six points have no spread in y
// (all at zero) r has no value: `straight` is false and r is NaN. The stored `A` and `R` of a draw
// are this fit's a and r in single precision.
struct LineFit {
  double a = 0;
  double b = 0;
  double r = 0;
  bool straight = false;
};
LineFit fitDrawLine(const std::array<double, 5>& y);

// Which statistics are whole numbers (everything but R, A and Lcz1..Lcz5).
inline bool isIntegerStat(int column) { return column < kR; }

}  // namespace velmora
