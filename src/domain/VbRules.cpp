#include "domain/VbRules.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace velmora {

double leadingNumber(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  QString number;
  if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false, point = false;
  while (i < n) {
    const QChar c = text[i];
    if (c >= '0' && c <= '9') {
      number += c;
      digits = true;
    } else if (c == '.' && !point) {
      number += c;
      point = true;
    } else if (c == ' ') {
      // blanks inside a number are skipped
    } else {
      break;
    }
    ++i;
  }
  if (!digits) return 0.0;
  return number.toDouble();
}

std::optional<qint16> roundToInt16(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::nearbyint(value);  // default rounding mode: half to even
  if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max()) return std::nullopt;
  return static_cast<qint16>(r);
}

std::optional<qint16> parseInt16(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok ? roundToInt16(v) : std::nullopt;
}

std::optional<int> parseWholeNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const int v = t.toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); }

QString sevenDigits(qint64 issue) { return QStringLiteral("%1").arg(issue, 7, 10, QChar('0')); }

QString shortestDecimal(double value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  QString s = QString::fromLatin1(buf, res.ptr - buf);
  return s;
}

QString dateStamp(const QDate& date) {
  return QStringLiteral("%1-%2-%3日").arg(date.year() % 100, 2, 10, QChar('0')).arg(date.month()).arg(date.day());
}

QString timeStamp(const QTime& time) {
  return QStringLiteral("%1.%2.%3秒").arg(time.hour()).arg(time.minute()).arg(time.second());
}

}  // namespace velmora
