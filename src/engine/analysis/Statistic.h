#pragma once
#include <vector>

#include "engine/filter/ParamSearch.h"

namespace velmora::analysis {

// A statistic of the history that the analysis window charts, named after its `fig` column.
// Qnum stands for the three zone columns Qnum0..Qnum2 together.
enum class Statistic {
  fig1, fig2, fig3, fig4, fig5, Znum, Qnum, Cnum, Onum, Bignum, Lnum, Lxnum, Apzounum, Mxzounum, Fcodp,
  Modenum, Zgnum, Zjnum, Zonum, XZnum, DZnum, Zynum, intYljz
};

// Everything about one statistic: where its values are read, and the analysis window's menu
// items that chart it (the caption in UTF-8 with its access key, which also names the chart).
struct StatisticRow {
  Statistic id;
  const char* column;  // the `fig` column
  HistColumn source;   // where a draw's value is read (Qnum: the first of its three columns)
  const char* distributionItem;
  const char* distributionCaption;
  const char* trendItem = nullptr;  // none: the statistic has no trend item
  const char* trendCaption = nullptr;
};

// Every statistic, in the order of the distribution menu (the five positions first, which have a
// submenu of their own); the trend menu lists those with a trend item in the same order.
const std::vector<StatisticRow>& statistics();
const StatisticRow& statisticRow(Statistic statistic);
bool isPosition(Statistic statistic);

}  // namespace velmora::analysis
