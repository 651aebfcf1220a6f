#pragma once
#include <QString>
#include <functional>

#include "engine/selection/DrawSimulation.h"
#include "engine/selection/SelectionState.h"
#include "app/selection/UiState.h"

namespace velmora {

class AppSettings;
class Prompter;
class Session;

// The start command's caption once a run has paused or ended.
inline QString continueCaption() { return QStringLiteral("继续(&G)"); }

// What the picking, the simulation and the listing of one main window share: the chosen numbers,
// the simulation's counts, what the controls should show, and whether the timer runs; with the
// few rules every part applies to them (which run commands are on, the ticket count, the lists).
struct PlayBoard {
  PlayBoard(Session& session, Prompter& prompter, AppSettings& settings)
      : session(session), prompter(prompter), settings(settings) {}

  Session& session;
  Prompter& prompter;
  AppSettings& settings;
  SelectionState sel;
  DrawSimulation sim;
  UiState ui;

  // Told when controls changed and when the timer goes on or off (the controller signals them).
  std::function<void()> uiChanged;
  std::function<void(bool)> timerSwitched;

  bool timerOn() const { return timerOn_; }
  void setTimer(bool on);
  int capacity() const;  // balls per simulated draw (the session's intCapacity)
  void setCapacity(int k);
  // Whether a run can draw the ball count in force from the chosen numbers; if not, why, with the
  // two counts and the menu that chooses another ball count.
  bool ballCountDrawable() const;
  QString ballCountRefusal() const;
  int poolSize() const;  // the session's N, within 1..30

  // Tells the panels what changed, with the tips of the commands that are off brought up to date.
  void publish();
  void setStart(bool on);
  void setPause(bool on);
  void setReset(bool on);
  void setListing(bool on);
  // The chosen numbers and bankers as the labels show them, and 反选 offered while any is chosen.
  void showLists();
  // Start is possible with six or more numbers and at most four bankers; the ticket count follows.
  void startRule();
  void zhushu(int a, int b);
  void placeBallLabels(int k);

 private:
  // The tips of the start command and of the other commands that go off: while one is off, what
  // turns it on.
  void explainStart();

  bool timerOn_ = false;
};

}  // namespace velmora
