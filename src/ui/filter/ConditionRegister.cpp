#include "ui/filter/ConditionRegister.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "engine/filter/FilterModes.h"
#include "ui/filter/FilterButtons.h"
#include "ui/widgets/ChoiceList.h"
#include "ui/widgets/FocusInSight.h"
#include "ui/widgets/WholeBoxButtons.h"
#include "ui/widgets/WheelScroll.h"

namespace velmora::filter {

namespace {

constexpr int kRowSpacing = 2;

// The period list "所有参数检索" is `Combo1`(20); the conditions' own lists take the other slots.
constexpr int kAllPeriodSlot = 20;

// The conditions with a row of their own, top to bottom (自定区间 has its row below the frames).
std::vector<int> rowConditions() {
  std::vector<int> out;
  for (const ConditionDef& d : conditions())
    if (d.shape != ConditionShape::CustomInterval) out.push_back(d.index);
  return out;
}

QLineEdit* box(const QString& name, const QString& accessible, QWidget* parent, int width) {
  auto* b = new QLineEdit(parent);
  b->setObjectName(name);
  b->setAccessibleName(accessible);
  b->setFixedWidth(width);
  return b;
}

QHBoxLayout* rowLayout(QWidget* row) {
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(3);
  return l;
}

// A row of the frames of boxes: two boxes with a label between them.
QHBoxLayout* boxPairRow(QWidget* row, int height, QLineEdit* first, const QString& between, QLineEdit* second) {
  row->setFixedHeight(height);
  QHBoxLayout* l = rowLayout(row);
  l->addWidget(first);
  l->addWidget(new QLabel(between, row));
  l->addWidget(second);
  return l;
}

// A table whose conditions search the history gets the whole register; one without, the bounds.
bool searchesHistory(const ConditionSet& set) {
  for (int k = 0; k < set.count; ++k)
    if (set.at(k).searchable()) return true;
  return false;
}

}  // namespace

// The size every period list of a register shows, worked out once for the font and style it was
// worked out in.
struct PeriodListSize {
  QFont font;
  const QStyle* style = nullptr;
  QSize hint, minimum;
};

namespace {

// A period list. The register's lists offer the same periods (one model) in the same font and
// style, so they share one size, worked out by the first to be asked: a list measures every
// period's text for it, which for all 27 lists took a quarter of the window's opening.
class PeriodList : public ChoiceList {
 public:
  PeriodList(std::shared_ptr<PeriodListSize> size, QWidget* parent) : ChoiceList(parent), size_(std::move(size)) {}
  QSize sizeHint() const override { return shared().hint; }
  QSize minimumSizeHint() const override { return shared().minimum; }

 private:
  const PeriodListSize& shared() const {
    PeriodListSize& s = *size_;
    if (s.style != style() || s.font != font()) s = {font(), style(), ChoiceList::sizeHint(), ChoiceList::minimumSizeHint()};
    return s;
  }
  std::shared_ptr<PeriodListSize> size_;
};

// `periods`: the periods offered, with the draws of each as its item data; `size`: the lists' size.
QComboBox* periodList(int slot, const QString& accessible, QAbstractItemModel* periods,
                      const std::shared_ptr<PeriodListSize>& size, QWidget* parent) {
  auto* c = new PeriodList(size, parent);
  c->setObjectName(QStringLiteral("Combo1_%1").arg(slot));
  c->setAccessibleName(accessible);
  c->setToolTip(QStringLiteral("选择检索期数范围来检索历史号码参数最值或均值差幅自动设置过滤条件"));
  c->setModel(periods);
  c->setPlaceholderText(QStringLiteral("所有期"));
  c->setCurrentIndex(-1);
  return c;
}

// One box's boxes in the order of the search's SearchBoxes entry.
std::array<QString, 4> texts(const std::array<QLineEdit*, 4>& b) {
  return {b[0]->text(), b[1]->text(), b[2]->text(), b[3]->text()};
}

}  // namespace

namespace {

// A condition's step button and its integrated tick show the same caption; a screen reader tells
// them apart by what they do.
void nameApart(QAbstractButton* step, QAbstractButton* tick, const QString& caption) {
  step->setAccessibleName(caption + QStringLiteral(" 过滤"));
  tick->setAccessibleName(caption + QStringLiteral(" 整合"));
}

// The name of a condition's lower (0) or upper (1) bound box, alike in both filter windows.
QString boundName(const ConditionDef& d, int end) {
  return d.caption + (end == 0 ? QStringLiteral("下限") : QStringLiteral("上限"));
}

}  // namespace

ConditionRegister::ConditionRegister(const FilterMode& mode, QWidget* parent)
    : QWidget(parent), set_(conditionSetFor(mode.width())) {
  setObjectName(QStringLiteral("conditionRegister"));
  // As wide as the conditions need; the list beside takes the rest.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!searchesHistory(set_)) {
    layout->addWidget(scrolled(buildBoundsFrame(mode)));
    return;
  }
  // Every period list offers the same periods from one model, and so shows one size.
  periods_ = new QStandardItemModel(this);
  periodSize_ = std::make_shared<PeriodListSize>();
  for (const auto& [text, draws] : periodChoices()) {
    auto* item = new QStandardItem(text);
    item->setData(draws, Qt::UserRole);
    periods_->appendRow(item);
  }
  // Only the rows scroll: the integrated filter's command and the choices it reads stand below
  // them, in sight however short the screen. Built top to bottom, the order Tab follows.
  layout->addWidget(scrolled(buildRows()), 1);
  layout->addWidget(buildPositionsRow());
  layout->addWidget(buildCustomRow());
  layout->addWidget(buildToleranceRow());
  buildQueryModeFrame();
  layout->addWidget(queryFrame_);
  showValueLists(false);
  // The lists below the rows (the spread, "所有参数检索") change bounds too.
  wheelTurnsOnlyChosenControls(this);
}

