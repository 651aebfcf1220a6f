/*
 * Keeps one constant table that ties each statistic to the history column its values come from and
 * to the menu items that chart it. Lookups use the enum value as an index into that table, so a
 * new statistic needs its row at the same place as its enumerator. Positions and computed
 * statistics share the table and are told apart by the sign of the source's stat.
 */
#include "engine/analysis/Statistic.h"

#include "engine/history/DrawStats.h"

namespace velmora::analysis {

namespace {
// The -1 marks a source as a position; isPosition tests for it, so the stat columns must not be
// negative.
constexpr HistColumn position(int k) { return {-1, k}; }
constexpr HistColumn stat(int column) { return {column, 0}; }
}  // namespace

const std::vector<StatisticRow>& statistics() {
  using S = Statistic;
  // Built on the first call and kept until the program ends, so references to rows stay valid.
  // Rows with five values leave the trend item and caption null.
  static const std::vector<StatisticRow> rows = {
      {S::fig1, "fig1", position(1), "mnuTjwei_1", "第一位统计(&O)"},
      {S::fig2, "fig2", position(2), "mnuTjwei_2", "第二位统计(&W)"},
      {S::fig3, "fig3", position(3), "mnuTjwei_3", "第三位统计(&T)"},
      {S::fig4, "fig4", position(4), "mnuTjwei_4", "第四位统计(&F)"},
      {S::fig5, "fig5", position(5), "mnuTjwei_5", "第五位统计(&V)"},
      {S::Znum, "Znum", stat(kZnum), "mnuTjheshu", "各位和数统计(&S)"},
      {S::Qnum, "Qnum", stat(kQnum0), "mnuTjqujian", "区间分布统计(&Q)"},
      {S::Cnum, "Cnum", stat(kCnum), "mnuTjchonghao", "历史重上统计(&C)"},
      {S::Onum, "Onum", stat(kOnum), "mnuTjoushu", "历史偶数统计(&O)"},
      {S::Bignum, "Bignum", stat(kBignum), "mnuTjdashu", "历史大数统计(&B)"},
      {S::Lnum, "Lnum", stat(kLnum), "mnuTjshunhao", "历史连号统计(S)"},
      {S::Lxnum, "Lxnum", stat(kLxnum), "mnuTjgaolian", "历史连阶统计(&N)"},
      {S::Apzounum, "Apzounum", stat(kApzounum), "mnuTjchuizhou", "首尾差值统计(&U)"},
      {S::Mxzounum, "Mxzounum", stat(kMxzounum), "mnuTjzuizhou", "最大差值统计(&Z)"},
      {S::Fcodp, "Fcodp", stat(kFcodp), "mnuTjac", "历史AC值统计(&F)"},
      {S::Modenum, "Modenum", stat(kModenum), "mnuTjgetong", "个位同号统计(&G)"},
      {S::Zgnum, "Zgnum", stat(kZgnum), "mnuzsgwh", "个位和值参数统计(&W)", "mnugwhs", "个位和值参数走势(&G)"},
      {S::Zjnum, "Zjnum", stat(kZjnum), "mnuzsjsh", "奇数和值参数统计(&V)", "mnujshs", "奇数和值参数走势(D)"},
      {S::Zonum, "Zonum", stat(kZonum), "mnuzsosh", "偶数和值参数统计(&I)", "mnuoshs", "偶数和值参数走势(&V)"},
      {S::XZnum, "XZnum", stat(kXZnum), "mnuzsxsh", "小数和值参数统计(&L)", "mnuxshs", "小数和值参数走势(&L)"},
      {S::DZnum, "DZnum", stat(kDZnum), "mnuzsdsh", "大数和值参数统计(B)", "mnudshs", "大数和值参数走势(B)"},
      {S::Zynum, "Zynum", stat(kZynum), "mnuzsylh", "遗漏和值参数统计(&Y)", "mnuylhs", "遗漏和值参数走势(L)"},
      {S::intYljz, "intYljz", stat(kIntYljz), "mnuYlZfT", "遗漏极差统计(Q)", "mnuYlZf", "遗漏极差走势(&Q)"},
  };
  return rows;
}

const StatisticRow& statisticRow(Statistic statistic) {
  const StatisticRow& row = statistics()[std::size_t(statistic)];
  // Checked in builds with assertions only; elsewhere a misplaced row is returned unnoticed.
  Q_ASSERT(row.id == statistic);
  return row;
}

bool isPosition(Statistic statistic) { return statisticRow(statistic).source.stat < 0; }

}  // namespace velmora::analysis
