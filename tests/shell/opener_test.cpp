/*
 * Runs openProfileDatabases against real files in a test folder and checks both the Session it
 * fills and the files it leaves behind. Apart from the fresh profile, each test first calls
 * ensureTemplates and prepareProfileFolder, then removes, overwrites or seeds a file, and then
 * names the user on a Session and opens. Rows are seeded through handles confined to an inner
 * block, ahead of the opening under test. TestEnv is declared ahead of the Session, so it is
 * destroyed after it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/Database.h"
#include "common/Paths.h"
#include "common/Schemas.h"
#include "common/Session.h"
#include "shell/ProfileOpener.h"
#include "shell/ProfileStore.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {
// A file that cannot be opened gives an empty array, the same as an empty file, so a comparison
// against known text also proves that the file exists.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Opening with WriteOnly truncates, so nothing of a previous database stays behind the new bytes.
// The ASSERT leaves just this helper, which is why it returns void; the calling test would carry
// on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
}  // namespace

TEST(ProfileOpener, FreshProfileGetsItsFolderAndDatabases) {
  test::TestEnv env;
  Session s;
  s.setUser(QStringLiteral("新用户1"));
  s.setPoolSize(28);
  QString error;
  ASSERT_TRUE(openProfileDatabases(s, &error)) << error.toStdString();
  const QString folder = profileDir(s.strUser());
  for (const char* f : {"新用户1.mdb", "filnum.mdb", "numsave.mdb"})
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + QString::fromUtf8(f))) << f;
  EXPECT_TRUE(s.dbUser() && s.dbSave() && s.dbFilnum());
  EXPECT_EQ(s.strUserDb(), folder + "/新用户1.mdb");
  EXPECT_TRUE(s.fig().blnFigLoaded);
  // The omission counts are indexed by the number itself from 1, and all 30 entries must be zero
  // even though the pool here is 28.
  for (int n = 1; n <= 30; ++n) EXPECT_EQ(s.fig().intYlqs[n], 0);
  // The middle of five positions in a pool of 28 lies at 28 * 5 / 10 = 14.
  EXPECT_DOUBLE_EQ(s.dblPosMean()[3], 14.0);
}

TEST(ProfileOpener, MissingFileIsCopiedAndTheOthersKeepTheirRows) {
  test::TestEnv env;
  templates::ensureTemplates();
  ASSERT_TRUE(prepareProfileFolder("P22"));
  const QString folder = profileDir("P22");
  {
    auto db = Database::open(folder + "/P22.mdb");
    ASSERT_TRUE(db);
    QString cols = "Qihao", vals = "2004001";
    // Builds one row with ylqs1 = 101 up to ylqs30 = 130, values that cannot be mistaken for the
    // zeros expected after opening.
    for (int n = 1; n <= 30; ++n) {
      cols += QStringLiteral(",ylqs%1").arg(n);
      vals += QStringLiteral(",%1").arg(n + 100);
    }
    db->exec("INSERT INTO Ylqs(" + cols + ") VALUES(" + vals + ")");
    // Number 7 gets a count of 14 and number 30 a frequency of 3.0, so the zeros checked below can
    // only come from a recalculation.
    db->exec("UPDATE Gailv SET Glnum = Number * 2, gailv = Number / 10.0");
    auto f = Database::open(folder + "/filnum.mdb");
    f->exec("INSERT INTO Xhmb(Idx, cmd, nmb) VALUES(1, 2, 3)");
  }
  ASSERT_TRUE(QFile::remove(folder + "/numsave.mdb"));
  // Taken after the seeding, so that it describes the file as the opener finds it.
  const QByteArray historyBefore = contents(folder + "/P22.mdb");

  Session s;
  s.setUser("P22");
  s.setPoolSize(22);
  QString error;
  ASSERT_TRUE(openProfileDatabases(s, &error)) << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(folder + "/numsave.mdb"));
  EXPECT_TRUE(s.dbSave()->tableExists("SaveDan"));
  {
    auto q = s.dbFilnum()->prepare("SELECT count(*) FROM Xhmb");
    ASSERT_TRUE(q.executeStep());
    // The seeded row is still there, so replacing numsave.mdb did not replace its neighbour too.
    EXPECT_EQ(q.getColumn(0).getInt(), 1);
  }
  // Omission counts and frequencies follow the stored draws (none here): a stray Ylqs row or stale
  // Gailv values cannot disagree with the history.
  EXPECT_EQ(s.fig().intYlqs[1], 0);
  EXPECT_EQ(s.fig().intYlqs[22], 0);
  EXPECT_EQ(s.fig().intGlnum[7], 0);
  EXPECT_DOUBLE_EQ(s.fig().dblGailv[30], 0.0);
  s.closeProfile();
  // Compares the sizes alone, after the profile is closed; the bytes themselves may differ.
  EXPECT_EQ(contents(folder + "/P22.mdb").size(), historyBefore.size());
}

// Two kinds of damage go through the same Session: text in place of a database, then a real
// database that has a fig table but no Ylqs. Both must fail without the file being repaired or
// rewritten.
TEST(ProfileOpener, DamagedOrIncompleteHistoryIsFatalAndLeftAlone) {
  test::TestEnv env;
  templates::ensureTemplates();
  ASSERT_TRUE(prepareProfileFolder("Bad"));
  const QString path = profileDir("Bad") + "/Bad.mdb";

  writeFile(path, "this is not a database at all, just text");
  Session s;
  s.setUser("Bad");
  QString error;
  EXPECT_FALSE(openProfileDatabases(s, &error));
  EXPECT_FALSE(s.dbUser());
  EXPECT_EQ(contents(path), QByteArray("this is not a database at all, just text"));

  // The text file has to go first so that the second case starts from a newly created database.
  ASSERT_TRUE(QFile::remove(path));
  {
    auto db = Database::create(path);
    db->exec("CREATE TABLE fig(Idx INTEGER)");
  }
  const QByteArray before = contents(path);
  EXPECT_FALSE(openProfileDatabases(s, &error));
  EXPECT_TRUE(error.contains("Ylqs")) << error.toStdString();
  EXPECT_EQ(contents(path), before);
}

TEST(ProfileOpener, OlderFileGainsMissingColumns) {
  test::TestEnv env;
  templates::ensureTemplates();
  ASSERT_TRUE(prepareProfileFolder("Old"));
  const QString folder = profileDir("Old");
  ASSERT_TRUE(QFile::remove(folder + "/numsave.mdb"));
  {
    auto db = Database::create(folder + "/numsave.mdb");
    // The three columns stand for an older layout; f30 must be added on opening.
    db->exec("CREATE TABLE SAVE(Idx INTEGER, Name TEXT, Bit INTEGER)");
    db->exec("CREATE TABLE SaveDan(Idx INTEGER, Name TEXT, Bit INTEGER)");
    db->exec("INSERT INTO SAVE(Idx, Name, Bit) VALUES(1, 'x', 0)");
  }
  Session s;
  s.setUser("Old");
  ASSERT_TRUE(openProfileDatabases(s));
  EXPECT_TRUE(s.dbSave()->hasColumn("SAVE", "f30"));
  {
    auto q = s.dbSave()->prepare("SELECT Name FROM SAVE");
    ASSERT_TRUE(q.executeStep());
    // The old row is still readable, so the table was extended in place and not created anew.
    EXPECT_EQ(q.getColumn(0).getString(), "x");
  }
  s.closeProfile();
}

TEST(ProfileOpener, UnreadableHistoryOpensEmptyAndSaysWhy) {
  test::TestEnv env;
  templates::ensureTemplates();
  ASSERT_TRUE(prepareProfileFolder("Bad"));
  const QString folder = profileDir("Bad");
  {
    auto db = Database::open(folder + "/Bad.mdb");
    // fig0 holds the issue and fig1 to fig5 the numbers; 99 lies far outside the pool of 22 set
    // below.
    db->exec("INSERT INTO fig(Idx, fig0, fig1, fig2, fig3, fig4, fig5) VALUES(1, 2002001, 1, 2, 3, 4, 99)");
  }
  Session s;
  s.setUser("Bad");
  s.setPoolSize(22);
  test::ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("历史号码无法读入"));
  // Unlike a missing table, a draw that cannot be read is not fatal: the opening succeeds, with a
  // message and an empty history.
  ASSERT_TRUE(openProfileDatabases(s));
  EXPECT_TRUE(prompts.allAnswered());
  EXPECT_EQ(s.fig().intFigCount, 0);
  EXPECT_FALSE(s.fig().blnFigLoaded);  // so no writer appends onto draws it cannot see
  s.closeProfile();
}
