#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <stdexcept>
#include <set>

#include "app/ProfileTemplates.h"
#include "app/filter/CombinationListModel.h"
#include "app/workspace/FilterDocument.h"
#include "engine/filter/FilterFixture.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/StoredTable.h"
#include "store/Database.h"
#include "support/TestEnv.h"

using namespace velmora;
using namespace velmora::filter;

TEST(ConditionRegistry, TheIntegratedOrderRunsEachConditionOnceWithTheSumsOfSizeLast) {
  EXPECT_EQ(integratedOrder(), (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 19, 20, 26}));
  for (const ConditionDef& d : conditions()) EXPECT_EQ(d.index, &d - conditions().data());
}

TEST(ConditionRegistry, EveryRowNamesItsOwnControlsAndColumns) {
  // Names are keys: of controls the tests and the layout find, of columns existing profiles hold.
  std::set<QString> buttons, boxArrays, columns;
  std::set<int> periodLists;
  for (const ConditionDef& d : conditions()) {
    SCOPED_TRACE(d.index);
    EXPECT_TRUE(buttons.insert(d.button).second);
    EXPECT_TRUE(boxArrays.insert(d.boxes).second);
    for (const QString& c : {d.lowColumn, d.highColumn, d.listColumn, d.countLowColumn, d.countHighColumn})
      if (!c.isEmpty()) { EXPECT_TRUE(columns.insert(c.toLower()).second) << c.toStdString(); }
    EXPECT_EQ(d.searchable(), d.searchSlot >= 0);
    if (d.searchable()) { EXPECT_TRUE(periodLists.insert(d.searchSlot).second); }
    EXPECT_EQ(d.shape == ConditionShape::Position, d.position != 0);
    EXPECT_NE(d.value, nullptr);
  }
  EXPECT_EQ(periodLists.size(), 26u);
  EXPECT_FALSE(periodLists.count(20));  // the period list of every condition at once
  EXPECT_EQ(customIntervalCondition().index, 21);
}

TEST(ConditionRegistry, ExportColumnsFollowTheExportOrderUnderTheirOwnHeaders) {
  struct Case {
    std::vector<int> ticked;
    QStringList headers;
  };
  const std::vector<Case> cases = {
      {{25, 19, 26}, {"遗漏期数和", "小数之和", "同尾个数"}},
      {{23, 0}, {"各位数和", "偶数之和"}},
      {{9}, {}},
      {{8, 17, 21, 24}, {"21~30区间", "数字复杂度", "自定义区间", "个位数之和"}},
  };
  for (const Case& c : cases) {
    QStringList headers;
    for (int k : exportOrder())
      if (std::find(c.ticked.begin(), c.ticked.end(), k) != c.ticked.end()) headers << condition(k).name;
    EXPECT_EQ(headers, c.headers);
  }
  EXPECT_EQ(exportOrder().size(), 22u);
  EXPECT_EQ(exportOrder().back(), 26);
}

TEST(ConditionRegistry, TheSearchTableMatchesConditionsToHistoryColumns) {
  // Combo1 index -> the condition whose period list it is and the column its search reads.
  const std::vector<std::tuple<int, int, const char*>> rows = {
      {0, 0, "Znum"}, {2, 2, "Lnum"}, {9, 18, "intYljz"}, {10, 9, "fig1"}, {17, 14, "Mxzounum"}, {21, 17, "Fcodp"},
      {22, 25, "Zynum"}, {25, 22, "Zjnum"}, {26, 26, "Modenum"}};
  for (const auto& [combo, k, column] : rows) {
    EXPECT_EQ(condition(k).searchSlot, combo);
    EXPECT_EQ(condition(k).historyColumn, column);
  }
  EXPECT_EQ(condition(21).searchSlot, -1);
}

