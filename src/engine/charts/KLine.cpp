#include "engine/charts/KLine.h"

#include <cmath>

namespace velmora::charts {

std::vector<int> kLine(const std::vector<double>& values) {
  const int n = values.empty() ? 0 : int(values.size()) - 1;
  std::vector<int> k(size_t(n) + 1, 0);
  for (int d = 1; d <= n; ++d) {
    const int span = d <= 10 ? d : 10;
    // The sum is a whole number again after every term, so the order of the terms matters: the
    // growing window adds its oldest draw first, the ten-draw window its newest first. It is held
    // wider than the 16 bits the rule names, so a long omission spread cannot overflow it.
    double sum = 0;
    for (int j = 0; j < span; ++j) {
      const int w = d <= 10 ? j + 1 : span - j;  // the oldest of the window weighs 1
      sum = std::nearbyint(sum + values[size_t(d - span + w)] * w);  // the default rounding mode: half to even
    }
    const int divisor = span * (span + 1) / 2;
    k[size_t(d)] = int(std::nearbyint(sum / divisor));
  }
  return k;
}

}  // namespace velmora::charts