QScrollArea* ConditionRegister::scrolled(QWidget* rows) {
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("conditionScroll"));
  scroll->setAccessibleName(QStringLiteral("过滤条件"));
  scroll->setFocusPolicy(Qt::NoFocus);  // its controls take the focus, the area itself does not
  scroll->setFrameShape(QFrame::NoFrame);
  // Up and down on a short screen, never sideways, so that the upper bounds stay in sight.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setWidget(rows);
  scroll->setMinimumWidth(rows->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
  wheelTurnsOnlyChosenControls(scroll);
  keepFocusInSight(scroll);
  return scroll;
}

ConditionRegister::~ConditionRegister() {
  // The tolerance boxes' focus handlers read this register; a focused box loses the focus only as
  // it goes, after this register, so the handlers go first.
  for (QObject* hook : toleranceFocusHooks_) delete hook;
}

StepOption* ConditionRegister::rowButton(const ConditionDef& d, QWidget* parent) {
  auto* button = new StepOption(d.caption, parent);
  button->setObjectName(d.button);
  const int k = d.index;
  connect(button, &StepOption::run, this, [this, k] { emit conditionRequested(k); });
  buttons_[static_cast<size_t>(k)] = button;
  return button;
}

QCheckBox* ConditionRegister::rowTick(const ConditionDef& d, const QString& caption, QWidget* parent) {
  auto* tick = new TickBox(caption, parent);
  tick->setObjectName(QStringLiteral("Check1_%1").arg(d.index));
  nameApart(buttons_[static_cast<size_t>(d.index)], tick, d.caption);
  connect(tick, &QCheckBox::toggled, this, &ConditionRegister::tickChanged);
  ticks_[static_cast<size_t>(d.index)] = tick;
  return tick;
}

QWidget* ConditionRegister::buildBoundsFrame(const FilterMode& mode) {
  // The frame's long caption wraps above the conditions instead of widening the frame.
  const QString caption = QStringLiteral("参数过滤选择（选择某项参数过后该参数在列表右边范围值之外的组合将被过滤）");
  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("Frame2"));
  frame->setAccessibleName(caption);
  auto* heading = new QLabel(caption, frame);
  heading->setWordWrap(true);
  auto* outer = new QVBoxLayout(frame);
  outer->addWidget(heading);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  grid->setVerticalSpacing(kRowSpacing);
  for (int k = 0; k < set_.count; ++k) {
    const ConditionDef& d = set_.at(k);
    StepOption* step = rowButton(d, frame);
    QCheckBox* tick = rowTick(d, conditionTickCaption(mode, k), frame);
    auto& b = boxes_[static_cast<size_t>(k)];
    for (int i = 0; i < 2; ++i) {
      auto* e = new QLineEdit(frame);
      e->setObjectName(QStringLiteral("%1_%2").arg(d.boxes).arg(i));
      e->setAccessibleName(boundName(d, i));
      e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 8);
      if (d.keyFilter) filterKeys(e, rangeBoxAcceptsKey);
      b[static_cast<size_t>(i)] = e;
    }
    grid->addWidget(step, k, 0);
    grid->addWidget(tick, k, 1);
    grid->addWidget(b[0], k, 2);
    grid->addWidget(new QLabel(QStringLiteral("到"), frame), k, 3);
    grid->addWidget(b[1], k, 4);
  }
  return frame;
}

