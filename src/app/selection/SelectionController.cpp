/*
 * Joins the shared board, the listing, the simulation and the picking into one object, and passes
 * the board's callbacks on as Qt signals. Opening a window stops the timer, wipes the state and
 * records the starting look of the controls before publishing it. Two helpers stand apart: a
 * prompt loop for whole numbers and a formatter for percentages.
 */
#include "app/selection/SelectionController.h"

#include "app/Prompter.h"
#include "domain/VbRules.h"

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

// picking_ keeps references to the other three members, so the header declares it last and it is
// built after them.
SelectionController::SelectionController(Session& session, Prompter& prompter, AppSettings& settings, QObject* parent)
    : QObject(parent),
      board_(session, prompter, settings),
      simulation_(board_, listing_),
      picking_(board_, simulation_, listing_) {
  board_.uiChanged = [this] { Q_EMIT uiChanged(); };
  board_.timerSwitched = [this](bool on) { Q_EMIT timerSwitched(on); };
}

QString SelectionController::shareText(double pct) {
  QString s = QString::number(pct, 'g', 15);
  // Very small values come out with an exponent: 0.00001 gives "1e-05", is redone as
  // "0.000010000000000" and trimmed to "0.00001". The trimming stops once the point is gone, so
  // the zeros of a whole number stay.
  if (s.contains(QLatin1Char('e'))) {
    s = QString::number(pct, 'f', 15);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.')))) s.chop(1);
  }
  return s;
}

void SelectionController::initForWindow() {
  PlayBoard& b = board_;
  b.setTimer(false);
  // A new main window starts a new session of play: nothing of an earlier window carries over.
  b.ui.clear();
  b.sel.clear();
  simulation_.reset();
  listing_.forgetLast();
  b.setCapacity(5);
  const int N = b.poolSize();
  b.setStart(false);
  b.setPause(false);
  b.setReset(false);
  b.setListing(false);
  b.ui.view.clear.setToolTip(QStringLiteral("必须选择8个以上的数才能返回摇奖窗口进行摇奖"));
  for (int k = 1; k <= 30; ++k) {
    b.ui.view.number[k].setEnabled(k <= N);
    b.ui.view.number[k].setChecked(false);
  }
  b.showLists();
  for (int k = 5; k <= 15; ++k) b.ui.view.ballCount[k].setChecked(k == 5);
  b.placeBallLabels(5);
  simulation_.loadStability();
  b.publish();
}

}  // namespace velmora
