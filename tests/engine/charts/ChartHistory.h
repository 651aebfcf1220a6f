#pragma once
#include <initializer_list>
#include <vector>

#include "domain/FigHistory.h"
#include "engine/history/DrawStats.h"

namespace velmora::test {

// A history of `count` draws with issue 2004000 + d, every number and statistic zero until a test
// sets it: the chart data reads only what a test gives it.
inline FigHistory chartHistory(int count) {
  FigHistory h;
  for (int d = 1; d <= count; ++d) h.lngFig.push_back({2004000 + d, 0, 0, 0, 0, 0});
  for (auto& column : h.FigArrays) column.assign(size_t(count) + 1, 0.0);
  h.intFigCount = count;
  h.blnFigLoaded = true;
  return h;
}

// Sets statistic `column` of draws 1, 2, ... to `values`.
inline void setColumn(FigHistory& h, int column, std::initializer_list<double> values) {
  int d = 1;
  for (double v : values) h.FigArrays[size_t(column)][size_t(d++)] = v;
}

}  // namespace velmora::test
