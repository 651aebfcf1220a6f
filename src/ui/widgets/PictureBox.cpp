/*
 * Keeps a list of lines, points and boxes in the caller's own units and replays it, oldest first,
 * at each paint. Because the shapes are stored unscaled, a resize or a new scale redraws them to
 * fit. Later shapes cover earlier ones.
 */
#include "ui/widgets/PictureBox.h"

#include <QPainter>

namespace velmora {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  // Qt then paints no background of its own, so paintEvent() has to fill the whole rectangle
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(20, 20);
}

void PictureBox::setScale(double scaleWidth, double scaleHeight) {
  // Kept above zero because paintEvent() divides by it.
  scaleWidth_ = scaleWidth > 0 ? scaleWidth : 1;
  scaleHeight_ = scaleHeight > 0 ? scaleHeight : 1;
  update();
}

void PictureBox::setBackground(const QColor& color) {
  background_ = color;
  update();
}

void PictureBox::clear() {
  items_.clear();
  update();
}

void PictureBox::line(double x1, double y1, double x2, double y2, const QColor& color, double width) {
  items_.push_back({Kind::Line, {x1, y1}, {x2, y2}, color, width});
  update();
}

void PictureBox::point(double x, double y, const QColor& color) {
  items_.push_back({Kind::Point, {x, y}, {x, y}, color});
  update();
}

void PictureBox::box(double x1, double y1, double x2, double y2, const QColor& color) {
  items_.push_back({Kind::Box, {x1, y1}, {x2, y2}, color});
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), isEnabled() ? background_ : background_.darker(150));
  // Pixels per unit: 200 pixels over a scale of 100 give 2, so x = 25 lands at 50. Line widths are
  // not scaled.
  const double sx = width() / scaleWidth_, sy = height() / scaleHeight_;
  auto map = [&](const QPointF& q) { return QPointF(q.x() * sx, q.y() * sy); };
  for (const Item& it : items_) {
    // Wide lines are curves: smoothed, so that their steps do not show.
    p.setRenderHint(QPainter::Antialiasing, it.kind == Kind::Line && it.width > 1);
    switch (it.kind) {
      case Kind::Line:
        p.setPen(QPen(it.color, it.width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(map(it.a), map(it.b));
        break;
      case Kind::Point:
        p.setPen(QPen(it.color, 0));
        p.drawPoint(map(it.a));
        break;
      case Kind::Box:
        // normalized() lets the two corners come in either order.
        p.fillRect(QRectF(map(it.a), map(it.b)).normalized(), it.color);
        break;
    }
  }
}

}  // namespace velmora
