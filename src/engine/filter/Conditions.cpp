/*
 * Builds the two tables of filter conditions, one for five-number rows and one for six-number
 * groups, and hands them out with the order in which their conditions run. Each table row ties a
 * condition's texts, control names and saved-setting columns to the value function that computes
 * its number. The tables, orders and sets are function-local statics: the first call builds them,
 * later calls return the same const object, and references to them stay good until the program
 * exits. No setup call is needed, since each getter calls the getters it depends on.
 * conditionSetFor picks the set by row width.
 */
#include "engine/filter/Conditions.h"

#include <algorithm>
#include <stdexcept>

#include "engine/filter/ConditionValues.h"

namespace velmora::filter {

namespace {

// Short names for the two scopes; each row of the five-number table sets one of them, while the
// six-number rows keep the default of ConditionDef.
constexpr ToleranceScope kListed = ToleranceScope::ListedRows;
constexpr ToleranceScope kAll = ToleranceScope::AllRows;

// One row per condition, in index order (k = the row's place). The saved-setting columns are the
// names existing profile files hold; the integrated rank is the order the integrated filter runs
// them in; a condition without a search slot has no history statistic.
// A row names only what differs from the defaults of ConditionDef; this compiler warns about
// every member a designated initializer leaves out.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
std::array<ConditionDef, kConditionCount> buildTable() {
  // A row's fields must stand in the order ConditionDef declares them, or the designated
  // initializers don't compile. One row too many is a compile error as well, but one too few is
  // not, hence the check after the table. Place and integratedRank are separate: rows 0 to 18 have
  // both equal, rows 19 and 20 run at ranks 24 and 25, and rows 21 to 25 move up to ranks 19 to
  // 23.
  std::array<ConditionDef, kConditionCount> table = {{
    // 0 各位数和
    {.caption = "各位数和", .button = "Option23", .boxes = "Text2", .searchSlot = 0, .historyColumn = "Znum",
     .name = "各位数和", .initialHigh = "999", .initialCount = "18", .lowColumn = "sh_1", .highColumn = "sh_2",
     .listColumn = "sh", .scope = kListed, .keyFilter = true, .integratedRank = 0, .value = &sumOfTicked},
    // 1 各位和个位
    {.caption = "各位和个位", .button = "Option3", .boxes = "Text3", .searchSlot = 1, .historyColumn = "Sumgwnum",
     .name = "各位和个位", .initialHigh = "9", .initialCount = "3", .lowColumn = "shgw_1", .highColumn = "shgw_2",
     .listColumn = "shg", .scope = kAll, .keyFilter = true, .integratedRank = 1, .value = &unitsDigitOfSum},
    // 2 连号个数
    {.caption = "连号个数", .button = "Option2", .boxes = "Text4", .searchSlot = 2, .historyColumn = "Lnum",
     .name = "连号个数", .initialHigh = "9", .initialCount = "2", .lowColumn = "lsh_1", .highColumn = "lsh_2",
     .listColumn = "lhg", .scope = kListed, .keyFilter = true, .integratedRank = 2, .value = &consecutivePairCount},
    // 3 偶数个数
    {.caption = "偶数个数", .button = "Option4", .boxes = "Text5", .searchSlot = 3, .historyColumn = "Onum",
     .name = "偶数个数", .initialHigh = "9", .initialCount = "2", .lowColumn = "os_1", .highColumn = "os_2",
     .listColumn = "osg", .scope = kAll, .keyFilter = true, .integratedRank = 3, .value = &evenCount},
    // 4 大数个数
    {.caption = "大数个数", .button = "Option5", .boxes = "Text6", .searchSlot = 4, .historyColumn = "Mornum",
     .name = "大数个数", .initialHigh = "9", .initialCount = "2", .lowColumn = "ds_1", .highColumn = "ds_2",
     .listColumn = "dsg", .scope = kAll, .keyFilter = true, .integratedRank = 4, .value = &bigCount},
    // 5 个位大数
    {.caption = "个位大数", .button = "Option8", .boxes = "Text7", .searchSlot = 5, .historyColumn = "Bignum",
     .name = "个位大数", .initialHigh = "9", .initialCount = "2", .lowColumn = "Gwds_1", .highColumn = "Gwds_2",
     .listColumn = "Gwd", .scope = kAll, .keyFilter = true, .integratedRank = 5, .value = &bigUnitsDigitCount},
    // 6 1~10区间
    {.caption = "1~10区间", .button = "Option9", .boxes = "Text8", .searchSlot = 6, .historyColumn = "Qnum0",
     .name = "1~10区间", .initialHigh = "9", .initialCount = "2", .lowColumn = "1to10_1", .highColumn = "1to10_2",
     .listColumn = "qj1", .scope = kAll, .keyFilter = true, .integratedRank = 6, .value = &lowZoneCount},
    // 7 11~20区间
    {.caption = "11~20区间", .button = "Option10", .boxes = "Text9", .searchSlot = 7, .historyColumn = "Qnum1",
     .name = "11~20区间", .initialHigh = "9", .initialCount = "2", .lowColumn = "11to20_1", .highColumn = "11to20_2",
     .listColumn = "qj2", .scope = kAll, .keyFilter = true, .integratedRank = 7, .value = &middleZoneCount},
    // 8 21以上
    {.caption = "21以上", .button = "Option11", .boxes = "Text10", .searchSlot = 8, .historyColumn = "Qnum2",
     .name = "21~30区间", .initialHigh = "9", .initialCount = "2", .lowColumn = "21up_1", .highColumn = "21up_2",
     .listColumn = "qj3", .scope = kAll, .keyFilter = true, .integratedRank = 8, .value = &highZoneCount},
    // 9 第1位
    {.caption = "第1位", .button = "Option13", .boxes = "Text12", .searchSlot = 10, .historyColumn = "fig1",
     .initialHigh = "99", .initialCount = "3", .lowColumn = "1z_1", .highColumn = "1z_2", .listColumn = "1w",
     .scope = kListed, .keyFilter = true, .shape = ConditionShape::Position, .position = 1, .integratedRank = 9,
     .value = &numberAtPosition1},
    // 10 第2位
    {.caption = "第2位", .button = "Option14", .boxes = "Text13", .searchSlot = 11, .historyColumn = "fig2",
     .initialHigh = "99", .initialCount = "3", .lowColumn = "2z_1", .highColumn = "2z_2", .listColumn = "2w",
     .scope = kListed, .keyFilter = true, .shape = ConditionShape::Position, .position = 2, .integratedRank = 10,
     .value = &numberAtPosition2},
    // 11 第3位
    {.caption = "第3位", .button = "Option15", .boxes = "Text14", .searchSlot = 12, .historyColumn = "fig3",
     .initialHigh = "99", .initialCount = "3", .lowColumn = "3z_1", .highColumn = "3z_2", .listColumn = "3w",
     .scope = kListed, .keyFilter = true, .shape = ConditionShape::Position, .position = 3, .integratedRank = 11,
     .value = &numberAtPosition3},
    // 12 第4位
    {.caption = "第4位", .button = "Option16", .boxes = "Text15", .searchSlot = 13, .historyColumn = "fig4",
     .initialHigh = "99", .initialCount = "3", .lowColumn = "4z_1", .highColumn = "4z_2", .listColumn = "4w",
     .scope = kListed, .keyFilter = true, .shape = ConditionShape::Position, .position = 4, .integratedRank = 12,
     .value = &numberAtPosition4},
    // 13 第5位
    {.caption = "第5位", .button = "Option17", .boxes = "Text16", .searchSlot = 14, .historyColumn = "fig5",
     .initialHigh = "99", .initialCount = "3", .lowColumn = "5z_1", .highColumn = "5z_2", .listColumn = "5w",
     .scope = kListed, .keyFilter = true, .shape = ConditionShape::Position, .position = 5, .integratedRank = 13,
     .value = &numberAtPosition5},
    // 14 最大差值
    {.caption = "最大差值", .button = "Option6", .boxes = "Text19", .searchSlot = 17, .historyColumn = "Mxzounum",
     .name = "最大差值", .initialHigh = "99", .initialCount = "3", .lowColumn = "zdzj_1", .highColumn = "zdzj_2",
     .listColumn = "zdc", .scope = kAll, .keyFilter = true, .minTickedPositions = 2, .integratedRank = 14,
     .value = &largestGap},
    // 15 首尾差值
    {.caption = "首尾差值", .button = "Option7", .boxes = "Text20", .searchSlot = 18, .historyColumn = "Apzounum",
     .name = "首尾差值", .initialHigh = "99", .initialCount = "5", .lowColumn = "czzj_1", .highColumn = "czzj_2",
     .listColumn = "swc", .scope = kAll, .keyFilter = true, .minTickedPositions = 1, .integratedRank = 15,
     .value = &firstToLastSpan},
    // 16 重上期个数
    {.caption = "重上期个数", .button = "Option20", .boxes = "Text21", .searchSlot = 19, .historyColumn = "Cnum",
     .name = "重上期个数", .initialHigh = "99", .initialCount = "2", .lowColumn = "csq_1", .highColumn = "csq_2",
     .listColumn = "csq", .scope = kListed, .keyFilter = true, .integratedRank = 16, .value = &latestDrawRepeats},
    // 17 复杂度AC值
    {.caption = "复杂度AC值", .button = "Option24", .boxes = "Text22", .searchSlot = 21, .historyColumn = "Fcodp",
     .name = "数字复杂度", .initialHigh = "99", .initialCount = "5", .lowColumn = "fzd_1", .highColumn = "fzd_2",
     .listColumn = "fzd", .scope = kListed, .keyFilter = true, .integratedRank = 17,
     .value = &acComplexity},
    // 18 遗漏极差
    {.caption = "遗漏极差", .button = "Option12", .boxes = "Text27", .searchSlot = 9, .historyColumn = "intYljz",
     .name = "遗漏极差", .initialHigh = "99", .initialCount = "5", .lowColumn = "Ylc_1", .highColumn = "Ylc_2",
     .listColumn = "Ylc", .scope = kListed, .minTickedPositions = 1, .integratedRank = 18, .value = &omissionSpread},
    // 19 小数之和
    {.caption = "小数之和", .button = "Option39", .boxes = "Text28", .searchSlot = 15, .historyColumn = "XZnum",
     .name = "小数之和", .initialHigh = "99", .initialCount = "5", .lowColumn = "Xsh_1", .highColumn = "Xsh_2",
     .listColumn = "Xsh", .scope = kAll, .integratedRank = 24, .value = &smallNumberSum},
    // 20 大数之和
    {.caption = "大数之和", .button = "Option40", .boxes = "Text29", .searchSlot = 16, .historyColumn = "DZnum",
     .name = "大数之和", .initialHigh = "99", .initialCount = "5", .lowColumn = "Dsh_1", .highColumn = "Dsh_2",
     .listColumn = "Dsh", .scope = kAll, .integratedRank = 25, .value = &bigNumberSum},
    // 21 自定区间
    {.caption = "自定区间", .valueListCaption = "指定号码", .button = "Option66", .boxes = "Text66", .name = "自定义区间",
     .initialHigh = "9", .initialCount = "9", .initialList = "0", .lowColumn = "Zdqj_2", .highColumn = "Zdqj_1",
     .listColumn = "Zdqj", .countLowColumn = "ZdqjNum_1", .countHighColumn = "ZdqjNum_2", .scope = kAll,
     .shape = ConditionShape::CustomInterval, .integratedRank = 19, .value = &intervalOrGivenCount},
    // 22 奇数之和
    {.caption = "奇数之和", .button = "Option32", .boxes = "Text23", .searchSlot = 25, .historyColumn = "Zjnum",
     .name = "奇数之和", .initialHigh = "99", .initialCount = "5", .lowColumn = "Jsh_1", .highColumn = "Jsh_2",
     .listColumn = "Jsh", .scope = kAll, .integratedRank = 20, .value = &oddNumberSum},
    // 23 偶数之和
    {.caption = "偶数之和", .button = "Option33", .boxes = "Text24", .searchSlot = 24, .historyColumn = "Zonum",
     .name = "偶数之和", .initialHigh = "99", .initialCount = "5", .lowColumn = "Osh_1", .highColumn = "Osh_2",
     .listColumn = "Osh", .scope = kAll, .integratedRank = 21, .value = &evenNumberSum},
    // 24 个位数和
    {.caption = "个位数和", .button = "Option34", .boxes = "Text25", .searchSlot = 23, .historyColumn = "Zgnum",
     .name = "个位数之和", .initialHigh = "99", .initialCount = "3", .lowColumn = "Gwh_1", .highColumn = "Gwh_2",
     .listColumn = "Gwh", .scope = kAll, .integratedRank = 22, .value = &unitsDigitSum},
    // 25 遗漏数和
    {.caption = "遗漏数和", .button = "Option35", .boxes = "Text26", .searchSlot = 22, .historyColumn = "Zynum",
     .name = "遗漏期数和", .initialHigh = "99", .initialCount = "5", .lowColumn = "Ylh_1", .highColumn = "Ylh_2",
     .listColumn = "Ylh", .scope = kAll, .integratedRank = 23, .value = &omissionSum},
    // 26 同尾个数
    {.caption = "同尾个数", .button = "Option41", .boxes = "Text30", .searchSlot = 26, .historyColumn = "Modenum",
     .name = "同尾个数", .initialHigh = "99", .initialCount = "5", .lowColumn = "Tws_1", .highColumn = "Tws_2",
     .listColumn = "Tws", .scope = kAll, .integratedRank = 26, .value = &sameTailCount},
  }};
  // Runs once over the finished rows, so a row in the middle that lacks its caption or its value
  // function is caught here too, before a caller can see the table.
  for (int k = 0; k < kConditionCount; ++k) {
    ConditionDef& d = table[static_cast<size_t>(k)];
    // The index comes from the place in the table and is not written in the rows. A row inserted
    // in the middle therefore shifts the index of every row after it, while the ranks, written by
    // hand, stay as they are.
    d.index = k;
    // kConditionCount one above the rows leaves an empty row at the end.
    if (d.caption.isEmpty() || !d.value) throw std::logic_error("the condition table has fewer rows than kConditionCount");
  }
  return table;
}
#pragma GCC diagnostic pop

// The order of the ticked conditions' indices by a key of their rows.
template <typename Key>
std::vector<int> orderBy(Key key) {
  // Starts from the identity order 0, 1, 2 and so on, and sorts indices instead of rows, so the
  // table itself is never moved and an index keeps its meaning.
  std::vector<int> order(kConditionCount);
  for (int k = 0; k < kConditionCount; ++k) order[static_cast<size_t>(k)] = k;
  // The keys are read through condition(), which builds the table on first use; buildTable must
  // therefore not call this, as it would re-enter a static still being initialized. The sort is
  // stable, so rows with equal keys keep their table order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(condition(a)) < key(condition(b)); });
  return order;
}

// The six-number window's conditions: every position counts, the zones are fixed, no reason is
// written, no value list, search or export. The position conditions test the number alone.
std::array<ConditionDef, kSixConditionCount> buildSixTable() {
  // Fills one row from plain literals. What isn't set here, such as the scope, the list column,
  // the search slot and the least number of ticks, keeps the default of ConditionDef.
  auto range = [](const char* caption, const char* tick, const char* button, const char* boxes, const char* high,
                  const char* low, const char* highCol, ValueFunction f, const char* header = nullptr) {
    ConditionDef d;
    // The captions hold Chinese text and have to be decoded as UTF-8; Latin-1 would turn each byte
    // into a character of its own. The control and column names are plain ASCII, for which
    // fromLatin1 is enough.
    d.caption = QString::fromUtf8(caption);
    d.tickCaption = QString::fromUtf8(tick);
    d.button = QString::fromLatin1(button);
    d.boxes = QString::fromLatin1(boxes);
    // Without a header the name repeats the caption. Only the third zone passes one: its caption
    // is 21以上区间 and its name 21以上.
    d.name = QString::fromUtf8(header ? header : caption);
    d.initialHigh = QString::fromLatin1(high);
    d.lowColumn = QString::fromLatin1(low);
    d.highColumn = QString::fromLatin1(highCol);
    d.keyFilter = true;
    d.value = f;
    d.writesReason = false;
    return d;
  };
  // Builds on range and then changes what differs for a single position. p counts from 1, as
  // numberAtPosition1 to numberAtPosition6 do, and f has to be the function for the same p, since
  // nothing here compares the two.
  auto position = [&](int p, const char* button, const char* boxes, const char* low, const char* highCol,
                      ValueFunction f) {
    // range takes char pointers, so the two byte arrays are named locals that outlive the call; a
    // pointer kept from an unnamed temporary would dangle. range copies the text into QStrings, so
    // the row no longer needs them afterwards. For p = 3 the texts are 第3位 and 第3位：.
    const QByteArray caption = QStringLiteral("第%1位").arg(p).toUtf8();
    const QByteArray tick = QStringLiteral("第%1位：").arg(p).toUtf8();
    ConditionDef d = range(caption.constData(), tick.constData(), button, boxes, "99", low, highCol, f);
    // range has just set the name to the caption. Position rows carry no name, the same as rows 9
    // to 13 of the five-number table.
    d.name.clear();
    d.shape = ConditionShape::PlainPosition;
    d.position = p;
    return d;
  };
  // Places 0 to 17 use the same value functions, buttons and boxes as rows 0 to 17 of the
  // five-number table. 第6位 stands at the end, at 18, and not after 第5位, which keeps those places
  // aligned. From 18 on the tables differ: there the five-number one has 遗漏极差, so an index is only
  // meaningful together with its set.
  std::array<ConditionDef, kSixConditionCount> t = {{
      range("各位数和", "各位数和：", "Option23", "Text2", "999", "sh_1", "sh_2", &sumOfTicked),
      range("各位和个位", "各位和个位：", "Option3", "Text3", "9", "shgw_1", "shgw_2", &unitsDigitOfSum),
      range("连号个数", "连号个数：", "Option2", "Text4", "9", "lsh_1", "lsh_2", &consecutivePairCount),
      range("偶数个数", "偶数个数：", "Option4", "Text5", "9", "os_1", "os_2", &evenCount),
      range("大数个数", "大数个数：", "Option5", "Text6", "9", "ds_1", "ds_2", &bigCount),
      range("个位大数", "个位大数：", "Option8", "Text7", "9", "Gwds_1", "Gwds_2", &bigUnitsDigitCount),
      range("1~10区间", "1~10区间：", "Option9", "Text8", "9", "1to10_1", "1to10_2", &lowZoneCount),
      range("11~20区间", "11~20区间：", "Option10", "Text9", "9", "11to20_1", "11to20_2", &middleZoneCount),
      range("21以上区间", "21以上：", "Option11", "Text10", "9", "21up_1", "21up_2", &highZoneCount, "21以上"),
      position(1, "Option13", "Text12", "1z_1", "1z_2", &numberAtPosition1),
      position(2, "Option14", "Text13", "2z_1", "2z_2", &numberAtPosition2),
      position(3, "Option15", "Text14", "3z_1", "3z_2", &numberAtPosition3),
      position(4, "Option16", "Text15", "4z_1", "4z_2", &numberAtPosition4),
      position(5, "Option17", "Text16", "5z_1", "5z_2", &numberAtPosition5),
      range("最大差值", "最大差值", "Option6", "Text19", "99", "zdzj_1", "zdzj_2", &largestGap),
      range("首尾差值", "首尾差值", "Option7", "Text20", "99", "czzj_1", "czzj_2", &firstToLastSpan),
      range("重上期个数", "重上期个数：", "Option20", "Text21", "99", "csq_1", "csq_2", &latestDrawRepeats),
      range("数字复杂度", "数字复杂度：", "Option24", "Text22", "99", "fzd_1", "fzd_2", &acComplexity),
      // 第6位 keeps no saved columns.
      position(6, "Option18", "Text17", "", "", &numberAtPosition6),
  }};
  // Index and rank are both the place in the table, so these conditions run in the order written
  // above. sixNumberSet lists that order itself and doesn't read the ranks; a different running
  // order has to be made in both.
  for (int k = 0; k < kSixConditionCount; ++k) {
    t[static_cast<size_t>(k)].index = k;
    t[static_cast<size_t>(k)].integratedRank = k;
  }
  return t;
}

}  // namespace

const std::array<ConditionDef, kSixConditionCount>& sixNumberConditions() {
  static const std::array<ConditionDef, kSixConditionCount> table = buildSixTable();
  return table;
}

// The set is given the addresses of the table and of the order, not copies. Both are statics
// completed before the set is, so they also outlive it.
const ConditionSet& fiveNumberSet() {
  static const ConditionSet set{conditions().data(), kConditionCount, &integratedOrder()};
  return set;
}

const ConditionSet& sixNumberSet() {
  // The identity order 0, 1, 2 and so on, matching the ranks buildSixTable assigns. It is static
  // because the set below keeps its address.
  static const std::vector<int> order = [] {
    std::vector<int> o(kSixConditionCount);
    for (int k = 0; k < kSixConditionCount; ++k) o[static_cast<size_t>(k)] = k;
    return o;
  }();
  static const ConditionSet set{sixNumberConditions().data(), kSixConditionCount, &order};
  return set;
}

// Only a width of exactly 6 selects the six-number set; every other width, 0 included, gets the
// five-number one.
const ConditionSet& conditionSetFor(int width) { return width == 6 ? sixNumberSet() : fiveNumberSet(); }

const std::array<ConditionDef, kConditionCount>& conditions() {
  // If buildTable throws, the static stays uninitialized: the exception reaches the caller, and
  // the next call builds the table again.
  static const std::array<ConditionDef, kConditionCount> table = buildTable();
  return table;
}

// k is the place in the five-number table, not a rank. at() checks it: an index past the end
// throws std::out_of_range, and so does a negative one, which the cast turns into a huge value.
const ConditionDef& condition(int k) { return conditions().at(static_cast<size_t>(k)); }

const std::vector<int>& integratedOrder() {
  // With the present ranks this gives 0 to 18, then 21, 22, 23, 24, 25, then 19, 20 and last 26.
  static const std::vector<int> order = orderBy([](const ConditionDef& d) { return d.integratedRank; });
  return order;
}

const std::vector<int>& exportOrder() {
  // Filters the integrated order instead of sorting anew, so the exported conditions keep the
  // relative order in which the integrated filter runs them, and a changed rank moves them here
  // too.
  static const std::vector<int> order = [] {
    std::vector<int> out;
    for (int k : integratedOrder())
      if (condition(k).exported()) out.push_back(k);
    return out;
  }();
  return order;
}

const ConditionDef& customIntervalCondition() {
  // The search runs once and the row is remembered. The lambda's written return type matters:
  // without it the lambda would return a copy, and the reference would be bound to that copy
  // instead of the row in the table.
  static const ConditionDef& custom = [] () -> const ConditionDef& {
    // The row is found by its shape, not by a fixed index, so it may move within the table. The
    // first match wins, which is row 21 at present.
    for (const ConditionDef& d : conditions())
      if (d.shape == ConditionShape::CustomInterval) return d;
    throw std::logic_error("the condition table has no given-numbers condition");
  }();
  return custom;
}

}  // namespace velmora::filter
