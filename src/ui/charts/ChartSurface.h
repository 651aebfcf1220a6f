#pragma once
#include <QWidget>
#include <optional>
#include <vector>

#include "engine/charts/ChartAnimation.h"
#include "engine/charts/ChartPlot.h"

namespace velmora {

// A chart area: draws a chart plot in the plot's own units, scaled to the widget, with the plot's
// scale written in a margin on the right. During an animated redraw it shows the frame it is
// given. A pointer over a draw shows that draw's figures; the same figures are its accessible
// description. A clickable area reacts to a left or middle click and to Enter or Space.
class ChartSurface : public QWidget {
  Q_OBJECT
 public:
  explicit ChartSurface(QWidget* parent = nullptr);

  void setPlot(charts::ChartPlot plot);
  const charts::ChartPlot& plot() const { return plot_; }

  // Draws frame `frame` of an animation instead of the still chart; `blinking` tells whether the
  // finished animation leaves the traced line alone (the blinking charts) or over the still chart.
  void showFrame(const charts::AnimationFrame& frame, bool blinking);
  void showStill();
  const std::optional<charts::AnimationFrame>& frame() const { return frame_; }

  void setClickable(bool on);
  bool isClickable() const { return clickable_; }
  // Whether a context-menu request here reaches the window (its print menu); when not, it is eaten.
  void setContextMenuPassed(bool on) { contextMenuPassed_ = on; }
  void setScaleMargin(int pixels);
  // What the area says while its plot has nothing to draw (which command draws it); it is also
  // what a screen reader hears then.
  void setEmptyText(const QString& text);
  QString emptyText() const { return emptyText_; }
  bool showsEmptyText() const;

  // The figures of the draw under `pos` (widget coordinates), as the tooltip shows them; empty
  // away from the plotted draws.
  QString figuresAt(const QPoint& pos) const;
  QRectF plotRect() const;
  // Where each of the plot's labels is written, in widget coordinates: beside its point, moved
  // inside the chart area where it would cross its edge.
  std::vector<QRectF> labelRects() const;

  QSize sizeHint() const override { return {400, 120}; }
  QSize minimumSizeHint() const override { return {120, 40}; }

 Q_SIGNALS:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;

 private:
  charts::ChartPlot plot_;
  std::optional<charts::AnimationFrame> frame_;
  bool blinking_ = false;
  bool clickable_ = false;
  bool contextMenuPassed_ = true;
  int scaleMargin_ = 0;
  QString emptyText_;

  QFont labelFont() const;
  void describe();
};

}  // namespace velmora
