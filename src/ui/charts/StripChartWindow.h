#pragma once
#include <functional>
#include <vector>

#include "engine/charts/StripCharts.h"
#include "ui/charts/ChartWindow.h"

namespace velmora {

// A parameter trend window: a stack of strip charts, each built from its row of the strip table
// (what it plots, its scale and grid, its caption, what a click on it opens). One class serves
// `frmTec`, `frmTec2`, `frmTec3`, `frmTec4` and `frmTec5`.
class StripChartWindow : public ChartWindow {
  Q_OBJECT
 public:
  StripChartWindow(AppContext& ctx, charts::StripWindow which, QWidget* parent = nullptr);

  const charts::StripWindowSpec& spec() const { return spec_; }
  ChartSurface* strip(const QString& objectName) const;

  // What the clickable strips open; the defaults are the sum trend chart and the zone pie.
  std::function<void()> openSumTrend;
  std::function<void()> openZonePie;

 private:
  const charts::StripWindowSpec& spec_;
  std::vector<ChartSurface*> strips_;
};

}  // namespace velmora
