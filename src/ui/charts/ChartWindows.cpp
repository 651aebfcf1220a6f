#include "app/AppContext.h"
#include "ui/analysis/AnalysisOpeners.h"

namespace velmora::analysis {

namespace {
void notYet(AppContext& ctx) { say(ctx.prompter(), QStringLiteral("此窗口尚在建设中。"), QStringLiteral("走势图")); }
}  // namespace

void openPositionTrend(AppContext& ctx, QWidget*) { notYet(ctx); }
void openDeviationChart(AppContext& ctx, QWidget*) { notYet(ctx); }
void openSumTrend(AppContext& ctx, QWidget*) { notYet(ctx); }
void openStripCharts(AppContext& ctx, QWidget*, StripChart) { notYet(ctx); }

}  // namespace velmora::analysis
