#include "ui/shell/FrmYunshi.h"
#include "ui/selection/ShareLabel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QVersionNumber>

#include "app/AppTitle.h"
#include "app/AppSettings.h"
#include "domain/DateText.h"
#include "app/Prompter.h"
#include "ui/shell/WindowKeys.h"
#include "ui/widgets/CommandOption.h"
#include "ui/widgets/WindowPlacement.h"
#include "ui/widgets/PictureBox.h"
#include "app/shell/ShellTexts.h"

namespace velmora {

namespace {
// The curves stand out on the black boxes: full colours, drawn wide; the grid behind them is dim.
const QColor kBodyColour(255, 255, 0), kMindColour(255, 0, 0), kMoodColour(0, 255, 0), kFortuneColour(40, 120, 255);
constexpr double kCurveWidth = 2;
const QColor kGridColour(52, 52, 52), kMonthColour(120, 40, 120);

QLabel* legend(const QString& text, const QColor& color, QWidget* parent, const char* name) {
  auto* l = new QLabel(QStringLiteral("<span style='color:%1'>&#9472;&#9472;</span> %2").arg(color.name(), text), parent);
  l->setObjectName(name);
  return l;
}
}  // namespace

QDate FrmYunshi::parseDate(const QString& text) { return parseShortDate(text); }

FrmYunshi::FrmYunshi(Prompter& prompter, AppSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), prompter_(prompter), settings_(settings) {
  setObjectName("frmYunshi");
  setWindowTitle(QStringLiteral("Velmora彩票购买个人运势计算预测"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QHBoxLayout(this);

  // Curves on the left, stacked, with the date axis below.
  auto* curves = new QGridLayout;
  const struct {
    const char* label;
    QString text;
    QColor color;
  } rows[] = {{"Label6_3", QStringLiteral("体力曲线"), kBodyColour},
              {"Label6_2", QStringLiteral("智力曲线"), kMindColour},
              {"Label6_1", QStringLiteral("情绪曲线"), kMoodColour}};
  for (int i = 0; i < 3; ++i) {
    Picture1_[size_t(i)] = new PictureBox(this);
    Picture1_[size_t(i)]->setObjectName(QStringLiteral("Picture1_%1").arg(i));
    Picture1_[size_t(i)]->setAccessibleName(rows[i].text + QStringLiteral("图"));
    Picture1_[size_t(i)]->setScale(360, 100);
    Picture1_[size_t(i)]->setMinimumSize(360, 70);
    curves->addWidget(legend(rows[i].text, rows[i].color, this, rows[i].label), i, 0);
    curves->addWidget(Picture1_[size_t(i)], i, 1);
  }
  Picture2_ = new PictureBox(this);
  Picture2_->setObjectName("Picture2");
  Picture2_->setAccessibleName(QStringLiteral("运势曲线图"));
  Picture2_->setScale(360, 400);
  Picture2_->setMinimumSize(360, 140);
  auto* fortuneLegend = new QVBoxLayout;
  auto* top = new QLabel(QStringLiteral("400000"), this);
  top->setObjectName("Label10");
  auto* bottom = new QLabel(QStringLiteral("0"), this);
  bottom->setObjectName("Label11");
  fortuneLegend->addWidget(top);
  fortuneLegend->addWidget(legend(QStringLiteral("运势曲线"), kFortuneColour, this, "Label6_0"));
  fortuneLegend->addStretch(1);
  fortuneLegend->addWidget(bottom);
  curves->addLayout(fortuneLegend, 3, 0);
  curves->addWidget(Picture2_, 3, 1);
  curves->setRowStretch(3, 2);
  for (int r = 0; r < 3; ++r) curves->setRowStretch(r, 1);
  curves->setColumnStretch(1, 1);
  auto* axis = new QHBoxLayout;
  for (int i = 0; i <= 12; ++i) {
    // Thirteen dates side by side must not make the window wider than a laptop screen: a date
    // that its thirteenth of the axis cannot hold is written smaller, never cut.
    auto* date = new FitLabel(QString(), this);
    date->setObjectName(QStringLiteral("Label1_%1").arg(i));
    date->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = date->font();
    small.setPointSizeF(small.pointSizeF() * 0.75);
    date->setFont(small);
    dateAxis_[size_t(i)] = date;
    axis->addWidget(date, 1);
  }
  curves->addLayout(axis, 4, 1);
  outer->addLayout(curves, 3);

  // Inputs and results on the right.
  auto* side = new QVBoxLayout;
  auto addField = [&](const char* labelName, const QString& caption, const char* boxName, const QString& name,
                      QLineEdit*& box) {
    auto* l = new QLabel(caption, this);
    l->setObjectName(labelName);
    box = new QLineEdit(this);
    box->setObjectName(boxName);
    box->setAccessibleName(name);
    side->addWidget(l);
    side->addWidget(box);
    return l;
  };
  addField("Label2", QStringLiteral("您的生日是(yyyy-mm-dd):"), "Text1", QStringLiteral("生日"), Text1_);
  Label5_ = addField("Label5", QStringLiteral("今天的日期(yyyy-mm-dd):"), "Text4", QStringLiteral("日期"), Text4_);
  Label3_ = addField("Label3", QStringLiteral("您今天的运势指数为:"), "Text2", QStringLiteral("运势指数"), Text2_);
  Label4_ = addField("Label4", QStringLiteral("您今天的人气运势值:"), "Text3", QStringLiteral("人气运势值"), Text3_);
  Text1_->setText(QStringLiteral("1970-01-01"));
  Text3_->setText(QStringLiteral("很好"));
  Text1_->setEnabled(false);
  Text4_->setEnabled(false);
  Text2_->setReadOnly(true);
  Text3_->setReadOnly(true);
  Text1_->installEventFilter(this);
  Text4_->installEventFilter(this);

  auto* frame = new QGroupBox(QStringLiteral("请选择您购买彩票的心理类型"), this);
  frame->setObjectName("Frame1");
  auto* frameLayout = new QGridLayout(frame);
  const QString types[] = {QStringLiteral("冲动型"), QStringLiteral("理智型"), QStringLiteral("情绪型"),
                           QStringLiteral("普通型")};
  for (int i = 1; i <= 4; ++i) {
    // The type is chosen at the click, by whichever way it comes (an assistive tool's press or
    // toggle included).
    options_[size_t(i)] = choiceOption(QStringLiteral("Option%1").arg(i), types[i - 1], frame);
    frameLayout->addWidget(options_[size_t(i)], (i - 1) / 2, (i - 1) % 2);
    connect(options_[size_t(i)], &QRadioButton::clicked, this, [this, i] { chooseType(i); });
  }
  side->addWidget(frame);

  auto button = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    side->addWidget(b);
    return b;
  };
  auto* cmdBirth = button("Command1", QStringLiteral("输入生日(&B)"));
  auto* cmdDay = button("Command7", QStringLiteral("输入日期(&I)"));
  auto* cmdDraw = button("Command2", QStringLiteral("绘运势图(&D)"));
  auto* cmdAbout = button("Command6", QStringLiteral("使用说明(I)"));
  side->addStretch(1);
  outer->addLayout(side, 1);

  connect(cmdBirth, &QPushButton::clicked, this, [this] {
    Text1_->setEnabled(true);
    Text1_->clear();
    Text1_->setFocus();
  });
  connect(cmdDay, &QPushButton::clicked, this, [this] {
    Label5_->setText(QStringLiteral("输入当日日期(yy-mm-dd):"));
    Label3_->setText(QStringLiteral("您当天的人气指数为:"));
    Label4_->setText(QStringLiteral("您当天的人气运势值:"));
    Text2_->clear();
    Text3_->clear();
    Text4_->setEnabled(true);
    Text4_->clear();
    Text4_->setFocus();
  });
  connect(cmdDraw, &QPushButton::clicked, this, [this] { DrawYunshi(sngWeight_[0], sngWeight_[1], sngWeight_[2]); });
  connect(cmdAbout, &QPushButton::clicked, this, [this] {
    if (!splash_) splash_ = new FrmSplash1(this);
    splash_->show();
    splash_->raise();
    splash_->activateWindow();
  });

  // Load: the saved buyer type and birthday, today, the date axis, then the chosen type draws.
  const AppSettings::Fortune stored = settings_.fortune();
  intBuyerType_ = stored.buyerType;
  dtBirth_ = stored.birth;
  Text1_->setText(shortDateText(dtBirth_));
  const QDate today = QDate::currentDate();
  Text4_->setText(shortDateText(today));
  setDateAxis(today);
  drawGrid();
  if (intBuyerType_ >= 1 && intBuyerType_ <= 4) {
    options_[size_t(intBuyerType_)]->setChecked(true);
    chooseType(intBuyerType_);
  }
  // Its usual size, or less on a smaller screen, so that it opens whole over the main window.
  const QSize usual(900, 560);
  resize(screen() ? usual.boundedTo(screen()->availableGeometry().size() * 0.95) : usual);
  closeOnEscape(this);
  setHelpPage(this, QStringLiteral("fortune.html"));
  centreOnParentWhenShown(this);
}

void FrmYunshi::chooseType(int type) {
  intBuyerType_ = type;
  sngWeight_ = fortuneWeights(type);
  DrawYunshi(sngWeight_[0], sngWeight_[1], sngWeight_[2]);
}

void FrmYunshi::setDateAxis(const QDate& first) {
  for (int i = 0; i <= 12; ++i) dateAxis_[size_t(i)]->setText(shortDateText(first.addDays(30 * i)));
}

void FrmYunshi::drawGrid() {
  for (PictureBox* box : {Picture1_[0], Picture1_[1], Picture1_[2], Picture2_}) {
    box->clear();
    const double h = box == Picture2_ ? 400 : 100;
    for (int x = 1; x <= 359; x += 2) box->line(x, 0, x, h, kGridColour);
    for (int y = 0; y <= h; y += 4) box->line(0, y, 360, y, kGridColour);
    for (int x = 0; x <= 360; x += 30) box->line(x, 0, x, h, kMonthColour);
  }
}

void FrmYunshi::DrawYunshi(float w28, float w23, float w33) {
  const QDate day = parseDate(Text4_->text());
  const QDate birth = parseDate(Text1_->text());
  if (!day.isValid() || !birth.isValid()) {
    // Nothing of the last result stays on show: curves, index and its word all go together.
    drawGrid();
    if (day.isValid()) setDateAxis(day);
    Text2_->clear();
    Text3_->clear();
    say(prompter_, QStringLiteral("输入时间错误,请重新输入"), QStringLiteral("输入错误"));
    Text1_->clear();
    Text4_->clear();
    Text1_->setEnabled(true);
    Text4_->setEnabled(true);
    return;
  }
  dtBirth_ = birth;
  const qint64 days = birth.daysTo(day);
  if (days < 0) {
    // The last result stays whole (curves, their dates, index and word) until a valid day replaces it.
    say(prompter_, QStringLiteral("输入时间必须比您的生日大,请重新输入"), QStringLiteral("输入错误"));
    Text4_->clear();
    Text4_->setEnabled(true);
    Text4_->setFocus();
    return;
  }
  drawGrid();
  setDateAxis(day);
  curves_ = computeFortune(days, w28, w23, w33);
  Text2_->setText(QString::number(curves_.score));
  Text3_->setText(curves_.classWord);
  for (int x = 1; x < FortuneCurves::kDays; ++x) {
    Picture1_[0]->line(x - 1, cycleValue(curves_.phase23[size_t(x - 1)], 23), x, cycleValue(curves_.phase23[size_t(x)], 23),
                       kBodyColour, kCurveWidth);
    Picture1_[1]->line(x - 1, cycleValue(curves_.phase28[size_t(x - 1)], 28), x, cycleValue(curves_.phase28[size_t(x)], 28),
                       kMindColour, kCurveWidth);
    Picture1_[2]->line(x - 1, cycleValue(curves_.phase33[size_t(x - 1)], 33), x, cycleValue(curves_.phase33[size_t(x)], 33),
                       kMoodColour, kCurveWidth);
    Picture2_->line(x - 1, curves_.fortune[size_t(x - 1)], x, curves_.fortune[size_t(x)], kFortuneColour, kCurveWidth);
  }
}

bool FrmYunshi::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == Text1_ || watched == Text4_) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      findChild<QPushButton*>("Command2")->setFocus();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FrmYunshi::closeEvent(QCloseEvent* event) {
  settings_.setFortune({intBuyerType_, dtBirth_});
  QWidget::closeEvent(event);
}

FrmSplash1::FrmSplash1(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName("frmSplash1");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  auto* frame = new QGroupBox(this);
  frame->setObjectName("Frame1");
  frame->setAccessibleName(QStringLiteral("运势分析说明"));
  frame->installEventFilter(this);
  auto* layout = new QVBoxLayout(frame);
  const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion().isEmpty()
                                                          ? QStringLiteral(VELMORA_VERSION)
                                                          : QCoreApplication::applicationVersion());
  const std::pair<const char*, QString> labels[] = {
      {"lblProductName", QStringLiteral("Velmora.运势分析")},
      {"lblVersion", QStringLiteral("版本 %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion())},
      {"lblPlatform", QStringLiteral("平台:WinXP/2000/Win98/95/NT4.0")},
      {"lblWarning",
       QStringLiteral("人的体力、智力和情绪各有其周期（23天、28天、33天）。本工具按您购买彩票的心理类型给三条曲线加权，"
                      "得出当天及其后一年每天的运势指数，最高400000点，可用于任何彩票。\n") +
           QStringLiteral("使用方法:进入程序后点'输入生日'输入自己生日,然后选择自己购买彩票的心理类型即可,点'绘运势图'即可,"
                          "电脑会根据已设置的系统日期来绘出当天运势图,也可点'输入日期'来观看指定日期的运势情况."
                          "以后进入后只用点'绘运势图'即可,电脑会自动保存您上次的设置")},
      {"lblCompany", QStringLiteral("Velmora 开发组")},
      {"lblProductLine", appTitle() + QStringLiteral(" 附赠工具")}};
  for (const auto& [name, text] : labels) {
    auto* l = new QLabel(text, frame);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->installEventFilter(this);
    layout->addWidget(l);
  }
  outer->addWidget(frame);
  resize(420, 320);
  closeOnEscape(this);
  setHelpPage(this, QStringLiteral("fortune.html"));
  centreOnParentWhenShown(this);
}

bool FrmSplash1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && watched != this) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void FrmSplash1::keyPressEvent(QKeyEvent*) { close(); }

}  // namespace velmora