TEST(ToleranceCount, FollowsTheTicksAndTheTwoBoxes) {
  // Ticking: half up from the percent, never 0.
  for (const auto& [ticks, percent, count] : std::vector<std::tuple<int, QString, std::optional<int>>>{
           {1, "10", std::nullopt}, {4, "10", std::nullopt}, {5, "10", 1}, {14, "10", 1}, {15, "10", 2},
           {0, "10", std::nullopt}, {3, "50", 2}, {27, "abc", std::nullopt}}) {
    EXPECT_EQ(toleranceCountOnTick(ticks, percent), count) << ticks << " " << percent.toStdString();
  }
  EXPECT_EQ(toleranceCountFromPercent("10", 3), 0);
  EXPECT_EQ(toleranceCountFromPercent("116", 25), 29);  // 28.999999999999996 read to 15 digits
  EXPECT_EQ(tolerancePercentFromCount("1", 3), 33);
  EXPECT_EQ(tolerancePercentFromCount("1", 0), std::nullopt);
  EXPECT_EQ(toleranceCountFromPercent("10", 0), std::nullopt);
  // Huge texts give the largest count or percent, never a wrapped negative one.
  EXPECT_EQ(tolerancePercentFromCount("9999999999", 1), 32767);
  EXPECT_EQ(tolerancePercentFromCount("9999999999", 27), 32767);
  EXPECT_EQ(toleranceCountFromPercent("1e20", 27), 32767);
  EXPECT_EQ(toleranceCountOnTick(27, "99999999999"), 32767);
}

TEST(BoxReading, BoundsValueListsAndKeys) {
  for (const auto& [text, value] : std::vector<std::pair<QString, double>>{
           {"15", 15}, {"1 5", 15}, {" 2.5", 2.5}, {"", 0}, {"abc", 0}, {"3.4.5", 3.4}, {"-0", 0}, {"12abc", 12}})
    EXPECT_EQ(readBound(text), value) << text.toStdString();
  EXPECT_EQ(boundText(15), "15");
  EXPECT_EQ(boundText(2.5), "2.5");
  EXPECT_EQ(readValueList(" 3 12  3 07 17.0 1,2 -4 +5 x"), (std::vector<qint32>{-4, 3, 12}));
  EXPECT_TRUE(readValueList("").empty());

  for (QChar c : QStringLiteral("0123456789. \b")) EXPECT_TRUE(conditionBoxAcceptsKey(c)) << int(c.unicode());
  for (QChar c : QStringLiteral("a-,+e")) EXPECT_FALSE(conditionBoxAcceptsKey(c));
  // A bound or value-list box takes a "-" where a number begins, as the history writes it there.
  struct Key {
    char key;
    const char *before, *after;
    bool taken;
  };
  for (const Key& k : std::vector<Key>{{'-', "", "", true},     {'-', "", "20", true},   {'-', "-21 ", "", true},
                                       {'-', "2", "0", false},  {'-', "", "-20", false}, {'-', "-", "", false},
                                       {'2', "-", "", true},    {'.', "-2", "", true},   {'+', "", "", false},
                                       {'a', "", "", false}})
    EXPECT_EQ(rangeBoxAcceptsKey(QLatin1Char(k.key), QString::fromLatin1(k.before), QString::fromLatin1(k.after)), k.taken)
        << k.key << " between \"" << k.before << "\" and \"" << k.after << '"';
  EXPECT_EQ(readBound("-20"), -20);
  EXPECT_TRUE(pageBoxAcceptsKey('7'));
  EXPECT_FALSE(pageBoxAcceptsKey('.'));
  EXPECT_FALSE(pageBoxAcceptsKey(' '));
  // Which boxes have the filter: Text2..Text10, Text12..Text16, Text19..Text22.
  for (const ConditionDef& d : conditions()) EXPECT_EQ(d.keyFilter, d.index <= 17) << d.index;
}

TEST(Modes, EachModeHasItsTableOpeningAndExportFile) {
  EXPECT_EQ(filterModes().size(), 7u);
  const FilterMode* recall = filterMode("GAganRoteMb");
  ASSERT_TRUE(recall);
  EXPECT_EQ(recall->tableName(), "zuheRote");
  EXPECT_EQ(recall->opening, OpeningKind::ListRemaining);
  const FilterMode* tmpl = filterMode("GAganZhMb");
  ASSERT_TRUE(tmpl);
  EXPECT_FALSE(tmpl->templateFilter);
  EXPECT_EQ(tmpl->templateButton, TemplateButton::EmptyTemplate);
  EXPECT_EQ(&templateMode(), tmpl);
  EXPECT_EQ(filterMode("GAgan")->exportFile(), "Zuhe.xlsx");
  EXPECT_EQ(filterMode("nothing"), nullptr);
  EXPECT_EQ(modeOpenedBy(OpeningKind::ExpandWheel).name, "GAganRote");
  EXPECT_EQ(modeOpenedBy(OpeningKind::ReadTickets).opener.objectName, "mnuRdtxt");
  EXPECT_THROW(modeOpenedBy(OpeningKind::ListRemaining), std::logic_error);
  EXPECT_EQ(listCaption(0), "复选组合情况排列总表（每页至多显示10000注，单击任意注可删除或恢复）   合计：0注");
}

