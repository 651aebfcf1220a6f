#pragma once
#include <vector>

#include "engine/analysis/HistoryStatistics.h"
#include "ui/widgets/ChartFrame.h"

class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QRadioButton;
class QScrollBar;

namespace velmora {

class Prompter;

namespace analysis {

// The distribution of one statistic over the whole history as bars: one bar per value (or, for
// "Qnum", six groups of the three zone counts). `statistic` names it, as the menu item that opens
// it does: the chart's title and what a screen reader calls it. Its values along the bottom stand
// apart at any size, the smallest and the largest always among them.
class Frm3Dtj : public ChartFrame {
  Q_OBJECT
 public:
  Frm3Dtj(Prompter& prompter, const Distribution& distribution, const QString& statistic, QWidget* parent = nullptr);
  const Distribution& distribution() const { return distribution_; }
  QChart* chart() const;

 private:
  Distribution distribution_;
  QChartView* view_ = nullptr;
};

// One statistic over the last 240 draws as a line with a dot per draw, on a scale chosen by the
// largest value shown, with the issue of every twentieth draw along the bottom (every fortieth or
// further apart when the chart is too narrow for them all). `statistic` names it, as Frm3Dtj's.
class Frm3Dtec : public ChartFrame {
  Q_OBJECT
 public:
  Frm3Dtec(Prompter& prompter, const ParameterTrend& trend, const QString& statistic, QWidget* parent = nullptr);
  const ParameterTrend& trend() const { return trend_; }
  QChart* chart() const;

 private:
  ParameterTrend trend_;
  QChartView* view_ = nullptr;
};

// The occurrences of the numbers as a pie: one slice per number, or the three zone totals. Each
// slice has a colour of its own and its number beside it; the legend beside the pie gives every
// number with its count.
class FirCir : public ChartFrame {
  Q_OBJECT
 public:
  FirCir(Prompter& prompter, const std::vector<qint64>& slices, bool perNumber, QWidget* parent = nullptr);
  QChart* chart() const;
  // The legend's entries, one a slice in slice order.
  QList<QLabel*> legendEntries() const { return legend_; }

 private:
  // Shows the slices' numbers that the pie's present size leaves room for.
  void placeLabels();
  QSizeF plotSize() const;
  double labelRadius() const;
  QSizeF labelSize() const;

  QChartView* view_ = nullptr;
  QList<QLabel*> legend_;
};

// The five positions over the draws of the history, in one of the chart types the options offer.
// It opens on the 3D line option with the newest draws; a long history shows a stretch of
// kShownDraws draws at a time, and the scroll bar under the chart moves it through the history.
class Frm3D : public ChartFrame {
  Q_OBJECT
 public:
  // What an option draws. The 3D kinds are drawn as their 2D counterparts.
  enum class Kind { Bar, Line, Step, Area };
  static constexpr int kOptions = 12;
  static constexpr int kOpeningOption = 1;  // "3D折线(时变)"
  static constexpr int kShownDraws = 50;
  static Kind optionKind(int option);

  Frm3D(Prompter& prompter, const FigHistory& history, QWidget* parent = nullptr);
  QChart* chart() const;
  Kind kind() const { return kind_; }
  // Values of position k (1..5), draw by draw over the whole history.
  const std::vector<double>& positionValues(int k) const { return values_[size_t(k - 1)]; }
  // The draws shown: first (1-based, in history order) and how many.
  int firstShown() const { return first_; }
  int shownCount() const;
  QScrollBar* scrollBar() const { return scroll_; }

 private:
  void draw(Kind kind);
  void showFrom(int first);

  std::array<std::vector<double>, 5> values_;
  std::vector<qint32> issues_;
  Kind kind_ = Kind::Line;
  int first_ = 1;
  QChartView* view_ = nullptr;
  QScrollBar* scroll_ = nullptr;
};

}  // namespace analysis
}  // namespace velmora
