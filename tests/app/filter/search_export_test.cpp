#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "store/FileAccess.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "app/filter/Export.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/ParamSearch.h"
#include "engine/filter/PrintList.h"
#include "engine/history/DrawStats.h"
#include "app/history/HistoryStore.h"
#include "support/FileSizeLimit.h"
#include "support/LinkSwaps.h"
#include "support/OwnWords.h"
#include "support/TestEnv.h"
#include "support/WorkbookCells.h"

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace velmora;
using velmora::test::sheetCells;

namespace {

// ---------------------------------------------------------------------------------------------
// Histories

// A history of these draws with their statistics worked out as the history store does.
FigHistory historyOf(const std::vector<DrawNumbers>& draws) {
  FigHistory h;
  for (const DrawNumbers& d : draws) h.lngFig.push_back({2024000 + int(h.lngFig.size()), d[0], d[1], d[2], d[3], d[4]});
  recomputeHistory(h, 1, 30, {});
  h.blnFigLoaded = true;
  return h;
}

// A history of `count` draws in which statistic c of draw r is 100·c + r and the number at
// position p is 10·p + r, so that a filled bound tells which column and which draws it read.
FigHistory taggedHistory(int count) {
  FigHistory h;
  for (int c = 0; c < kStatCount; ++c) {
    h.FigArrays[c].assign(count + 1, 0.0);
    for (int r = 1; r <= count; ++r) h.FigArrays[c][r] = 100 * c + r;
  }
  for (int r = 1; r <= count; ++r) h.lngFig.push_back({2024000 + r, 10 + r, 20 + r, 30 + r, 40 + r, 50 + r});
  h.intFigCount = count;
  return h;
}

// A history whose statistic `column` runs through `values` (one draw each).
FigHistory columnHistory(const char* column, const std::vector<double>& values) {
  FigHistory h = taggedHistory(int(values.size()));
  const int c = int(figStatColumns().indexOf(QString::fromLatin1(column)));
  for (std::size_t r = 0; r < values.size(); ++r) h.FigArrays[c][r + 1] = values[r];
  return h;
}

HistColumn column(const char* name) { return *histColumn(QString::fromLatin1(name)); }

// ---------------------------------------------------------------------------------------------
// Fill routines

struct RangeCase {
  const char* name;
  std::vector<double> values;
  bool average;
  QString percent;
  int start;
  QString low, high;
};

class FillHistRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(FillHistRangeTest, BoundsOfThePeriod) {
  const RangeCase& c = GetParam();
  const FigHistory h = columnHistory("Znum", c.values);
  const auto bounds = FillHistRange(h, c.average, spreadPercent(c.percent), column("Znum"), c.start);
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->low, c.low);
  EXPECT_EQ(bounds->high, c.high);
}

// Mean 101.25, minimum 60, maximum 140 over all four draws.
const std::vector<double> kSums = {60, 140, 105, 100};

