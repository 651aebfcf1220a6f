#pragma once
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "app/analysis/AnalysisController.h"
#include "ui/analysis/AnalysisOpeners.h"

class QLabel;
class QMenu;
class QTableView;

namespace velmora {

struct AppContext;
class SelectionController;

namespace analysis {
class GridSheetModel;

// The windows the analysis window's menus open, each modal over it. The program uses the real
// ones; a test hands its own to see which is reached with what.
struct AnalysisOpenerSet {
  std::function<void(AppContext&, QWidget*)> parameterList = openParameterList;
  std::function<void(AppContext&, QWidget*)> pairMatrices = openPairMatrices;
  std::function<void(AppContext&, QWidget*)> probabilityParameters = openProbabilityParameters;
  std::function<void(AppContext&, QWidget*, bool)> occurrencePie = openOccurrencePie;
  std::function<void(AppContext&, QWidget*)> fittedLines = openFittedLines;
  std::function<void(AppContext&, QWidget*)> positionChart3D = openPositionChart3D;
  std::function<void(AppContext&, QWidget*, Statistic)> parameterDistribution = openParameterDistribution;
  std::function<void(AppContext&, QWidget*, Statistic)> parameterTrend = openParameterTrend;
  std::function<void(AppContext&, QWidget*)> positionTrend = openPositionTrend;
  std::function<void(AppContext&, QWidget*)> deviationChart = openDeviationChart;
  std::function<void(AppContext&, QWidget*)> sumTrend = openSumTrend;
  std::function<void(AppContext&, QWidget*, charts::StripWindow)> stripCharts = openStripCharts;
};

// The main window's automatic picks, which the analysis window's selection menu runs; `over` is
// the window their dialogs stand over.
struct MainWindowPicks {
  std::function<void(bool high, QWidget* over)> frequency;  // "选择多个高频号码" / "选择多个低频号码"
  std::function<void(bool high, QWidget* over)> omission;   // "选择遗漏高次号码" / "选择遗漏低次号码"
};
}  // namespace analysis

// The history analysis window: every draw of the history as a grid of hits with the omission each
// hit ended, the current omission and occurrence counts and the picks, a share bar per number, and
// the menus of every statistics window. Picks on its bars and its pick row change the main
// window's selection as the main window's own buttons do. It shows a copy of the history, taken
// again whenever the history or the game's N or rule changes while it is open.
class frmpic : public QMainWindow {
  Q_OBJECT
 public:
  frmpic(AppContext& ctx, SelectionController& selection, analysis::MainWindowPicks mainPicks,
         analysis::AnalysisOpenerSet openers = {}, QWidget* parent = nullptr);

  analysis::DrawGridSheet& sheet() { return controller_->sheet(); }
  QTableView* grid() const { return grid_; }
  analysis::GridSheetModel* model() const { return model_; }
  // The banker popup of the bars and the pick row.
  QMenu* bankerPopup() const { return mnuDt_; }

  // Picks number n as a click with `button` on its share value would.
  void pickNumber(int n, Qt::MouseButton button);
  // The double-click of the grid on sheet row `row`: the recount, or on the omission row the
  // omission counts as of an issue.
  void gridDoubleClicked(int row);
  // The marks of the picks: the pick row and the colours of the number captions.
  void MarkPicks();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildPanel(QWidget* host);
  // Takes a copy of the session's history and game (a new controller, its look-ups starting over).
  void takeHistory();
  // Shows the controller's copy: the share bars of the game's numbers, the grid and its widths.
  void showHistory();
  // Makes the window as wide as its grid needs (at least 980 pixels) and `wantedHeight` high,
  // within the work area.
  void fitToGrid(int wantedHeight);
  void buildMenus();
  void openTrendGrid(int descriptor);
  void openFollowMatrix(int mode);
  // The number and sheet row under a grid position, when it is a cell of the pick row.
  int pickColumnAt(const QModelIndex& index) const;

  AppContext& ctx_;
  SelectionController& selection_;
  analysis::MainWindowPicks mainPicks_;
  analysis::AnalysisOpenerSet openers_;
  std::unique_ptr<analysis::AnalysisController> controller_;
  analysis::GridSheetModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QWidget* gridViewport_ = nullptr;
  QLabel* tooLittle_ = nullptr;
  QMenu* mnuDt_ = nullptr;
  std::array<QLabel*, 31> Label4_{};
  std::array<QLabel*, 31> Label6_{};
};

namespace analysis {
// Opens the analysis window for the main window `main` (closing an earlier one), centred on it.
frmpic* openAnalysisWindow(AppContext& ctx, SelectionController& selection, MainWindowPicks picks, QWidget* main,
                           QPointer<frmpic>& current);
}  // namespace analysis

}  // namespace velmora
