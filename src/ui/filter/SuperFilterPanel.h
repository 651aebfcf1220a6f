#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "engine/filter/FilterSettings.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/SuperFilters.h"
#include "app/filter/FilterController.h"

class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace velmora::filter {

// The super filters of the filter window (frame "超级过滤") with the filter-template controls:
// replay, delete last step, clear, the step browser and its description, and the combination
// template button. A left click (or the keyboard) on a super filter asks for its parameters and
// runs it on the window's table; the right button (or the menu key) asks the same and offers to
// record it as a template step instead.
//
// The panel is a view over the window's controller, which asks, runs, records and tells; the window
// hands in a way to read its current settings. The document announces every step, and the window
// puts its controls back on settingsBrowsed(). The steps live in the database that holds the
// window's table.
class SuperFilterPanel : public QWidget {
  Q_OBJECT
 public:
  SuperFilterPanel(FilterController& controller, std::function<FilterSettings()> currentSettings,
                   QWidget* parent = nullptr);

  // The window recorded a step of its own (integrated filter, inverts): the browser's range follows.
  void templateStepsChanged();

  // The one-item popup "添加到过滤模板(&A)" at `globalPos`; true when the player chose the item.
  // The window's own recordable buttons use it too.
  bool offerTemplateStep(const QPoint& globalPos);

  // The option button of a super filter; nullptr when this mode does not offer it.
  QRadioButton* button(SuperFilter which) const;

 signals:
  // A step changed the table (a super filter, a replay, the template emptied); the document has
  // announced it already.
  void stepFinished(const velmora::filter::StepResult& result);
  // Browsing or replay put settings back: the window shows them in its controls.
  void settingsBrowsed(const velmora::filter::FilterSettings& settings);

 private:
  void pressed(const SuperFilterDef& def, bool record, const QPoint& globalPos);
  void record(const SuperFilterDef& def, const QPoint& globalPos);
  void replay();
  void deleteLast();
  void clearAll();
  void templateButton();
  void browse(int position);
  void setStepCount(int steps);
  // What the window's controls hold now; the settings a replay or a browsed step starts from.
  FilterSettings settingsNow() const;

  QPointer<FilterController> controller_;
  std::function<FilterSettings()> currentSettings_;

  std::array<QRadioButton*, kSuperFilterCount> buttons_{};
  QPushButton* replayButton_ = nullptr;
  QPushButton* deleteLastButton_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QPushButton* templateButton_ = nullptr;
  QScrollBar* browser_ = nullptr;
  QLabel* description_ = nullptr;
  QMenu* addMenu_ = nullptr;
  bool addChosen_ = false;
};

}  // namespace velmora::filter
