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

#include "ui/widgets/CommandOption.h"
#include "app/AppContext.h"
#include "store/ErrorText.h"
#include "app/Session.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/StoredTable.h"
#include "engine/filter/TemplateReplay.h"
#include "app/filter/FilterPrompts.h"
#include "engine/filter/TemplateSteps.h"
#include "app/filter/FilterDocument.h"

namespace velmora::filter {

namespace {

const QString kTemplateTitle = QStringLiteral("过滤模板");
const QString kUnreadable = QStringLiteral("过滤模板未能读取：");
// The face of the template commands.
const QString kTemplateFace = QStringLiteral("QPushButton { background-color: rgb(255,192,192); }");

bool isHistory(SuperFilter id) {
  return id == SuperFilter::SameAsHistory3 || id == SuperFilter::SameAsHistory4 || id == SuperFilter::SameAsHistory5;
}
bool isGrouped(SuperFilter id) { return id == SuperFilter::GroupedKeep || id == SuperFilter::GroupedRestraint; }

QPushButton* commandButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  // Enter in a box of the window must not press a command (the template button empties the template).
  b->setAutoDefault(false);
  return b;
}

}  // namespace

SuperFilterPanel::SuperFilterPanel(AppContext& ctx, const FilterMode& mode, FilterDocument* document,
                                   SuperFilterParams& params, std::function<FilterSettings()> currentSettings,
                                   QWidget* parent)
    : QWidget(parent),
      ctx_(ctx),
      mode_(mode),
      document_(document),
      params_(params),
      currentSettings_(std::move(currentSettings)) {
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
    grid->addWidget(b, at / 3, at % 3);
    ++at;
  }
  templateButton_ = commandButton(QStringLiteral("cmdAdmb"), mode.templateButtonCaption, frame);
  if (mode.templateButton == TemplateButton::AddRemaining)
    templateButton_->setToolTip(QStringLiteral("添加到组号模板供调用"));
  grid->addWidget(templateButton_, at / 3 + 1, 0, 1, 3);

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

  auto* labelFrame = new QGroupBox(QStringLiteral("模板过滤浏览（绿色按钮和超级过滤选项都可以右键添加入模板）"), this);
  labelFrame->setObjectName(QStringLiteral("Frame8"));
  description_ = new QLabel(labelFrame);
  description_->setObjectName(QStringLiteral("Label3"));
  description_->setAccessibleName(QStringLiteral("模板步骤说明"));
  description_->setWordWrap(true);
  description_->setTextFormat(Qt::PlainText);
  auto* labelLayout = new QVBoxLayout(labelFrame);
  labelLayout->addWidget(description_);

  auto* commands = new QHBoxLayout;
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

  templateStepsChanged();
}

QRadioButton* SuperFilterPanel::button(SuperFilter which) const {
  for (size_t i = 0; i < superFilters().size(); ++i)
    if (superFilters()[i].id == which) return buttons_[i];
  return nullptr;
}

void SuperFilterPanel::templateStepsChanged() {
  if (!document_) return;
  try {
    setStepCount(templateStepCount(document_->database()));
  } catch (const std::exception& e) {
    // An unreadable template shows as empty, and the description says why.
    setStepCount(0);
    description_->setText(kUnreadable + dbErrorMessage(e, document_->database()));
  }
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
  if (record) this->record(def, globalPos);
  else run(def);
}

std::optional<SuperFilterParams> SuperFilterPanel::ask(const SuperFilterDef& def) {
  const int N = ctx_.session.intBitnum();
  if (def.id == SuperFilter::TemplateMatch) return params_;
  if (isHistory(def.id)) return askHistoryDraws(ctx_.prompter(), params_, def.id, ctx_.session.fig().intFigCount);
  if (isGrouped(def.id)) return askGrouped(ctx_.prompter(), params_, def.id, N);
  return askNumberGroup(ctx_.prompter(), params_, N);
}

void SuperFilterPanel::run(const SuperFilterDef& def) {
  if (!document_) return;
  const std::optional<SuperFilterParams> asked = ask(def);
  if (!asked) return;
  params_ = *asked;
  StepResult result;
  try {
    TemplateKeys keys;
    if (def.id == SuperFilter::TemplateMatch) {
      BusyToken busy = ctx_.prompter().busy();
      keys = TemplateKeys::load(document_->database());
    }
    result = document_->apply([&](CombinationTable& t) {
      BusyToken busy = ctx_.prompter().busy();
      return runSuperFilter(t, def.id, params_, {&ctx_.session.fig(), &keys});
    });
  } catch (const std::exception& e) {
    result.message = QStringLiteral("组号模板未能读取：") + dbErrorMessage(e, document_->database());
  }
  if (!result.ran) {
    say(ctx_.prompter(), result.message, def.caption, MsgIcon::Warning);
    return;
  }
  emit stepFinished(result);
}

