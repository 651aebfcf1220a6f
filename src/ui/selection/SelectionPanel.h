#pragma once
#include <QGroupBox>
#include <QPointer>
#include <array>
#include <optional>

#include "ui/selection/ControlBinder.h"
#include "app/selection/ListingRequest.h"

class QAction;
class QBoxLayout;
class QMenu;
class QPushButton;

namespace velmora {

struct AppContext;
class RangeDialog;
class NumberButton;
class SelectionController;
class SelectionTemplateWindow;

// The selection area of the main window: the thirty number buttons, the lists of chosen numbers
// and bankers, the whole-selection buttons, the banker popup, and the commands of the selection
// menu (picks, saved selections, the template) and of the selection listings. It owns the
// controller of the selection and the drawing simulation, and shows its decisions on every control
// registered with its binder.
class SelectionPanel : public QGroupBox {
  Q_OBJECT
 public:
  SelectionPanel(AppContext& ctx, QWidget* parent = nullptr);
  ~SelectionPanel() override;

  SelectionController& controller() const { return *controller_; }
  ControlBinder& binder() { return binder_; }

  // The items of the selection menu "选号管理(&T)", in their order and groups.
  void addCommands(QMenu* menu);
  // "复选组合排列(&L)", "胆拖组合排列(&S)", "复选6复式排列(&I)", "胆拖6复式排列(&X)".
  const std::array<QAction*, 4>& listingActions() const { return listing_; }
  // A row of controls shown under the selection (the simulation's start, pause and reset).
  void addRow(QWidget* row);

  // The selection menu's commands; the history analysis window runs the picks too, with its
  // dialogs over `over` (the main window when none).
  void frequencyPick(bool high, QWidget* over = nullptr);  // mnuHihg / mnuLow
  void omissionPick(bool high);    // mnuYHigh / mnuYLow
  void recallSaved(bool add);      // mnuCall / mnuCallAdd
  void openTemplate();             // mnusltmoban

  // Shows the controller's state on every registered control (after the window is assembled).
  void showAll();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* command(const char* name, const QString& caption);
  void onTriggered(QAction* action, std::function<void()> run);
  // The banker choice of number n: the popup at `popupAt`, or without one its item at once.
  void bankerChoice(int n, std::optional<QPoint> popupAt);
  // The banker mark of every number button.
  void showBankers();

  AppContext& ctx_;
  SelectionController* controller_;
  ControlBinder binder_;
  QBoxLayout* layout_ = nullptr;
  std::array<NumberButton*, 31> numbers_{};
  QMenu* popup_ = nullptr;
  QList<QAction*> menuCommands_;
  std::array<QAction*, 4> listing_{};
  QPointer<RangeDialog> range_;
  QPointer<SelectionTemplateWindow> template_;
};

}  // namespace velmora
