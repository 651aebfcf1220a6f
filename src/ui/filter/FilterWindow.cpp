#include "ui/filter/FilterWindow.h"

#include <QCursor>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/AppContext.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/CommandOption.h"
#include "ui/widgets/FocusInSight.h"
#include "ui/widgets/WheelScroll.h"
#include "ui/widgets/WindowPlacement.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "app/Session.h"
#include "app/filter/CombinationListModel.h"
#include "ui/filter/ConditionRegister.h"
#include "ui/filter/FilterButtons.h"
#include "engine/filter/SavedSettings.h"
#include "engine/filter/StoredTable.h"
#include "ui/filter/SuperFilterPanel.h"
#include "app/workspace/FilterDocument.h"
#include "app/filter/FilterController.h"
#include "app/workspace/Workspace.h"
#include "ui/shell/WindowKeys.h"

namespace velmora::filter {

namespace {

const QString kTitle = QStringLiteral("组合过滤");
constexpr int kCommandColumns = 4;

// Shows a row removed by a click as removed: its first cell on grey, as the list showed it, and
// its numbers (and the rest of its text) in the same grey, so that it no longer reads as the
// focused cell does.
class RemovedCellShade : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    const int shaded = index.column() == 0 ? Qt::BackgroundRole : Qt::ForegroundRole;
    if (role == shaded && index.siblingAtColumn(0).data(CombinationListModel::RemovedByHandRole).toBool())
      return QBrush(QColor(178, 178, 178));
    return QIdentityProxyModel::data(index, role);
  }
};

// Paints a removed row's grey first cell also while the row is selected (the current row), where
// the selection's highlight would hide it.
class RemovedCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if ((option.state & QStyle::State_Selected) && index.data(CombinationListModel::RemovedByHandRole).toBool()) {
      QStyleOptionViewItem unselected(option);
      unselected.state &= ~QStyle::State_Selected;
      QStyledItemDelegate::paint(painter, unselected, index);
      return;
    }
    QStyledItemDelegate::paint(painter, option, index);
  }
};

void paintFace(QPushButton* b, const QColor& face) {
  b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; }").arg(face.name()));
}

}  // namespace

void openFilterWindow(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table, QWidget* parent) {
  openFilterFrame<FilterWindow>(ctx, mode, std::move(table), parent);
}

FilterWindow::FilterWindow(AppContext& ctx, const FilterMode& mode, FilterDocument* document, QWidget* parent)
    : FilterFrame(ctx, mode, document, QStringLiteral("filter.html"), parent) {
  BusyCursor busy;
  connect(document, &FilterDocument::stepApplied, this, &FilterWindow::stepApplied);
  connect(document, &FilterDocument::rowsReplaced, this, &FilterWindow::showCaption);
  connect(document, &FilterDocument::rowToggled, this, &FilterWindow::showCaption);
  buildWindow();
  auto* panel = new SuperFilterPanel(*controller_, [this] { return currentSettings(); });
  connect(panel, &SuperFilterPanel::settingsBrowsed, this, &FilterWindow::applySettings);
  connect(this, &FilterWindow::templateStepRecorded, panel, &SuperFilterPanel::templateStepsChanged);
  setSuperFilterPanel(panel);
  applySettings(register_->initialSettings());
  showOpeningList();
  register_->fillFromHistory(ctx_.session.fig());
}

void FilterWindow::buildWindow() {
  // Built in reading order, which Tab follows: the list and its commands, the filter commands
  // under them, then the conditions.
  QWidget* listArea = buildListArea();
  // The filter commands stand under the list, sharing its width, so that on a laptop's screen the
  // list is as wide as the conditions leave; on a short screen they scroll, framed, up and down.
  auto* middle = middle_ = new QScrollArea(this);
  middle->setObjectName(QStringLiteral("middleScroll"));
  middle->setAccessibleName(QStringLiteral("过滤命令"));
  middle->setFocusPolicy(Qt::NoFocus);
  middle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  middle->setWidgetResizable(true);
  middle->setWidget(buildLeftColumn());
  wheelTurnsOnlyChosenControls(middle);
  keepFocusInSight(middle);
  makeRegister();
  connect(register_, &ConditionRegister::integratedRequested, this, &FilterWindow::runIntegrated);
  connect(register_, &ConditionRegister::integratedRecordRequested, this,
          [this] { recordStep(TemplateStepKind::Integrated); });
  connect(register_, &ConditionRegister::periodChosen, this, [this](int index, int draws) {
    BusyCursor busy;
    register_->searchHistory(ctx_.session.fig(), index, draws);
  });

  auto* left = new QVBoxLayout;
  left->addWidget(listArea, 3);
  left->addWidget(middle, 2);
  auto* layout = new QHBoxLayout(this);
  // The list and the filter commands take the room the conditions do not need (the reasons of the
  // all-rows view are long).
  layout->addLayout(left, 1);
  layout->addWidget(register_, 0);
  fitMiddleColumn();
  // The window opens on the list, so that a stray key changes no setting.
  grid_->setFocus(Qt::OtherFocusReason);
  // As large as the conditions need, within the screen's work area, title bar and frame included.
  resizeWithinWorkArea(this, QSize(1720, 900));
}

