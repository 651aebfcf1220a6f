/*
 * Template databases are created with their tables when absent, left alone when present, and given
 * the columns an older table lacks. ensureTemplates puts the files into the data directory of the
 * TestEnv, which must exist first, and Database then opens them to look at tables, columns and
 * rows.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "app/ProfileTemplates.h"
#include "store/Database.h"
#include "store/Schemas.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {

TEST(Templates, AreWrittenOnceWithTheirTablesAndNeverReplaced) {
  test::TestEnv env;
  templates::ensureTemplates();
  const QString dir = env.dataDir();
  for (const QString& name : {templates::kHistory, templates::kFilnum, templates::kNumsave, templates::kGailv})
    EXPECT_TRUE(QFile::exists(dir + "/" + name)) << name.toStdString();

  auto hist = Database::open(dir + "/" + templates::kHistory);
  ASSERT_TRUE(hist);
  for (const char* t : {"fig", "Ylqs", "Gailv", "Gailvtmp"}) EXPECT_TRUE(hist->tableExists(t)) << t;
  EXPECT_TRUE(hist->hasColumn("FIG", "lcz5"));  // names compare without case
  EXPECT_EQ(hist->columns("fig").size(), 7 + 32);
  {
    // The table is not created empty: it comes with 30 rows, numbered up to 30.
    auto gailv = hist->prepare("SELECT count(*), min(Number), max(Number) FROM Gailv");
    ASSERT_TRUE(gailv.executeStep());
    EXPECT_EQ(gailv.getColumn(0).getInt(), 30);
    EXPECT_EQ(gailv.getColumn(2).getInt(), 30);
  }

  auto filnum = Database::open(dir + "/" + templates::kFilnum);
  for (const char* t : {"Canshu", "moban", "Xhmb"}) EXPECT_TRUE(filnum->tableExists(t)) << t;
  for (const char* c : {"Name", "opt36", "sh_1", "Tws_2", "lhg", "Zdqj", "ZdqjNum_2", "RCperct", "RCcount"})
    EXPECT_TRUE(filnum->hasColumn("Canshu", c)) << c;
  for (const char* c : {"intCmdnb", "chk26", "ljh", "baoliu", "sknum", "skzu", "sk9", "1to10_1", "qj3"})
    EXPECT_TRUE(filnum->hasColumn("moban", c)) << c;
  // The last argument sets how many number columns the table gets, so 6 must bring fig6.
  recreateCombinationTable(*filnum, "zuhef", 6);
  EXPECT_TRUE(filnum->hasColumn("zuhef", "fig6"));
  EXPECT_FALSE(filnum->hasColumn("zuhef", "Errnum"));
  auto save = Database::open(dir + "/" + templates::kNumsave);
  EXPECT_TRUE(save->tableExists("SAVE"));
  EXPECT_TRUE(save->tableExists("savedan"));

  // A template that exists is left as it is.
  hist->exec("INSERT INTO fig (Idx, fig0) VALUES (1, 2002001)");
  // Closed before the second call, so the row counted afterwards is read from the file through a
  // new connection.
  hist.reset();
  templates::ensureTemplates();
  auto again = Database::open(dir + "/" + templates::kHistory);
  auto q = again->prepare("SELECT count(*) FROM fig");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 1);
}

// An older file is completed in place. Creating the table anew would also give it nmb, but the row
// (1, 2) would be lost.
TEST(Templates, UpgradeAddsMissingColumnsWithoutLosingRows) {
  test::TestEnv env;
  auto db = Database::create(env.root() + "/old.mdb");
  db->exec("CREATE TABLE Xhmb (Idx INTEGER, cmd INTEGER)");
  db->exec("INSERT INTO Xhmb VALUES (1, 2)");
  templates::createFilnumSchema(*db);
  EXPECT_TRUE(db->hasColumn("Xhmb", "nmb"));
  EXPECT_TRUE(db->tableExists("Canshu"));
  auto q = db->prepare("SELECT cmd FROM Xhmb WHERE Idx = 1");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 2);
}
}  // namespace
