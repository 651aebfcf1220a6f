#pragma once
#include <QWidget>
#include <array>
#include <memory>

#include "engine/filter/Conditions.h"
#include "engine/filter/FilterSettings.h"
#include "engine/filter/ParamSearch.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QStandardItemModel;

namespace velmora {
struct FigHistory;
}

namespace velmora::filter {

struct FilterMode;
class StepOption;
struct PeriodListSize;

// The condition register of a filter window: one row per condition of the mode's condition table
// (its option button, its tick for the integrated filter, its boxes). A table whose conditions
// search the history (the five-number one) also has, per row, the count and value list and the
// period list, and below the rows the position ticks, the 自定区间 row, the tolerance row with the
// integrated filter's button and the frame "参数检索设置方式" of the query modes; the six-number table has
// the bounds alone, in the frame "Frame2". The rows scroll (`conditionScroll`), up and down only;
// what stands below them stays in sight. It holds the boxes' texts; the window runs the steps.
class ConditionRegister : public QWidget {
  Q_OBJECT
 public:
  explicit ConditionRegister(const FilterMode& mode, QWidget* parent = nullptr);
  ~ConditionRegister() override;

  // Everything of FilterSettings this register shows (all but the keep and AND/OR choices).
  void read(FilterSettings& settings) const;
  void write(const FilterSettings& settings);
  // The register as the window opens (before the history fills bounds and lists).
  FilterSettings initialSettings() const;

  // The boxes of every condition with a history column from the whole history (bounds from the
  // minimum and maximum, value lists from the most frequent values), as the window opens.
  void fillFromHistory(const FigHistory& history);
  // A period chosen in the period list of condition `condition` (kAllConditions: "所有参数检索"):
  // the last `draws` draws (0: all).
  static constexpr int kAllConditions = -1;
  void searchHistory(const FigHistory& history, int condition, int draws);

  StepOption* conditionButton(int k) const { return buttons_[static_cast<size_t>(k)]; }
  // nullptr where the window keeps the integrated filter's button itself.
  StepOption* integratedButton() const { return integrated_; }
  // Selects the button of the condition that ran (the others clear) and turns it blue.
  void markRun(StepOption* button);

 Q_SIGNALS:
  void conditionRequested(int k);
  void integratedRequested();
  void integratedRecordRequested();
  void periodChosen(int condition, int draws);

 private:
  // The parts every row has: its step button, its tick and its bounds.
  StepOption* rowButton(const ConditionDef& d, QWidget* parent);
  QCheckBox* rowTick(const ConditionDef& d, const QString& caption, QWidget* parent);
  QWidget* buildBoundsFrame(const FilterMode& mode);
  // The area `conditionScroll` around `rows`.
  QScrollArea* scrolled(QWidget* rows);
  QWidget* buildRows();
  QWidget* buildPositionsRow();
  QWidget* buildCustomRow();
  QWidget* buildToleranceRow();
  void buildQueryModeFrame();
  // The history search and everything that goes with it (see the class comment).
  bool searches() const { return givenNumbers_ != nullptr; }
  void tickChanged();
  void showValueLists(bool on);
  velmora::SearchBoxes searchBoxes() const;
  void putSearchBoxes(const velmora::SearchBoxes& boxes);

  const ConditionSet& set_;
  std::array<StepOption*, kConditionCount> buttons_{};
  std::array<QCheckBox*, kConditionCount> ticks_{};
  std::array<std::array<QLineEdit*, 4>, kConditionCount> boxes_{};  // nullptr: a box the row lacks
  std::array<QCheckBox*, 5> positions_{};
  std::array<QCheckBox*, 10> parity_{};
  std::array<QObject*, 2> toleranceFocusHooks_{};
  QLineEdit* givenNumbers_ = nullptr;  // TxtZdqj
  QWidget* intervalEnds_ = nullptr;    // Text66(3) 至 Text66(2)
  QFrame* frame9_ = nullptr;
  QFrame* frame10_ = nullptr;
  QGroupBox* queryFrame_ = nullptr;
  QRadioButton* rangeMode_ = nullptr;    // Option22
  QRadioButton* averageMode_ = nullptr;  // Option21
  QRadioButton* topMode_ = nullptr;      // Option36
  QStandardItemModel* periods_ = nullptr;  // what every period list offers
  std::shared_ptr<PeriodListSize> periodSize_;  // and the size they share
  QComboBox* spread_ = nullptr;          // Combo2
  StepOption* integrated_ = nullptr;     // Option29
  QCheckBox* toleranceOn_ = nullptr;     // Check3
  QLineEdit* tolerancePercent_ = nullptr;  // TxtRc(1)
  QLineEdit* toleranceCount_ = nullptr;    // TxtRc(0)
  int tickedCount_ = 0;                    // intChkCount
};

}  // namespace velmora::filter
