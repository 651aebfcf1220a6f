#include "engine/filter/Conditions.h"
#include "engine/filter/ConditionValues.h"

namespace velmora::filter {

namespace {

// 各位数和: the sum of the numbers at the ticked positions.
qint32 sumOfTicked(const RowView& row, const ValueContext& ctx) {
  qint32 sum = 0;
  for (int p = 0; p < 5; ++p) sum += ctx.weights[p] * row.fig[p];
  return sum;
}

struct Row {
  const char* caption;
  const char* button;
  const char* boxes;
  int searchIndex;
  const char* historyColumn;
  const char* name;
  const char* initialCount;
  const char* low;   // bound-pair stem, or the low column itself for the given-numbers condition
  const char* list;  // value-list column
  ToleranceScope scope;
  bool keyFilter;
  ValueFunction value;
};

constexpr ToleranceScope kListed = ToleranceScope::ListedRows;
constexpr ToleranceScope kAll = ToleranceScope::AllRows;

// One line per condition, in index order. Positions 9..13 and the given-numbers condition 21 are
// completed below; their shapes differ.
const Row kRows[kConditionCount] = {
    {"各位数和", "Option23", "Text2", 0, "Znum", "各位数和", "18", "sh", "sh", kListed, true, &sumOfTicked},
    {"各位和个位", "Option3", "Text3", 1, "Sumgwnum", "各位和个位", "3", "shgw", "shg", kAll, true, nullptr},
    {"连号个数", "Option2", "Text4", 2, "Lnum", "连号个数", "2", "lsh", "lhg", kListed, true, nullptr},
    {"偶数个数", "Option4", "Text5", 3, "Onum", "偶数个数", "2", "os", "osg", kAll, true, nullptr},
    {"大数个数", "Option5", "Text6", 4, "Mornum", "大数个数", "2", "ds", "dsg", kAll, true, nullptr},
    {"个位大数", "Option8", "Text7", 5, "Bignum", "个位大数", "2", "Gwds", "Gwd", kAll, true, nullptr},
    {"1~10区间", "Option9", "Text8", 6, "Qnum0", "1~10区间", "2", "1to10", "qj1", kAll, true, nullptr},
    {"11~20区间", "Option10", "Text9", 7, "Qnum1", "11~20区间", "2", "11to20", "qj2", kAll, true, nullptr},
    {"21以上", "Option11", "Text10", 8, "Qnum2", "21~30区间", "2", "21up", "qj3", kAll, true, nullptr},
    {"第1位", "Option13", "Text12", 10, "fig1", "", "3", "1z", "1w", kListed, true, nullptr},
    {"第2位", "Option14", "Text13", 11, "fig2", "", "3", "2z", "2w", kListed, true, nullptr},
    {"第3位", "Option15", "Text14", 12, "fig3", "", "3", "3z", "3w", kListed, true, nullptr},
    {"第4位", "Option16", "Text15", 13, "fig4", "", "3", "4z", "4w", kListed, true, nullptr},
    {"第5位", "Option17", "Text16", 14, "fig5", "", "3", "5z", "5w", kListed, true, nullptr},
    {"最大差值", "Option6", "Text19", 17, "Mxzounum", "最大差值", "3", "zdzj", "zdc", kAll, true, nullptr},
    {"首尾差值", "Option7", "Text20", 18, "Apzounum", "首尾差值", "5", "czzj", "swc", kAll, true, nullptr},
    {"重上期个数", "Option20", "Text21", 19, "Cnum", "重上期个数", "2", "csq", "csq", kListed, true, nullptr},
    {"复杂度AC值", "Option24", "Text22", 21, "Fcodp", "数字复杂度", "5", "fzd", "fzd", kListed, true, nullptr},
    {"遗漏极差", "Option12", "Text27", 9, "intYljz", "遗漏极差", "5", "Ylc", "Ylc", kListed, false, nullptr},
    {"小数之和", "Option39", "Text28", 15, "XZnum", "小数之和", "5", "Xsh", "Xsh", kAll, false, nullptr},
    {"大数之和", "Option40", "Text29", 16, "DZnum", "大数之和", "5", "Dsh", "Dsh", kAll, false, nullptr},
    {"自定区间", "Option66", "Text66", -1, "", "自定义区间", "", "Zdqj_2", "Zdqj", kAll, false, nullptr},
    {"奇数之和", "Option32", "Text23", 25, "Zjnum", "奇数之和", "5", "Jsh", "Jsh", kAll, false, nullptr},
    {"偶数之和", "Option33", "Text24", 24, "Zonum", "偶数之和", "5", "Osh", "Osh", kAll, false, nullptr},
    {"个位数和", "Option34", "Text25", 23, "Zgnum", "个位数之和", "3", "Gwh", "Gwh", kAll, false, nullptr},
    {"遗漏数和", "Option35", "Text26", 22, "Zynum", "遗漏期数和", "5", "Ylh", "Ylh", kAll, false, nullptr},
    {"同尾个数", "Option41", "Text30", 26, "Modenum", "同尾个数", "5", "Tws", "Tws", kAll, false, nullptr},
};

std::array<ConditionDef, kConditionCount> buildTable() {
  std::array<ConditionDef, kConditionCount> table;
  for (int k = 0; k < kConditionCount; ++k) {
    const Row& r = kRows[k];
    ConditionDef& d = table[k];
    d.index = k;
    d.caption = QString::fromUtf8(r.caption);
    d.button = QString::fromLatin1(r.button);
    d.boxes = QString::fromLatin1(r.boxes);
    d.searchIndex = r.searchIndex;
    d.historyColumn = QString::fromLatin1(r.historyColumn);
    d.name = QString::fromUtf8(r.name);
    d.initialCount = QString::fromLatin1(r.initialCount);
    d.initialHigh = k == 0 ? QStringLiteral("999") : k <= 8 ? QStringLiteral("9") : QStringLiteral("99");
    d.lowColumn = QString::fromLatin1(r.low) + "_1";
    d.highColumn = QString::fromLatin1(r.low) + "_2";
    d.listColumn = QString::fromLatin1(r.list);
    d.scope = r.scope;
    d.keyFilter = r.keyFilter;
    d.value = r.value ? r.value : conditionValue(k);
    d.minTickedPositions = minimumTickedPositions(k);
    if (k >= 9 && k <= 13) {
      d.shape = ConditionShape::Position;
      d.position = k - 8;
    }
  }
  // The given-numbers condition: interval ends in Text66(3) (lower, "Zdqj_2") and Text66(2)
  // (upper, "Zdqj_1"), the given numbers in `TxtZdqj` ("Zdqj"); no history search.
  ConditionDef& c = table[kCustomIntervalCondition];
  c.shape = ConditionShape::CustomInterval;
  c.valueListCaption = QStringLiteral("指定号码");
  c.lowColumn = QStringLiteral("Zdqj_2");
  c.highColumn = QStringLiteral("Zdqj_1");
  c.initialHigh = QStringLiteral("9");
  return table;
}

}  // namespace

const std::array<ConditionDef, kConditionCount>& conditions() {
  static const std::array<ConditionDef, kConditionCount> table = buildTable();
  return table;
}

const ConditionDef& condition(int k) { return conditions().at(static_cast<size_t>(k)); }

const std::vector<int>& integratedOrder() {
  static const std::vector<int> order = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                         14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 19, 20, 26};
  return order;
}

const std::vector<int>& exportOrder() {
  static const std::vector<int> order = [] {
    std::vector<int> out;
    for (int k : integratedOrder())
      if (condition(k).exported()) out.push_back(k);
    return out;
  }();
  return order;
}

const std::vector<int>& historyFillOrder(bool valueLists) {
  // The bounds pass fills the complexity right after the zones, the list pass after the repeats.
  static const std::vector<int> bounds = {0,  1,  2,  3,  4,  5,  6,  7,  8,  17, 9,  10, 11,
                                          12, 13, 14, 15, 16, 25, 24, 23, 22, 18, 19, 20, 26};
  static const std::vector<int> lists = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                         13, 14, 15, 16, 17, 25, 24, 23, 22, 18, 19, 20, 26};
  return valueLists ? lists : bounds;
}

}  // namespace velmora::filter