FilterSettings ConditionRegister::initialSettings() const {
  FilterSettings s = FilterSettings::initial();
  for (int k = 0; k < set_.count; ++k) {
    const ConditionDef& d = set_.at(k);
    s.boxes[static_cast<size_t>(k)] = {QStringLiteral("0"), d.initialHigh, d.initialCount, d.initialList};
  }
  return s;
}

QWidget* ConditionRegister::buildRows() {
  auto* area = new QWidget(this);
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(kRowSpacing);
  grid->setHorizontalSpacing(6);
  const int rowHeight = std::max(QLineEdit().sizeHint().height(), QComboBox().sizeHint().height());
  const int narrow = QLineEdit().fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 10;
  const int wide = narrow * 4;

  grid->addWidget(new QLabel(QStringLiteral("参数过滤选择"), area), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("整合过滤选择"), area), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("参数检索"), area), 0, 3);

  // The two frames of boxes lie in one place; the value-list frame covers the bounds frame.
  auto* boxArea = new QWidget(area);
  auto* stack = new QGridLayout(boxArea);
  stack->setContentsMargins(0, 0, 0, 0);
  frame9_ = new QFrame(boxArea);
  frame9_->setObjectName(QStringLiteral("Frame9"));
  frame10_ = new QFrame(boxArea);
  frame10_->setObjectName(QStringLiteral("Frame10"));
  frame10_->setAutoFillBackground(true);
  auto* bounds = new QVBoxLayout(frame9_);
  auto* lists = new QVBoxLayout(frame10_);
  for (QVBoxLayout* l : {bounds, lists}) {
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(kRowSpacing);
  }
  stack->addWidget(frame9_, 0, 0);
  stack->addWidget(frame10_, 0, 0);
  frame10_->raise();

  const std::vector<int> order = rowConditions();
  int row = 1;
  for (int k : order) {
    const ConditionDef& d = condition(k);
    StepOption* button = rowButton(d, area);
    button->setFixedHeight(rowHeight);
    QCheckBox* tick = rowTick(d, d.caption, area);
    tick->setFixedHeight(rowHeight);
    grid->addWidget(button, row, 0);
    grid->addWidget(tick, row, 1);

    auto& b = boxes_[static_cast<size_t>(k)];
    auto* boundRow = new QWidget(frame9_);
    b[0] = box(QStringLiteral("%1_0").arg(d.boxes), boundName(d, 0), boundRow, narrow);
    b[1] = box(QStringLiteral("%1_1").arg(d.boxes), boundName(d, 1), boundRow, narrow);
    QHBoxLayout* br = boxPairRow(boundRow, rowHeight, b[0], QStringLiteral("到"), b[1]);
    if (d.shape == ConditionShape::Position) {
      for (int i = 0; i < 2; ++i) {
        const int slot = 2 * (d.position - 1) + i;
        auto* parity = new TickBox(i == 0 ? QStringLiteral("奇") : QStringLiteral("偶"), boundRow);
        parity->setObjectName(QStringLiteral("Check2_%1").arg(4 + slot));
        parity->setAccessibleName(QStringLiteral("%1位%2").arg(d.position).arg(i == 0 ? "奇" : "偶"));
        parity_[static_cast<size_t>(slot)] = parity;
        br->addWidget(parity);
      }
    }
    br->addStretch(1);
    bounds->addWidget(boundRow);

    auto* listRow = new QWidget(frame10_);
    b[2] = box(QStringLiteral("%1_2").arg(d.boxes), d.caption + QStringLiteral("个数"), listRow, narrow);
    b[3] = box(QStringLiteral("%1_3").arg(d.boxes), d.caption + QStringLiteral("参数列表"), listRow, wide);
    boxPairRow(listRow, rowHeight, b[2], QStringLiteral("个"), b[3])->setStretchFactor(b[3], 1);
    lists->addWidget(listRow);

    if (d.keyFilter) {
      for (QLineEdit* e : {b[0], b[1], b[3]}) filterKeys(e, rangeBoxAcceptsKey);
      filterKeys(b[2], conditionBoxAcceptsKey);  // a count is never below 0
    }

    auto* period = periodList(d.searchSlot, d.caption + QStringLiteral("检索期数"), periods_, periodSize_, area);
    period->setFixedHeight(rowHeight);
    connect(period, &QComboBox::activated, this,
            [this, period, k](int item) { emit periodChosen(k, period->itemData(item).toInt()); });
    grid->addWidget(period, row, 3);
    ++row;
  }
  grid->addWidget(boxArea, 1, 2, static_cast<int>(order.size()), 1, Qt::AlignTop);

  grid->setColumnStretch(2, 1);
  return area;
}