QWidget* FilterWindow::buildListArea() {
  auto* area = new QWidget(this);
  makeGrid(area, QStringLiteral("组合列表"));
  auto* shade = new RemovedCellShade(this);
  shade->setSourceModel(model_);
  grid_->setModel(shade);
  grid_->setItemDelegate(new RemovedCellDelegate(grid_));
  // A reason column takes what is left.
  grid_->horizontalHeader()->setStretchLastSection(true);
  connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& i) { toggleRow(i.row()); });
  // The keyboard toggles the current row as a click does.
  new EventHook(grid_, [this](QObject*, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (grid_->currentIndex().isValid()) toggleRow(grid_->currentIndex().row());
    return true;
  });

  QPushButton* pageCmd = makePageControls(area);
  QPushButton* save = makeSaveCommand(area);
  QPushButton* restore = makeRestoreCommand(area);
  auto* invertLastCmd = makeWholeListCommand("Command3", QStringLiteral("上次过滤反选(&R)"),
                                             QStringLiteral("反选上次被滤掉的组合"), &invertLast, area);
  auto* invertAllCmd = makeWholeListCommand("Command2", QStringLiteral("全部组号反选(U)"),
                                            QStringLiteral("反选所有被滤掉的组合"), &invertAll, area);
  auto* undoCmd = makeWholeListCommand("cmdRetn", QStringLiteral("过滤复位(&T)"), QStringLiteral("回收上次过滤被滤掉的组合"),
                                       &undoLastStep, area);
  auto* resetCmd = makeWholeListCommand("Command1", QStringLiteral("全部复位(&S)"), QStringLiteral("回收所有被滤掉的组合"),
                                        &resetAll, area);
  QPushButton* printCmd = makePrintCommand(area);
  for (QPushButton* b : {invertLastCmd, invertAllCmd}) {
    paintFace(b, QColor(192, 255, 192));
    b->setContextMenuPolicy(Qt::CustomContextMenu);
  }
  for (QPushButton* b : {undoCmd, resetCmd}) paintFace(b, QColor(192, 192, 255));
  connect(invertLastCmd, &QWidget::customContextMenuRequested, this, [this] { recordStep(TemplateStepKind::InvertLast); });
  connect(invertAllCmd, &QWidget::customContextMenuRequested, this, [this] { recordStep(TemplateStepKind::InvertAll); });

  // The commands stand in rows under the list, as wide as it is.
  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(page_);
  pageRow->addWidget(pageCmd);
  auto* commands = new QGridLayout;
  commands->addLayout(pageRow, 0, 0);
  int at = 1;
  for (QPushButton* b : {save, restore, invertLastCmd, invertAllCmd, undoCmd, resetCmd, printCmd}) {
    commands->addWidget(b, at / kCommandColumns, at % kCommandColumns);
    ++at;
  }

  auto* l = new QVBoxLayout(area);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(grid_, 1);
  l->addLayout(commands);
  return area;
}

