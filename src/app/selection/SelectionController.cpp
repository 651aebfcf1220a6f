#include "app/selection/SelectionController.h"

#include <algorithm>
#include <exception>

#include "app/Prompter.h"
#include "app/Session.h"
#include "domain/VbRules.h"
#include "engine/selection/SavedSelections.h"
#include "app/selection/SelectionTemplate.h"

namespace velmora {

std::optional<int> askWholeNumber(Prompter& prompter, const QString& prompt, const QString& title,
                                  const QString& defaultText, int lo, int hi) {
  for (;;) {
    const QString answer = prompter.input(prompt, title, defaultText);
    if (answer.trimmed().isEmpty()) return std::nullopt;
    const std::optional<int> v = parseWholeNumber(answer);
    if (v && *v >= lo && *v <= hi) return v;
    say(prompter, QStringLiteral("请输入%1到%2之间的整数数字").arg(lo).arg(hi), title, MsgIcon::Warning);
  }
}

SelectionController::SelectionController(Session& session, Prompter& prompter, AppSettings& settings, QObject* parent)
    : QObject(parent), session_(session), settings_(settings), prompter_(prompter) {}

int SelectionController::poolSize() const { return std::clamp(session_.intBitnum(), 1, 30); }

int SelectionController::capacity() const { return session_.intCapacity(); }
void SelectionController::setCapacity(int k) { session_.setCapacity(k); }

QString SelectionController::shareText(double pct) {
  QString s = QString::number(pct, 'g', 15);
  if (s.contains(QLatin1Char('e'))) {
    s = QString::number(pct, 'f', 15);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.')))) s.chop(1);
  }
  return s;
}

void SelectionController::publish() {
  explainStart();
  if (ui_.hasPending()) Q_EMIT uiChanged();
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
  setCapacity(5);
  const int N = poolSize();
  setStart(false);
  setPause(false);
  setReset(false);
  setListing(false);
  ui_.view.invert.setEnabled(false);
  ui_.view.clear.setToolTip(QStringLiteral("必须选择8个以上的数才能返回摇奖窗口进行摇奖"));
  for (int k = 1; k <= 30; ++k) {
    ui_.view.number[k].setEnabled(k <= N);
    ui_.view.number[k].setChecked(false);
  }
  showLists();
  for (int k = 5; k <= 15; ++k) ui_.view.ballCount[k].setChecked(k == 5);
  placeBallLabels(5);
  loadStability();
  publish();
}

// ---------------------------------------------------------------- selection

void SelectionController::showLists() {
  ui_.view.numbers.setText(sel_.selText());
  ui_.view.numberCount.setText(QString::number(sel_.intSelCount));
  ui_.view.bankers.setText(sel_.danText());
  ui_.view.bankerCount.setText(QString::number(sel_.intDanCount));
}

void SelectionController::startRule() {
  const int total = sel_.intSelCount + sel_.intDanCount;
  setStart(total >= 6 && sel_.intDanCount <= 4);
  sel_.blnDanMode = sel_.intDanCount != 0;
  if (total > 5) zhushu(sel_.intSelCount, 5 - sel_.intDanCount);
}

void SelectionController::zhushu(int a, int b) {
  ui_.view.tickets.setText(zhushuText(a, b, sel_.intDanCount));
  publish();
}

void SelectionController::cmdClkCore(int x) {
  if (x < 1 || x > 30) return;
  sel_.intLastNum = x;
  if (sel_.blnIsDan[x]) {
    sel_.blnIsDan[x] = false;
    sel_.removeDan(x);
  }
  sel_.blnIsSel[x] = !sel_.blnIsSel[x];
  if (sel_.blnIsSel[x]) {
    ui_.view.number[x].setChecked(true);
    ui_.view.invert.setEnabled(true);
    sel_.appendSel(x);
  } else {
    ui_.view.number[x].setChecked(false);
    sel_.removeSel(x);
  }
  showLists();
  startRule();
}

void SelectionController::cmdClk(int x) {
  cmdClkCore(x);
  publish();
}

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

void SelectionController::numberRightClick(int x) {
  if (x >= 1 && x <= 30) sel_.intLastNum = x;
}

void SelectionController::numberRightClickDone() {
  if (sel_.intDanCount != 0) dantuomnu();
  publish();
}

void SelectionController::bankerToggleCore() {
  const int x = sel_.intLastNum;
  if (x < 1 || x > 30) return;
  if (sel_.blnIsSel[x]) {
    sel_.blnIsSel[x] = false;
    sel_.removeSel(x);
    ui_.view.number[x].setChecked(false);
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
    ui_.view.number[k].setChecked(in);
  }
  ui_.view.invert.setEnabled(true);
  sel_.intDanCount = 0;
  showLists();
  startRule();
  publish();
}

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
    ui_.view.number[k].setChecked(nowSel);
  }
  sel_.intSelNums.fill(0);
  sel_.intSelCount = 0;
  for (int k : fresh) sel_.appendSel(k);
  showLists();
  startRule();
  publish();
}

