#pragma once
#include <QString>
#include <array>
#include <vector>

namespace velmora {

// What one control of the main window should show, as the selection and the simulation decide
// it. Only what was ever set is shown (a caption the controller never set stays the control's own);
// `changed` tells the panels to show it anew.
struct ControlState {
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  QString text;
  QString toolTip;
  // Which properties were ever set: the window only applies those.
  bool hasEnabled = false, hasVisible = false, hasChecked = false, hasText = false, hasToolTip = false;
  bool changed = false;

  void setEnabled(bool on);
  void setVisible(bool on);
  void setChecked(bool on);
  void setText(const QString& text);
  void setToolTip(const QString& tip);
};

// The state of every control the selection and the simulation drive, one member per named
// control (its objectName in the comment). The panels and the main window bind their own widgets
// to the members, so a control is named once, where it is made.
struct SelectionView {
  // The selection panel.
  std::array<ControlState, 31> number;                   // "Command1_1".."Command1_30"
  ControlState invert;                                   // "Command42"
  ControlState clear;                                    // "Command45"
  ControlState numbers, numberCount;                     // "Label100", "Label5"
  ControlState bankers, bankerCount;                     // "Label8", "Label19"
  ControlState tickets;                                  // "StatusBar1_Panel3"
  ControlState list, listDrag, list6, listDrag6;         // "mnuLst", "mnuDtlst", "mnu8Lst", "mnuDt8lst"
  // The simulation panel, with its menu items and toolbar buttons.
  ControlState startButton, startItem, startTool;        // "ComSta", "meuSta", "Toolbar1_1"
  ControlState pauseButton, pauseItem, pauseTool;        // "ComSpd", "meuSup", "Toolbar1_2"
  ControlState resetButton, resetItem, resetTool;        // "ComRst", "meuRst", "Toolbar1_3"
  ControlState listResultItem, listResultTool;           // "meuAgarr", "Toolbar1_6"
  std::array<ControlState, 13> stability;                // "meuSpd1".."meuSpd12"
  ControlState ballMenu;                                 // "meuAgn"
  std::array<ControlState, 16> ballCount;                // "meuDanxuan_5".."meuDanxuan_15"
  ControlState dragMenu;                                 // "mnuDantuo"
  std::array<ControlState, 15> dragCount;                // "mnuDtuo_1".."mnuDtuo_14"
  ControlState dragWheels;                               // "mnuDtxj"
  std::array<ControlState, 23> wheel;                    // "meuRt_9".."meuRt_22"
  std::array<ControlState, 15> ball, ballDraws;          // "Label1_0".."Label1_14", "Label2_0".."Label2_14"
  std::array<ControlState, 31> share;                    // "Label6_1".."Label6_30"
  ControlState draws;                                    // "Label11"
  ControlState redLine;                                  // "redLine"

  // Calls f on every member.
  template <typename F>
  void forEach(F&& f) {
    for (auto* group : {&number, &share}) for (ControlState& c : *group) f(c);
    for (auto* group : {&ball, &ballDraws, &dragCount}) for (ControlState& c : *group) f(c);
    for (ControlState& c : stability) f(c);
    for (ControlState& c : ballCount) f(c);
    for (ControlState& c : wheel) f(c);
    for (ControlState* c : {&invert, &clear, &numbers, &numberCount, &bankers, &bankerCount, &tickets, &list, &listDrag,
                            &list6, &listDrag6, &startButton, &startItem, &startTool, &pauseButton, &pauseItem,
                            &pauseTool, &resetButton, &resetItem, &resetTool, &listResultItem, &listResultTool,
                            &ballMenu, &dragMenu, &dragWheels, &draws, &redLine})
      f(*c);
  }
};

// One line of the trace chart, in chart units (x 0..5000, y 0..N), or a clear of the chart.
struct ChartOp {
  bool clear = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int colour = 0;  // 0..6: black, blue, cyan, green, yellow, magenta, red
};

// What the selection and the simulation decided for the main window: the controls' states, the
// chart lines and the bars. The window shows what changed; tests read it directly.
class UiState {
 public:
  SelectionView view;

  // True when a control changed, or lines or bars wait to be drawn.
  bool hasPending();
  // Marks every control as shown.
  void takeChanged();
  std::vector<ChartOp> takeChartOps();
  void addChartOp(const ChartOp& op);

  // Bar fill of each number (0..1), index 1..30; barsDirty tells the window to repaint them.
  std::array<double, 31> barFill{};
  bool barsDirty = false;

  // A red line across the simulation panel, drawn by the menu start.
  bool redLine = false;

  void clear();

 private:
  std::vector<ChartOp> chartOps_;
};

}  // namespace velmora
