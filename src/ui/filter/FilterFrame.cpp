#include "ui/filter/FilterFrame.h"

#include <QGroupBox>
#include <QScopedValueRollback>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/filter/CombinationListModel.h"
#include "app/filter/FilterController.h"
#include "app/history/HistoryStore.h"
#include "store/Paths.h"
#include "ui/filter/ConditionRegister.h"
#include "ui/filter/FilterButtons.h"
#include "ui/shell/WindowKeys.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/NamePicker.h"

namespace velmora::filter {

namespace {
const QString kTitle = QStringLiteral("组合过滤");
}  // namespace

FilterFrame::FilterFrame(AppContext& ctx, const FilterMode& mode, FilterDocument* document, const QString& helpPage,
                         QWidget* parent)
    : QDialog(parent), ctx_(ctx), mode_(mode), document_(document) {
  setObjectName(mode_.name);
  setHelpPage(this, helpPage);
  setModal(true);
  // The list follows the document first; the window then counts and tells.
  controller_ = new FilterController(ctx_, mode_, document, this);
  model_ = new CombinationListModel(document, this);
  // A write that fails after a step is told once in the window's life; closing asks what to do.
  connect(document, &FilterDocument::writeFailed, controller_, &FilterController::writeFailed);
  if (Workspace* workspace = ctx_.workspace())
    hold_ = workspace->holdForWindow(mode_.table, [this] {
      raise();
      activateWindow();
    });
}

void FilterFrame::makeRegister() {
  register_ = new ConditionRegister(mode_, this);
  connect(register_, &ConditionRegister::conditionRequested, this, &FilterFrame::runCondition);
}

QTableView* FilterFrame::makeGrid(QWidget* parent, const QString& accessibleName) {
  grid_ = new QTableView(parent);
  setUpCombinationGrid(grid_, accessibleName);
  return grid_;
}

QPushButton* FilterFrame::makePageControls(QWidget* parent) {
  page_ = pageBox(parent);
  auto* pageCmd = commandButton("Command111", QStringLiteral("翻页(&U)"), QString(), parent);
  connect(pageCmd, &QPushButton::clicked, this, &FilterFrame::showPage);
  connect(page_, &QLineEdit::returnPressed, this, &FilterFrame::showPage);
  return pageCmd;
}

QPushButton* FilterFrame::makeSaveCommand(QWidget* parent) {
  auto* save = commandButton("Command7", QStringLiteral("保存过滤设置(&V)"), QString(), parent);
  connect(save, &QPushButton::clicked, this, [this] { controller_->saveSetting(currentSettings()); });
  return save;
}

QPushButton* FilterFrame::makeRestoreCommand(QWidget* parent) {
  auto* restore = commandButton("Command6", QStringLiteral("调用过滤设置(&C)"), QString(), parent);
  connect(restore, &QPushButton::clicked, this, &FilterFrame::restoreSetting);
  return restore;
}

QPushButton* FilterFrame::makeWholeListCommand(const char* name, const QString& caption, const QString& tip,
                                               void (*step)(CombinationTable&), QWidget* parent) {
  auto* b = commandButton(name, caption, tip, parent);
  connect(b, &QPushButton::clicked, this, [this, step] { controller_->runWholeList(step); });
  return b;
}

QPushButton* FilterFrame::makePrintCommand(QWidget* parent) {
  auto* print = commandButton("CmdPrint", QStringLiteral("打印预览(&P)"), QStringLiteral("打印预览"), parent);
  connect(print, &QPushButton::clicked, this, &FilterFrame::printList);
  return print;
}

QGroupBox* FilterFrame::makeLogicChoice(const QString& caption, QWidget* parent) {
  return makeChoice(caption, {"Option37_0", QStringLiteral("逻辑和"), &andLogic_}, {"Option37_1", QStringLiteral("逻辑或"), &orLogic_},
                    parent);
}

QGroupBox* FilterFrame::makeKeepChoice(const QString& caption, QWidget* parent) {
  return makeChoice(caption, {"Option1_0", QStringLiteral("保留"), &keep_}, {"Option1_1", QStringLiteral("排除"), &exclude_},
                    parent);
}

QGroupBox* FilterFrame::makeChoice(const QString& caption, const Choice& first, const Choice& second, QWidget* parent) {
  *first.button = optionButton(first.name, first.caption, parent);
  *second.button = optionButton(second.name, second.caption, parent);
  QGroupBox* frame = optionPair(caption, *first.button, *second.button, parent);
  // Checked once the pair has its own frame: under one parent with the other pair the four buttons
  // would be one exclusive set.
  (*first.button)->setChecked(true);
  return frame;
}

FilterSettings FilterFrame::currentSettings() const {
  FilterSettings s;
  register_->read(s);
  s.keep = keep_->isChecked();
  s.andLogic = andLogic_->isChecked();
  return s;
}

void FilterFrame::applySettings(const FilterSettings& s) {
  register_->write(s);
  (s.keep ? keep_ : exclude_)->setChecked(true);
  (s.andLogic ? andLogic_ : orLogic_)->setChecked(true);
}

void FilterFrame::runCondition(int k) {
  if (controller_->runCondition(k, currentSettings()).ran) register_->markRun(register_->conditionButton(k));
}

void FilterFrame::showPage() {
  if (!document_) return;
  const std::optional<int> block = model_->pageOf(page_->text());
  if (!block) {
    // The player is asked for a page from 1 to the last, and the box takes the focus again.
    message(pageRangeText(model_->pageCount()), MsgIcon::Warning);
    page_->setFocus();
    return;
  }
  BusyCursor busy;
  model_->showPage(*block);
}

void FilterFrame::restoreSetting() {
  const NamePicker::Result picked = NamePicker::pick(NamePicker::Mode::FilterSettings, ctx_.session, ctx_.prompter(), this);
  if (!picked.picked) return;
  // What the window shows now is kept where the stored setting says nothing.
  if (const std::optional<FilterSettings> s = controller_->restoreSetting(picked.key, currentSettings())) applySettings(*s);
}

void FilterFrame::printList() {
  // The print's wait runs from the click. The rows the list shows, less those a click removed; in
  // the all-rows view the filtered ones marked with their reasons.
  auto work = startPrintWork(ctx_.prompter());
  const CombinationListModel::Listed listed = model_->listedRows();
  PrintOutput output = printOutput_;
  if (!output.openFile) output.openFile = ctx_.openFile;
  PrintCombos(ctx_.prompter(), this, listed.tickets, ctx_.session.intDayin(), history::nextIssue(ctx_.session),
              profileDir(ctx_.session.strUser()), output, listed.marks, std::move(work));
}

void FilterFrame::message(const QString& text, MsgIcon icon) { ctx_.prompter().message(text, kTitle, icon); }

void FilterFrame::done(int result) {
  // What is unwritten is written beside the window first (no input is taken meanwhile); a write
  // that fails asks; the window stays when the player says so. A close that still arrives
  // meanwhile is refused instead of running inside the first one.
  if (closing_) return;
  bool may = false;
  {
    // Whatever ends the close (a prompt that fails, memory running out), the window stays closable.
    const QScopedValueRollback<bool> closing(closing_, true);
    if (document_) document_->letWriteFinish(ctx_.prompter());
    may = controller_->mayClose();
  }
  if (may) QDialog::done(result);
}

}  // namespace velmora::filter
