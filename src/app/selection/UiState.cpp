#include "app/selection/UiState.h"

namespace velmora {

void UiState::setEnabled(const QString& name, bool on) {
  ControlState& c = at(name);
  if (c.hasEnabled && c.enabled == on) return;
  c.enabled = on;
  c.hasEnabled = true;
  dirty_.insert(name);
}

void UiState::setVisible(const QString& name, bool on) {
  ControlState& c = at(name);
  if (c.hasVisible && c.visible == on) return;
  c.visible = on;
  c.hasVisible = true;
  dirty_.insert(name);
}

void UiState::setChecked(const QString& name, bool on) {
  ControlState& c = at(name);
  if (c.hasChecked && c.checked == on) return;
  c.checked = on;
  c.hasChecked = true;
  dirty_.insert(name);
}

void UiState::setText(const QString& name, const QString& text) {
  ControlState& c = at(name);
  if (c.hasText && c.text == text) return;
  c.text = text;
  c.hasText = true;
  dirty_.insert(name);
}

void UiState::setToolTip(const QString& name, const QString& tip) {
  ControlState& c = at(name);
  if (c.hasToolTip && c.toolTip == tip) return;
  c.toolTip = tip;
  c.hasToolTip = true;
  dirty_.insert(name);
}

QSet<QString> UiState::takeDirty() {
  QSet<QString> out;
  out.swap(dirty_);
  return out;
}

std::vector<ChartOp> UiState::takeChartOps() {
  std::vector<ChartOp> out;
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
