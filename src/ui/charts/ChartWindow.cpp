/*
 * Runs the animated redraw of one chart area at a time on a timer. Starting it plans the frames
 * from the area's current plot and shows the first; each tick shows the next, and the last one
 * stops the timer and emits animationFinished. Stopping jumps to that last frame and emits the
 * signal too, while cancelling returns to the still chart without it.
 */
#include "ui/charts/ChartWindow.h"

#include <QKeyEvent>

#include "app/AppContext.h"
#include "app/Session.h"
#include "ui/charts/ChartSurface.h"
#include "ui/shell/WindowKeys.h"

namespace velmora {

ChartWindow::ChartWindow(AppContext& ctx, QWidget* parent) : ChartFrame(ctx.prompter(), parent), ctx_(ctx) {
  setHelpPage(this, QStringLiteral("analysis.html"));
  timer_.setInterval(kFrameMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &ChartWindow::stepAnimation);
}

ChartWindow::~ChartWindow() = default;

Session& ChartWindow::session() const { return ctx_.session; }

void ChartWindow::animate(ChartSurface* surface, bool blinking) {
  // An area that loses the animation to another would otherwise stay half traced.
  if (animated_ && animated_ != surface) animated_->showStill();
  animated_ = surface;
  plan_ = charts::AnimationPlan{};
  plan_.segments = surface->plot().segmentCount();
  plan_.blink = blinking;
  tick_ = 0;
  surface->showFrame(charts::frameAt(plan_, 0), plan_.blink);
  timer_.start();
}

void ChartWindow::stepAnimation() {
  if (!animated_ || !timer_.isActive()) return;
  ++tick_;
  animated_->showFrame(charts::frameAt(plan_, tick_), plan_.blink);
  // Ticks count from 0, so a plan of 10 ends at tick 9.
  if (tick_ >= plan_.tickCount() - 1) {
    timer_.stop();
    emit animationFinished();
  }
}

void ChartWindow::stopAnimation() {
  if (!timer_.isActive()) return;
  tick_ = plan_.tickCount() - 1;
  animated_->showFrame(charts::frameAt(plan_, tick_), plan_.blink);
  timer_.stop();
  emit animationFinished();
}

void ChartWindow::cancelAnimation() {
  timer_.stop();
  if (animated_) animated_->showStill();
}

void ChartWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && isAnimating()) {
    stopAnimation();
    return;
  }
  ChartFrame::keyPressEvent(event);
}

}  // namespace velmora