void SuperFilterPanel::record(const SuperFilterDef& def, const QPoint& globalPos) {
  if (!document_) return;
  const std::optional<SuperFilterParams> asked = ask(def);
  if (!asked) return;
  // The answers stay for the next prompt, as after a run.
  params_ = *asked;
  if (!offerTemplateStep(globalPos)) return;
  try {
    setStepCount(appendSuperFilterStep(document_->database(), def.id, params_));
  } catch (const std::exception& e) {
    say(ctx_.prompter(), QStringLiteral("过滤模板未能添加这一步：") + dbErrorMessage(e, document_->database()), kTemplateTitle, MsgIcon::Critical);
  }
}

// ---- the filter template ----

FilterSettings SuperFilterPanel::settingsNow() const {
  return currentSettings_ ? currentSettings_() : FilterSettings::initial();
}

void SuperFilterPanel::replay() {
  if (!document_) return;
  FilterSettings settings = settingsNow();
  ReplayInputs inputs;
  inputs.mode = &mode_;
  inputs.N = ctx_.session.intBitnum();
  inputs.history = &ctx_.session.fig();
  inputs.env = envFromHistory(ctx_.session.fig(), inputs.N);
  ReplayResult result;
  QString failure;
  Database& db = document_->database();
  const StepResult step = document_->apply([&](CombinationTable& t) {
    BusyToken busy = ctx_.prompter().busy();
    try {
      result = replayTemplate(db, t, settings, params_, inputs);
    } catch (const std::exception& e) {
      // The steps run before the failure stay done; the list and the controls show them.
      failure = dbErrorMessage(e, db);
    }
    StepResult replayed;
    replayed.ran = !failure.isEmpty() || result.run > 0;
    return replayed;
  });
  const bool broken = !failure.isEmpty();
  if (broken) say(ctx_.prompter(), kUnreadable + failure, kTemplateTitle, MsgIcon::Critical);
  // An integrated step puts its settings back even when it then cannot run.
  if (broken || result.steps > 0) emit settingsBrowsed(settings);
  if (step.ran) emit stepFinished(step);
  if (const QString summary = result.summary(); !summary.isEmpty()) say(ctx_.prompter(), summary, kTemplateTitle, MsgIcon::Warning);
}

void SuperFilterPanel::deleteLast() {
  if (!document_) return;
  if (const std::optional<int> left = askDeleteLastTemplateStep(ctx_.prompter(), document_->database())) {
    // With no step left the bar stays at 1.
    if (*left > 0) setStepCount(*left);
  }
}

void SuperFilterPanel::clearAll() {
  if (document_ && askClearTemplateSteps(ctx_.prompter(), document_->database())) setStepCount(0);
}

void SuperFilterPanel::browse(int position) {
  if (!document_) return;
  try {
    Database& db = document_->database();
    const std::optional<TemplateStep> step = readTemplateStep(db, position);
    // A position without a step changes nothing; the label keeps what it showed.
    if (!step) return;
    FilterSettings settings = settingsNow();
    const QString text = browseTemplateStep(db, position, settings, params_);
    description_->setText(text);
    description_->setAccessibleDescription(text);  // what a screen reader reads of the label
    if (step->kind == static_cast<int>(TemplateStepKind::Integrated)) emit settingsBrowsed(settings);
  } catch (const std::exception& e) {
    description_->setText(kUnreadable + dbErrorMessage(e, document_->database()));
  }
}

void SuperFilterPanel::templateButton() {
  if (!document_) return;
  if (!runTemplateButton(ctx_.prompter(), document_->database(), mode_, document_->table(), ctx_.workspace())) return;
  if (mode_.templateButton != TemplateButton::EmptyTemplate || document_->name() != kTemplateTable) return;
  // This window lists the template itself: it now lists the empty table (what it had not written
  // belonged to the rows that are gone).
  try {
    document_->reload();
  } catch (const std::exception& e) {
    say(ctx_.prompter(), QStringLiteral("组号模板已清空，但未能重新读取：") + dbErrorMessage(e, document_->database()), mode_.templateButtonCaption, MsgIcon::Warning);
  }
  StepResult step;
  step.ran = true;
  emit stepFinished(step);
}

}  // namespace velmora::filter
