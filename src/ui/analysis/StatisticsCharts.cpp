#include "ui/analysis/StatisticsCharts.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScrollBar>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/charts/AxisLabels.h"
#include "ui/widgets/WholeBoxButtons.h"


namespace velmora::analysis {

namespace {

QChartView* chartView(QWidget* parent, const QString& statistic) {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->hide();
  chart->setTitle(statistic);
  QFont title = chart->titleFont();
  title.setPointSizeF(title.pointSizeF() * 1.2);
  title.setBold(true);
  chart->setTitleFont(title);
  auto* view = new QChartView(chart, parent);
  view->setObjectName(QStringLiteral("MSChart1"));
  view->setAccessibleName(statistic);
  view->setRenderHint(QPainter::Antialiasing, false);
  view->setMinimumSize(480, 320);
  return view;
}

// The title of a chart with nothing to show says why.
void sayWhenEmpty(QChart* chart, bool empty) {
  if (empty) chart->setTitle(chart->title() + QStringLiteral("：历史中还没有开奖号码"));
}

void fillWith(QDialog* window, QWidget* content) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
}

// A count or number axis from 0 with its ticks on whole values, about ten at most.
QValueAxis* wholeAxis(double top) {
  auto* axis = new QValueAxis;
  const int step = charts::wholeTickStep(std::max(top, 1.0), 10, 1);
  axis->setRange(0, std::ceil(std::max(top, 1.0) / step) * step);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(step);
  axis->setLabelFormat(QStringLiteral("%d"));
  return axis;
}

// Keeps the labels of a category axis apart: of `texts`, standing evenly spaced at `at` along an
// axis running `orientation`, it shows as many as the chart's present size leaves room for, in
// even steps and always both ends, and lays them out again whenever the plot area changes. It
// lives as long as its axis.
class LabelThinner : public QObject {
 public:
  LabelThinner(QChart* chart, QCategoryAxis* axis, QList<double> at, QStringList texts,
               Qt::Orientation orientation = Qt::Horizontal)
      : QObject(axis), chart_(chart), axis_(axis), at_(std::move(at)), texts_(std::move(texts)),
        vertical_(orientation == Qt::Vertical) {
    axis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis_->setTruncateLabels(false);
    axis_->setGridLineVisible(false);
    connect(chart_, &QChart::plotAreaChanged, this, [this] { apply(); });
    apply();
  }

  // A label standing at the axis's lower end is drawn only when half of it fits before that end:
  // the axis then starts that much lower, so that the first label shows under its place.
  void keepFirstInside() {
    from_ = axis_->min();
    padFirst_ = true;
    apply();
  }

  void apply() {
    if (padFirst_ && !at_.isEmpty() && !texts_.first().isEmpty()) {
      const double plot = vertical_ ? chart_->plotArea().height() : chart_->plotArea().width();
      const QFontMetricsF metrics(axis_->labelsFont());
      const double half = (vertical_ ? metrics.height() : metrics.horizontalAdvance(texts_.first())) / 2 + 0.5;
      // `pad` units of the (max − from + pad) across the plot make up `half` pixels.
      const double span = axis_->max() - from_;
      const double pad = plot > half ? half * span / (plot - half) : 0;
      if (std::abs(axis_->min() - (from_ - pad)) > 1e-6) axis_->setMin(from_ - pad);
    }
    const double units = axis_->max() - axis_->min();
    // Before the first layout the plot area is unknown: the size of a small window stands in.
    const QSizeF area = chart_->plotArea().size();
    const double length = vertical_ ? (area.height() > 0 ? area.height() : 300) : (area.width() > 0 ? area.width() : 400);
    if (units <= 0 || at_.isEmpty()) return;
    const QFontMetricsF metrics(axis_->labelsFont());
    double widest = 0;
    for (const QString& t : texts_) widest = std::max(widest, vertical_ ? metrics.height() : metrics.horizontalAdvance(t));
    const double spacing = at_.size() > 1 ? (at_[1] - at_[0]) * length / units : length;
    // A third of a digit's width between two labels keeps them apart.
    const std::vector<int> shown =
        charts::thinnedLabels(int(at_.size()), spacing, widest, metrics.horizontalAdvance(QLatin1Char('0')) / 3);
    QStringList labels;
    for (int i : shown)
      if (!texts_[i].isEmpty()) labels << texts_[i];
    if (labels == axis_->categoriesLabels()) return;
    for (const QString& l : axis_->categoriesLabels()) axis_->remove(l);
    for (int i : shown)
      if (!texts_[i].isEmpty()) axis_->append(texts_[i], at_[i]);
  }

