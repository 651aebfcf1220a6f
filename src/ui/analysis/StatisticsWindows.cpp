#include "app/AppContext.h"
#include "ui/analysis/AnalysisOpeners.h"

namespace velmora::analysis {

namespace {
void notYet(AppContext& ctx) { say(ctx.prompter(), QStringLiteral("此窗口尚在建设中。"), QStringLiteral("历史分析")); }
}  // namespace

void openParameterList(AppContext& ctx, QWidget*) { notYet(ctx); }
void openPairMatrices(AppContext& ctx, QWidget*) { notYet(ctx); }
void openProbabilityParameters(AppContext& ctx, QWidget*) { notYet(ctx); }
void openOccurrencePie(AppContext& ctx, QWidget*, bool) { notYet(ctx); }
void openFittedLines(AppContext& ctx, QWidget*) { notYet(ctx); }
void openPositionChart3D(AppContext& ctx, QWidget*) { notYet(ctx); }
void openParameterDistribution(AppContext& ctx, QWidget*, const QString&) { notYet(ctx); }
void openParameterTrend(AppContext& ctx, QWidget*, const QString&) { notYet(ctx); }

}  // namespace velmora::analysis
