/*
 * Opens the trend chart windows, loading the session's history first because the windows plot from
 * it. Each window is a local object that lives until its exec returns, so nothing of it outlasts
 * the call.
 */
#include "app/AppContext.h"
#include "app/AppTitle.h"
#include "app/Session.h"
#include "ui/analysis/AnalysisOpeners.h"
#include "ui/charts/StripChartWindow.h"
#include "ui/charts/TrendChartWindow.h"

namespace velmora::analysis {

namespace {
// The analysis window has normally loaded the history; a chart opened without it loads it first.
void ensureHistory(AppContext& ctx) {
  QString error;
  // A failed load is reported but does not stop the caller: the message comes first, and the chart
  // window opens after it.
  if (!ctx.session.ensureHistory(&error))
    say(ctx.prompter(), QStringLiteral("历史数据无法读取，图形中没有数据。\n%1").arg(error), appTitle(), MsgIcon::Warning);
}
}  // namespace

void openPositionTrend(AppContext& ctx, QWidget* parent) {
  ensureHistory(ctx);
  TrendChartWindow window(ctx, TrendChartWindow::Kind::Positions, parent);
  window.exec();
}

void openDeviationChart(AppContext& ctx, QWidget* parent) {
  ensureHistory(ctx);
  TrendChartWindow window(ctx, TrendChartWindow::Kind::Deviation, parent);
  window.exec();
}

void openSumTrend(AppContext& ctx, QWidget* parent) {
  ensureHistory(ctx);
  TrendChartWindow window(ctx, TrendChartWindow::Kind::Sum, parent);
  window.exec();
}

void openStripCharts(AppContext& ctx, QWidget* parent, charts::StripWindow which) {
  ensureHistory(ctx);
  StripChartWindow window(ctx, which, parent);
  window.exec();
}

}  // namespace velmora::analysis
