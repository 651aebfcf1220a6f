#pragma once
#include <QMainWindow>
#include <QPointer>
#include <array>

#include "app/selection/FilterLauncher.h"

class QAction;
class QMenu;
class QToolBar;

namespace velmora {

struct AppContext;
class FrmAbout;
class frmpic;
class FrmTips;
class FrmYunshi;
class HelpWindow;
class HistoryPanel;
class ListingCommand;
class PrizeCommands;
class SelectionController;
class SelectionPanel;
class SimulationPanel;

// The main window: a frame that assembles the history, selection and simulation panels (each
// builds, names and wires its own controls and commands), places their commands in its menus and
// toolbar, and runs the frame commands itself (pool size, special-number rule, print setting,
// help, tips, about, fortune tool, user name, links, exit).
//
// Toolbar buttons are actions named "Toolbar1_" & key ("Toolbar1_sta" ...); the buttons of the
// simulation, listing and window commands follow the enabled state of their menu item or button.
class Form1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit Form1(AppContext& ctx, QWidget* parent = nullptr);
  ~Form1() override;

  // The load: settings into memory, check marks, the panels' starting state.
  void Form_Load();

  void meuS_Click(int index);
  void meuFls_Click();
  void mnuPtset_Click();
  void meuExt_Click();
  void meuHelp_Click();
  void meuDtl_Click();
  void meuAbt_Click();
  void mnuYsfx_Click();
  void mnuName_Click();
  // "历史分析(&S)", 历史分析窗口 and the toolbar's 历史分析窗口: the history analysis window, built anew.
  void mnuSy_Click();
  void Toolbar1_ButtonClick(const QString& key);

  // Fits the window, frame included, to the screen's work area.
  void fitToScreen();

  // An action of the menus or the toolbar by its objectName, for tests and accessibility tools;
  // the window itself keeps the pointers its menus returned.
  QAction* action(const QString& name) const;
  QPointer<FrmTips> tipsWindow() const { return tips_; }
  QPointer<FrmAbout> aboutWindow() const { return about_; }
  QPointer<FrmYunshi> fortuneWindow() const { return fortune_; }
  QPointer<HelpWindow> helpWindow() const { return help_; }
  QPointer<frmpic> analysisWindow() const { return analysis_; }
  HistoryPanel& historyPanel() const { return *history_; }
  SelectionPanel& selectionPanel() const { return *selection_; }
  SimulationPanel& simulationPanel() const { return *simulation_; }
  // The controller of the selection and the simulation.
  SelectionController& selection() const;
  ListingCommand& listings() const;
  PrizeCommands& prizes() const { return *prizes_; }
  // What opens the filter window for the listing commands and the recalls (tests put their own).
  void setFilterLauncher(filter::FilterLauncher launcher) { launcher_ = std::move(launcher); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The actions the menus made that this window runs or follows, as building them returned them.
  struct MenuActions {
    std::array<QAction*, 21> meuS{};  // 10选5 .. 30选5
    QAction* meuFls = nullptr;
    QAction* mnuPtset = nullptr;
    QAction* meuPlc = nullptr;
    QAction* mnuName = nullptr;
    QAction* meuExt = nullptr;
    QAction* mnuSy = nullptr;
    QAction* meuRepot = nullptr;
    QAction* listingPrizeQuery = nullptr;  // the prize check of the table the listings fill
    QAction* mnuYsfx = nullptr;
    std::array<QAction*, 4> mnuDown{};  // 1..3
    QAction* meuHelp = nullptr;
    QAction* meuDtl = nullptr;
    QAction* meuAbt = nullptr;
    QAction* mnuCont = nullptr;
    QAction* mnuMsg = nullptr;
    QAction* mnuPage = nullptr;
  };
  // The toolbar's buttons that follow a command's enabled state.
  struct ToolbarActions {
    QAction* sta = nullptr;
    QAction* sup = nullptr;
    QAction* rst = nullptr;
    QAction* ls = nullptr;
    QAction* fx = nullptr;
    QAction* zj = nullptr;
    QAction* yk = nullptr;
    QAction* gz = nullptr;
  };
  MenuActions buildMenus();
  ToolbarActions buildToolbar();
  void buildStatusBar();
  void showPoolSize(int n);
  QAction* item(QMenu* menu, const QString& name, const QString& caption, bool enabled = false);
  // The prize queries and the commands that open the filter modes, as the mode table gives them;
  // returns the prize query of the table the listings fill.
  QAction* addModeCommands(QMenu* windows);
  QMenu* submenu(QMenu* menu, const QString& name, const QString& caption);
  void followEnabled(QAction* toolbarAction, QObject* source);
  void endProgram();
  // The analysis commands are usable while there is a history.
  void enableAnalysis();
  void wireListingAndPrizeCommands();
  // The launcher the program uses: the filter window of `mode`, modal over `parent`.
  void openFilter(const filter::FilterMode& mode, std::optional<filter::CombinationTable> table, QWidget* parent);

  AppContext& ctx_;
  HistoryPanel* history_ = nullptr;
  SelectionPanel* selection_ = nullptr;
  SimulationPanel* simulation_ = nullptr;
  filter::FilterLauncher launcher_;
  QPointer<ListingCommand> listings_;  // a child; guarded, as a test may take it away
  PrizeCommands* prizes_ = nullptr;
  QToolBar* Toolbar1_ = nullptr;
  MenuActions menus_;
  ToolbarActions tools_;
  bool ending_ = false;
  QPointer<FrmTips> tips_;
  QPointer<FrmAbout> about_;
  QPointer<FrmYunshi> fortune_;
  QPointer<HelpWindow> help_;
  QPointer<frmpic> analysis_;
};

}  // namespace velmora
