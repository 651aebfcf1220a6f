/*
 * Plots least-squares lines of history draws on ten small coordinate panels and lets the user add
 * one more by typing a row number. The panel widget keeps child places and strokes in twips and
 * converts them when it lays out or paints, so resizing loses nothing. The dialog's constructor
 * builds labels and boxes first, then computes the fits and passes plots to the panels and
 * coefficients to the labels. Later input goes through digitChanged, which reads the history
 * again, so the history passed by reference must outlive the dialog.
 */
#include "ui/analysis/FittedLinesWindow.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cmath>

#include "ui/widgets/WindowPlacement.h"
#include "ui/widgets/ValueLabel.h"

namespace velmora::analysis {

namespace {

// Twips to pixels at the window's design size.
constexpr double kTwipsPerPixel = 15.0;

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QString kDesignCaption = QStringLiteral("     Y----X图像");

}  // namespace

// ---- Panels

FitPanels::FitPanels(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FitPanels"));
  setAccessibleName(QStringLiteral("拟合直线图"));
  setAutoFillBackground(true);
}

QSize FitPanels::sizeHint() const { return {int(kWidth / kTwipsPerPixel), int(kHeight / kTwipsPerPixel)}; }
QSize FitPanels::minimumSizeHint() const { return sizeHint() * 0.9; }

// The smaller ratio keeps the whole area visible and in proportion: at 1584 by 573 pixels the
// scale is still 573 / 8595, or 1/15, and the right half stays empty.
double FitPanels::scale() const { return std::min(width() / double(kWidth), height() / double(kHeight)); }

void FitPanels::place(QWidget* child, const QRect& twips) {
  placed_.emplace_back(child, twips);
  layoutChildren();
}

// Each cross becomes two strokes reaching 50 twips to either side of its point, about 7 pixels
// across at the design size. Later strokes are painted over earlier ones.
void FitPanels::draw(const FitPlot& plot, const QColor& line, const QColor& marks) {
  strokes_.push_back({plot.line, line});
  for (const QPoint& p : plot.crosses) {
    strokes_.push_back({QLine(p.x(), p.y() - 50, p.x(), p.y() + 50), marks});
    strokes_.push_back({QLine(p.x() - 50, p.y(), p.x() + 50, p.y()), marks});
  }
  update();
}

void FitPanels::resizeEvent(QResizeEvent*) { layoutChildren(); }

// Works from the stored twips, not the current geometry, so rounding does not build up over
// resizes. At 1/15, a place of (1320, 5940) sized 300 by 330 lands at (88, 396) sized 20 by 22;
// the floor of 1 keeps a child from vanishing.
void FitPanels::layoutChildren() {
  const double s = scale();
  for (const auto& [child, twips] : placed_)
    child->setGeometry(QRect(QPoint(int(std::lround(twips.left() * s)), int(std::lround(twips.top() * s))),
                             QSize(std::max(1, int(std::lround(twips.width() * s))),
                                   std::max(1, int(std::lround(twips.height() * s))))));
}

void FitPanels::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // From here on the painter takes twips; pens of width 0 are cosmetic and stay one pixel wide at
  // any scale.
  painter.scale(scale(), scale());
  QPen axis(palette().color(QPalette::WindowText), 0);
  painter.setPen(axis);
  QFont letters = font();
  // The painter scales the font too, so its size is divided by the scale first: at 1/15 about 180
  // units come out as about 12 pixels. The bound of 0.01 prevents a division by zero in a widget
  // without width or height.
  letters.setPixelSize(int(12 / std::max(scale(), 0.01)));
  painter.setFont(letters);
  for (int panel = 0; panel <= 9; ++panel) {
    const QPoint o = fitPanelOrigin(panel);
    const QPoint top(o.x(), o.y() - 2200), end(o.x() + 2700, o.y());
    painter.drawLine(o, top);
    painter.drawLine(o, end);
    painter.drawLine(top, top + QPoint(-60, 120));
    painter.drawLine(top, top + QPoint(60, 120));
    painter.drawLine(end, end + QPoint(-120, -60));
    painter.drawLine(end, end + QPoint(-120, 60));
    painter.drawText(QPoint(end.x() - 120, end.y() + 200), QStringLiteral("X"));
    painter.drawText(QPoint(top.x() - 200, top.y() + 150), QStringLiteral("Y"));
  }
  for (const Stroke& s : strokes_) {
    painter.setPen(QPen(s.color, 0));
    painter.drawLine(s.line);
  }
}

