#include "app/selection/PlayBoard.h"

#include <algorithm>
#include <initializer_list>

#include "app/Session.h"

namespace velmora {

int PlayBoard::poolSize() const { return std::clamp(session.intBitnum(), 1, 30); }

int PlayBoard::capacity() const { return session.intCapacity(); }
void PlayBoard::setCapacity(int k) {
  session.setCapacity(k);
  // The ball-count menu shows the count in force, whichever command set it (a listing sets the
  // chosen count): none of its items when the count is not one of them.
  for (int i = 5; i <= 15; ++i) ui.view.ballCount[size_t(i)].setChecked(i == k);
}

bool PlayBoard::ballCountDrawable() const {
  const int k = capacity();
  return k >= 1 && k <= DrawSimulation::kMaxBalls && k < sel.intSelCount;
}

QString PlayBoard::ballCountRefusal() const {
  const int k = capacity(), chosen = sel.intSelCount;
  const QString numbers = sel.blnDanMode ? QStringLiteral("拖码") : QStringLiteral("号码");
  const QString rule = k > DrawSimulation::kMaxBalls
                           ? QStringLiteral("每次最多摇出%1个。").arg(DrawSimulation::kMaxBalls)
                           : QStringLiteral("所选%1须多于每次摇出的个数才能摇奖。").arg(numbers);
  // With bankers, opening "组号方式" sets the drag count back before its submenu shows.
  const QString choose =
      sel.blnDanMode
          ? QStringLiteral("打开“组号方式”菜单即把每次摇出的拖码设回%1个（5减胆码个数），可再在其中的“摇奖胆拖选择”中另选。")
                .arg(5 - sel.intDanCount)
          : QStringLiteral("请在“组号方式”菜单的“摇奖复选选择”中另选每次摇出的个数。");
  return QStringLiteral("每次摇出的%1现为%2个，所选%1有%3个：%4%5").arg(numbers).arg(k).arg(chosen).arg(rule, choose);
}

void PlayBoard::setTimer(bool on) {
  if (timerOn_ == on) return;
  timerOn_ = on;
  if (timerSwitched) timerSwitched(on);
}

void PlayBoard::publish() {
  explainStart();
  if (ui.hasPending() && uiChanged) uiChanged();
}

namespace {
// A command's button, menu item and toolbar button go on and off together.
void enable(std::initializer_list<ControlState*> controls, bool on) {
  for (ControlState* c : controls) c->setEnabled(on);
}
}  // namespace

void PlayBoard::setStart(bool on) { enable({&ui.view.startButton, &ui.view.startItem, &ui.view.startTool}, on); }
void PlayBoard::setPause(bool on) { enable({&ui.view.pauseButton, &ui.view.pauseItem, &ui.view.pauseTool}, on); }
void PlayBoard::setReset(bool on) { enable({&ui.view.resetButton, &ui.view.resetItem, &ui.view.resetTool}, on); }

void PlayBoard::setListing(bool on) { enable({&ui.view.listResultItem, &ui.view.listResultTool}, on); }

void PlayBoard::explainStart() {
  const ControlState& start = ui.view.startButton;
  QString why;
  if (start.hasEnabled && !start.enabled) {
    const int total = sel.intSelCount + sel.intDanCount;
    if (timerOn_) why = QStringLiteral("摇奖正在进行，按“暂停”后可以继续");
    else if (total < 6 || sel.intDanCount > 4) why = QStringLiteral("选择6个以上的号码（胆码不超过4个）后可以开始摇奖");
    else if (!ballCountDrawable())
      why = ballCountRefusal();
    else why = QStringLiteral("按“重置”后可以重新开始摇奖");
  }
  const QString tool = start.hasText && start.text == continueCaption() ? QStringLiteral("继续摇奖分析") : QStringLiteral("开始摇奖分析");
  // The toolbar button's name (its text) says what its tip says.
  ui.view.startTool.setText(tool);
  ui.view.startTool.setToolTip(why.isEmpty() ? tool : tool + QStringLiteral("：") + why);
  ui.view.startButton.setToolTip(why);
  ui.view.startItem.setToolTip(why);

  // The other commands that go off, each with what turns it on.
  auto explain = [](ControlState& c, const QString& whenOff) {
    if (c.hasEnabled) c.setToolTip(c.enabled ? QString() : whenOff);
  };
  const QString started = QStringLiteral("开始摇奖以后可用");
  for (ControlState* c : {&ui.view.pauseButton, &ui.view.pauseItem, &ui.view.resetButton, &ui.view.resetItem})
    explain(*c, started);
  explain(ui.view.listResultItem, QStringLiteral("摇奖暂停或结束以后可以排列摇奖的结果"));
  explain(ui.view.invert, QStringLiteral("选择号码以后可用"));
  explain(ui.view.list, QStringLiteral("选择6个以上的号码以后可用"));
  explain(ui.view.listDrag, QStringLiteral("选择胆码，并且胆码和拖码合计6个以上以后可用"));
  explain(ui.view.list6, QStringLiteral("选择7个以上的号码以后可用"));
  explain(ui.view.listDrag6, QStringLiteral("选择胆码，并且胆码和拖码合计7个以上以后可用"));
}

void PlayBoard::showLists() {
  ui.view.numbers.setText(sel.selText());
  ui.view.numberCount.setText(QString::number(sel.intSelCount));
  ui.view.bankers.setText(sel.danText());
  ui.view.bankerCount.setText(QString::number(sel.intDanCount));
  // Inverting needs something chosen: it follows the lists, whichever command changed them.
  ui.view.invert.setEnabled(sel.intSelCount + sel.intDanCount > 0);
}

void PlayBoard::startRule() {
  const int total = sel.intSelCount + sel.intDanCount;
  setStart(total >= 6 && sel.intDanCount <= 4);
  sel.blnDanMode = sel.intDanCount != 0;
  if (total > 5) zhushu(sel.intSelCount, 5 - sel.intDanCount);
}

void PlayBoard::zhushu(int a, int b) {
  ui.view.tickets.setText(zhushuText(a, b, sel.intDanCount));
  publish();
}

void PlayBoard::placeBallLabels(int k) {
  for (int i = 0; i < 15; ++i) {
    ui.view.ball[i].setVisible(i < k);
    ui.view.ballDraws[i].setVisible(i < k);
  }
}

}  // namespace velmora
