#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <vector>

namespace velmora {

// What the main window's controls should show, by control name, as the selection and the
// simulation decide it. The window applies the names that changed; tests read it directly.
struct ControlState {
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  QString text;
  QString toolTip;
  // Which properties were ever set: the window only applies those.
  bool hasEnabled = false, hasVisible = false, hasChecked = false, hasText = false, hasToolTip = false;
};

// One line of the trace chart, in chart units (x 0..5000, y 0..N), or a clear of the chart.
struct ChartOp {
  bool clear = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int colour = 0;  // 0..6: black, blue, cyan, green, yellow, magenta, red
};

class UiState {
 public:
  void setEnabled(const QString& name, bool on);
  void setVisible(const QString& name, bool on);
  void setChecked(const QString& name, bool on);
  void setText(const QString& name, const QString& text);
  void setToolTip(const QString& name, const QString& tip);

  bool enabled(const QString& name) const { return value(name).enabled; }
  bool visible(const QString& name) const { return value(name).visible; }
  bool checked(const QString& name) const { return value(name).checked; }
  QString text(const QString& name) const { return value(name).text; }
  QString toolTip(const QString& name) const { return value(name).toolTip; }
  ControlState value(const QString& name) const { return controls_.value(name); }

  // The names changed since the last call, and the chart lines drawn since then.
  QSet<QString> takeDirty();
  std::vector<ChartOp> takeChartOps();
  void addChartOp(const ChartOp& op);
  bool hasPending() const { return !dirty_.isEmpty() || !chartOps_.empty() || barsDirty; }

  // Bar fill of each number (0..1), index 1..30; barsDirty tells the window to repaint them.
  std::array<double, 31> barFill{};
  bool barsDirty = false;

  // A red line across the simulation panel, drawn by the menu start.
  bool redLine = false;

  void clear();

 private:
  ControlState& at(const QString& name) { return controls_[name]; }
  QHash<QString, ControlState> controls_;
  QSet<QString> dirty_;
  std::vector<ChartOp> chartOps_;
};

}  // namespace velmora
