#pragma once
#include <QString>

#include "engine/analysis/Statistic.h"

namespace velmora::analysis {

// A caption as words to read: without its access key ("(&S)" or "&"), without blanks around it.
QString menuWords(const QString& caption);

// The name of a statistic's distribution chart, or of its trend chart, in the words of the menu
// item that opens it; `fallback` where no menu item opens that chart, so that no column name is
// ever shown.
QString distributionName(Statistic statistic);
QString trendName(Statistic statistic, const QString& fallback);

}  // namespace velmora::analysis
