/*
 * Runs the drawing simulation as a state machine around timerOn_: the commands switch the timer
 * and the start, pause, reset and listing controls, and tick does one draw in sim_ and copies the
 * result into ui_.view. The small setters and the Core helpers mostly change state only, so the
 * public command that uses them calls publish at its end. A finished run goes from tick to endRun,
 * which starts the next run of a batch or asks whether to list the result. The menu handlers set
 * the ball count that the next tick reads through capacity().
 */
#include <algorithm>

#include "app/AppSettings.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "domain/VbRules.h"
#include "app/selection/SelectionController.h"
#include "app/selection/Stability.h"

// The drawing simulation's side of the selection controller: start, pause, reset and the timer's
// tick, the stability and its stop count, multi-ticket runs, and the ball-count and banker-drag
// modes that decide how many balls each draw takes. The selection's side is SelectionController.cpp.

namespace velmora {

namespace {

// Both written by stopForContinue and compared in explainStart to tell a paused run from a fresh
// one, so the two must use the same text.
const QString kContinue = QStringLiteral("继续(&G)");

}  // namespace

// Emits only on a real change, so callers may repeat a state freely. The flag is set before the
// signal, so a directly connected slot already sees the new state.
void SelectionController::setTimer(bool on) {
  if (timerOn_ == on) return;
  timerOn_ = on;
  Q_EMIT timerSwitched(on);
}

// The three start controls switch together; explainStart looks at the button alone and puts its
// reason on all of them.
void SelectionController::setStart(bool on) {
  ui_.view.startButton.setEnabled(on);
  ui_.view.startItem.setEnabled(on);
  ui_.view.startTool.setEnabled(on);
}
// Gives the first reason that applies, so the order matters: a running timer comes before the
// number checks, because start is also off during a run with valid numbers. With 5 drag numbers, 1
// banker and a ball count of 5, the total of 6 passes and 5 <= 5 gives the third reason.
void SelectionController::explainStart() {
  const ControlState& start = ui_.view.startButton;
  QString why;
  if (start.hasEnabled && !start.enabled) {
    const int total = sel_.intSelCount + sel_.intDanCount;
    if (timerOn_) why = QStringLiteral("摇奖正在进行，按“暂停”后可以继续");
    else if (total < 6 || sel_.intDanCount > 4) why = QStringLiteral("选择6个以上的号码（胆码不超过4个）后可以开始摇奖");
    else if (sel_.intSelCount <= capacity())
      why = QStringLiteral("所选拖码须多于每次摇出的号码个数（见“组号方式”中的摇奖复选选择）才能摇奖");
    else why = QStringLiteral("按“重置”后可以重新开始摇奖");
  }
  // The toolbar button keeps its name in the tip and adds the reason; the other two get the bare
  // reason, and an empty one clears their tip.
  const QString tool = start.hasText && start.text == kContinue ? QStringLiteral("继续摇奖分析") : QStringLiteral("开始摇奖分析");
  ui_.view.startTool.setToolTip(why.isEmpty() ? tool : tool + QStringLiteral("：") + why);
  ui_.view.startButton.setToolTip(why);
  ui_.view.startItem.setToolTip(why);

  // The other commands that go off, each with what turns it on.
  auto explain = [](ControlState& c, const QString& whenOff) {
    // A control whose enabled state has not been set keeps its tip.
    if (c.hasEnabled) c.setToolTip(c.enabled ? QString() : whenOff);
  };
  const QString started = QStringLiteral("开始摇奖以后可用");
  for (ControlState* c : {&ui_.view.pauseButton, &ui_.view.pauseItem, &ui_.view.resetButton, &ui_.view.resetItem})
    explain(*c, started);
  explain(ui_.view.listResultItem, QStringLiteral("摇奖暂停或结束以后可以排列摇奖的结果"));
  explain(ui_.view.invert, QStringLiteral("选择号码以后可用"));
  explain(ui_.view.list, QStringLiteral("选择6个以上的号码以后可用"));
  explain(ui_.view.listDrag, QStringLiteral("选择胆码，并且胆码和拖码合计6个以上以后可用"));
  explain(ui_.view.list6, QStringLiteral("选择7个以上的号码以后可用"));
  explain(ui_.view.listDrag6, QStringLiteral("选择胆码，并且胆码和拖码合计7个以上以后可用"));
}

void SelectionController::setPause(bool on) {
  ui_.view.pauseButton.setEnabled(on);
  ui_.view.pauseItem.setEnabled(on);
  ui_.view.pauseTool.setEnabled(on);
}
void SelectionController::setReset(bool on) {
  ui_.view.resetButton.setEnabled(on);
  ui_.view.resetItem.setEnabled(on);
  ui_.view.resetTool.setEnabled(on);
}
void SelectionController::setListing(bool on) {
  ui_.view.listResultItem.setEnabled(on);
  ui_.view.listResultTool.setEnabled(on);
}

// The coefficient and the stop count derived from it are replaced together, so that the simulation
// does not run on an older profile's limit.
void SelectionController::readStability() {
  intWd_ = stability::read(settings_, session_.strUser());
  sim_.lngStopCount = stability::stopCountFor(intWd_);
}

// Unlike markStability, this passes on a 0 for a coefficient without a menu item, which unchecks
// all the items.
void SelectionController::loadStability() {
  readStability();
  checkStabilityItem(stability::itemOfValue(intWd_));
  publish();
}

void SelectionController::markStability() {
  // A value no item carries leaves the marks as they are.
  if (const int item = stability::itemOfValue(intWd_)) checkStabilityItem(item);
}

void SelectionController::checkStabilityItem(int item) {
  for (int i = 1; i <= stability::kItems; ++i) ui_.view.stability[i].setChecked(i == item);
}

// ---------------------------------------------------------------- simulation controls

void SelectionController::comSta() {
  sim_.intMultiRun = 0;
  sim_.multiPicks.clear();
  sim_.multiBatchReady = false;
  setListing(true);
  const int K = capacity();
  // A draw must leave at least one number out: 6 chosen with a ball count of 5 starts the timer, 5
  // chosen does not.
  if (K < sel_.intSelCount && K >= 1 && K <= DrawSimulation::kMaxBalls) {
    setListing(false);
    setTimer(true);
    setStart(false);
    setPause(true);
    setReset(true);
  } else {
    setStart(false);
    setPause(true);
    setReset(false);
    setTimer(false);
  }
  publish();
}

// Keeps the run counter and the picks gathered so far, which comSta clears. The ball count is not
// checked here; the next tick reports a bad one.
void SelectionController::meuSta() {
  sim_.multiBatchReady = false;
  setListing(true);
  ui_.redLine = true;
  ui_.view.redLine.setVisible(true);
  setTimer(true);
  setStart(false);
  setPause(true);
  publish();
}

// The timer stops and the start command becomes "continue": after a pause and at the end of a run.
void SelectionController::stopForContinue() {
  setTimer(false);
  setListing(true);
  ui_.view.startButton.setText(kContinue);
  ui_.view.startItem.setText(kContinue);
  setStart(true);
  setPause(false);
}

void SelectionController::comSpd() {
  stopForContinue();
  publish();
}

// Common part of both resets. It leaves intMultiRun and multiPicks alone, since endRun comes
// through here between the runs of a batch.
void SelectionController::resetCore() {
  ui_.addChartOp(ChartOp{true});
  sim_.clearStats();
  sim_.multiBatchReady = false;
  setTimer(true);
}

void SelectionController::comRst() {
  resetCore();
  setStart(false);
  setPause(true);
  setListing(false);
  publish();
}

void SelectionController::meuRst() {
  resetCore();
  setStart(false);
  setPause(true);
  publish();
}

void SelectionController::stopRun() { setTimer(false); }

// The stopped state is published before the message, so the controls are already right while it is
// shown.
void SelectionController::stopWithMessage(const QString& text) {
  setTimer(false);
  setPause(false);
  publish();
  say(prompter_, text, QStringLiteral("通告"), MsgIcon::Warning);
}

void SelectionController::tick() {
  // The messages and the question at a run's end are raised from inside a tick. Should the timer
  // fire again meanwhile, inTick_ turns that call away, and the guard clears the flag on every way
  // out.
  if (!timerOn_ || inTick_) return;
  inTick_ = true;
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{inTick_};

  const int K = capacity();
  const int N = poolSize();
  const DrawSimulation::Tick t = sim_.tick(sel_, K, N);
  if (t.kind == DrawSimulation::Tick::Kind::NothingChosen) {
    stopWithMessage(QStringLiteral("没有选择任何号码，摇奖分析已停止。请先选择号码。"));
    return;
  }
  if (t.kind == DrawSimulation::Tick::Kind::BadBallCount) {
    stopWithMessage(QStringLiteral("每次摇奖的球数必须在1到15之间，摇奖分析已停止。请重新选择组号方式。"));
    return;
  }
  for (int i = 0; i < K; ++i) ui_.view.ball[i].setText(QString::number(t.balls[i]));
  const int S = sel_.intSelCount;
  for (int n = 1; n <= N; ++n) {
    ui_.view.share[n].setText(shareText(sim_.dblHitPct[n]));
    ui_.barFill[n] = sim_.barFill(n, S);
  }
  ui_.barsDirty = true;
  // A zero means no number in that place and is shown as blank.
  for (int i = 0; i < K; ++i)
    ui_.view.ballDraws[i].setText(sim_.intDrawn[i] ? QString::number(sim_.intDrawn[i]) : QString());
  ui_.view.draws.setText(QString::number(sim_.lngDraws));

  // The chart position wraps every 5000 draws: draw 5003 gives x = 3, and each ball's segment runs
  // from 2 to 3. Heights are counted down from the pool size, so number 28 in a pool of 30 lies at
  // 2.
  const int x = int(sim_.lngDraws % 5000);
  for (int j = 0; j < K; ++j)
    ui_.addChartOp(ChartOp{false, x - 1, N - sim_.intPrevDrawn[j], x, N - sim_.intDrawn[j], j % 7});
  if (t.clearChart) ui_.addChartOp(ChartOp{true});

  // endRun publishes by itself, on the restart path as well.
  if (t.runEnded) {
    endRun();
    return;
  }
  publish();
}

// Called with the timer still on. While intMultiRun is below intMultiNum, comRst switches the
// timer on again and the next run proceeds by ticks, not by recursion. The batch is marked ready
// before the question, so that a listing accepted there can take its rows.
void SelectionController::endRun() {
  stopForContinue();
  setReset(true);
  sim_.recordRun(capacity());
  if (sim_.intMultiRun < sim_.intMultiNum) {
    comRst();
    return;
  }
  if (sim_.blnMulti) sim_.multiBatchReady = true;
  publish();
  const MsgAnswer a =
      prompter_.message(QStringLiteral("预测结果已经得出！是否现在就将结果排列组合出来，以便再观察参数和缩水过滤？"),
                                  QStringLiteral("通告"), MsgIcon::Question, MsgButtons::OkCancel);
  if (a == MsgAnswer::Ok || a == MsgAnswer::Yes) listSimulationResult();
}

// Clearing the flag makes the rows available once; a second call returns an empty list. The picks
// are copied, so sim_ keeps its own.
std::vector<std::vector<int>> SelectionController::takeMultiTicketRows() {
  if (!sim_.multiBatchReady) return {};
  sim_.multiBatchReady = false;
  return sim_.multiPicks;
}

// An unknown item has coefficient 0 and changes nothing. A valid one is stored for the current
// user and applies to a run already under way.
void SelectionController::setStability(int item) {
  const int v = stability::valueOfItem(item);
  if (v == 0) return;
  intWd_ = v;
  settings_.setStability(session_.strUser(), v);
  checkStabilityItem(item);
  sim_.lngStopCount = stability::stopCountFor(v);
  publish();
}

void SelectionController::multiTicketSetting() {
  for (;;) {
    const QString answer = prompter_.input(QStringLiteral("请输入单词摇奖生成注数！"),
                                                     QStringLiteral("摇奖注数设置"), QStringLiteral("1"));
    if (answer.trimmed().isEmpty()) return;  // cancelled: nothing changes
    // Text that is no whole number is refused just like 0 or 1001, and the box comes back; the
    // batch settings change only once a value is accepted.
    const std::optional<int> v = parseWholeNumber(answer);
    if (v && *v >= 1 && *v <= 1000) {
      sim_.intMultiNum = *v;
      sim_.blnMulti = true;
      return;
    }
    say(prompter_, QStringLiteral("请输入整数数字（1到1000）"), QStringLiteral("输入错误"), MsgIcon::Warning);
  }
}

// ---------------------------------------------------------------- ball count and banker modes

void SelectionController::placeBallLabels(int k) {
  // Labels from k on are hidden, so a smaller count leaves no old balls in sight.
  for (int i = 0; i < 15; ++i) {
    ui_.view.ball[i].setVisible(i < k);
    ui_.view.ballDraws[i].setVisible(i < k);
  }
}

// Derives the banker mode from the number of bankers and must do so before dantuomnu, which
// branches on it. With 5 drag numbers and 1 banker, listDrag goes on while list, list6 and
// listDrag6 stay off.
void SelectionController::modeMenuOpened() {
  blnDantuoMenu_ = false;
  const int S = sel_.intSelCount, D = sel_.intDanCount;
  if (D != 0) {
    sel_.blnDanMode = true;
    ui_.view.dragMenu.setEnabled(true);
    ui_.view.dragWheels.setEnabled(true);
  } else {
    sel_.blnDanMode = false;
    ui_.view.dragMenu.setEnabled(false);
    ui_.view.dragWheels.setEnabled(false);
    ui_.view.ballMenu.setEnabled(S >= 6);
  }
  ui_.view.list.setEnabled(S >= 6);
  ui_.view.listDrag.setEnabled(S + D >= 6 && D >= 1);
  ui_.view.list6.setEnabled(S >= 7);
  ui_.view.listDrag6.setEnabled(S + D >= 7 && D >= 1);
  dantuomnu();
  publish();
}

void SelectionController::ballMenuOpened() { sortSelection(); }

// Remembered until the mode menu opens again; chooseDragCountCore lists at once only when this is
// set.
void SelectionController::dragMenuOpened() { blnDantuoMenu_ = true; }

void SelectionController::dantuomnu() {
  const int S = sel_.intSelCount, D = sel_.intDanCount;
  // With 8 chosen numbers the counts 5 to 8 are on, with 20 all of 5 to 15, with 4 none.
  for (int k = 5; k <= 15; ++k) ui_.view.ballCount[k].setEnabled(S >= 5 && k <= std::min(S, 15));
  if (S == 0) {
    publish();
    return;
  }
  if (sel_.blnDanMode) {
    // Five or more bankers leave no drag ball to draw; the start rule keeps the start off then.
    setCapacity(std::max(0, 5 - D));
    readStability();
    markStability();
    // Bankers and drawn balls must make at least five: 2 bankers and 6 drag numbers allow 3 to 6.
    for (int k = 1; k <= 14; ++k) {
      const bool on = k > 4 - D && k <= S;
      ui_.view.dragCount[k].setEnabled(on);
    }
    // This stops the timer and clears the statistics, so refreshing the menu in banker mode ends a
    // run under way.
    if (capacity() > 0) chooseDragCountCore(capacity());
    if (S + D > 5) zhushu(S, 5 - D);
  } else {
    // Banker mode with five or more bankers leaves a count of 0, which the normal mode cannot draw
    // with.
    if (capacity() < 1) {
      setCapacity(5);
      placeBallLabels(5);
    }
    sim_.lngStopCount = stability::stopCountFor(intWd_);
  }
  publish();
}

// Makes k the ball count. When the chosen numbers are no more than k there is nothing to draw: the
// simulation's commands go off and the chosen numbers become the result. Returns whether they did.
bool SelectionController::settleBallCount(int k) {
  setCapacity(k);
  placeBallLabels(k);
  setTimer(false);
  const bool drawable = sel_.intSelCount > k;
  setStart(drawable);
  setReset(drawable);
  setPause(false);
  // intSelNums counts from 1 and intDrawn from 0. With 4 numbers and k = 5 the first four places
  // are filled and the rest are zeroed.
  if (!drawable)
    for (int i = 0; i < 16; ++i) sim_.intDrawn[i] = i < k && i < sel_.intSelCount ? sel_.intSelNums[i + 1] : 0;
  return !drawable;
}

void SelectionController::chooseBallCount(int k) {
  if (k < 5 || k > 15) return;
  setStart(true);
  setReset(true);
  setListing(false);
  sim_.clearStats();
  for (int n = 0; n <= 30; ++n) ui_.barFill[n] = 0;
  ui_.barsDirty = true;
  for (int i = 5; i <= 15; ++i) ui_.view.ballCount[i].setChecked(i == k);
  // Published first, so the view shows the settled state before the listing begins.
  if (settleBallCount(k)) {
    publish();
    listSimulationResult();
  }
  zhushu(k, 5);
  publish();
}

// Leaves the final publish to the caller. A count outside 1 to 14 is ignored before anything is
// cleared.
void SelectionController::chooseDragCountCore(int k) {
  if (k < 1 || k > 14) return;
  setStart(true);
  setReset(true);
  setListing(false);
  sim_.clearStats();
  ui_.addChartOp(ChartOp{true});
  for (int i = 1; i <= 14; ++i) ui_.view.dragCount[i].setChecked(i == k);
  // Chosen from the banker-drag submenu with exactly that many drag numbers: list the bankers
  // with them at once, as the ball-count choice does in the normal mode.
  if (settleBallCount(k) && sel_.intSelCount == k && blnDantuoMenu_) {
    publish();
    listSimulationResult();
  }
  // The bankers take places of the five: 2 bankers with k = 4 pass 4 and 3.
  zhushu(k, 5 - sel_.intDanCount);
}

void SelectionController::chooseDragCount(int k) {
  chooseDragCountCore(k);
  publish();
}

// Only reset stays on, so a stopped run cannot be continued from here, just begun anew.
void SelectionController::historyWindowOpened() {
  setTimer(false);
  setReset(true);
  setStart(false);
  setPause(false);
  publish();
}

}  // namespace velmora
