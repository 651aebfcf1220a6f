/*
 * Supplies the default prize levels of both game kinds, the rank names on offer, the parsing of
 * typed amounts and the label of a level. The tables run in parallel, one entry per level, and
 * defaultRules reads them at index k - 1, so their lengths must agree with levelCountFor.
 */
#include "engine/prize/PrizeRules.h"

#include <array>


namespace velmora::prize {

namespace {

constexpr std::array<int, 4> kPlainCounts = {5, 4, 3, 2};
constexpr std::array<qint32, 4> kPlainAmounts = {5000, 50, 5, 0};
constexpr std::array<int, 8> kSpecialCounts = {4, 4, 3, 3, 2, 2, 1, 1};
constexpr std::array<qint32, 8> kSpecialAmounts = {5000, 500, 50, 5, 2, 2, 2, 2};

QString defaultRank(int k) { return QString::number(k) + QStringLiteral("等"); }

}  // namespace

QStringList rankChoices(bool specialGame) {
  QStringList ranks = {QStringLiteral("特等")};
  for (int k = 1; k <= levelCountFor(specialGame); ++k) ranks << defaultRank(k);
  return ranks << kNoRank;
}

PrizeRules defaultRules(bool specialGame) {
  PrizeRules rules;
  rules.specialGame = specialGame;
  const int n = levelCountFor(specialGame);
  for (int k = 1; k <= n; ++k) {
    PrizeLevel level;
    const auto i = static_cast<size_t>(k - 1);
    level.matched = specialGame ? kSpecialCounts[i] : kPlainCounts[i];
    // Odd levels need the special number and even ones exclude it, so levels 3 and 4 both match 3
    // numbers and differ only here.
    level.special = specialGame ? (k % 2 == 1 ? 1 : 0) : -1;
    level.amount = specialGame ? kSpecialAmounts[i] : kPlainAmounts[i];
    level.rank = defaultRank(k);
    rules.levels.push_back(level);
  }
  return rules;
}

std::optional<qint32> parseAmount(const QString& text) {
  const QString t = text.trimmed();
  // Seven digits at most keep toInt from overflowing and the result within kMaxAmount; an eighth
  // character is refused even when it is a leading zero.
  if (t.isEmpty() || t.size() > 7) return std::nullopt;
  for (QChar c : t)
    if (c < u'0' || c > u'9') return std::nullopt;
  return static_cast<qint32>(t.toInt());
}

QString levelLabel(const PrizeRules& rules, int k) {
  const QString& rank = rules.level(k).rank;
  if (rank.isEmpty()) return QStringLiteral("第%1级").arg(k);
  for (int other = 1; other <= rules.levelCount(); ++other)
    if (other != k && rules.level(other).rank == rank) return rank + QStringLiteral("(第%1级)").arg(k);
  return rank;
}

}  // namespace velmora::prize
