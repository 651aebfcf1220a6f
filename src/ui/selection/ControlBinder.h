#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

#include "app/selection/UiState.h"

namespace velmora {

// Shows what the selection and the simulation decided (UiState, by control name) on the controls
// their owners registered under those names: the panels their buttons and labels, the main window
// its menu items, toolbar buttons and status bar. Nothing is looked up by name.
class ControlBinder {
 public:
  // Registers a control (a widget, an action or a menu) under a state name; a name may have several.
  void add(const QString& name, QObject* control);
  // A command that lists combinations: usable only while `available` says a listing takes it.
  void addListing(const QString& name, QObject* control);
  void setListingAvailable(std::function<bool()> available) { listingAvailable_ = std::move(available); }
  // A command that stays off whatever the state says (its window is not there yet).
  void withhold(const QString& name) { withheld_.insert(name); }

  // Shows the state of every registered name, or of the names the state marks as changed.
  void applyAll(UiState& ui);
  void applyChanged(UiState& ui);
  // Shows the state of one name (after its own control changed itself, a checkable item say).
  void apply(const UiState& ui, const QString& name);

 private:
  void applyTo(QObject* control, const QString& name, const ControlState& s) const;

  QHash<QString, QList<QObject*>> controls_;
  QSet<QString> listing_;
  QSet<QString> withheld_;
  std::function<bool()> listingAvailable_;
};

}  // namespace velmora
