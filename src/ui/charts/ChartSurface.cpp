/*
 * Paints a chart plot scaled from its own units to the widget, and answers pointer, key and
 * accessibility requests about it. A plot comes in through setPlot; an optional animation frame
 * then decides whether paintEvent draws the whole chart or a partly traced one, and dropping the
 * frame brings the still chart back. Painting, label placement and the figures under the pointer
 * all take their geometry from plotRect, so they agree on where a draw stands. Mouse, keyboard and
 * accessibility presses end in the same clicked signal, sent only while the area is clickable.
 */
#include "ui/charts/ChartSurface.h"

#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace velmora {

using charts::AnimationFrame;

namespace {

// Or-ing in the top byte makes the colour opaque: 0x00FF00 becomes 0xFF00FF00.
QColor colour(charts::Rgb rgb) { return QColor::fromRgb(QRgb(0xFF000000u | rgb)); }

// What an accessibility tool sees of a chart area: a chart named by what it shows, described by
// its figures, whose press action does what a click does where a click does something.
class ChartSurfaceAccessible final : public QAccessibleWidget {
 public:
  explicit ChartSurfaceAccessible(ChartSurface* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

  QStringList actionNames() const override {
    const QStringList own = QAccessibleWidget::actionNames();
    // The press action follows the clickable state at the time of the call, so the list can change
    // during the chart's life.
    return chart()->isClickable() ? QStringList{pressAction()} + own : own;
  }

  void doAction(const QString& action) override {
    if (action == pressAction() && chart()->isClickable()) emit chart()->clicked();
    else QAccessibleWidget::doAction(action);
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

 private:
  ChartSurface* chart() const { return static_cast<ChartSurface*>(widget()); }
};

QAccessibleInterface* chartSurfaceFactory(const QString&, QObject* object) {
  // The null result for other objects lets Qt go on to its other accessibility factories.
  if (auto* chart = qobject_cast<ChartSurface*>(object)) return new ChartSurfaceAccessible(chart);
  return nullptr;
}

}  // namespace

ChartSurface::ChartSurface(QWidget* parent) : QWidget(parent) {
  // The static's initialiser runs once per process, with the first chart built, so later charts do
  // not install the factory again.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(chartSurfaceFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  // Qt no longer erases the background before a paint, so paintEvent has to cover the whole widget
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::TabFocus);
}

void ChartSurface::setPlot(charts::ChartPlot plot) {
  plot_ = std::move(plot);
  // A frame counts segments of the plot it was made for; kept, it would show the new plot cut off
  // at an old position.
  frame_.reset();
  describe();
  update();
}

void ChartSurface::setEmptyText(const QString& text) {
  emptyText_ = text;
  describe();
  update();
}

bool ChartSurface::showsEmptyText() const {
  // A plot with no series at all counts as empty too, since all_of is true for an empty range. A
  // single point in one series is enough to hide the text.
  return !emptyText_.isEmpty() && std::all_of(plot_.series.begin(), plot_.series.end(),
                                              [](const charts::PlotSeries& s) { return s.points.empty(); });
}

void ChartSurface::describe() { setAccessibleDescription(showsEmptyText() ? emptyText_ : plot_.describe()); }

QFont ChartSurface::labelFont() const {
  QFont f = font();
  // The floor of 6 also covers a font sized in pixels, whose pointSizeF is -1. A 12 point font
  // gives 9, an 8 point font or smaller gives 6.
  f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.75));
  return f;
}

std::vector<QRectF> ChartSurface::labelRects() const {
  const QRectF area = plotRect();
  const double sx = area.width() / plot_.width, sy = area.height() / plot_.height;
  const QFontMetricsF metrics(labelFont());
  std::vector<QRectF> out;
  out.reserve(plot_.labels.size());
  for (const charts::PlotLabel& l : plot_.labels) {
    QRectF r(QPointF(area.left() + l.topLeft.x() * sx, area.top() + l.topLeft.y() * sy),
             QSizeF(metrics.horizontalAdvance(l.text) + 2, metrics.height()));
    // A value at the chart's edge keeps its label in sight.
    r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height())));
    // With an area from 1 to 101, a label 30 wide that would start at 90 is pulled back to 71. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp requires,
    // so a label wider than the area starts at its left edge.
    r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width())));
    out.push_back(r);
  }
  return out;
}

