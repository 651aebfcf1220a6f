#pragma once
#include <QtGlobal>
#include <functional>
#include <optional>

#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"

class QWidget;

namespace velmora::filter {

// Opens the five-number filter window of `mode` over `table` (rows just generated and written) or,
// with no table, over what the mode's database table holds. The main window hands one to its
// listing commands, so that tests can see what a command would open.
using FilterLauncher = std::function<void(const FilterMode& mode, std::optional<CombinationTable> table, QWidget* parent)>;

}  // namespace velmora::filter
