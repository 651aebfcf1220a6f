#include "engine/charts/KLine.h"

#include <cmath>

namespace velmora::charts {

std::vector<int> kLine(const std::vector<double>& values) {
  const int n = values.empty() ? 0 : int(values.size()) - 1;
  std::vector<int> k(size_t(n) + 1, 0);
  for (int d = 1; d <= n; ++d) {
    const int span = d <= 10 ? d : 10;
    double sum = 0;
    int divisor = 0;
    for (int w = 1; w <= span; ++w) {  // the oldest of the window weighs 1
      sum += values[size_t(d - span + w)] * w;
      divisor += w;
    }
    k[size_t(d)] = int(std::nearbyint(sum / divisor));  // the default rounding mode: half to even
  }
  return k;
}

}  // namespace velmora::charts
