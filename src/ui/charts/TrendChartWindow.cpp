/*
 * Shows one large trend chart of the kind its opener asks for. The position and sum charts are
 * plotted at once and replay as an animation on a click. The deviation chart starts empty, with a
 * still and an animated button for each of five positions; choosing one plots it, and from then on
 * a click replays that position.
 */
#include "ui/charts/TrendChartWindow.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Session.h"
#include "engine/charts/TrendCharts.h"
#include "ui/charts/ChartSurface.h"

namespace velmora {

namespace {

// Both caption tables are read at k - 1 for position k, and the ampersand marks the Alt shortcut
// letter.
const char* const kStillCaptions[] = {"第一位标准差(&O)", "第二位标准差(&T)", "第三位标准差(&R)", "第四位标准差(&F)",
                                      "第五位标准差(&V)"};
const char* const kAnimatedCaptions[] = {"一位标差动态走势", "二位标差动态走势", "三位标差动态走势", "四位标差动态走势",
                                         "五位标差动态走势"};

}  // namespace

TrendChartWindow::TrendChartWindow(AppContext& ctx, Kind kind, QWidget* parent) : ChartWindow(ctx, parent), kind_(kind) {
  auto* layout = new QVBoxLayout(this);
  chart_ = new ChartSurface(this);
  chart_->setObjectName(QStringLiteral("Picture1"));
  layout->addWidget(chart_, 1);
  const FigHistory& h = session().fig();

  switch (kind) {
    case Kind::Positions:
      setObjectName(QStringLiteral("FrmBigb"));
      setWindowTitle(QStringLiteral("历史号码各位走势观察放大图"));
      chart_->setAccessibleName(QStringLiteral("各位号码走势图"));
      chart_->setScaleMargin(24);
      chart_->setPlot(charts::positionTrendPlot(h));
      break;
    case Kind::Sum:
      setObjectName(QStringLiteral("frmBigt"));
      setWindowTitle(QStringLiteral(
          "历史总和图放大分析(横坐标表示开奖轮次,纵坐标表示和数的大小,绿线表示加权平均K线走势)"));
      chart_->setAccessibleName(QStringLiteral("和数走势图"));
      chart_->setPlot(charts::sumTrendPlot(h, session().intBitnum()));
      break;
    case Kind::Deviation: {
      setObjectName(QStringLiteral("FrmBigg"));
      setWindowTitle(QStringLiteral("历史号理想标准差走势(绿线为加权平均K线走势)"));
      chart_->setAccessibleName(QStringLiteral("标准差走势图"));
      chart_->setScaleMargin(30);
      // Empty until a button chooses a position; until then the area says which buttons draw.
      chart_->setEmptyText(QStringLiteral(
          "请按下面的按钮选择号码位置：“第一位标准差”至“第五位标准差”画出该位的标准差走势，"
          "“一位标差动态走势”至“五位标差动态走势”以动画画出。"));
      // An empty history is plotted here, so no position's line appears before a button is
      // pressed.
      chart_->setPlot(charts::deviationPlot(FigHistory{}, 1));
      auto* buttons = new QGridLayout;
      for (int k = 1; k <= 5; ++k) {
        auto* still = new QPushButton(QString::fromUtf8(kStillCaptions[k - 1]), this);
        still->setObjectName(QStringLiteral("Command%1").arg(k));
        auto* moving = new QPushButton(QString::fromUtf8(kAnimatedCaptions[k - 1]), this);
        // The still buttons are named Command1 to Command5, the animated ones Command11 to
        // Command15.
        moving->setObjectName(QStringLiteral("Command%1").arg(10 + k));
        // In a dialog, Enter would otherwise press an auto-default button that the user had not
        // chosen.
        for (QPushButton* b : {still, moving}) b->setAutoDefault(false);
        // Capturing k by value gives each button its own position; the loop variable is gone when
        // the click comes.
        connect(still, &QPushButton::clicked, this, [this, k] { showDeviation(k, false); });
        connect(moving, &QPushButton::clicked, this, [this, k] { showDeviation(k, true); });
        buttons->addWidget(still, 0, k - 1);
        buttons->addWidget(moving, 1, k - 1);
      }
      layout->addLayout(buttons);
      break;
    }
  }
  if (kind != Kind::Deviation) {
    chart_->setToolTip(QStringLiteral("单击鼠标绘制动态走势线"));
    chart_->setClickable(true);
  }
  // The connection is made for every kind, but a deviation chart emits no click until
  // showDeviation makes it clickable.
  connect(chart_, &ChartSurface::clicked, this, &TrendChartWindow::redrawAnimated);
  resize(792, 567);
}

void TrendChartWindow::showDeviation(int position, bool animated) {
  position_ = position;
  // The timer has to stop before the plot changes, or its next tick would lay a frame of the old
  // plan over the new plot.
  cancelAnimation();
  chart_->setPlot(charts::deviationPlot(session().fig(), position));
  // Once a position is shown, a click on the chart replays it.
  chart_->setToolTip(QStringLiteral("单击鼠标绘制动态走势线"));
  chart_->setClickable(true);
  // Only now does the surface hold the new plot, whose segments the animation plan counts.
  if (animated) animate(chart_, true);
}

void TrendChartWindow::redrawAnimated() {
  if (kind_ == Kind::Deviation && position_ == 0) return;
  // The position chart ends with its traced lines over the still chart; the sum and deviation
  // charts run as blinking ones.
  animate(chart_, kind_ != Kind::Positions);
}

void TrendChartWindow::mouseReleaseEvent(QMouseEvent* event) {
  // A click on the window's margin redraws like a click on the chart.
  if (event->button() != Qt::RightButton && kind_ != Kind::Deviation) redrawAnimated();
  // Releases that a clickable chart accepts never get this far, so a click on the chart starts the
  // animation once, not twice.
  ChartWindow::mouseReleaseEvent(event);
}

}  // namespace velmora
