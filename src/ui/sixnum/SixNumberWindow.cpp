/*
 * Builds the filter window for six-number groups: the list with its commands on the left, the
 * super filters and choices in the middle, the condition register on the right. Pressing a filter
 * runs it through the controller, and its button is marked only when the controller reports that
 * it ran. The amount to pay follows separately, from the document's own signals, so it stays right
 * whichever command changed the rows.
 */
#include "ui/sixnum/SixNumberWindow.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/filter/CombinationListModel.h"
#include "app/filter/FilterController.h"
#include "ui/filter/ConditionRegister.h"
#include "ui/filter/FilterButtons.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/ValueLabel.h"
#include "ui/widgets/WindowPlacement.h"

namespace velmora::filter {

namespace {

// The super filters of the six-number window, in the order of its frame (no template filter).
constexpr std::array<SuperFilter, 8> kSuperFilters = {
    SuperFilter::Restraint,      SuperFilter::Companion,      SuperFilter::KeepNumbers,
    SuperFilter::SameAsHistory3, SuperFilter::SameAsHistory4, SuperFilter::SameAsHistory5,
    SuperFilter::GroupedKeep,    SuperFilter::GroupedRestraint,
};

}  // namespace

// The optional table is moved on to the frame opener, so nothing of it is kept here; the template
// argument decides which window is built.
void openSixNumberWindow(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table, QWidget* parent) {
  openFilterFrame<SixNumberWindow>(ctx, mode, std::move(table), parent);
}

SixNumberWindow::SixNumberWindow(AppContext& ctx, const FilterMode& mode, FilterDocument* document, QWidget* parent)
    : FilterFrame(ctx, mode, document, QStringLiteral("sixnumber.html"), parent) {
  BusyCursor busy;
  // The title depends on the listing the settings hold for the current user, so it is looked up
  // for each window built.
  setWindowTitle(sixNumberTitle(mode_, ctx_.settings.sixNumberListing(ctx_.session.strUser())));
  // The amount depends on how many rows are left, which a filter step and a replacement of the
  // rows can both change, so both signals refresh it. With `this` as context, the connections end
  // with the window.
  connect(document, &FilterDocument::stepApplied, this, [this] { showAmount(QStringLiteral("元")); });
  connect(document, &FilterDocument::rowsReplaced, this, [this] { showAmount(QStringLiteral("元")); });

  // Built in reading order, which Tab follows: the list and its commands, the middle column, then
  // the conditions.
  QWidget* list = buildListArea();
  QWidget* middle = buildMiddleColumn();
  makeRegister();
  // The settings applied come from the register itself, so it has to exist by now; the layout
  // below needs it too.
  applySettings(register_->initialSettings());
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list, 1);
  layout->addWidget(middle, 0);
  layout->addWidget(register_, 0);
  resizeWithinWorkArea(this, QSize(1280, 800));

  // A mode that opens on its first page shows page 0; every other opening list shows the rows that
  // remain.
  if (mode_.openingList == OpeningList::FirstPage) model_->showPage(0);
  else model_->showRemaining();
  // The amount of the groups listed, as the window opens.
  showAmount(QStringLiteral("圆"));
  // Puts the keyboard in the list, so that it can be scrolled at once without tabbing to it.
  grid_->setFocus(Qt::OtherFocusReason);
}

