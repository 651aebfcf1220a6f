#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <vector>

namespace velmora::filter {

// The 27 range conditions of the five-number filter window, known by their index k (the index of
// their tick box `Check1`(k)). Everything the window, the steps, the integrated filter, the saved
// settings, the templates, the history search and the export need to know about a condition is its
// row in the table conditions() returns: a new condition is one row there (Conditions.cpp) and one
// value function (ConditionValues.cpp), and kConditionCount one more.
inline constexpr int kConditionCount = 27;

// Which rows a condition examines when the integrated filter runs it (tolerance mode): the rows
// whose `Errnum` sum it adds to.
enum class ToleranceScope { ListedRows, AllRows };

// How a condition's step departs from the common range/value-list step.
enum class ConditionShape {
  Range,           // value into `canshu`, then the range or the value-list test
  Position,        // tests the number at one position; a parity step first in range mode
  CustomInterval,  // counts numbers in an interval (range mode) or a given list (value-list mode);
                   // always tested against count bounds
  PlainPosition,   // tests the number at one position alone: no parity step, `canshu` untouched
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
  std::array<int, 6> weights{1, 1, 1, 1, 1, 1};  // 1 when position k+1 is ticked (six for a group)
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
  int index = 0;              // k, the tick box `Check1`(k): the row's place in the table
  QString caption;            // button and tick caption; the reason texts begin with it
  QString valueListCaption;   // caption while value-list mode is on (empty: the same)
  QString tickCaption;        // the tick box's own caption, where the window shows one
  QString button;             // the option button that runs it ("Option23")
  QString boxes;              // its text-box array ("Text2")
  int searchSlot = -1;        // its period list `Combo1`(i), -1 when it has no history search
  QString historyColumn;      // the history statistic the search fills it from (empty: none)
  QString name;               // list header over the value column and export header (empty: the
                              // condition has no value column and is not exported)
  // The boxes as the window opens (before the history fills them): lower bound, upper bound, how
  // many values the top-value search lists, value list.
  QString initialHigh;
  QString initialCount;
  QString initialList;
  // Saved-setting and template columns of its boxes (Canshu, moban): the bounds, the value list,
  // and for the given-numbers condition its count bounds.
  QString lowColumn, highColumn, listColumn;
  QString countLowColumn, countHighColumn;
  ToleranceScope scope = ToleranceScope::AllRows;
  bool keyFilter = false;     // its boxes take only digits, ".", blanks and Backspace
  ConditionShape shape = ConditionShape::Range;
  int position = 0;           // Position shape: the position tested (1..5)
  int minTickedPositions = 0; // fewer ticked positions: the value cannot be computed
  int integratedRank = 0;     // the integrated filter runs the ticked conditions by this rank;
                              // equal ranks run in index order
  ValueFunction value = nullptr;  // the tested value
  bool writesReason = true;   // a removed row carries the condition's reason (the six-number
                              // window's rows carry none)

  bool exported() const { return !name.isEmpty(); }
  bool searchable() const { return !historyColumn.isEmpty(); }
  QString captionFor(bool valueListMode) const {
    return valueListMode && !valueListCaption.isEmpty() ? valueListCaption : caption;
  }
};

// The table, in index order.
const std::array<ConditionDef, kConditionCount>& conditions();
const ConditionDef& condition(int k);

// Orders derived from the table:
// the order in which the integrated filter runs the ticked conditions (by rank);
const std::vector<int>& integratedOrder();
// the order of the export's condition columns: the integrated order of those with a header.
const std::vector<int>& exportOrder();

// The given-numbers condition (自定区间 / 指定号码): the one with the CustomInterval shape.
const ConditionDef& customIntervalCondition();

// The 19 range conditions of the six-number window, known by their tick box `Check1`(k) as the
// five-number ones are: the same row type, the same steps, the same value functions over all six
// positions. The window, the steps, the integrated filter and the saved settings read this table.
inline constexpr int kSixConditionCount = 19;
const std::array<ConditionDef, kSixConditionCount>& sixNumberConditions();

// A table of conditions as the steps and the integrated filter take it: its rows in index order
// and the order in which the integrated filter runs the ticked ones.
struct ConditionSet {
  const ConditionDef* rows = nullptr;
  int count = 0;
  const std::vector<int>* integratedOrder = nullptr;
  const ConditionDef& at(int k) const { return rows[k]; }
};
// The five-number table and the six-number one.
const ConditionSet& fiveNumberSet();
const ConditionSet& sixNumberSet();
// The set for rows of `width` numbers.
const ConditionSet& conditionSetFor(int width);

// The tolerance pair's saved-setting and template columns.
inline const QString kTolerancePercentColumn = QStringLiteral("RCperct");
inline const QString kToleranceCountColumn = QStringLiteral("RCcount");

}  // namespace velmora::filter
