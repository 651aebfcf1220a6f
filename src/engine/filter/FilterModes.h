#pragma once
#include <QString>
#include <array>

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

// One mode of the five-number filter window. The modes differ in these fields only.
struct FilterMode {
  QString name;        // the window's objectName
  QString table;       // its combination table
  OpeningKind opening;
  OpeningList openingList;
  QString exportFile;  // in the data folder
  bool templateFilter; // offers the combination-template filter (`Option43`)
  TemplateButton templateButton;
  QString templateButtonCaption;
};

inline constexpr int kModeCount = 7;
const std::array<FilterMode, kModeCount>& filterModes();
// nullptr when no mode has that name.
const FilterMode* filterMode(const QString& name);

// The window caption after a relist: "复选组合情况排列总表（每页至多显示10000注，双击任意注可删除）   合计：" n "注".
// Every mode counts the remaining rows, also when the list shows only the first page.
QString listCaption(int remainingRows);

}  // namespace velmora::filter
