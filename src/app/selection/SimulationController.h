#pragma once
#include <QObject>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace velmora {

class ListingOutlet;
struct PlayBoard;

// The drawing simulation of the main window, without widgets: start, pause, reset and the timer's
// tick, the stability and its stop count, multi-ticket runs, and the ball-count and banker-drag
// modes that decide how many balls each draw takes. A result is listed through the outlet.
class SimulationController {
 public:
  SimulationController(PlayBoard& board, ListingOutlet& listing) : b_(board), listing_(listing) {}

  // A new main window: no run under way, stability read from the profile.
  void reset();
  void seedRandom(quint64 seed);

  // --- run controls
  void comSta();
  void meuSta();
  void comSpd();
  void comRst();
  void meuRst();
  void tick();
  void stopRun();               // the timer stops (the program ends)
  void listSimulationResult();  // "摇奖排列组合(&A)": requests the listing of the prediction
  void setStability(int item);  // meuSpd1..12
  void multiTicketSetting();    // asks for the runs per batch
  void loadStability();
  // The rows of the multi-ticket batch that just ended, once: later listings list the selection.
  std::vector<std::vector<int>> takeMultiTicketRows();

  // --- ball count and banker modes
  void modeMenuOpened();  // "组号方式(&M)" drops down
  void ballMenuOpened();  // "摇奖复选选择(&M)" drops down
  void dragMenuOpened();  // "摇奖胆拖选择(&T)" drops down
  void chooseBallCount(int k);
  void chooseDragCount(int k);
  // The banker-drag mode follows the chosen numbers and bankers.
  void dantuomnu();

  void historyWindowOpened();  // the history analysis window stops the simulation

 private:
  void resetCore();
  void endRun();
  // The question at a run's end. It lists into a combination table: while a window shows one, it
  // waits until the windows have closed, and is asked once then.
  void askToListResult();
  void dropWaitingQuestion();
  // The statistics as the bars, the shares, the prediction and the draw count show them.
  void showStatistics();
  // Clears the statistics and, at once, what shows them, the balls of the last draw too.
  void clearStatistics();
  void chooseDragCountCore(int k);
  bool settleBallCount(int k);
  void stopForContinue();
  void stopWithMessage(const QString& text);
  void readStability();
  void markStability();
  // Checks stability item `item` (1..12) and unchecks the others; 0 unchecks them all.
  void checkStabilityItem(int item);

  PlayBoard& b_;
  ListingOutlet& listing_;
  bool inTick_ = false;
  bool blnDantuoMenu_ = false;
  int stability_ = 30000;
  // What a waiting question belongs to: dropped with it when the main window starts anew or the
  // program ends.
  std::unique_ptr<QObject> questionContext_ = std::make_unique<QObject>();
  bool questionWaiting_ = false;
};

}  // namespace velmora
