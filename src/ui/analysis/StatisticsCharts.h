#pragma once
#include <QDialog>
#include <vector>

#include "engine/analysis/HistoryStatistics.h"

class QChart;
class QChartView;
class QLabel;
class QRadioButton;

namespace velmora {

struct AppContext;

namespace analysis {

// The distribution of one statistic over the whole history as bars: one bar per value (or, for
// "Qnum", six groups of the three zone counts).
class Frm3Dtj : public QDialog {
  Q_OBJECT
 public:
  Frm3Dtj(const Distribution& distribution, const QString& column, QWidget* parent = nullptr);
  const Distribution& distribution() const { return distribution_; }
  QChart* chart() const;

 private:
  Distribution distribution_;
  QChartView* view_ = nullptr;
};

// One statistic over the last 240 draws as a line with a dot per draw, on a scale chosen by the
// largest value shown, with the issue of every twentieth draw along the bottom.
class Frm3Dtec : public QDialog {
  Q_OBJECT
 public:
  Frm3Dtec(const ParameterTrend& trend, const QString& column, QWidget* parent = nullptr);
  const ParameterTrend& trend() const { return trend_; }
  QChart* chart() const;

 private:
  ParameterTrend trend_;
  QChartView* view_ = nullptr;
};

// The occurrences of the numbers as a pie: one slice per number, or the three zone totals.
class FirCir : public QDialog {
  Q_OBJECT
 public:
  FirCir(const std::vector<qint64>& slices, bool perNumber, QWidget* parent = nullptr);
  QChart* chart() const;

 private:
  QChartView* view_ = nullptr;
};

// The five positions over every draw of the history, in one of the chart types the options offer.
class Frm3D : public QDialog {
  Q_OBJECT
 public:
  // What an option draws. The 3D kinds are drawn as their 2D counterparts.
  enum class Kind { Bar, Line, Step, Area };
  static constexpr int kOptions = 12;
  static Kind optionKind(int option);

  Frm3D(const FigHistory& history, QWidget* parent = nullptr);
  QChart* chart() const;
  Kind kind() const { return kind_; }
  // Values of position k (1..5), draw by draw.
  const std::vector<double>& positionValues(int k) const { return values_[size_t(k - 1)]; }

 private:
  void draw(Kind kind);

  std::array<std::vector<double>, 5> values_;
  Kind kind_ = Kind::Line;
  QChartView* view_ = nullptr;
};

}  // namespace analysis
}  // namespace velmora
