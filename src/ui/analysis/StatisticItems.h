#pragma once
#include <QString>
#include <vector>

namespace velmora::analysis {

// A menu item of the analysis window that charts one statistic column: its control name, its
// caption and the column it charts. The chart it opens is named in the item's own words.
struct StatisticItem {
  const char* menuItem;
  const char* caption;  // UTF-8, with its access key
  const char* column;
};

// The distribution charts' items in menu order: the five positions (a submenu of their own),
// then the statistics.
const std::vector<StatisticItem>& distributionItems();
// The trend charts' items in menu order.
const std::vector<StatisticItem>& trendItems();

// A caption as words to read: without its access key ("(&S)" or "&"), without blanks around it.
QString menuWords(const QString& caption);

// The name of the chart that one of `items` opens for `column`, in that item's words; `fallback`
// for a column no item charts, so that no column name is ever shown.
QString statisticName(const std::vector<StatisticItem>& items, const QString& column, const QString& fallback);

}  // namespace velmora::analysis
