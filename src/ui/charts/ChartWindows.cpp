#include "app/AppContext.h"
#include "ui/analysis/AnalysisOpeners.h"
#include "ui/charts/StripChartWindow.h"
#include "ui/charts/TrendChartWindow.h"

namespace velmora::analysis {

void openPositionTrend(AppContext& ctx, QWidget* parent) {
  TrendChartWindow window(ctx, TrendChartWindow::Kind::Positions, parent);
  window.exec();
}

void openDeviationChart(AppContext& ctx, QWidget* parent) {
  TrendChartWindow window(ctx, TrendChartWindow::Kind::Deviation, parent);
  window.exec();
}

void openSumTrend(AppContext& ctx, QWidget* parent) {
  TrendChartWindow window(ctx, TrendChartWindow::Kind::Sum, parent);
  window.exec();
}

void openStripCharts(AppContext& ctx, QWidget* parent, StripChart which) {
  static_assert(int(StripChart::Sums) == int(charts::StripWindow::Sums), "one order for both lists of windows");
  StripChartWindow window(ctx, charts::StripWindow(int(which)), parent);
  window.exec();
}

}  // namespace velmora::analysis