 private:
  QChart* chart_;
  QCategoryAxis* axis_;
  QList<double> at_;
  QStringList texts_;
  bool vertical_;
  bool padFirst_ = false;
  double from_ = 0;
};

// A legend entry: its slice's colour as a square before its text.
class SwatchLabel : public QLabel {
 public:
  SwatchLabel(const QColor& colour, const QString& text, QWidget* parent) : QLabel(text, parent), colour_(colour) {
    setTextFormat(Qt::PlainText);
    setIndent(fontMetrics().height() + 4);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    QPainter p(this);
    const int side = fontMetrics().height() * 2 / 3;
    p.fillRect(QRect(contentsRect().left() + 1, (height() - side) / 2, side, side), colour_);
  }

 private:
  QColor colour_;
};

}  // namespace

// ---- Distribution

Frm3Dtj::Frm3Dtj(Prompter& prompter, const Distribution& distribution, const QString& statistic, QWidget* parent)
    : ChartFrame(prompter, parent), distribution_(distribution) {
  setObjectName(QStringLiteral("frm3Dtj"));
  setWindowTitle(QStringLiteral("参数分布统计分析条形图"));
  view_ = chartView(this, statistic);
  QChart* chart = view_->chart();
  auto* series = new QBarSeries;
  qint32 highest = 0;
  const bool single = distribution_.series.size() == 1;
  for (size_t s = 0; s < distribution_.series.size(); ++s) {
    // One series is the statistic itself; several are named by what tells them apart.
    auto* set = new QBarSet(single ? statistic : distribution_.seriesNames.value(int(s)));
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
  // Bar i stands at x = i; its value is written under it when there is room.
  const int n = int(distribution_.categories.size());
  auto* categories = new QCategoryAxis;
  categories->setRange(-0.5, std::max(n, 1) - 0.5);
  QList<double> at;
  for (int i = 0; i < n; ++i) at << i;
  new LabelThinner(chart, categories, at, distribution_.categories);
  series->setBarWidth(0.8);
  chart->addAxis(categories, Qt::AlignBottom);
  series->attachAxis(categories);
  QValueAxis* counts = wholeAxis(highest);
  chart->addAxis(counts, Qt::AlignLeft);
  series->attachAxis(counts);
  if (!single) chart->legend()->show();
  sayWhenEmpty(chart, distribution_.categories.isEmpty());
  tellValues(view_, describeDistribution(distribution_), chart->title());
  fillWith(this, view_);
  resize(792, 573);
}

QChart* Frm3Dtj::chart() const { return view_->chart(); }

// ---- Trend

Frm3Dtec::Frm3Dtec(Prompter& prompter, const ParameterTrend& trend, const QString& statistic, QWidget* parent)
    : ChartFrame(prompter, parent), trend_(trend) {
  setObjectName(QStringLiteral("frm3Dtec"));
  setWindowTitle(QStringLiteral("参数走势"));
  view_ = chartView(this, statistic);
  QChart* chart = view_->chart();
  chart->setBackgroundBrush(palette().button());
  // The classic control face behind the lines, so that the white grid lines show on it.
  chart->setPlotAreaBackgroundBrush(QColor(192, 192, 192));
  chart->setPlotAreaBackgroundVisible(true);

  // The grid first, so that the trend stands over it.
  std::vector<QLineSeries*> grid;
  for (const TrendGridLine& g : trendGrid(trend_.scale)) {
    auto* stroke = new QLineSeries;
    stroke->setPen(QPen(g.green ? QColor(0, 255, 0) : QColor(255, 255, 255), 1));
    stroke->append(g.from);
    stroke->append(g.to);
    chart->addSeries(stroke);
    grid.push_back(stroke);
  }

  const QColor blue(0, 0, 255);
  auto* line = new QLineSeries;
  line->setObjectName(QStringLiteral("trendLine"));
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

  // The issue of every twentieth draw under its place, whole.
  auto* draws = new QCategoryAxis;
  draws->setRange(0, kTrendDraws + 1);
  QList<double> at;
  QStringList issues;
  for (int k = 0; k < int(trend_.issueLabels.size()); ++k) {
    at << 20 * k;
    issues << trend_.issueLabels[size_t(k)];
  }
  (new LabelThinner(chart, draws, at, issues))->keepFirstInside();
  chart->addAxis(draws, Qt::AlignBottom);

  // The values of the scale's labels, from 0 at the bottom to the top of the scale.
  auto* values = new QCategoryAxis;
  values->setRange(0, trend_.scale.top);
  QList<double> levels;
  QStringList texts;
  for (const TrendValueLabel& l : trendValueLabels(trend_.scale)) {
    levels << l.value;
    texts << l.text;
  }
  new LabelThinner(chart, values, levels, texts, Qt::Vertical);
  chart->addAxis(values, Qt::AlignRight);
  std::vector<QAbstractSeries*> all(grid.begin(), grid.end());
  all.push_back(line);
  all.push_back(dots);
  for (QAbstractSeries* s : all) {
    s->attachAxis(draws);
    s->attachAxis(values);
  }
  sayWhenEmpty(chart, trend_.values.empty());
  tellValues(view_, trend_.describe(), chart->title());
  fillWith(this, view_);
  resize(792, 573);
}

QChart* Frm3Dtec::chart() const { return view_->chart(); }

// ---- Pie

namespace {
constexpr double kPieSize = 0.75;     // of the plot area, where the numbers beside it leave room
constexpr double kSmallestPie = 0.3;  // below this a pie tells nothing: numbers give way instead
}  // namespace

FirCir::FirCir(Prompter& prompter, const std::vector<qint64>& slices, bool perNumber, QWidget* parent)
    : ChartFrame(prompter, parent) {
  setObjectName(QStringLiteral("firCir"));
  setWindowTitle(QStringLiteral("历史号码概率饼形图"));
  view_ = chartView(this, perNumber ? QStringLiteral("概率饼图") : QStringLiteral("三个区间的号码概率饼形图"));
  static const QString zones[] = {QStringLiteral("1~10"), QStringLiteral("11~20"), QStringLiteral("21~30")};
  const std::vector<charts::Rgb> colours = charts::distinctColours(int(slices.size()));
  auto* series = new QPieSeries;
  series->setPieSize(kPieSize);

  // The legend: every number (or zone) with its count, in columns of at most fifteen.
  auto* legend = new QWidget(this);
  legend->setObjectName(QStringLiteral("pieLegend"));
  legend->setAccessibleName(QStringLiteral("图例"));
  auto* entries = new QGridLayout(legend);
  entries->setContentsMargins(4, 8, 8, 8);
  entries->setHorizontalSpacing(12);
  entries->setVerticalSpacing(1);
  constexpr int kRows = 15;
  QStringList spoken;
  for (size_t i = 0; i < slices.size(); ++i) {
    const QString name = perNumber ? QString::number(i + 1) : zones[std::min<size_t>(i, 2)];
    const QString counted = perNumber ? QStringLiteral("%1号：%2次").arg(name).arg(slices[i])
                                      : QStringLiteral("%1：%2次").arg(name).arg(slices[i]);
    const QColor colour = QColor::fromRgb(QRgb(0xFF000000u | colours[i]));
    QPieSlice* slice = series->append(name, double(slices[i]));
    slice->setColor(colour);
    slice->setBorderColor(Qt::white);
    slice->setLabelPosition(QPieSlice::LabelOutside);
    auto* entry = new SwatchLabel(colour, counted, legend);
    entry->setObjectName(QStringLiteral("pieLegend_%1").arg(i + 1));
    entry->setAccessibleName(counted);
    entries->addWidget(entry, int(i) % kRows, int(i) / kRows);
    legend_ << entry;
    spoken << counted;
  }
  entries->setRowStretch(kRows, 1);
  view_->chart()->addSeries(series);
  tellValues(view_, spoken, view_->chart()->title());
  connect(view_->chart(), &QChart::plotAreaChanged, this, &FirCir::placeLabels);
  placeLabels();

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_, 1);
  layout->addWidget(legend);
  resize(perNumber && slices.size() > kRows ? 792 : 692, 518);
}