QWidget* ConditionRegister::buildPositionsRow() {
  auto* positions = new QWidget(this);
  auto* pl = rowLayout(positions);
  for (int p = 1; p <= 5; ++p) {
    auto* tick = new TickBox(QStringLiteral("%1位").arg(p), positions);
    tick->setObjectName(QStringLiteral("ChkBt_%1").arg(p));
    tick->setToolTip(QStringLiteral("彩色参数是否按照所选位计算过滤"));
    positions_[static_cast<size_t>(p - 1)] = tick;
    pl->addWidget(tick);
  }
  pl->addStretch(1);
  return positions;
}

QWidget* ConditionRegister::buildCustomRow() {
  const ConditionDef& d = customIntervalCondition();
  const int k = d.index;
  auto* row = new QWidget(this);
  auto* l = rowLayout(row);
  StepOption* button = rowButton(d, row);
  QCheckBox* tick = rowTick(d, d.caption, row);

  const int narrow = QLineEdit().fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 10;
  auto& b = boxes_[static_cast<size_t>(k)];
  // Made in reading order, which Tab follows: the interval's ends (or the given numbers), then the
  // counts. The given numbers of 指定号码 take the ends' place in value-list mode.
  intervalEnds_ = new QWidget(row);
  auto* el = rowLayout(intervalEnds_);
  b[3] = box(QStringLiteral("Text66_3"), QStringLiteral("区间起点"), intervalEnds_, narrow);
  b[2] = box(QStringLiteral("Text66_2"), QStringLiteral("区间终点"), intervalEnds_, narrow);
  el->addWidget(b[3]);
  el->addWidget(new QLabel(QStringLiteral("至"), intervalEnds_));
  el->addWidget(b[2]);
  givenNumbers_ = new QLineEdit(row);
  givenNumbers_->setObjectName(QStringLiteral("TxtZdqj"));
  givenNumbers_->setAccessibleName(QStringLiteral("指定号码"));
  b[0] = box(QStringLiteral("Text66_0"), QStringLiteral("区间个数下限"), row, narrow);
  b[1] = box(QStringLiteral("Text66_1"), QStringLiteral("区间个数上限"), row, narrow);

  l->addWidget(button);
  l->addWidget(tick);
  l->addWidget(intervalEnds_);
  l->addWidget(givenNumbers_, 1);
  l->addWidget(new QLabel(QStringLiteral("区间个数："), row));
  l->addWidget(b[0]);
  l->addWidget(new QLabel(QStringLiteral("到"), row));
  l->addWidget(b[1]);
  l->addWidget(new QLabel(QStringLiteral("个"), row));
  l->addStretch(1);
  return row;
}

