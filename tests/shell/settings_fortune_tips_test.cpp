/*
 * Checks the fortune calculation, the game settings kept per profile and the tips collection
 * against worked values. The fortune tests are pure arithmetic: fortuneWeights supplies three
 * weights, computeFortune turns them and a day count into curves, a score and a class word. The
 * settings tests follow a value from the Session to SettingsStore and back, including what is read
 * when the stored text is unusable. The tips tests move through a small text file and through an
 * empty collection.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "store/GbkText.h"
#include "app/Session.h"
#include "app/selection/Stability.h"
#include "store/SettingsStore.h"
#include "engine/shell/Fortune.h"
#include "app/shell/GameSettings.h"
#include "engine/shell/Tips.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {
// Counts from birth to day, so the result is negative when day comes first.
int daysBetween(const char* birth, const char* day) {
  return int(QDate::fromString(birth, Qt::ISODate).daysTo(QDate::fromString(day, Qt::ISODate)));
}
}  // namespace

TEST(Fortune, WorkedValuesOfTheTenThousandthDay) {
  const int days = daysBetween("1970-01-01", "1997-05-19");
  ASSERT_EQ(days, 10000);
  const auto w1 = fortuneWeights(1);
  const FortuneCurves impulsive = computeFortune(days, w1[0], w1[1], w1[2]);
  EXPECT_EQ(impulsive.cycle28[0], 11);
  EXPECT_NEAR(impulsive.cycle23[0], 98.954, 0.0005);
  EXPECT_NEAR(impulsive.cycle33[0], 40.537, 0.0005);
  EXPECT_NEAR(impulsive.fortune[0], 249.446, 0.0005);
  // The score is 1000 * (400 - fortune): 400 - 249.446 = 150.554. That falls between 80 and 160,
  // hence the class word below.
  EXPECT_EQ(impulsive.score, 150554);
  EXPECT_EQ(impulsive.classWord, QStringLiteral("较低"));

  const auto w4 = fortuneWeights(4);
  const FortuneCurves ordinary = computeFortune(days, w4[0], w4[1], w4[2]);
  EXPECT_EQ(ordinary.score, 199344);
  EXPECT_EQ(ordinary.classWord, QStringLiteral("一般"));
}

// On day 0 each cycle stands at its middle, 50. The score of 200000 means a fortune of 200, which
// holds for a type as long as its three weights add up to 4.
TEST(Fortune, BirthdayItselfGivesTheMiddleForEveryType) {
  for (int type = 1; type <= 4; ++type) {
    const auto w = fortuneWeights(type);
    const FortuneCurves c = computeFortune(0, w[0], w[1], w[2]);
    EXPECT_EQ(c.cycle28[0], 50);
    EXPECT_FLOAT_EQ(c.cycle23[0], 50.0f);
    EXPECT_FLOAT_EQ(c.cycle33[0], 50.0f);
    EXPECT_EQ(c.score, 200000) << type;
    EXPECT_EQ(c.classWord, QStringLiteral("一般"));
  }
}

// A type outside 1..4 gives a fortune of 0 and so the full score of 400000, which lands in the
// class for 400.
TEST(Fortune, UnknownTypeWeighsNothing) {
  const auto w = fortuneWeights(7);
  const FortuneCurves c = computeFortune(1234, w[0], w[1], w[2]);
  EXPECT_EQ(c.score, 400000);
  EXPECT_EQ(c.classWord, QStringLiteral("千载难逢"));
  for (float f : c.fortune) EXPECT_EQ(f, 0.0f);
}

TEST(Fortune, ClassBoundariesBelongToTheHigherClass) {
  // The classes are 80 wide and include their lower bound: 79.99 is still the lowest and 80 the
  // next. From 400 on, and for the negative value too, the rarest word applies.
  const std::pair<float, const char*> cases[] = {{0, "很低"},   {79.99f, "很低"}, {80, "较低"},   {160, "一般"},
                                                 {240, "较高"}, {320, "很好"},    {399.9f, "很好"}, {400, "千载难逢"},
                                                 {-1, "千载难逢"}};
  for (const auto& [v, word] : cases) EXPECT_EQ(fortuneClass(v), QString::fromUtf8(word)) << v;
}

TEST(GameSettings, PoolSizeAndSpecialNumberRoundTrip) {
  test::TestEnv env;
  Session s;
  s.setUser(QStringLiteral("测试A"));
  game::setPoolSize(s, 20);
  EXPECT_EQ(s.intBitnum(), 20);
  EXPECT_EQ(SettingsStore::get(s.profileApp(), "Initial", "Bitnum"), "20");
  // Position k of five has the mean pool * (2k - 1) / 10, so a pool of 20 gives 2 for the first
  // and 18 for the fifth.
  EXPECT_DOUBLE_EQ(s.dblPosMean()[1], 2.0);
  EXPECT_DOUBLE_EQ(s.dblPosMean()[5], 18.0);

  game::setPoolSize(s, 28);
  const double plain[] = {2.8, 8.4, 14, 19.6, 25.2};
  // With a special number the first four positions share the pool, 28 * (2k - 1) / 8, and the
  // fifth has the plain middle 28 / 2 = 14.
  const double special[] = {3.5, 10.5, 17.5, 24.5, 14};
  // Nothing is stored yet and that counts as off, so the first toggle switches on.
  game::toggleSpecialNumber(s);
  EXPECT_EQ(SettingsStore::get(s.profileApp(), "EspeSL", "Exist"), "True");
  EXPECT_TRUE(game::readSpecialNumber(s));
  // dblPosMean is indexed from 1 and the expected array from 0.
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.dblPosMean()[k], special[k - 1], 1e-12);
  game::toggleSpecialNumber(s);
  EXPECT_EQ(SettingsStore::get(s.profileApp(), "EspeSL", "Exist"), "False");
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.dblPosMean()[k], plain[k - 1], 1e-12);

  // The Session's own setters must recalculate the means as well, without going through the game
  // functions.
  s.setPoolSize(22);
  s.setSpecialNumber(true);
  const double special22[] = {2.75, 8.25, 13.75, 19.25, 11};
  for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(s.dblPosMean()[k], special22[k - 1]);
}

TEST(GameSettings, PrintSettingAnswers) {
  // Fractions are rounded half to even, so 3.5 gives 4 but 2.5 gives 2. The range is checked after
  // rounding: 0.4 becomes 0 and is refused like 0 itself.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"7", 7}, {" 3 ", 3}, {"3.5", 4}, {"2.5", 2}, {"1", 1}, {"", std::nullopt}, {"abc", std::nullopt},
      {"0", std::nullopt}, {"-4", std::nullopt}, {"0.4", std::nullopt}, {"40000", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(game::parsePrintSetting(text), expected) << text;
}

TEST(GameSettings, StoredValuesFallBackWhenUnusable) {
  test::TestEnv env;
  Session s;
  s.setUser("p");
  // With nothing stored the defaults apply: 5 for dayin and 30000 for Wd.
  EXPECT_EQ(game::readDayin(s), 5);
  EXPECT_EQ(stability::read(s), 30000);
  EXPECT_FALSE(game::readSpecialNumber(s));
  // One value is no number at all, the other is a number outside the usable range; both must read
  // as the default.
  SettingsStore::set(s.profileApp(), "Initial", "Wd", "fast");
  SettingsStore::set(s.profileApp(), "setup", "dayin", "0");
  EXPECT_EQ(stability::read(s), 30000);
  EXPECT_EQ(game::readDayin(s), 5);
  SettingsStore::set(s.profileApp(), "Initial", "Wd", "8000");
  EXPECT_EQ(stability::read(s), 8000);
  EXPECT_EQ(stability::stopCountFor(8000), 8000);
  EXPECT_EQ(stability::stopCountFor(30000), 30000);
  EXPECT_EQ(stability::stopCountFor(50), 50);
  // The item order does not follow the size of the values: item 0 is 8000, item 8 is 30000 and
  // item 12 is 6000.
  EXPECT_EQ(stability::itemOfValue(8000), 0);
  EXPECT_EQ(stability::itemOfValue(30000), 8);
  EXPECT_EQ(stability::valueOfItem(12), 6000);
}

TEST(Tips, CountsAndWrapsAround) {
  test::TestEnv env;
  const QString path = env.root() + "/Newuser.TXT";
  ASSERT_TRUE(writeGbkLines(path, {QStringLiteral("第一条"), QString(), QStringLiteral("第三条")}));
  TipsCollection tips;
  ASSERT_TRUE(tips.load(path));
  tips.setCurrent(1);
  // The counter reads total first, then the current position counted from 1.
  EXPECT_EQ(tips.counter(), "3-1");
  EXPECT_EQ(tips.currentText(), QStringLiteral("第一条"));
  tips.next();
  EXPECT_EQ(tips.counter(), "3-2");
  EXPECT_EQ(tips.currentText(), QString());  // an empty line is a tip of its own
  tips.next();
  // Two steps from the second tip: the first reaches 3, the other wraps to 1. The step back below
  // wraps the opposite way.
  tips.next();
  EXPECT_EQ(tips.counter(), "3-1");
  tips.previous();
  EXPECT_EQ(tips.counter(), "3-3");
  EXPECT_EQ(tips.currentText(), QStringLiteral("第三条"));
}

// With no tips the position is not held to the count: setCurrent(1) stays at 1, next leaves it
// there and previous goes down to 0.
TEST(Tips, MissingFileCountsZero) {
  TipsCollection tips;
  EXPECT_FALSE(tips.load(QString()));
  EXPECT_FALSE(tips.load("/nonexistent/Newuser.TXT"));
  tips.setCurrent(1);
  EXPECT_EQ(tips.counter(), "0-1");
  tips.next();
  EXPECT_EQ(tips.counter(), "0-1");
  tips.previous();
  EXPECT_EQ(tips.counter(), "0-0");
}
