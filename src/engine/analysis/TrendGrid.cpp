/*
 * Builds table grids that show, draw by draw, how many of the five numbers fall in each class, by
 * filling the column that stands for that count. trendLayout fixes a statistic's columns, classes
 * and summary rows. The TrendSheet constructor then walks the history once in draw order, adds up
 * the summaries and maps columns back to classes. The cell queries read those results without
 * changing them, so a layout's class order must match the order in which the constructor fills the
 * counts.
 */
#include "engine/analysis/TrendGrid.h"

#include <algorithm>
#include <stdexcept>

namespace velmora::analysis {

const std::vector<TrendDescriptor>& trendGrids() {
  // Odd, Even, Big and Small share one window name, so that name does not identify a grid; the
  // statistic does.
  static const std::vector<TrendDescriptor> grids = {
      {TrendStatistic::Zones, "frmPicQj5", QStringLiteral("5区间参数"), "mnu5qu", QStringLiteral("5区间表格走势(&U)"), 75, true},
      {TrendStatistic::Edge, "frmPicBianhao", QStringLiteral("边号参数"), "mnuBianBz", QStringLiteral("边号表格走势(&B)"), 90, true},
      {TrendStatistic::Repeat, "frmPicChonghao", QStringLiteral("重上期号参数"), "mnuChongBz", QStringLiteral("重号表格走势(&C)"), 90, true},
      {TrendStatistic::Consecutive, "frmPicLianhao", QStringLiteral("连号参数"), "mnuLianBz", QStringLiteral("连号表格走势(&L)"), 90, true},
      {TrendStatistic::SameParity, "frmPicJOLianhao", QStringLiteral("奇偶连号参数"), "mnuJoLianBz", QStringLiteral("奇偶连号表格走势(&J)"), 90, true},
      {TrendStatistic::Tails, "frmPicWei", QStringLiteral("尾数参数"), "mnuWeiBz", QStringLiteral("尾号表格走势(&W)"), 75, false},
      {TrendStatistic::Odd, "frmPicJODS", QStringLiteral("参数列表"), "mnuJodx_0", QStringLiteral("奇数表格走势(&I)"), 90, true},
      {TrendStatistic::Even, "frmPicJODS", QStringLiteral("参数列表"), "mnuJodx_1", QStringLiteral("偶数表格走势(&O)"), 90, true},
      {TrendStatistic::Big, "frmPicJODS", QStringLiteral("参数列表"), "mnuJodx_2", QStringLiteral("大数表格走势(&D)"), 90, true},
      {TrendStatistic::Small, "frmPicJODS", QStringLiteral("参数列表"), "mnuJodx_3", QStringLiteral("小数表格走势(&X)"), 90, true},
      {TrendStatistic::Omission, "frmPicYL", QStringLiteral("遗漏分布"), "mnuYlbg", QStringLiteral("遗漏表格走势(&R)"), 75, false},
      {TrendStatistic::Appearances, "frmPic10Apper", QStringLiteral("前10期出现次数分布"), "mnu10Bg", QStringLiteral("10期出现次数表格走势(&V)"), 75, false},
  };
  return grids;
}

const TrendDescriptor& trendGrid(TrendStatistic statistic) {
  // Searches by value, so the table may follow the menu's order instead of the enum's.
  for (const TrendDescriptor& d : trendGrids())
    if (d.statistic == statistic) return d;
  throw std::logic_error("unknown table trend");
}

namespace {

// Writes one text per cell from column first onwards and drops those past the row's end; first
// must not be negative.
void setTexts(std::vector<QString>& row, int first, const QStringList& texts) {
  for (int k = 0; k < texts.size(); ++k)
    if (first + k < int(row.size())) row[std::size_t(first + k)] = texts[k];
}

// Sizes all per-column vectors alike, so one column index fits each of them. There must be at
// least one column, as column 0 gets its own width.
TrendLayout frame(int columns, int col0, int value) {
  TrendLayout l;
  l.columns = columns;
  l.title.assign(std::size_t(columns), QString());
  l.labels.assign(std::size_t(columns), QString());
  l.separator.assign(std::size_t(columns), false);
  l.widthTwips.assign(std::size_t(columns), value);
  l.widthTwips[0] = col0;
  return l;
}

// Must follow frame, whose uniform widths it overrides; the columns are not range-checked.
void separators(TrendLayout& l, std::initializer_list<int> columns, int width) {
  for (int c : columns) {
    l.separator[std::size_t(c)] = true;
    l.widthTwips[std::size_t(c)] = width;
  }
}

// The five windows of one count per draw.
TrendLayout singleCount(TrendStatistic s) {
  const bool compared = s == TrendStatistic::Edge || s == TrendStatistic::Repeat;
  TrendLayout l = frame(compared ? 9 : 8, 1000, 320);
  // Draw 1 has no predecessor to compare with, so these two statistics start at draw 2.
  l.firstDraw = compared ? 2 : 1;
  // Column k + 1 stands for count k. A draw has five numbers, so the columns labelled 6 and 7 stay
  // empty. The units column 0 means no summary.
  l.classes.push_back({1, l.columns - 1, 0});
  l.labels[0] = QStringLiteral("个数");
  for (int k = 0; k + 1 < l.columns; ++k) l.labels[std::size_t(k + 1)] = QString::number(k);
  switch (s) {
    case TrendStatistic::Edge: setTexts(l.title, 1, {"上", "期", "边", "号", "个", "数"}); break;
    case TrendStatistic::Repeat: setTexts(l.title, 1, {"重", "上", "期", "号", "个", "数"}); break;
    case TrendStatistic::Odd: setTexts(l.title, 2, {"奇", "数", "个", "数"}); break;
    case TrendStatistic::Even: setTexts(l.title, 2, {"偶", "数", "个", "数"}); break;
    case TrendStatistic::Big: setTexts(l.title, 2, {"大", "数", "个", "数"}); break;
    case TrendStatistic::Small: setTexts(l.title, 2, {"小", "数", "个", "数"}); break;
    default: setTexts(l.title, 2, {"连", "号", "个", "数"}); break;
  }
  return l;
}

TrendLayout zones() {
  TrendLayout l = frame(31, 800, 280);
  separators(l, {6, 12, 18, 24, 30}, 80);
  l.title[0] = QStringLiteral("区间");
  l.labels[0] = QStringLiteral("期号");
  // Zone z takes columns 6z + 1 to 6z + 6. Zone 1 counts 0..5 in columns 7..12, and its totals end
  // in column 11, just before the separator.
  for (int z = 0; z < 5; ++z) {
    // The count 5 stands in the zone's own separator column.
    l.classes.push_back({6 * z + 1, 6, 6 * z + 5});
    setTexts(l.title, 6 * z + 2, {QString::number(kZoneWidth * z + 1), "~", QString::number(kZoneWidth * (z + 1))});
    setTexts(l.labels, 6 * z + 1, {"0", "1", "2", "3", "4", "5"});
  }
  l.summaries = {{QStringLiteral("近十区间次"), true}, {QStringLiteral("区间总计"), false}};
  return l;
}

TrendLayout tails() {
  TrendLayout l = frame(69, 800, 180);
  separators(l, {1, 7, 13, 19, 25, 31, 37, 43, 49, 55, 61}, 40);
  // Digit d takes columns 6d + 2 to 6d + 6 for the counts 0..4, followed by a separator that
  // belongs to no digit.
  for (int d = 0; d < 10; ++d) {
    l.classes.push_back({6 * d + 2, 5, 6 * d + 6});
    l.title[std::size_t(6 * d + 3)] = QString::number(d);
    l.title[std::size_t(6 * d + 5)] = QStringLiteral("尾");
    setTexts(l.labels, 6 * d + 2, {"0", "1", "2", "3", "4"});
  }
  // The count of distinct last digits, 1..7, has no summary.
  l.classes.push_back({61, 8, 0});
  // This class starts on separator column 61, so count v falls in column 61 + v: four distinct
  // digits fill column 65, labelled 4.
  setTexts(l.title, 63, {"尾", "数", "个", "数"});
  setTexts(l.labels, 62, {"1", "2", "3", "4", "5", "6", "7"});
  l.summaries = {{QStringLiteral("近十尾数次"), true}, {QStringLiteral("尾数次总计"), false}};
  return l;
}

TrendLayout classesOfFive(TrendStatistic s) {
  TrendLayout l = frame(36, 800, 280);
  separators(l, {7, 14, 21, 28, 35}, 80);
  // Here the separator is a column of its own after the counts 0..5, so a total has six cells.
  // Class 4 also gathers all higher values and gets its title separately below.
  for (int c = 0; c < 5; ++c) {
    l.classes.push_back({7 * c + 1, 6, 7 * c + 6});
    setTexts(l.labels, 7 * c + 1, {"0", "1", "2", "3", "4", "5"});
    if (c < 4) {
      l.title[std::size_t(7 * c + 2)] = QString::number(c);
      l.title[std::size_t(7 * c + 4)] = QStringLiteral("次");
    }
  }
  setTexts(l.title, 30, {"4", "", "以", "上"});
  l.labels[0] = QStringLiteral("期号");
  if (s == TrendStatistic::Omission) {
    l.title[0] = QStringLiteral("遗漏");
    l.summaries = {{QStringLiteral("近十遗漏计"), true}, {QStringLiteral("遗漏总计"), false}};
  } else {
    l.title[0] = QStringLiteral("出现次");
    l.summaries = {{QStringLiteral("前期总计"), false}};
  }
  return l;
}

}  // namespace

TrendLayout trendLayout(TrendStatistic s) {
  switch (s) {
    case TrendStatistic::Zones: return zones();
    case TrendStatistic::Tails: return tails();
    case TrendStatistic::Omission:
    case TrendStatistic::Appearances: return classesOfFive(s);
    default: return singleCount(s);
  }
}

// Walks both sorted draws together; the arrays are copies, so sorting leaves the caller's data
// alone. Each match uses up both numbers, so 5 followed by 4 and 6 counts once. For 3 8 12 20 25
// and then 4 8 13 19 30, the pairs 3-4, 12-13 and 20-19 count, 8-8 does not, and the result is 3.
int edgeCount(std::array<int, 5> p, std::array<int, 5> c) {
  std::sort(p.begin(), p.end());
  std::sort(c.begin(), c.end());
  int j = 0, k = 0, count = 0;
  while (j < 5 && k < 5) {
    if (p[j] < c[k] - 1) ++j;
    else if (p[j] > c[k] + 1) ++k;
    else {
      if (p[j] != c[k]) ++count;  // a repeated number is no edge number
      ++j;
      ++k;
    }
  }
  return count;
}

// The same walk, matching equal numbers only: 1 5 9 14 20 and then 5 9 10 20 22 share 5, 9 and 20,
// giving 3.
int repeatCount(std::array<int, 5> p, std::array<int, 5> c) {
  std::sort(p.begin(), p.end());
  std::sort(c.begin(), c.end());
  int j = 0, k = 0, count = 0;
  while (j < 5 && k < 5) {
    if (p[j] < c[k]) ++j;
    else if (p[j] > c[k]) ++k;
    else {
      ++count;
      ++j;
      ++k;
    }
  }
  return count;
}

TrendSheet::TrendSheet(const HistoryCopy& h, TrendStatistic statistic)
    : statistic_(statistic), layout_(trendLayout(statistic)), count_(h.count) {
  const std::size_t classes = layout_.classes.size();
  // One extra row lets draws be indexed from 1. The -1 stays for row 0 and for draws before the
  // first counted one, and can never equal a column's value.
  counts_.assign((std::size_t(count_) + 1) * classes, -1);
  issues_.assign(std::size_t(count_) + 1, 0);
  const int N = h.poolSize;
  std::array<int, 31> recent{};    // draws among the ten before that held n
  std::array<int, 31> omission{};  // draws since n came up
  for (int i = 1; i <= count_; ++i) {
    issues_[std::size_t(i)] = h.draws[std::size_t(i)][0];
    largestIssue_ = std::max(largestIssue_, issues_[std::size_t(i)]);
    // Skipped after the issue is stored, since the row still exists. This also keeps i - 1 at 1 or
    // more for Edge and Repeat.
    if (i < layout_.firstDraw) continue;
    signed char* out = &counts_[std::size_t(i) * classes];
    std::fill(out, out + classes, 0);
    const std::array<int, 5> c = h.sorted(i);
    auto countIf = [&](auto test) {
      int n = 0;
      for (int x : c) n += test(x) ? 1 : 0;
      return n;
    };
    switch (statistic) {
      case TrendStatistic::Edge: out[0] = char(edgeCount(h.sorted(i - 1), c)); break;
      case TrendStatistic::Repeat: out[0] = char(repeatCount(h.sorted(i - 1), c)); break;
      case TrendStatistic::Odd: out[0] = char(countIf([](int x) { return x % 2 == 1; })); break;
      case TrendStatistic::Even: out[0] = char(countIf([](int x) { return x % 2 == 0; })); break;
      // Big and Small split the pool without overlap: with N = 23, 11 is small and 12 is big.
      case TrendStatistic::Big: out[0] = char(countIf([N](int x) { return x > N / 2.0; })); break;
      case TrendStatistic::Small: out[0] = char(countIf([N](int x) { return x <= N / 2.0; })); break;
      case TrendStatistic::Consecutive:
      case TrendStatistic::SameParity: {
        const int step = statistic == TrendStatistic::Consecutive ? 1 : 2;
        // Compares neighbours in sorted order, so c must be ascending. The numbers 3, 4, 5 give
        // two pairs with step 1 and none with step 2.
        for (int k = 0; k < 4; ++k) out[0] = char(out[0] + (c[k] + step == c[k + 1] ? 1 : 0));
        break;
      }
      case TrendStatistic::Zones:
        // Five zones of five, 1..25 in every game: a number above 25 belongs to none.
        for (int x : c)
          if (x >= 1 && x <= kZones * kZoneWidth) ++out[(x - 1) / kZoneWidth];
        break;
      case TrendStatistic::Tails: {
        for (int x : c) ++out[x % 10];
        // Slots 0..9 hold the counts per digit and must be filled first. For 3, 13, 20, 21, 30 the
        // digits 0, 1 and 3 occur, so slot 10 becomes 3.
        out[10] = char(std::count_if(out, out + 10, [](signed char v) { return v > 0; }));
        break;
      }
      case TrendStatistic::Appearances:
        // Read before the update below, so a draw does not count itself; 4 or more share the last
        // class.
        for (int x : c) ++out[std::min(recent[x], 4)];
        for (int x : c) ++recent[x];
        // Drops the draw that leaves the window: after draw 11 is added, draw 1 goes, and draw 12
        // sees draws 2..11.
        if (i > 10)
          for (int x : h.sorted(i - 10)) --recent[x];
        break;
      case TrendStatistic::Omission:
        // Classified before the counters move on. A number drawn in draws 5 and 8 stands at 2 when
        // draw 8 is read. One not yet drawn counts from the start of the history.
        for (int x : c) ++out[std::min(omission[x], 4)];
        for (int& o : omission) ++o;
        for (int x : c) omission[x] = 0;
        break;
    }
  }

  // Totals: how many drawn numbers fell in each class, over every draw or the last ten.
  for (const TrendLayout::Summary& s : layout_.summaries) {
    std::vector<qint64> totals(classes, 0);
    // With 25 draws the last ten are 16..25; with fewer than ten, all are taken.
    for (int i = s.lastTen ? std::max(1, count_ - 9) : 1; i <= count_; ++i)
      if (i >= layout_.firstDraw)
        for (std::size_t cl = 0; cl < classes; ++cl) totals[cl] += counts_[std::size_t(i) * classes + cl];
    std::vector<QString> row(std::size_t(layout_.columns));
    row[0] = s.label;
    for (std::size_t cl = 0; cl < classes; ++cl) {
      const int units = layout_.classes[cl].unitsColumn;
      if (units <= 0) continue;
      // One digit a cell, the units in the units column; a total with more digits than its class
      // has columns keeps its leading digits together in the class's first column.
      const int cells = units - layout_.classes[cl].firstColumn + 1;
      // In a class with first column 1 and units column 5, a total of 123456 puts 6, 5, 4, 3 in
      // columns 5 down to 2 and "12" in column 1.
      const QString digits = QString::number(totals[cl]);
      for (int j = 0; j < digits.size(); ++j) {
        if (j == cells - 1) {
          row[std::size_t(units - j)] = digits.left(digits.size() - j);
          break;
        }
        row[std::size_t(units - j)] = digits.at(digits.size() - 1 - j);
      }
    }
    // Both vectors grow together, so one summary index serves the numbers and their texts.
    totals_.push_back(std::move(totals));
    summaryText_.push_back(std::move(row));
  }

  // Column 0 and separators outside any class keep -1, while a separator that doubles as a count
  // column gets its class.
  columnClass_.assign(std::size_t(layout_.columns), -1);
  for (std::size_t cl = 0; cl < classes; ++cl)
    for (int v = 0; v < layout_.classes[cl].values; ++v)
      if (int col = layout_.classes[cl].firstColumn + v; col < layout_.columns) columnClass_[std::size_t(col)] = char(cl);
}

int TrendSheet::count(int draw, int cls) const {
  if (draw < 1 || draw > count_ || cls < 0 || cls >= int(layout_.classes.size())) return -1;
  return counts_[std::size_t(draw) * layout_.classes.size() + std::size_t(cls)];
}

// Rows 0 and 1 are headings, so row 2 is draw 1. A column answers only when the draw's count
// equals its own value: two numbers in zone 1 give 2 in column 9 and -1 in that zone's other
// columns.
int TrendSheet::valueAt(int row, int column) const {
  const int draw = row - 1;
  if (row < 2 || draw > count_ || column < 1 || column >= layout_.columns) return -1;
  const int cls = columnClass_[std::size_t(column)];
  if (cls < 0) return -1;
  const int v = column - layout_.classes[std::size_t(cls)].firstColumn;
  return count(draw, cls) == v ? v : -1;
}

QString TrendSheet::widestNumber(int column) const {
  if (column < 0 || column >= columns()) return {};
  if (column == 0) return count_ > 0 ? QString::number(largestIssue_) : QString();
  // A count column shows its own value; a summary row may put several digits in one cell.
  QString widest;
  if (const int cls = columnClass_[std::size_t(column)]; cls >= 0)
    widest = QString::number(column - layout_.classes[std::size_t(cls)].firstColumn);
  // Compares the number of characters, not pixel widths.
  for (const std::vector<QString>& row : summaryText_)
    if (row[std::size_t(column)].size() > widest.size()) widest = row[std::size_t(column)];
  return widest;
}

QString TrendSheet::text(int row, int column) const {
  if (row < 0 || column < 0 || row >= rows() || column >= columns()) return {};
  if (row == 0) return layout_.title[std::size_t(column)];
  if (row == 1) return layout_.labels[std::size_t(column)];
  const int draw = row - 1;
  if (draw <= count_) {
    if (column == 0)
      return draw < layout_.firstDraw ? QStringLiteral("期数") : QString::number(issues_[std::size_t(draw)]);
    const int v = valueAt(row, column);
    return v >= 0 ? QString::number(v) : QString();
  }
  // The first row after the draws has draw = count_ + 1 and so reads summary 0.
  return summaryText_[std::size_t(draw - count_ - 1)][std::size_t(column)];
}

CellMark TrendSheet::mark(int row, int column) const {
  if (column < 0 || column >= layout_.columns || row < 0 || row >= rows()) return CellMark::None;
  // Tested before the separator, so a count of 5 in a zone's separator column shows as a hit.
  if (valueAt(row, column) >= 0) return CellMark::Hit;
  return layout_.separator[std::size_t(column)] ? CellMark::Separator : CellMark::None;
}

}  // namespace velmora::analysis
