#pragma once
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class QToolBar;

namespace velmora {

struct AppContext;
class FrmAbout;
class SelectionController;
class FrmTips;
class FrmYunshi;
class HelpWindow;

// The main window. It builds every control and menu item of the program's main window under its
// own name, runs the frame commands (pool size, special-number rule, print setting, help, tips,
// about, fortune tool, user name, links, exit) and hands the rest to the history and selection
// modules, which find their controls by name.
//
// Shared values other modules read or change are dynamic properties: "intWd" and "lngStopCount"
// (stability of the simulation), "sngScaleX"/"sngScaleY" (always 1: layouts do the fitting).
// Toolbar buttons are actions named "Toolbar1_" & key ("Toolbar1_sta" ...); the buttons of the
// simulation, listing and window commands follow the enabled state of their menu item or button.
class Form1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit Form1(AppContext& ctx, QWidget* parent = nullptr);
  ~Form1() override;

  // The load: settings into memory, check marks, number buttons, grid. Also run again when a
  // downloaded history replaces the profile's.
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
  void Toolbar1_ButtonClick(const QString& key);

  // Fits the window, frame included, to the screen's work area.
  void fitToScreen();

  QAction* action(const QString& name) const;
  QPointer<FrmTips> tipsWindow() const { return tips_; }
  QPointer<FrmAbout> aboutWindow() const { return about_; }
  QPointer<FrmYunshi> fortuneWindow() const { return fortune_; }
  QPointer<HelpWindow> helpWindow() const { return help_; }
  SelectionController& selection() const { return *selection_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  void buildToolbar();
  QWidget* buildHistoryPanel();
  QWidget* buildSelectionPanel();
  QWidget* buildSimulationPanel();
  void buildStatusBar();
  QAction* item(QMenu* menu, const QString& name, const QString& caption, bool enabled = false);
  QMenu* submenu(QMenu* menu, const QString& name, const QString& caption);
  void followEnabled(QAction* toolbarAction, QObject* source);
  void updateNumberButtons();
  void endProgram();

  AppContext& ctx_;
  QToolBar* Toolbar1_ = nullptr;
  QTimer* Timer1_ = nullptr;
  QTableView* MSFlexGrid1_ = nullptr;
  QPushButton* Command1_[31] = {};
  bool ending_ = false;
  SelectionController* selection_ = nullptr;
  QPointer<FrmTips> tips_;
  QPointer<FrmAbout> about_;
  QPointer<FrmYunshi> fortune_;
  QPointer<HelpWindow> help_;
};

}  // namespace velmora