QWidget* ConditionRegister::buildToleranceRow() {
  auto* row = new QWidget(this);
  auto* l = rowLayout(row);
  integrated_ = new StepOption(QStringLiteral("多选(勾选)参数整合过滤"), row);
  integrated_->setObjectName(QStringLiteral("Option29"));
  integrated_->setRecordable(true);
  connect(integrated_, &StepOption::run, this, &ConditionRegister::integratedRequested);
  connect(integrated_, &StepOption::recordRequested, this, &ConditionRegister::integratedRecordRequested);
  toleranceOn_ = new TickBox(QStringLiteral("整合过滤容错比"), row);
  toleranceOn_->setObjectName(QStringLiteral("Check3"));
  const int narrow = QLineEdit().fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 10;
  tolerancePercent_ = box(QStringLiteral("TxtRc_1"), QStringLiteral("容错百分比"), row, narrow);
  toleranceCount_ = box(QStringLiteral("TxtRc_0"), QStringLiteral("容错个数"), row, narrow);
  for (QLineEdit* e : {tolerancePercent_, toleranceCount_}) filterKeys(e, conditionBoxAcceptsKey);
  toleranceFocusHooks_[0] = onFocusOut(tolerancePercent_, [this] {
    if (auto n = toleranceCountFromPercent(tolerancePercent_->text(), tickedCount_))
      toleranceCount_->setText(QString::number(*n));
  });
  toleranceFocusHooks_[1] = onFocusOut(toleranceCount_, [this] {
    if (auto p = tolerancePercentFromCount(toleranceCount_->text(), tickedCount_))
      tolerancePercent_->setText(QString::number(*p));
  });
  l->addWidget(integrated_);
  l->addWidget(toleranceOn_);
  l->addWidget(tolerancePercent_);
  l->addWidget(new QLabel(QStringLiteral("% 共计"), row));
  l->addWidget(toleranceCount_);
  l->addWidget(new QLabel(QStringLiteral("个"), row));
  l->addStretch(1);
  return row;
}

void ConditionRegister::buildQueryModeFrame() {
  queryFrame_ = new QGroupBox(QStringLiteral("参数检索设置方式"), this);
  queryFrame_->setObjectName(QStringLiteral("Frame1"));
  averageMode_ = new OptionButton(QStringLiteral("均值差幅查询"), queryFrame_);
  averageMode_->setObjectName(QStringLiteral("Option21"));
  topMode_ = new OptionButton(QStringLiteral("最值查询（出现概率最大的若干个参数）"), queryFrame_);
  topMode_->setObjectName(QStringLiteral("Option36"));
  rangeMode_ = new OptionButton(QStringLiteral("范围查询"), queryFrame_);
  rangeMode_->setObjectName(QStringLiteral("Option22"));
  rangeMode_->setChecked(true);
  // Heard by its name, not by the percentage it shows.
  spread_ = new ChoiceList(queryFrame_);
  spread_->setObjectName(QStringLiteral("Combo2"));
  spread_->setAccessibleName(QStringLiteral("均值差幅百分比"));
  spread_->setEditable(true);
  // Its editor would otherwise be read out by the value it holds.
  spread_->lineEdit()->setAccessibleName(spread_->accessibleName());
  spread_->addItems(spreadChoices());
  spread_->setCurrentText(QStringLiteral("100"));
  spread_->setEnabled(false);  // offered once the average query is chosen
  auto* all = periodList(kAllPeriodSlot, QStringLiteral("所有参数检索期数"), periods_, periodSize_, queryFrame_);
  connect(all, &QComboBox::activated, this,
          [this, all](int item) { emit periodChosen(kAllConditions, all->itemData(item).toInt()); });
  auto* allLabel = new QLabel(QStringLiteral("所有参数检索"), queryFrame_);
  allLabel->setObjectName(QStringLiteral("Label14"));
  allLabel->setBuddy(all);

  auto* l = new QGridLayout(queryFrame_);
  l->addWidget(averageMode_, 0, 0);
  l->addWidget(spread_, 0, 1);
  l->addWidget(topMode_, 1, 0, 1, 2);
  l->addWidget(rangeMode_, 2, 0, 1, 2);
  l->addWidget(allLabel, 3, 0);
  l->addWidget(all, 3, 1);

  connect(topMode_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) showValueLists(true);
  });
  connect(rangeMode_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) showValueLists(false);
  });
  connect(averageMode_, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    spread_->setEnabled(true);
    showValueLists(false);
  });
}

void ConditionRegister::showValueLists(bool on) {
  frame10_->setVisible(on);
  givenNumbers_->setVisible(on);
  intervalEnds_->setVisible(!on);
  const ConditionDef& d = customIntervalCondition();
  buttons_[static_cast<size_t>(d.index)]->setText(d.captionFor(on));
  ticks_[static_cast<size_t>(d.index)]->setText(d.captionFor(on));
}

void ConditionRegister::tickChanged() {
  tickedCount_ = 0;
  for (QCheckBox* t : ticks_) tickedCount_ += t && t->isChecked() ? 1 : 0;
  if (!tolerancePercent_) return;
  if (auto n = toleranceCountOnTick(tickedCount_, tolerancePercent_->text())) toleranceCount_->setText(QString::number(*n));
}

