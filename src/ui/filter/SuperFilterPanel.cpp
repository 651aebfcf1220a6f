#include "ui/filter/SuperFilterPanel.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "engine/filter/FilterModes.h"
#include "ui/widgets/CommandOption.h"

namespace velmora::filter {

namespace {

// The face of the template commands.
const QString kTemplateFace = QStringLiteral("QPushButton { background-color: rgb(255,192,192); }");
// The super filters stand in two columns, so that the middle column of the filter window stays
// narrow enough for a laptop's screen.
constexpr int kColumns = 2;

QPushButton* commandButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  // Enter in a box of the window must not press a command (the template button empties the template).
  b->setAutoDefault(false);
  return b;
}

}  // namespace

SuperFilterPanel::SuperFilterPanel(FilterController& controller, std::function<FilterSettings()> currentSettings,
                                   QWidget* parent)
    : QWidget(parent), controller_(&controller), currentSettings_(std::move(currentSettings)) {
  const FilterMode& mode = controller.mode();
  setObjectName(QStringLiteral("SuperFilterPanel"));
  setAccessibleName(QStringLiteral("超级过滤与过滤模板"));

  // The super filters, in the order of the frame; the template mode has no template filter.
  auto* frame = new QGroupBox(QStringLiteral("超级过滤"), this);
  frame->setObjectName(QStringLiteral("Frame3"));
  auto* grid = new QGridLayout(frame);
  int at = 0;
  for (size_t i = 0; i < superFilters().size(); ++i) {
    const SuperFilterDef& def = superFilters()[i];
    if (def.id == SuperFilter::TemplateMatch && !mode.templateFilter) continue;
    auto* b = new CommandOption(def.caption, frame);
    b->setObjectName(def.button);
    b->setToolTip(def.tip);
    b->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(b, &QAbstractButton::clicked, this, [this, &def, b] {
      for (QRadioButton* other : buttons_)
        if (other) other->setChecked(other == b);
      pressed(def, false, b->mapToGlobal(QPoint()));
    });
    connect(b, &QWidget::customContextMenuRequested, this,
            [this, &def, b](const QPoint& pos) { pressed(def, true, b->mapToGlobal(pos)); });
    buttons_[i] = b;
    grid->addWidget(b, at / kColumns, at % kColumns);
    ++at;
  }
  templateButton_ = commandButton(QStringLiteral("cmdAdmb"), mode.templateButtonCaption(), frame);
  if (mode.templateButton == TemplateButton::AddRemaining)
    templateButton_->setToolTip(QStringLiteral("添加到组号模板供调用"));
  grid->addWidget(templateButton_, (at + kColumns - 1) / kColumns, 0, 1, kColumns);

  // The filter template: replay, shorten, browse.
  replayButton_ = commandButton(QStringLiteral("Command9"), QStringLiteral("过滤模板调用过滤(&B)"), this);
  deleteLastButton_ = commandButton(QStringLiteral("Command5"), QStringLiteral("过滤模板末次删除(&D)"), this);
  clearButton_ = commandButton(QStringLiteral("Command4"), QStringLiteral("过滤模板清空(&L)"), this);
  for (QPushButton* b : {replayButton_, deleteLastButton_, clearButton_}) b->setStyleSheet(kTemplateFace);

  auto* browseFrame = new QGroupBox(QStringLiteral("过滤模板浏览"), this);
  browseFrame->setObjectName(QStringLiteral("Frame7"));
  browser_ = new QScrollBar(Qt::Horizontal, browseFrame);
  browser_->setObjectName(QStringLiteral("HScroll1"));
  browser_->setAccessibleName(QStringLiteral("过滤模板浏览"));
  browser_->setFocusPolicy(Qt::StrongFocus);
  browser_->setRange(1, 1);
  browser_->setSingleStep(1);
  browser_->setPageStep(1);
  auto* browseLayout = new QVBoxLayout(browseFrame);
  browseLayout->addWidget(browser_);

  // The frame's long caption wraps above the description instead of widening the column.
  const QString labelCaption = QStringLiteral("模板过滤浏览（绿色按钮和超级过滤选项都可以右键添加入模板）");
  auto* labelFrame = new QGroupBox(this);
  labelFrame->setObjectName(QStringLiteral("Frame8"));
  labelFrame->setAccessibleName(labelCaption);
  auto* labelHeading = new QLabel(labelCaption, labelFrame);
  labelHeading->setWordWrap(true);
  description_ = new QLabel(labelFrame);
  description_->setObjectName(QStringLiteral("Label3"));
  description_->setAccessibleName(QStringLiteral("模板步骤说明"));
  description_->setWordWrap(true);
  description_->setTextFormat(Qt::PlainText);
  auto* labelLayout = new QVBoxLayout(labelFrame);
  labelLayout->addWidget(labelHeading);
  labelLayout->addWidget(description_);

  // One above the other: the column stays as narrow as the super filters.
  auto* commands = new QVBoxLayout;
  for (QPushButton* b : {replayButton_, deleteLastButton_, clearButton_}) commands->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  layout->addLayout(commands);
  layout->addWidget(browseFrame);
  layout->addWidget(labelFrame);

  addMenu_ = new QMenu(QStringLiteral("添加模板(&D)"), this);
  addMenu_->setObjectName(QStringLiteral("mnuAdm"));
  QAction* add = addMenu_->addAction(QStringLiteral("添加到过滤模板(&A)"));
  add->setObjectName(QStringLiteral("mnuAdf"));
  connect(add, &QAction::triggered, this, [this] { addChosen_ = true; });

  connect(replayButton_, &QPushButton::clicked, this, &SuperFilterPanel::replay);
  connect(deleteLastButton_, &QPushButton::clicked, this, &SuperFilterPanel::deleteLast);
  connect(clearButton_, &QPushButton::clicked, this, &SuperFilterPanel::clearAll);
  connect(templateButton_, &QPushButton::clicked, this, &SuperFilterPanel::templateButton);
  connect(browser_, &QScrollBar::valueChanged, this, &SuperFilterPanel::browse);
  connect(&controller, &FilterController::settingsRestored, this, &SuperFilterPanel::settingsBrowsed);

  templateStepsChanged();
}

