#pragma once
#include <QPointF>
#include <QStringList>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace velmora::charts {

// Colours as 0xRRGGBB, so that the chart data needs no GUI library.
using Rgb = quint32;
inline constexpr Rgb kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kGrey = 0xA8A8A8, kCyan = 0x00FFFF,
                     kYellow = 0xFFFF00, kMagenta = 0xFF00FF, kLabelBlue = 0x0000C0;

// A straight line of the grid, in chart units, one pixel wide.
struct GridLine {
  QPointF from, to;
  Rgb color = kWhite;
};

// A value named on the scale beside the chart, level with `y`.
struct ScaleMark {
  double y = 0;
  QString text;
};

// One plotted statistic: a polyline through one point per plotted draw, left to right, with a
// filled dot on every point but the first.
struct PlotSeries {
  QString name;
  Rgb color = kBlue;
  double pointWidth = 3;  // pixels
  std::vector<QPointF> points;
  std::vector<QString> values;  // each point's value as the chart writes it
  // Traced by the animated redraw; the other series (K lines) show only on the still chart.
  bool animated = true;
};

// A value written beside its point; `topLeft` in chart units.
struct PlotLabel {
  QPointF topLeft;
  QString text;
  Rgb color = kLabelBlue;
};

// Everything one chart area shows, in its own units: x from 0 at the left to `width`, y from 0 at
// the top to `height`. Computed from the history outside the windows, drawn by them as it stands.
struct ChartPlot {
  double width = 100, height = 100;
  std::vector<GridLine> grid;
  std::vector<PlotSeries> series;
  std::vector<PlotLabel> labels;
  std::vector<ScaleMark> scale;
  std::vector<qint32> issues;  // issue of each plotted draw, left to right

  int segmentCount() const;
  // The plotted figures as text, one draw a line, for a screen reader.
  QString describe() const;
};

}  // namespace velmora::charts
