#pragma once
#include <QObject>
#include <functional>
#include <vector>

#include "app/selection/UiState.h"

namespace velmora {

// Shows what the selection and the simulation decided (the members of SelectionView) on the
// controls their owners bound to them: the panels their buttons and labels, the main window its
// menu items, toolbar buttons and status bar. Nothing is looked up by name.
class ControlBinder {
 public:
  // Shows `state` on `control` (a widget, an action or a menu); a state may drive several controls.
  void add(const ControlState& state, QObject* control);
  // A command that lists combinations: usable only while `available` says a listing takes it.
  void addListing(const ControlState& state, QObject* control);
  void setListingAvailable(std::function<bool()> available) { listingAvailable_ = std::move(available); }
  // A label that shows the share of `number`: its tip tells the whole figure with the number.
  void addShare(const ControlState& state, QObject* label, int number);

  // True when some control shows `state`.
  bool bound(const ControlState& state) const;

  // Shows every bound state, or the states that changed, and marks them all as shown.
  void applyAll(UiState& ui);
  void applyChanged(UiState& ui);
  // Shows one state (after its own control changed itself, a checkable item say).
  void apply(const ControlState& state);

 private:
  struct Binding {
    const ControlState* state;
    QObject* control;
    bool listing = false;
    int share = 0;  // the number a share label tells of, or 0
  };
  void applyTo(const Binding& b) const;

  std::vector<Binding> bindings_;
  std::function<bool()> listingAvailable_;
};

}  // namespace velmora
