#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velmora::prize {

// The largest amount one bet of a level can pay, in whole yuan.
inline constexpr qint32 kMaxAmount = 9999999;

// What one prize level asks of a bet and what it pays.
struct PrizeLevel {
  int matched = 0;   // numbers of the draw the bet holds (basic numbers in a special-number game)
  int special = -1;  // special-number games: 1 the bet holds the special number, 0 it does not; -1 otherwise
  qint32 amount = 0; // per bet
  QString rank;      // may be empty: the level then has no rank name, yet still pays
};

// The prize levels of one game kind, level k at index k - 1: four levels for a game without a
// special number, eight for one with it.
struct PrizeRules {
  bool specialGame = false;
  std::vector<PrizeLevel> levels;
  int levelCount() const { return static_cast<int>(levels.size()); }
  const PrizeLevel& level(int k) const { return levels[static_cast<size_t>(k - 1)]; }
};

inline int levelCountFor(bool specialGame) { return specialGame ? 8 : 4; }

// The rank names the rule windows offer, in order: "特等", every level's default name, and "无奖",
// which is stored as the empty text.
QStringList rankChoices(bool specialGame);
inline const QString kNoRank = QStringLiteral("无奖");

// The one set of defaults, used by the rule windows and the check alike.
PrizeRules defaultRules(bool specialGame);

// An amount as typed: a whole number from 0 to kMaxAmount, blanks around it allowed, leading
// zeros allowed but not needed.
std::optional<qint32> parseAmount(const QString& text);

// What a refused amount says, under the title kAmountErrorTitle, after naming the level and its text.
inline const QString kAmountErrorText = QStringLiteral("输入奖金额应为7位,不足应用'0'补齐7位!");
inline const QString kAmountErrorTitle = QStringLiteral("Error");

// How the summary and the report name level k: its rank name, or, when it has none or shares it
// with another level, a name that tells the level apart.
QString levelLabel(const PrizeRules& rules, int k);

}  // namespace velmora::prize
