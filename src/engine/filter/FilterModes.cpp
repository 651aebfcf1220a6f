#include "engine/filter/FilterModes.h"

namespace velmora::filter {

const std::array<FilterMode, kModeCount>& filterModes() {
  static const QString add = QStringLiteral("添加到组号模板(&A)");
  static const std::array<FilterMode, kModeCount> modes = {{
      {"GAganMb", "zuhe", OpeningKind::ListRemaining, OpeningList::AllRemaining, "Zuhe.xlsx", true,
       TemplateButton::AddRemaining, add},
      {"GAgan", "zuhe", OpeningKind::GenerateCombinations, OpeningList::FirstPage, "Zuhe.xlsx", true,
       TemplateButton::AddRemaining, add},
      {"Gdanagan", "zuhe", OpeningKind::GenerateBankerDrag, OpeningList::FirstPage, "Zuhe.xlsx", true,
       TemplateButton::AddRemaining, add},
      {"GAganRote", "zuheRote", OpeningKind::ExpandWheel, OpeningList::RemainingByNumbers, "zuheRote.xlsx", true,
       TemplateButton::AddRemaining, add},
      {"GAganRead", "zuheRead", OpeningKind::ReadTickets, OpeningList::AllRemaining, "zuheRead.xlsx", true,
       TemplateButton::AddRemaining, add},
      {"GAganZhMb", "zuheMoban", OpeningKind::ListRemaining, OpeningList::AllRemaining, "zuheMoban.xlsx", false,
       TemplateButton::EmptyTemplate, QStringLiteral("清空组号模板(&A)")},
      {"GAganRoteMb", "zuheRote", OpeningKind::ListRemaining, OpeningList::RemainingByNumbers, "zuheRote.xlsx", true,
       TemplateButton::AddRemaining, add},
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

}  // namespace velmora::filter
