#include <algorithm>

#include "app/AppSettings.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "app/StoreWait.h"
#include "domain/VbRules.h"
#include "app/selection/ListingOutlet.h"
#include "app/selection/PlayBoard.h"
#include "app/selection/SelectionController.h"
#include "app/selection/SimulationController.h"
#include "app/selection/Stability.h"
#include "app/workspace/Workspace.h"

namespace velmora {

void SimulationController::readStability() {
  stability_ = stability::read(b_.settings, b_.session.strUser());
  b_.sim.lngStopCount = stability::stopCountFor(stability_);
}

void SimulationController::loadStability() {
  readStability();
  checkStabilityItem(stability::itemOfValue(stability_));
  b_.publish();
}

void SimulationController::markStability() {
  // A value no item carries leaves the marks as they are.
  if (const int item = stability::itemOfValue(stability_)) checkStabilityItem(item);
}

void SimulationController::checkStabilityItem(int item) {
  for (int i = 1; i <= stability::kItems; ++i) b_.ui.view.stability[i].setChecked(i == item);
}

// ---------------------------------------------------------------- simulation controls

void SimulationController::comSta() {
  // A start that cannot draw says why and changes nothing: the controls must not look as if a run
  // were under way (as right after a listing, which sets the ball count to the chosen count).
  if (!b_.ballCountDrawable()) {
    say(b_.prompter, b_.ballCountRefusal(), QStringLiteral("开始摇奖分析"), MsgIcon::Warning);
    return;
  }
  b_.sim.intMultiRun = 0;
  b_.sim.multiPicks.clear();
  b_.sim.multiBatchReady = false;
  b_.setListing(false);
  b_.setTimer(true);
  b_.setStart(false);
  b_.setPause(true);
  b_.setReset(true);
  b_.publish();
}

void SimulationController::meuSta() {
  b_.sim.multiBatchReady = false;
  b_.setListing(true);
  b_.ui.redLine = true;
  b_.ui.view.redLine.setVisible(true);
  b_.setTimer(true);
  b_.setStart(false);
  b_.setPause(true);
  b_.publish();
}

// The timer stops and the start command becomes "continue": after a pause and at the end of a run.
void SimulationController::stopForContinue() {
  b_.setTimer(false);
  b_.setListing(true);
  b_.ui.view.startButton.setText(continueCaption());
  b_.ui.view.startItem.setText(continueCaption());
  b_.setStart(true);
  b_.setPause(false);
}

void SimulationController::comSpd() {
  stopForContinue();
  b_.publish();
}

void SimulationController::resetCore() {
  b_.ui.addChartOp(ChartOp{true});
  b_.sim.clearStats();
  b_.sim.multiBatchReady = false;
  b_.setTimer(true);
}

void SimulationController::comRst() {
  resetCore();
  b_.setStart(false);
  b_.setPause(true);
  b_.setListing(false);
  b_.publish();
}

void SimulationController::meuRst() {
  resetCore();
  b_.setStart(false);
  b_.setPause(true);
  b_.publish();
}

void SimulationController::reset() {
  b_.sim.intMultiNum = 0;
  b_.sim.blnMulti = false;
  b_.sim.clearStats();
  b_.sim.intSteadyCount = 0;
  b_.sim.intMultiRun = 0;
  b_.sim.multiPicks.clear();
  b_.sim.multiBatchReady = false;
  blnDantuoMenu_ = false;
  inTick_ = false;
  dropWaitingQuestion();
}

void SimulationController::seedRandom(quint64 seed) { b_.sim.seed(seed); }

void SimulationController::listSimulationResult() {
  ListingRequest r;
  r.kind = b_.sel.blnDanMode ? ListingRequest::Kind::BankerDrag : ListingRequest::Kind::Combinations;
  r.listingSize = b_.capacity();
  for (int i = 0; i < r.listingSize && i < int(b_.sim.intDrawn.size()); ++i) r.numbers.push_back(b_.sim.intDrawn[i]);
  r.bankers = b_.sel.bankers();
  // The batch's rows belong to the listing that follows it, and to no later one.
  r.multiTicketRows = takeMultiTicketRows();
  r.fromSimulation = true;
  listing_.send(r);
}

void SimulationController::stopRun() {
  b_.setTimer(false);
  dropWaitingQuestion();
}

void SimulationController::stopWithMessage(const QString& text) {
  b_.setTimer(false);
  b_.setPause(false);
  b_.publish();
  say(b_.prompter, text, QStringLiteral("通告"), MsgIcon::Warning);
}

void SimulationController::tick() {
  // Inside a wait for the store worker the simulation stands still: the end of a run asks, and
  // lists on 确定, which must not happen inside a close or a listing.
  if (!b_.timerOn() || inTick_ || storeWaitUnderWay()) return;
  inTick_ = true;
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{inTick_};

  const int K = b_.capacity();
  const int N = b_.poolSize();
  const DrawSimulation::Tick t = b_.sim.tick(b_.sel, K, N);
  if (t.kind == DrawSimulation::Tick::Kind::NothingChosen) {
    stopWithMessage(QStringLiteral("没有选择任何号码，摇奖分析已停止。请先选择号码。"));
    return;
  }
  if (t.kind == DrawSimulation::Tick::Kind::BadBallCount) {
    stopWithMessage(QStringLiteral("每次摇奖的球数必须在1到15之间，摇奖分析已停止。请重新选择组号方式。"));
    return;
  }
  for (int i = 0; i < K; ++i) b_.ui.view.ball[i].setText(QString::number(t.balls[i]));
  showStatistics();

  const int x = int(b_.sim.lngDraws % 5000);
  for (int j = 0; j < K; ++j)
    b_.ui.addChartOp(ChartOp{false, x - 1, N - b_.sim.intPrevDrawn[j], x, N - b_.sim.intDrawn[j], j % 7});
  if (t.clearChart) b_.ui.addChartOp(ChartOp{true});

  if (t.runEnded) {
    endRun();
    return;
  }
  b_.publish();
}

void SimulationController::showStatistics() {
  const int S = b_.sel.intSelCount, N = b_.poolSize();
  for (int n = 1; n <= 30; ++n) {
    if (n <= N) b_.ui.view.share[n].setText(SelectionController::shareText(b_.sim.dblHitPct[n]));
    b_.ui.barFill[n] = n <= N ? b_.sim.barFill(n, S) : 0;
  }
  b_.ui.barsDirty = true;
  for (int i = 0; i < b_.capacity(); ++i)
    b_.ui.view.ballDraws[i].setText(b_.sim.intDrawn[i] ? QString::number(b_.sim.intDrawn[i]) : QString());
  b_.ui.view.draws.setText(QString::number(b_.sim.lngDraws));
}

void SimulationController::clearStatistics() {
  b_.sim.clearStats();
  // The display follows at once: no tick redraws it while the timer stands.
  for (ControlState& ball : b_.ui.view.ball) ball.setText(QString());
  showStatistics();
}

void SimulationController::endRun() {
  stopForContinue();
  b_.setReset(true);
  b_.sim.recordRun(b_.capacity());
  if (b_.sim.intMultiRun < b_.sim.intMultiNum) {
    comRst();
    return;
  }
  if (b_.sim.blnMulti) b_.sim.multiBatchReady = true;
  b_.publish();
  askToListResult();
}

void SimulationController::askToListResult() {
  const auto ask = [this] {
    questionWaiting_ = false;
    const MsgAnswer a =
        b_.prompter.message(QStringLiteral("预测结果已经得出！是否现在就将结果排列组合出来，以便再观察参数和缩水过滤？"),
                            QStringLiteral("通告"), MsgIcon::Question, MsgButtons::OkCancel);
    if (a == MsgAnswer::Ok || a == MsgAnswer::Yes) listSimulationResult();
  };
  filter::Workspace* workspace = b_.session.workspace();
  if (!workspace) {
    ask();
    return;
  }
  // One question for the runs that ended while a window was open.
  if (questionWaiting_) return;
  questionWaiting_ = true;
  workspace->whenNoWindowOpen(questionContext_.get(), ask);
}

void SimulationController::dropWaitingQuestion() {
  questionContext_ = std::make_unique<QObject>();
  questionWaiting_ = false;
}

std::vector<std::vector<int>> SimulationController::takeMultiTicketRows() {
  if (!b_.sim.multiBatchReady) return {};
  b_.sim.multiBatchReady = false;
  return b_.sim.multiPicks;
}

void SimulationController::setStability(int item) {
  const int v = stability::valueOfItem(item);
  if (v == 0) return;
  stability_ = v;
  b_.settings.setStability(b_.session.strUser(), v);
  checkStabilityItem(item);
  b_.sim.lngStopCount = stability::stopCountFor(v);
  b_.publish();
}

void SimulationController::multiTicketSetting() {
  for (;;) {
    const QString answer = b_.prompter.input(QStringLiteral("请输入单词摇奖生成注数！"),
                                                     QStringLiteral("摇奖注数设置"), QStringLiteral("1"));
    if (answer.trimmed().isEmpty()) return;  // cancelled: nothing changes
    const std::optional<int> v = parseWholeNumber(answer);
    if (v && *v >= 1 && *v <= 1000) {
      b_.sim.intMultiNum = *v;
      b_.sim.blnMulti = true;
      return;
    }
    say(b_.prompter, QStringLiteral("请输入整数数字（1到1000）"), QStringLiteral("输入错误"), MsgIcon::Warning);
  }
}

// ---------------------------------------------------------------- ball count and banker modes

void SimulationController::modeMenuOpened() {
  blnDantuoMenu_ = false;
  const int S = b_.sel.intSelCount, D = b_.sel.intDanCount;
  if (D != 0) {
    b_.sel.blnDanMode = true;
    b_.ui.view.dragMenu.setEnabled(true);
    b_.ui.view.dragWheels.setEnabled(true);
  } else {
    b_.sel.blnDanMode = false;
    b_.ui.view.dragMenu.setEnabled(false);
    b_.ui.view.dragWheels.setEnabled(false);
    b_.ui.view.ballMenu.setEnabled(S >= 6);
  }
  b_.ui.view.list.setEnabled(S >= 6);
  b_.ui.view.listDrag.setEnabled(S + D >= 6 && D >= 1);
  b_.ui.view.list6.setEnabled(S >= 7);
  b_.ui.view.listDrag6.setEnabled(S + D >= 7 && D >= 1);
  dantuomnu();
  b_.publish();
}

void SimulationController::ballMenuOpened() {
  // The ball-count menu takes the chosen numbers in ascending order.
  Selection_Sort1(b_.sel);
  b_.showLists();
  b_.publish();
}

void SimulationController::dragMenuOpened() { blnDantuoMenu_ = true; }

void SimulationController::dantuomnu() {
  const int S = b_.sel.intSelCount, D = b_.sel.intDanCount;
  for (int k = 5; k <= 15; ++k) b_.ui.view.ballCount[k].setEnabled(S >= 5 && k <= std::min(S, 15));
  if (S == 0) {
    b_.publish();
    return;
  }
  if (b_.sel.blnDanMode) {
    // Five or more bankers leave no drag ball to draw; the start rule keeps the start off then.
    b_.setCapacity(std::max(0, 5 - D));
    readStability();
    markStability();
    for (int k = 1; k <= 14; ++k) {
      const bool on = k > 4 - D && k <= S;
      b_.ui.view.dragCount[k].setEnabled(on);
    }
    if (b_.capacity() > 0) chooseDragCountCore(b_.capacity());
    if (S + D > 5) b_.zhushu(S, 5 - D);
  } else {
    if (b_.capacity() < 1) {
      b_.setCapacity(5);
      b_.placeBallLabels(5);
    }
    b_.sim.lngStopCount = stability::stopCountFor(stability_);
  }
  b_.publish();
}

// Makes k the ball count. When the chosen numbers are no more than k there is nothing to draw: the
// simulation's commands go off and the chosen numbers become the result. Returns whether they did.
bool SimulationController::settleBallCount(int k) {
  b_.setCapacity(k);
  b_.placeBallLabels(k);
  b_.setTimer(false);
  const bool drawable = b_.sel.intSelCount > k;
  b_.setStart(drawable);
  b_.setReset(drawable);
  b_.setPause(false);
  if (!drawable)
    for (int i = 0; i < 16; ++i) b_.sim.intDrawn[i] = i < k && i < b_.sel.intSelCount ? b_.sel.intSelNums[i + 1] : 0;
  return !drawable;
}

void SimulationController::chooseBallCount(int k) {
  if (k < 5 || k > 15) return;
  b_.setStart(true);
  b_.setReset(true);
  b_.setListing(false);
  clearStatistics();
  if (settleBallCount(k)) {
    b_.publish();
    listSimulationResult();
  }
  b_.zhushu(k, 5);
  b_.publish();
}

void SimulationController::chooseDragCountCore(int k) {
  if (k < 1 || k > 14) return;
  b_.setStart(true);
  b_.setReset(true);
  b_.setListing(false);
  clearStatistics();
  b_.ui.addChartOp(ChartOp{true});
  for (int i = 1; i <= 14; ++i) b_.ui.view.dragCount[i].setChecked(i == k);
  // Chosen from the banker-drag submenu with exactly that many drag numbers: list the bankers
  // with them at once, as the ball-count choice does in the normal mode.
  if (settleBallCount(k) && b_.sel.intSelCount == k && blnDantuoMenu_) {
    b_.publish();
    listSimulationResult();
  }
  b_.zhushu(k, 5 - b_.sel.intDanCount);
}

void SimulationController::chooseDragCount(int k) {
  chooseDragCountCore(k);
  b_.publish();
}

void SimulationController::historyWindowOpened() {
  b_.setTimer(false);
  b_.setReset(true);
  b_.setStart(false);
  b_.setPause(false);
  b_.publish();
}

}  // namespace velmora
