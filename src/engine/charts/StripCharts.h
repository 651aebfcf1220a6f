#pragma once
#include <QString>
#include <vector>

#include "domain/FigHistory.h"
#include "engine/charts/ChartPlot.h"

namespace velmora::charts {

// The parameter trend windows: stacks of strip charts of per-draw statistics over the newest draw
// and the 100 before it. One table describes every window and strip; one function draws a strip.

inline constexpr int kStripDraws = 101;

// What a left click (or Enter) on a strip opens.
enum class StripClick { None, SumTrend, ZonePie };

// How a strip's top value is set.
enum class StripTop { Fixed, LargestSum, PoolSize };

struct StripSeriesSpec {
  int column;  // StatColumn
  Rgb color = kBlue;
  QString name;
};

struct StripSpec {
  const char* objectName;  // the chart area's control name
  QString caption;         // what the strip shows, beside it
  std::vector<StripSeriesSpec> series;
  StripTop topRule = StripTop::Fixed;
  double top = 0, bottom = 0;  // value at the top and bottom edge (top from topRule when not Fixed)
  double step = 1;             // value between grid lines; green on even multiples, white on odd ones
  // Grid lines counted down from the top edge instead of up from the value 0: green on the even
  // multiples of the step below the top, white on the odd ones, none on the top edge itself.
  bool gridFromTop = false;
  std::vector<double> midMarks;  // scale values named between bottom and top
  bool symmetric = false;        // widens both ways, keeping 0 in the middle
  int designHeight = 100;        // relative height in the window
  bool contextMenu = true;       // a right click here offers the print menu
  StripClick click = StripClick::None;
  QString tooltip;
  int precision = 0;  // significant digits of a value's text; 0 for whole numbers
  // The design's range as the caption states it ("-10~10"): the caption states the range shown.
  QString scaleInCaption;
};

enum class StripWindow { Standard, Advanced, Gaps, Distribution, Sums };

struct StripWindowSpec {
  StripWindow which;
  const char* objectName;  // the window's name
  QString caption;
  bool captionsAbove = false;  // captions above the strips instead of beside them
  std::vector<StripSpec> strips;
  bool uprightCaptions = true;  // captions beside the strips stand one character a line
};

const StripWindowSpec& stripWindow(StripWindow which);

// The plot of one strip from the history, for a game of `poolSize` numbers. Its scale grows to
// take a value beyond the design's range, in grid steps.
ChartPlot stripPlot(const FigHistory& h, const StripSpec& spec, int poolSize);

// The strip's caption for `plot`: where it states the scale, the scale the plot shows.
QString stripCaption(const StripSpec& spec, const ChartPlot& plot);

}  // namespace velmora::charts