void ChartSurface::showFrame(const AnimationFrame& frame, bool blinking) {
  frame_ = frame;
  // Painting consults this only for a frame in the Done phase.
  blinking_ = blinking;
  update();
}

void ChartSurface::showStill() {
  frame_.reset();
  update();
}

void ChartSurface::setClickable(bool on) {
  clickable_ = on;
  setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(on ? Qt::StrongFocus : Qt::TabFocus);
}

void ChartSurface::setScaleMargin(int pixels) {
  scaleMargin_ = pixels;
  update();
}

// One pixel on each side is left for the border, and the scale margin comes off the right. A
// widget of 400 by 120 with a margin of 32 leaves an area of 366 by 118.
QRectF ChartSurface::plotRect() const { return QRectF(rect()).adjusted(1, 1, -1 - scaleMargin_, -1); }

void ChartSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  const QRectF area = plotRect();
  // The classic control face: the white and yellow lines and labels stand out on it.
  p.fillRect(area, QColor(192, 192, 192));
  p.setPen(QPen(palette().color(QPalette::Dark), 1));
  // Half a pixel outwards centres the pen on the one-pixel border that plotRect leaves free.
  p.drawRect(area.adjusted(-0.5, -0.5, 0.5, 0.5));
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    p.drawRect(area.adjusted(1.5, 1.5, -1.5, -1.5));
  }

  const double sx = area.width() / plot_.width, sy = area.height() / plot_.height;
  // Points are mapped one by one instead of through a painter transform, so pen widths and dots
  // keep their pixel size when x and y are stretched differently.
  auto map = [&](const QPointF& q) { return QPointF(area.left() + q.x() * sx, area.top() + q.y() * sy); };

  // The scale beside the area.
  if (scaleMargin_ > 0) {
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.85));
    p.setFont(f);
    const int h = p.fontMetrics().height();
    for (const charts::ScaleMark& m : plot_.scale) {
      // Each mark is centred on its value but kept inside the widget: with text 14 high, a value
      // at y 1 would start at -6 and is written at 0.
      const double y = std::clamp(map(QPointF(0, m.y)).y() - h / 2.0, 0.0, double(height() - h));
      p.drawText(QRectF(area.right() + 3, y, scaleMargin_ - 3, h), Qt::AlignLeft | Qt::AlignVCenter, m.text);
    }
  }

  // The clip comes after the scale, which is written outside the area and would vanish under it.
  p.setClipRect(area);
  for (const charts::GridLine& g : plot_.grid) {
    p.setPen(QPen(colour(g.color), 0));
    p.drawLine(map(g.from), map(g.to));
  }

  auto polyline = [&](const charts::PlotSeries& s, double width) {
    p.setPen(QPen(colour(s.color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (size_t i = 1; i < s.points.size(); ++i) p.drawLine(map(s.points[i - 1]), map(s.points[i]));
  };
  auto points = [&](const charts::PlotSeries& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour(s.color));
    const double r = s.pointWidth / 2;
    // The count starts at 1, so the first point of a series gets no dot. The radius is in pixels:
    // a pointWidth of 4 gives 2.
    for (size_t i = 1; i < s.points.size(); ++i) p.drawEllipse(map(s.points[i]), r, r);
    p.setBrush(Qt::NoBrush);
  };

  p.setRenderHint(QPainter::Antialiasing, true);
  const bool still = !frame_;
  const bool growing = frame_ && frame_->phase == AnimationFrame::Phase::Growing;
  const bool done = frame_ && frame_->phase == AnimationFrame::Phase::Done;
  for (const charts::PlotSeries& s : plot_.series) {
    if (still) {
      polyline(s, 1);
      points(s);
      continue;
    }
    if (!s.animated) continue;  // the animation traces the value lines alone
    if (growing || (done && !blinking_)) {
      polyline(s, 1);
      points(s);
      // The traced part at 2 pixels: whole segments up to the one growing, that one to its step.
      p.setPen(QPen(colour(s.color), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // This is the number of segments drawn in full. A finished series of 5 points has 4; while
      // segment 2 grows, segments 0 and 1 are whole and the next lines draw part of the one from
      // point 2 to point 3. An empty finished series gives -1, and the loop does not run.
      const int whole = done ? int(s.points.size()) - 1 : frame_->segment;
      for (int i = 0; i < whole && size_t(i + 1) < s.points.size(); ++i)
        p.drawLine(map(s.points[size_t(i)]), map(s.points[size_t(i + 1)]));
      if (growing && size_t(whole + 1) < s.points.size()) {
        const QPointF a = s.points[size_t(whole)], b = s.points[size_t(whole + 1)];
        p.drawLine(map(a), map(charts::growthEnd(a, b, frame_->step)));
      }
    } else {
      // Blinking between thin and thick, or finished thick: the line alone, without points.
      polyline(s, done || frame_->thick ? 2 : 1);
    }
  }

  if (!frame_ || frame_->labelsVisible) {
    p.setFont(labelFont());
    // labelRects returns one rectangle per label in the same order, so one index serves both
    // lists.
    const std::vector<QRectF> rects = labelRects();
    for (size_t i = 0; i < rects.size(); ++i) {
      p.setPen(colour(plot_.labels[i].color));
      p.drawText(rects[i], Qt::AlignLeft | Qt::AlignTop, plot_.labels[i].text);
    }
  }

  if (showsEmptyText()) {
    // Without the clip, a message that wraps to more lines than a low chart can hold is not cut at
    // the area's edge.
    p.setClipping(false);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(area.adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
  }
}

void ChartSurface::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed, even outside it, so dragging off the
  // chart before letting go cancels the click. Accepting the event keeps it from the parent
  // window, which may react to releases of its own.
  if (clickable_ && event->button() != Qt::RightButton && rect().contains(event->position().toPoint())) {
    event->accept();
    emit clicked();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void ChartSurface::keyPressEvent(QKeyEvent* event) {
  if (clickable_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    event->accept();
    emit clicked();
    return;
  }
  // Keys not used here travel on to the window, which is how Esc reaches a running animation while
  // the chart has the focus.
  QWidget::keyPressEvent(event);
}

void ChartSurface::contextMenuEvent(QContextMenuEvent* event) {
  if (contextMenuPassed_) event->ignore();  // the window's print menu
  else event->accept();
}

QString ChartSurface::figuresAt(const QPoint& pos) const {
  const QRectF area = plotRect();
  if (plot_.issues.empty() || !area.contains(pos)) return {};
  // Draw i stands at x = i in plot units, so rounding finds the nearest draw: 29 pixels into an
  // area 400 wide, with a plot 100 units wide, is 7.25 and gives index 7.
  const long i = std::lround((pos.x() - area.left()) / area.width() * plot_.width);
  if (i < 0 || size_t(i) >= plot_.issues.size()) return {};
  QStringList parts;
  // A series with no value for this draw is left out of the list.
  for (const charts::PlotSeries& s : plot_.series)
    if (size_t(i) < s.values.size()) parts << s.name + QStringLiteral(": ") + s.values[size_t(i)];
  return QStringLiteral("第%1期\n%2").arg(plot_.issues[size_t(i)]).arg(parts.join(QLatin1Char('\n')));
}

bool ChartSurface::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString figures = figuresAt(help->pos());
    // The draw's figures go below the fixed tooltip when both exist; with neither, a tooltip still
    // on screen is hidden.
    const QString text = figures.isEmpty() ? toolTip() : (toolTip().isEmpty() ? figures : toolTip() + "\n" + figures);
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), text, this);
    return true;
  }
  return QWidget::event(event);
}

}  // namespace velmora
