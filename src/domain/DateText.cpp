/*
 * Builds date and time texts by filling number patterns, and reads year-first dates back by trying
 * one format after another. An invalid value becomes an empty text one way and an invalid date the
 * other.
 */
#include "domain/DateText.h"

#include "domain/VbRules.h"

namespace velmora {

QString shortDateText(const QDate& date) {
  if (!date.isValid()) return {};
  // Years before 1000 or after 9999 keep all their digits; the month and day always have two.
  return QStringLiteral("%1-%2-%3").arg(date.year(), 4, 10, QLatin1Char('0')).arg(twoDigits(date.month()),
                                                                                     twoDigits(date.day()));
}

QString longDateText(const QDate& date) {
  if (!date.isValid()) return {};
  return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString timeText(const QTime& time) {
  if (!time.isValid()) return {};
  return QStringLiteral("%1:%2:%3").arg(twoDigits(time.hour()), twoDigits(time.minute()), twoDigits(time.second()));
}

QString dateTimeText(const QDateTime& moment) {
  if (!moment.isValid()) return {};
  return shortDateText(moment.date()) + QLatin1Char(' ') + timeText(moment.time());
}

QDate parseShortDate(const QString& text) {
  const QString t = text.trimmed();
  // The first format that yields a real date wins, so the two-digit year is tried last.
  for (const char* format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yy-M-d"}) {
    QDate d = QDate::fromString(t, QString::fromLatin1(format));
    if (d.isValid()) {
      // Qt reads "yy" as 19xx: "26-12-16" arrives as 1926 and becomes 2026, while "30-1-1" stays
      // 1930.
      if (QString::fromLatin1(format).startsWith("yy-") && d.year() < 1930) d = d.addYears(100);
      return d;
    }
  }
  return {};
}

}  // namespace velmora
