#pragma once
#include <QRectF>
#include <vector>

#include "engine/charts/ChartPlot.h"

namespace velmora::charts {

// Which of `count` labels, standing `spacing` pixels apart from centre to centre and each at most
// `widest` pixels wide, a chart axis shows so that no two come closer than `gap` pixels: every
// k-th (k the smallest of 1, 2, 5, 10, 20, 50 ... that leaves room), counted from the first, and
// always the first and the last; a regular label too close to the last gives way to it. Indexes
// ascending; none for no labels.
std::vector<int> thinnedLabels(int count, double spacing, double widest, double gap);

// The whole-number step between the ticks of a value axis from 0 to `top` that leaves at least
// `minPixels` between ticks on an axis `pixels` long: 1, 2, 5, 10, 20, 50 ...
int wholeTickStep(double top, double pixels, double minPixels);

// Where the labels of a pie's slices stand, the pie's centre at (0, 0): `values` clockwise from
// twelve o'clock, each label `labelSize` large at the end of an arm that leaves the middle of its
// slice and ends `labelRadius` from the centre, the text on the arm's right on the right half of
// the pie and on its left on the left half, above the arm.
std::vector<QRectF> pieLabelRects(const std::vector<double>& values, double labelRadius, const QSizeF& labelSize);

// Which of those labels a pie shows so that no two come closer than `gap`: none for a slice
// without a value, and of two that would run into each other the larger slice's.
std::vector<bool> pieLabelsShown(const std::vector<double>& values, double labelRadius, const QSizeF& labelSize,
                                 double gap);

// `count` colours that tell apart from each other and from a white or grey background: hues
// spread round the colour wheel, alternating in lightness so that neighbours differ in two ways.
std::vector<Rgb> distinctColours(int count);

}  // namespace velmora::charts
