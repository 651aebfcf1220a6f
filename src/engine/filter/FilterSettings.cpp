/*
 * Turns the texts of the filter window's boxes into the numbers the conditions test, and supplies
 * the starting register and the newest history. The register stores what was typed, so bounds and
 * lists are parsed when a step needs them. Tolerance count and percent are each derived from the
 * other and the number of ticked conditions. The key filters judge one key at a time and leave the
 * meaning of the whole text to the readers.
 */
#include "engine/filter/FilterSettings.h"

#include <algorithm>
#include <cmath>

#include "domain/FigHistory.h"
#include "domain/VbRules.h"

namespace velmora::filter {

FilterSettings FilterSettings::initial() {
  FilterSettings s;
  for (const ConditionDef& d : conditions())
    s.boxes[static_cast<size_t>(d.index)] = {QStringLiteral("0"), d.initialHigh, d.initialCount, d.initialList};
  s.positions.fill(true);
  // With odd and even both ticked a position's parity step is inactive; it runs only when exactly
  // one of them is.
  s.parity.fill(true);
  s.ticked.fill(false);
  s.spreadPercent = QStringLiteral("100");
  s.tolerancePercent = QStringLiteral("10");
  s.toleranceCount = QStringLiteral("1");
  return s;
}

int FilterSettings::tickedConditionCount() const { return static_cast<int>(std::count(ticked.begin(), ticked.end(), true)); }

int FilterSettings::tickedPositionCount() const {
  return static_cast<int>(std::count(positions.begin(), positions.end(), true));
}

ConditionEnv envFromHistory(const FigHistory& history, int N) {
  ConditionEnv env;
  env.N = N;
  env.omissions = history.intYlqs;
  const int last = history.intFigCount;
  // The newest draw sits at row `last` itself and its numbers in columns 1 to 5, so the array
  // needs more than `last` rows; otherwise latestDraw stays all 0.
  if (last > 0 && last < static_cast<int>(history.lngFig.size()))
    for (int p = 0; p < 5; ++p) env.latestDraw[static_cast<size_t>(p)] = history.lngFig[static_cast<size_t>(last)][static_cast<size_t>(p + 1)];
  return env;
}

double readBound(const QString& text) {
  const double v = leadingNumber(text);
  return v == 0.0 ? 0.0 : v;  // "-0" reads as 0
}

// "12 3 07 3 +5" gives {3, 12}: 07 and +5 parse but print back differently. An item too large for
// an int is dropped too.
std::vector<qint32> readValueList(const QString& text) {
  std::vector<qint32> out;
  for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint32 v = item.toInt(&ok);
    // Only an item written exactly as the value is written matches it.
    if (ok && QString::number(v) == item) out.push_back(v);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Needs the sorted list readValueList() returns. An empty list matches nothing, so a keep step
// removes every row it tests.
bool inValueList(const std::vector<qint32>& list, qint32 value) {
  return std::binary_search(list.begin(), list.end(), value);
}

QString boundText(double bound) { return plainDecimal(bound); }

namespace {
// The integer part of a quotient as its 15-significant-digit text gives it (28.999999999999996
// reads as 29), worked out in doubles and held within the tolerance count's range, so that a
// huge count or percent gives a large number and never a wrapped one.
int integerPartOf15Digits(double q) {
  const double whole = std::floor(QString::number(q, 'g', 15).toDouble());
  // Both limits are tested before the cast, because converting a double outside int's range is
  // undefined.
  if (!(whole > -kToleranceLimit)) return -kToleranceLimit;  // NaN too
  return whole < kToleranceLimit ? static_cast<int>(whole) : kToleranceLimit;
}
}  // namespace

// At 10 percent, 5 ticks give 0.5 + 0.5 = 1, while 4 give 0.9, cut to 0 and so nullopt.
std::optional<int> toleranceCountOnTick(int tickedConditions, const QString& percentText) {
  const int n = integerPartOf15Digits(tickedConditions * leadingNumber(percentText) / 100.0 + 0.5);
  if (n > 0) return n;
  return std::nullopt;
}

std::optional<int> toleranceCountFromPercent(const QString& percentText, int tickedConditions) {
  if (tickedConditions <= 0) return std::nullopt;
  return integerPartOf15Digits(leadingNumber(percentText) / 100.0 * tickedConditions);
}

// The zero check also prevents a division by zero. With 3 ticked, a count of 1 gives 33 percent,
// yet toleranceCountFromPercent() turns 33 into 0.99 and so 0: the two do not reverse each other.
std::optional<int> tolerancePercentFromCount(const QString& countText, int tickedConditions) {
  if (tickedConditions <= 0) return std::nullopt;
  return integerPartOf15Digits(leadingNumber(countText) / tickedConditions * 100.0);
}

std::vector<std::pair<QString, int>> periodChoices() {
  std::vector<std::pair<QString, int>> out = {{QStringLiteral("前所有期"), 0}};
  for (int k = 10; k <= 200; k += 10) out.emplace_back(QStringLiteral("前%1期").arg(k), k);
  return out;
}

QStringList spreadChoices() {
  return {"100", "90", "80", "75", "70", "66", "60", "50", "40", "33", "30", "25", "20", "16", "12", "10", "05"};
}

bool conditionBoxAcceptsKey(QChar key) {
  return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('.') || key == QLatin1Char(' ') ||
         key == QChar(8);
}

// In "3 5" a "-" is taken just before the 5 but not just after the 3. isEmpty() must come first,
// as back() needs a character.
bool rangeBoxAcceptsKey(QChar key, QStringView before, QStringView after) {
  if (key != QLatin1Char('-')) return conditionBoxAcceptsKey(key);
  return (before.isEmpty() || before.back() == QLatin1Char(' ')) && !after.startsWith(QLatin1Char('-'));
}

bool pageBoxAcceptsKey(QChar key) { return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QChar(8); }

}  // namespace velmora::filter
