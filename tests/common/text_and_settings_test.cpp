/*
 * Covers text files in GBK, stored settings, number and text rules, the mean of each number
 * position, and the check that a path lies inside a folder. The tests share no fixture: those that
 * touch files, settings or the data folder create their own TestEnv first. The rule tests mostly
 * run tables of inputs and expected values through one function at a time.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QDate>
#include <QFile>
#include <QTime>
#include <cmath>
#include <utility>
#include <vector>

#include "store/GbkText.h"
#include "store/Paths.h"
#include "app/Session.h"
#include "store/SettingsStore.h"
#include "domain/VbRules.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {

// The trailing space of the first line and the empty last line must both survive, since the list
// read back is compared whole.
TEST(GbkText, RoundTripsChineseLinesWithCrLf) {
  test::TestEnv env;
  const QString path = env.root() + "/楚天风采22选5 选5号码.TXT";
  const QStringList lines = {"2002001 01 07 09 15 20 ", "第二行：中文", ""};
  ASSERT_TRUE(writeGbkLines(path, lines));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray raw = f.readAll();
  EXPECT_TRUE(raw.startsWith("2002001 01 07 09 15 20 \r\n"));
  EXPECT_TRUE(raw.contains(QByteArray("\xb5\xda\xb6\xfe\xd0\xd0", 6)));  // "第二行" in GBK
  auto back = readGbkLines(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, lines);
}

TEST(GbkText, InvalidBytesAreAnErrorNotGarbage) {
  test::TestEnv env;
  const QString path = env.root() + "/bad.txt";
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("01 02\r\n\x81\x20\xff\r\n");
  // Closed before reading, so that the buffered bytes are in the file.
  f.close();
  QString error;
  EXPECT_FALSE(readGbkLines(path, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(readGbkLines(env.root() + "/none.txt", &error));
}

TEST(SettingsStore, DefaultsOnEveryReadAndSeparateApplications) {
  test::TestEnv env;
  EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum", "1"), "1");
  SettingsStore::set("TRNZ", "Option", "Usernum", "3");
  SettingsStore::set("Vantro楚天风采22选5", "Initial", "Bitnum", "22");
  EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum", "1"), "3");
  EXPECT_EQ(SettingsStore::getInt("Vantro楚天风采22选5", "Initial", "Bitnum", 28), 22);
  EXPECT_EQ(SettingsStore::getInt("Vantro别的", "Initial", "Bitnum", 28), 28);
  SettingsStore::set("TRNZ", "Option", "Ftopt", "abc");
  EXPECT_EQ(SettingsStore::getInt("TRNZ", "Option", "Ftopt", 1), 1);  // not a number: the default
  SettingsStore::set("KVOR", "a/b", "c/d", "x");
  EXPECT_EQ(SettingsStore::get("KVOR", "a/b", "c/d"), "x");
  // Joined by slashes, both pairs of section and key would read a/b/c/d; the default coming back
  // shows that they are kept apart.
  EXPECT_EQ(SettingsStore::get("KVOR", "a", "b/c/d", "none"), "none");
  SettingsStore::removeSection("TRNZ", "Option");
  EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum", "1"), "1");
}

TEST(VbRules, LeadingNumberAndRounding) {
  // Spaces, tabs and line feeds are skipped, but a carriage return ends the number: "1\n0" gives
  // 10 and "1\r2" gives 1. Hex values turn negative at the top of 16 and of 32 bits, so &HFFFF and
  // &HFFFFFFFF are both -1, while &H10000 is 65536.
  struct {
    const char* text;
    double value;
  } parse[] = {{"12", 12},        {"  7abc", 7},     {"abc", 0},       {"", 0},           {"-3.5x", -3.5},
               {"1 2", 12},       {"0.25.5", 0.25},  {"2\t5", 25},     {"1\n0", 10},      {"- 4", -4},
               {"1e1", 10},       {"2.5E1", 25},     {"1D2", 100},      {"3e-1", 0.3},     {"4e", 4},
               {"4e+x", 4},       {".5", 0.5},       {"+6", 6},         {"&H30", 48},      {"&h1f", 31},
               {"&O17", 15},      {"&HFFFF", -1},    {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&H100000000", 0},
               {"&X1", 0},        {"1e999", 0},      {"1\r2", 1}};
  for (const auto& c : parse) EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
  // Only a number too large for a double has no reading; one too small for it reads as 0.
  struct {
    QString text;
    std::optional<double> value;
  } within[] = {{"12", 12.0},  {"abc", 0.0},      {QString(20, QLatin1Char('9')), 1e20},
                {QString(5000, QLatin1Char('9')), std::nullopt}, {"-" + QString(400, QLatin1Char('9')), std::nullopt},
                {"1e999", std::nullopt}, {"1D400", std::nullopt}, {"1e-999", 0.0}, {"0.000" + QString(400, QLatin1Char('0')) + "1", 0.0},
                {"0.001e309", 1e306}, {"&H100000000", 0.0}};
  for (const auto& c : within) EXPECT_EQ(leadingNumberWithin(c.text), c.value) << c.text.left(20).toStdString();

  struct {
    double in;
    std::optional<qint16> out;
  } round[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {32767.4, 32767}, {32767.5, std::nullopt}, {-32768, -32768},
               {NAN, std::nullopt}};
  // Halves go to the even neighbour, and the range is tested on the rounded value: 32767.4 becomes
  // 32767, but 32767.5 would become 32768 and has no result.
  for (const auto& c : round) EXPECT_EQ(roundToInt16(c.in), c.out) << c.in;

  EXPECT_EQ(parseWholeNumber(" 12 "), 12);
  EXPECT_EQ(parseWholeNumber("1.5"), std::nullopt);
  EXPECT_EQ(parseWholeNumber(""), std::nullopt);
}

TEST(VbRules, TextForms) {
  EXPECT_EQ(twoDigits(4), "04");
  EXPECT_EQ(twoDigits(30), "30");
  EXPECT_EQ(sevenDigits(2002001), "2002001");
  EXPECT_EQ(sevenDigits(12), "0000012");
  for (const auto& [value, text] : std::vector<std::pair<double, const char*>>{
           {0.1, "0.1"}, {12.0, "12"}, {-0.857143, "-0.857143"}, {100000, "100000"}, {1e21, "1000000000000000000000"},
           {2.5e-7, "0.00000025"}})
    EXPECT_EQ(plainDecimal(value), QString::fromLatin1(text)) << text;
  EXPECT_EQ(dateStamp(QDate(2026, 3, 7)), "26-3-7日");
  EXPECT_EQ(timeStamp(QTime(9, 5, 30)), "9.5.30秒");
}

TEST(Session, PositionMeansFollowTheSpecialNumberRule) {
  Session s;
  s.setPoolSize(22);
  // With a pool of 22 the mean of position k is 22 × (2k - 1) / 10, so k = 2 gives 6.6. Index 0 is
  // a filler and is not compared.
  const double plain[] = {0, 2.2, 6.6, 11, 15.4, 19.8};
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.dblPosMean()[k], plain[k], 1e-9);
  s.setPoolSize(25);
  s.setSpecialNumber(true);
  // The pool of 25 is now split over four positions, 25 × (2k - 1) / 8, so k = 2 gives 9.375; the
  // fifth gets the middle of the pool, 25 / 2 = 12.5.
  const double special[] = {0, 3.125, 9.375, 15.625, 21.875, 12.5};
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.dblPosMean()[k], special[k], 1e-9);
}

TEST(Paths, InsideFolderRefusesEscapes) {
  test::TestEnv env;
  const QString data = dataDir();
  EXPECT_TRUE(isInsideFolder(data + "/张三", data));
  // This path begins with the folder's own text, so comparing prefixes alone would accept it.
  EXPECT_FALSE(isInsideFolder(data + "/../x", data));
  EXPECT_FALSE(isInsideFolder(data, data));
  EXPECT_FALSE(isInsideFolder("/etc", data));
}

}  // namespace
