#include "ui/analysis/StatisticsCharts.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/widgets/WindowPlacement.h"

namespace velmora::analysis {

namespace {

QChartView* chartView(QWidget* parent, const QString& accessibleName) {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->hide();
  auto* view = new QChartView(chart, parent);
  view->setObjectName(QStringLiteral("MSChart1"));
  view->setAccessibleName(accessibleName);
  view->setRenderHint(QPainter::Antialiasing, false);
  view->setMinimumSize(480, 320);
  return view;
}

void fillWith(QDialog* window, QWidget* content) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
}

QValueAxis* countAxis(qint64 top) {
  auto* axis = new QValueAxis;
  axis->setLabelFormat(QStringLiteral("%d"));
  axis->setRange(0, double(std::max<qint64>(top, 1)));
  axis->applyNiceNumbers();
  return axis;
}

}  // namespace

// ---- Distribution

Frm3Dtj::Frm3Dtj(const Distribution& distribution, const QString& column, QWidget* parent)
    : QDialog(parent), distribution_(distribution) {
  setObjectName(QStringLiteral("frm3Dtj"));
  setWindowTitle(QStringLiteral("参数分布统计分析条形图"));
  view_ = chartView(this, QStringLiteral("%1的分布").arg(column));
  QChart* chart = view_->chart();
  auto* series = new QBarSeries;
  qint32 highest = 0;
  for (size_t s = 0; s < distribution_.series.size(); ++s) {
    auto* set = new QBarSet(distribution_.seriesNames.value(int(s)));
    QList<qreal> heights;
    heights.reserve(qsizetype(distribution_.series[s].size()));
    for (qint32 v : distribution_.series[s]) {
      heights << v;
      highest = std::max(highest, v);
    }
    set->append(heights);
    series->append(set);
  }
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis;
  categories->append(distribution_.categories);
  if (distribution_.categories.size() > 16) {
    // Many values: upright labels in a smaller type, so that each can still be read.
    categories->setLabelsAngle(-90);
    categories->setTruncateLabels(false);
    QFont small = categories->labelsFont();
    small.setPointSizeF(7);
    categories->setLabelsFont(small);
  }
  series->setBarWidth(0.8);
  chart->addAxis(categories, Qt::AlignBottom);
  series->attachAxis(categories);
  QValueAxis* counts = countAxis(highest);
  chart->addAxis(counts, Qt::AlignLeft);
  series->attachAxis(counts);
  if (distribution_.series.size() > 1) chart->legend()->show();
  if (distribution_.categories.isEmpty()) chart->setTitle(QStringLiteral("历史中还没有开奖号码"));
  fillWith(this, view_);
  resize(792, 573);
  centreOnParentWhenShown(this);
}

QChart* Frm3Dtj::chart() const { return view_->chart(); }

// ---- Trend

