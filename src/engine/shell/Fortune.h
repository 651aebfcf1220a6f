#pragma once
#include <QDate>
#include <QString>
#include <array>

namespace velmora {

// The birthday fortune: three day cycles (23, 28 and 33 days) from the birthday, weighted by the
// buyer's temperament, give a fortune for the chosen day and the 360 days after it.
struct FortuneCurves {
  static constexpr int kDays = 361;
  std::array<float, kDays> phase23{};
  std::array<qint16, kDays> phase28{};
  std::array<float, kDays> phase33{};
  std::array<float, kDays> cycle23{};
  std::array<qint16, kDays> cycle28{};
  std::array<float, kDays> cycle33{};
  std::array<float, kDays> fortune{};  // 0 is the best, 400 the worst
  qint32 score = 0;                    // index of the chosen day, 0..400000
  QString classWord;
};

// Weights of the 28-, 23- and 33-day curves for buyer types 1..4; all zero for any other type.
std::array<float, 3> fortuneWeights(int buyerType);

// Computes every curve; `days` is the number of whole days from the birthday to the chosen day
// (not negative).
FortuneCurves computeFortune(qint64 days, float w28, float w23, float w33);

// The word for an index value v = 400 - fortune of the day.
QString fortuneClass(float v);

// The value the drawn (unrounded) curve of a period has at a phase.
double cycleValue(double phase, int period);

}  // namespace velmora
