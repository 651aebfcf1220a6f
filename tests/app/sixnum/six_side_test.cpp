/*
 * Checks the handling of groups of six numbers. The plain tests build groups from bankers and
 * drags, turn wheel rows into number lines, and compare cost, grid rows and printed lines with
 * values worked out by hand. The fixture tests write a five-row table to a database, load it back
 * as prize rows, count the hits of a draw and write the counts as columns. The last test compares
 * loaded rows with rows made straight from the table in memory.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "app/ProfileTemplates.h"
#include "domain/FigHistory.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/StoredTable.h"
#include "engine/generation/Combinations.h"
#include "engine/generation/SixRotation.h"
#include "engine/generation/Wheels.h"
#include "engine/prize/PrizeCheck.h"
#include "store/Database.h"
#include "store/Schemas.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {

// Lays the rows end to end in one flat byte array, which is cut up again by width. Each inner
// vector must therefore hold exactly six numbers, each from 0 to 255, or the rows after it shift.
TicketList groupsOf(const std::vector<std::vector<int>>& rows) {
  TicketList t;
  t.width = 6;
  for (const auto& r : rows)
    for (int n : r) t.numbers.push_back(static_cast<quint8>(n));
  return t;
}

QStringList numberedLines(int n) {
  QStringList lines;
  for (int i = 1; i <= n; ++i) lines << QStringLiteral(" L%1").arg(i);
  return lines;
}

std::vector<std::vector<int>> rowsOf(const TicketList& t) {
  std::vector<std::vector<int>> out;
  for (std::size_t r = 0; r < t.size(); ++r) out.emplace_back(t.row(r), t.row(r) + t.width);
  return out;
}

}  // namespace

// Banker-drag groups of six: every group holds the bankers in their places, whatever order they
// were chosen in; five bankers give one group per drag number, six give none.
TEST(SixNumberGroups, BankerDragGroups) {
  // Two bankers leave four places for five drags, so C(5, 4) = 5 groups. The first takes drags 1,
  // 5, 8 and 20, the last 5, 8, 20 and 22; 3 and 15 are sorted in among them.
  const Generated two = BuildDantuo(std::vector<int>{15, 3}, std::vector<int>{1, 5, 8, 20, 22}, 30, 6);
  ASSERT_TRUE(two.ok());
  const auto rows = rowsOf(two.tickets);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.front(), (std::vector<int>{1, 3, 5, 8, 15, 20}));
  EXPECT_EQ(rows.back(), (std::vector<int>{3, 5, 8, 15, 20, 22}));
  const Generated five = BuildDantuo(std::vector<int>{9, 2, 30, 14, 7}, std::vector<int>{1, 11, 25}, 30, 6);
  ASSERT_TRUE(five.ok());
  EXPECT_EQ(rowsOf(five.tickets), (std::vector<std::vector<int>>{
                                      {1, 2, 7, 9, 14, 30}, {2, 7, 9, 11, 14, 30}, {2, 7, 9, 14, 25, 30}}));
  const Generated none = BuildDantuo(std::vector<int>{1, 2, 3}, std::vector<int>{4, 5, 6, 7, 8, 9}, 30, 6);
  const Generated noBanker = listCombinations(std::vector<int>{4, 5, 6, 7, 8, 9, 10}, 30, 6);
  EXPECT_EQ(rowsOf(BuildDantuo(std::vector<int>{}, std::vector<int>{4, 5, 6, 7, 8, 9, 10}, 30, 6).tickets),
            rowsOf(noBanker.tickets));
  EXPECT_EQ(none.tickets.size(), 20u);  // C(6, 3)
  EXPECT_TRUE(BuildDantuo(std::vector<int>{1, 2, 3, 4, 5, 6}, std::vector<int>{7, 8}, 30, 6).tickets.empty());
}

// A group's line keeps the order of its wheel row; the list costs 12 a group and fills five to a row.
TEST(SixRotation, LinesCostAndGridRows) {
  const std::vector<int> chosen = {2, 9, 13, 17, 21, 28, 30};
  // A wheel row holds positions counted from 1 in the chosen numbers, not the numbers themselves.
  // In the second row 7 picks 30, 1 picks 02, 3 picks 13 and 2 picks 09, so its line is not in
  // ascending order.
  TicketList positions = groupsOf({{1, 2, 3, 4, 5, 6}, {7, 1, 3, 2, 4, 5}});
  const QStringList lines = rotationLines(mapWheelRows(positions, chosen, false));
  EXPECT_EQ(lines, QStringList({" 02 09 13 17 21 28", " 30 02 13 09 17 21"}));
  EXPECT_EQ(lines[0].size(), 18);

  EXPECT_EQ(rotationCost(30), QStringLiteral("360圆"));
  EXPECT_EQ(rotationCost(0), QStringLiteral("0圆"));
  // The row count is the line count divided by five, rounded up, but at least 1: 0 lines still
  // give one row, 15 give three and 16 give four.
  const std::pair<int, int> rows[] = {{0, 1}, {1, 1}, {5, 1}, {6, 2}, {12, 3}, {15, 3}, {16, 4}};
  for (auto [lineCount, gridRows] : rows) EXPECT_EQ(rotationGridRows(lineCount), gridRows) << lineCount;
}

// The direct printout: five entries a printed line, numbered to the digits of the count; empty
// entries complete the last line, and entries that complete none are not printed.
TEST(SixRotation, DirectPrintLines) {
  // Twelve entries need three lines of five, so 13 to 15 are printed as bare numbers. The count 12
  // has two digits, which makes the first number 01.
  const QStringList twelve = directPrintLines(numberedLines(12));
  ASSERT_EQ(twelve.size(), 3);
  EXPECT_EQ(twelve[0], "<01> L1  <02> L2  <03> L3  <04> L4  <05> L5  ");
  EXPECT_EQ(twelve[2], "<11> L11  <12> L12  <13>  <14>  <15>  ");

  const QStringList ten = directPrintLines(numberedLines(10));
  ASSERT_EQ(ten.size(), 2);
  EXPECT_TRUE(ten[1].startsWith("<06> L6  ")) << ten[1].toStdString();
  EXPECT_TRUE(ten[1].endsWith("<10> L10  ")) << ten[1].toStdString();

  const QStringList hundred = directPrintLines(numberedLines(100));
  ASSERT_EQ(hundred.size(), 20);
  EXPECT_TRUE(hundred[0].startsWith("<001> L1  <002>"));
  EXPECT_TRUE(hundred[19].endsWith("<100> L100  "));

  // No entries give no line at all, unlike the grid, which keeps one row for an empty list.
  EXPECT_TRUE(directPrintLines({}).isEmpty());
  EXPECT_EQ(directPrintLines(numberedLines(1)), QStringList({"<1> L1  <2>  <3>  <4>  <5>  "}));
}

// The six-number check of a small stored table, worked by hand.
class SixNumberPrizeCheck : public ::testing::Test {
 protected:
  // Declared before db, so db is destroyed first and the environment outlives the open database.
  test::TestEnv env;
  std::unique_ptr<Database> db;
  // idx 1..5; rows 3 and 5 filtered. Row 4 is stored out of order.
  const std::vector<std::vector<int>> groups = {
      {3, 7, 12, 21, 30, 1}, {17, 27, 13, 22, 1, 2}, {3, 7, 8, 9, 10, 11}, {30, 21, 12, 1, 2, 4}, {1, 2, 4, 5, 6, 8}};

  filter::CombinationTable t;
  // The flags and reasons have to be set before writeNewTable, because the tests read them back
  // from the stored table. Indexes count from 0 here: 2 and 4 are the rows with idx 3 and 5.
  void SetUp() override {
    templates::ensureTemplates();
    db = Database::open(env.dataDir() + "/" + templates::kFilnum);
    t = filter::CombinationTable::fromTickets(filter::tableName(filter::TableId::Zuhef), groupsOf(groups));
    t.unslt[2] = t.unslt[4] = 1;
    t.setReason(2, QStringLiteral("和值"));
    t.setReason(4, QStringLiteral("和值"));
    filter::writeNewTable(*db, t);
  }
  // Sorted by idx, so entry r belongs to groups[r]. The column name goes into the SQL text as it
  // is.
  std::vector<int> stored(const QString& column) {
    std::vector<int> out;
    Statement q = db->prepare("SELECT " + column + " FROM zuhef ORDER BY idx");
    while (q.executeStep()) out.push_back(q.getColumn(0).getInt());
    return out;
  }
};

TEST_F(SixNumberPrizeCheck, HitsOfEveryGroupNoLevelsTwelveAGroup) {
  const prize::PrizeRows rows = prize::loadPrizeRows(*db, filter::tableName(filter::TableId::Zuhef), prize::kSixNumberWidth);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(std::vector<int>(rows.numbers(3), rows.numbers(3) + 6), groups[3]);  // stored order kept

  // Draw 03 07 12 21 30: 7 is not 17 or 27; row 4 matches as a set.
  const prize::Draw plain{2024001, {3, 7, 12, 21, 30}};
  const prize::PrizeCheck check = prize::checkPrizes(rows, plain, prize::hitsOnlyRules(false));
  // Row 1 holds all five drawn numbers, row 3 holds 3 and 7, row 4 holds 30, 21 and 12. Filtered
  // rows get their hits counted too, as the 2 of row 3 shows.
  EXPECT_EQ(check.jiben, (std::vector<quint8>{5, 0, 2, 3, 0}));
  EXPECT_EQ(check.level, (std::vector<quint8>(5, 0)));
  EXPECT_EQ(check.bought, 3);
  EXPECT_EQ(check.filtered, 2);
  // Only the three bought rows cost money: 3 × 12 = 36.
  EXPECT_EQ(check.spent, 36);
  EXPECT_EQ(check.income, 0);
  // Positions from 0, most hits first: 5, 3 and 0 hits. Position 2 is filtered and left out,
  // although its 2 hits beat the 0 of position 1.
  EXPECT_EQ(prize::sortedByHits(rows, check, false, false), (std::vector<int>{0, 3, 1}));

  prize::writePrizeColumns(*db, rows, check, prize::hitsOnlyRules(false));
  EXPECT_EQ(stored("jiben"), (std::vector<int>{5, 0, 2, 3, 0}));
  const QStringList columns = db->columns(filter::tableName(filter::TableId::Zuhef));
  for (const char* absent : {"tebie", "jiang", "jing"}) EXPECT_FALSE(columns.contains(absent, Qt::CaseInsensitive)) << absent;
}

TEST_F(SixNumberPrizeCheck, SpecialNumberGameMatchesAsSets) {
  const prize::PrizeRows rows = prize::loadPrizeRows(*db, filter::tableName(filter::TableId::Zuhef), prize::kSixNumberWidth);
  // Basic numbers 03 07 12 21, special number 01, smaller than all of them.
  const prize::Draw special{2024002, {3, 7, 12, 21, 1}};
  const prize::PrizeCheck check = prize::checkPrizes(rows, special, prize::hitsOnlyRules(true));
  // The last number of the draw is the special one and is counted apart. Row 4 holds 21 and 12 for
  // two basic hits, and its 1 counts in tebie, not in jiben.
  EXPECT_EQ(check.jiben, (std::vector<quint8>{4, 0, 2, 2, 0}));
  EXPECT_EQ(check.tebie, (std::vector<quint8>{1, 1, 0, 1, 1}));
  EXPECT_EQ(prize::sortedByHits(rows, check, false, true), (std::vector<int>{0, 3, 1}));

  prize::writePrizeColumns(*db, rows, check, prize::hitsOnlyRules(true));
  EXPECT_EQ(stored("jiben"), (std::vector<int>{4, 0, 2, 2, 0}));
  EXPECT_EQ(stored("tebie"), (std::vector<int>{1, 1, 0, 1, 1}));
  EXPECT_FALSE(db->columns(filter::tableName(filter::TableId::Zuhef)).contains("jiang", Qt::CaseInsensitive));
}

// The rows of the open document, just written, are the rows the table gives.
TEST_F(SixNumberPrizeCheck, RowsInMemoryAreTheStoredRows) {
  const prize::PrizeRows stored = prize::loadPrizeRows(*db, filter::tableName(filter::TableId::Zuhef), prize::kSixNumberWidth);
  const prize::PrizeRows held = prize::prizeRowsFromTable(t);
  EXPECT_EQ(held.width, 6);
  EXPECT_EQ(held.stamp, stored.stamp);
  EXPECT_EQ(held.rowid, stored.rowid);
  EXPECT_EQ(held.idx, stored.idx);
  EXPECT_EQ(held.fig, stored.fig);
  EXPECT_EQ(held.mask, stored.mask);
  EXPECT_EQ(held.unslt, stored.unslt);
  for (size_t r = 0; r < stored.size(); ++r) EXPECT_EQ(held.reasonText(r), stored.reasonText(r)) << r;
  EXPECT_EQ(held.reasons.size(), 2);
}
