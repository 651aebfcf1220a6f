/*
 * Checks that dates and times come out as the same text under an English and an Arabic default
 * locale, and that invalid ones give an empty string. The default locale is shared by the whole
 * process, so the test saves it first and puts it back after the loop.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "domain/DateText.h"

using namespace velmora;

TEST(DateText, ChineseFormsWhateverTheLocale) {
  const QLocale before;
  struct Case {
    QDate date;
    QTime time;
    const char* shortDate;
    const char* longDate;
    const char* clock;
  };
  // The short form pads the year to four digits, as in 0999-03-01; the long form pads nothing, as
  // in 999年3月1日.
  const Case cases[] = {
      {QDate(2026, 12, 16), QTime(23, 59, 59), "2026-12-16", "2026年12月16日", "23:59:59"},
      {QDate(2027, 1, 5), QTime(8, 5, 9), "2027-01-05", "2027年1月5日", "08:05:09"},
      {QDate(2000, 2, 29), QTime(0, 0, 0), "2000-02-29", "2000年2月29日", "00:00:00"},
      {QDate(999, 3, 1), QTime(12, 0, 0), "0999-03-01", "999年3月1日", "12:00:00"},
  };
  // An English and an Arabic default locale change neither the digits nor the order.
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::Arabic, QLocale::Egypt)}) {
    QLocale::setDefault(locale);
    for (const Case& c : cases) {
      EXPECT_EQ(shortDateText(c.date), QString::fromUtf8(c.shortDate));
      EXPECT_EQ(longDateText(c.date), QString::fromUtf8(c.longDate));
      EXPECT_EQ(timeText(c.time), QString::fromUtf8(c.clock));
      EXPECT_EQ(dateTimeText(QDateTime(c.date, c.time)),
                QString::fromUtf8(c.shortDate) + " " + QString::fromUtf8(c.clock));
    }
  }
  QLocale::setDefault(before);
  EXPECT_EQ(shortDateText(QDate()), QString());
  EXPECT_EQ(longDateText(QDate(2026, 2, 30)), QString());
  EXPECT_EQ(timeText(QTime(25, 0)), QString());
  EXPECT_EQ(dateTimeText(QDateTime()), QString());
}
