/*
 * Opens the statistics windows, each as a dialog on the stack whose exec() returns only when the
 * user has closed it. The tables receive the whole context; the charts receive the session's fig()
 * or figures computed from it beforehand, so they show the history as it stood at opening.
 */
#include "app/AppContext.h"
#include "app/Session.h"
#include "ui/analysis/AnalysisOpeners.h"
#include "ui/analysis/FittedLinesWindow.h"
#include "ui/analysis/StatisticItems.h"
#include "ui/analysis/StatisticsCharts.h"
#include "ui/analysis/StatisticsTables.h"

namespace velmora::analysis {

void openParameterList(AppContext& ctx, QWidget* parent) {
  FrmJcsarr window(ctx, parent);
  window.exec();
}

void openPairMatrices(AppContext& ctx, QWidget* parent) {
  FrmXg window(ctx, parent);
  window.exec();
}

void openProbabilityParameters(AppContext& ctx, QWidget* parent) {
  // Opened without the analysis window, it reads the stored history first.
  if (QString error; !ctx.session.ensureHistory(&error))
    say(ctx.prompter(), QStringLiteral("开奖历史无法读取:%1").arg(error), QStringLiteral("高级概率参数"), MsgIcon::Warning);
  // Reached after a failed read as well: the warning informs the user, and the window still opens
  // on whatever the session holds.
  FrmGl window(ctx, parent);
  window.exec();
}

void openOccurrencePie(AppContext& ctx, QWidget* parent, bool perNumber) {
  // perNumber goes both into the counting and to the window, so the slices and their presentation
  // follow the same choice.
  FirCir window(ctx.prompter(), occurrenceSlices(ctx.session.fig(), ctx.session.intBitnum(), perNumber), perNumber, parent);
  window.exec();
}

void openFittedLines(AppContext& ctx, QWidget* parent) {
  FrmNh window(ctx.session.fig(), parent);
  window.exec();
}

void openPositionChart3D(AppContext& ctx, QWidget* parent) {
  Frm3D window(ctx.prompter(), ctx.session.fig(), parent);
  window.exec();
}

void openParameterDistribution(AppContext& ctx, QWidget* parent, Statistic statistic) {
  Frm3Dtj window(ctx.prompter(), parameterDistribution(ctx.session.fig(), statistic), distributionName(statistic), parent);
  window.exec();
}

void openParameterTrend(AppContext& ctx, QWidget* parent, Statistic statistic) {
  Frm3Dtec window(ctx.prompter(), parameterTrend(ctx.session.fig(), statistic), trendName(statistic, QStringLiteral("参数走势")), parent);
  window.exec();
}

}  // namespace velmora::analysis
