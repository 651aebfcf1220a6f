#include "ui/analysis/StatisticItems.h"

#include <QRegularExpression>

namespace velmora::analysis {

QString menuWords(const QString& caption) {
  // "(&B)", or "(B)" where the letter was taken by an item before it.
  static const QRegularExpression accessKey(QStringLiteral("\\(&?[A-Za-z0-9]\\)"));
  QString words = caption;
  words.remove(accessKey);
  words.remove(QLatin1Char('&'));
  return words.trimmed();
}

QString distributionName(Statistic statistic) {
  return menuWords(QString::fromUtf8(statisticRow(statistic).distributionCaption));
}

QString trendName(Statistic statistic, const QString& fallback) {
  const char* caption = statisticRow(statistic).trendCaption;
  return caption ? menuWords(QString::fromUtf8(caption)) : fallback;
}

}  // namespace velmora::analysis
