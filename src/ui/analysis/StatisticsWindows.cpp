#include "app/AppContext.h"
#include "app/Session.h"
#include "ui/analysis/AnalysisOpeners.h"
#include "ui/analysis/FittedLinesWindow.h"
#include "ui/analysis/StatisticItems.h"
#include "ui/analysis/StatisticsCharts.h"
#include "ui/analysis/StatisticsTables.h"

namespace velmora::analysis {

namespace {

void unknownColumn(AppContext& ctx, const QString& column, const QString& title) {
  say(ctx.prompter(), QStringLiteral("开奖历史中没有参数“%1”。").arg(column), title, MsgIcon::Warning);
}

}  // namespace

void openParameterList(AppContext& ctx, QWidget* parent) {
  FrmJcsarr window(ctx, parent);
  window.exec();
}

void openPairMatrices(AppContext& ctx, QWidget* parent) {
  FrmXg window(ctx, parent);
  window.exec();
}

void openProbabilityParameters(AppContext& ctx, QWidget* parent) {
  FrmGl window(ctx, parent);
  window.exec();
}

void openOccurrencePie(AppContext& ctx, QWidget* parent, bool perNumber) {
  FirCir window(occurrenceSlices(ctx.session.fig(), ctx.session.intBitnum(), perNumber), perNumber, parent);
  window.exec();
}

void openFittedLines(AppContext& ctx, QWidget* parent) {
  FrmNh window(ctx.session.fig(), parent);
  window.exec();
}

void openPositionChart3D(AppContext& ctx, QWidget* parent) {
  Frm3D window(ctx.session.fig(), parent);
  window.exec();
}

void openParameterDistribution(AppContext& ctx, QWidget* parent, const QString& column) {
  const std::optional<Distribution> distribution = parameterDistribution(ctx.session.fig(), column);
  if (!distribution) return unknownColumn(ctx, column, QStringLiteral("参数分布统计分析条形图"));
  Frm3Dtj window(*distribution, statisticName(distributionItems(), column, QStringLiteral("参数分布统计")), parent);
  window.exec();
}

void openParameterTrend(AppContext& ctx, QWidget* parent, const QString& column) {
  const std::optional<ParameterTrend> trend = parameterTrend(ctx.session.fig(), column);
  if (!trend) return unknownColumn(ctx, column, QStringLiteral("参数走势"));
  Frm3Dtec window(*trend, statisticName(trendItems(), column, QStringLiteral("参数走势")), parent);
  window.exec();
}

}  // namespace velmora::analysis
