#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "app/Prompter.h"
#include "engine/selection/DrawSimulation.h"
#include "app/selection/ListingRequest.h"
#include "engine/selection/NumberPicks.h"
#include "engine/selection/SelectionState.h"
#include "app/selection/UiState.h"

namespace velmora {

class AppSettings;
class Session;

// Everything the main window does with the number selection and the drawing simulation, without
// widgets: each command changes the state and records in ui() what the controls should show; the
// panels show that (and switch the timer) when uiChanged / timerSwitched arrive. The selection's
// commands are in SelectionController.cpp, the simulation's in SimulationCommands.cpp. The
// selection panel makes one for its window.
class SelectionController : public QObject {
  Q_OBJECT
  // Whether a listing handler takes the requests: the listing commands are usable only then.
  Q_PROPERTY(bool listingAvailable READ listingAvailable NOTIFY listingAvailableChanged)

 public:
  using ListingHandler = std::function<void(const ListingRequest&)>;

  SelectionController(Session& session, Prompter& prompter, AppSettings& settings, QObject* parent = nullptr);

  Session& session() const { return session_; }
  Prompter& prompter() const { return prompter_; }

  // The main window opened: nothing chosen, ball count 5, stability read from the profile.
  void initForWindow();

  SelectionState& sel() { return sel_; }
  const SelectionState& sel() const { return sel_; }
  DrawSimulation& sim() { return sim_; }
  UiState& ui() { return ui_; }
  bool timerOn() const { return timerOn_; }
  int capacity() const;  // balls per simulated draw (the session's intCapacity)
  int intWd() const { return intWd_; }
  int poolSize() const;  // the session's N, within 1..30
  void seedRandom(quint64 seed) { sim_.seed(seed); }

  // The last listing combined the simulation result.
  bool blnFromDraw = false;
  // The rows of the multi-ticket batch that just ended, once: later listings list the selection.
  std::vector<std::vector<int>> takeMultiTicketRows();

  // --- number buttons and the whole-selection commands
  void numberLeftClick(int x);
  void numberRightClick(int x);      // before the popup: remembers the number
  void numberRightClickDone();       // after the popup
  void cmdClk(int x);                // a left click from code: toggles, no banker-mode refresh
  void bankerToggle();               // "胆-选择/取消" on the last clicked number
  void selectAll();
  void invert();
  void clearSelection();
  void zhushu(int a, int b);

  // --- simulation controls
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

  // --- listings of the selection ("复选组合排列(&L)" ...): the count becomes the chosen count, the
  // chosen numbers are sorted, and the request goes out.
  void listSelection(ListingRequest::Kind kind);
  // The chosen numbers in ascending order, as a wheel or the ball-count menu takes them.
  void sortSelection();
  // Both lists, the chosen numbers and the bankers, renumbered in ascending number order.
  void sortPicks();
  // Whoever lists combinations sets its handler here, with itself as the taker; the handler is
  // cleared when the taker clears it or is destroyed. One taker at a time: a later one replaces it.
  void setListingHandler(QObject* taker, ListingHandler handler);
  void clearListingHandler(const QObject* taker);
  bool listingAvailable() const { return taker_ && bool(listingHandler_); }

  // --- ball count and banker modes
  void modeMenuOpened();       // "组号方式(&M)" drops down
  void ballMenuOpened();       // "摇奖复选选择(&M)" drops down
  void dragMenuOpened();       // "摇奖胆拖选择(&T)" drops down
  void chooseBallCount(int k);
  void chooseDragCount(int k);
  void dantuomnu();

  // --- neighbours
  void poolSizeChanged();       // N changed (the shell stored it first)
  void historyWindowOpened();   // the history analysis window stops the simulation

  // --- picks (the range window is the caller's)
  std::optional<int> askPickCount(bool high);  // K for a frequency pick; nullopt = cancelled
  void pickFrequency(bool high, int count, const DrawRange& range);
  void omissionPickCommand(bool high);
  void pickOmission(bool high, int threshold);

  // --- saved selections
  void saveSelectionCommand();
  // Replaces (add = false) or merges (add = true) the selection with saved selection `idx`.
  void recallSaved(int idx, bool add);

  static QString shareText(double pct);

 Q_SIGNALS:
  void uiChanged();
  void timerSwitched(bool on);
  // A listing handler was set or cleared.
  void listingAvailableChanged(bool available);

 private:
  void publish();
  void setTimer(bool on);
  void setStart(bool on);
  // The tips of the start command and of the other commands that go off: while one is off, what
  // turns it on.
  void explainStart();
  void setPause(bool on);
  void setReset(bool on);
  void setListing(bool on);
  // Hands a listing request to the handler, when there is one.
  void request(const ListingRequest& r);
  void showLists();
  void startRule();
  void cmdClkCore(int x);
  void bankerToggleCore();
  void clearCore();
  void resetCore();
  void endRun();
  void placeBallLabels(int k);
  void chooseDragCountCore(int k);
  bool settleBallCount(int k);
  void stopForContinue();
  void stopWithMessage(const QString& text);
  void readStability();
  void markStability();
  // Checks stability item `item` (1..12) and unchecks the others; 0 unchecks them all.
  void checkStabilityItem(int item);
  void setCapacity(int k);

  Session& session_;
  AppSettings& settings_;
  Prompter& prompter_;
  SelectionState sel_;
  DrawSimulation sim_;
  UiState ui_;
  bool timerOn_ = false;
  bool inTick_ = false;
  bool blnDantuoMenu_ = false;
  int intWd_ = 30000;
  QPointer<QObject> taker_;
  const QObject* takerKey_ = nullptr;
  ListingHandler listingHandler_;
  QMetaObject::Connection takerGone_;
};

// Asks for a whole number in lo..hi. Cancel or an empty answer gives nullopt; anything else that
// is not such a number shows the range message and asks again.
std::optional<int> askWholeNumber(Prompter& prompter, const QString& prompt, const QString& title, const QString& defaultText, int lo,
                                  int hi);

}  // namespace velmora