Frm3Dtec::Frm3Dtec(const ParameterTrend& trend, const QString& column, QWidget* parent)
    : QDialog(parent), trend_(trend) {
  setObjectName(QStringLiteral("frm3Dtec"));
  setWindowTitle(QStringLiteral("参数走势"));
  view_ = chartView(this, QStringLiteral("%1的走势").arg(column));
  QChart* chart = view_->chart();
  chart->setBackgroundBrush(palette().button());

  const QColor blue(0, 0, 255);
  auto* line = new QLineSeries;
  line->setPen(QPen(blue, 1));
  auto* dots = new QScatterSeries;
  dots->setColor(blue);
  dots->setBorderColor(blue);
  dots->setMarkerSize(4);
  QList<QPointF> points;
  points.reserve(qsizetype(trend_.values.size()) + 1);
  points << QPointF(0, trend_.startValue);
  for (size_t i = 0; i < trend_.values.size(); ++i) points << QPointF(double(i + 1), trend_.values[i]);
  line->replace(points);
  points.removeFirst();
  dots->replace(points);
  chart->addSeries(line);
  chart->addSeries(dots);

  // The issue of every twentieth draw under its place.
  auto* draws = new QCategoryAxis;
  draws->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  draws->setRange(0, kTrendDraws + 1);
  for (int k = 0; k < int(trend_.issueLabels.size()); ++k)
    if (!trend_.issueLabels[size_t(k)].isEmpty()) draws->append(trend_.issueLabels[size_t(k)], 20 * k);
  draws->setGridLineColor(QColor(0, 255, 0));
  chart->addAxis(draws, Qt::AlignBottom);

  auto* values = new QValueAxis;
  values->setRange(0, trend_.scale.top);
  values->setTickCount(trend_.scale.labelCount + 1);
  values->setLabelFormat(QStringLiteral("%d"));
  values->setGridLineColor(QColor(0, 255, 0));
  values->setMinorTickCount(1);
  values->setMinorGridLineColor(Qt::white);
  chart->addAxis(values, Qt::AlignRight);
  for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(dots)}) {
    s->attachAxis(draws);
    s->attachAxis(values);
  }
  if (trend_.values.empty()) chart->setTitle(QStringLiteral("历史中还没有开奖号码"));
  fillWith(this, view_);
  resize(792, 573);
  centreOnParentWhenShown(this);
}

QChart* Frm3Dtec::chart() const { return view_->chart(); }

// ---- Pie

FirCir::FirCir(const std::vector<qint64>& slices, bool perNumber, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("firCir"));
  setWindowTitle(QStringLiteral("历史号码概率饼形图"));
  view_ = chartView(this, perNumber ? QStringLiteral("各号码出现次数饼图") : QStringLiteral("各区间出现次数饼图"));
  auto* series = new QPieSeries;
  static const QString zones[] = {QStringLiteral("1~10"), QStringLiteral("11~20"), QStringLiteral("21~30")};
  for (size_t i = 0; i < slices.size(); ++i)
    series->append(perNumber ? QString::number(i + 1) : zones[std::min<size_t>(i, 2)], double(slices[i]));
  view_->chart()->addSeries(series);
  view_->chart()->legend()->show();
  view_->chart()->legend()->setAlignment(Qt::AlignRight);
  fillWith(this, view_);
  resize(592, 518);
  centreOnParentWhenShown(this);
}

QChart* FirCir::chart() const { return view_->chart(); }

// ---- Positions

Frm3D::Kind Frm3D::optionKind(int option) {
  // The first row varies over time and the second over the positions, as their captions say;
  // the series are the positions and the categories the draws for both, so a pair of the same
  // kind draws the same chart.
  static const Kind kinds[kOptions] = {Kind::Bar,  Kind::Line, Kind::Step, Kind::Bar,  Kind::Line, Kind::Area,
                                       Kind::Step, Kind::Bar,  Kind::Line, Kind::Area, Kind::Bar,  Kind::Line};
  return kinds[std::clamp(option, 0, kOptions - 1)];
}

