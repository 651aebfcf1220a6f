#pragma once
#include "ui/charts/ChartWindow.h"

class QPushButton;

namespace velmora {

// The enlarged charts of the newest 41 draws: the five positions (`FrmBigb`), the deviation of
// one position from its ideal mean with its K line (`FrmBigg`), and the sum with its K line
// (`frmBigt`). One window with one chart area `Picture1`; what differs is the chart kind.
class TrendChartWindow : public ChartWindow {
  Q_OBJECT
 public:
  enum class Kind { Positions, Deviation, Sum };
  TrendChartWindow(AppContext& ctx, Kind kind, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  ChartSurface* chart() const { return chart_; }
  // The deviation chart of `position` (1..5), still or animated, as its buttons draw it.
  void showDeviation(int position, bool animated);
  // The animated redraw of the chart shown.
  void redrawAnimated();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Kind kind_;
  ChartSurface* chart_ = nullptr;
  int position_ = 0;  // the deviation chart's position, 0 before a button was pressed
};

}  // namespace velmora