namespace {

// Rows as a filter window lists them: written into a fresh "filnum.mdb", held by a document, and
// listed by the window's model.
struct Listed {
  explicit Listed(CombinationTable t) : db(Database::create(env.root() + "/filnum.mdb")) {
    templates::createFilnumSchema(*db);
    writeNewTable(*db, t);
    doc = std::make_unique<FilterDocument>(*db, std::move(t));
    model = std::make_unique<CombinationListModel>(doc.get());
  }
  const CombinationTable& rows() const { return doc->table(); }

  test::TestEnv env;
  std::unique_ptr<Database> db;
  std::unique_ptr<FilterDocument> doc;
  std::unique_ptr<CombinationListModel> model;
};

QStringList headers(const CombinationListModel& m) {
  QStringList out;
  for (int c = 0; c < m.columnCount(); ++c) out << m.headerData(c, Qt::Horizontal).toString();
  return out;
}
}  // namespace

TEST(ListModel, RemainingRowsPagesAndTheAllRowsView) {
  Listed listed(test::smallTable({{1, 2, 3, 4, 5}, {3, 12, 18, 21, 30}, {2, 4, 6, 8, 10}}));
  CombinationListModel& m = *listed.model;
  const CombinationTable& t = listed.rows();
  FilterSettings s = FilterSettings::initial();
  s.boxes[0] = {"20", "60", "18", ""};
  // The step relists through the document, with its value column.
  listed.doc->apply([&](CombinationTable& rows) { return runCondition(rows, 0, s, {}); });
  EXPECT_EQ(headers(m), (QStringList{"号码索引", "1位", "2位", "3位", "4位", "5位", "各位数和"}));
  ASSERT_EQ(m.rowCount(), 1);
  EXPECT_EQ(m.data(m.index(0, 0)).toInt(), 3);
  EXPECT_EQ(m.data(m.index(0, 6)).toInt(), 30);

  m.showAllRows();
  EXPECT_EQ(headers(m), (QStringList{"号码索引", "1位", "2位", "3位", "4位", "5位", "参数", "过滤缘故"}));
  EXPECT_EQ(m.rowCount(), 3);
  EXPECT_EQ(m.data(m.index(1, 7)).toString(), "各位数和大小:84 保留20~60");

  // A click keeps the rows listed: the first cell of a removed row turns grey, a second click
  // brings the row back; in the all-rows view a filtered row comes back without grey.
  EXPECT_FALSE(m.toggle(1));
  EXPECT_FALSE(m.data(m.index(1, 0), CombinationListModel::RemovedByHandRole).toBool());
  EXPECT_EQ(t.remainingCount(), 2);
  m.showRemaining();
  EXPECT_EQ(m.columnCount(), 6);
  EXPECT_TRUE(m.toggle(0));
  EXPECT_EQ(m.rowCount(), 2);
  EXPECT_TRUE(m.data(m.index(0, 0), CombinationListModel::RemovedByHandRole).toBool());
  EXPECT_FALSE(m.data(m.index(0, 1), CombinationListModel::RemovedByHandRole).toBool());
  EXPECT_EQ(t.remainingCount(), 1);
  EXPECT_FALSE(m.toggle(0));
  EXPECT_EQ(t.remainingCount(), 2);
}

TEST(ListModel, PagesAreBlocksOfTenThousandIdx) {
  TicketList list;
  const quint8 n[5] = {1, 2, 3, 4, 5};
  for (int i = 0; i < 25000; ++i) list.append(n);
  CombinationTable t = CombinationTable::fromTickets("zuhe", list);
  for (int r = 10000; r < 11000; ++r) t.unslt[static_cast<size_t>(r)] = 1;
  Listed listed(std::move(t));
  CombinationListModel& m = *listed.model;
  for (const auto& [text, rows, firstIdx] : std::vector<std::tuple<QString, int, int>>{
           {"1", 10000, 1}, {"2", 9000, 11001}, {"3", 5000, 20001}, {"4", 0, 0}, {"0", 0, 0}, {" 2 ", 9000, 11001}}) {
    const std::optional<int> block = pageBlock(text);
    ASSERT_TRUE(block) << text.toStdString();
    m.showPage(*block);
    EXPECT_EQ(m.rowCount(), rows) << text.toStdString();
    if (rows) { EXPECT_EQ(m.data(m.index(0, 0)).toInt(), firstIdx); }
  }
  // Only digits make a page number: what the box cannot take says so, as a page beyond the list does.
  for (const QString text : {"", "x1", "1.5", "2.5", "1e1", "-1", "+2", "99999"})
    EXPECT_FALSE(pageBlock(text)) << text.toStdString();
}