QWidget* SixNumberWindow::buildListArea() {
  auto* area = new QWidget(this);
  makeGrid(area, QStringLiteral("六码组合列表"))->setModel(model_);

  auto* amountCaption = new QLabel(QStringLiteral("所需金额:"), area);
  amountCaption->setObjectName(QStringLiteral("Label5"));
  amount_ = valueLabel("Label6", QStringLiteral("所需金额"), area);
  QPushButton* pageCmd = makePageControls(area);
  auto* pageLabel = new QLabel(QStringLiteral("页"), area);
  pageLabel->setObjectName(QStringLiteral("Label2"));

  // The four whole-list commands differ in name, texts and the operation, which is passed as a
  // function address.
  auto* undoCmd = makeWholeListCommand("cmdRetn", QStringLiteral("过滤复位(&T)"), QStringLiteral("回收上次过滤被滤掉的组合"),
                                       &restoreUndoCopy, area);
  auto* resetCmd = makeWholeListCommand("Command1", QStringLiteral("全部复位(&S)"), QStringLiteral("回收所有被滤掉的组合"),
                                        &resetAll, area);
  auto* invertAllCmd = makeWholeListCommand("Command2", QStringLiteral("全部反选(&l)"), QStringLiteral("反选所有被滤掉的组合"),
                                            &invertAll, area);
  auto* invertLastCmd = makeWholeListCommand("Command3", QStringLiteral("上次反选(&R)"), QStringLiteral("反选上次被滤掉的组合"),
                                             &invertLast, area);
  QPushButton* restore = makeRestoreCommand(area);
  QPushButton* save = makeSaveCommand(area);
  QPushButton* printCmd = makePrintCommand(area);
  auto* closeCmd = commandButton("cmdQut", QStringLiteral("返回(&E)"), QStringLiteral("返回主页面"), area);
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
  // The running index fills rows of four: the sixth button, at = 5, lands in row 1, column 1. Tab
  // follows the order in which the buttons were created above, so a button moved here should be
  // moved there as well.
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
    // The filter and its button are captured by value, because both loop variables are gone by the
    // time the option is pressed. The button goes along so that the run can mark the very one
    // pressed.
    connect(b, &StepOption::run, this, [this, which, b] { runSuperFilter(which, b); });
    sl->addWidget(b);
  }
  // Kept in a member, unlike the options above, because runIntegrated takes no button and marks
  // this one itself.
  integrated_ = new StepOption(QStringLiteral("多(名称勾选)参数整合过滤"), super);
  integrated_->setObjectName(QStringLiteral("Option29"));
  connect(integrated_, &StepOption::run, this, &SixNumberWindow::runIntegrated);
  sl->addWidget(integrated_);

  QGroupBox* logic = makeLogicChoice(QStringLiteral("多参数整合过滤选择"), column);
  logic->setObjectName(QStringLiteral("Frame6"));
  QGroupBox* choice = makeKeepChoice(QStringLiteral("参数过滤选项设置"), column);

  auto* l = new QVBoxLayout(column);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(super);
  l->addWidget(logic);
  l->addWidget(choice);
  l->addStretch(1);
  return column;
}

// Writes the price of the groups left with the given unit after it. Without a document the count
// is 0 and the amount reads 0; 25 groups left give 25 * 12 = 300. The product is computed in 64
// bits, so a long list does not overflow it.
void SixNumberWindow::showAmount(const QString& unit) {
  // Every group left is six five-number bets: 12 yuan; a page shows part of them.
  const qint64 left = document_ ? document_->table().remainingCount() : 0;
  showValue(amount_, QString::number(left * 12) + unit);
}

void SixNumberWindow::runIntegrated() {
  // The keep choice is read afresh at every step, so a condition pressed after this run follows
  // what "保留"/"排除" shows.
  const FilterSettings settings = currentSettings();
  // One snapshot of the settings serves both the run and the marking below, so the marks match
  // what was ticked for this run: with only conditions 0 and 3 ticked, just buttons 0 and 3 are
  // marked. When nothing ran, all captions stay as they were.
  if (!controller_->runIntegrated(settings).ran) return;
  integrated_->markRun();
  // Every ticked condition ran as its own step: its caption turns blue as a press turns it.
  for (int k = 0; k < kSixConditionCount; ++k)
    if (settings.ticked[static_cast<size_t>(k)]) register_->conditionButton(k)->markRun();
}

// Needs no settings, unlike the integrated run: the filter's identity is all the controller gets.
// A run that did not take place leaves the button unmarked.
void SixNumberWindow::runSuperFilter(SuperFilter which, StepOption* button) {
  if (controller_->runSuperFilter(which).ran) button->markRun();
}

}  // namespace velmora::filter
