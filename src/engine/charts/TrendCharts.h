#pragma once
#include "domain/FigHistory.h"
#include "engine/charts/ChartPlot.h"

namespace velmora::charts {

// The draws a chart plots: the newest `maxDraws` of the first `count` draws (all of them when
// there are fewer), draw d at x = d - first.
struct PlottedDraws {
  int first = 1, last = 0;
  int count() const { return last >= first ? last - first + 1 : 0; }
};
PlottedDraws newestDraws(int count, int maxDraws);

// The number of draws a chart may read: the history's count, never a row past the newest draw.
int drawCount(const FigHistory& h);
// Statistic `column` of draw `row` (0 for a row the history does not hold).
double statValue(const FigHistory& h, int column, int row);

// The 41-draw charts: x runs over 0..40 and a little further, so that the newest draw's label at
// x = 40 stands beside its point instead of over the previous draw's.
inline constexpr int kTrendDraws = 41;
inline constexpr double kTrendWidth = 41.5;

// The five positions of the newest draws as five coloured polylines on a grid (y = 30 - number),
// with every number written beside its point.
ChartPlot positionTrendPlot(const FigHistory& h);

// The deviation of sorted position `position` (1..5) from its ideal mean with its K line, on a
// scale of +-20 that widens to the largest plotted deviation when one lies beyond it.
ChartPlot deviationPlot(const FigHistory& h, int position);

// The sum of the newest draws with its K line, on a scale of (N - 3) x 7 (higher when a plotted
// sum would lie above it).
ChartPlot sumTrendPlot(const FigHistory& h, int poolSize);

// Text of a real value in the general number format: up to 15 significant digits.
QString generalNumber(double v);

}  // namespace velmora::charts
