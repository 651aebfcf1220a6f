#pragma once
#include <QString>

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
// The distribution of one statistic of the history: `column` is a `fig` column ("fig1".."fig5",
// "Znum", "Cnum", ...) or "Qnum" for the three zone counts.
void openParameterDistribution(AppContext& ctx, QWidget* parent, const QString& column);
// The last draws of one statistic as a line ("Zgnum", "Zjnum", "Zonum", "XZnum", "DZnum", "Zynum", "intYljz").
void openParameterTrend(AppContext& ctx, QWidget* parent, const QString& column);

// Trend charts.
void openPositionTrend(AppContext& ctx, QWidget* parent);  // the five positions of the last draws, animated
void openDeviationChart(AppContext& ctx, QWidget* parent); // each position's deviation with its K line
void openSumTrend(AppContext& ctx, QWidget* parent);       // the sum of the last draws with its K line
enum class StripChart {
  Standard,      // sum, repeats, consecutive pairs, longest run, same last digit
  Advanced,      // complexity, R, A
  Gaps,          // largest gap, span
  Distribution,  // zones, small/big, odd/even, small/big last digit
  Sums,          // omission sum, odd sum, even sum, last-digit sum
};
void openStripCharts(AppContext& ctx, QWidget* parent, StripChart which);

}  // namespace analysis
}  // namespace velmora