QChart* FirCir::chart() const { return view_->chart(); }

QSizeF FirCir::plotSize() const {
  // Before the first layout the plot area is unknown: that of the window as it opens stands in.
  const QSizeF area = view_->chart()->plotArea().size();
  return area.isEmpty() ? QSizeF(460, 440) : area;
}

double FirCir::labelRadius() const {
  const auto* pie = static_cast<QPieSeries*>(view_->chart()->series().value(0));
  const QSizeF area = plotSize();
  const double radius = std::min(area.width(), area.height()) / 2 * pie->pieSize();
  const double arm = pie->count() > 0 ? pie->slices()[0]->labelArmLengthFactor() : 0.15;
  return radius * (1 + arm);
}

QSizeF FirCir::labelSize() const {
  const auto* pie = static_cast<QPieSeries*>(view_->chart()->series().value(0));
  double widest = 0;
  QFont font;
  for (const QPieSlice* slice : pie->slices()) {
    font = slice->labelFont();
    widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(slice->label()));
  }
  return QSizeF(widest, QFontMetricsF(font).height());
}

void FirCir::placeLabels() {
  auto* pie = static_cast<QPieSeries*>(view_->chart()->series().value(0));
  std::vector<double> values;
  for (const QPieSlice* slice : pie->slices()) values.push_back(slice->value());
  const QSizeF size = labelSize();
  // The chart hides a number that leaves its plot area, however large its slice: the pie gives way,
  // so that the numbers beside it stand whole inside the area (from the twelve and the three o'clock).
  const QSizeF area = plotSize();
  const double arm = pie->count() > 0 ? pie->slices()[0]->labelArmLengthFactor() : 0.15;
  const double room = std::min(area.height() / 2 - size.height() * 1.25, area.width() / 2 - size.width() - size.height() / 4);
  const double half = std::min(area.width(), area.height()) / 2;
  pie->setPieSize(std::clamp(room / (half * (1 + arm)), kSmallestPie, kPieSize));
  // A quarter of the text's height between two numbers keeps them apart.
  const std::vector<bool> shown = charts::pieLabelsShown(values, labelRadius(), size, size.height() / 4);
  for (qsizetype i = 0; i < pie->count(); ++i) pie->slices()[i]->setLabelVisible(shown[size_t(i)]);
}

