/*
 * Keeps the window's list of step kinds, its grid of stored steps and the template itself in step
 * with one another. The steps live behind the seltemplate functions, reached through the
 * controller; steps_ is only the copy that redraw() loaded last. Adding and deleting change the
 * stored template and then call redraw(), so the grid's rows and steps_ keep the same order.
 * Running reloads the steps first, then hands them to the controller and reports those that
 * failed.
 */
#include "ui/selection/SelectionTemplateWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "app/Prompter.h"
#include "app/Session.h"
#include "ui/widgets/CurrentIsChosen.h"
#include "ui/widgets/NamePicker.h"
#include "app/selection/SelectionController.h"
#include "ui/shell/WindowKeys.h"
#include "ui/widgets/WindowPlacement.h"

namespace velmora {

namespace {
const QString kTitle = QStringLiteral("选号模板");
}

SelectionTemplateWindow::SelectionTemplateWindow(SelectionController& controller, QWidget* parent)
    : QWidget(parent, Qt::Window), controller_(controller) {
  setObjectName("frmSltnum");
  setWindowTitle(kTitle);
  // Closing destroys the window, so a holder needs a guarded pointer, such as the selection
  // panel's QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  list_ = new QListWidget(this);
  list_->setObjectName("List1");
  list_->setAccessibleName(QStringLiteral("选号方法"));
  // The row of an entry is its kind number, which addStep() reads back; sorting or inserting rows
  // would change the kinds added.
  for (int k = 0; k < seltemplate::kKinds; ++k) list_->addItem(seltemplate::kindText(k));
  keepCurrentChosen(list_);
  left->addWidget(list_);
  auto* add = new QPushButton(QStringLiteral("添加到模板(&A)"), this);
  add->setObjectName("Command1");
  auto* del = new QPushButton(QStringLiteral("从模板删除(&D)"), this);
  del->setObjectName("Command2");
  auto* run = new QPushButton(QStringLiteral("使用模板选号(&M)"), this);
  run->setObjectName("Command3");
  left->addWidget(add);
  left->addWidget(del);
  left->addWidget(run);
  layout->addLayout(left);
  grid_ = new QTableWidget(this);
  grid_->setObjectName("MSFlexGrid1");
  grid_->setAccessibleName(QStringLiteral("模板步骤"));
  grid_->setColumnCount(2);
  grid_->setHorizontalHeaderLabels({QStringLiteral("执行步骤"), QStringLiteral("概率选号数目/遗漏最值")});
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Tab leaves the grid for the next control instead of walking through its cells.
  grid_->setTabKeyNavigation(false);
  grid_->verticalHeader()->hide();
  grid_->setColumnWidth(0, 160);
  grid_->setColumnWidth(1, 160);
  layout->addWidget(grid_, 1);
  connect(add, &QPushButton::clicked, this, &SelectionTemplateWindow::addStep);
  connect(del, &QPushButton::clicked, this, &SelectionTemplateWindow::deleteStep);
  connect(run, &QPushButton::clicked, this, &SelectionTemplateWindow::runTemplate);
  resize(720, 340);
  closeOnEscape(this);
  setHelpPage(this, QStringLiteral("selection.html"));
  centreOnParentWhenShown(this);
  redraw();
}

void SelectionTemplateWindow::redraw() {
  steps_ = seltemplate::load(controller_);
  // One row per step and an empty row after the last, as the template has always been shown.
  grid_->setRowCount(int(steps_.size()) + 1);
  for (int r = 0; r < int(steps_.size()); ++r) {
    grid_->setItem(r, 0, new QTableWidgetItem(seltemplate::kindText(steps_[r].cmd)));
    grid_->setItem(r, 1, new QTableWidgetItem(QString::number(steps_[r].nmb)));
  }
  // These blanks also replace a step's old text: when three steps become two, row 2 still holds
  // the removed step's items until here. The table deletes the items it replaces.
  grid_->setItem(int(steps_.size()), 0, new QTableWidgetItem);
  grid_->setItem(int(steps_.size()), 1, new QTableWidgetItem);
  // The last step becomes current, not the empty row: with three steps that is row 2, so a delete
  // right after an add acts on the new step.
  if (!steps_.empty()) grid_->setCurrentCell(int(steps_.size()) - 1, 0);
}

void SelectionTemplateWindow::addStep() {
  // Only a kind the player picked (the kind in focus is picked with it).
  const QList<QListWidgetItem*> picked = list_->selectedItems();
  const int kind = picked.isEmpty() ? -1 : list_->row(picked.first());
  if (kind < 0 || kind >= seltemplate::kKinds || !controller_.session().dbFilnum()) {
    redraw();
    return;
  }
  int value = 0;
  // Kind 4 takes the key of a saved selection as its value; the other kinds ask for a number.
  if (kind == 4) {
    const NamePicker::Result r = NamePicker::pick(NamePicker::Mode::SavedSelections, controller_.session(), controller_.prompter(), this);
    if (!r.picked) return;  // nothing picked: no step
    value = int(r.key);
  } else {
    const std::optional<int> v = seltemplate::askValue(controller_.prompter(), kind);
    if (!v) return;  // cancelled: no step
    value = *v;
  }
  seltemplate::add(controller_, kind, value);
  redraw();
}

void SelectionTemplateWindow::deleteStep() {
  const int row = grid_->currentRow();
  // No current cell gives -1, and the empty last row equals the step count; neither has an entry
  // in steps_.
  if (row < 0 || row >= int(steps_.size())) return;
  seltemplate::askRemove(controller_, steps_[size_t(row)]);
  redraw();
}

void SelectionTemplateWindow::runTemplate() {
  // Reloads steps_, so that the run uses the template as stored now, not as last shown.
  redraw();
  const QStringList failed = seltemplate::run(steps_, controller_);
  if (!failed.isEmpty())
    say(controller_.prompter(), QStringLiteral("选号模板有步骤没有执行：\n%1").arg(failed.join('\n')), kTitle,
        MsgIcon::Warning);
}

}  // namespace velmora
