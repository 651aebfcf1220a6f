/*
 * Computes the chart's frame from the plan and a tick number alone, with no state kept between
 * calls, so ticks may be skipped or repeated. Growth comes first, then optional blinking, then the
 * finished chart.
 */
#include "engine/charts/ChartAnimation.h"

#include <algorithm>

namespace velmora::charts {

int AnimationPlan::growthTicks() const {
  const int steps = std::max(0, segments) * stepsPerSegment;
  // Rounds up so that a partial last tick still gets its frame.
  return (steps + stepsPerTick - 1) / stepsPerTick;
}

int AnimationPlan::tickCount() const {
  return growthTicks() + (blink ? blinkCycles * 2 * ticksPerBlinkHalf : 0) + 1;
}

AnimationFrame frameAt(const AnimationPlan& plan, int tick) {
  AnimationFrame f;
  const int growth = plan.growthTicks();
  if (tick < growth) {
    // The last growth tick always lands on the last step: the line reaches its last point.
    const int step = std::min(plan.segments * plan.stepsPerSegment, (tick + 1) * plan.stepsPerTick);
    f.phase = AnimationFrame::Phase::Growing;
    // With the default plan, tick 5 reaches step 60, which is segment 1, step 10.
    f.segment = (step - 1) / plan.stepsPerSegment;
    f.step = (step - 1) % plan.stepsPerSegment + 1;
    f.labelsVisible = false;
    return f;
  }
  const int blinkTick = tick - growth;
  if (plan.blink && blinkTick < plan.blinkCycles * 2 * plan.ticksPerBlinkHalf) {
    f.phase = AnimationFrame::Phase::Blinking;
    // Each cycle ends on its thick half, matching the finished frame.
    f.thick = (blinkTick / plan.ticksPerBlinkHalf) % 2 == 1;
    return f;
  }
  return f;
}

// steps must not be zero.
QPointF growthEnd(QPointF a, QPointF b, int step, int steps) {
  const double t = double(step) / steps;
  return {a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y())};
}

}  // namespace velmora::charts