void ConditionRegister::read(FilterSettings& s) const {
  for (int k = 0; k < set_.count; ++k) {
    const auto& b = boxes_[static_cast<size_t>(k)];
    for (int i = 0; i < 4; ++i)
      if (b[static_cast<size_t>(i)]) s.boxes[static_cast<size_t>(k)][static_cast<size_t>(i)] = b[static_cast<size_t>(i)]->text();
    s.ticked[static_cast<size_t>(k)] = ticks_[static_cast<size_t>(k)]->isChecked();
  }
  if (!searches()) return;
  s.givenNumbers = givenNumbers_->text();
  for (size_t p = 0; p < positions_.size(); ++p) s.positions[p] = positions_[p]->isChecked();
  for (size_t i = 0; i < parity_.size(); ++i) s.parity[i] = parity_[i]->isChecked();
  s.queryMode = topMode_->isChecked() ? QueryMode::TopValues : averageMode_->isChecked() ? QueryMode::Average : QueryMode::Range;
  s.spreadPercent = spread_->currentText();
  s.toleranceOn = toleranceOn_->isChecked();
  s.tolerancePercent = tolerancePercent_->text();
  s.toleranceCount = toleranceCount_->text();
}

void ConditionRegister::write(const FilterSettings& s) {
  for (int k = 0; k < set_.count; ++k) {
    auto& b = boxes_[static_cast<size_t>(k)];
    for (int i = 0; i < 4; ++i)
      if (b[static_cast<size_t>(i)]) b[static_cast<size_t>(i)]->setText(s.boxes[static_cast<size_t>(k)][static_cast<size_t>(i)]);
    ticks_[static_cast<size_t>(k)]->setChecked(s.ticked[static_cast<size_t>(k)]);
  }
  if (!searches()) return;
  givenNumbers_->setText(s.givenNumbers);
  for (size_t p = 0; p < positions_.size(); ++p) positions_[p]->setChecked(s.positions[p]);
  for (size_t i = 0; i < parity_.size(); ++i) parity_[i]->setChecked(s.parity[i]);
  QRadioButton* mode = s.queryMode == QueryMode::TopValues ? topMode_
                       : s.queryMode == QueryMode::Average ? averageMode_
                                                            : rangeMode_;
  mode->setChecked(true);
  spread_->setCurrentText(s.spreadPercent);
  toleranceOn_->setChecked(s.toleranceOn);
  // After the ticks, whose change recounts the count: a restored count stays as it was stored.
  tolerancePercent_->setText(s.tolerancePercent);
  toleranceCount_->setText(s.toleranceCount);
}

velmora::SearchBoxes ConditionRegister::searchBoxes() const {
  velmora::SearchBoxes out;
  for (size_t k = 0; k < out.size(); ++k) {
    const auto t = texts(boxes_[k]);
    out[k] = {t[0], t[1], t[2], t[3]};
  }
  return out;
}

void ConditionRegister::putSearchBoxes(const velmora::SearchBoxes& in) {
  for (size_t k = 0; k < in.size(); ++k) {
    const velmora::ConditionBoxes& src = in[k];
    auto& b = boxes_[k];
    for (auto [edit, text] : {std::pair{b[0], &src.low}, std::pair{b[1], &src.high}, std::pair{b[2], &src.count},
                              std::pair{b[3], &src.list}})
      if (edit->text() != *text) edit->setText(*text);
  }
}

void ConditionRegister::fillFromHistory(const FigHistory& history) {
  if (!searches()) return;
  velmora::SearchBoxes b = searchBoxes();
  fillBoxesOnOpen(history, b);
  putSearchBoxes(b);
}

void ConditionRegister::searchHistory(const FigHistory& history, int condition, int draws) {
  if (!searches()) return;
  velmora::SearchBoxes b = searchBoxes();
  SearchSettings settings;
  settings.mode = topMode_->isChecked() ? SearchMode::ValueList : averageMode_->isChecked() ? SearchMode::Average : SearchMode::Range;
  settings.percentText = spread_->currentText();
  if (condition == kAllConditions) paramSearchAll(history, draws, settings, b);
  else paramSearch(history, condition, draws, settings, b);
  putSearchBoxes(b);
}

void ConditionRegister::markRun(StepOption* button) {
  for (StepOption* b : buttons_)
    if (b) b->setChecked(b == button);
  if (integrated_) integrated_->setChecked(integrated_ == button);
  button->markRun();
}

}  // namespace velmora::filter
