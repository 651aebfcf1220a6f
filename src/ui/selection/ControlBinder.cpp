#include "ui/selection/ControlBinder.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>

#include "domain/VbRules.h"

namespace velmora {

void ControlBinder::add(const QString& name, QObject* control) {
  if (control && !controls_[name].contains(control)) controls_[name] << control;
}

void ControlBinder::addListing(const QString& name, QObject* control) {
  add(name, control);
  listing_.insert(name);
}

void ControlBinder::applyAll(UiState& ui) {
  ui.takeDirty();
  for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) apply(ui, it.key());
}

void ControlBinder::applyChanged(UiState& ui) {
  for (const QString& name : ui.takeDirty()) apply(ui, name);
}

void ControlBinder::apply(const UiState& ui, const QString& name) {
  const auto it = controls_.constFind(name);
  if (it == controls_.cend()) return;
  const ControlState s = ui.value(name);
  for (QObject* o : *it) applyTo(o, name, s);
}

void ControlBinder::applyTo(QObject* o, const QString& name, const ControlState& s) const {
  const bool enabled = s.enabled && !withheld_.contains(name) &&
                       (!listing_.contains(name) || (listingAvailable_ && listingAvailable_()));
  if (auto* menu = qobject_cast<QMenu*>(o)) {
    if (s.hasEnabled) menu->menuAction()->setEnabled(enabled);
    if (s.hasVisible) menu->menuAction()->setVisible(s.visible);
    return;
  }
  if (auto* a = qobject_cast<QAction*>(o)) {
    if (s.hasEnabled) a->setEnabled(enabled);
    if (s.hasVisible) a->setVisible(s.visible);
    if (s.hasChecked) {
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
      l->setText(s.text);
      // A label named for what it shows (a list, a count) tells its content as its description.
      if (!l->accessibleName().isEmpty()) l->setAccessibleDescription(s.text);
    }
    // A share is longer than its bar is wide: the whole figure, with its number, on hover.
    if (s.hasText && name.startsWith(QLatin1String("Label6_")))
      l->setToolTip(twoDigits(name.mid(7).toInt()) + QStringLiteral("的概率:") + s.text);
  }
  if (auto* w = qobject_cast<QWidget*>(o)) {
    if (s.hasEnabled) w->setEnabled(enabled);
    if (s.hasVisible) w->setVisible(s.visible);
    if (s.hasToolTip) w->setToolTip(s.toolTip);
  }
}

}  // namespace velmora
