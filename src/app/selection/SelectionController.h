#pragma once
#include <QObject>
#include <QString>
#include <optional>

#include "app/Prompter.h"
#include "app/selection/ListingOutlet.h"
#include "app/selection/NumberPicking.h"
#include "app/selection/PlayBoard.h"
#include "app/selection/SimulationController.h"

namespace velmora {

class AppSettings;
class Session;

// Everything the main window does with the number selection and the drawing simulation, without
// widgets, in three parts over one shared board: picking(), simulation() and listing(). Each
// command changes the state and records in ui() what the controls should show; the panels show
// that (and switch the timer) when uiChanged / timerSwitched arrive. The selection panel makes
// one for its window.
class SelectionController : public QObject {
  Q_OBJECT

 public:
  SelectionController(Session& session, Prompter& prompter, AppSettings& settings, QObject* parent = nullptr);

  Session& session() const { return board_.session; }
  Prompter& prompter() const { return board_.prompter; }

  // The main window opened: nothing chosen, ball count 5, stability read from the profile.
  void initForWindow();

  NumberPicking& picking() { return picking_; }
  SimulationController& simulation() { return simulation_; }
  ListingOutlet& listing() { return listing_; }

  SelectionState& sel() { return board_.sel; }
  const SelectionState& sel() const { return board_.sel; }
  DrawSimulation& sim() { return board_.sim; }
  UiState& ui() { return board_.ui; }
  bool timerOn() const { return board_.timerOn(); }
  int capacity() const { return board_.capacity(); }  // balls per simulated draw (the session's intCapacity)
  int poolSize() const { return board_.poolSize(); }  // the session's N, within 1..30

  static QString shareText(double pct);

 Q_SIGNALS:
  void uiChanged();
  void timerSwitched(bool on);

 private:
  PlayBoard board_;
  ListingOutlet listing_;
  SimulationController simulation_;
  NumberPicking picking_;
};

// Asks for a whole number in lo..hi. Cancel or an empty answer gives nullopt; anything else that
// is not such a number shows the range message and asks again.
std::optional<int> askWholeNumber(Prompter& prompter, const QString& prompt, const QString& title, const QString& defaultText, int lo,
                                  int hi);

}  // namespace velmora