// ---- Positions

Frm3D::Kind Frm3D::optionKind(int option) {
  // The first row varies over time and the second over the positions, as their captions say;
  // the series are the positions and the categories the draws for both, so a pair of the same
  // kind draws the same chart.
  static const Kind kinds[kOptions] = {Kind::Bar,  Kind::Line, Kind::Step, Kind::Bar,  Kind::Line, Kind::Area,
                                       Kind::Step, Kind::Bar,  Kind::Line, Kind::Area, Kind::Bar,  Kind::Line};
  return kinds[std::clamp(option, 0, kOptions - 1)];
}

Frm3D::Frm3D(Prompter& prompter, const FigHistory& history, QWidget* parent) : ChartFrame(prompter, parent) {
  setObjectName(QStringLiteral("frm3D"));
  setWindowTitle(QStringLiteral("历史号码走势3D跟踪显示"));
  const int n = std::max(0, std::min(history.intFigCount, int(history.lngFig.size()) - 1));
  issues_.reserve(size_t(n));
  for (int k = 0; k < 5; ++k) values_[size_t(k)].reserve(size_t(n));
  for (int r = 1; r <= n; ++r) {
    issues_.push_back(history.lngFig[size_t(r)][0]);
    for (int k = 0; k < 5; ++k) values_[size_t(k)].push_back(history.lngFig[size_t(r)][size_t(k + 1)]);
  }
  view_ = chartView(this, QStringLiteral("3D 走势分析"));
  view_->chart()->legend()->show();

  // A long history is shown a stretch at a time: the scroll bar moves it, the newest first.
  scroll_ = new QScrollBar(Qt::Horizontal, this);
  scroll_->setObjectName(QStringLiteral("drawScroll"));
  scroll_->setAccessibleName(QStringLiteral("显示的期段"));
  scroll_->setFocusPolicy(Qt::StrongFocus);
  scroll_->setRange(1, std::max(1, n - kShownDraws + 1));
  scroll_->setPageStep(kShownDraws);
  scroll_->setSingleStep(1);
  scroll_->setValue(scroll_->maximum());
  scroll_->setVisible(n > kShownDraws);
  first_ = scroll_->value();
  connect(scroll_, &QScrollBar::valueChanged, this, &Frm3D::showFrom);

  static const char* const captions[kOptions] = {"3D条形(时变)", "3D折线(时变)", "3D梯形(时变)", "2D条形(时变)",
                                                 "2D折线(时变)", "3D面积(时变)", "3D梯形(位变)", "3D条形(位变)",
                                                 "3D折线(位变)", "3D面积(位变)", "2D条形(位变)", "2D折线(位变)"};
  auto* frame = new QGroupBox(QStringLiteral("图形类型"), this);
  frame->setObjectName(QStringLiteral("Frame1"));
  auto* options = new QGridLayout(frame);
  for (int i = 0; i < kOptions; ++i) {
    auto* option = new OptionButton(QString::fromUtf8(captions[i]), frame);
    option->setObjectName(QStringLiteral("Option1_%1").arg(i));
    option->setChecked(i == kOpeningOption);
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
  layout->addWidget(scroll_);
  layout->addWidget(frame);
  layout->addWidget(note);
  draw(optionKind(kOpeningOption));
  resize(792, 567);
}

QChart* Frm3D::chart() const { return view_->chart(); }

int Frm3D::shownCount() const { return std::min(kShownDraws, int(values_[0].size()) - first_ + 1); }

void Frm3D::showFrom(int first) {
  first_ = first;
  draw(kind_);
}

void Frm3D::draw(Kind kind) {
  kind_ = kind;
  QChart* chart = view_->chart();
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  // The draws shown stand at x = 0, 1, ...; the axis under them names their issues.
  const int count = std::max(0, shownCount());
  const size_t from = size_t(first_ - 1);
  std::vector<QAbstractSeries*> added;
  if (kind == Kind::Bar) {
    auto* series = new QBarSeries;
    for (int k = 0; k < 5; ++k) {
      auto* set = new QBarSet(QStringLiteral("第%1位").arg(k + 1));
      const auto begin = values_[size_t(k)].begin() + qsizetype(from);
      set->append(QList<qreal>(begin, begin + count));
      series->append(set);
    }
    chart->addSeries(series);
    added.push_back(series);
  } else {
    // Position 5 first, so that the smaller positions' areas stay in front.
    for (int j = 0; j < 5; ++j) {
      const int k = kind == Kind::Area ? 4 - j : j;
      const std::vector<double>& v = values_[size_t(k)];
      QList<QPointF> points;
      points.reserve(count * (kind == Kind::Step ? 2 : 1));
      for (int i = 0; i < count; ++i) {
        const double y = v[from + size_t(i)];
        if (kind == Kind::Step) points << QPointF(i - 0.5, y) << QPointF(i + 0.5, y);
        else points << QPointF(i, y);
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
  }
  auto* draws = new QCategoryAxis;
  draws->setRange(-0.5, std::max(count, 1) - 0.5);
  QList<double> at;
  QStringList issues;
  for (int i = 0; i < count; ++i) {
    at << i;
    issues << QString::number(issues_[from + size_t(i)]);
  }
  new LabelThinner(chart, draws, at, issues);
  chart->addAxis(draws, Qt::AlignBottom);
  double top = 1;
  for (const auto& v : values_)
    if (!v.empty()) top = std::max(top, *std::max_element(v.begin(), v.end()));
  QValueAxis* numbers = wholeAxis(top);
  chart->addAxis(numbers, Qt::AlignLeft);
  for (QAbstractSeries* s : added) {
    s->attachAxis(draws);
    s->attachAxis(numbers);
  }
  if (count == 0) {
    chart->setTitle(QStringLiteral("3D 走势分析：历史中还没有开奖号码"));
    tellValues(view_, {}, chart->title());
    return;
  }
  chart->setTitle(QStringLiteral("3D 走势分析：第%1期至第%2期").arg(issues.first(), issues.last()));
  // The figures shown, draw by draw, for a screen reader.
  QStringList figures;
  for (int i = 0; i < count; ++i) {
    QStringList numbersOfDraw;
    for (int k = 0; k < 5; ++k) numbersOfDraw << QString::number(values_[size_t(k)][from + size_t(i)]);
    figures << QStringLiteral("第%1期: %2").arg(issues[i], numbersOfDraw.join(QLatin1Char(' ')));
  }
  tellValues(view_, figures, chart->title());
}

}  // namespace velmora::analysis
