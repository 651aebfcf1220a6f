#include "engine/filter/FilterModes.h"

namespace velmora::filter {

const std::array<FilterMode, kModeCount>& filterModes() {
  static const QString add = QStringLiteral("添加到组号模板(&A)");
  static const QString listFirst = QStringLiteral("还没有可以过滤的组合，请先排列组合。");
  static const QString wheelFirst = QStringLiteral("还没有旋转矩阵组合，请先选好号码，在“组号方式”菜单中用一个旋转矩阵排列组合。");
  static const QString readFirst = QStringLiteral("还没有读取过组号文本，请先用“读取组号文本过滤”读取一个组号文本。");
  static const std::array<FilterMode, kModeCount> modes = {{
      {"GAganMb", "zuhe", OpeningKind::ListRemaining, OpeningList::AllRemaining, "Zuhe.xlsx", true,
       TemplateButton::AddRemaining, add, listFirst},
      {"GAgan", "zuhe", OpeningKind::GenerateCombinations, OpeningList::FirstPage, "Zuhe.xlsx", true,
       TemplateButton::AddRemaining, add, listFirst},
      {"Gdanagan", "zuhe", OpeningKind::GenerateBankerDrag, OpeningList::FirstPage, "Zuhe.xlsx", true,
       TemplateButton::AddRemaining, add, listFirst},
      {"GAganRote", "zuheRote", OpeningKind::ExpandWheel, OpeningList::RemainingByNumbers, "zuheRote.xlsx", true,
       TemplateButton::AddRemaining, add, wheelFirst},
      {"GAganRead", "zuheRead", OpeningKind::ReadTickets, OpeningList::AllRemaining, "zuheRead.xlsx", true,
       TemplateButton::AddRemaining, add, readFirst},
      {"GAganZhMb", "zuheMoban", OpeningKind::ListRemaining, OpeningList::AllRemaining, "zuheMoban.xlsx", false,
       TemplateButton::EmptyTemplate, QStringLiteral("清空组号模板(&A)"), QString()},
      {"GAganRoteMb", "zuheRote", OpeningKind::ListRemaining, OpeningList::RemainingByNumbers, "zuheRote.xlsx", true,
       TemplateButton::AddRemaining, add, wheelFirst},
  }};
  return modes;
}

const FilterMode* filterMode(const QString& name) {
  for (const FilterMode& m : filterModes())
    if (m.name == name) return &m;
  return nullptr;
}

QString listCaption(int remainingRows) {
  return QStringLiteral("复选组合情况排列总表（每页至多显示10000注，双击任意注可删除）   合计：%1注").arg(remainingRows);
}

QString templateListCaption(int remainingRows) {
  return QStringLiteral("复选组合情况排列总表（每页至多显示10000注）   合计：%1注").arg(remainingRows);
}

}  // namespace velmora::filter
