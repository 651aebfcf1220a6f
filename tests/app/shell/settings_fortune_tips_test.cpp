/*
 * Checks the fortune calculation, game settings, tips, stored settings and links against fixed
 * expected values. The settings tests work in both directions: typed values go in through
 * AppSettings, Session or game and come out of SettingsStore as raw text, or raw text goes in and
 * comes out typed, which pins the stored form itself. Tests that touch the store build a TestEnv
 * before their first read or write. Failure messages take a longer path: a store call fails, the
 * handlers set up by tellFailedSettingsWrites hold the message back, processEvents lets it out and
 * a ScriptedPrompter records it, so the prompter has to exist by then.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "store/GbkText.h"
#include "app/AppSettings.h"
#include "app/Links.h"
#include "app/Session.h"
#include "app/selection/Stability.h"
#include "store/SettingsStore.h"
#include "engine/shell/Fortune.h"
#include "app/shell/GameSettings.h"
#include "engine/shell/Tips.h"
#include "support/RenameSnapshots.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {
// Both dates are ISO texts, and the result is positive when day lies after birth. Qt returns 0
// from daysTo if either date is invalid, so a mistyped text looks like the birthday itself; the
// caller therefore asserts the count before using it.
int daysBetween(const char* birth, const char* day) {
  return int(QDate::fromString(birth, Qt::ISODate).daysTo(QDate::fromString(day, Qt::ISODate)));
}
}  // namespace

TEST(Fortune, WorkedValuesOfTheTenThousandthDay) {
  const int days = daysBetween("1970-01-01", "1997-05-19");
  ASSERT_EQ(days, 10000);
  const auto w1 = fortuneWeights(1);
  const FortuneCurves impulsive = computeFortune(days, w1[0], w1[1], w1[2]);
  // The three curve values agree with 50 - 50*sin(2*pi*r/n), where r is the remainder of the days
  // by the period n. 10000 leaves 4 by 28, 18 by 23 and 1 by 33, which gives 10.908, 98.954 and
  // 40.537. The 28-day curve is compared as a whole number, hence 11, while the other two keep
  // their fractions.
  EXPECT_EQ(impulsive.cycle28[0], 11);
  EXPECT_NEAR(impulsive.cycle23[0], 98.954, 0.0005);
  EXPECT_NEAR(impulsive.cycle33[0], 40.537, 0.0005);
  EXPECT_NEAR(impulsive.fortune[0], 249.446, 0.0005);
  // The score runs against the fortune value: (400 - 249.446) * 1000 = 150554. The class word fits
  // the same 150.554, which lies between 80 and 160.
  EXPECT_EQ(impulsive.score, 150554);
  EXPECT_EQ(impulsive.classWord, QStringLiteral("较低"));

  const auto w4 = fortuneWeights(4);
  // Same day with the weights of another type: only the weighting differs, yet the score moves
  // from 150554 to 199344 and crosses the 160 boundary into the next class.
  const FortuneCurves ordinary = computeFortune(days, w4[0], w4[1], w4[2]);
  EXPECT_EQ(ordinary.score, 199344);
  EXPECT_EQ(ordinary.classWord, QStringLiteral("一般"));
}

TEST(Fortune, BirthdayItselfGivesTheMiddleForEveryType) {
  // At day 0 each curve stands at its middle, 50, so differing weights must still lead to one
  // score. 200000 corresponds to a fortune of 200, half of the 400 scale.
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

TEST(Fortune, UnknownTypeWeighsNothing) {
  // No type 7 is known, so its weights must cancel the curves whatever the day. A fortune of 0
  // then gives the top score, (400 - 0) * 1000 = 400000, and with it the top class.
  const auto w = fortuneWeights(7);
  const FortuneCurves c = computeFortune(1234, w[0], w[1], w[2]);
  EXPECT_EQ(c.score, 400000);
  EXPECT_EQ(c.classWord, QStringLiteral("千载难逢"));
  for (float f : c.fortune) EXPECT_EQ(f, 0.0f);
}

TEST(Fortune, ClassBoundariesBelongToTheHigherClass) {
  // Each boundary is tested from both sides where it matters: 79.99 is still the lowest class and
  // 80 is already the next. The steps are 80 wide up to 400. A negative value matches none of the
  // ranges and gets the same word as 400 and above.
  const std::pair<float, const char*> cases[] = {{0, "很低"},   {79.99f, "很低"}, {80, "较低"},   {160, "一般"},
                                                 {240, "较高"}, {320, "很好"},    {399.9f, "很好"}, {400, "千载难逢"},
                                                 {-1, "千载难逢"}};
  for (const auto& [v, word] : cases) EXPECT_EQ(fortuneClass(v), QString::fromUtf8(word)) << v;
}

TEST(GameSettings, PoolSizeAndSpecialNumberRoundTrip) {
  test::TestEnv env;
  AppSettings settings;
  Session s;
  s.setUser(QStringLiteral("测试A"));
  // Setting the size through game updates the session and the stored text together. The means are
  // indexed from 1 and split the pool into five equal parts, each mean in the middle of its part:
  // 20 * (2k - 1) / 10 gives 2 for k = 1 and 18 for k = 5.
  game::setPoolSize(settings, s, 20);
  EXPECT_EQ(s.intBitnum(), 20);
  EXPECT_EQ(SettingsStore::get(s.profileApp(), "Initial", "Bitnum"), "20");
  EXPECT_DOUBLE_EQ(s.dblPosMean()[1], 2.0);
  EXPECT_DOUBLE_EQ(s.dblPosMean()[5], 18.0);

  game::setPoolSize(settings, s, 28);
  const double plain[] = {2.8, 8.4, 14, 19.6, 25.2};
  // With the special number on, only the first four positions share the pool, 28 * (2k - 1) / 8 =
  // 3.5, 10.5, 17.5, 24.5. The fifth is the special number, drawn from the whole pool, so its mean
  // is 28 / 2 = 14 and the list no longer ascends.
  const double special[] = {3.5, 10.5, 17.5, 24.5, 14};
  game::toggleSpecialNumber(settings, s);
  EXPECT_EQ(SettingsStore::get(s.profileApp(), "EspeSL", "Exist"), "True");
  EXPECT_TRUE(settings.specialNumber(s.strUser()));
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.dblPosMean()[k], special[k - 1], 1e-12);
  // The second toggle has to bring back the plain means as well as the stored "False"; a session
  // that kept the special means would fail here.
  game::toggleSpecialNumber(settings, s);
  EXPECT_EQ(SettingsStore::get(s.profileApp(), "EspeSL", "Exist"), "False");
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.dblPosMean()[k], plain[k - 1], 1e-12);

  // Here the session setters are called directly, without game or the store, to show that the
  // means follow from the session's own size and flag: 22 / 8 = 2.75 for the first and 22 / 2 = 11
  // for the special number.
  s.setPoolSize(22);
  s.setSpecialNumber(true);
  const double special22[] = {2.75, 8.25, 13.75, 19.25, 11};
  for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(s.dblPosMean()[k], special22[k - 1]);
}

TEST(GameSettings, PrintSettingAnswers) {
  // Halves round to the even neighbour, so 3.5 gives 4 but 2.5 gives 2. The range is checked after
  // rounding: 0.4 becomes 0 and is refused just as "0" is. Blanks around the number are accepted,
  // while empty text, words, negatives and 40000 give no value.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"7", 7}, {" 3 ", 3}, {"3.5", 4}, {"2.5", 2}, {"1", 1}, {"", std::nullopt}, {"abc", std::nullopt},
      {"0", std::nullopt}, {"-4", std::nullopt}, {"0.4", std::nullopt}, {"40000", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(game::parsePrintSetting(text), expected) << text;
}

TEST(GameSettings, StoredValuesFallBackWhenUnusable) {
  test::TestEnv env;
  const AppSettings settings;
  Session s;
  s.setUser("p");
  // Nothing is stored yet, so these are the defaults: 5 per page, 30000 for the stability and no
  // special number.
  EXPECT_EQ(settings.printPerPage(s.strUser()), 5);
  EXPECT_EQ(stability::read(settings, s.strUser()), 30000);
  EXPECT_FALSE(settings.specialNumber(s.strUser()));
  // Neither text is usable: "fast" is no number, and 0 per page is a number out of range. Both
  // must read as if nothing were stored. The settings object was created before these writes, so
  // it has to look at the store on each read rather than keep what it found at the start.
  SettingsStore::set(s.profileApp(), "Initial", "Wd", "fast");
  SettingsStore::set(s.profileApp(), "setup", "dayin", "0");
  EXPECT_EQ(stability::read(settings, s.strUser()), 30000);
  EXPECT_EQ(settings.printPerPage(s.strUser()), 5);
  SettingsStore::set(s.profileApp(), "Initial", "Wd", "8000");
  EXPECT_EQ(stability::read(settings, s.strUser()), 8000);
  EXPECT_EQ(stability::stopCountFor(8000), 8000);
  EXPECT_EQ(stability::stopCountFor(30000), 30000);
  EXPECT_EQ(stability::stopCountFor(50), 50);
  // Item numbers are positions in a list that is not sorted by value: item 0 is 8000, item 8 is
  // 30000 and item 12 is 6000. Reordering the list would change what an item number means.
  EXPECT_EQ(stability::itemOfValue(8000), 0);
  EXPECT_EQ(stability::itemOfValue(30000), 8);
  EXPECT_EQ(stability::valueOfItem(12), 6000);
}

TEST(Tips, CountsAndWrapsAround) {
  test::TestEnv env;
  const QString path = env.root() + "/Newuser.TXT";
  // The middle line is left empty on purpose, to show that blank lines are counted and not
  // dropped.
  ASSERT_TRUE(writeGbkLines(path, {QStringLiteral("第一条"), QString(), QStringLiteral("第三条")}));
  TipsCollection tips;
  ASSERT_TRUE(tips.load(path));
  // Positions count from 1, and the counter reads total-current. The steps below go 1, 2, 3, then
  // past the end back to 1, and one step back from 1 lands on 3.
  tips.setCurrent(1);
  EXPECT_EQ(tips.counter(), "3-1");
  EXPECT_EQ(tips.currentText(), QStringLiteral("第一条"));
  tips.next();
  EXPECT_EQ(tips.counter(), "3-2");
  EXPECT_EQ(tips.currentText(), QString());  // an empty line is a tip of its own
  tips.next();
  tips.next();
  EXPECT_EQ(tips.counter(), "3-1");
  tips.previous();
  EXPECT_EQ(tips.counter(), "3-3");
  EXPECT_EQ(tips.currentText(), QStringLiteral("第三条"));
}

TEST(Tips, MissingFileCountsZero) {
  TipsCollection tips;
  // An empty path and a missing file are both reported as false, and the collection stays usable
  // with a total of 0.
  EXPECT_FALSE(tips.load(QString()));
  EXPECT_FALSE(tips.load("/nonexistent/Newuser.TXT"));
  tips.setCurrent(1);
  EXPECT_EQ(tips.counter(), "0-1");
  // The wrapping rules still hold with a total of 0: going forward passes the end and returns to
  // 1, going back passes the start and lands on the total, which is 0.
  tips.next();
  EXPECT_EQ(tips.counter(), "0-1");
  tips.previous();
  EXPECT_EQ(tips.counter(), "0-0");
}

// Every typed setting is stored under the application, section and key, and in the text, that
// settings files written before hold; texts such files hold read back as the typed values.
// A settings file that cannot be written (here a folder stands in its place, which stops the
// superuser too) is told once per file, naming it, when the window's thread is free again.
TEST(AppSettings, AFailedWriteIsToldOncePerFileNamingIt) {
  test::TestEnv env;
  tellFailedSettingsWrites();
  const QString profiles = SettingsStore::fileFor(shell::kProfileApp);
  const QString fortune = SettingsStore::fileFor(shell::kFortuneApp);
  // The folders have to stand there before the first write, as a file already created under that
  // path would make mkpath fail.
  ASSERT_TRUE(QDir().mkpath(profiles));
  ASSERT_TRUE(QDir().mkpath(fortune));
  test::ScriptedPrompter prompts;
  prompts.expectMessage(profiles).expectMessage(fortune);
  // Three different ways of writing fail on the same file, yet they add up to one message. The
  // fortune file fails once and adds the second, so the count expected below is 2.
  SettingsStore::set(shell::kProfileApp, "Option", "Usernum", "2");
  EXPECT_FALSE(SettingsStore::setMany(shell::kProfileApp, {{"Option", "Usernum", "3"}}));
  SettingsStore::removeSection(shell::kProfileApp, "Option");
  SettingsStore::set(shell::kFortuneApp, "Birth", "Day", "1990-01-01");
  SettingsStore::set(QStringLiteral("Vantro甲"), "Initial", "Bitnum", "22");  // this one is written
  // Messages wait for the event loop, so without this call the prompter would have seen nothing
  // yet.
  QCoreApplication::processEvents();
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_EQ(prompts.shown().size(), 2);
  EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("设置无法保存"))) << prompts.shown()[0].toStdString();
  // Another failure on a file already told about stays silent even after its message was shown and
  // answered, not just while it was waiting.
  SettingsStore::set(shell::kProfileApp, "Option", "Usernum", "4");
  QCoreApplication::processEvents();
  EXPECT_EQ(prompts.shown().size(), 2);
  EXPECT_EQ(SettingsStore::get(QStringLiteral("Vantro甲"), "Initial", "Bitnum"), "22");

  // A hand-edited file with a line Qt cannot read (an unclosed section) is written all the same:
  // nothing is told, and a write of several values says it saved.
  // (Qt writes the line back mended, so the file is edited again before each write.)
  const QString edited = QStringLiteral("Vantro乙");
  // An ASSERT inside this lambda leaves only the lambda, not the test. The file is closed when f
  // goes out of scope, so the text is on disk before the store opens it.
  const auto handEdit = [&] {
    QFile f(SettingsStore::fileFor(edited));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Initial]\nBitnum=22\n[broken\nx=1\n");
  };
  handEdit();
  EXPECT_TRUE(SettingsStore::setMany(edited, {{"Initial", "Espesl", "True"}}));
  handEdit();
  // The second edit put 22 back, so reading 25 afterwards proves that this write reached the file.
  SettingsStore::set(edited, "Initial", "Bitnum", "25");
  QCoreApplication::processEvents();
  EXPECT_EQ(prompts.shown().size(), 2);
  EXPECT_EQ(SettingsStore::get(edited, "Initial", "Bitnum"), "25");

  // A settings file that is a link to a file outside the settings folder is written through, and
  // its target keeps the mode it had; a file of the folder itself is kept for its owner alone.
  const QString outside = env.root() + "/shared-settings.ini";
  {
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Initial]\nBitnum=22\n");
  }
  const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther;
  // The mode is set only after the block above has closed the file, and before the store writes
  // through the link, so any change seen later comes from that write.
  ASSERT_TRUE(QFile::setPermissions(outside, shared));
  const QString linked = QStringLiteral("Vantro丙");
  ASSERT_TRUE(QFile::link(outside, SettingsStore::fileFor(linked)));
  SettingsStore::set(linked, "Initial", "Bitnum", "26");
  EXPECT_EQ(SettingsStore::get(linked, "Initial", "Bitnum"), "26");
  // Only the group and other bits are compared. Qt also reports bits for the owner and for the
  // current user, which this check leaves aside. In octal, 0644 masked by 0077 leaves 0044 for the
  // outside file, and the folder's own file must leave 0.
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFile::permissions(outside) & others, shared & others);
  EXPECT_EQ(QFile::permissions(SettingsStore::fileFor(edited)) & others, QFileDevice::Permissions());
  QCoreApplication::processEvents();
  EXPECT_EQ(prompts.shown().size(), 2);
  // The handlers are not tied to an object of this test and would outlive it, together with the
  // prompter they reach, so empty ones are put in their place.
  SettingsStore::onWriteFailure({});
  SettingsStore::onReadFailure({});
}

// A settings file that cannot be read (here a folder stands in its place) was taken as no settings
// without a word: the player is told once per file, by what stands there, that the defaults are
// used, when the window's thread is free again.
TEST(AppSettings, AFailedReadIsToldOncePerFileAsTheDefaultsAreUsed) {
  test::TestEnv env;
  tellFailedSettingsWrites();
  const QString profiles = SettingsStore::fileFor(shell::kProfileApp);
  ASSERT_TRUE(QDir().mkpath(profiles));
  test::ScriptedPrompter prompts;
  prompts.expectMessage(QDir::toNativeSeparators(profiles));
  // Each read gives back what a missing setting would: the caller's own default, or an empty list
  // of sections. The three failures together lead to a single message.
  EXPECT_EQ(SettingsStore::get(shell::kProfileApp, "Option", "Usernum", "1"), "1");
  EXPECT_EQ(SettingsStore::sections(shell::kProfileApp), QStringList());
  EXPECT_EQ(SettingsStore::get(shell::kProfileApp, "User1", "Name", "none"), "none");
  QCoreApplication::processEvents();
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  // An assertion rather than an expectation, since the lines below index the first entry. An entry
  // holds the title and the text with a bar between them, which is why the title is matched with
  // its bar.
  ASSERT_EQ(prompts.shown().size(), 1);
  EXPECT_TRUE(prompts.shown()[0].startsWith(QStringLiteral("设置无法读取|"))) << prompts.shown()[0].toStdString();
  EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("文件夹"))) << prompts.shown()[0].toStdString();
  EXPECT_TRUE(prompts.shown()[0].contains(QStringLiteral("默认设置"))) << prompts.shown()[0].toStdString();
  SettingsStore::onWriteFailure({});
  SettingsStore::onReadFailure({});
}

// Keys that belong together are stored in one write: a program killed after any rename onto the
// file leaves all of them old or all new (the download's game without its place in the list, a
// birthday of one buyer on another's type, a recorded name with another's password).
TEST(AppSettings, KeysThatBelongTogetherAreWrittenAtOnce) {
  const QString profile = QStringLiteral("甲");
  AppSettings settings;
  // One pair of keys under test: write stores the old pair for false and the new pair for true,
  // and read returns both halves as a list, so a mixture equals neither state.
  struct Case {
    const char* name;
    QString app;
    std::function<void(bool after)> write;
    std::function<QStringList()> read;
  } cases[] = {
      {"download_game", profileSettingsApp(profile),
       [&](bool after) { settings.setDownloadGame(profile, after ? AppSettings::DownloadGame{"新游戏", 7} : AppSettings::DownloadGame{"旧游戏", 3}); },
       [&] {
         const AppSettings::DownloadGame g = settings.downloadGame(profile);
         return QStringList{g.name, QString::number(g.index)};
       }},
      {"fortune", shell::kFortuneApp,
       [&](bool after) { settings.setFortune(after ? AppSettings::Fortune{5, {1990, 3, 4}} : AppSettings::Fortune{2, {1980, 1, 2}}); },
       [&] {
         const AppSettings::Fortune f = settings.fortune();
         return QStringList{QString::number(f.buyerType), f.birth.toString(Qt::ISODate)};
       }},
      {"recorded_user_name", shell::kUserNameApp,
       [&](bool after) { settings.recordUserName("Username2", after ? "庚" : "乙", after ? "hash:庚" : "hash:乙"); },
       [&] {
         // Read straight from the store, because the password is needed next to the name to notice
         // one user's name beside another's password.
         return QStringList{SettingsStore::get(shell::kUserNameApp, "Username2", "Name"),
                            SettingsStore::get(shell::kUserNameApp, "Username2", "Password")};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    // The old pair is stored before the renames are watched, so the snapshots hold only what the
    // second write left behind.
    c.write(false);
    const QStringList before = c.read();
    const QString file = SettingsStore::fileFor(c.app);
    QList<QByteArray> left;
    {
      // The watch covers just the one write, and the snapshots are copied out before the block
      // ends it.
      const test::RenameSnapshots renames(file);
      c.write(true);
      left = renames.taken();
    }
    const QStringList after = c.read();
    // If both states read the same, the comparison below could not tell a mixture from a whole
    // pair.
    ASSERT_NE(before, after);
    EXPECT_EQ(left.size(), 1);
    // Each snapshot is put back as the file a killed program would leave, then read normally. For
    // the download game, 旧游戏 with 3 or 新游戏 with 7 passes; 新游戏 with 3 would fail.
    for (const QByteArray& bytes : left) {
      test::RenameSnapshots::putBack(file, bytes);
      const QStringList back = c.read();
      EXPECT_TRUE(back == before || back == after) << back.join(',').toStdString();
    }
  }
}

TEST(AppSettings, TypedValuesKeepTheirStoredKeysAndTexts) {
  test::TestEnv env;
  AppSettings settings;
  const QString p = QStringLiteral("甲");
  const QString app = QStringLiteral("Vantro甲");
  settings.setPoolSize(p, 22);
  settings.setSpecialNumber(p, true);
  settings.setPrintPerPage(p, 7);
  settings.setStability(p, 8000);
  settings.setDownloadGame(p, {QStringLiteral("楚天风采22选5"), 3});
  // The flag picks the family of sections: true goes to "prizep" plus the level, false to "prize"
  // plus the level. Level 3 with count 4 is thus found as "4" in section prizep3.
  settings.setPrizeCount(p, true, 3, 4);
  // No rank is stored as empty text rather than by leaving the key out, and it reads back as an
  // empty rank.
  settings.setPrizeRank(p, 2, prize::kNoRank);
  // The amounts are listed from level 1, so "100" goes to prize1 and "0" to prize4, and level 2
  // later reads back 20.
  EXPECT_TRUE(settings.setPrizeAmounts(p, false, {"100", "20", "3", "0"}).isEmpty());
  settings.setDownloadHost(QStringLiteral("http://host.example"));
  settings.setFortune({2, QDate(1980, 2, 3)});
  settings.recordUserName(QStringLiteral("Username2"), QStringLiteral("乙"), QStringLiteral("pw"));
  struct Stored {
    QString app, section, key, text;
  };
  for (const Stored& s : std::vector<Stored>{{app, "Initial", "Bitnum", "22"},
                                             {app, "EspeSL", "Exist", "True"},
                                             {app, "setup", "dayin", "7"},
                                             {app, "Initial", "Wd", "8000"},
                                             {app, "Initial", "SelectHst", QStringLiteral("楚天风采22选5")},
                                             {app, "Initial", "Selectint", "3"},
                                             {app, "prizep3", "0", "4"},
                                             {app, "Prizerank", "2", ""},
                                             {app, "prize1", "Money", "100"},
                                             {app, "prize4", "Money", "0"},
                                             {"TRNZ", "Service", "HistoryHost", "http://host.example"},
                                             {"KVOR", "date", "Birth", "1980-02-03"},
                                             {"KVOR", "Select", "Option", "2"},
                                             {"VOSKAR", "Username2", "Name", QStringLiteral("乙")},
                                             {"VOSKAR", "Username2", "Password", "pw"}})
    EXPECT_EQ(SettingsStore::get(s.app, s.section, s.key, "<none>"), s.text) << s.section.toStdString() << "/" << s.key.toStdString();

  EXPECT_EQ(settings.poolSize(p), 22);
  EXPECT_TRUE(settings.specialNumber(p));
  EXPECT_EQ(settings.printPerPage(p), 7);
  EXPECT_EQ(settings.stability(p), 8000);
  EXPECT_EQ(settings.downloadGame(p).name, QStringLiteral("楚天风采22选5"));
  EXPECT_EQ(settings.downloadGame(p).index, 3);
  EXPECT_EQ(settings.prizeRules(p, true).level(3).matched, 4);
  EXPECT_EQ(settings.prizeRules(p, true).level(2).rank, QString());
  EXPECT_EQ(settings.prizeRules(p, false).level(2).amount, 20);
  EXPECT_EQ(settings.downloadHost(), QStringLiteral("http://host.example"));
  EXPECT_EQ(settings.fortune().buyerType, 2);
  EXPECT_EQ(settings.fortune().birth, QDate(1980, 2, 3));
  EXPECT_EQ(settings.recordedUserNames(), QStringList{QStringLiteral("乙")});

  // Texts older files hold, and texts that are no value of the setting.
  SettingsStore::set(app, "EspeSL", "Exist", "-1");
  SettingsStore::set(app, "Initial", "Bitnum", "40");
  SettingsStore::set("KVOR", "date", "Birth", "80-2-3");
  SettingsStore::set("Velmora", "Links", "strSiteUrl", " http://site.example// ");
  EXPECT_TRUE(settings.specialNumber(p));
  EXPECT_EQ(settings.poolSize(p), 30);
  EXPECT_EQ(settings.fortune().birth, QDate(1980, 2, 3));
  EXPECT_EQ(settings.links().siteUrl, QStringLiteral("http://site.example"));
  // Texts that cannot be read give the birthday 1970-01-01 and buyer type 4. The stability comes
  // back without a value instead; the 30000 used in its place is supplied by stability::read.
  SettingsStore::set("KVOR", "date", "Birth", "someday");
  SettingsStore::set("KVOR", "Select", "Option", "x");
  SettingsStore::set(app, "Initial", "Wd", "fast");
  EXPECT_EQ(settings.fortune().birth, QDate(1970, 1, 1));
  EXPECT_EQ(settings.fortune().buyerType, 4);
  EXPECT_FALSE(settings.stability(p));
  // Writing replaces the older "-1" with the current wording, so old texts are accepted on reading
  // but not written again.
  settings.setSpecialNumber(p, false);
  EXPECT_EQ(SettingsStore::get(app, "EspeSL", "Exist"), "False");
}

// Addresses from the settings file open only as web pages: "file:///etc/passwd" used to reach the
// desktop's opener. The mail address opens only as a plain address.
TEST(Links, OnlyWebAddressesAndPlainMailAddressesOpen) {
  const std::pair<const char*, const char*> web[] = {
      {"https://example.cn", "https://example.cn"},
      {"http://example.cn:8080/a/b.html", "http://example.cn:8080/a/b.html"},
      {"www.example.cn", "http://www.example.cn"},
      {"file:///etc/passwd", ""},
      {"/etc/passwd", ""},
      {"FILE:/etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"smb://host/share", ""},
      {"ftp://example.cn/x", ""},
      {"http://", ""},
      {"", ""}};
  for (const auto& [address, opened] : web) EXPECT_EQ(webLink(address).toString(), QString::fromUtf8(opened)) << address;
  // In a mailto link, what follows a question mark is read as further fields of the message, so an
  // address containing "?" or "&" is refused whole rather than trimmed.
  const std::pair<const char*, const char*> mail[] = {{"service@example.cn", "mailto:service@example.cn"},
                                                      {"a@b.cn?attach=/etc/passwd", ""},
                                                      {"a@b.cn&body=x", ""},
                                                      {"file:///etc/passwd", ""},
                                                      {"", ""}};
  for (const auto& [address, opened] : mail) EXPECT_EQ(mailLink(address).toString(), QString::fromUtf8(opened)) << address;
}
