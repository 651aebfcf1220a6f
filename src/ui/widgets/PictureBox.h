#pragma once
#include <QColor>
#include <QPointF>
#include <QWidget>
#include <vector>

namespace velmora {

// A drawing surface with its own coordinate system: `scaleWidth` units across and `scaleHeight`
// units down, origin at the top left. What is drawn is kept and redrawn at any size.
class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  void setScale(double scaleWidth, double scaleHeight);
  double scaleWidth() const { return scaleWidth_; }
  double scaleHeight() const { return scaleHeight_; }
  void setBackground(const QColor& color);

  void clear();
  // `width` in screen pixels; 0 draws the thinnest line.
  void line(double x1, double y1, double x2, double y2, const QColor& color, double width = 0);
  void point(double x, double y, const QColor& color);
  // A filled rectangle, for bars.
  void box(double x1, double y1, double x2, double y2, const QColor& color);
  int itemCount() const { return int(items_.size()); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  enum class Kind { Line, Point, Box };
  struct Item {
    Kind kind;
    QPointF a, b;
    QColor color;
    double width = 0;
  };
  std::vector<Item> items_;
  double scaleWidth_ = 100, scaleHeight_ = 100;
  QColor background_ = Qt::black;
};

}  // namespace velmora