// ---- Window

FrmNh::FrmNh(const FigHistory& history, QWidget* parent) : QDialog(parent), history_(history) {
  setObjectName(QStringLiteral("frmNh"));
  setWindowTitle(QStringLiteral("拟合直线参考"));
  panels_ = new FitPanels(this);
  QFont small = font();
  small.setPointSizeF(8);

  const auto label = [&](const QString& name, const QString& text, const QRect& twips) {
    auto* l = new QLabel(text, panels_);
    l->setObjectName(name);
    l->setFont(small);
    panels_->place(l, twips);
    return l;
  };
  const QColor green(0, 128, 0);
  for (int panel = 0; panel <= 9; ++panel) {
    const QPoint o = fitPanelOrigin(panel);
    QRect at(o.x() + 120, o.y() - 2235, 2400, 210);
    if (panel == 0) at = QRect(3240, 6180, 2400, 210);
    if (panel == 9) at = QRect(360, 5940, 960, 300);
    QLabel* c = label(QStringLiteral("Label8_%1").arg(panel), panel == 9 ? QStringLiteral("输入期号:") : kDesignCaption, at);
    if (panel >= 1) {
      QPalette p = c->palette();
      p.setColor(QPalette::WindowText, green);
      c->setPalette(p);
    }
    captions_[size_t(panel)] = c;
  }
  static const char* const names[3] = {"Label5", "Label6", "Label7"};
  // Panels 0 to 8 get A, B and R labels; a draw plotted in panel 9 reports its values through
  // those of panel 0, stacked at y 6600, 6960 and 7320.
  for (int which = 0; which < 3; ++which)
    for (int panel = 0; panel <= 8; ++panel) {
      const QPoint o = fitPanelOrigin(panel);
      static const int offsets[3] = {2895, 2700, 2490};
      const QRect at = panel == 0 ? QRect(6480, 6600 + 360 * which, 2800, 300)
                                  : QRect(o.x() - 120, o.y() - offsets[which], 2800, 195);
      QLabel* l = label(QStringLiteral("%1_%2").arg(QLatin1String(names[which])).arg(panel), QString(), at);
      static const char* const meanings[3] = {"截距A", "坐标单位B", "直线度R"};
      l->setAccessibleName(QStringLiteral("第%1图%2").arg(panel).arg(QString::fromUtf8(meanings[which])));
      if (panel == 0) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
        l->setPalette(p);
      }
      abr_[size_t(which)][size_t(panel)] = l;
    }

  QLabel* label1 = label(QStringLiteral("Label1"), QStringLiteral("本图为各位数平均值拟和直线以及参数与前八期拟和直线的对比."),
                         QRect(6240, 7800, 2520, 700));
  QLabel* label2 = label(
      QStringLiteral("Label2"),
      QStringLiteral("说明:直线拟合表示的是各组号码排除个别特例号码而表现出的整体趋势,具有很高的参考价值.其中A "
                     "表示拟合直线在纵轴的截距,B表示坐标单位距离,R表示直线度(R值越大,分布点越接近直线,样本标准差越小)"),
      QRect(8880, 6000, 2950, 1750));
  for (QLabel* l : {label1, label2}) {
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    l->setPalette(p);
  }

  for (int i = 1; i <= 4; ++i) {
    auto* box = new QLineEdit(panels_);
    box->setObjectName(QStringLiteral("MaskEdBox1_%1").arg(i));
    box->setAccessibleName(QStringLiteral("期号第%1位数字").arg(i));
    box->setMaxLength(1);
    box->setAlignment(Qt::AlignCenter);
    box->setPlaceholderText(QStringLiteral("_"));
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]")), box));
    panels_->place(box, QRect(1320 + 330 * (i - 1), 5940, 300, 330));
    connect(box, &QLineEdit::textChanged, this, [this, i] { digitChanged(i); });
    boxes_[size_t(i - 1)] = box;
  }
  captions_[9]->setBuddy(boxes_[0]);

  auto* close = new QPushButton(QStringLiteral("关闭(&C)"), panels_);
  close->setObjectName(QStringLiteral("Command2"));
  // A push button in a dialog is auto-default unless told otherwise, and Enter in a digit box
  // could then close the window.
  close->setAutoDefault(false);
  panels_->place(close, QRect(8880, 7800, 1500, 495));
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panels_);

  // The last eight draws (the latest first), each in its panel and all in panel 0; then the means.
  const FittedLines lines = fittedLines(history_);
  // Entry 0 goes to panel 1 and entry 7 to panel 8; a longer list would run past the nine places
  // in each row of abr_. Each fit is plotted twice because the origin is part of the plot.
  for (size_t g = 0; g < lines.latest.size(); ++g) {
    const FittedDraw& f = lines.latest[g];
    const int panel = int(g) + 1;
    captions_[size_t(panel)]->setText(QStringLiteral("第%1期").arg(f.draw));
    showFit(f, panel);
    if (const auto plot = fitPlot(f, fitPanelOrigin(panel), false)) panels_->draw(*plot, kBlue, kRed);
    if (const auto plot = fitPlot(f, fitPanelOrigin(0), false)) panels_->draw(*plot, kBlue, kRed);
  }
  if (lines.means) {
    showFit(*lines.means, 0);
    if (const auto plot = fitPlot(*lines.means, fitPanelOrigin(0), true)) panels_->draw(*plot, kBlack, kBlack);
  }
  resize(panels_->sizeHint());
  centreOnParentWhenShown(this);
}

