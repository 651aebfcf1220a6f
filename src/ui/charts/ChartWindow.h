#pragma once
#include <QDialog>
#include <QTimer>
#include <functional>

#include "engine/charts/ChartAnimation.h"

class QAction;
class QMenu;
class QPrinter;

namespace velmora {

struct AppContext;
class ChartSurface;
class Session;

// What every trend chart window shares: it is shown modally over the window that opens it, loads
// the history when nothing has loaded it yet, prints its image from a popup menu (right click,
// the menu key or Ctrl+P) and runs the animated redraw of a chart area on a timer, so that the
// window keeps answering while a chart is traced and Esc can stop it.
class ChartWindow : public QDialog {
  Q_OBJECT
 public:
  ChartWindow(AppContext& ctx, QWidget* parent);
  ~ChartWindow() override;

  // Prints the window's image to `printer`; the cause of a failure, or an empty text.
  QString printTo(QPrinter& printer);
  // The print command: the default printer, or a PDF file the player names when there is no
  // printer. A failure is told with its cause.
  void printWindow();
  // Whether a printer is installed; tests replace it.
  std::function<bool()> hasPrinter;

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
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  AppContext& ctx_;
  QMenu* menu_ = nullptr;
  QAction* print_ = nullptr;
  QTimer timer_;
  ChartSurface* animated_ = nullptr;
  charts::AnimationPlan plan_;
  int tick_ = 0;
};

}  // namespace velmora
