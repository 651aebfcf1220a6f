#pragma once
#include <optional>

#include "ui/filter/FilterFrame.h"
#include "engine/filter/SuperFilters.h"

class QLabel;

namespace velmora::filter {

class StepOption;

// Opens the six-number window of `mode` (one of sixNumberModes()) modally over `table` (groups just
// listed and written) or, with no table, over what `zuhef` holds in the profile's workspace.
void openSixNumberWindow(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table, QWidget* parent);

// The six-number filter window, one class for its three modes. It is a view: the groups are the
// workspace's document of `zuhef`, the steps, saved settings and closing run through the same
// FilterController and frame as the five-number window's, over the six-number condition table;
// the list is the same CombinationListModel and prints through the same PrintCombos.
class SixNumberWindow : public FilterFrame {
  Q_OBJECT
 public:
  SixNumberWindow(AppContext& ctx, const FilterMode& mode, FilterDocument* document, QWidget* parent = nullptr);

 private:
  QWidget* buildListArea();
  QWidget* buildMiddleColumn();
  void showAmount(const QString& unit);
  void runIntegrated();
  void runSuperFilter(SuperFilter which, StepOption* button);

  QLabel* amount_ = nullptr;          // Label6
  StepOption* integrated_ = nullptr;  // Option29
};

}  // namespace velmora::filter
