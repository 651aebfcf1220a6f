/*
 * Keeps the state behind a number-picking window and its draw simulation: the chosen numbers and
 * bankers in sel_, the running figures in sim_, and control changes waiting in ui_. Widgets are
 * not touched here; methods record states by control name, and publish signals uiChanged so that a
 * view can apply them. Selection edits go through startRule, which decides whether a simulation
 * may start. While the timer is on, tick draws once per call and hands over to endRun at the end
 * of a run. Results and chosen numbers both leave through listingRequested.
 */
#include "selection/SelectionController.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QMetaMethod>

#include "common/ErrorText.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "common/SettingsStore.h"
#include "common/VbRules.h"
#include "selection/SavedSelections.h"
#include "selection/SelectionTemplate.h"
#include "selection/Stability.h"

namespace velmora {

namespace {

const QString kContinue = QStringLiteral("继续(&G)");
const QString kPanel3 = QStringLiteral("StatusBar1_Panel3");

QString button(int k) { return QStringLiteral("Command1_%1").arg(k); }
QString tb(int k) { return QStringLiteral("Toolbar1_%1").arg(k); }

}  // namespace

// Asks again until the answer is a whole number from lo to hi, both included. A blank answer
// counts as cancelling and returns nullopt, so callers must treat nullopt as "change nothing" and
// not as zero.
std::optional<int> askWholeNumber(const QString& prompt, const QString& title, const QString& defaultText, int lo,
                                  int hi) {
  for (;;) {
    const QString answer = Prompter::current().input(prompt, title, defaultText);
    if (answer.trimmed().isEmpty()) return std::nullopt;
    const std::optional<int> v = parseWholeNumber(answer);
    if (v && *v >= lo && *v <= hi) return v;
    say(QStringLiteral("请输入%1到%2之间的整数数字").arg(lo).arg(hi), title, MsgIcon::Warning);
  }
}

SelectionController::SelectionController(Session& session, QObject* parent) : QObject(parent), session_(session) {}

// The clamp keeps N within the 30 number buttons and the per-number arrays, whatever the session
// holds, so loops from 1 to N need no further check.
int SelectionController::poolSize() const { return std::clamp(session_.intBitnum(), 1, 30); }

int SelectionController::capacity() const { return session_.intCapacity(); }
void SelectionController::setCapacity(int k) { session_.setCapacity(k); }

// Fifteen significant digits, without an exponent. A value of 0.00001 first comes out as 1e-05, is
// formatted again as 0.000010000000000 and then trimmed to 0.00001. Trimming stops once the
// decimal point is gone, so the zeros of a whole number survive.
QString SelectionController::shareText(double pct) {
  QString s = QString::number(pct, 'g', 15);
  if (s.contains(QLatin1Char('e'))) {
    s = QString::number(pct, 'f', 15);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.')))) s.chop(1);
  }
  return s;
}

// Emits only when something is waiting, so nested calls may each publish: once the receiver has
// taken the changes, the outer call stays silent.
void SelectionController::publish() {
  if (ui_.hasPending()) Q_EMIT uiChanged();
}

// Signals real changes only, so a repeated start does not restart the timer's interval. The flag
// is set before the signal goes out, and tick checks it too.
void SelectionController::setTimer(bool on) {
  if (timerOn_ == on) return;
  timerOn_ = on;
  Q_EMIT timerSwitched(on);
}

// The button, the menu item and the toolbar button of one command switch together here and in the
// setters below; changing one alone would let them disagree.
void SelectionController::setStart(bool on) {
  ui_.setEnabled("ComSta", on);
  ui_.setEnabled("meuSta", on);
  ui_.setEnabled(tb(1), on);
}
void SelectionController::setPause(bool on) {
  ui_.setEnabled("ComSpd", on);
  ui_.setEnabled("meuSup", on);
  ui_.setEnabled(tb(2), on);
}
void SelectionController::setReset(bool on) {
  ui_.setEnabled("ComRst", on);
  ui_.setEnabled("meuRst", on);
  ui_.setEnabled(tb(3), on);
}
void SelectionController::setListing(bool on) {
  ui_.setEnabled("meuAgarr", on);
  ui_.setEnabled(tb(6), on);
}

void SelectionController::initForWindow() {
  setTimer(false);
  // A new main window starts a new session of play: nothing of an earlier window carries over.
  ui_.clear();
  sim_.intMultiNum = 0;
  sim_.blnMulti = false;
  sel_.clear();
  sim_.clearStats();
  sim_.intSteadyCount = 0;
  sim_.intMultiRun = 0;
  sim_.multiPicks.clear();
  sim_.multiBatchReady = false;
  blnDantuoMenu_ = false;
  blnFromDraw = false;
  inTick_ = false;
  // Five is the starting ball count; the meuDanxuan tick and the visible labels set further down
  // must match it.
  setCapacity(5);
  const int N = poolSize();
  setStart(false);
  setPause(false);
  setReset(false);
  setListing(false);
  ui_.setEnabled("Command42", false);
  ui_.setToolTip("Command45", QStringLiteral("必须选择8个以上的数才能返回摇奖窗口进行摇奖"));
  for (int k = 1; k <= 30; ++k) {
    ui_.setEnabled(button(k), k <= N);
    ui_.setChecked(button(k), false);
  }
  showLists();
  for (int k = 5; k <= 15; ++k) ui_.setChecked(QStringLiteral("meuDanxuan_%1").arg(k), k == 5);
  placeBallLabels(5);
  loadStability();
  publish();
}

// intWd_ and lngStopCount are two forms of one setting: the second is derived from the first, so
// both are refreshed together.
void SelectionController::readStability() {
  intWd_ = stability::read(session_);
  sim_.lngStopCount = stability::stopCountFor(intWd_);
}

void SelectionController::loadStability() {
  readStability();
  for (int item = 1; item <= stability::kItems; ++item)
    ui_.setChecked(QStringLiteral("meuSpd%1").arg(item), stability::valueOfItem(item) == intWd_);
  publish();
}

void SelectionController::markStability() {
  // A value no item carries leaves the marks as they are.
  if (stability::itemOfValue(intWd_) == 0) return;
  for (int item = 1; item <= stability::kItems; ++item)
    ui_.setChecked(QStringLiteral("meuSpd%1").arg(item), stability::valueOfItem(item) == intWd_);
}

// ---------------------------------------------------------------- selection

void SelectionController::showLists() {
  ui_.setText("Label100", sel_.selText());
  ui_.setText("Label5", QString::number(sel_.intSelCount));
  ui_.setText("Label8", sel_.danText());
  ui_.setText("Label19", QString::number(sel_.intDanCount));
}

// A ticket has five numbers: D bankers fill D places and the chosen numbers fill the other 5 - D.
// Starting needs six numbers in total and a place left to draw: 4 bankers with 2 chosen may start,
// 5 with 1 may not. With five or fewer in total the panel text is left as it was, so callers that
// need it blank clear it themselves.
void SelectionController::startRule() {
  const int total = sel_.intSelCount + sel_.intDanCount;
  setStart(total >= 6 && sel_.intDanCount <= 4);
  sel_.blnDanMode = sel_.intDanCount != 0;
  if (total > 5) zhushu(sel_.intSelCount, 5 - sel_.intDanCount);
}

// Publishes at once. Core methods that get here through startRule can therefore signal before
// their caller's own publish, and any state a listener reads must already be consistent by then.
void SelectionController::zhushu(int a, int b) {
  ui_.setText(kPanel3, zhushuText(a, b, sel_.intDanCount));
  publish();
}

// Toggles x as a chosen number. A banker is taken off the banker list first, so one click on
// banker 7 makes it an ordinary chosen number and it is never on both lists. Being a toggle, it
// removes a number that is already chosen; code that only means to add must test blnIsSel first.
void SelectionController::cmdClkCore(int x) {
  if (x < 1 || x > 30) return;
  sel_.intLastNum = x;
  if (sel_.blnIsDan[x]) {
    sel_.blnIsDan[x] = false;
    sel_.removeDan(x);
  }
  sel_.blnIsSel[x] = !sel_.blnIsSel[x];
  if (sel_.blnIsSel[x]) {
    ui_.setChecked(button(x), true);
    ui_.setEnabled("Command42", true);
    sel_.appendSel(x);
  } else {
    ui_.setChecked(button(x), false);
    sel_.removeSel(x);
  }
  showLists();
  startRule();
}

void SelectionController::cmdClk(int x) {
  cmdClkCore(x);
  publish();
}

// With bankers present the drag menu depends on both counts, so dantuomnu runs again. It can reach
// chooseDragCountCore, which stops the timer and clears the simulation figures.
void SelectionController::numberLeftClick(int x) {
  // Only the numbers of the current game can be chosen by hand.
  if (x < 1 || x > poolSize()) {
    publish();
    return;
  }
  cmdClkCore(x);
  if (sel_.intDanCount != 0) dantuomnu();
  publish();
}

// Only remembers the number. The banker toggle in the popup menu acts on intLastNum, so this must
// run before the menu opens and numberRightClickDone after it closes.
void SelectionController::numberRightClick(int x) {
  if (x >= 1 && x <= 30) sel_.intLastNum = x;
}

void SelectionController::numberRightClickDone() {
  if (sel_.intDanCount != 0) dantuomnu();
  publish();
}

// Works on the number last clicked; 0 means none yet. A number made banker leaves the chosen list
// and its button is unticked, because ticks show chosen numbers only. Toggling a banker off does
// not put it back among the chosen ones.
void SelectionController::bankerToggleCore() {
  const int x = sel_.intLastNum;
  if (x < 1 || x > 30) return;
  if (sel_.blnIsSel[x]) {
    sel_.blnIsSel[x] = false;
    sel_.removeSel(x);
    ui_.setChecked(button(x), false);
  }
  sel_.blnIsDan[x] = !sel_.blnIsDan[x];
  if (sel_.blnIsDan[x])
    sel_.appendDan(x);
  else
    sel_.removeDan(x);
  showLists();
  startRule();
}

void SelectionController::bankerToggle() {
  bankerToggleCore();
  publish();
}

// Fills the arrays directly instead of clicking each number. They count from 1, so with N = 22
// slot 22 holds number 22 at position 22, and slots 23 to 30 hold 0. Bankers are dropped.
void SelectionController::selectAll() {
  const int N = poolSize();
  sel_.intSelCount = N;
  for (int k = 1; k <= 30; ++k) {
    const bool in = k <= N;
    sel_.blnIsSel[k] = in;
    sel_.intSelNums[k] = in ? k : 0;
    sel_.intSelPos[k] = in ? k : 0;
    sel_.blnIsDan[k] = false;
    sel_.intDanPos[k] = 0;
    sel_.intDanNums[k] = 0;
    ui_.setChecked(button(k), in);
  }
  ui_.setEnabled("Command42", true);
  sel_.intDanCount = 0;
  showLists();
  startRule();
  publish();
}

// Bankers stay bankers and do not join the new selection: with N = 10, chosen 1 to 4 and banker 5,
// the result is 6 to 10.
void SelectionController::invert() {
  setTimer(false);
  const int N = poolSize();
  std::vector<int> fresh;
  for (int k = 1; k <= 30; ++k) {
    const bool wasSel = sel_.blnIsSel[k];
    const bool dan = sel_.blnIsDan[k];
    const bool nowSel = k <= N && !dan && !wasSel;
    if (nowSel) fresh.push_back(k);
    sel_.blnIsSel[k] = nowSel;
    sel_.intSelPos[k] = 0;
    ui_.setChecked(button(k), nowSel);
  }
  // The old numbers and count are wiped before the new ones are appended, in ascending order;
  // otherwise the list would still carry the old selection.
  sel_.intSelNums.fill(0);
  sel_.intSelCount = 0;
  for (int k : fresh) sel_.appendSel(k);
  showLists();
  startRule();
  publish();
}

// Does not publish, so recallSaved can refill the selection on top of it. startRule is not called
// either, which is why the start command is switched off and the panel blanked by hand.
void SelectionController::clearCore() {
  setTimer(false);
  const int N = poolSize();
  for (int k = 1; k <= 30; ++k) {
    sel_.blnIsDan[k] = false;
    sel_.blnIsSel[k] = false;
    sel_.intSelPos[k] = 0;
    sel_.intDanPos[k] = 0;
    ui_.setChecked(button(k), false);
  }
  setStart(false);
  setReset(false);
  sel_.intSelCount = 0;
  sel_.intDanCount = 0;
  showLists();
  for (int k = 1; k <= 30; ++k) ui_.setEnabled(button(k), k <= N);
  for (int k = 9; k <= 22; ++k) ui_.setEnabled(QStringLiteral("meuRt_%1").arg(k), false);
  setCapacity(5);
  for (int k = 5; k <= 15; ++k) ui_.setChecked(QStringLiteral("meuDanxuan_%1").arg(k), k == 5);
  placeBallLabels(5);
  ui_.setText(kPanel3, QString());
}

void SelectionController::clearSelection() {
  clearCore();
  publish();
}

// ---------------------------------------------------------------- simulation controls

void SelectionController::comSta() {
  // A start begins a new batch, so the run counter and collected picks go back to nothing. The
  // draw statistics are not cleared, which lets the same command continue after a pause.
  sim_.intMultiRun = 0;
  sim_.multiPicks.clear();
  sim_.multiBatchReady = false;
  setListing(true);
  const int K = capacity();
  // Drawing makes sense only with more chosen numbers than balls: 5 balls from 8 numbers vary, 5
  // from 5 would give the same set each time.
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

void SelectionController::meuSta() {
  sim_.multiBatchReady = false;
  setListing(true);
  // The flag stays set in ui_, and the view checks it at each update to show the line and place it
  // again.
  ui_.redLine = true;
  ui_.setVisible("redLine", true);
  setTimer(true);
  setStart(false);
  setPause(true);
  publish();
}

// The timer stops and the start command becomes "continue": after a pause and at the end of a run.
void SelectionController::stopForContinue() {
  setTimer(false);
  setListing(true);
  ui_.setText("ComSta", kContinue);
  ui_.setText("meuSta", kContinue);
  ui_.setToolTip(tb(1), QStringLiteral("继续摇奖分析"));
  setStart(true);
  setPause(false);
}

void SelectionController::comSpd() {
  stopForContinue();
  publish();
}

// The chart is emptied together with the statistics, since its lines trace those draws. The clear
// is queued before the timer starts, so it comes ahead of the lines of the next tick.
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

// The timer stops and the controls are published before the message, because the message may wait
// for the user and the window behind it should already show the stopped state.
void SelectionController::stopWithMessage(const QString& text) {
  setTimer(false);
  setPause(false);
  publish();
  say(text, QStringLiteral("通告"), MsgIcon::Warning);
}

// A message shown from inside a tick can run its own event loop, and a timer event arriving there
// would enter tick again. inTick_ turns such calls away, and the guard resets it on every return
// path.
void SelectionController::tick() {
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
  for (int i = 0; i < K; ++i) ui_.setText(QStringLiteral("Label1_%1").arg(i), QString::number(t.balls[i]));
  const int S = sel_.intSelCount;
  for (int n = 1; n <= N; ++n) {
    ui_.setText(QStringLiteral("Label6_%1").arg(n), shareText(sim_.dblHitPct[n]));
    ui_.barFill[n] = sim_.barFill(n, S);
  }
  ui_.barsDirty = true;
  // A zero in intDrawn means no ball in that place, so its label is left blank instead of showing
  // 0.
  for (int i = 0; i < K; ++i)
    ui_.setText(QStringLiteral("Label2_%1").arg(i), sim_.intDrawn[i] ? QString::number(sim_.intDrawn[i]) : QString());
  ui_.setText("Label11", QString::number(sim_.lngDraws));

  // The chart is 5000 draws wide and wraps: draw 5001 lands on x = 1, joined to x = 0. Heights are
  // N minus the number, so with N = 22 number 20 sits at 2, near the top, and number 1 at 21.
  // Colours repeat after seven balls.
  const int x = int(sim_.lngDraws % 5000);
  for (int j = 0; j < K; ++j)
    ui_.addChartOp(ChartOp{false, x - 1, N - sim_.intPrevDrawn[j], x, N - sim_.intDrawn[j], j % 7});
  // Queued after this tick's lines, so the view drops those too and the next tick starts on an
  // empty chart.
  if (t.clearChart) ui_.addChartOp(ChartOp{true});

  if (t.runEnded) {
    endRun();
    return;
  }
  publish();
}

// The run is recorded before the batch is tested. While runs remain, comRst starts the next one
// without a question. With intMultiNum at 0, as after initForWindow, the question follows the
// first run.
void SelectionController::endRun() {
  stopForContinue();
  setReset(true);
  sim_.recordRun(capacity());
  if (sim_.intMultiRun < sim_.intMultiNum) {
    comRst();
    return;
  }
  // Set before the question, because accepting it calls listSimulationResult, which takes the
  // batch's rows only when this flag is on.
  if (sim_.blnMulti) sim_.multiBatchReady = true;
  publish();
  const MsgAnswer a =
      Prompter::current().message(QStringLiteral("预测结果已经得出！是否现在就将结果排列组合出来，以便再观察参数和缩水过滤？"),
                                  QStringLiteral("通告"), MsgIcon::Question, MsgButtons::OkCancel);
  if (a == MsgAnswer::Ok || a == MsgAnswer::Yes) listSimulationResult();
}

// Takes the first K entries of intDrawn as the result. They come from the last tick, or from
// settleBallCount when there was nothing to draw. Bankers travel separately in the request.
void SelectionController::listSimulationResult() {
  blnFromDraw = true;
  ListingRequest r;
  r.kind = sel_.blnDanMode ? ListingRequest::Kind::BankerDrag : ListingRequest::Kind::Combinations;
  r.listingSize = capacity();
  for (int i = 0; i < r.listingSize && i < int(sim_.intDrawn.size()); ++i) r.numbers.push_back(sim_.intDrawn[i]);
  r.bankers = sel_.bankers();
  // The batch's rows belong to the listing that follows it, and to no later one.
  r.multiTicketRows = takeMultiTicketRows();
  r.fromSimulation = true;
  Q_EMIT listingRequested(r);
}

// Lists the chosen numbers themselves, not a draw, so the ball count becomes their number: 7
// chosen gives a capacity of 7. Selection_Sort1 runs before showLists and selected(), so labels
// and request carry the same order.
void SelectionController::listSelection(ListingRequest::Kind kind) {
  setCapacity(sel_.intSelCount);
  Selection_Sort1(sel_);
  showLists();
  // The six-number listings leave the source flag as it was; the five-number ones combine the
  // chosen numbers even after a listing of the simulation result.
  if (kind == ListingRequest::Kind::Combinations || kind == ListingRequest::Kind::BankerDrag) blnFromDraw = false;
  ListingRequest r;
  r.kind = kind;
  r.numbers = sel_.selected();
  r.bankers = sel_.bankers();
  r.listingSize = sel_.intSelCount;
  publish();
  Q_EMIT listingRequested(r);
}

// True while something is connected to listingRequested. The two notify overrides below announce
// changes, so the answer need not be polled.
bool SelectionController::listingTaken() const {
  return isSignalConnected(QMetaMethod::fromSignal(&SelectionController::listingRequested));
}

void SelectionController::connectNotify(const QMetaMethod& signal) {
  if (signal == QMetaMethod::fromSignal(&SelectionController::listingRequested)) Q_EMIT listingTakenChanged();
}

void SelectionController::disconnectNotify(const QMetaMethod& signal) {
  if (signal == QMetaMethod::fromSignal(&SelectionController::listingRequested)) Q_EMIT listingTakenChanged();
}

// Hands the batch over once: the flag is spent here, so a second call returns an empty list even
// though multiPicks still holds the rows.
std::vector<std::vector<int>> SelectionController::takeMultiTicketRows() {
  if (!sim_.multiBatchReady) return {};
  sim_.multiBatchReady = false;
  return sim_.multiPicks;
}

// An item with no value changes nothing. The value is stored in the session as well, since
// readStability reloads it from there and would otherwise bring the old one back.
void SelectionController::setStability(int item) {
  const int v = stability::valueOfItem(item);
  if (v == 0) return;
  intWd_ = v;
  stability::store(session_, v);
  for (int i = 1; i <= stability::kItems; ++i) ui_.setChecked(QStringLiteral("meuSpd%1").arg(i), i == item);
  sim_.lngStopCount = stability::stopCountFor(v);
  publish();
}

void SelectionController::multiTicketSetting() {
  for (;;) {
    const QString answer = Prompter::current().input(QStringLiteral("请输入单词摇奖生成注数！"),
                                                     QStringLiteral("摇奖注数设置"), QStringLiteral("1"));
    if (answer.trimmed().isEmpty()) return;  // cancelled: nothing changes
    const std::optional<int> v = parseWholeNumber(answer);
    if (v && *v >= 1 && *v <= 1000) {
      // Both fields go together: intMultiNum tells endRun how many runs to make, and blnMulti
      // tells it to offer the rows to the next listing.
      sim_.intMultiNum = *v;
      sim_.blnMulti = true;
      return;
    }
    say(QStringLiteral("请输入整数数字（1到1000）"), QStringLiteral("输入错误"), MsgIcon::Warning);
  }
}

// ---------------------------------------------------------------- ball count and banker modes

void SelectionController::placeBallLabels(int k) {
  // Labels count from 0, so k = 6 shows indexes 0 to 5 of both rows and hides the rest.
  for (int i = 0; i < 15; ++i) {
    ui_.setVisible(QStringLiteral("Label1_%1").arg(i), i < k);
    ui_.setVisible(QStringLiteral("Label2_%1").arg(i), i < k);
  }
}

void SelectionController::modeMenuOpened() {
  // Cleared before dantuomnu runs below. Otherwise chooseDragCountCore could take the mere opening
  // of this menu for a choice in the drag submenu and send a listing.
  blnDantuoMenu_ = false;
  const int S = sel_.intSelCount, D = sel_.intDanCount;
  if (D != 0) {
    sel_.blnDanMode = true;
    ui_.setEnabled("mnuDantuo", true);
    ui_.setEnabled("mnuDtxj", true);
  } else {
    sel_.blnDanMode = false;
    ui_.setEnabled("mnuDantuo", false);
    ui_.setEnabled("mnuDtxj", false);
    ui_.setEnabled("meuAgn", S >= 6);
  }
  ui_.setEnabled("mnuLst", S >= 6);
  ui_.setEnabled("mnuDtlst", S + D >= 6 && D >= 1);
  ui_.setEnabled("mnu8Lst", S >= 7);
  ui_.setEnabled("mnuDt8lst", S + D >= 7 && D >= 1);
  dantuomnu();
  publish();
}

void SelectionController::ballMenuOpened() {
  Selection_Sort1(sel_);
  showLists();
  publish();
}

void SelectionController::dragMenuOpened() { blnDantuoMenu_ = true; }

void SelectionController::dantuomnu() {
  const int S = sel_.intSelCount, D = sel_.intDanCount;
  // Ball counts from 5 up to the number chosen, at most 15: with 8 chosen, items 5 to 8 are on;
  // with fewer than 5, none.
  for (int k = 5; k <= 15; ++k) ui_.setEnabled(QStringLiteral("meuDanxuan_%1").arg(k), S >= 5 && k <= std::min(S, 15));
  if (S == 0) {
    publish();
    return;
  }
  if (sel_.blnDanMode) {
    // Five or more bankers leave no drag ball to draw; the start rule keeps the start off then.
    setCapacity(std::max(0, 5 - D));
    readStability();
    markStability();
    // The drag numbers must at least fill the places the bankers leave: with 2 bankers and 6
    // chosen, items 3 to 6 are on.
    for (int k = 1; k <= 14; ++k) {
      const bool on = k > 4 - D && k <= S;
      ui_.setEnabled(QStringLiteral("mnuDtuo_%1").arg(k), on);
    }
    if (capacity() > 0) chooseDragCountCore(capacity());
    // Comes after chooseDragCountCore, which has just written the panel text for the ball count;
    // this replaces it with the one for all S chosen numbers.
    if (S + D > 5) zhushu(S, 5 - D);
  } else {
    // Five or more bankers leave a capacity of 0, which would remain after the bankers are gone,
    // so the normal mode goes back to 5 balls.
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
  // Chosen numbers are stored from slot 1 and results from 0. With k = 5 and 5 chosen, slots 1 to
  // 5 go to results 0 to 4, and the remaining places become 0.
  if (!drawable)
    for (int i = 0; i < 16; ++i) sim_.intDrawn[i] = i < k && i < sel_.intSelCount ? sel_.intSelNums[i + 1] : 0;
  return !drawable;
}

// Start and reset are switched on first, but settleBallCount has the last word on them. The
// figures of the former ball count are cleared because they do not compare with the new one.
void SelectionController::chooseBallCount(int k) {
  if (k < 5 || k > 15) return;
  setStart(true);
  setReset(true);
  setListing(false);
  sim_.clearStats();
  for (int n = 0; n <= 30; ++n) ui_.barFill[n] = 0;
  ui_.barsDirty = true;
  for (int i = 5; i <= 15; ++i) ui_.setChecked(QStringLiteral("meuDanxuan_%1").arg(i), i == k);
  if (settleBallCount(k)) {
    publish();
    listSimulationResult();
  }
  zhushu(k, 5);
  publish();
}

// Reached both from a menu choice and from dantuomnu, which uses it to refresh the mode;
// blnDantuoMenu_ tells the two apart before a listing is sent.
void SelectionController::chooseDragCountCore(int k) {
  if (k < 1 || k > 14) return;
  setStart(true);
  setReset(true);
  setListing(false);
  sim_.clearStats();
  ui_.addChartOp(ChartOp{true});
  for (int i = 1; i <= 14; ++i) ui_.setChecked(QStringLiteral("mnuDtuo_%1").arg(i), i == k);
  // Chosen from the banker-drag submenu with exactly that many drag numbers: list the bankers
  // with them at once, as the ball-count choice does in the normal mode.
  if (settleBallCount(k) && sel_.intSelCount == k && blnDantuoMenu_) {
    publish();
    listSimulationResult();
  }
  zhushu(k, 5 - sel_.intDanCount);
}

void SelectionController::chooseDragCount(int k) {
  chooseDragCountCore(k);
  publish();
}

// ---------------------------------------------------------------- neighbours

void SelectionController::poolSizeChanged() {
  // The session must already hold the new N when this is called. Going from 30 to 22 removes 23 to
  // 30 from both lists.
  const int N = poolSize();
  // Numbers above the new N leave the selection: they cannot be drawn or listed in this game.
  for (int k = N + 1; k <= 30; ++k) {
    if (sel_.blnIsSel[k]) {
      sel_.blnIsSel[k] = false;
      sel_.removeSel(k);
    }
    if (sel_.blnIsDan[k]) {
      sel_.blnIsDan[k] = false;
      sel_.removeDan(k);
    }
    ui_.setChecked(button(k), false);
  }
  for (int k = 1; k <= 30; ++k) ui_.setEnabled(button(k), k <= N);
  // Chart heights are measured from N, so lines drawn for the old N would sit at the wrong height.
  ui_.addChartOp(ChartOp{true});
  sim_.clearStats();
  showLists();
  startRule();
  if (sel_.intSelCount + sel_.intDanCount <= 5) ui_.setText(kPanel3, QString());
  publish();
}

void SelectionController::historyWindowOpened() {
  setTimer(false);
  setReset(true);
  setStart(false);
  setPause(false);
  publish();
}

// ---------------------------------------------------------------- picks

std::optional<int> SelectionController::askPickCount(bool high) { return seltemplate::askValue(high ? 0 : 1); }

// Numbers already chosen are passed over and do not use up the count: asked for 3 from the order
// 9, 4, 17, 2 with 4 chosen, it adds 9, 17 and 2. A banker met on the way becomes an ordinary
// chosen number.
void SelectionController::pickFrequency(bool high, int count, const DrawRange& range) {
  int taken = 0;
  for (int n : frequencyOrder(session_.fig(), poolSize(), range, high)) {
    if (taken >= count) break;
    if (sel_.blnIsSel[n]) continue;
    cmdClkCore(n);
    ++taken;
  }
  publish();
}

void SelectionController::omissionPickCommand(bool high) {
  const int kind = high ? 2 : 3;
  const std::optional<int> t = seltemplate::askValue(kind);
  if (!t) return;
  if (session_.fig().intFigCount < 1) {
    say(QStringLiteral("还没有历史号码，无法按遗漏次数选号。"), seltemplate::kindPrompt(kind).title);
    return;
  }
  pickOmission(high, *t);
}

// The test for chosen numbers is needed because cmdClkCore toggles: without it a match already
// selected would be removed.
void SelectionController::pickOmission(bool high, int threshold) {
  for (int n : omissionMatches(session_.fig(), poolSize(), threshold, high))
    if (!sel_.blnIsSel[n]) cmdClkCore(n);
  publish();
}

// ---------------------------------------------------------------- saved selections

void SelectionController::saveSelectionCommand() {
  const QString name = Prompter::current().input(QStringLiteral("请输入本次选号结果的名字："), QStringLiteral("选号结果保存"),
                                                 saved::defaultName(QDateTime::currentDateTime()));
  if (name.trimmed().isEmpty()) return;
  Database* db = session_.dbSave();
  if (!db) {
    say(QStringLiteral("选号数据库没有打开，选号结果没有保存。"), QStringLiteral("选号结果保存"), MsgIcon::Warning);
    return;
  }
  try {
    saved::save(*db, name, sel_.selected(), sel_.bankers());
  } catch (const std::exception& e) {
    say(QStringLiteral("选号结果没有保存：") + errorText(e), QStringLiteral("选号结果保存"),
        MsgIcon::Warning);
  }
}

// The record is loaded before anything is cleared, so a failed read or a vanished entry leaves the
// current selection alone. With add set, the saved numbers join those already there.
void SelectionController::recallSaved(int idx, bool add) {
  if (idx == 0) return;
  Database* db = session_.dbSave();
  std::optional<SavedSelection> s;
  try {
    if (db) s = saved::load(*db, idx);
  } catch (const std::exception& e) {
    say(QStringLiteral("无法读取该次选号：") + errorText(e), QStringLiteral("调用历史选号"),
        MsgIcon::Warning);
    return;
  }
  if (!s) {
    say(QStringLiteral("该次选号已不存在。"), QStringLiteral("调用历史选号"), MsgIcon::Warning);
    return;
  }
  const int N = poolSize();
  if (!add) clearCore();
  // Numbers above the current game's N were saved for another game; they are left out.
  for (int n : s->numbers) {
    if (n < 1 || n > N) continue;
    if (add && sel_.blnIsSel[n]) continue;
    cmdClkCore(n);
  }
  for (int n : s->bankers) {
    if (n < 1 || n > N) continue;
    if (sel_.blnIsDan[n]) continue;
    // bankerToggleCore takes its number from intLastNum. A number currently chosen but saved as
    // banker moves to the banker list.
    sel_.intLastNum = n;
    bankerToggleCore();
  }
  publish();
}

}  // namespace velmora
