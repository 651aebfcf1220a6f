#pragma once
#include <QString>
#include <optional>

#include "app/selection/ListingRequest.h"

namespace velmora {

class ListingOutlet;
class SimulationController;
struct DrawRange;
struct PlayBoard;

// The number selection of the main window, without widgets: the number buttons and bankers, the
// whole-selection commands, frequency and omission picks, saved selections, and the listings of
// what is chosen. In banker mode a change of the selection sets the simulation's draw up anew.
class NumberPicking {
 public:
  NumberPicking(PlayBoard& board, SimulationController& simulation, ListingOutlet& listing)
      : b_(board), simulation_(simulation), listing_(listing) {}

  // --- number buttons and the whole-selection commands
  void numberLeftClick(int x);
  void numberRightClick(int x);  // before the popup: remembers the number
  void numberRightClickDone();   // after the popup
  void cmdClk(int x);            // a left click from code: toggles, no banker-mode refresh
  void bankerToggle();           // "胆-选择/取消" on the last clicked number
  void selectAll();
  void invert();
  void clearSelection();

  // --- listings of the selection ("复选组合排列(&L)" ...): the count becomes the chosen count, the
  // chosen numbers are sorted, and the request goes out.
  void listSelection(ListingRequest::Kind kind);
  // The chosen numbers in ascending order, as a wheel or the ball-count menu takes them.
  void sortSelection();
  // Both lists, the chosen numbers and the bankers, renumbered in ascending number order.
  void sortPicks();

  void poolSizeChanged();  // N changed (the shell stored it first)

  // --- picks (the range window is the caller's)
  std::optional<int> askPickCount(bool high);  // K for a frequency pick; nullopt = cancelled
  void pickFrequency(bool high, int count, const DrawRange& range);
  void omissionPickCommand(bool high);
  void pickOmission(bool high, int threshold);

  // --- saved selections
  void saveSelectionCommand();
  // Replaces (add = false) or merges (add = true) the selection with saved selection `idx`.
  void recallSaved(int idx, bool add);

 private:
  void cmdClkCore(int x);
  void bankerToggleCore();
  void clearCore();

  PlayBoard& b_;
  SimulationController& simulation_;
  ListingOutlet& listing_;
};

}  // namespace velmora