INSTANTIATE_TEST_SUITE_P(
    Cases, FillHistRangeTest,
    testing::Values(RangeCase{"RangeIsMinAndMax", kSums, false, "100", 0, "60", "140"},
                    RangeCase{"HalfSpreadAroundTheMean", kSums, true, "50", 0, "81.25", "121.25"},
                    RangeCase{"FullSpreadAroundTheMean", kSums, true, "100", 0, "61.25", "141.25"},
                    RangeCase{"PercentNotANumberGivesTheMean", kSums, true, "abc", 0, "101.25", "101.25"},
                    RangeCase{"PercentBeyond16BitsGivesTheMean", kSums, true, "40000", 0, "101.25", "101.25"},
                    RangeCase{"PercentRoundsHalfToEven", kSums, true, "50.5", 0, "81.25", "121.25"},
                    RangeCase{"PercentWithBlanksAndTail", kSums, true, " 5 0%", 0, "81.25", "121.25"},
                    RangeCase{"NoSinglePrecisionTail", {10, 20, 15, 15, 17}, true, "33", 0, "13.75", "17.05"},
                    RangeCase{"StartSkipsTheOlderDraws", {1, 50, 20, 30}, false, "100", 2, "20", "30"},
                    RangeCase{"NegativeStartTakesEveryDraw", {1, 50, 20, 30}, false, "100", -20, "1", "50"},
                    RangeCase{"OneValueEverywhere", {7, 7, 7}, true, "100", 0, "7", "7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FillHistRange, EmptyPeriodGivesNothingToWrite) {
  EXPECT_FALSE(FillHistRange(FigHistory{}, false, 100, column("Znum"), 0));
  EXPECT_FALSE(FillHistRange(taggedHistory(10), true, 100, column("Znum"), 10));
}

struct HotCase {
  const char* name;
  std::vector<double> values;
  int count;
  int start;
  QString list;
};

class FillHotValuesTest : public testing::TestWithParam<HotCase> {};

TEST_P(FillHotValuesTest, MostFrequentFirst) {
  const HotCase& c = GetParam();
  const FigHistory h = columnHistory("Zgnum", c.values);
  EXPECT_EQ(FillHotValues(h, c.count, column("Zgnum"), c.start), c.list);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillHotValuesTest,
    testing::Values(HotCase{"TopTwo", {3, 5, 5, 7, 7, 7}, 2, 0, " 7 5 "},
                    // Values between the extremes that never came are listed last, smaller first on a tie.
                    HotCase{"CountBeyondTheRangeListsUnseenValuesLast", {3, 5, 5, 7, 7, 7}, 9, 0, " 7 5 3 4 6 "},
                    HotCase{"OneValue", {12, 12, 12}, 3, 0, " 12 "},
                    HotCase{"ZeroCountListsNothing", {3, 5}, 0, 0, " "},
                    HotCase{"NegativeCountListsNothing", {3, 5}, -4, 0, " "},
                    HotCase{"PeriodOfTheLastDraws", {9, 9, 9, 2, 4, 4}, 2, 3, " 4 2 "},
                    HotCase{"EmptyPeriod", {1, 2}, 3, 2, " "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FillRoutines, ColumnNamesAndPositions) {
  const QStringList& stats = figStatColumns();
  EXPECT_EQ(histColumn("intyljz")->stat, stats.indexOf("intYljz"));
  EXPECT_EQ(histColumn("ZNUM")->stat, stats.indexOf("Znum"));
  EXPECT_EQ(histColumn("Fig3")->position, 3);
  EXPECT_EQ(histColumn("fig3")->stat, -1);
  EXPECT_FALSE(histColumn("R"));     // not a whole-number statistic
  EXPECT_FALSE(histColumn("fig6"));
  EXPECT_FALSE(histColumn("Znum]; DROP TABLE fig"));
}

TEST(FillRoutines, PeriodStart) {
  EXPECT_EQ(periodStart(taggedHistory(250), 10), 240);  // Idx 241..250
  EXPECT_EQ(periodStart(taggedHistory(100), 20), 80);
  EXPECT_EQ(periodStart(taggedHistory(50), 200), -150);
  EXPECT_EQ(periodStart(taggedHistory(50), 0), 0);
  // The last 10 of 250 draws: positions read draws 241..250.
  EXPECT_EQ(FillHistRange(taggedHistory(250), false, 0, column("fig1"), 240)->low, "251");
}

TEST(FillRoutines, CountBoxReadsTheLeadingNumberRoundedHalfToEven) {
  const std::vector<std::pair<QString, std::optional<qint16>>> cases = {
      {"5", 5}, {"1 2", 12}, {"3.5", 4}, {"2.5", 2}, {"", 0}, {"abc", 0}, {"7个", 7}, {"40000", std::nullopt},
      {"-32768", -32768}, {"32767.5", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(countFromBox(text), expected) << text.toStdString();
}

// ---------------------------------------------------------------------------------------------
// The search command

// The statistic each condition's search fills it from, by condition, written out as the condition
// table gives it (21, 自定区间, has none).
const std::map<int, const char*> kExpectedColumns = {
    {0, "Znum"},      {1, "Sumgwnum"}, {2, "Lnum"},  {3, "Onum"},      {4, "Mornum"},  {5, "Bignum"},   {6, "Qnum0"},
    {7, "Qnum1"},     {8, "Qnum2"},    {9, "fig1"},  {10, "fig2"},     {11, "fig3"},   {12, "fig4"},    {13, "fig5"},
    {14, "Mxzounum"}, {15, "Apzounum"}, {16, "Cnum"}, {17, "Fcodp"},   {18, "intYljz"}, {19, "XZnum"},  {20, "DZnum"},
    {22, "Zjnum"},    {23, "Zonum"},   {24, "Zgnum"}, {25, "Zynum"},   {26, "Modenum"}};
constexpr size_t kNoStatistic = 21;

// What a tagged history's bounds are for a column over draws first..last.
std::pair<QString, QString> taggedBounds(const char* name, int first, int last) {
  const QString n = QString::fromLatin1(name);
  const int base = n.startsWith("fig") ? 10 * n.mid(3).toInt() : 100 * int(figStatColumns().indexOf(n));
  return {QString::number(base + first), QString::number(base + last)};
}

SearchBoxes untouchedBoxes() {
  SearchBoxes boxes;
  for (auto& b : boxes) b = {"low?", "high?", "3", "list?"};
  return boxes;
}

TEST(ParamSearch, EveryConditionsSearchFillsItsOwnBoxesFromItsStatistic) {
  const FigHistory h = taggedHistory(30);
  ASSERT_EQ(size_t(std::count_if(filter::conditions().begin(), filter::conditions().end(),
                                 [](const filter::ConditionDef& d) { return d.searchable(); })),
            kExpectedColumns.size());
  for (const auto& [index, name] : kExpectedColumns) {
    SearchBoxes boxes = untouchedBoxes();
    EXPECT_TRUE(paramSearch(h, index, 10, {SearchMode::Range, "100"}, boxes).empty());
    const auto [low, high] = taggedBounds(name, 21, 30);
    for (int other = 0; other < filter::kConditionCount; ++other) {
      const ConditionBoxes& b = boxes[other];
      if (other == index) {
        EXPECT_EQ(b.low, low) << index;
        EXPECT_EQ(b.high, high) << index;
        EXPECT_EQ(b.list, "list?") << index;
      } else {
        EXPECT_EQ(b.low, "low?") << index << " wrote " << other;
      }
    }
  }
}

TEST(ParamSearch, ConsecutivePairsAreFilledFromThePairCount) {
  // Two separate pairs: two consecutive pairs, but the longest run is one unit gap.
  const FigHistory h = historyOf({{3, 4, 10, 11, 20}, {3, 4, 10, 11, 20}, {3, 4, 10, 11, 20}});
  SearchBoxes boxes = untouchedBoxes();
  boxes[2].count = "1";
  paramSearch(h, 2, 0, {SearchMode::Range, "100"}, boxes);
  EXPECT_EQ(boxes[2].low, "2");
  EXPECT_EQ(boxes[2].high, "2");
  paramSearch(h, 2, 0, {SearchMode::ValueList, "100"}, boxes);
  EXPECT_EQ(boxes[2].list, " 2 ");
}

TEST(ParamSearch, AverageModeTakesTheSpreadBox) {
  // Sums 15, 110, 100, 140: mean 91.25, spread 125; a quarter of half the spread is 15.625.
  const FigHistory h = historyOf({{1, 2, 3, 4, 5}, {11, 17, 24, 28, 30}, {10, 15, 20, 25, 30}, {26, 27, 28, 29, 30}});
  SearchBoxes boxes = untouchedBoxes();
  paramSearch(h, 0, 0, {SearchMode::Average, "25"}, boxes);
  EXPECT_EQ(boxes[0].low, "75.625");
  EXPECT_EQ(boxes[0].high, "106.875");
  // The last two draws only: sums 100 and 140.
  paramSearchAll(h, 2, {SearchMode::Average, "50"}, boxes);
  EXPECT_EQ(boxes[0].low, "110");
  EXPECT_EQ(boxes[0].high, "130");
  // The percentage does not reach the range mode.
  paramSearch(h, 0, 0, {SearchMode::Range, "25"}, boxes);
  EXPECT_EQ(boxes[0].low, "15");
  EXPECT_EQ(boxes[0].high, "140");
}

TEST(ParamSearch, ValueListTakesEachConditionsOwnCount) {
  // Sums: 15 three times, 20 twice, 35 once; first numbers 1, 1, 1, 2, 2, 5.
  const FigHistory draws = historyOf({{1, 2, 3, 4, 5},
                                      {1, 2, 3, 4, 5},
                                      {1, 2, 3, 4, 5},
                                      {2, 3, 4, 5, 6},
                                      {2, 3, 4, 5, 6},
                                      {5, 6, 7, 8, 9}});
  SearchBoxes boxes = untouchedBoxes();
  boxes[0].count = "2";
  boxes[9].count = "1";
  paramSearch(draws, 0, 0, {SearchMode::ValueList, "100"}, boxes);
  EXPECT_EQ(boxes[0].list, " 15 20 ");
  EXPECT_EQ(boxes[9].list, "list?");
  EXPECT_EQ(boxes[0].low, "low?");  // the bounds are not the value list's business
  paramSearch(draws, 9, 0, {SearchMode::ValueList, "100"}, boxes);
  EXPECT_EQ(boxes[9].list, " 1 ");
  boxes[9].count = "2.5";  // rounds to 2
  paramSearch(draws, 9, 0, {SearchMode::ValueList, "100"}, boxes);
  EXPECT_EQ(boxes[9].list, " 1 2 ");
}

TEST(ParamSearch, AllParametersFillEveryConditionFromOnePeriod) {
  const FigHistory h = taggedHistory(150);
  for (const SearchMode mode : {SearchMode::Range, SearchMode::Average}) {
    SearchBoxes boxes = untouchedBoxes();
    // The last 200 draws of 150: every draw counts.
    EXPECT_TRUE(paramSearchAll(h, 200, {mode, "100"}, boxes).empty());
    for (const auto& [index, name] : kExpectedColumns) {
      const auto [low, high] = taggedBounds(name, 1, 150);
      if (mode == SearchMode::Range) {
        EXPECT_EQ(boxes[index].low, low) << index;
        EXPECT_EQ(boxes[index].high, high) << index;
      } else {
        // Evenly spread values: the mean is the middle, and the full spread reaches one half
        // of it to each side of the mean.
        const double mid = (low.toDouble() + high.toDouble()) / 2;
        EXPECT_DOUBLE_EQ(boxes[index].low.toDouble(), mid - 149.0 / 2) << index;
        EXPECT_DOUBLE_EQ(boxes[index].high.toDouble(), mid + 149.0 / 2) << index;
      }
      EXPECT_EQ(boxes[index].list, "list?");
    }
    EXPECT_EQ(boxes[kNoStatistic].low, "low?");
  }
}

TEST(ParamSearch, AllParametersSkipOnlyTheConditionWhoseCountIsOutOfRange) {
  const FigHistory h = taggedHistory(60);
  SearchBoxes boxes = untouchedBoxes();
  boxes[18].count = "5";      // 遗漏极差
  boxes[19].count = "3";      // 小数之和
  boxes[20].count = "40000";  // 大数之和
  boxes[14].count = "abc";    // 最大差值
  const std::vector<int> skipped = paramSearchAll(h, 50, {SearchMode::ValueList, "100"}, boxes);
  EXPECT_EQ(skipped, std::vector<int>{20});
  EXPECT_EQ(boxes[20].list, "list?");
  EXPECT_EQ(boxes[14].list, " ");
  // Every value of the last 50 draws came once: the smallest ones lead.
  const int yljz = 100 * int(figStatColumns().indexOf("intYljz"));
  const int xz = 100 * int(figStatColumns().indexOf("XZnum"));
  EXPECT_EQ(boxes[18].list, QStringLiteral(" %1 %2 %3 %4 %5 ").arg(yljz + 11).arg(yljz + 12).arg(yljz + 13).arg(yljz + 14).arg(yljz + 15));
  EXPECT_EQ(boxes[19].list, QStringLiteral(" %1 %2 %3 ").arg(xz + 11).arg(xz + 12).arg(xz + 13));
  for (const auto& [index, name] : kExpectedColumns) {
    EXPECT_EQ(boxes[index].low, "low?") << index;
    if (index != 20 && index != 14) { EXPECT_NE(boxes[index].list, "list?") << index; }
  }
}

TEST(ParamSearch, EmptyHistoryKeepsTheBoundsAndEmptiesTheLists) {
  SearchBoxes boxes = untouchedBoxes();
  fillBoxesOnOpen(FigHistory{}, boxes);
  for (const auto& [index, name] : kExpectedColumns) {
    EXPECT_EQ(boxes[index].low, "low?");
    EXPECT_EQ(boxes[index].high, "high?");
    EXPECT_EQ(boxes[index].list, " ");
  }
}

TEST(ParamSearch, OpeningFillsBoundsAndListsOverAllDraws) {
  const FigHistory h = taggedHistory(40);
  SearchBoxes boxes = untouchedBoxes();
  for (const filter::ConditionDef& d : filter::conditions()) boxes[static_cast<size_t>(d.index)].count = d.initialCount;
  fillBoxesOnOpen(h, boxes);
  EXPECT_EQ(boxes[0].low, taggedBounds("Znum", 1, 40).first);
  EXPECT_EQ(boxes[0].high, taggedBounds("Znum", 1, 40).second);
  EXPECT_EQ(boxes[0].list.count(' '), 18 + 1);  // 各位数和 lists 18 values when the window opens
  EXPECT_EQ(boxes[13].list, " 51 52 53 ");      // 第5位: three values
}

TEST(ParamSearch, IndexOutsideTheTableDoesNothing) {
  SearchBoxes boxes = untouchedBoxes();
  for (int index : {-1, 27, 99}) EXPECT_TRUE(paramSearch(taggedHistory(5), index, 0, {}, boxes).empty());
  for (const auto& b : boxes) EXPECT_EQ(b.low, "low?");
}

// ---------------------------------------------------------------------------------------------
// Export

TicketList tickets(const std::vector<std::vector<int>>& rows) {
  TicketList list;
  list.width = rows.empty() ? 5 : int(rows.front().size());
  for (const auto& r : rows) {
    std::vector<quint8> bytes(r.begin(), r.end());
    list.append(bytes.data());
  }
  return list;
}

QStringList leftovers(const QString& folder) {
  return QDir(folder).entryList({"*.xlsx.*", ".velmora-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

// Each table a mode lists exports to the workbook its mode rows name; a table no mode lists is an
// error the caller tells, not a guessed name.
TEST(Export, TheWorkbookComesFromTheModeRowsAndAnUnknownTableHasNone) {
  test::TestEnv env;
  for (const auto& [table, file] : std::vector<std::pair<QString, QString>>{
           {"zuhe", "Zuhe.xlsx"}, {"zuheRote", "zuheRote.xlsx"}, {"zuheRead", "zuheRead.xlsx"}, {"zuheMoban", "zuheMoban.xlsx"}}) {
    EXPECT_EQ(exportFileName(table), file) << table.toStdString();
    EXPECT_EQ(exportPath(table), QDir(env.dataDir()).filePath(file)) << table.toStdString();
  }
  for (const filter::FilterMode& mode : filter::filterModes())
    EXPECT_EQ(exportFileName(mode.tableName()), mode.exportFile()) << mode.name.toStdString();
  for (const QString& unknown : {QString("zuheX"), QString("Zuhe"), QString()}) {
    EXPECT_FALSE(exportFileName(unknown)) << unknown.toStdString();
    EXPECT_FALSE(exportPath(unknown)) << unknown.toStdString();
  }
  EXPECT_TRUE(noExportFileText("zuheX").contains("zuheX"));
}

TEST(Export, SheetHoldsSerialNumbersNumbersAndTheConditionColumns) {
  test::TestEnv env;
  const QString path = exportPath("zuhe").value();
  EXPECT_EQ(QFileInfo(path).fileName(), "Zuhe.xlsx");
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(env.dataDir()).absoluteFilePath());
  const TicketList rows = tickets({{1, 5, 9, 12, 17}, {2, 3, 4, 10, 30}, {7, 8, 20, 21, 29}});
  const std::vector<ExportColumn> columns = {
      {"遗漏期数和", {41, 7, 0}}, {"小数之和", {44, 19, 15}}, {"同尾个数", {0, 1, 1}}};
  QString error;
  ASSERT_EQ(exportCombinations(path, rows, columns, &error), ExportResult::Written) << error.toStdString();
  const QMap<QString, QString> cells = sheetCells(path);
  const QStringList header = {"序号", "第1位", "第2位", "第3位", "第4位", "第5位", "遗漏期数和", "小数之和", "同尾个数"};
  for (int c = 0; c < header.size(); ++c) EXPECT_EQ(cells[QString(QChar('A' + c)) + "1"], header[c]);
  const QStringList row2 = {"1", "1", "5", "9", "12", "17", "41", "44", "0"};
  const QStringList row4 = {"3", "7", "8", "20", "21", "29", "0", "15", "1"};
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(cells[QString(QChar('A' + c)) + "2"], row2[c]) << c;
    EXPECT_EQ(cells[QString(QChar('A' + c)) + "4"], row4[c]) << c;
  }
  EXPECT_EQ(cells["A3"], "2");
  EXPECT_FALSE(cells.contains("A5"));
  EXPECT_FALSE(cells.contains("J1"));
  EXPECT_TRUE(leftovers(env.dataDir()).isEmpty());
}

TEST(Export, EmptyListGivesTheHeaderRowAndReplacesTheOldFile) {
  test::TestEnv env;
  const QString path = exportPath("zuheRead").value();
  EXPECT_EQ(QFileInfo(path).fileName(), "zuheRead.xlsx");
  QDir().mkpath(env.dataDir());
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older export");
  }
  QString error;
  ASSERT_EQ(exportCombinations(path, TicketList{}, {}, &error), ExportResult::Written) << error.toStdString();
  const QMap<QString, QString> cells = sheetCells(path);
  EXPECT_EQ(cells["A1"], "序号");
  EXPECT_EQ(cells["F1"], "第5位");
  EXPECT_FALSE(cells.contains("G1"));
  EXPECT_FALSE(cells.contains("A2"));
}

// An export killed midway leaves its temporary; the next export clears every such leftover and
// leaves other files alone, the player's copies named like a workbook followed by anything too.
TEST(Export, NextExportRemovesTemporariesLeftByAKilledOne) {
  test::TestEnv env;
  const QString folder = env.dataDir();
  QDir().mkpath(folder);
  const QStringList stale = {".velmora-export-1x2y3z.xlsx", ".velmora-export-abc"};
  const QStringList kept = {"Zuhe.xlsx.Ab12Cd", "zuheRead.xlsx.000000", "mine.xlsx.backup", "Budget.XLSX.2024v1",
                            "plan.xlsx.old123", "Zuhe.xlsx.bak-12", "notes.txt.Ab12Cd",
                            // another kind of the program's own: not an export's to remove
                            ".velmora-download-1x2y3z.mdb"};
  for (const QString& name : stale + kept) {
    QFile f(QDir(folder).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QString error;
  ASSERT_EQ(exportCombinations(exportPath("zuhe").value(), tickets({{1, 2, 3, 4, 5}}), {}, &error), ExportResult::Written)
      << error.toStdString();
  for (const QString& name : stale) EXPECT_FALSE(QFile::exists(QDir(folder).filePath(name))) << name.toStdString();
  for (const QString& name : kept) EXPECT_TRUE(QFile::exists(QDir(folder).filePath(name))) << name.toStdString();
}

// The workbook is written into the file the export made, never through a name looked up again: a
// link put at the export's temporary while it is written, or the folder swapped for a link outside
// right after the name was checked, leaves the file outside as it was, and the export says it
// failed instead of putting a link in the workbook's place.
namespace swapped = test::swapped;

TEST(Export, ALinkSwappedInDuringTheExportIsNotWrittenThrough) {
  struct Case {
    const char* name;
    void (*afterCheck)(const QString&);
    void (*afterOwnFileMade)(const QString&);
  } cases[] = {{"a link put at the temporary", nullptr, &swapped::putLink},
               {"the folder swapped for a link outside", &swapped::swapFolder, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    swapped::outside = env.root() + "/outside";
    swapped::linkTo = swapped::outside + "/victim.bin";
    ASSERT_TRUE(QDir().mkpath(swapped::outside));
    const QByteArray victimBytes("the player's own file\n");
    {
      QFile f(swapped::linkTo);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(victimBytes);
    }
    const QString folder = env.dataDir() + "/exports";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/Zuhe.xlsx";
    {
      QFile old(path);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("an older export");
    }
    setBeforeReplaceForTests(c.afterCheck);
    setAfterOwnFileMadeForTests(c.afterOwnFileMade);
    QString error;
    const ExportResult result = exportCombinations(path, tickets({{1, 2, 3, 4, 5}}), {}, &error);
    setBeforeReplaceForTests(nullptr);
    setAfterOwnFileMadeForTests(nullptr);
    EXPECT_EQ(result, ExportResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    QFile victim(swapped::linkTo);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), victimBytes);
    EXPECT_EQ(QDir(swapped::outside).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"victim.bin"});
    EXPECT_FALSE(QFileInfo(path).isSymLink());
  }
}

TEST(Export, SixNumberRowsGetSixNumberColumns) {
  test::TestEnv env;
  const QString path = QDir(env.dataDir()).filePath("zuhef.xlsx");
  ASSERT_EQ(exportCombinations(path, tickets({{1, 2, 3, 4, 5, 6}}), {{"各位数和", {21}}}, nullptr),
            ExportResult::Written);
  const QMap<QString, QString> cells = sheetCells(path);
  EXPECT_EQ(cells["G1"], "第6位");
  EXPECT_EQ(cells["H1"], "各位数和");
  EXPECT_EQ(cells["G2"], "6");
  EXPECT_EQ(cells["H2"], "21");
}

TEST(Export, FailureNamesItsCauseAndLeavesWhatWasThere) {
  test::TestEnv env;
  const QString folder = env.dataDir();
  const TicketList rows = tickets({{1, 2, 3, 4, 5}});

  // The export's name is taken by a folder: the file cannot replace it.
  const QString taken = QDir(folder).filePath("Zuhe.xlsx");
  ASSERT_TRUE(QDir().mkpath(taken + "/inside"));
  QString error;
  EXPECT_EQ(exportCombinations(taken, rows, {}, &error), ExportResult::Failed);
  EXPECT_TRUE(error.contains("无法替换")) << error.toStdString();
  EXPECT_TRUE(QFileInfo(taken + "/inside").isDir());
  EXPECT_TRUE(leftovers(folder).isEmpty());

  // The folder of the export is a file.
  QFile blocker(QDir(folder).filePath("plain"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  error.clear();
  EXPECT_EQ(exportCombinations(blocker.fileName() + "/Zuhe.xlsx", rows, {}, &error), ExportResult::Failed);
  EXPECT_TRUE(error.contains("无法建立文件夹")) << error.toStdString();

  // A condition column that does not match the rows.
  error.clear();
  EXPECT_EQ(exportCombinations(QDir(folder).filePath("x.xlsx"), rows, {{"同尾个数", {1, 2}}}, &error),
            ExportResult::Failed);
  EXPECT_TRUE(error.contains("同尾个数")) << error.toStdString();
  EXPECT_FALSE(QFile::exists(QDir(folder).filePath("x.xlsx")));
}

// An export stopped by the limit on a file's size ended in the library's or the system's English
// ("Error creating output xlsx file. Usually a permissions error.", "File too large").
TEST(Export, AWorkbookThatCannotBeWrittenIsToldInTheProgramsWords) {
  test::TestEnv env;
  const QString path = QDir(env.dataDir()).filePath("Zuhe.xlsx");
  ASSERT_TRUE(QDir().mkpath(env.dataDir()));
  std::vector<std::vector<int>> many;
  for (int i = 0; i < 2000; ++i) many.push_back({1 + i % 18, 2 + i % 17, 3 + i % 16, 4 + i % 15, 5 + i % 14});
  QString error;
  {
    const test::FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.ok());
    EXPECT_EQ(exportCombinations(path, tickets(many), {}, &error), ExportResult::Failed);
  }
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(test::inOwnWords(error, {path, QStringLiteral("ulimit -f")})) << error.toStdString();
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(leftovers(env.dataDir()).isEmpty());
}

TEST(Export, StoppedExportKeepsTheOldFile) {
  test::TestEnv env;
  const QString path = exportPath("zuheRote").value();
  QDir().mkpath(env.dataDir());
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older export");
  }
  TicketList rows;
  const quint8 numbers[5] = {1, 2, 3, 4, 5};
  for (int i = 0; i < 10000; ++i) rows.append(numbers);
  qsizetype told = 0;
  const auto stopHalfway = [&told](qsizetype done, qsizetype total) {
    told = done;
    return done < total / 2;
  };
  EXPECT_EQ(exportCombinations(path, rows, {}, nullptr, stopHalfway), ExportResult::Cancelled);
  EXPECT_GE(told, 5000);
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "an older export");
  EXPECT_TRUE(leftovers(env.dataDir()).isEmpty());
}

// The export's columns come from the table without changing it: the values a step left in canshu,
// the reasons and the removed rows stay as they were.
TEST(Export, SheetIsComputedWithoutTouchingTheTable) {
  filter::CombinationTable t = filter::CombinationTable::fromTickets(
      "zuhe", tickets({{1, 2, 3, 4, 5}, {2, 4, 6, 8, 30}, {3, 4, 10, 11, 20}, {20, 21, 22, 23, 24}}));
  filter::FilterSettings s = filter::FilterSettings::initial();
  s.boxes[0][1] = "100";
  ASSERT_TRUE(filter::runCondition(t, 0, s, {}).ran);  // 各位数和 0~100: the sum 110 goes
  const std::vector<qint32> canshu = t.canshu;
  const std::vector<quint8> unslt = t.unslt;
  const std::vector<quint32> fliter = t.fliter;
  const size_t texts = t.texts.size();
  ASSERT_EQ(unslt, (std::vector<quint8>{0, 0, 0, 1}));

  s.ticked[3] = true;  // 偶数个数
  s.ticked[0] = true;  // 各位数和
  const ExportSheet sheet = exportSheet(t, s, {});
  EXPECT_TRUE(sheet.refused.isEmpty());
  ASSERT_EQ(sheet.rows.size(), 3u);
  EXPECT_EQ(sheet.rows.row(2)[4], 20);
  ASSERT_EQ(sheet.columns.size(), 2u);
  EXPECT_EQ(sheet.columns[0].header, "各位数和");
  EXPECT_EQ(sheet.columns[0].values, (std::vector<qint32>{15, 50, 48}));
  EXPECT_EQ(sheet.columns[1].header, "偶数个数");
  EXPECT_EQ(sheet.columns[1].values, (std::vector<qint32>{2, 5, 3}));

  EXPECT_EQ(t.canshu, canshu);
  EXPECT_EQ(t.unslt, unslt);
  EXPECT_EQ(t.fliter, fliter);
  EXPECT_EQ(t.texts.size(), texts);

  // A ticked condition that cannot be computed refuses the whole export.
  s.positions.fill(false);
  s.ticked[14] = true;  // 最大差值 needs two ticked positions
  s.ticked[0] = false;
  s.ticked[3] = false;
  const ExportSheet refused = exportSheet(t, s, {});
  EXPECT_FALSE(refused.refused.isEmpty());
  EXPECT_TRUE(refused.columns.empty());
}

TEST(Export, ColumnsFollowTheExportOrder) {
  const auto inOrder = [](std::set<int> ticked) {
    std::vector<int> out;
    for (int k : filter::exportOrder())
      if (ticked.count(k)) out.push_back(k);
    return out;
  };
  EXPECT_EQ(inOrder({25, 19, 26}), (std::vector<int>{25, 19, 26}));
  EXPECT_EQ(inOrder({23, 0}), (std::vector<int>{0, 23}));
  EXPECT_EQ(inOrder({15}), (std::vector<int>{15}));
  EXPECT_TRUE(inOrder({9, 10, 11, 12, 13}).empty());
  EXPECT_EQ(filter::exportOrder().size(), 22u);
  EXPECT_EQ(filter::exportOrder().back(), 26);
}

// ---------------------------------------------------------------------------------------------
// Printing

const QDateTime kPrinted(QDate(2024, 3, 5), QTime(14, 7, 9));

TEST(PrintText, TwelveCombinationsFiveToALine) {
  std::vector<std::vector<int>> rows;
  for (int i = 0; i < 12; ++i) rows.push_back({1 + i, 5 + i, 9 + i, 12 + i, 17 + i});
  rows[2] = {1, 5, 9, 12, 17};
  const QStringList lines = comboPrintLines(tickets(rows), 5, 2024031, kPrinted);
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], "购买期数:2024031");
  EXPECT_EQ(lines[1],
            "<01>01 05 09 12 17    <02>02 06 10 13 18    <03>01 05 09 12 17    <04>04 08 12 15 20    "
            "<05>05 09 13 16 21    ");
  EXPECT_EQ(lines[2].count('<'), 5);
  EXPECT_TRUE(lines[2].startsWith("<06>06 10 14 17 22    "));
  EXPECT_EQ(lines[3], "<11>11 15 19 22 27    <12>12 16 20 23 28    ");
  EXPECT_EQ(lines[4], printTimeLine(kPrinted));
  EXPECT_EQ(lines[4], "打印时间:2024/3/5 14:07:09");
}

TEST(PrintText, EntryNumbersTakeTheDigitsOfTheCount) {
  struct Case {
    int rows;
    QString first, last;
  };
  for (const Case& c : {Case{9, "<1>", "<9>"}, Case{100, "<001>", "<100>"}, Case{1000, "<0001>", "<1000>"}}) {
    TicketList list;
    const quint8 numbers[5] = {1, 2, 3, 4, 5};
    for (int i = 0; i < c.rows; ++i) list.append(numbers);
    const QStringList lines = comboPrintLines(list, 3, 1, kPrinted);
    EXPECT_TRUE(lines[1].startsWith(c.first)) << c.rows;
    EXPECT_TRUE(lines[lines.size() - 2].contains(c.last)) << c.rows;
    EXPECT_EQ(lines.size(), 2 + (c.rows + 2) / 3) << c.rows;
  }
}

TEST(PrintText, GroupingEdges) {
  const TicketList three = tickets({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}});
  // More per line than entries: one line.
  EXPECT_EQ(comboPrintLines(three, 10, 7, kPrinted).size(), 3);
  // A setting below 1 prints one entry a line.
  EXPECT_EQ(comboPrintLines(three, 0, 7, kPrinted).size(), 5);
  // Nothing listed: the header and the time only.
  EXPECT_EQ(comboPrintLines(TicketList{}, 5, 1, kPrinted), (QStringList{"购买期数:1", printTimeLine(kPrinted)}));
  // Six numbers a row.
  EXPECT_EQ(comboPrintLines(tickets({{1, 5, 9, 12, 17, 22}}), 5, 1, kPrinted)[1], "<1>01 05 09 12 17 22    ");
}

// A mark follows the numbers of the ticket it belongs to; a ticket without one prints as usual.
TEST(PrintText, MarkedTicketsCarryTheirMarks) {
  const TicketList three = tickets({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}});
  const QStringList lines =
      comboPrintLines(three, 2, 7, kPrinted, {filteredMark("和值大小:15 保留40~50"), QString(), filteredMark(QString())});
  EXPECT_EQ(lines[1], "<1>01 02 03 04 05 [已过滤:和值大小:15 保留40~50]    <2>06 07 08 09 10    ");
  EXPECT_EQ(lines[2], "<3>11 12 13 14 15 [已过滤]    ");
}

// Long lists are made a part at a time: each part is told before it is made, how far the making
// got of how many entries, and an answer of false stops the making with no lines.
TEST(PrintText, MadeAPartAtATimeAndStoppedOnTheWay) {
  TicketList list;
  const quint8 numbers[5] = {1, 2, 3, 4, 5};
  for (int i = 0; i < 12000; ++i) list.append(numbers);
  std::vector<std::pair<qsizetype, qsizetype>> told;
  const QStringList lines = comboPrintLines(list, 5, 1, kPrinted, {}, [&told](qsizetype made, qsizetype entries) {
    told.emplace_back(made, entries);
    return true;
  });
  EXPECT_EQ(lines, comboPrintLines(list, 5, 1, kPrinted));
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told.front().first, 0);
  for (std::size_t k = 0; k < told.size(); ++k) {
    EXPECT_EQ(told[k].second, 12000);
    if (k > 0) {
      EXPECT_GT(told[k].first, told[k - 1].first);
    }
  }
  EXPECT_LT(told.back().first, 12000);

  int parts = 0;
  EXPECT_TRUE(comboPrintLines(list, 5, 1, kPrinted, {}, [&parts](qsizetype, qsizetype) { return ++parts < 2; }).isEmpty());
  EXPECT_EQ(parts, 2);
}

TEST(PrintText, RotationLines) {
  QStringList rote;
  for (int i = 1; i <= 9; ++i) rote << QStringLiteral(" %1 05 09 12 17 22").arg(i, 2, 10, QChar('0'));
  const QStringList lines = rotePrintLines(rote, 7, 3, 2024100, kPrinted);
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], "购买期数:2024100");
  EXPECT_EQ(lines[1], "<1> 01 05 09 12 17 22  <2> 02 05 09 12 17 22  <3> 03 05 09 12 17 22  ");
  EXPECT_EQ(lines[3], "<7> 07 05 09 12 17 22  ");  // no entry after the seventh
  EXPECT_EQ(rotePrintLines(rote, 50, 3, 1, kPrinted).size(), 2 + 3);  // never past the list
}

}  // namespace
