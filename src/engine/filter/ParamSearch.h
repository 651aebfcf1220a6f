#pragma once
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "domain/FigHistory.h"
#include "engine/filter/Conditions.h"

namespace velmora {

// Fills a condition's boxes from what the history did: its bounds from the minimum and maximum
// (or the mean and a share of the spread) of one statistic over the last k draws, its value list
// from the values that came most often. Works on the in-memory history only; nothing is written.

// Where a search reads a draw's value: a statistic column of FigArrays, or a drawn number by
// its position (fig1 .. fig5, which FigHistory keeps in lngFig).
struct HistColumn {
  int stat = -1;     // index into figStatColumns(), -1 for a position
  int position = 0;  // 1..5 when stat is -1
};

// The column of that name, without regard to case ("intyljz" is intYljz); nullopt when the
// history has no such whole-number column.
std::optional<HistColumn> histColumn(const QString& name);

// The start of the period of the last k draws: the draws with Idx above it. 0 (all draws) when
// k is 0; negative, and so again all draws, when the history is shorter than k.
int periodStart(const FigHistory& history, int k);

struct HistBounds {
  QString low;
  QString high;
};

// The bounds of the draws with Idx > start: their minimum and maximum, or in average mode their
// mean minus and plus h = (max − min) / 200 × percent. nullopt when the period holds no draw, so
// that the boxes keep what they show.
std::optional<HistBounds> FillHistRange(const FigHistory& history, bool average, int percent, const HistColumn& column,
                                        int start);

// How often each whole value from the period's smallest to its largest came: counts[i] draws had
// the value low + i. nullopt for a period without a draw, or with values further apart than any
// statistic of a history can be.
struct ValueHistogram {
  qint64 low = 0;
  std::vector<qint32> counts;
};
std::optional<ValueHistogram> valueHistogram(const FigHistory& history, const HistColumn& column, int start);

// The `count` values of the period that came most often, most frequent first, as " v1 v2 ... ";
// values between the minimum and maximum that never came count as 0 and follow the others.
// Equal counts list the smaller value first. " " for an empty period or a count below 1.
QString FillHotValues(const FigHistory& history, int count, const HistColumn& column, int start);

// The spread percentage typed or chosen in the average mode's box; 0 (both bounds at the mean)
// when the text is not a number or does not fit in 16 bits.
int spreadPercent(const QString& text);

// How many values a count box asks for: its leading number rounded half to even; nullopt when
// that does not fit in 16 bits.
std::optional<qint16> countFromBox(const QString& text);

enum class SearchMode { Range, Average, ValueList };

// The texts of one condition's four boxes: bounds, how many values to list, the value list.
struct ConditionBoxes {
  QString low;
  QString high;
  QString count;
  QString list;
};

// Boxes of every condition, by condition index (kConditionCount of them); the search fills those
// of the conditions with a history statistic and leaves the others as they are.
using SearchBoxes = std::array<ConditionBoxes, filter::kConditionCount>;

struct SearchSettings {
  SearchMode mode = SearchMode::Range;
  QString percentText = QStringLiteral("100");  // the average mode's spread box
};

// A period chosen in a condition's period list (k = its item data, the last k draws, 0 for all):
// fills condition `condition`'s bounds or list from its statistic; a condition without one (or an
// index outside the table) is left alone. Returns the conditions skipped because their count box
// did not hold a 16-bit number (their list keeps its text).
std::vector<int> paramSearch(const FigHistory& history, int condition, int k, const SearchSettings& settings,
                             SearchBoxes& boxes);
// The period list "所有参数检索": every condition with a statistic, from the one period.
std::vector<int> paramSearchAll(const FigHistory& history, int k, const SearchSettings& settings, SearchBoxes& boxes);

// What the filter window does as it opens: every condition's bounds (minimum and maximum) and
// value list over the whole history.
void fillBoxesOnOpen(const FigHistory& history, SearchBoxes& boxes);

}  // namespace velmora