// `labels` is the panel whose labels are filled. A fit that is not straight leaves their texts as
// they are. The free fitLabel is qualified because the member of that name hides it.
void FrmNh::showFit(const FittedDraw& fitted, int labels) {
  if (!fitted.fit.straight) return;
  showValue(abr_[0][size_t(labels)], analysis::fitLabel(QStringLiteral("A"), fitted.fit.a));
  showValue(abr_[1][size_t(labels)], analysis::fitLabel(QStringLiteral("B"), fitted.fit.b));
  showValue(abr_[2][size_t(labels)], analysis::fitLabel(QStringLiteral("R"), fitted.fit.r));
}

// `box` counts from 1 and boxes_ from 0, so boxes_[box] is the box after the changed one. Only a
// change in the fourth box goes on to the lookup.
void FrmNh::digitChanged(int box) {
  if (box < 4) {
    boxes_[size_t(box)]->setFocus();
    return;
  }
  // A row number only when every box holds its digit.
  int draw = 0;
  // Builds the number from left to right: the digits 0, 1, 2, 3 give 0, 1, 12, 123. An empty box
  // ends the lookup.
  for (QLineEdit* b : boxes_) {
    if (b->text().size() != 1 || !b->text()[0].isDigit()) return;
    draw = draw * 10 + b->text()[0].digitValue();
  }
  const std::optional<FittedDraw> fitted = fitOfDraw(history_, draw);
  if (!fitted) return;
  const std::optional<FitPlot> plot = fitPlot(*fitted, fitPanelOrigin(9), true);
  if (!plot) return;
  showFit(*fitted, 0);
  panels_->draw(*plot, kBlue, kRed);
}

void FrmNh::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // ActivationChange also arrives when the window loses activation; only gaining it moves the
  // focus to the first box.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) boxes_[0]->setFocus();
}

void FrmNh::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  boxes_[0]->setFocus();
}

}  // namespace velmora::analysis
