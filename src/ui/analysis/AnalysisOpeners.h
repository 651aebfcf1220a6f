#pragma once
#include <QString>

#include "engine/analysis/Statistic.h"
#include "engine/charts/StripCharts.h"

class QWidget;

namespace velmora {
struct AppContext;

// The statistics and chart windows that the history analysis window opens from its menus (and
// that chart windows open from each other). Each is shown modally over `parent` and returns when
// the player closes it.
namespace analysis {

// Statistics windows.
void openParameterList(AppContext& ctx, QWidget* parent);          // the sortable list of every statistic
void openPairMatrices(AppContext& ctx, QWidget* parent);           // pair and triple counts
void openProbabilityParameters(AppContext& ctx, QWidget* parent);  // means, variances and moments per position
// The occurrence pie: one slice per number when `perNumber`, otherwise the three zone totals.
void openOccurrencePie(AppContext& ctx, QWidget* parent, bool perNumber);
void openFittedLines(AppContext& ctx, QWidget* parent);            // least-squares lines of the last draws
void openPositionChart3D(AppContext& ctx, QWidget* parent);        // the five positions over every draw
// The distribution of one statistic of the history over every draw.
void openParameterDistribution(AppContext& ctx, QWidget* parent, Statistic statistic);
// The last draws of one statistic (of one column) as a line.
void openParameterTrend(AppContext& ctx, QWidget* parent, Statistic statistic);

// Trend charts.
void openPositionTrend(AppContext& ctx, QWidget* parent);  // the five positions of the last draws, animated
void openDeviationChart(AppContext& ctx, QWidget* parent); // each position's deviation with its K line
void openSumTrend(AppContext& ctx, QWidget* parent);       // the sum of the last draws with its K line
// The strip charts of one window of statistics.
void openStripCharts(AppContext& ctx, QWidget* parent, charts::StripWindow which);

}  // namespace analysis
}  // namespace velmora
