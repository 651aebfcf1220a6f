#include "ui/analysis/StatisticItems.h"

#include <QRegularExpression>

namespace velmora::analysis {

const std::vector<StatisticItem>& distributionItems() {
  static const std::vector<StatisticItem> items = {
      {"mnuTjwei_1", "第一位统计(&O)", "fig1"},
      {"mnuTjwei_2", "第二位统计(&W)", "fig2"},
      {"mnuTjwei_3", "第三位统计(&T)", "fig3"},
      {"mnuTjwei_4", "第四位统计(&F)", "fig4"},
      {"mnuTjwei_5", "第五位统计(&V)", "fig5"},
      {"mnuTjheshu", "各位和数统计(&S)", "Znum"},
      {"mnuTjqujian", "区间分布统计(&Q)", "Qnum"},
      {"mnuTjchonghao", "历史重上统计(&C)", "Cnum"},
      {"mnuTjoushu", "历史偶数统计(&O)", "Onum"},
      {"mnuTjdashu", "历史大数统计(&B)", "Bignum"},
      {"mnuTjshunhao", "历史连号统计(S)", "Lnum"},
      {"mnuTjgaolian", "历史连阶统计(&N)", "Lxnum"},
      {"mnuTjchuizhou", "首尾差值统计(&U)", "Apzounum"},
      {"mnuTjzuizhou", "最大差值统计(&Z)", "Mxzounum"},
      {"mnuTjac", "历史AC值统计(&F)", "Fcodp"},
      {"mnuTjgetong", "个位同号统计(&G)", "Modenum"},
      {"mnuzsgwh", "个位和值参数统计(&W)", "Zgnum"},
      {"mnuzsjsh", "奇数和值参数统计(&V)", "Zjnum"},
      {"mnuzsosh", "偶数和值参数统计(&I)", "Zonum"},
      {"mnuzsxsh", "小数和值参数统计(&L)", "XZnum"},
      {"mnuzsdsh", "大数和值参数统计(B)", "DZnum"},
      {"mnuzsylh", "遗漏和值参数统计(&Y)", "Zynum"},
      {"mnuYlZfT", "遗漏极差统计(Q)", "intYljz"},
  };
  return items;
}

const std::vector<StatisticItem>& trendItems() {
  static const std::vector<StatisticItem> items = {
      {"mnugwhs", "个位和值参数走势(&G)", "Zgnum"},
      {"mnujshs", "奇数和值参数走势(D)", "Zjnum"},
      {"mnuoshs", "偶数和值参数走势(&V)", "Zonum"},
      {"mnuxshs", "小数和值参数走势(&L)", "XZnum"},
      {"mnudshs", "大数和值参数走势(B)", "DZnum"},
      {"mnuylhs", "遗漏和值参数走势(L)", "Zynum"},
      {"mnuYlZf", "遗漏极差走势(&Q)", "intYljz"},
  };
  return items;
}

QString menuWords(const QString& caption) {
  // "(&B)", or "(B)" where the letter was taken by an item before it.
  static const QRegularExpression accessKey(QStringLiteral("\\(&?[A-Za-z0-9]\\)"));
  QString words = caption;
  words.remove(accessKey);
  words.remove(QLatin1Char('&'));
  return words.trimmed();
}

QString statisticName(const std::vector<StatisticItem>& items, const QString& column, const QString& fallback) {
  for (const StatisticItem& i : items)
    if (column.compare(QLatin1String(i.column), Qt::CaseInsensitive) == 0) return menuWords(QString::fromUtf8(i.caption));
  return fallback;
}

}  // namespace velmora::analysis