QWidget* FilterWindow::buildLeftColumn() {
  auto* column = new QWidget(this);
  column->setObjectName(QStringLiteral("filterCommands"));
  // The super-filter panel brings its own frame "超级过滤"; the export command sits under it.
  auto* super = new QWidget(column);
  super->setObjectName(QStringLiteral("superFilterArea"));
  panelHost_ = new QWidget(super);
  panelHost_->setObjectName(QStringLiteral("superFilterHost"));
  auto* hostLayout = new QVBoxLayout(panelHost_);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  auto* exportCmd = new StepOption(QStringLiteral("多选参数导出"), super);
  exportCmd->setObjectName(QStringLiteral("Option42"));
  connect(exportCmd, &StepOption::run, this, &FilterWindow::exportList);
  auto* sl = new QVBoxLayout(super);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->addWidget(panelHost_);
  sl->addWidget(exportCmd);

  QGroupBox* logic = makeLogicChoice(QStringLiteral("多参数整合过滤"), column);
  QGroupBox* keepChoice = makeKeepChoice(QStringLiteral("参数过滤设置方式"), column);
  // A view is listed as its option is clicked, by whichever way the click comes.
  allRowsView_ = choiceOption(QStringLiteral("optZzuhe_1"), QStringLiteral("所有组合(含被过滤)显示"), column);
  remainingView_ = choiceOption(QStringLiteral("optZzuhe_0"), QStringLiteral("过滤剩余"), column);
  connect(allRowsView_, &QRadioButton::clicked, this, &FilterWindow::showAllRows);
  connect(remainingView_, &QRadioButton::clicked, this, &FilterWindow::showRemaining);
  // The option chosen is the view listed, however the list came to be relisted (a step, paging,
  // a reload, the opening).
  connect(model_, &CombinationListModel::rowsListed, this,
          [this](bool allRows) { (allRows ? allRowsView_ : remainingView_)->setChecked(true); });

  // The super filters beside the three choices.
  auto* choices = new QVBoxLayout;
  choices->addWidget(logic);
  choices->addWidget(keepChoice);
  choices->addWidget(optionPair(QStringLiteral("过滤缘故显示"), allRowsView_, remainingView_, column));
  choices->addStretch(1);
  auto* l = new QHBoxLayout(column);
  l->addWidget(super, 1);
  l->addLayout(choices);
  return column;
}

void FilterWindow::showOpeningList() {
  switch (mode_.openingList) {
    case OpeningList::AllRemaining:
      model_->showRemaining();
      break;
    case OpeningList::FirstPage:
      model_->showPage(0);
      break;
    case OpeningList::RemainingByNumbers:
      model_->showRemainingByNumbers();
      break;
  }
  showCaption();
}

void FilterWindow::showCaption() {
  if (document_) setWindowTitle(listCaption(document_->table().remainingCount()));
}

void FilterWindow::fitMiddleColumn() {
  // The filter commands are as wide as what they hold now (the super-filter panel included); they
  // scroll only up and down.
  middle_->widget()->adjustSize();
  middle_->setMinimumWidth(middle_->widget()->minimumSizeHint().width() + middle_->verticalScrollBar()->sizeHint().width() +
                           2 * middle_->frameWidth());
}

void FilterWindow::setSuperFilterPanel(QWidget* panel) {
  if (panel_ == panel) return;
  delete panel_;
  panel_ = panel;
  if (panel_) panelHost_->layout()->addWidget(panel_);
  fitMiddleColumn();
}

void FilterWindow::stepApplied(const StepResult& result) {
  showCaption();
  if (!result.message.isEmpty()) message(result.message, MsgIcon::Information);
}

void FilterWindow::reloadTable() {
  if (!document_) return;
  QString error;
  {
    BusyCursor busy;
    try {
      document_->reload();
    } catch (const DbError& e) {
      error = dbErrorMessage(e, document_->database());
    }
  }
  if (!error.isEmpty()) message(QStringLiteral("组合表无法读取:%1").arg(error), MsgIcon::Critical);
}

void FilterWindow::runIntegrated() {
  if (controller_->runIntegrated(currentSettings()).ran) register_->markRun(register_->integratedButton());
}

void FilterWindow::recordStep(TemplateStepKind kind) {
  // One recording popup for the whole window: the panel's, which also records the super filters.
  auto* panel = qobject_cast<SuperFilterPanel*>(panel_);
  if (!document_ || !panel || !panel->offerTemplateStep(QCursor::pos())) return;
  if (const std::optional<int> steps = controller_->recordStep(kind, currentSettings()))
    emit templateStepRecorded(*steps);
}

void FilterWindow::toggleRow(int viewRow) { model_->toggle(viewRow); }

void FilterWindow::showAllRows() {
  BusyCursor busy;
  model_->showAllRows();
}

void FilterWindow::showRemaining() {
  // Choosing it again while the remaining rows are listed keeps the listing (a page stays a page).
  if (!model_->showsAllRows()) return;
  BusyCursor busy;
  model_->showRemaining();
}

void FilterWindow::exportList() { controller_->exportList(currentSettings()); }

}  // namespace velmora::filter
