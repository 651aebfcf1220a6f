#include "domain/VbRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <limits>

namespace velmora {

namespace {

// The value of the digits after "&H" or "&O", as VB types it: up to 16 bits an Integer, up to 32 a
// Long, both signed; nullopt when it is wider.
std::optional<double> radixValue(const QString& s, qsizetype i, int base) {
  quint64 v = 0;
  for (; i < s.size(); ++i) {
    const QChar c = s[i].toUpper();
    const int d = c >= QLatin1Char('0') && c <= QLatin1Char('9')   ? c.unicode() - u'0'
                  : c >= QLatin1Char('A') && c <= QLatin1Char('F') ? c.unicode() - u'A' + 10
                                                                   : base;
    if (d >= base) break;
    v = v * static_cast<quint64>(base) + static_cast<quint64>(d);
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  if (v <= 0xFFFF) return static_cast<double>(static_cast<qint16>(static_cast<quint16>(v)));
  return static_cast<double>(static_cast<qint32>(static_cast<quint32>(v)));
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Whether a decimal text that a double cannot take ("[sign]digits[.digits][e[sign]digits]") is
// below a double's smallest value rather than above its largest: its first significant digit
// stands after the point.
bool tooSmallForADouble(const std::string& number) {
  const size_t e = number.find('e');
  const std::string mantissa = number.substr(0, e);
  long long place = 0;  // the power of ten just above the first significant digit
  bool seen = false, afterPoint = false;
  for (char c : mantissa) {
    if (c == '.') {
      afterPoint = true;
    } else if (c >= '0' && c <= '9') {
      if (!seen && c != '0') {
        seen = true;
        if (afterPoint) break;
      }
      if (seen && !afterPoint) ++place;
      else if (!seen && afterPoint) --place;
    }
  }
  if (!seen) return true;
  long long exponent = 0;
  if (e != std::string::npos) {
    size_t j = e + 1;
    const bool negative = j < number.size() && number[j] == '-';
    if (j < number.size() && (number[j] == '-' || number[j] == '+')) ++j;
    for (; j < number.size(); ++j) exponent = std::min<long long>(exponent * 10 + (number[j] - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  return place + exponent <= 0;
}

}  // namespace

double leadingNumber(const QString& text) { return leadingNumberWithin(text).value_or(0.0); }

std::optional<double> leadingNumberWithin(const QString& text) {
  // Blanks, tabs and line feeds do not count wherever they stand ("1 2" is 12).
  QString s;
  s.reserve(text.size());
  for (QChar c : text)
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')) s += c;
  const qsizetype n = s.size();
  if (n >= 2 && s[0] == QLatin1Char('&')) {
    const QChar kind = s[1].toUpper();
    const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
    if (base == 0) return 0.0;
    return radixValue(s, 2, base).value_or(0.0);
  }
  qsizetype i = 0;
  std::string number;
  if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) number += char(s[i++].unicode());
  bool digits = false, point = false;
  for (; i < n; ++i) {
    if (isAsciiDigit(s[i])) {
      digits = true;
    } else if (s[i] == QLatin1Char('.') && !point) {
      point = true;
    } else {
      break;
    }
    number += char(s[i].unicode());
  }
  if (!digits) return 0.0;
  // An exponent, written with E or D, counts only when digits follow it.
  if (i < n && (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
    qsizetype j = i + 1;
    std::string exponent = "e";
    if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) exponent += char(s[j++].unicode());
    const qsizetype firstDigit = j;
    while (j < n && isAsciiDigit(s[j])) exponent += char(s[j++].unicode());
    if (j > firstDigit) number += exponent;
  }
  // from_chars takes no "+" and does not depend on the C locale's decimal point.
  const char* first = number.c_str();
  if (*first == '+') ++first;
  double v = 0.0;
  const auto ec = std::from_chars(first, number.c_str() + number.size(), v).ec;
  if (ec == std::errc::result_out_of_range) return tooSmallForADouble(number) ? std::optional<double>(0.0) : std::nullopt;
  if (ec != std::errc()) return 0.0;
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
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

QString plainDecimal(double value) {
  // Fixed notation, as few digits as read back to the same double: 100000, never 1e+05.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (res.ec != std::errc()) return QString::number(value, 'f', 0);
  return QString::fromLatin1(buf, res.ptr - buf);
}

QString dateStamp(const QDate& date) {
  return QStringLiteral("%1-%2-%3日").arg(date.year() % 100, 2, 10, QChar('0')).arg(date.month()).arg(date.day());
}

QString timeStamp(const QTime& time) {
  return QStringLiteral("%1.%2.%3秒").arg(time.hour()).arg(time.minute()).arg(time.second());
}

QString signedFigureText(double value) {
  QString digits = QString::number(std::fabs(value), 'g', 15);
  if (digits.startsWith(QLatin1String("0."))) digits.remove(0, 1);
  return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

}  // namespace velmora
