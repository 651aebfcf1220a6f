#pragma once
#include <QTimer>

#include "engine/charts/ChartAnimation.h"
#include "ui/widgets/ChartFrame.h"

namespace velmora {

struct AppContext;
class ChartSurface;
class Session;

// What every trend chart window shares: the chart frame with its print command, and the animated
// redraw of a chart area on a timer, so that the window keeps answering while a chart is traced
// and Esc can stop it. Its opener has loaded the history.
class ChartWindow : public ChartFrame {
  Q_OBJECT
 public:
  ChartWindow(AppContext& ctx, QWidget* parent);
  ~ChartWindow() override;

  bool isAnimating() const { return timer_.isActive(); }
  int animationTick() const { return tick_; }
  // One frame of the running animation, as the timer shows it.
  void stepAnimation();
  // Ends the running animation at once, with the chart as the animation leaves it.
  void stopAnimation();

  static constexpr int kFrameMilliseconds = 16;  // about 60 frames a second

 Q_SIGNALS:
  void animationFinished();

 protected:
  Session& session() const;
  AppContext& context() const { return ctx_; }
  void animate(ChartSurface* surface, bool blinking);
  // Drops the running animation and shows its chart still.
  void cancelAnimation();
  void keyPressEvent(QKeyEvent* event) override;

 private:
  AppContext& ctx_;
  QTimer timer_;
  ChartSurface* animated_ = nullptr;
  charts::AnimationPlan plan_;
  int tick_ = 0;
};

}  // namespace velmora