// 翻页 accepts the pages the rows span: blocks of 10000 idx up to the largest idx, filtered rows
// included, and at least one page for an empty list.
TEST(ListModel, PageTurnsAcceptThePagesTheIdxSpan) {
  struct Case {
    int rows;
    int lastIdx;  // given to the last row; 0 keeps the numbering 1..rows
    bool lastOut;  // the last row is filtered out
    int pages;
  };
  const quint8 n[5] = {1, 2, 3, 4, 5};
  for (const Case& c : std::vector<Case>{{0, 0, false, 1},
                                         {1, 0, false, 1},
                                         {10000, 0, false, 1},
                                         {10001, 0, false, 2},
                                         {10001, 0, true, 2},
                                         {3, 30001, false, 4},
                                         {3, 20000, true, 2}}) {
    TicketList list;
    for (int i = 0; i < c.rows; ++i) list.append(n);
    CombinationTable t = CombinationTable::fromTickets("zuhe", list);
    if (c.lastIdx) t.idx.back() = c.lastIdx;
    if (c.lastOut) t.unslt.back() = 1;
    Listed listed(std::move(t));
    const CombinationListModel& m = *listed.model;
    const std::string what = std::to_string(c.rows) + " rows, last idx " + std::to_string(c.lastIdx);
    EXPECT_EQ(m.pageCount(), c.pages) << what;
    EXPECT_EQ(m.pageOf("1"), 0) << what;
    EXPECT_EQ(m.pageOf(QString::number(c.pages)), c.pages - 1) << what;
    EXPECT_EQ(m.pageOf(QString(" %1 ").arg(c.pages)), c.pages - 1) << what;
    for (const QString& beyond : {QString::number(c.pages + 1), QString("0"), QString(), QString("1.5")})
      EXPECT_FALSE(m.pageOf(beyond)) << what << " page " << beyond.toStdString();
  }
}

// Printing takes the rows as listed: a row a click removed stays listed grey but is not printed;
// the all-rows view prints every row it lists, each one that is out marked with its reason;
// six-number rows keep their six numbers.
TEST(ListModel, TheListedRowsAreWhatIsShownLessWhatAClickRemoved) {
  const auto numbers = [](const TicketList& l) {
    std::vector<std::vector<int>> out;
    for (size_t i = 0; i < l.size(); ++i) out.emplace_back(l.row(i), l.row(i) + l.width);
    return out;
  };
  CombinationTable t = test::smallTable({{1, 2, 3, 4, 5}, {3, 12, 18, 21, 30}, {2, 4, 6, 8, 10}});
  t.unslt[2] = 1;
  Listed five(std::move(t));
  CombinationListModel& m = *five.model;
  m.showRemaining();
  m.toggle(0);
  EXPECT_EQ(m.rowCount(), 2);
  EXPECT_EQ(numbers(m.listedRows().tickets), (std::vector<std::vector<int>>{{3, 12, 18, 21, 30}}));
  EXPECT_EQ(m.listedRows().marks, QStringList{QString()});
  m.showAllRows();
  EXPECT_EQ(numbers(m.listedRows().tickets),
            (std::vector<std::vector<int>>{{1, 2, 3, 4, 5}, {3, 12, 18, 21, 30}, {2, 4, 6, 8, 10}}));
  EXPECT_EQ(m.listedRows().marks, (QStringList{"[已过滤:手工删除]", QString(), "[已过滤]"}));

  TicketList six;
  six.width = 6;
  const quint8 a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {7, 8, 9, 10, 11, 12};
  six.append(a);
  six.append(b);
  CombinationTable t6 = CombinationTable::fromTickets("zuhe6", six);
  t6.unslt[0] = 1;
  Listed listed6(std::move(t6));
  CombinationListModel& m6 = *listed6.model;
  m6.showPage(0);
  const TicketList listed = m6.listedRows().tickets;
  EXPECT_EQ(listed.width, 6);
  EXPECT_EQ(numbers(listed), (std::vector<std::vector<int>>{{7, 8, 9, 10, 11, 12}}));
}

