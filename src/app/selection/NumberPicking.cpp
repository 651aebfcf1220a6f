/*
 * Applies clicks, whole-selection commands, automatic picks and recalled selections to the chosen
 * numbers and bankers held on the shared board. A toggle keeps a number's flag, its place in the
 * ordered list and its button in step, then refreshes the labels and the start rule. The core
 * routines carry the state change, and the public commands around them publish the recorded
 * control changes. Since the core toggles, loops that mean to add must skip numbers that are
 * already in.
 */
#include "app/selection/NumberPicking.h"

#include <algorithm>
#include <exception>

#include "store/ErrorText.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "app/selection/ListingOutlet.h"
#include "app/selection/PlayBoard.h"
#include "app/selection/SelectionTemplate.h"
#include "app/selection/SimulationController.h"
#include "domain/VbRules.h"
#include "engine/selection/NumberPicks.h"
#include "engine/selection/SavedSelections.h"

namespace velmora {

// A banker becomes a chosen number, a chosen number becomes free, and a free one becomes chosen.
// Dropping the banker flag first keeps x out of both lists at once: for banker 7 the first block
// clears blnIsDan[7], then the flip finds blnIsSel[7] false and appends 7.
void NumberPicking::cmdClkCore(int x) {
  if (x < 1 || x > 30) return;
  b_.sel.intLastNum = x;
  if (b_.sel.blnIsDan[x]) {
    b_.sel.blnIsDan[x] = false;
    b_.sel.removeDan(x);
  }
  b_.sel.blnIsSel[x] = !b_.sel.blnIsSel[x];
  if (b_.sel.blnIsSel[x]) {
    b_.ui.view.number[x].setChecked(true);
    b_.sel.appendSel(x);
  } else {
    b_.ui.view.number[x].setChecked(false);
    b_.sel.removeSel(x);
  }
  b_.showLists();
  b_.startRule();
}

void NumberPicking::cmdClk(int x) {
  cmdClkCore(x);
  b_.publish();
}

void NumberPicking::numberLeftClick(int x) {
  // Only the numbers of the current game can be chosen by hand.
  if (x < 1 || x > b_.poolSize()) {
    b_.publish();
    return;
  }
  cmdClkCore(x);
  // The count is read after the toggle, so a click that turns the last banker into a chosen number
  // skips this refresh.
  if (b_.sel.intDanCount != 0) simulation_.dantuomnu();
  b_.publish();
}

void NumberPicking::numberRightClick(int x) {
  if (x >= 1 && x <= 30) b_.sel.intLastNum = x;
}

void NumberPicking::numberRightClickDone() {
  if (b_.sel.intDanCount != 0) simulation_.dantuomnu();
  b_.publish();
}

// Works on intLastNum, which both left and right clicks set. A chosen number changes lists, so the
// total stays the same, while an existing banker becomes free, not chosen.
void NumberPicking::bankerToggleCore() {
  const int x = b_.sel.intLastNum;
  if (x < 1 || x > 30) return;
  if (b_.sel.blnIsSel[x]) {
    b_.sel.blnIsSel[x] = false;
    b_.sel.removeSel(x);
    b_.ui.view.number[x].setChecked(false);
  }
  b_.sel.blnIsDan[x] = !b_.sel.blnIsDan[x];
  if (b_.sel.blnIsDan[x])
    b_.sel.appendDan(x);
  else
    b_.sel.removeDan(x);
  b_.showLists();
  b_.startRule();
}

void NumberPicking::bankerToggle() {
  bankerToggleCore();
  b_.publish();
}

void NumberPicking::selectAll() {
  const int N = b_.poolSize();
  b_.sel.intSelCount = N;
  for (int k = 1; k <= 30; ++k) {
    // Slots are 1-based and number k sits at position k: with N = 22, entries 1 to 22 hold their
    // own index and 23 to 30 hold 0.
    const bool in = k <= N;
    b_.sel.blnIsSel[k] = in;
    b_.sel.intSelNums[k] = in ? k : 0;
    b_.sel.intSelPos[k] = in ? k : 0;
    b_.sel.blnIsDan[k] = false;
    b_.sel.intDanPos[k] = 0;
    b_.sel.intDanNums[k] = 0;
    b_.ui.view.number[k].setChecked(in);
  }
  b_.sel.intDanCount = 0;
  b_.showLists();
  b_.startRule();
  b_.publish();
}

void NumberPicking::invert() {
  b_.setTimer(false);
  const int N = b_.poolSize();
  // Collected first and appended after the loop, because the list and its count hold the old
  // selection until they are cleared below. With N = 10, chosen 1, 2, 3 and banker 4, fresh
  // becomes 5 to 10 and banker 4 stays.
  std::vector<int> fresh;
  for (int k = 1; k <= 30; ++k) {
    const bool wasSel = b_.sel.blnIsSel[k];
    const bool dan = b_.sel.blnIsDan[k];
    const bool nowSel = k <= N && !dan && !wasSel;
    if (nowSel) fresh.push_back(k);
    b_.sel.blnIsSel[k] = nowSel;
    b_.sel.intSelPos[k] = 0;
    b_.ui.view.number[k].setChecked(nowSel);
  }
  b_.sel.intSelNums.fill(0);
  b_.sel.intSelCount = 0;
  for (int k : fresh) b_.sel.appendSel(k);
  b_.showLists();
  b_.startRule();
  b_.publish();
}

void NumberPicking::clearCore() {
  b_.setTimer(false);
  const int N = b_.poolSize();
  for (int k = 1; k <= 30; ++k) {
    b_.sel.blnIsDan[k] = false;
    b_.sel.blnIsSel[k] = false;
    b_.sel.intSelPos[k] = 0;
    b_.sel.intDanPos[k] = 0;
    b_.ui.view.number[k].setChecked(false);
  }
  b_.setStart(false);
  b_.setReset(false);
  b_.sel.intSelCount = 0;
  b_.sel.intDanCount = 0;
  b_.showLists();
  for (int k = 1; k <= 30; ++k) b_.ui.view.number[k].setEnabled(k <= N);
  for (int k = 9; k <= 22; ++k) b_.ui.view.wheel[k].setEnabled(false);
  b_.setCapacity(5);
  b_.placeBallLabels(5);
  b_.ui.view.tickets.setText(QString());
}

void NumberPicking::clearSelection() {
  clearCore();
  b_.publish();
}

void NumberPicking::listSelection(ListingRequest::Kind kind) {
  // Also moves the tick in the ball-count menu: 8 chosen numbers tick item 8, while 18 tick none.
  b_.setCapacity(b_.sel.intSelCount);
  Selection_Sort1(b_.sel);
  b_.showLists();
  ListingRequest r;
  r.kind = kind;
  r.numbers = b_.sel.selected();
  r.bankers = b_.sel.bankers();
  r.listingSize = b_.sel.intSelCount;
  b_.publish();
  listing_.send(r);
}

void NumberPicking::sortSelection() {
  Selection_Sort1(b_.sel);
  b_.showLists();
  b_.publish();
}

void NumberPicking::sortPicks() {
  Selection_Sort1(b_.sel);
  // Slot 0 is unused, so the sort covers slots 1 to intDanCount. The positions must then be
  // rebuilt: bankers 9, 4 become 4, 9, giving intDanPos[4] = 1 and intDanPos[9] = 2.
  std::sort(b_.sel.intDanNums.begin() + 1, b_.sel.intDanNums.begin() + 1 + b_.sel.intDanCount);
  for (int k = 1; k <= b_.sel.intDanCount; ++k) b_.sel.intDanPos[b_.sel.intDanNums[k]] = k;
  b_.showLists();
  b_.publish();
}

// ---------------------------------------------------------------- neighbours

void NumberPicking::poolSizeChanged() {
  const int N = b_.poolSize();
  // Numbers above the new N leave the selection: they cannot be drawn or listed in this game.
  for (int k = N + 1; k <= 30; ++k) {
    if (b_.sel.blnIsSel[k]) {
      b_.sel.blnIsSel[k] = false;
      b_.sel.removeSel(k);
    }
    if (b_.sel.blnIsDan[k]) {
      b_.sel.blnIsDan[k] = false;
      b_.sel.removeDan(k);
    }
    b_.ui.view.number[k].setChecked(false);
  }
  for (int k = 1; k <= 30; ++k) b_.ui.view.number[k].setEnabled(k <= N);
  b_.ui.addChartOp(ChartOp{true});
  // What the simulation drew belongs to the old game: the red line of the menu start goes too.
  b_.ui.redLine = false;
  b_.ui.view.redLine.setVisible(false);
  b_.sim.clearStats();
  b_.showLists();
  b_.startRule();
  // The removals may have brought the total down to 5 or less, where startRule() leaves the old
  // ticket text standing.
  if (b_.sel.intSelCount + b_.sel.intDanCount <= 5) b_.ui.view.tickets.setText(QString());
  b_.publish();
}

// ---------------------------------------------------------------- picks

std::optional<int> NumberPicking::askPickCount(bool high) { return seltemplate::askValue(b_.prompter, high ? 0 : 1); }

void NumberPicking::pickFrequency(bool high, int count, const DrawRange& range) {
  // Counts only newly chosen numbers: with count 3, order 8, 3, 12, 5 and 3 already chosen, it
  // takes 8, 12 and 5. A banker in the order becomes a chosen number, and a short order yields
  // fewer.
  int taken = 0;
  for (int n : frequencyOrder(b_.session.fig(), b_.poolSize(), range, high)) {
    if (taken >= count) break;
    if (b_.sel.blnIsSel[n]) continue;
    cmdClkCore(n);
    ++taken;
  }
  b_.publish();
}

void NumberPicking::omissionPickCommand(bool high) {
  const int kind = high ? 2 : 3;
  const std::optional<int> t = seltemplate::askValue(b_.prompter, kind);
  if (!t) return;
  // pickOmission() does not check for history itself, so the test belongs to its callers.
  if (b_.session.fig().intFigCount < 1) {
    say(b_.prompter, QStringLiteral("还没有历史号码，无法按遗漏次数选号。"), seltemplate::kindPrompt(kind).title);
    return;
  }
  pickOmission(high, *t);
}

void NumberPicking::pickOmission(bool high, int threshold) {
  for (int n : omissionMatches(b_.session.fig(), b_.poolSize(), threshold, high))
    if (!b_.sel.blnIsSel[n]) cmdClkCore(n);
  b_.publish();
}

// ---------------------------------------------------------------- saved selections

void NumberPicking::saveSelectionCommand() {
  const QString name = b_.prompter.input(QStringLiteral("请输入本次选号结果的名字："), QStringLiteral("选号结果保存"),
                                                 saved::defaultName(QDateTime::currentDateTime()));
  if (name.trimmed().isEmpty()) return;
  Database* db = b_.session.dbSave();
  if (!db) {
    say(b_.prompter, QStringLiteral("选号数据库没有打开，选号结果没有保存。"), QStringLiteral("选号结果保存"), MsgIcon::Warning);
    return;
  }
  try {
    saved::save(*db, name, b_.sel.selected(), b_.sel.bankers());
  } catch (const DbError& e) {
    say(b_.prompter, QStringLiteral("选号结果没有保存：") + dbErrorMessage(e, *db), QStringLiteral("选号结果保存"),
        MsgIcon::Warning);
  }
}

void NumberPicking::recallSaved(int idx, bool add) {
  if (idx == 0) return;
  Database* db = b_.session.dbSave();
  std::optional<SavedSelection> s;
  try {
    if (db) s = saved::load(*db, idx);
  } catch (const DbError& e) {
    say(b_.prompter, QStringLiteral("无法读取该次选号：") + dbErrorMessage(e, *db), QStringLiteral("调用历史选号"),
        MsgIcon::Warning);
    return;
  }
  if (!s) {
    say(b_.prompter, QStringLiteral("该次选号已不存在。"), QStringLiteral("调用历史选号"), MsgIcon::Warning);
    return;
  }
  const int N = b_.poolSize();
  // Clearing waits until the saved selection has been read, so a failed or missing load leaves the
  // current one untouched.
  if (!add) clearCore();
  // Numbers above the current game's N were saved for another game; they are left out.
  for (int n : s->numbers) {
    if (n < 1 || n > N) continue;
    if (add && b_.sel.blnIsSel[n]) continue;
    cmdClkCore(n);
  }
  for (int n : s->bankers) {
    if (n < 1 || n > N) continue;
    // bankerToggleCore() would free a number that is already a banker. A number that is chosen
    // moves over to the bankers.
    if (b_.sel.blnIsDan[n]) continue;
    b_.sel.intLastNum = n;
    bankerToggleCore();
  }
  b_.publish();
}

}  // namespace velmora
