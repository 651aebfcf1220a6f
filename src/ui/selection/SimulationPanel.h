#pragma once
#include <QGroupBox>
#include <QImage>
#include <array>
#include <vector>

#include "app/selection/UiState.h"

class QAction;
class QFrame;
class QMenu;
class QPushButton;
class QTimer;

namespace velmora {

struct AppContext;
class PictureBox;
class SelectionPanel;

// The drawing simulation of the main window: the bars and shares of the thirty numbers, the trace
// chart, the draw count, the drawn and predicted balls, the start, pause and reset buttons with
// the simulation's timer, and the commands of the simulation menu (start, pause, reset, listing of
// the result, stability, ball count, banker-drag count, multi-ticket runs). It works on the
// controller of the selection panel and registers its controls with that panel's binder.
class SimulationPanel : public QGroupBox {
  Q_OBJECT
 public:
  SimulationPanel(AppContext& ctx, SelectionPanel& selection, QWidget* parent = nullptr);
  ~SimulationPanel() override;

  // The start, pause and reset buttons, for the main window to place.
  QWidget* runButtons() const { return runButtons_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* pauseButton() const { return pause_; }
  QPushButton* resetButton() const { return reset_; }
  // "摇奖排列组合(&A)": the listing of the simulation result.
  QAction* listingAction() const { return listing_; }
  // Start, pause, reset and the stability submenu, for the menu "摇奖控制(&O)".
  void addCommands(QMenu* menu);
  // The submenus "摇奖复选选择(&M)" (multi-ticket runs and ball counts) and "摇奖胆拖选择(&T)".
  QMenu* ballCountMenu() const { return ballMenu_; }
  QMenu* dragCountMenu() const { return dragMenu_; }

  // The toolbar that the draw count's caption shows and its strip hides.
  void setToolbar(QWidget* toolbar) { toolbar_ = toolbar; }

  // The main window's load: pictures scaled to N, five balls, the listing of the result off, the
  // stability read from the profile.
  void load();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* item(QMenu* menu, const QString& name, const QString& caption);
  void followPoolSize();
  void showPictures();
  void drawChart(const std::vector<ChartOp>& ops);
  void paintLines(const std::vector<ChartOp>& ops);
  void paintChart(QWidget* w);
  void makeRedLine();
  void placeRedLine();

  AppContext& ctx_;
  SelectionPanel& selection_;
  QTimer* timer_ = nullptr;
  QWidget* runButtons_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* pause_ = nullptr;
  QPushButton* reset_ = nullptr;
  QAction* listing_ = nullptr;
  QList<QAction*> runCommands_;
  QMenu* stabilityMenu_ = nullptr;
  QMenu* ballMenu_ = nullptr;
  QMenu* dragMenu_ = nullptr;
  std::array<PictureBox*, 31> bars_{};
  std::array<QWidget*, 31> captions_{};
  std::array<QWidget*, 31> shares_{};
  // The drawn balls (Label1_0..14) and the prediction (Label2_0..14).
  std::array<std::array<QWidget*, 15>, 2> balls_{};
  PictureBox* trend_ = nullptr;
  QWidget* strip_ = nullptr;
  QWidget* countCaption_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QFrame* redLine_ = nullptr;
  // The trace chart: the lines since its last clear, and the picture of them at the chart's
  // size, to which each tick adds its lines.
  std::vector<ChartOp> chartLines_;
  QImage chart_;
  int chartN_ = 0;
  // The part of the trace's scale its lines use, so that they fill the box: the draws from the
  // sweep's start to a round width past the newest, and the band of the numbers drawn.
  struct TraceView {
    int width = 0;           // draws across the box
    int top = 0, bottom = -1;  // the highest and the lowest number's place (N - number)
  };
  TraceView view_;
  bool widenView(const std::vector<ChartOp>& ops);
};

}  // namespace velmora
