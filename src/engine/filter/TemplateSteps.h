#pragma once
#include "engine/filter/FilterSettings.h"

namespace velmora {
class Database;
}

namespace velmora::filter {

// Kinds of a recorded filter-template step (`moban.intCmdnb`) that the window core records.
enum class TemplateStepKind { Integrated = 0, InvertLast = 1, InvertAll = 2 };

// Appends one step to the filter template `moban` with `Idx` = the number of steps + 1, complete
// with its columns, in one transaction: for the integrated filter the query mode, the boxes of
// that mode and the tolerance pair (as a saved setting holds them), the 27 ticks, the AND/OR and
// keep choices; the inversions hold no parameter. Returns the number of steps afterwards. Throws
// when the database refuses; then nothing is written.
int appendTemplateStep(Database& db, TemplateStepKind kind, const FilterSettings& settings);

// The number of recorded steps.
int templateStepCount(Database& db);

}  // namespace velmora::filter