void SelectionController::clearCore() {
  setTimer(false);
  const int N = poolSize();
  for (int k = 1; k <= 30; ++k) {
    sel_.blnIsDan[k] = false;
    sel_.blnIsSel[k] = false;
    sel_.intSelPos[k] = 0;
    sel_.intDanPos[k] = 0;
    ui_.view.number[k].setChecked(false);
  }
  setStart(false);
  setReset(false);
  sel_.intSelCount = 0;
  sel_.intDanCount = 0;
  showLists();
  for (int k = 1; k <= 30; ++k) ui_.view.number[k].setEnabled(k <= N);
  for (int k = 9; k <= 22; ++k) ui_.view.wheel[k].setEnabled(false);
  setCapacity(5);
  for (int k = 5; k <= 15; ++k) ui_.view.ballCount[k].setChecked(k == 5);
  placeBallLabels(5);
  ui_.view.tickets.setText(QString());
}

void SelectionController::clearSelection() {
  clearCore();
  publish();
}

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
  request(r);
}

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
  request(r);
}

void SelectionController::sortSelection() {
  Selection_Sort1(sel_);
  showLists();
  publish();
}

void SelectionController::sortPicks() {
  Selection_Sort1(sel_);
  std::sort(sel_.intDanNums.begin() + 1, sel_.intDanNums.begin() + 1 + sel_.intDanCount);
  for (int k = 1; k <= sel_.intDanCount; ++k) sel_.intDanPos[sel_.intDanNums[k]] = k;
  showLists();
  publish();
}

void SelectionController::setListingHandler(QObject* taker, ListingHandler handler) {
  const bool was = listingAvailable();
  disconnect(takerGone_);
  taker_ = taker;
  takerKey_ = taker;
  listingHandler_ = std::move(handler);
  if (taker)
    takerGone_ = connect(taker, &QObject::destroyed, this, [this, taker] { clearListingHandler(taker); });
  if (listingAvailable() != was) Q_EMIT listingAvailableChanged(listingAvailable());
}

void SelectionController::clearListingHandler(const QObject* taker) {
  // The guarded pointer is already null while its taker is being destroyed: the plain one tells
  // whose handler this is.
  if (!listingHandler_ || taker != takerKey_) return;
  disconnect(takerGone_);
  taker_ = nullptr;
  takerKey_ = nullptr;
  listingHandler_ = nullptr;
  Q_EMIT listingAvailableChanged(false);
}

void SelectionController::request(const ListingRequest& r) {
  if (!listingAvailable()) return;
  // A copy: the handler may replace itself while it runs.
  const ListingHandler handler = listingHandler_;
  handler(r);
}

// ---------------------------------------------------------------- neighbours

void SelectionController::poolSizeChanged() {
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
    ui_.view.number[k].setChecked(false);
  }
  for (int k = 1; k <= 30; ++k) ui_.view.number[k].setEnabled(k <= N);
  ui_.addChartOp(ChartOp{true});
  // What the simulation drew belongs to the old game: the red line of the menu start goes too.
  ui_.redLine = false;
  ui_.view.redLine.setVisible(false);
  sim_.clearStats();
  showLists();
  startRule();
  if (sel_.intSelCount + sel_.intDanCount <= 5) ui_.view.tickets.setText(QString());
  publish();
}

// ---------------------------------------------------------------- picks

std::optional<int> SelectionController::askPickCount(bool high) { return seltemplate::askValue(prompter_, high ? 0 : 1); }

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
  const std::optional<int> t = seltemplate::askValue(prompter_, kind);
  if (!t) return;
  if (session_.fig().intFigCount < 1) {
    say(prompter_, QStringLiteral("还没有历史号码，无法按遗漏次数选号。"), seltemplate::kindPrompt(kind).title);
    return;
  }
  pickOmission(high, *t);
}

void SelectionController::pickOmission(bool high, int threshold) {
  for (int n : omissionMatches(session_.fig(), poolSize(), threshold, high))
    if (!sel_.blnIsSel[n]) cmdClkCore(n);
  publish();
}

// ---------------------------------------------------------------- saved selections

void SelectionController::saveSelectionCommand() {
  const QString name = prompter_.input(QStringLiteral("请输入本次选号结果的名字："), QStringLiteral("选号结果保存"),
                                                 saved::defaultName(QDateTime::currentDateTime()));
  if (name.trimmed().isEmpty()) return;
  Database* db = session_.dbSave();
  if (!db) {
    say(prompter_, QStringLiteral("选号数据库没有打开，选号结果没有保存。"), QStringLiteral("选号结果保存"), MsgIcon::Warning);
    return;
  }
  try {
    saved::save(*db, name, sel_.selected(), sel_.bankers());
  } catch (const std::exception& e) {
    say(prompter_, QStringLiteral("选号结果没有保存：") + dbErrorMessage(e, *db), QStringLiteral("选号结果保存"),
        MsgIcon::Warning);
  }
}

void SelectionController::recallSaved(int idx, bool add) {
  if (idx == 0) return;
  Database* db = session_.dbSave();
  std::optional<SavedSelection> s;
  try {
    if (db) s = saved::load(*db, idx);
  } catch (const std::exception& e) {
    say(prompter_, QStringLiteral("无法读取该次选号：") + dbErrorMessage(e, *db), QStringLiteral("调用历史选号"),
        MsgIcon::Warning);
    return;
  }
  if (!s) {
    say(prompter_, QStringLiteral("该次选号已不存在。"), QStringLiteral("调用历史选号"), MsgIcon::Warning);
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
    sel_.intLastNum = n;
    bankerToggleCore();
  }
  publish();
}

}  // namespace velmora