TEST(ListModel, TheRotationListsOpenOrderedByTheirNumbers) {
  CombinationTable t = test::smallTable({{3, 12, 18, 21, 30}, {1, 2, 3, 4, 6}, {1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}});
  t.unslt[3] = 1;
  Listed listed(std::move(t));
  CombinationListModel& m = *listed.model;
  m.showRemainingByNumbers();
  QList<int> idx;
  for (int r = 0; r < m.rowCount(); ++r) idx << m.data(m.index(r, 0)).toInt();
  EXPECT_EQ(idx, (QList<int>{3, 2, 1}));
}

TEST(Modes, EveryTableHasOneRecallOnePrizeQueryAndOneExportFile) {
  std::map<QString, std::set<QString>> exportFiles;
  std::map<QString, int> recalls, queries;
  std::set<QString> commands;
  std::map<OpeningKind, int> openings;
  for (const FilterMode& m : filterModes()) {
    SCOPED_TRACE(m.name.toStdString());
    exportFiles[m.tableName()].insert(m.exportFile());
    recalls[m.tableName()] += m.recall.exists();
    queries[m.tableName()] += m.prizeQuery.exists();
    EXPECT_EQ(m.prizeQuery.exists(), !m.method.isEmpty());
    for (const MenuCommand* c : {&m.recall, &m.opener, &m.prizeQuery})
      if (c->exists()) { EXPECT_TRUE(commands.insert(c->objectName).second) << c->objectName.toStdString(); }
    // A mode that lists what remains is opened by its recall; a generating one by its listing.
    if (m.opening == OpeningKind::ListRemaining) EXPECT_TRUE(m.recall.exists());
    else ++openings[m.opening];
    EXPECT_EQ(m.opener.exists(), m.opening == OpeningKind::ReadTickets);
  }
  for (const auto& [table, files] : exportFiles) {
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(recalls[table], 1);
    EXPECT_EQ(queries[table], 1);
    ASSERT_TRUE(tableNamed(table));
    ASSERT_TRUE(prizeQueryMode(*tableNamed(table)));
    EXPECT_EQ(prizeQueryMode(*tableNamed(table))->tableName(), table);
  }
  EXPECT_EQ(exportFiles.size(), 4u);
  for (const auto& [opening, count] : openings) EXPECT_EQ(count, 1);
  EXPECT_EQ(openings.size(), 4u);
  EXPECT_EQ(prizeQueryMode(TableId::Zuhef), nullptr);
}

// A table is known by its identity; its row gives the stored name and the row width, and a stored
// name in any case (as the database compares names) leads back to it. Every mode names its table
// and is found by its identity.
TEST(Modes, TablesAndModesAreKnownByTheirIdentities) {
  std::set<QString> names;
  for (const filter::TableDef& t : tableDefs()) {
    SCOPED_TRACE(t.name.toStdString());
    EXPECT_EQ(&tableDef(t.id), &t);
    EXPECT_TRUE(names.insert(t.name.toLower()).second);
    EXPECT_EQ(tableNamed(t.name), t.id);
    EXPECT_EQ(tableNamed(t.name.toUpper()), t.id);
  }
  EXPECT_EQ(tableName(TableId::Zuhef), "zuhef");
  EXPECT_EQ(tableDef(TableId::Zuhef).width, 6);
  EXPECT_EQ(tableDef(TableId::ZuheRead).width, 5);
  for (const QString& other : {QString("zuheX"), QString("Canshu"), QString()}) EXPECT_FALSE(tableNamed(other));

  std::set<ModeId> ids;
  for (const FilterMode& m : filterModes()) {
    EXPECT_TRUE(ids.insert(m.id).second) << m.name.toStdString();
    EXPECT_EQ(&filterMode(m.id), &m);
    EXPECT_EQ(m.width(), 5) << m.name.toStdString();
  }
  for (const FilterMode& m : sixNumberModes()) {
    EXPECT_TRUE(ids.insert(m.id).second) << m.name.toStdString();
    EXPECT_EQ(&filterMode(m.id), &m);
    EXPECT_EQ(m.table, TableId::Zuhef) << m.name.toStdString();
    EXPECT_EQ(m.width(), 6);
  }
  EXPECT_EQ(templateMode().table, TableId::ZuheMoban);
  EXPECT_EQ(templateMode().templateButtonCaption(), "清空组号模板(&A)");
  EXPECT_EQ(filterMode(ModeId::GAgan).templateButtonCaption(), "添加到组号模板(&A)");
}
