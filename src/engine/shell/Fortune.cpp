/*
 * Computes the birthday fortune over 361 days. computeFortune reduces the day count to a phase in
 * each cycle, takes each curve from cycleValue, adds them with the caller's weights, and passes
 * day 0 to fortuneClass for its word. Low curve values are good, so the index is turned round as
 * 400 minus the fortune.
 */
#include "engine/shell/Fortune.h"

#include <cmath>

namespace velmora {

namespace {
// The curves were always computed with this value of pi; the published index values depend on it.
constexpr double kPi = 3.1415926;

qint16 roundHalfEven(double v) { return static_cast<qint16>(std::nearbyint(v)); }
}  // namespace

// Each set for types 1 to 4 adds up to 4, so three curves of 0..100 give a fortune of 0..400.
std::array<float, 3> fortuneWeights(int buyerType) {
  switch (buyerType) {
    case 1: return {1.0f, 2.0f, 1.0f};
    case 2: return {1.0f, 1.0f, 2.0f};
    case 3: return {2.0f, 1.0f, 1.0f};
    case 4: {
      const float third = 4.0f / 3.0f;
      return {third, third, third};
    }
    default: return {0.0f, 0.0f, 0.0f};
  }
}

// Starts at 50 and falls first: phase 7 of 28 gives 0, phase 21 gives 100.
double cycleValue(double phase, int period) { return 50 - 50 * std::sin(2 * kPi * phase / period); }

FortuneCurves computeFortune(qint64 days, float w28, float w23, float w33) {
  FortuneCurves c;
  const qint64 p23 = days % 23, p28 = days % 28, p33 = days % 33;
  for (int i = 0; i < FortuneCurves::kDays; ++i) {
    c.phase28[i] = static_cast<qint16>((i + p28) % 28);
    c.cycle28[i] = roundHalfEven(cycleValue(c.phase28[i], 28));
    c.phase23[i] = static_cast<float>((i + p23) % 23);
    c.cycle23[i] = static_cast<float>(cycleValue(c.phase23[i], 23));
    c.phase33[i] = static_cast<float>((i + p33) % 33);
    c.cycle33[i] = static_cast<float>(cycleValue(c.phase33[i], 33));
    c.fortune[i] = static_cast<float>(double(w28) * c.cycle28[i] + double(w23) * c.cycle23[i] +
                                      double(w33) * c.cycle33[i]);
  }
  // A fortune of 150.5 gives v 249.5, score 249500 and the word for 240..320.
  const float v = 400.0f - c.fortune[0];
  c.score = static_cast<qint32>(std::floor(double(v) * 1000.0));
  c.classWord = fortuneClass(v);
  return c;
}

QString fortuneClass(float v) {
  if (v >= 0 && v < 80) return QStringLiteral("很低");
  if (v >= 80 && v < 160) return QStringLiteral("较低");
  if (v >= 160 && v < 240) return QStringLiteral("一般");
  if (v >= 240 && v < 320) return QStringLiteral("较高");
  if (v >= 320 && v < 400) return QStringLiteral("很好");
  return QStringLiteral("千载难逢");
}

}  // namespace velmora