Frm3D::Frm3D(const FigHistory& history, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frm3D"));
  setWindowTitle(QStringLiteral("历史号码走势3D跟踪显示"));
  const int n = std::min(history.intFigCount, int(history.lngFig.size()) - 1);
  for (int k = 0; k < 5; ++k) {
    values_[size_t(k)].reserve(size_t(std::max(n, 0)));
    for (int r = 1; r <= n; ++r) values_[size_t(k)].push_back(history.lngFig[size_t(r)][size_t(k + 1)]);
  }
  view_ = chartView(this, QStringLiteral("各位号码走势图"));
  view_->chart()->legend()->show();

  static const char* const captions[kOptions] = {"3D条形(时变)", "3D折线(时变)", "3D梯形(时变)", "2D条形(时变)",
                                                 "2D折线(时变)", "3D面积(时变)", "3D梯形(位变)", "3D条形(位变)",
                                                 "3D折线(位变)", "3D面积(位变)", "2D条形(位变)", "2D折线(位变)"};
  auto* frame = new QGroupBox(QStringLiteral("图形类型"), this);
  frame->setObjectName(QStringLiteral("Frame1"));
  auto* options = new QGridLayout(frame);
  for (int i = 0; i < kOptions; ++i) {
    auto* option = new QRadioButton(QString::fromUtf8(captions[i]), frame);
    option->setObjectName(QStringLiteral("Option1_%1").arg(i));
    options->addWidget(option, i / 6, i % 6);
    connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) draw(optionKind(i));
    });
  }
  auto* note = new QLabel(QStringLiteral("三维类型以相应的二维图形显示。"), this);
  note->setObjectName(QStringLiteral("Label3dNote"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(view_, 1);
  layout->addWidget(frame);
  layout->addWidget(note);
  draw(Kind::Line);
  resize(792, 567);
  centreOnParentWhenShown(this);
}

QChart* Frm3D::chart() const { return view_->chart(); }

void Frm3D::draw(Kind kind) {
  kind_ = kind;
  QChart* chart = view_->chart();
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  const int n = int(values_[0].size());
  // Bars side by side while they can be seen one by one; beyond that each bar is a stroke, so
  // that a long history stays quick to draw.
  constexpr int kSeparateBars = 400;
  std::vector<QAbstractSeries*> added;
  if (kind == Kind::Bar && n <= kSeparateBars) {
    auto* series = new QBarSeries;
    for (int k = 0; k < 5; ++k) {
      auto* set = new QBarSet(QStringLiteral("第%1位").arg(k + 1));
      QList<qreal> heights(values_[size_t(k)].begin(), values_[size_t(k)].end());
      set->append(heights);
      series->append(set);
    }
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    QStringList labels;
    for (int r = 1; r <= n; ++r) labels << QString::number(r);
    categories->append(labels);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    added.push_back(series);
  } else {
    // Position 5 first, so that the smaller positions' areas stay in front.
    for (int k = (kind == Kind::Area ? 4 : 0); kind == Kind::Area ? k >= 0 : k < 5; k += (kind == Kind::Area ? -1 : 1)) {
      const std::vector<double>& v = values_[size_t(k)];
      QList<QPointF> points;
      points.reserve(qsizetype(v.size()) * (kind == Kind::Line ? 1 : 3));
      for (int i = 0; i < n; ++i) {
        const double x = i + 1;
        switch (kind) {
          case Kind::Line:
          case Kind::Area:
            points << QPointF(x, v[size_t(i)]);
            break;
          case Kind::Step:
            points << QPointF(x - 0.5, v[size_t(i)]) << QPointF(x + 0.5, v[size_t(i)]);
            break;
          case Kind::Bar: {
            const double at = x + (k - 2) * 0.15;
            points << QPointF(at, 0) << QPointF(at, v[size_t(i)]) << QPointF(at, 0);
            break;
          }
        }
      }
      auto* line = new QLineSeries;
      line->setName(QStringLiteral("第%1位").arg(k + 1));
      line->replace(points);
      if (kind == Kind::Area) {
        auto* area = new QAreaSeries(line);
        line->setParent(area);
        area->setName(line->name());
        chart->addSeries(area);
        added.push_back(area);
      } else {
        chart->addSeries(line);
        added.push_back(line);
      }
    }
    auto* draws = new QValueAxis;
    draws->setRange(0, n + 1);
    draws->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(draws, Qt::AlignBottom);
    for (QAbstractSeries* s : added) s->attachAxis(draws);
  }
  double top = 1;
  for (const auto& v : values_)
    if (!v.empty()) top = std::max(top, *std::max_element(v.begin(), v.end()));
  auto* numbers = new QValueAxis;
  numbers->setRange(0, top);
  numbers->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(numbers, Qt::AlignLeft);
  for (QAbstractSeries* s : added) s->attachAxis(numbers);
  chart->setTitle(n == 0 ? QStringLiteral("历史中还没有开奖号码") : QString());
}

}  // namespace velmora::analysis
