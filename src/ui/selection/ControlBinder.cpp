/*
 * Keeps a list of pairs, a ControlState and a control that shows it, and copies the state's fields
 * onto the control according to its Qt type. Owners bind first; later calls go over the list and
 * send all pairs, the changed ones or those of one state through applyTo. The list stores plain
 * addresses, so states and controls must live as long as the binder may apply them.
 */
#include "ui/selection/ControlBinder.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>

#include "domain/VbRules.h"
#include "ui/selection/ShareLabel.h"

namespace velmora {

void ControlBinder::add(const ControlState& state, QObject* control) {
  if (!control) return;
  // States are compared by address, not by content, and binding the same pair again adds nothing.
  for (const Binding& b : bindings_)
    if (b.state == &state && b.control == control) return;
  bindings_.push_back({&state, control});
}

void ControlBinder::addListing(const ControlState& state, QObject* control) {
  add(state, control);
  // The flag goes on every binding of this state, so a control bound to it earlier follows the
  // listing test too.
  for (Binding& b : bindings_)
    if (b.state == &state) b.listing = true;
}

void ControlBinder::addShare(const ControlState& state, QObject* label, int number) {
  add(state, label);
  for (Binding& b : bindings_)
    if (b.state == &state && b.control == label) b.share = number;
}

bool ControlBinder::bound(const ControlState& state) const {
  for (const Binding& b : bindings_)
    if (b.state == &state) return true;
  return false;
}

void ControlBinder::applyAll(UiState& ui) {
  for (const Binding& b : bindings_) applyTo(b);
  ui.takeChanged();
}

void ControlBinder::applyChanged(UiState& ui) {
  for (const Binding& b : bindings_)
    if (b.state->changed) applyTo(b);
  ui.takeChanged();
}

void ControlBinder::apply(const ControlState& state) {
  for (const Binding& b : bindings_)
    if (b.state == &state) applyTo(b);
}

void ControlBinder::applyTo(const Binding& binding) const {
  const ControlState& s = *binding.state;
  QObject* o = binding.control;
  // A listing needs its own enabled flag and a callback that answers true; with no callback set it
  // stays disabled.
  const bool enabled = s.enabled && (!binding.listing || (listingAvailable_ && listingAvailable_()));
  // A QMenu is a widget too, and setVisible would pop it up, so its menu action is changed instead
  // and the widget step at the end is skipped.
  if (auto* menu = qobject_cast<QMenu*>(o)) {
    if (s.hasEnabled) menu->menuAction()->setEnabled(enabled);
    if (s.hasVisible) menu->menuAction()->setVisible(s.visible);
    return;
  }
  if (auto* a = qobject_cast<QAction*>(o)) {
    if (s.hasEnabled) a->setEnabled(enabled);
    if (s.hasVisible) a->setVisible(s.visible);
    if (s.hasChecked) {
      // Qt ignores setChecked on an action that isn't checkable, so this comes first.
      a->setCheckable(true);
      a->setChecked(s.checked);
    }
    if (s.hasText) a->setText(s.text);
    if (s.hasToolTip) a->setToolTip(s.toolTip);
    return;
  }
  if (auto* b = qobject_cast<QAbstractButton*>(o)) {
    if (s.hasChecked) {
      b->setCheckable(true);
      b->setChecked(s.checked);
    }
    if (s.hasText) b->setText(s.text);
  } else if (auto* l = qobject_cast<QLabel*>(o)) {
    if (s.hasText) {
      if (auto* share = qobject_cast<ShareLabel*>(l)) {
        share->setShare(s.text);  // it tells what it paints
      } else {
        l->setText(s.text);
        // A label named for what it shows (a list, a count) tells its content as its description.
        if (!l->accessibleName().isEmpty()) l->setAccessibleDescription(s.text);
      }
    }
    // A share is longer than its bar is wide: the whole figure, with its number, on hover.
    if (s.hasText && binding.share) l->setToolTip(twoDigits(binding.share) + QStringLiteral("的概率:") + s.text);
  }
  // Buttons and labels come through here as well; a tool tip in the state replaces the share tip
  // set above.
  if (auto* w = qobject_cast<QWidget*>(o)) {
    if (s.hasEnabled) w->setEnabled(enabled);
    if (s.hasVisible) w->setVisible(s.visible);
    if (s.hasToolTip) w->setToolTip(s.toolTip);
  }
}

}  // namespace velmora
