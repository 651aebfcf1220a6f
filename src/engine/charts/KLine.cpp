#include "engine/charts/KLine.h"

#include <cmath>

namespace velmora::charts {

namespace {

// x rounded to the nearest whole number, a half to the even one. Adding and taking away 1.5 x 2^52
// leaves no fraction in the default rounding mode; it is inline where nearbyint is a library
// call, and the K line rounds ten times a draw.
inline double roundHalfEven(double x) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 x 2^52
  constexpr double kWhole = 2251799813685248.0;  // 2^51: from here on every double is whole
  return std::fabs(x) < kWhole ? (x + kShift) - kShift : x;
}

}  // namespace

std::vector<int> kLine(const std::vector<double>& values) {
  const int n = values.empty() ? 0 : int(values.size()) - 1;
  std::vector<int> k(size_t(n) + 1, 0);
  for (int d = 1; d <= n; ++d) {
    const int span = d <= 10 ? d : 10;
    // The sum is a whole number again after every term, so the order of the terms matters: the
    // growing window adds its oldest draw first, the ten-draw window its newest first. It is held
    // in a double rather than a 16-bit integer, so a long omission spread cannot overflow it.
    double sum = 0;
    for (int j = 0; j < span; ++j) {
      const int w = d <= 10 ? j + 1 : span - j;  // the oldest of the window weighs 1
      sum = roundHalfEven(sum + values[size_t(d - span + w)] * w);
    }
    const int divisor = span * (span + 1) / 2;
    k[size_t(d)] = int(roundHalfEven(sum / divisor));
  }
  return k;
}

}  // namespace velmora::charts
