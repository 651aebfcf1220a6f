#pragma once
#include <QString>
#include <array>
#include <optional>

namespace velmora::filter {

// How a mode's window opens.
enum class OpeningKind {
  ListRemaining,         // lists what the table holds, as the last use left it
  GenerateCombinations,  // every combination of the chosen numbers (or of the simulation result)
  GenerateBankerDrag,    // the bankers with every drag set
  ExpandWheel,           // a wheel mapped onto the chosen numbers
  ReadTickets,           // the tickets of a text file
};

// What the list shows when the window opens; every later relist shows all remaining rows.
enum class OpeningList {
  AllRemaining,        // every remaining row in idx order
  FirstPage,           // the remaining rows with idx 1..10000; the caption still counts them all
  RemainingByNumbers,  // every remaining row ordered by its numbers
};

// What the template button (`cmdAdmb`) does.
enum class TemplateButton {
  AddRemaining,   // "添加到组号模板(&A)": the remaining rows join the combination template
  EmptyTemplate,  // "清空组号模板(&A)": the template is emptied (after a question)
};

// A command of the main window's menu "功能窗口(&D)": its objectName and caption, and the group of
// that menu it belongs to (groups are separated by a line, in the order of their numbers).
struct MenuCommand {
  QString objectName;  // empty: no such command
  QString caption;
  int group = 0;
  bool exists() const { return !objectName.isEmpty(); }
};

// The combination tables of a profile's "filnum.mdb" that the filter windows show. Code knows a
// table by its identity; its name is what the database stores.
enum class TableId { Zuhe, ZuheRote, ZuheRead, ZuheMoban, Zuhef };

// What holds for a table whatever mode shows it.
struct TableDef {
  TableId id;
  QString name;  // the stored table
  // Numbers a row: 5, or 6 for the six-number groups, whose rows, conditions and list follow it.
  int width = 5;
  QString exportFile;  // in the data folder; empty: the table is not exported
  // What opening says while the profile has no such table yet (the combination template: while it
  // holds no combination): what the player must do first. Empty: the window opens on no rows (the
  // six-number groups start empty).
  QString missingTableText;
};

inline constexpr int kTableCount = 5;
const std::array<TableDef, kTableCount>& tableDefs();
const TableDef& tableDef(TableId table);
inline const QString& tableName(TableId table) { return tableDef(table).name; }
// The table a stored name names (in any case, as the database compares names); nullopt for a
// table the filter windows do not show.
std::optional<TableId> tableNamed(const QString& name);

// Every mode of the five- and six-number windows.
enum class ModeId { GAganMb, GAganRoteMb, GAganRead, GAganZhMb, GAgan, Gdanagan, GAganRote, GAganf, Gdanaganf, GAganfMb };

// One mode of a filter window. The modes of a window differ in these fields only; the main
// window's menu, the listing commands, the prize check, its report and the export read them.
struct FilterMode {
  ModeId id;
  QString name;   // the window's objectName
  TableId table;  // its combination table
  OpeningKind opening = OpeningKind::ListRemaining;  // what the command that opens it does
  OpeningList openingList = OpeningList::AllRemaining;
  // The command that opens it on what its table holds ("调用..."), if any.
  MenuCommand recall = {};
  // The command whose opening fills the table first (reading a ticket text), if any; the listings
  // of the selection and the wheel menus come from their own panels.
  MenuCommand opener = {};
  // The prize check of the table and the method line of its report; on one mode of each table.
  MenuCommand prizeQuery = {};
  QString method = {};
  bool templateFilter = true;  // offers the combination-template filter (`Option43`)
  TemplateButton templateButton = TemplateButton::AddRemaining;
  // The six-number window's fixed caption (the five-number window counts its rows in its caption).
  QString title = {};

  const TableDef& tableDef() const { return filter::tableDef(table); }
  const QString& tableName() const { return tableDef().name; }
  int width() const { return tableDef().width; }
  // Every mode of one table writes the same file.
  const QString& exportFile() const { return tableDef().exportFile; }
  const QString& missingTableText() const { return tableDef().missingTableText; }
  // The caption of the template button `cmdAdmb`.
  QString templateButtonCaption() const;
};

inline constexpr int kModeCount = 7;
const std::array<FilterMode, kModeCount>& filterModes();
// nullptr when no mode has that name.
const FilterMode* filterMode(const QString& name);
// Any mode of either window.
const FilterMode& filterMode(ModeId id);
// The mode a generating or reading opening opens (each of those openings belongs to one mode).
// Throws std::logic_error for ListRemaining, which several modes share.
const FilterMode& modeOpenedBy(OpeningKind opening);
// The mode of the combination template: the one whose template button empties its table.
const FilterMode& templateMode();
// The mode that carries the prize query of `table`; nullptr for a table no mode checks.
const FilterMode* prizeQueryMode(TableId table);

// The three modes of the six-number window: the listing of every six of the chosen numbers, the
// banker-drag listing, and the recall of what the last of them left ("调用上次复选/胆拖6复式组合排列").
inline constexpr int kSixModeCount = 3;
const std::array<FilterMode, kSixModeCount>& sixNumberModes();
// The six-number mode a generating opening opens; the recall for ListRemaining.
const FilterMode& sixNumberModeOpenedBy(OpeningKind opening);
// The caption of a six-number window of `mode`: its own, or for the recall the caption of the
// mode named `listedBy` that listed the groups it shows (the recall's own when that is unknown).
QString sixNumberTitle(const FilterMode& mode, const QString& listedBy);
// The caption of the tick box of condition k in a window of `mode`: the condition's caption, or
// the tick's own where its row has one. The six-number banker-drag window's 最大差值 box ends in a
// colon, as most boxes do, where the other two windows' does not.
QString conditionTickCaption(const FilterMode& mode, int k);

// The window caption after a relist: "复选组合情况排列总表（每页至多显示10000注，单击任意注可删除或恢复）   合计：" n "注".
// Every mode counts the remaining rows, also when the list shows only the first page.
QString listCaption(int remainingRows);

}  // namespace velmora::filter
