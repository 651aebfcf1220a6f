#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace velmora {

// Dates and times as a Chinese desktop writes them, whatever the system's locale: digits only,
// year first, 24-hour clock. An invalid value gives an empty text.

// "2026-12-16"
QString shortDateText(const QDate& date);
// "2026年12月16日"
QString longDateText(const QDate& date);
// "08:05:09"
QString timeText(const QTime& time);
// "2026-12-16 08:05:09"
QString dateTimeText(const QDateTime& moment);

// A date typed or stored year first ("2026-12-16", "2026/12/16", "2026.12.16", "26-12-16"; a
// two-digit year before 30 is 20xx); an invalid date for anything else.
QDate parseShortDate(const QString& text);

}  // namespace velmora
