#pragma once
#include <QString>
#include <array>
#include <span>
#include <vector>

namespace velmora {

// The player's choice of numbers on the main window: chosen numbers (drag numbers while bankers
// exist) and bankers, each list in the order the numbers entered it. Index 0 of every array is
// unused so that slot k and number k read as themselves.
struct SelectionState {
  std::array<int, 31> intSelNums{};
  std::array<int, 31> intSelPos{};
  std::array<bool, 31> blnIsSel{};
  int intSelCount = 0;

  std::array<int, 31> intDanNums{};
  std::array<int, 31> intDanPos{};
  std::array<bool, 31> blnIsDan{};
  int intDanCount = 0;

  int intLastNum = 0;
  bool blnDanMode = false;

  void appendSel(int x);
  void removeSel(int x);
  void appendDan(int x);
  void removeDan(int x);

  // " 7 3 12": each number after one blank, no leading zeros; empty when none.
  QString selText() const;
  QString danText() const;

  std::vector<int> selected() const;
  std::vector<int> bankers() const;

  void clear() { *this = SelectionState{}; }
};

// Sorts the nonzero values ascending into the slots that do not hold 0; zeros keep their place.
void Selection_Sort(std::span<int> values);

// Sorts the chosen numbers ascending and keeps their slot positions in step.
void Selection_Sort1(SelectionState& s);

// C(a, b): how many tickets the selection makes; b <= 0 gives 1, 0 <= a < b gives 0.
qint64 zhushuCount(int a, int b);

// The status-bar ticket text: with bankers "b胆a拖，共计胆拖：n注,合计：2n元", without
// "a号，共计复选：n注,合计：2n元". The form follows the banker count, not the arguments.
QString zhushuText(int a, int b, int danCount);

}  // namespace velmora
