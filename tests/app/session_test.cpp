#include <gtest/gtest.h>

#include <stdexcept>

#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/FilterFixture.h"
#include "engine/filter/StoredTable.h"
#include "store/Database.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {

TEST(Session, PositionMeansFollowTheSpecialNumberRule) {
  Session s;
  s.setPoolSize(22);
  const double plain[] = {0, 2.2, 6.6, 11, 15.4, 19.8};
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.dblPosMean()[k], plain[k], 1e-9);
  s.setPoolSize(25);
  s.setSpecialNumber(true);
  const double special[] = {0, 3.125, 9.375, 15.625, 21.875, 12.5};
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.dblPosMean()[k], special[k], 1e-9);
}

}  // namespace

// The profile's files are replaced (at its opening) only once nothing unwritten is left: a document
// whose steps cannot be written stops the replacement in every build, and keeps its steps.
TEST(Session, TheFilesAreNeverReplacedOverStepsThatCannotBeWritten) {
  test::TriggersAllowed triggers;  // the write is refused through one
  test::TestEnv env;
  const QString path = env.root() + "/filnum.mdb";
  {
    auto db = Database::create(path);
    templates::createFilnumSchema(*db);
    filter::CombinationTable rows = test::smallTable({{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}});
    filter::writeNewTable(*db, rows);
    db->exec("CREATE TRIGGER refuse BEFORE UPDATE ON zuhe BEGIN SELECT RAISE(ABORT, 'no'); END");
  }
  Session session;
  (void)session.setDbFilnum(Database::open(path));
  filter::FilterDocument* doc = session.workspace()->open("zuhe");
  ASSERT_TRUE(doc);
  doc->toggle(1);
  EXPECT_THROW(session.setDatabases(nullptr, nullptr, Database::open(path)), std::logic_error);
  ASSERT_EQ(session.workspace()->document("zuhe"), doc);
  EXPECT_TRUE(doc->pending());
  EXPECT_EQ(doc->table().unslt[1], 1);
}
