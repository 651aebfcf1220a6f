#include "engine/prize/PrizeRules.h"

#include "store/SettingsStore.h"

#include <array>

#include "store/SettingsStore.h"

namespace velmora::prize {

namespace {

constexpr std::array<int, 4> kPlainCounts = {5, 4, 3, 2};
constexpr std::array<qint32, 4> kPlainAmounts = {5000, 50, 5, 0};
constexpr std::array<int, 8> kSpecialCounts = {4, 4, 3, 3, 2, 2, 1, 1};
constexpr std::array<qint32, 8> kSpecialAmounts = {5000, 500, 50, 5, 2, 2, 2, 2};

// A stored whole number, or nullopt for anything else.
std::optional<qint64> storedWhole(const QString& text) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QString defaultRank(int k) { return QString::number(k) + QStringLiteral("等"); }

}  // namespace

const QStringList& rankChoices() {
  static const QStringList ranks = {QStringLiteral("特等"), QStringLiteral("1等"), QStringLiteral("2等"),
                                    QStringLiteral("3等"),  QStringLiteral("4等"), kNoRank};
  return ranks;
}

PrizeRules defaultRules(bool specialGame) {
  PrizeRules rules;
  rules.specialGame = specialGame;
  const int n = levelCountFor(specialGame);
  for (int k = 1; k <= n; ++k) {
    PrizeLevel level;
    const auto i = static_cast<size_t>(k - 1);
    level.matched = specialGame ? kSpecialCounts[i] : kPlainCounts[i];
    level.special = specialGame ? (k % 2 == 1 ? 1 : 0) : -1;
    level.amount = specialGame ? kSpecialAmounts[i] : kPlainAmounts[i];
    level.rank = defaultRank(k);
    rules.levels.push_back(level);
  }
  return rules;
}

QString rulesApp(const QString& profile) { return profileSettingsApp(profile); }

QString levelSection(bool specialGame, int k) {
  return (specialGame ? QStringLiteral("prizep") : QStringLiteral("prize")) + QString::number(k);
}

PrizeRules loadRules(const QString& profile, bool specialGame) {
  PrizeRules rules = defaultRules(specialGame);
  const QString app = rulesApp(profile);
  for (int k = 1; k <= rules.levelCount(); ++k) {
    PrizeLevel& level = rules.levels[static_cast<size_t>(k - 1)];
    const QString section = levelSection(specialGame, k);
    level.rank = SettingsStore::get(app, kRankSection, QString::number(k), level.rank);
    if (auto count = storedWhole(SettingsStore::get(app, section, QStringLiteral("0"))))
      if (*count >= 0 && *count <= 5) level.matched = static_cast<int>(*count);
    if (auto amount = storedWhole(SettingsStore::get(app, section, QStringLiteral("Money"))))
      if (*amount >= 0 && *amount <= kMaxAmount) level.amount = static_cast<qint32>(*amount);
  }
  return rules;
}

void storeCount(const QString& profile, bool specialGame, int k, int count) {
  SettingsStore::set(rulesApp(profile), levelSection(specialGame, k), QStringLiteral("0"), QString::number(count));
}

void storeRank(const QString& profile, int k, const QString& choice) {
  SettingsStore::set(rulesApp(profile), kRankSection, QString::number(k), choice == kNoRank ? QString() : choice);
}

std::optional<qint32> parseAmount(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 7) return std::nullopt;
  for (QChar c : t)
    if (c < u'0' || c > u'9') return std::nullopt;
  return static_cast<qint32>(t.toInt());
}

QString storeAmounts(const QString& profile, bool specialGame, const QStringList& texts, int* badLevel) {
  if (badLevel) *badLevel = 0;
  QList<SettingsStore::Entry> entries;
  for (int k = 1; k <= texts.size(); ++k) {
    const auto amount = parseAmount(texts[k - 1]);
    if (!amount) {
      if (badLevel) *badLevel = k;
      return QStringLiteral("第%1级的单注中奖金额“%2”不是整数.\r%3").arg(k).arg(texts[k - 1], kAmountErrorText);
    }
    entries.append({levelSection(specialGame, k), QStringLiteral("Money"), QString::number(*amount)});
  }
  if (!SettingsStore::setMany(rulesApp(profile), entries))
    return QStringLiteral("中奖金额无法保存:设置文件 %1 不能写入.").arg(SettingsStore::fileFor(rulesApp(profile)));
  return {};
}

QString levelLabel(const PrizeRules& rules, int k) {
  const QString& rank = rules.level(k).rank;
  if (rank.isEmpty()) return QStringLiteral("第%1级").arg(k);
  for (int other = 1; other <= rules.levelCount(); ++other)
    if (other != k && rules.level(other).rank == rank) return rank + QStringLiteral("(第%1级)").arg(k);
  return rank;
}

}  // namespace velmora::prize
