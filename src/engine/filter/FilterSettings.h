#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "engine/filter/Conditions.h"

namespace velmora {
struct FigHistory;
}

namespace velmora::filter {

// The three query modes of "参数检索设置方式"; the conditions test value lists only in TopValues.
enum class QueryMode { Range, Average, TopValues };

// What the filter window's condition register holds: the texts of every condition's boxes, the
// position and parity ticks, the ticks of the integrated filter, the query mode, the keep choice
// and the integrated filter's switches. Steps read it; saved settings and templates store parts.
struct FilterSettings {
  // boxes[k][i] is box i of condition k: (0) lower bound, (1) upper bound, (2) how many values
  // the top-value search lists, (3) value list. For 自定区间 they are `Text66`(0..3): the count
  // bounds, then the upper and the lower end of the interval.
  std::array<std::array<QString, 4>, kConditionCount> boxes;
  QString givenNumbers;                 // `TxtZdqj`
  std::array<bool, 5> positions{};      // `ChkBt`(1..5)
  std::array<bool, 10> parity{};        // `Check2`(4..13): odd and even of positions 1..5
  std::array<bool, kConditionCount> ticked{};  // `Check1`(k)
  QueryMode queryMode = QueryMode::Range;
  QString spreadPercent;                // `Combo2`
  bool keep = true;                     // `Option1`(0) "保留"; false: "排除"
  bool andLogic = true;                 // `Option37`(0) "逻辑和"; false: "逻辑或"
  bool toleranceOn = false;             // `Check3`
  QString tolerancePercent;             // `TxtRc`(1)
  QString toleranceCount;               // `TxtRc`(0)

  // The register as the window opens it (before the history fills bounds and lists).
  static FilterSettings initial();

  bool valueListMode() const { return queryMode == QueryMode::TopValues; }
  bool oddTicked(int position) const { return parity[static_cast<size_t>(2 * (position - 1))]; }
  bool evenTicked(int position) const { return parity[static_cast<size_t>(2 * (position - 1) + 1)]; }
  int tickedConditionCount() const;
  int tickedPositionCount() const;
};

// The newest history as the conditions see it: the game's N, the newest draw and the omission
// counts after it.
struct ConditionEnv {
  int N = 30;
  std::array<int, 5> latestDraw{};  // empty history: all 0
  std::array<qint16, 31> omissions{};
};
ConditionEnv envFromHistory(const FigHistory& history, int N);

// A bound as a box gives it: its leading number as VB's Val reads it (blanks, tabs and line feeds
// dropped, exponents, &H and &O), 0 when there is none.
double readBound(const QString& text);
// A value list as typed: the whole items that are plain decimal integers (a "07" or "17.0" item
// matches no value, as with the typed text itself). Sorted, without repeats.
std::vector<qint32> readValueList(const QString& text);
bool inValueList(const std::vector<qint32>& list, qint32 value);
// A bound written back into a reason text: the shortest plain decimal form ("15", "2.5",
// "100000"), never an exponent.
QString boundText(double bound);

// The tolerance count takes 0 to kToleranceLimit failed tests; the boxes kept in step with it stay
// within ±kToleranceLimit whatever was typed.
inline constexpr int kToleranceLimit = 32767;

// The tolerance count after a tick changed: round(ticked × percent / 100) half up; nullopt when
// that is 0, so the count keeps its text.
std::optional<int> toleranceCountOnTick(int tickedConditions, const QString& percentText);
// Leaving the percent box: the count it gives (integer part, may be 0); leaving the count box:
// the percent it gives. Both nullopt while no condition is ticked (nothing to relate to).
std::optional<int> toleranceCountFromPercent(const QString& percentText, int tickedConditions);
std::optional<int> tolerancePercentFromCount(const QString& countText, int tickedConditions);

// The 21 choices of every period list `Combo1`: "前所有期" (0: all draws), then "前10期" .. "前200期"
// with the number of most recent draws as their data.
std::vector<std::pair<QString, int>> periodChoices();
// The spread percentages `Combo2` offers to the average search ("100" first).
QStringList spreadChoices();

// Key filters: condition boxes with a filter take digits, ".", blanks and Backspace; the page box
// takes digits and Backspace.
bool conditionBoxAcceptsKey(QChar key);
// A bound or value-list box takes those, and a "-" that begins a number (first in the box or after a
// blank, and not before another "-"): the history gives negative bounds and values (首尾差值 in a
// special-number game), and the player types back whatever the box was given. `before` and
// `after`: the box's text on either side of where the key goes.
bool rangeBoxAcceptsKey(QChar key, QStringView before, QStringView after);
bool pageBoxAcceptsKey(QChar key);

}  // namespace velmora::filter
