/*
 * Builds small SQLite wheel files in a temporary folder and checks what the menu probe and the
 * wheel expansion make of them. One path runs from counts to a table name, to the row count in a
 * menu caption; the other from a table row of positions to a ticket of the chosen numbers. The
 * probe counts rows without judging them, while the expansion refuses a wheel with a bad row, so
 * some tables serve both kinds of test. Two tests read the shipped wheel files instead, and the
 * last one checks the listing order of tickets.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "store/Database.h"
#include "store/Paths.h"
#include "TicketRows.h"
#include "engine/generation/Wheels.h"

using namespace velmora;
using test::Rows;
using test::numbersFromTo;
using test::rowsOf;

namespace {

// `count` rows of valid ascending positions over `numbers` (the first rows of all combinations).
Rows filler(int numbers, int width, int count) {
  // Works like an odometer: the rightmost position that can still rise goes up by one, and those
  // after it restart right behind it. For 9 numbers and width 5, 1 2 3 4 9 is followed by 1 2 3 5
  // 6, since 9 is the highest value of the last place and 5 and 6 then follow in order.
  Rows out;
  std::vector<int> p(width);
  for (int i = 0; i < width; ++i) p[i] = i + 1;
  while (static_cast<int>(out.size()) < count) {
    out.push_back(p);
    int i = width - 1;
    while (i >= 0 && p[i] == numbers - width + i + 1) --i;
    // Each place is at its highest value, so no further combination exists and fewer than `count`
    // rows come back.
    if (i < 0) break;
    ++p[i];
    for (int j = i + 1; j < width; ++j) p[j] = p[j - 1] + 1;
  }
  return out;
}

// Small wheel files written in a temporary folder: the tables the tests name, some of them faulty.
class WheelFiles {
 public:
  // The row counts given here reappear in the captions the probe test expects, so a change here
  // must be made there too.
  WheelFiles() {
    add("Xuanzhuanjb", "9", filler(9, 5, 3));
    add("Xuanzhuanjb", "12", filler(12, 5, 4));
    // A spread-out first row shows whether positions are mapped onto the right numbers, which 1 2
    // 3 4 5 would show less well. With the 29 filler rows the table has 30.
    Rows super0944 = {{1, 3, 5, 7, 9}};
    for (const auto& r : filler(9, 5, 29)) super0944.push_back(r);
    add("Xuanzhuancj", "0944", super0944);
    add("Xuanzhuancj", "1244", filler(12, 5, 66));
    add("Xuanzhuancj", "1222", filler(12, 5, 9));
    // The probe still offers this table with its 2 rows; the expansion is where position 11 is
    // refused.
    add("Xuanzhuancj", "1022", {{1, 2, 3, 4, 5}, {7, 8, 9, 10, 11}});  // position 11 of 10
    add("Xuanzhuancj", "1033", {{1, 2, 3, 4, 4}});                    // repeated position
    add("Xuanzhuancj", "1043", {{1, 2, 3, 5, 4}});                    // not ascending
    add("Xuanzhuancj", "1053", {});                                   // no ticket
    // The first 120 combinations of 12 positions are exactly those that begin with 1 2, as C(10,3)
    // = 120, so each row holds both bankers.
    add("XuanzhuanDT", "2D1255", filler(12, 5, 120));
    add("XuanzhuanDT", "2D1244", filler(12, 5, 7));
    // Positions 1 and 2 are the bankers and 3 to 7 the five other numbers. The rows are out of
    // order on purpose, to show that tickets come out sorted.
    add("XuanzhuanDT", "2D744", {{1, 4, 2, 6, 7}, {2, 1, 3, 4, 5}});
    add("XuanzhuanF6", "561044", filler(10, 6, 12));
    add("XuanzhuanF6", "561076", filler(10, 6, 30));
  }
  QString dir() const { return dir_.path(); }

  // Adds one table to a wheel file, creating the file on first use. With no rows the table still
  // exists, which is how the empty wheel 1053 differs from a table that is absent.
  void add(const QString& file, const QString& table, const Rows& rows) {
    const QString path = QDir(dir_.path()).filePath(file);
    auto db = QFile::exists(path) ? Database::open(path) : Database::create(path);
    const int width = file == "XuanzhuanF6" ? 6 : 5;
    QStringList cols;
    for (int c = 1; c <= width; ++c) cols << QStringLiteral("fig%1 INTEGER").arg(c);
    // Must come before the transaction, because SQLite does not change this setting inside one.
    db->exec("PRAGMA synchronous=OFF");  // a test fixture: speed over durability
    // One transaction for the table and its rows spares a separate commit for each insert.
    Transaction tx(*db);
    db->exec("CREATE TABLE " + quoteIdentifier(table) + " (" + cols.join(',') + ")");
    for (const auto& r : rows) {
      QStringList values;
      for (int v : r) values << QString::number(v);
      db->exec("INSERT INTO " + quoteIdentifier(table) + " VALUES (" + values.join(',') + ")");
    }
    tx.commit();
  }

 private:
  // Removes the folder when it is destroyed, so a WheelFiles object has to live as long as its
  // dir() is in use.
  QTemporaryDir dir_;
};

// objectName -> caption of the enabled items.
std::map<QString, QString> offered(const std::vector<WheelMenuEntry>& entries) {
  // Keyed by name, the result says nothing about order or about disabled items; the probe test
  // checks the number of entries separately.
  std::map<QString, QString> out;
  for (const auto& e : entries)
    if (e.enabled) out[e.item.objectName] = e.caption;
  return out;
}

}  // namespace

// The object names and captions are compared as whole lists, so a changed order fails as well as a
// changed text.
TEST(WheelMenus, ItemsInMenuOrderWithTheirDesignCaptions) {
  struct Case {
    WheelKind kind;
    std::vector<QString> names;
    std::vector<QString> captions;
  } cases[] = {
      {WheelKind::Super,
       {"mnuRt22", "mnuRt33", "mnuRt43", "mnuRt44", "mnuRt53", "mnuRt54"},
       {"中2保2(&W)", "中3保3(&T)", "中4保3(&R)", "中4保4(&U)", "中5保3(&V)", "中5保4(&F)"}},
      {WheelKind::BankerDrag, {"mnuZb_3", "mnuZb_4", "mnuZb_5"}, {"中4保4(&U)", "中5保4(&F)", "中5保5(&V)"}},
      {WheelKind::SixNumber,
       {"F6RT44", "F6RT54", "F6RT55", "F6RT64", "F6RT65", "F6RT76"},
       {"中4保4(&U)", "中5保4(&O)", "中5保5(&V)", "中6保4(&R)", "中6保5(&I)", "中7保6(&S)"}},
  };
  for (const Case& c : cases) {
    std::vector<QString> names, captions;
    for (const WheelItem& i : wheelItems(c.kind)) {
      names.push_back(i.objectName);
      captions.push_back(i.designCaption);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(captions, c.captions);
  }
  const auto& basic = wheelItems(WheelKind::Basic);
  // Stops the test on a wrong size before the fixed index below is used. The 14 items stand for 9
  // to 22 numbers, so index 5 is 9 + 5 = 14.
  ASSERT_EQ(basic.size(), 14u);
  EXPECT_EQ(basic.front().objectName, "meuRt_9");
  EXPECT_EQ(basic.front().designCaption, " 9数选4中3(&P)");
  EXPECT_EQ(basic[5].designCaption, "14数选4中3(&U)");
  EXPECT_EQ(basic.back().designCaption, "22数选4中3(&H)");
  EXPECT_EQ(wheelSubmenu(WheelKind::BankerDrag).caption, "胆拖旋转矩阵(&D)");
  EXPECT_EQ(wheelSubmenu(WheelKind::SixNumber).fileName, "XuanzhuanF6");
}

// Super pads the count to two digits (0953), while basic and six-number do not (9, 56976).
// Banker-drag writes the bankers, a D and then the total: 2 bankers and 10 numbers with code 55
// give 2D1255.
TEST(WheelMenus, TableNamesFollowTheCounts) {
  struct Case {
    WheelKind kind;
    const char* code;
    int chosen, bankers;
    const char* table;
  } cases[] = {
      {WheelKind::Basic, "", 15, 0, "15"},      {WheelKind::Basic, "", 9, 0, "9"},
      {WheelKind::Super, "44", 12, 0, "1244"},  {WheelKind::Super, "53", 9, 0, "0953"},
      {WheelKind::BankerDrag, "55", 10, 2, "2D1255"}, {WheelKind::BankerDrag, "44", 12, 3, "3D1544"},
      {WheelKind::BankerDrag, "54", 9, 1, "1D1054"},  {WheelKind::SixNumber, "44", 12, 0, "561244"},
      {WheelKind::SixNumber, "76", 9, 0, "56976"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wheelTableName(c.kind, QString::fromLatin1(c.code), c.chosen, c.bankers), QString::fromLatin1(c.table));
}

// Captions carry the row count of the table found, such as 1 + 29 = 30 for 0944. The six-number
// captions add a cost of 12 yuan a row: 12 rows give 144 and 30 rows give 360.
TEST(WheelMenus, ProbeOffersTheTablesThatExistWithTheirCounts) {
  WheelFiles files;
  struct Case {
    const char* what;
    WheelKind kind;
    int chosen, bankers;
    std::map<QString, QString> offered;
  } cases[] = {
      {"super, 12 numbers", WheelKind::Super, 12, 0,
       {{"mnuRt44", "12选 中4保4共计66注(&U)"}, {"mnuRt22", "12选 中2保2共计9注(&W)"}}},
      {"super, 9 numbers", WheelKind::Super, 9, 0, {{"mnuRt44", "9选 中4保4共计30注(&U)"}}},
      {"super, an empty table is offered with its count", WheelKind::Super, 10, 0,
       {{"mnuRt22", "10选 中2保2共计2注(&W)"}, {"mnuRt33", "10选 中3保3共计1注(&T)"},
        {"mnuRt43", "10选 中4保3共计1注(&R)"}, {"mnuRt53", "10选 中5保3共计0注(&V)"}}},
      {"banker-drag keys swapped", WheelKind::BankerDrag, 10, 2,
       {{"mnuZb_5", "2胆10拖 中5保5共计120注(&U)"}, {"mnuZb_3", "2胆10拖 中4保4共计7注(&V)"}}},
      {"banker-drag without bankers", WheelKind::BankerDrag, 12, 0, {}},
      {"six-number with cost", WheelKind::SixNumber, 10, 0,
       {{"F6RT44", "10选复6 中4保4共计12注,合计 144 元 (&U)"}, {"F6RT76", "10选复6 中7保6共计30注,合计 360 元 (&S)"}}},
      {"basic: the chosen count only", WheelKind::Basic, 12, 0, {{"meuRt_12", "12数选4中3(&W)"}}},
      {"basic: nine", WheelKind::Basic, 9, 0, {{"meuRt_9", " 9数选4中3(&P)"}}},
      {"basic: eight", WheelKind::Basic, 8, 0, {}},
      {"basic: table missing", WheelKind::Basic, 15, 0, {}},
  };
  for (const Case& c : cases) {
    const auto entries = probeWheelMenu(c.kind, c.chosen, c.bankers, files.dir());
    // Items without a table still get an entry, so the result has the same length as the menu.
    EXPECT_EQ(entries.size(), wheelItems(c.kind).size()) << c.what;
    EXPECT_EQ(offered(entries), c.offered) << c.what;
    for (const auto& e : entries)
      if (!e.enabled) { EXPECT_TRUE(e.caption.isEmpty()) << c.what; }  // keeps what it showed before
  }
  // A folder without the file offers nothing.
  QTemporaryDir empty;
  for (WheelKind k : {WheelKind::Basic, WheelKind::Super, WheelKind::BankerDrag, WheelKind::SixNumber})
    EXPECT_TRUE(offered(probeWheelMenu(k, 12, 2, empty.path())).empty());
}

// The counts 8 and 23 lie just outside the range and must offer nothing. Inside it, n - 9 is the
// index of the item, so 15 takes the seventh one.
TEST(WheelMenus, ShippedBasicWheelsCoverNineToTwentyTwo) {
  for (int n : {8, 9, 15, 22, 23}) {
    const auto o = offered(probeWheelMenu(WheelKind::Basic, n, 0, shippedDataDir()));
    if (n < 9 || n > 22)
      EXPECT_TRUE(o.empty()) << n;
    else
      EXPECT_EQ(o, (std::map<QString, QString>{{QStringLiteral("meuRt_%1").arg(n), wheelItems(WheelKind::Basic)[n - 9].designCaption}}));
  }
}

TEST(WheelExpansion, RowsMappedOntoTheChosenNumbers) {
  WheelFiles files;
  // Super row 1 3 5 7 9 over nine numbers, given in any order.
  const Generated super = expandWheel(WheelKind::Super, "44", std::vector<int>{26, 2, 4, 8, 11, 13, 17, 20, 23}, {}, 30,
                                      files.dir());
  ASSERT_TRUE(super.ok()) << super.error.toStdString();
  ASSERT_EQ(super.tickets.size(), 30u);
  // Sorted, the chosen numbers are 2 4 8 11 13 17 20 23 26, and places 1 3 5 7 9 of them are 2 8
  // 13 20 26.
  EXPECT_EQ(rowsOf(super.tickets).front(), (std::vector<int>{2, 8, 13, 20, 26}));
  EXPECT_EQ(rowsOf(super.tickets)[1], (std::vector<int>{2, 4, 8, 11, 13}));

  // Banker-drag row 1 4 2 6 7 over bankers 15, 3 and the numbers 5 8 10 21 27: sorted.
  const Generated dt = expandWheel(WheelKind::BankerDrag, "44", std::vector<int>{5, 8, 10, 21, 27},
                                   std::vector<int>{15, 3}, 30, files.dir());
  ASSERT_TRUE(dt.ok()) << dt.error.toStdString();
  // In the first row positions 1 and 2 give the bankers, and 4, 6 and 7 give 8, 21 and 27. Both
  // rows hold both bankers, so the order in which the bankers are passed cannot change these
  // tickets.
  EXPECT_EQ(rowsOf(dt.tickets), (Rows{{3, 8, 15, 21, 27}, {3, 5, 8, 10, 15}}));

  // Position p stands for 10 + p here. The highest chosen number equals the limit of 22, which is
  // still allowed.
  const Generated basic = expandWheel(WheelKind::Basic, "", numbersFromTo(11, 22), {}, 22, files.dir());
  ASSERT_TRUE(basic.ok());
  EXPECT_EQ(rowsOf(basic.tickets), (Rows{{11, 12, 13, 14, 15}, {11, 12, 13, 14, 16}, {11, 12, 13, 14, 17}, {11, 12, 13, 14, 18}}));

  const Generated six = expandWheel(WheelKind::SixNumber, "44", numbersFromTo(21, 30), {}, 30, files.dir());
  ASSERT_TRUE(six.ok());
  EXPECT_EQ(six.tickets.width, 6);
  EXPECT_EQ(six.tickets.size(), 12u);
  EXPECT_EQ(rowsOf(six.tickets).front(), (std::vector<int>{21, 22, 23, 24, 25, 26}));
}

// Each case names a word its error must contain, such as the file, the table or the number at
// fault. For 31 and for banker 4 the wheel tables do exist, so the refusal has to come from the
// numbers themselves.
TEST(WheelExpansion, MissingOrFaultyWheelsMakeNothing) {
  WheelFiles files;
  QTemporaryDir empty;
  struct Case {
    const char* what;
    WheelKind kind;
    const char* code;
    std::vector<int> chosen, bankers;
    QString dir;
    const char* mentions;
  } cases[] = {
      {"no file", WheelKind::Super, "44", numbersFromTo(1, 12), {}, empty.path(), "Xuanzhuancj"},
      {"no table", WheelKind::Super, "54", numbersFromTo(1, 12), {}, files.dir(), "1254"},
      {"basic table missing", WheelKind::Basic, "", numbersFromTo(1, 15), {}, files.dir(), "15"},
      {"position out of range", WheelKind::Super, "22", numbersFromTo(1, 10), {}, files.dir(), "1022"},
      {"position repeated", WheelKind::Super, "33", numbersFromTo(1, 10), {}, files.dir(), "1033"},
      {"positions not ascending", WheelKind::Super, "43", numbersFromTo(1, 10), {}, files.dir(), "1043"},
      {"empty wheel", WheelKind::Super, "53", numbersFromTo(1, 10), {}, files.dir(), "1053"},
      {"number above N", WheelKind::Super, "44", numbersFromTo(20, 31), {}, files.dir(), "31"},
      {"banker among the numbers", WheelKind::BankerDrag, "55", numbersFromTo(1, 10), {4, 30}, files.dir(), "4"},
      {"no banker", WheelKind::BankerDrag, "55", numbersFromTo(1, 10), {}, files.dir(), "胆"},
  };
  for (const Case& c : cases) {
    const Generated g = expandWheel(c.kind, QString::fromLatin1(c.code), c.chosen, c.bankers, 30, c.dir);
    EXPECT_FALSE(g.ok()) << c.what;
    EXPECT_TRUE(g.tickets.empty()) << c.what;
    EXPECT_TRUE(g.error.contains(QString::fromUtf8(c.mentions))) << c.what << ": " << g.error.toStdString();
  }
}

TEST(WheelExpansion, ShippedWheelsExpandIntoTicketsOfTheChosenNumbers) {
  // Ten numbers and two bankers, given out of order, lead to the banker-drag tables 2D1255 and
  // 2D1244.
  const std::vector<int> chosen = {2, 5, 7, 9, 13, 16, 18, 21, 24, 26};
  const std::vector<int> bankers = {28, 11};
  struct Case {
    WheelKind kind;
    const char* code;
    std::vector<int> bankers;
  } cases[] = {{WheelKind::Basic, "", {}},
               {WheelKind::Super, "43", {}},
               {WheelKind::BankerDrag, "55", bankers},
               {WheelKind::BankerDrag, "44", bankers},
               {WheelKind::SixNumber, "65", {}}};
  for (const Case& c : cases) {
    const auto entries = probeWheelMenu(c.kind, static_cast<int>(chosen.size()), static_cast<int>(c.bankers.size()),
                                        shippedDataDir());
    // Basic items are matched by being enabled alone, since the chosen count decides which one is
    // offered; the other kinds are matched by their code.
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const WheelMenuEntry& e) {
      return e.enabled && (c.kind == WheelKind::Basic || e.item.code == QString::fromLatin1(c.code));
    });
    // Has to stop the test here, as `it` is dereferenced below.
    ASSERT_NE(it, entries.end()) << "no shipped wheel " << c.code;
    const Generated g = expandWheel(c.kind, QString::fromLatin1(c.code), chosen, c.bankers, 30, shippedDataDir());
    ASSERT_TRUE(g.ok()) << g.error.toStdString();
    // The count shown in the menu and the number of tickets made must agree.
    EXPECT_EQ(static_cast<qint64>(g.tickets.size()), it->rows) << it->table.toStdString();
    for (const auto& row : rowsOf(g.tickets)) {
      // Sorted with no equal neighbours means strictly ascending, so this also rules out a number
      // that occurs twice.
      ASSERT_TRUE(std::is_sorted(row.begin(), row.end()) && std::adjacent_find(row.begin(), row.end()) == row.end());
      for (int x : row)
        ASSERT_TRUE(std::count(chosen.begin(), chosen.end(), x) || std::count(c.bankers.begin(), c.bankers.end(), x));
      for (int b : c.bankers) ASSERT_TRUE(std::count(row.begin(), row.end(), b)) << it->table.toStdString();
    }
  }
}

// Tickets compare number by number, and equal ones keep their original order: tickets 0 and 2 are
// the same, so 0 comes first. Ticket 3 precedes them because 9 is below 15 in the third place.
TEST(WheelExpansion, ListedInTheOrderOfTheNumbers) {
  TicketList t;
  t.numbers = {3, 8, 15, 21, 27, /**/ 1, 2, 3, 4, 5, /**/ 3, 8, 15, 21, 27, /**/ 3, 8, 9, 21, 27, /**/ 1, 2, 3, 4, 6};
  EXPECT_EQ(listedOrder(t), (std::vector<std::size_t>{1, 4, 3, 0, 2}));
  EXPECT_TRUE(listedOrder(TicketList{}).empty());
}
