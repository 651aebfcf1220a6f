#pragma once
#include <QLine>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "domain/FigHistory.h"
#include "engine/analysis/Statistic.h"
#include "engine/history/DrawStats.h"

namespace velmora::analysis {

// The statistics the history analysis window's statistics windows show. Each is computed in one
// pass over the in-memory history; nothing is read from the database and nothing is written.

// ---- Distribution of one statistic

// Bars of a distribution chart: one label per category and, per series, one height per category.
struct Distribution {
  QStringList categories;
  QStringList seriesNames;
  std::vector<std::vector<qint32>> series;
};

// How often each value of a statistic came over the whole history: one bar for every whole value
// from the smallest to the largest that came, or for the zones (Qnum) six groups "0".."5" of the
// three zone counts. An empty history gives no bars (the zones: six groups of zeros).
Distribution parameterDistribution(const FigHistory& history, Statistic statistic);

// The bars as text, one category a line ("5: 12次", or each series by name), for a screen reader.
QStringList describeDistribution(const Distribution& distribution);

// ---- Trend of one statistic over the last draws

inline constexpr int kTrendDraws = 240;

// The vertical scale of a trend chart chosen by the largest value shown: the value the top stands
// for, how many value labels there are and the value between two labels.
struct TrendScale {
  int top = 5;
  int labelCount = 5;
  int step = 1;
  // Horizontal grid lines, counted down from the top edge: green every `gridStep` from the top
  // edge on, white every `gridStep` from `whiteStart` below it.
  int gridStep = 2;
  int whiteStart = 1;
};
TrendScale trendScale(qint64 largest);

// The value labels beside the trend chart, bottom to top: "0", then i x step for i = 1 to the label
// count, so that the top label names the top of the scale.
struct TrendValueLabel {
  int value = 0;
  QString text;
};
std::vector<TrendValueLabel> trendValueLabels(const TrendScale& scale);

// A grid line of the trend chart, in the chart's values: draws across, the statistic up.
struct TrendGridLine {
  QPointF from, to;
  bool green = false;
};
// The horizontal lines of `scale` over the draws 0..240, then the vertical ones over its height:
// white at the draws 5, 15, ... 235, green at 10, 20, ... 240.
std::vector<TrendGridLine> trendGrid(const TrendScale& scale);

struct ParameterTrend {
  int base = 0;                      // draws base + 1 .. n are shown, draw d at x = d − base
  double startValue = 0;             // where the line starts at x = 0: draw base's value, or 0
  std::vector<double> values;        // draws base + 1 .. n
  qint64 largest = 0;                // the largest value shown (0 for an empty history)
  TrendScale scale;
  std::array<QString, 13> issueLabels;  // label k stands under x = 20k: the issue of draw base + 20k
  std::vector<qint64> issues;           // the issue of each shown draw, as `values`

  // The plotted values, one draw a line, for a screen reader.
  QStringList describe() const;
};

// The last 240 draws (all when there are fewer) of a statistic of one column (not the zones). An
// empty history gives no values and the smallest scale.
ParameterTrend parameterTrend(const FigHistory& history, Statistic statistic);

// ---- The list of every statistic

inline constexpr int kListColumns = 38;

struct ListColumn {
  QString field;   // the `fig` column
  QString header;  // what the list's header shows
};
// The 38 columns of the list: the issue, the five numbers and the 32 statistics.
const std::array<ListColumn, kListColumns>& parameterListColumns();

// The value of list column `column` in draw `draw` (1..n).
double parameterListValue(const FigHistory& history, int draw, int column);

// The draws 1..n in list order: sorted ascending by `column` with the issue number as the
// tie-break, or, for -1, by the issue and then the five numbers.
std::vector<int> parameterListOrder(const FigHistory& history, int column);

// ---- Pair and triple counts

// entry[p][q], p > q: how many draws held both p and q (numbers 1..30). A draw is a set of
// numbers, so the order in which it is stored (a special number last) changes nothing.
using CountMatrix = std::array<std::array<qint32, 31>, 31>;
CountMatrix pairMatrix(const FigHistory& history);
// The same over the draws that hold `x`, for the pairs of their other four numbers.
CountMatrix tripleMatrix(const FigHistory& history, int x);

// ---- Occurrence pie

// One slice per number 1..N (how many draws held it), or, when not `perNumber`, the three totals
// of the numbers 1 to 10, 11 to 20 and 21 to 30.
std::vector<qint64> occurrenceSlices(const FigHistory& history, int poolSize, bool perNumber);

// ---- Probability parameters

// Rows of the probability parameters per position (index 0..4 for positions 1..5): ideal mean,
// sample mean, sample variance, standard deviation, second and third central moment, ideal
// variance, ideal second and third moment. With fewer than two draws every spread is 0; with
// none the sample mean is 0 too.
inline constexpr int kProbabilityRows = 9;
using ProbabilityTable = std::array<std::array<double, 5>, kProbabilityRows>;
ProbabilityTable probabilityParameters(const FigHistory& history, const std::array<double, 6>& posMean);

// ---- Fitted lines

// A draw (or the rounded per-position means) with its least-squares line.
struct FittedDraw {
  int draw = 0;  // row number; 0 for the means
  std::array<double, 5> y{};
  LineFit fit;
};

struct FittedLines {
  std::vector<FittedDraw> latest;   // the last eight draws (fewer when there are fewer), newest first
  std::optional<FittedDraw> means;  // the means rounded half to even; none for an empty history
  std::array<qint64, 6> sums{};     // per position 1..5 over the whole history
  std::array<double, 6> averages{};
};
FittedLines fittedLines(const FigHistory& history);

// The fit of the draw in row `draw`; nullopt for a row without a draw (0 or beyond the history).
std::optional<FittedDraw> fitOfDraw(const FigHistory& history, int draw);

// "A=-1.66666666666667", "B= 5", "R= .989501021495415".
QString fitLabel(const QString& name, double value);

// A fit drawn into a plot panel, in the window's units (twips): the panel's plot area spans 2000
// to the right of and 2000 above `origin`, and each fit is scaled by its own value at x = 5.
struct FitPlot {
  QLine line;
  std::vector<QPoint> crosses;  // the marked points, the origin first when it is marked
};
// nullopt when the fit cannot be drawn: no straightness, or no value at x = 5 to scale by.
std::optional<FitPlot> fitPlot(const FittedDraw& fitted, QPoint origin, bool markOrigin);

// The origin of plot panel 0 (comparison), 1..8 (the last draws) or 9 (the chosen draw).
QPoint fitPanelOrigin(int panel);

}  // namespace velmora::analysis
