#include "ui/sixnum/SixNumberWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/filter/CombinationListModel.h"
#include "app/filter/FilterController.h"
#include "store/Paths.h"
#include "ui/filter/CloseAfterWrite.h"
#include "ui/filter/ConditionRegister.h"
#include "ui/filter/FilterButtons.h"
#include "ui/filter/ListCommands.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/shell/WindowKeys.h"
#include "ui/widgets/ValueLabel.h"
#include "ui/widgets/WindowPlacement.h"

namespace velmora::filter {

namespace {

const QString kTitle = QStringLiteral("组合过滤");

// The super filters of the six-number window, in the order of its frame (no template filter).
constexpr std::array<SuperFilter, 8> kSuperFilters = {
    SuperFilter::Restraint,      SuperFilter::Companion,      SuperFilter::KeepNumbers,
    SuperFilter::SameAsHistory3, SuperFilter::SameAsHistory4, SuperFilter::SameAsHistory5,
    SuperFilter::GroupedKeep,    SuperFilter::GroupedRestraint,
};

}  // namespace

void openSixNumberWindow(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table, QWidget* parent) {
  FilterDocument* document = openModeDocument(ctx, mode, std::move(table));
  if (!document) return;
  SixNumberWindow window(ctx, mode, document, parent);
  window.exec();
}

SixNumberWindow::SixNumberWindow(AppContext& ctx, const FilterMode& mode, FilterDocument* document, QWidget* parent)
    : QDialog(parent), ctx_(ctx), mode_(mode), document_(document) {
  BusyCursor busy;
  setObjectName(mode_.name);
  setHelpPage(this, QStringLiteral("sixnumber.html"));
  setWindowTitle(sixNumberTitle(mode_, ctx_.settings.sixNumberListing(ctx_.session.strUser())));
  setModal(true);
  controller_ = new FilterController(ctx_, mode_, document, this);
  model_ = new CombinationListModel(document, this);
  connect(document, &FilterDocument::stepApplied, this, [this] { showAmount(QStringLiteral("元")); });
  connect(document, &FilterDocument::rowsReplaced, this, [this] { showAmount(QStringLiteral("元")); });
  connect(document, &FilterDocument::writeFailed, controller_, &FilterController::writeFailed);

  // Built in reading order, which Tab follows: the list and its commands, the middle column, then
  // the conditions.
  QWidget* list = buildListArea();
  QWidget* middle = buildMiddleColumn();
  register_ = new ConditionRegister(mode_, this);
  connect(register_, &ConditionRegister::conditionRequested, this, &SixNumberWindow::runCondition);
  applySettings(register_->initialSettings());
  // The conditions scroll up and down on a short screen, never sideways: the upper bounds stay in
  // sight, and the list takes the width that is left.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("conditionScroll"));
  scroll->setAccessibleName(QStringLiteral("过滤条件"));
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setWidget(register_);
  scroll->setMinimumWidth(scroll->widget()->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
  scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list, 1);
  layout->addWidget(middle, 0);
  layout->addWidget(scroll, 0);
  resizeWithinWorkArea(this, QSize(1280, 800));

  if (mode_.openingList == OpeningList::FirstPage) model_->showPage(0);
  else model_->showRemaining();
  // The amount of the groups listed, as the window opens.
  showAmount(QStringLiteral("圆"));
  grid_->setFocus(Qt::OtherFocusReason);
}

SixNumberWindow::~SixNumberWindow() = default;

QWidget* SixNumberWindow::buildListArea() {
  auto* area = new QWidget(this);
  grid_ = new QTableView(area);
  setUpCombinationGrid(grid_, QStringLiteral("六码组合列表"));
  grid_->setModel(model_);

  auto* amountCaption = new QLabel(QStringLiteral("所需金额:"), area);
  amountCaption->setObjectName(QStringLiteral("Label5"));
  amount_ = valueLabel("Label6", QStringLiteral("所需金额"), area);
  page_ = pageBox(area);
  auto* pageLabel = new QLabel(QStringLiteral("页"), area);
  pageLabel->setObjectName(QStringLiteral("Label2"));
  auto* pageCmd = commandButton("Command111", QStringLiteral("翻页(&U)"), QString(), area);
  connect(pageCmd, &QPushButton::clicked, this, &SixNumberWindow::showPage);
  connect(page_, &QLineEdit::returnPressed, this, &SixNumberWindow::showPage);

  auto* undoCmd = commandButton("cmdRetn", QStringLiteral("过滤复位(&T)"), QStringLiteral("回收上次过滤被滤掉的组合"), area);
  auto* resetCmd = commandButton("Command1", QStringLiteral("全部复位(&S)"), QStringLiteral("回收所有被滤掉的组合"), area);
  auto* invertAllCmd = commandButton("Command2", QStringLiteral("全部反选(&l)"), QStringLiteral("反选所有被滤掉的组合"), area);
  auto* invertLastCmd = commandButton("Command3", QStringLiteral("上次反选(&R)"), QStringLiteral("反选上次被滤掉的组合"), area);
  auto* restore = commandButton("Command6", QStringLiteral("调用过滤设置(&C)"), QString(), area);
  auto* save = commandButton("Command7", QStringLiteral("保存过滤设置(&V)"), QString(), area);
  auto* printCmd = commandButton("CmdPrint", QStringLiteral("打印预览(&P)"), QStringLiteral("打印预览"), area);
  auto* closeCmd = commandButton("cmdQut", QStringLiteral("返回(&E)"), QStringLiteral("返回主页面"), area);
  connect(undoCmd, &QPushButton::clicked, this, [this] { controller_->runWholeList(&restoreUndoCopy); });
  connect(resetCmd, &QPushButton::clicked, this, [this] { controller_->runWholeList(&resetAll); });
  connect(invertAllCmd, &QPushButton::clicked, this, [this] { controller_->runWholeList(&invertAll); });
  connect(invertLastCmd, &QPushButton::clicked, this, [this] { controller_->runWholeList(&invertLast); });
  connect(save, &QPushButton::clicked, this, [this] { controller_->saveSetting(currentSettings()); });
  connect(restore, &QPushButton::clicked, this, &SixNumberWindow::restoreSetting);
  connect(printCmd, &QPushButton::clicked, this, &SixNumberWindow::printList);
  connect(closeCmd, &QPushButton::clicked, this, &QDialog::accept);

  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(amountCaption);
  pageRow->addWidget(amount_);
  pageRow->addStretch(1);
  pageRow->addWidget(page_);
  pageRow->addWidget(pageLabel);
  pageRow->addWidget(pageCmd);
  auto* commands = new QGridLayout;
  int at = 0;
  for (QPushButton* b : {undoCmd, resetCmd, invertAllCmd, invertLastCmd, restore, save, printCmd, closeCmd}) {
    commands->addWidget(b, at / 4, at % 4);
    ++at;
  }
  auto* l = new QVBoxLayout(area);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(grid_, 1);
  l->addLayout(pageRow);
  l->addLayout(commands);
  return area;
}

QWidget* SixNumberWindow::buildMiddleColumn() {
  auto* column = new QWidget(this);
  auto* super = new QGroupBox(QStringLiteral("超级过滤"), column);
  super->setObjectName(QStringLiteral("Frame3"));
  auto* sl = new QVBoxLayout(super);
  for (SuperFilter which : kSuperFilters) {
    const SuperFilterDef& def = superFilter(which);
    auto* b = new StepOption(def.caption, super);
    b->setObjectName(def.button);
    b->setToolTip(def.tip);
    connect(b, &StepOption::run, this, [this, which, b] { runSuperFilter(which, b); });
    sl->addWidget(b);
  }
  integrated_ = new StepOption(QStringLiteral("多(名称勾选)参数整合过滤"), super);
  integrated_->setObjectName(QStringLiteral("Option29"));
  connect(integrated_, &StepOption::run, this, &SixNumberWindow::runIntegrated);
  sl->addWidget(integrated_);

  andLogic_ = optionButton("Option37_0", QStringLiteral("逻辑和"), column);
  orLogic_ = optionButton("Option37_1", QStringLiteral("逻辑或"), column);
  keep_ = optionButton("Option1_0", QStringLiteral("保留"), column);
  exclude_ = optionButton("Option1_1", QStringLiteral("排除"), column);
  auto* logic = optionPair(QStringLiteral("多参数整合过滤选择"), andLogic_, orLogic_, column);
  logic->setObjectName(QStringLiteral("Frame6"));
  auto* choice = optionPair(QStringLiteral("参数过滤选项设置"), keep_, exclude_, column);
  // Checked once each pair has its own frame: under one parent the four buttons would be one
  // exclusive set, and checking 保留 would clear 逻辑和.
  andLogic_->setChecked(true);
  keep_->setChecked(true);

  auto* l = new QVBoxLayout(column);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(super);
  l->addWidget(logic);
  l->addWidget(choice);
  l->addStretch(1);
  return column;
}

FilterSettings SixNumberWindow::currentSettings() const {
  FilterSettings s;
  register_->read(s);
  s.keep = keep_ ? keep_->isChecked() : true;
  s.andLogic = andLogic_ ? andLogic_->isChecked() : true;
  return s;
}

void SixNumberWindow::applySettings(const FilterSettings& s) { register_->write(s); }

void SixNumberWindow::showAmount(const QString& unit) {
  // Every group left is six five-number bets: 12 yuan; a page shows part of them.
  const qint64 left = document_ ? document_->table().remainingCount() : 0;
  showValue(amount_, QString::number(left * 12) + unit);
}

void SixNumberWindow::runCondition(int k) {
  if (controller_->runCondition(k, currentSettings()).ran) register_->conditionButton(k)->markRun();
}

void SixNumberWindow::runIntegrated() {
  // The keep choice is read afresh at every step, so a condition pressed after this run follows
  // what "保留"/"排除" shows.
  const FilterSettings settings = currentSettings();
  if (!controller_->runIntegrated(settings).ran) return;
  integrated_->markRun();
  // Every ticked condition ran as its own step: its caption turns blue as a press turns it.
  for (int k = 0; k < kSixConditionCount; ++k)
    if (settings.ticked[static_cast<size_t>(k)]) register_->conditionButton(k)->markRun();
}

void SixNumberWindow::runSuperFilter(SuperFilter which, StepOption* button) {
  if (controller_->runSuperFilter(which).ran) button->markRun();
}

void SixNumberWindow::showPage() {
  if (!document_) return;
  const std::optional<int> block = askedPage(ctx_, *model_, page_, kTitle);
  if (!block) return;
  // The amount keeps counting every group left.
  model_->showPage(*block);
}

void SixNumberWindow::restoreSetting() {
  if (const std::optional<FilterSettings> s = pickStoredSettings(ctx_, *controller_, currentSettings(), this))
    applySettings(*s);
}

void SixNumberWindow::printList() { printListed(ctx_, this, *model_, printOutput_); }

void SixNumberWindow::done(int result) {
  // What is unwritten is written beside the window first; a write that fails asks; the window
  // stays when the player says so.
  if (closeAfterWrite(closing_, document_, ctx_.prompter(), [this] { return controller_->mayClose(); }))
    QDialog::done(result);
}

}  // namespace velmora::filter
