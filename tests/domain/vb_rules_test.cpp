/*
 * Runs inputs through the number and text rules and compares the results: reading a number from
 * the start of a text, rounding to 16 bits, strict reading of whole numbers, and writing numbers,
 * dates and times as text. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QDate>
#include <QTime>
#include <cmath>
#include <utility>
#include <vector>

#include "domain/VbRules.h"

using namespace velmora;

namespace {

TEST(VbRules, LeadingNumberAndRounding) {
  struct {
    const char* text;
    double value;
  } parse[] = {{"12", 12},        {"  7abc", 7},     {"abc", 0},       {"", 0},           {"-3.5x", -3.5},
               {"1 2", 12},       {"0.25.5", 0.25},  {"2\t5", 25},     {"1\n0", 10},      {"- 4", -4},
               {"1e1", 10},       {"2.5E1", 25},     {"1D2", 100},      {"3e-1", 0.3},     {"4e", 4},
               {"4e+x", 4},       {".5", 0.5},       {"+6", 6},         {"&H30", 48},      {"&h1f", 31},
               {"&O17", 15},      {"&HFFFF", -1},    {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&H100000000", 0},
               {"&X1", 0},        {"1e999", 0},      {"1\r2", 1}};
  // An exponent may be marked with E or D, and one without digits is dropped: "1D2" gives 100 and
  // "4e+x" gives 4.
  for (const auto& c : parse) EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
  // Only a number too large for a double has no reading; one too small for it reads as 0.
  struct {
    QString text;
    std::optional<double> value;
  } within[] = {{"12", 12.0},  {"abc", 0.0},      {QString(20, QLatin1Char('9')), 1e20},
                {QString(5000, QLatin1Char('9')), std::nullopt}, {"-" + QString(400, QLatin1Char('9')), std::nullopt},
                {"1e999", std::nullopt}, {"1D400", std::nullopt}, {"1e-999", 0.0}, {"0.000" + QString(400, QLatin1Char('0')) + "1", 0.0},
                {"0.001e309", 1e306}, {"&H100000000", 0.0}};
  // The finished value decides, not the size of the exponent: "0.001e309" is 1e306 and fits. An
  // overlong hex number reads as 0 here too.
  for (const auto& c : within) EXPECT_EQ(leadingNumberWithin(c.text), c.value) << c.text.left(20).toStdString();

  struct {
    double in;
    std::optional<qint16> out;
  } round[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {32767.4, 32767}, {32767.5, std::nullopt}, {-32768, -32768},
               {NAN, std::nullopt}};
  for (const auto& c : round) EXPECT_EQ(roundToInt16(c.in), c.out) << c.in;

  // Surrounding spaces are allowed, but the rest must be a whole number; an empty text gives no
  // value here, where leadingNumber gives 0.
  EXPECT_EQ(parseWholeNumber(" 12 "), 12);
  EXPECT_EQ(parseWholeNumber("1.5"), std::nullopt);
  EXPECT_EQ(parseWholeNumber(""), std::nullopt);
}

TEST(VbRules, TextForms) {
  EXPECT_EQ(twoDigits(4), "04");
  EXPECT_EQ(twoDigits(30), "30");
  EXPECT_EQ(sevenDigits(2002001), "2002001");
  EXPECT_EQ(sevenDigits(12), "0000012");
  // Large and small values are written out without an exponent: 1e21 takes 22 digits.
  for (const auto& [value, text] : std::vector<std::pair<double, const char*>>{
           {0.1, "0.1"}, {12.0, "12"}, {-0.857143, "-0.857143"}, {100000, "100000"}, {1e21, "1000000000000000000000"},
           {2.5e-7, "0.00000025"}})
    EXPECT_EQ(plainDecimal(value), QString::fromLatin1(text)) << text;
  EXPECT_EQ(dateStamp(QDate(2026, 3, 7)), "26-3-7日");
  EXPECT_EQ(timeStamp(QTime(9, 5, 30)), "9.5.30秒");
}

}  // namespace
