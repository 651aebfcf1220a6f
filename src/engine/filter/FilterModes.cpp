/*
 * Describes, as constant rows, the combination tables and the modes of the five- and six-number
 * windows, and looks rows up in them. A lookup scans its array from the front and returns the
 * first match, so row order decides wherever two rows could match. The arrays are built on first
 * call and live until the program ends, which keeps returned references and pointers valid. A mode
 * holds only a TableId and takes its width, export file and opening text from that table's row.
 */
#include "engine/filter/FilterModes.h"

#include <stdexcept>

#include "engine/filter/Conditions.h"

namespace velmora::filter {

namespace {

MenuCommand command(const char* objectName, const char* caption, int group = 0) {
  return {QString::fromLatin1(objectName), QString::fromUtf8(caption), group};
}

}  // namespace

const std::array<TableDef, kTableCount>& tableDefs() {
  // The rows must number kTableCount. One too many does not compile, but a missing one leaves a
  // default row with an empty name and the id Zuhe, and tableNamed() would then match an empty
  // name.
  static const std::array<TableDef, kTableCount> tables = {{
      {TableId::Zuhe, QStringLiteral("zuhe"), 5, QStringLiteral("Zuhe.xlsx"),
       QStringLiteral("还没有可以过滤的组合，请先排列组合。")},
      {TableId::ZuheRote, QStringLiteral("zuheRote"), 5, QStringLiteral("zuheRote.xlsx"),
       QStringLiteral("还没有旋转矩阵组合，请先选好号码，在“组号方式”菜单中用一个旋转矩阵排列组合。")},
      {TableId::ZuheRead, QStringLiteral("zuheRead"), 5, QStringLiteral("zuheRead.xlsx"),
       QStringLiteral("还没有读取过组号文本，请先用“读取组号文本过滤”读取一个组号文本。")},
      {TableId::ZuheMoban, QStringLiteral("zuheMoban"), 5, QStringLiteral("zuheMoban.xlsx"),
       QStringLiteral("组号模板中还没有组合。请先在过滤窗口中用“添加到组号模板”把过滤后的组合添加到组号模板。")},
      {TableId::Zuhef, QStringLiteral("zuhef"), 6, QString(), QString()},
  }};
  return tables;
}

const TableDef& tableDef(TableId table) {
  for (const TableDef& t : tableDefs())
    if (t.id == table) return t;
  throw std::logic_error("a table without its row");
}

// Whole names are compared, so "ZUHEROTE" finds ZuheRote and "zuhe" does not.
std::optional<TableId> tableNamed(const QString& name) {
  for (const TableDef& t : tableDefs())
    if (t.name.compare(name, Qt::CaseInsensitive) == 0) return t.id;
  return std::nullopt;
}

QString FilterMode::templateButtonCaption() const {
  return templateButton == TemplateButton::EmptyTemplate ? QStringLiteral("清空组号模板(&A)")
                                                          : QStringLiteral("添加到组号模板(&A)");
}

// In the order of the menus: the prize queries (one group) and the recalls (by their groups) are
// listed in the order of these rows.
const std::array<FilterMode, kModeCount>& filterModes() {
  // Designators must follow the declaration order of FilterMode's fields, so templateFilter comes
  // before templateButton. A field left out keeps its default, such as ListRemaining for opening.
  static const std::array<FilterMode, kModeCount> modes = {{
      {.id = ModeId::GAganMb, .name = "GAganMb", .table = TableId::Zuhe,
       .recall = command("mnuCallfd", "调用上次复选/胆拖单式组合排列(&C)", 0),
       .prizeQuery = command("mnuzhInq", "组合中奖查询(&I)"), .method = "组号方式:复选/胆拖组合缩水"},
      {.id = ModeId::GAganRoteMb, .name = "GAganRoteMb", .table = TableId::ZuheRote,
       .openingList = OpeningList::RemainingByNumbers, .recall = command("mnuCallRote", "调用上次旋转矩阵组合排列(&O)", 0),
       .prizeQuery = command("mnuRtInq", "旋转组合查询(&X)"), .method = "组号方式:旋转矩阵组合缩水"},
      {.id = ModeId::GAganRead, .name = "GAganRead", .table = TableId::ZuheRead, .opening = OpeningKind::ReadTickets,
       .recall = command("mnuCatxt", "调用已读文本过滤(&D)", 2), .opener = command("mnuRdtxt", "读取组号文本过滤(&E)", 2),
       .prizeQuery = command("mnuTxInq", "文本组合查询(&W)"), .method = "组号方式:调用文本组合缩水"},
      {.id = ModeId::GAganZhMb, .name = "GAganZhMb", .table = TableId::ZuheMoban,
       .recall = command("mnuCallZhmb", "调用组号模板功能(&Z)", 1), .prizeQuery = command("mnuMbInq", "模板中奖查询(&M)"),
       .method = "组号方式:组号模版组合缩水", .templateFilter = false, .templateButton = TemplateButton::EmptyTemplate},
      {.id = ModeId::GAgan, .name = "GAgan", .table = TableId::Zuhe, .opening = OpeningKind::GenerateCombinations,
       .openingList = OpeningList::FirstPage},
      {.id = ModeId::Gdanagan, .name = "Gdanagan", .table = TableId::Zuhe, .opening = OpeningKind::GenerateBankerDrag,
       .openingList = OpeningList::FirstPage},
      {.id = ModeId::GAganRote, .name = "GAganRote", .table = TableId::ZuheRote, .opening = OpeningKind::ExpandWheel,
       .openingList = OpeningList::RemainingByNumbers},
  }};
  return modes;
}

const std::array<FilterMode, kSixModeCount>& sixNumberModes() {
  // Declared before the array because its rows copy them. The recall shares the first text, which
  // sixNumberTitle() falls back on.
  static const QString listed = QStringLiteral("复选组合情况排列总表（每页至多显示10000注）：");
  static const QString dragged = QStringLiteral("胆拖组合情况排列总表（每页至多显示10000注）：");
  // The recall of a profile without groups yet opens on an empty list.
  static const std::array<FilterMode, kSixModeCount> modes = {{
      {.id = ModeId::GAganf, .name = "GAganf", .table = TableId::Zuhef, .opening = OpeningKind::GenerateCombinations,
       .openingList = OpeningList::FirstPage, .templateFilter = false, .title = listed},
      {.id = ModeId::Gdanaganf, .name = "Gdanaganf", .table = TableId::Zuhef, .opening = OpeningKind::GenerateBankerDrag,
       .openingList = OpeningList::FirstPage, .templateFilter = false, .title = dragged},
      {.id = ModeId::GAganfMb, .name = "GAganfMb", .table = TableId::Zuhef,
       .recall = command("mnuCallfd6", "调用上次复选/胆拖6复式组合排列(&F)", 0), .templateFilter = false, .title = listed},
  }};
  return modes;
}

// The recall row sets no opening and so matches ListRemaining by default. ExpandWheel and
// ReadTickets have no six-number row and end in the throw.
const FilterMode& sixNumberModeOpenedBy(OpeningKind opening) {
  for (const FilterMode& m : sixNumberModes())
    if (m.opening == opening) return m;
  throw std::logic_error("no six-number mode has this opening");
}

// A generating mode keeps its own title. For the recall, listedBy "Gdanaganf" gives the
// banker-drag title, while an empty or unknown name falls through to mode.title.
QString sixNumberTitle(const FilterMode& mode, const QString& listedBy) {
  if (mode.opening == OpeningKind::ListRemaining)
    for (const FilterMode& m : sixNumberModes())
      if (m.name == listedBy && m.opening != OpeningKind::ListRemaining) return m.title;
  return mode.title;
}

// Matches case exactly, unlike tableNamed(), and searches the five-number modes only: "GAganf"
// gives nullptr.
const FilterMode* filterMode(const QString& name) {
  for (const FilterMode& m : filterModes())
    if (m.name == name) return &m;
  return nullptr;
}

const FilterMode& filterMode(ModeId id) {
  for (const FilterMode& m : filterModes())
    if (m.id == id) return m;
  for (const FilterMode& m : sixNumberModes())
    if (m.id == id) return m;
  throw std::logic_error("a mode without its row");
}

// ListRemaining is refused up front, since the scan would otherwise return GAganMb merely for
// being the first of the three rows that have it.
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

// The table alone does not decide: GAgan shares Zuhe with GAganMb but has no prize query. Zuhef
// gives nullptr, as no five-number mode uses it.
const FilterMode* prizeQueryMode(TableId table) {
  for (const FilterMode& m : filterModes())
    if (m.table == table && m.prizeQuery.exists()) return &m;
  return nullptr;
}

QString conditionTickCaption(const FilterMode& mode, int k) {
  // at() checks no range, so k must be a valid row of the set for this width: below 27 for five
  // numbers, below 19 for six.
  const ConditionDef& d = conditionSetFor(mode.width()).at(k);
  if (d.tickCaption.isEmpty()) return d.caption;
  if (mode.opening == OpeningKind::GenerateBankerDrag && d.button == QLatin1String("Option6"))
    return d.tickCaption + QStringLiteral("：");
  return d.tickCaption;
}

// The digits go in without group separators, so 12345 rows read "合计：12345注".
QString listCaption(int remainingRows) {
  return QStringLiteral("复选组合情况排列总表（每页至多显示10000注，单击任意注可删除或恢复）   合计：%1注").arg(remainingRows);
}

}  // namespace velmora::filter