QRadioButton* SuperFilterPanel::button(SuperFilter which) const {
  for (size_t i = 0; i < superFilters().size(); ++i)
    if (superFilters()[i].id == which) return buttons_[i];
  return nullptr;
}

void SuperFilterPanel::templateStepsChanged() {
  if (!controller_ || !controller_->document()) return;
  const FilterController::TemplateCount count = controller_->templateSteps();
  setStepCount(count.steps);
  // An unreadable template shows as empty, and the description says why.
  if (!count.unreadable.isEmpty()) description_->setText(count.unreadable);
}

void SuperFilterPanel::setStepCount(int steps) {
  // Lowering the maximum below the position moves the bar, which browses the step there.
  browser_->setMaximum(std::max(steps, 1));
}

bool SuperFilterPanel::offerTemplateStep(const QPoint& globalPos) {
  // Only the item's own command says yes; closing the menu any other way records nothing.
  addChosen_ = false;
  addMenu_->exec(globalPos);
  return addChosen_;
}

// ---- the super filters ----

void SuperFilterPanel::pressed(const SuperFilterDef& def, bool record, const QPoint& globalPos) {
  // The pressed filter shows in blue; the template filter keeps its colour.
  if (def.id != SuperFilter::TemplateMatch)
    if (QRadioButton* b = button(def.id)) {
      QPalette p = b->palette();
      p.setColor(QPalette::ButtonText, QColor(0, 0, 255));
      p.setColor(QPalette::WindowText, QColor(0, 0, 255));
      b->setPalette(p);
    }
  if (!controller_) return;
  if (record) {
    this->record(def, globalPos);
    return;
  }
  if (const StepResult result = controller_->runSuperFilter(def.id); result.ran) emit stepFinished(result);
}

void SuperFilterPanel::record(const SuperFilterDef& def, const QPoint& globalPos) {
  // The answers stay for the next prompt, as after a run, even when nothing is recorded.
  if (!controller_->askSuperFilter(def.id) || !offerTemplateStep(globalPos)) return;
  if (const std::optional<int> steps = controller_->recordSuperFilter(def.id)) setStepCount(*steps);
}

// ---- the filter template ----

FilterSettings SuperFilterPanel::settingsNow() const {
  return currentSettings_ ? currentSettings_() : FilterSettings::initial();
}

void SuperFilterPanel::replay() {
  if (!controller_) return;
  if (const StepResult step = controller_->replayTemplate(settingsNow()); step.ran) emit stepFinished(step);
}

void SuperFilterPanel::deleteLast() {
  if (!controller_) return;
  // With no step left the bar stays at 1.
  if (const std::optional<int> left = controller_->deleteLastTemplateStep(); left && *left > 0) setStepCount(*left);
}

void SuperFilterPanel::clearAll() {
  if (controller_ && controller_->clearTemplateSteps()) setStepCount(0);
}

void SuperFilterPanel::browse(int position) {
  if (!controller_) return;
  // A position without a step changes nothing; the label keeps what it showed.
  const std::optional<QString> text = controller_->browseTemplateStep(position, settingsNow());
  if (!text) return;
  description_->setText(*text);
  description_->setAccessibleDescription(*text);  // what a screen reader reads of the label
}

void SuperFilterPanel::templateButton() {
  if (!controller_ || !controller_->runTemplateButton()) return;
  // This window lists the template it emptied.
  StepResult step;
  step.ran = true;
  emit stepFinished(step);
}

}  // namespace velmora::filter
