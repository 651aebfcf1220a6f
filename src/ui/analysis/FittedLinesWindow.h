#pragma once
#include <QColor>
#include <QDialog>
#include <QLine>
#include <QRect>
#include <array>
#include <vector>

#include "engine/analysis/HistoryStatistics.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::analysis {

// The ten plot panels of the fitted-line window, laid out in twips of an 11880 × 8595 area and
// scaled to the widget. What is drawn stays; nothing erases it. Child widgets registered with a
// place in twips move and grow with the scale.
class FitPanels : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 11880;
  static constexpr int kHeight = 8595;

  explicit FitPanels(QWidget* parent = nullptr);
  void place(QWidget* child, const QRect& twips);
  void draw(const FitPlot& plot, const QColor& line, const QColor& marks);

  struct Stroke {
    QLine line;
    QColor color;
  };
  const std::vector<Stroke>& strokes() const { return strokes_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double scale() const;
  void layoutChildren();

  std::vector<Stroke> strokes_;
  std::vector<std::pair<QWidget*, QRect>> placed_;
};

// The least-squares lines of the last eight draws, each in its own panel and all together with
// the line of the per-position means; four one-digit boxes choose one more draw by its row number.
class FrmNh : public QDialog {
  Q_OBJECT
 public:
  explicit FrmNh(const FigHistory& history, QWidget* parent = nullptr);

  FitPanels* panels() const { return panels_; }
  // The A, B and R labels of panel 0..8 (0 also shows the chosen draw).
  QLabel* fitLabel(int which, int panel) const { return abr_[size_t(which)][size_t(panel)]; }
  QLabel* caption(int panel) const { return captions_[size_t(panel)]; }
  QLineEdit* digitBox(int i) const { return boxes_[size_t(i - 1)]; }

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void showFit(const FittedDraw& fitted, int labels);
  void digitChanged(int box);

  const FigHistory& history_;
  FitPanels* panels_ = nullptr;
  std::array<std::array<QLabel*, 9>, 3> abr_{};
  std::array<QLabel*, 10> captions_{};
  std::array<QLineEdit*, 4> boxes_{};
};

}  // namespace velmora::analysis
