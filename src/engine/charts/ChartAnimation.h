#pragma once
#include <QPointF>

namespace velmora::charts {

// The animated redraw of a trend chart as a sequence of frames, one per timer tick: every segment
// of the traced lines grows in 50 steps from its left point to its right one, then (on the charts
// that blink) the finished line blinks nine times between thin and thick before it stays thick.
// A tick advances several growth steps, so that 40 segments take a few seconds at 60 frames a
// second instead of 2000 frames.
struct AnimationPlan {
  int segments = 0;
  bool blink = false;
  int stepsPerSegment = 50;
  int stepsPerTick = 10;
  int blinkCycles = 9;
  int ticksPerBlinkHalf = 6;  // a tenth of a second at 60 frames a second

  int growthTicks() const;
  int tickCount() const;  // frames in all; the last one is the finished chart
};

struct AnimationFrame {
  enum class Phase { Growing, Blinking, Done } phase = Phase::Done;
  int segment = 0;  // Growing: the segment being traced; those before it are whole
  int step = 0;     // Growing: 1..stepsPerSegment, how far that segment has grown
  bool thick = true;  // Blinking: the thick half of a cycle
  bool labelsVisible = true;
};

// The frame shown at tick `tick` (0-based); ticks past the end give the finished chart.
AnimationFrame frameAt(const AnimationPlan& plan, int tick);

// Where step `step` of `steps` of the segment from `a` to `b` ends.
QPointF growthEnd(QPointF a, QPointF b, int step, int steps = 50);

}  // namespace velmora::charts
