/*
 * Turns one draw of five numbers into its 32 statistics and ten pairwise differences.
 * ComputeDrawStats gathers sums and counts in one pass, then takes repeats, steps, last digits,
 * differences and omissions in passes of their own, and gets its line from fitDrawLine. Nothing is
 * kept between calls, so the caller supplies the previous draw, the omission counts and the
 * position means.
 */
#include "engine/history/DrawStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

// A value as a 32-bit column stores it. Through a volatile: GCC 12's vectoriser drops a plain
// double-to-float-to-double round trip of two neighbouring values, which kept A and R in double
// precision.
double singlePrecision(double value) {
  volatile float stored = static_cast<float>(value);
  return stored;
}

}  // namespace

LineFit fitDrawLine(const std::array<double, 5>& y) {
  const double sx = 15, sxx = 55;
  double sy = 0, sxy = 0;
  for (int k = 0; k < 5; ++k) {
    sy += y[k];
    sxy += (k + 1) * y[k];
  }
  // With x = 0..5, d is 225 - 330 = -105, so the divisions cannot fail. For y = 1..5, sy is 15 and
  // sxy is 55, giving a = 0 and b = (225 - 330) / -105 = 1.
  const double d = sx * sx - 6 * sxx;
  LineFit fit;
  fit.a = (sxy * sx - sxx * sy) / d;
  fit.b = (sx * sy - 6 * sxy) / d;
  const double mx = sx / 6, my = sy / 6;
  // The origin's terms seed the sums, since the loop covers x = 1..5.
  double cov = (0 - mx) * (0 - my), varX = mx * mx, varY = my * my;
  for (int k = 0; k < 5; ++k) {
    const double dx = (k + 1) - mx, dy = y[k] - my;
    cov += dx * dy;
    varX += dx * dx;
    varY += dy * dy;
  }
  fit.straight = varY > 0;
  fit.r = fit.straight ? cov / (std::sqrt(varY) * std::sqrt(varX)) : std::numeric_limits<double>::quiet_NaN();
  return fit;
}

DrawStats ComputeDrawStats(const DrawNumbers& n, int poolSize, const std::array<double, 6>& posMean,
                           const DrawNumbers& prev, const std::array<int, 5>& omissions) {
  DrawStats out;
  auto& v = out.values;
  // A double, so an odd pool splits between two numbers: for 21 the half is 10.5 and 11 is big;
  // for 22 it is 11 and 11 is small.
  const double half = poolSize / 2.0;
  int sum = 0, odd = 0, oddSum = 0, evenSum = 0, bigDigit = 0, big = 0, bigSum = 0, smallSum = 0, digitSum = 0;
  std::array<int, 3> zones{};
  for (int x : n) {
    sum += x;
    if (x % 2) {
      ++odd;
      oddSum += x;
    } else {
      evenSum += x;
    }
    if (x % 10 > 4) ++bigDigit;
    if (x > half) {
      ++big;
      bigSum += x;
    } else {
      smallSum += x;
    }
    digitSum += x % 10;
    // Taking 1 off first puts 10 in the first zone and 30 in the last.
    zones[std::clamp((x - 1) / 10, 0, 2)]++;
  }
  v[kZnum] = sum;
  v[kSumgwnum] = sum % 10;
  v[kJnum] = odd;
  v[kOnum] = 5 - odd;
  v[kZjnum] = oddSum;
  v[kZonum] = evenSum;
  v[kBignum] = bigDigit;
  v[kSmlnum] = 5 - bigDigit;
  v[kMornum] = big;
  v[kLtlnum] = 5 - big;
  v[kDZnum] = bigSum;
  v[kXZnum] = smallSum;
  v[kZgnum] = digitSum;
  v[kQnum0] = zones[0];
  v[kQnum1] = zones[1];
  v[kQnum2] = zones[2];

  int repeats = 0;
  for (int x : n)
    for (int p : prev)
      if (x == p) ++repeats;
  v[kCnum] = repeats;

  // For 3 4 5 9 10 the steps are 1, 1, 4, 1: three pairs, a longest run of 2 steps and a widest
  // step of 4.
  int pairs = 0, run = 0, longest = 0, widest = 0;
  for (int k = 1; k < 5; ++k) {
    const int step = n[k] - n[k - 1];
    if (step == 1) {
      ++pairs;
      longest = std::max(longest, ++run);
    } else {
      run = 0;
    }
    widest = std::max(widest, step);
  }
  v[kLnum] = pairs;
  v[kLxnum] = longest;
  v[kMxzounum] = widest;
  v[kApzounum] = n[4] - n[0];

  bool digitSeen[10] = {};
  int distinctDigits = 0;
  for (int x : n)
    if (!digitSeen[x % 10]) {
      digitSeen[x % 10] = true;
      ++distinctDigits;
    }
  v[kModenum] = 5 - distinctDigits;

  // Signed differences in the order (2,1), (3,1), (3,2), (4,1) ... (5,4).
  int slot = 0;
  for (int j = 1; j < 5; ++j)
    for (int i = 0; i < j; ++i) out.diffs[++slot] = n[j] - n[i];
  std::array<int, 10> sorted;
  std::copy(out.diffs.begin() + 1, out.diffs.end(), sorted.begin());
  std::sort(sorted.begin(), sorted.end());
  // std::unique needs the sorted copy, which leaves out the unused slot 0. For 1 2 3 4 5 the
  // distinct differences are 1..4, giving 4 - 4 = 0.
  v[kFcodp] = static_cast<int>(std::unique(sorted.begin(), sorted.end()) - sorted.begin()) - 4;

  // The spread takes its minimum from the counts themselves.
  int omissionSum = 0, most = omissions[0], least = omissions[0];
  for (int c : omissions) {
    omissionSum += c;
    most = std::max(most, c);
    least = std::min(least, c);
  }
  v[kZynum] = omissionSum;
  v[kIntYljz] = most - least;

  const LineFit fit = fitDrawLine({double(n[0]), double(n[1]), double(n[2]), double(n[3]), double(n[4])});
  v[kA] = singlePrecision(fit.a);
  v[kR] = singlePrecision(fit.r);

  // Relies on kLcz1..kLcz5 being consecutive; posMean counts positions from 1.
  for (int k = 0; k < 5; ++k) v[kLcz1 + k] = n[k] - posMean[k + 1];
  return out;
}

}  // namespace velmora
