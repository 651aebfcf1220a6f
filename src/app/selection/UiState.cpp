/*
 * Each setter stores a value and raises the changed flag only when the value is new or was never
 * set. hasPending combines those flags with the queued chart operations and barsDirty; takeChanged
 * lowers the flags alone, leaving the other two as they are.
 */
#include "app/selection/UiState.h"

namespace velmora {

void ControlState::setEnabled(bool on) {
  // Testing hasEnabled as well lets a first setEnabled(true), equal to the default, still count as
  // a change.
  if (hasEnabled && enabled == on) return;
  enabled = on;
  hasEnabled = changed = true;
}

void ControlState::setVisible(bool on) {
  if (hasVisible && visible == on) return;
  visible = on;
  hasVisible = changed = true;
}

void ControlState::setChecked(bool on) {
  if (hasChecked && checked == on) return;
  checked = on;
  hasChecked = changed = true;
}

void ControlState::setText(const QString& t) {
  if (hasText && text == t) return;
  text = t;
  hasText = changed = true;
}

void ControlState::setToolTip(const QString& tip) {
  if (hasToolTip && toolTip == tip) return;
  toolTip = tip;
  hasToolTip = changed = true;
}

bool UiState::hasPending() {
  bool changed = !chartOps_.empty() || barsDirty;
  if (!changed) view.forEach([&changed](const ControlState& c) { changed = changed || c.changed; });
  return changed;
}

void UiState::takeChanged() {
  view.forEach([](ControlState& c) { c.changed = false; });
}

std::vector<ChartOp> UiState::takeChartOps() {
  std::vector<ChartOp> out;
  // The swap empties the queue, so each operation is handed out once.
  out.swap(chartOps_);
  return out;
}

void UiState::addChartOp(const ChartOp& op) {
  // A clear makes every earlier line moot.
  if (op.clear) chartOps_.clear();
  chartOps_.push_back(op);
}

void UiState::clear() { *this = UiState{}; }

}  // namespace velmora
