#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <vector>

namespace velmora::filter {

// The 27 range conditions of the five-number filter window, known by their index k (the index of
// their tick box `Check1`(k)). Everything the window, the steps, the integrated filter, the saved
// settings, the templates, the history search and the export need to know about a condition is one
// row of this table; adding a condition's behaviour means filling its value function.
inline constexpr int kConditionCount = 27;
// 自定区间 / 指定号码, the condition with the boxes `Text66` and `TxtZdqj`.
inline constexpr int kCustomIntervalCondition = 21;

// Which rows a condition examines when the integrated filter runs it (tolerance mode).
enum class ToleranceScope { ListedRows, AllRows };

// How a condition's step departs from the common range/value-list step.
enum class ConditionShape {
  Range,           // value into `canshu`, then the range or the value-list test
  Position,        // tests the number at one position; a parity step first in range mode
  CustomInterval,  // counts numbers in an interval (range mode) or a given list (value-list mode);
                   // always tested against count bounds
};

// One combination row as a value function sees it.
struct RowView {
  const quint8* fig = nullptr;  // the numbers in stored order
  int width = 5;
  quint32 mask = 0;             // bit n set for every number n of the row
  bool listed = true;           // `unslt` false
};

// Everything a value function may read besides the row: the position ticks `ChkBt`, the game and
// the newest history, and the inputs of the given-numbers condition.
struct ValueContext {
  std::array<int, 5> weights{1, 1, 1, 1, 1};  // 1 when position k+1 is ticked
  int tickedPositions = 5;
  int N = 30;
  quint32 latestDrawMask = 0;                 // numbers of the newest draw
  std::array<qint16, 31> omissions{};         // omission count of n after the newest draw
  bool valueListMode = false;                 // `Option36`
  int intervalLow = 0, intervalHigh = 0;      // 自定区间: L < n <= U (whole-number ends)
  quint32 givenMask = 0;                      // 指定号码: the given numbers
};

// The tested value of one row (`canshu` for most conditions).
using ValueFunction = qint32 (*)(const RowView& row, const ValueContext& ctx);

struct ConditionDef {
  int index = 0;              // k, the tick box `Check1`(k)
  QString caption;            // button and tick caption; the reason texts begin with it
  QString valueListCaption;   // caption while value-list mode is on (empty: the same)
  QString button;             // the option button that runs it ("Option23")
  QString boxes;              // its text-box array ("Text2")
  int searchIndex = -1;       // its period list `Combo1`(i), -1 when it has no history search
  QString historyColumn;      // the `fig` column the search reads (empty: none)
  QString name;               // list header over the value column and export header (empty: none)
  QString initialCount;       // box (2): how many values the top-value search lists
  QString initialHigh;        // box (1): the upper bound at opening
  QString lowColumn, highColumn, listColumn;  // saved-setting and template columns of its boxes
  ToleranceScope scope = ToleranceScope::AllRows;
  bool keyFilter = false;     // its boxes take only digits, ".", blanks and Backspace
  ConditionShape shape = ConditionShape::Range;
  int position = 0;           // Position shape: the position tested (1..5)
  int minTickedPositions = 0; // fewer ticked positions: the value cannot be computed
  // The tested value; a position condition without one tests the number at its position.
  // nullptr for any other shape: the condition is not available yet.
  ValueFunction value = nullptr;

  bool available() const { return value != nullptr || shape == ConditionShape::Position; }
  bool exported() const { return !name.isEmpty(); }
  QString captionFor(bool valueListMode) const {
    return valueListMode && !valueListCaption.isEmpty() ? valueListCaption : caption;
  }
};

const std::array<ConditionDef, kConditionCount>& conditions();
const ConditionDef& condition(int k);

// The order in which the integrated filter runs the ticked conditions.
const std::vector<int>& integratedOrder();
// The order of the export's condition columns (the position conditions have none).
const std::vector<int>& exportOrder();
// The order in which opening fills the bounds (false) and the value lists (true) from the history.
const std::vector<int>& historyFillOrder(bool valueLists);

// The given-numbers condition (自定区间 / 指定号码) keeps its count bounds in these columns.
inline const QString kCountLowColumn = QStringLiteral("ZdqjNum_1");
inline const QString kCountHighColumn = QStringLiteral("ZdqjNum_2");
inline const QString kTolerancePercentColumn = QStringLiteral("RCperct");
inline const QString kToleranceCountColumn = QStringLiteral("RCcount");

}  // namespace velmora::filter
