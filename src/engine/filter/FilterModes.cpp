#include "engine/filter/FilterModes.h"

#include <stdexcept>

#include "engine/filter/Conditions.h"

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
       command("mnuCallfd", "调用上次复选/胆拖单式组合排列(&C)", 0), {}, "Zuhe.xlsx",
       command("mnuzhInq", "组合中奖查询(&I)"), "组号方式:复选/胆拖组合缩水", true, TemplateButton::AddRemaining, add,
       listFirst, 5, {}},
      {"GAganRoteMb", "zuheRote", OpeningKind::ListRemaining, OpeningList::RemainingByNumbers,
       command("mnuCallRote", "调用上次旋转矩阵组合排列(&O)", 0), {}, "zuheRote.xlsx",
       command("mnuRtInq", "旋转组合查询(&X)"), "组号方式:旋转矩阵组合缩水", true, TemplateButton::AddRemaining, add,
       wheelFirst, 5, {}},
      {"GAganRead", "zuheRead", OpeningKind::ReadTickets, OpeningList::AllRemaining,
       command("mnuCatxt", "调用已读文本过滤(&D)", 2), command("mnuRdtxt", "读取组号文本过滤(&E)", 2), "zuheRead.xlsx",
       command("mnuTxInq", "文本组合查询(&W)"), "组号方式:调用文本组合缩水", true, TemplateButton::AddRemaining, add,
       readFirst, 5, {}},
      {"GAganZhMb", "zuheMoban", OpeningKind::ListRemaining, OpeningList::AllRemaining,
       command("mnuCallZhmb", "调用组号模板功能(&Z)", 1), {}, "zuheMoban.xlsx", command("mnuMbInq", "模板中奖查询(&M)"),
       "组号方式:组号模版组合缩水", false, TemplateButton::EmptyTemplate, QStringLiteral("清空组号模板(&A)"), QString(), 5, {}},
      {"GAgan", "zuhe", OpeningKind::GenerateCombinations, OpeningList::FirstPage, {}, {}, "Zuhe.xlsx", {}, {}, true,
       TemplateButton::AddRemaining, add, listFirst, 5, {}},
      {"Gdanagan", "zuhe", OpeningKind::GenerateBankerDrag, OpeningList::FirstPage, {}, {}, "Zuhe.xlsx", {}, {}, true,
       TemplateButton::AddRemaining, add, listFirst, 5, {}},
      {"GAganRote", "zuheRote", OpeningKind::ExpandWheel, OpeningList::RemainingByNumbers, {}, {}, "zuheRote.xlsx", {},
       {}, true, TemplateButton::AddRemaining, add, wheelFirst, 5, {}},
  }};
  return modes;
}

const std::array<FilterMode, kSixModeCount>& sixNumberModes() {
  static const QString listed = QStringLiteral("复选组合情况排列总表（每页至多显示10000注）：");
  static const QString dragged = QStringLiteral("胆拖组合情况排列总表（每页至多显示10000注）：");
  auto six = [](const char* name, OpeningKind opening, OpeningList list, MenuCommand recall, const QString& title) {
    return FilterMode{QString::fromLatin1(name), QStringLiteral("zuhef"), opening, list, std::move(recall), {}, {}, {}, {},
                      false, TemplateButton::AddRemaining, {}, {}, 6, title};
  };
  // The recall of a profile without groups yet opens on an empty list.
  static const std::array<FilterMode, kSixModeCount> modes = {{
      six("GAganf", OpeningKind::GenerateCombinations, OpeningList::FirstPage, {}, listed),
      six("Gdanaganf", OpeningKind::GenerateBankerDrag, OpeningList::FirstPage, {}, dragged),
      six("GAganfMb", OpeningKind::ListRemaining, OpeningList::AllRemaining,
          command("mnuCallfd6", "调用上次复选/胆拖6复式组合排列(&F)", 0), listed),
  }};
  return modes;
}

const FilterMode& sixNumberModeOpenedBy(OpeningKind opening) {
  for (const FilterMode& m : sixNumberModes())
    if (m.opening == opening) return m;
  throw std::logic_error("no six-number mode has this opening");
}

QString sixNumberTitle(const FilterMode& mode, const QString& listedBy) {
  if (mode.opening == OpeningKind::ListRemaining)
    for (const FilterMode& m : sixNumberModes())
      if (m.name == listedBy && m.opening != OpeningKind::ListRemaining) return m.title;
  return mode.title;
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

QString conditionTickCaption(const FilterMode& mode, int k) {
  const ConditionDef& d = conditionSetFor(mode.width).at(k);
  if (d.tickCaption.isEmpty()) return d.caption;
  if (mode.opening == OpeningKind::GenerateBankerDrag && d.button == QLatin1String("Option6"))
    return d.tickCaption + QStringLiteral("：");
  return d.tickCaption;
}

QString listCaption(int remainingRows) {
  return QStringLiteral("复选组合情况排列总表（每页至多显示10000注，双击任意注可删除）   合计：%1注").arg(remainingRows);
}

QString templateListCaption(int remainingRows) {
  return QStringLiteral("复选组合情况排列总表（每页至多显示10000注）   合计：%1注").arg(remainingRows);
}

}  // namespace velmora::filter
