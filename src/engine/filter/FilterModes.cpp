#include "engine/filter/FilterModes.h"

#include <stdexcept>

namespace velmora::filter {

namespace {

MenuCommand command(const char* objectName, const char* caption, int group = 0) {
  return {QString::fromLatin1(objectName), QString::fromUtf8(caption), group};
}

}  // namespace

// In the order of the menus: the prize queries (one group) and the recalls (by their groups) are
// listed in the order of these rows.
const std::array<FilterMode, kModeCount>& filterModes() {
  static const QString add = QStringLiteral("添加到组号模板(&A)");
  static const QString listFirst = QStringLiteral("还没有可以过滤的组合，请先排列组合。");
  static const QString wheelFirst = QStringLiteral("还没有旋转矩阵组合，请先选好号码，在“组号方式”菜单中用一个旋转矩阵排列组合。");
  static const QString readFirst = QStringLiteral("还没有读取过组号文本，请先用“读取组号文本过滤”读取一个组号文本。");
  static const std::array<FilterMode, kModeCount> modes = {{
      {"GAganMb", "zuhe", OpeningKind::ListRemaining, OpeningList::AllRemaining,
       command("mnuCallfd", "调用上次复选/胆拖 单式组合排列", 0), {}, "Zuhe.xlsx",
       command("mnuzhInq", "组合中奖查询(&I)"), "组号方式:复选/胆拖组合缩水", true, TemplateButton::AddRemaining, add,
       listFirst},
      {"GAganRoteMb", "zuheRote", OpeningKind::ListRemaining, OpeningList::RemainingByNumbers,
       command("mnuCallRote", "调用上次旋转矩阵      组合排列", 0), {}, "zuheRote.xlsx",
       command("mnuRtInq", "旋转组合查询(&X)"), "组号方式:旋转矩阵组合缩水", true, TemplateButton::AddRemaining, add,
       wheelFirst},
      {"GAganRead", "zuheRead", OpeningKind::ReadTickets, OpeningList::AllRemaining,
       command("mnuCatxt", "调用已读文本过滤(&D)", 2), command("mnuRdtxt", "读取组号文本过滤(&E)", 2), "zuheRead.xlsx",
       command("mnuTxInq", "文本组合查询(&W)"), "组号方式:调用文本组合缩水", true, TemplateButton::AddRemaining, add,
       readFirst},
      {"GAganZhMb", "zuheMoban", OpeningKind::ListRemaining, OpeningList::AllRemaining,
       command("mnuCallZhmb", "调用组号模板功能", 1), {}, "zuheMoban.xlsx", command("mnuMbInq", "模板中奖查询(&M)"),
       "组号方式:组号模版组合缩水", false, TemplateButton::EmptyTemplate, QStringLiteral("清空组号模板(&A)"), QString()},
      {"GAgan", "zuhe", OpeningKind::GenerateCombinations, OpeningList::FirstPage, {}, {}, "Zuhe.xlsx", {}, {}, true,
       TemplateButton::AddRemaining, add, listFirst},
      {"Gdanagan", "zuhe", OpeningKind::GenerateBankerDrag, OpeningList::FirstPage, {}, {}, "Zuhe.xlsx", {}, {}, true,
       TemplateButton::AddRemaining, add, listFirst},
      {"GAganRote", "zuheRote", OpeningKind::ExpandWheel, OpeningList::RemainingByNumbers, {}, {}, "zuheRote.xlsx", {},
       {}, true, TemplateButton::AddRemaining, add, wheelFirst},
  }};
  return modes;
}

const FilterMode* filterMode(const QString& name) {
  for (const FilterMode& m : filterModes())
    if (m.name == name) return &m;
  return nullptr;
}

const FilterMode& modeOpenedBy(OpeningKind opening) {
  if (opening != OpeningKind::ListRemaining)
    for (const FilterMode& m : filterModes())
      if (m.opening == opening) return m;
  throw std::logic_error("no single filter mode has this opening");
}

const FilterMode& templateMode() {
  for (const FilterMode& m : filterModes())
    if (m.templateButton == TemplateButton::EmptyTemplate) return m;
  throw std::logic_error("no filter mode holds the combination template");
}

const FilterMode* prizeQueryMode(const QString& table) {
  for (const FilterMode& m : filterModes())
    if (m.table == table && m.prizeQuery.exists()) return &m;
  return nullptr;
}

QString listCaption(int remainingRows) {
  return QStringLiteral("复选组合情况排列总表（每页至多显示10000注，双击任意注可删除）   合计：%1注").arg(remainingRows);
}

QString templateListCaption(int remainingRows) {
  return QStringLiteral("复选组合情况排列总表（每页至多显示10000注）   合计：%1注").arg(remainingRows);
}

}  // namespace velmora::filter
