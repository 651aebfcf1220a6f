#pragma once
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace velmora {

// Number and text rules the stored files and the player's habits rely on.

// The leading number of a text, read as VB's Val reads it: blanks, tabs and line feeds are dropped
// wherever they stand; then an optional sign, digits with one decimal point and an exponent written
// with E or D ("2.5E1" is 25), or "&H" / "&O" and hexadecimal / octal digits ("&H30" is 48; up to
// four hex digits a signed 16-bit value, "&HFFFF" is -1). 0 when the text does not begin with a
// number ("12abc" gives 12, "abc" 0), or when the number is beyond a double or a 32-bit radix value.
double leadingNumber(const QString& text);
// The same, but nullopt when the text begins with a number too large for a double (more than 308
// digits before the point, "1E400"); the 0 that leadingNumber gives for it is no reading of it.
std::optional<double> leadingNumberWithin(const QString& text);

// Rounds half to even and checks the 16-bit range; nullopt when it does not fit.
std::optional<qint16> roundToInt16(double value);
// A number written as text (blanks around it allowed), rounded so; nullopt for any other text.
std::optional<qint16> parseInt16(const QString& text);

// A whole number typed in a box: blanks allowed around it, nothing else; nullopt otherwise.
std::optional<int> parseWholeNumber(const QString& text);

// "04", "17": numbers as two digits.
QString twoDigits(int n);

// Issue numbers as seven digits ("2002001").
QString sevenDigits(qint64 issue);

// The shortest plain decimal text that reads back as the same double: "0.1", "12", "-3.5",
// "100000" — never an exponent.
QString plainDecimal(double value);

// A number with a place kept for its sign: a blank before zero or a positive value, "-" before a
// negative one, "." as the decimal point, no "0" before it below 1, up to 15 significant digits
// (" .9", "-1.25", " 5").
QString signedFigureText(double value);

// Date and time forms used in file names and default names: "yy-m-d日" and "h.m.s秒".
QString dateStamp(const QDate& date);
QString timeStamp(const QTime& time);

}  // namespace velmora
