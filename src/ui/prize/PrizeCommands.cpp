/*
 * Opens the prize windows for the main window, keeping at most one modeless rules window and one
 * modeless report viewer. Both are remembered through a QPointer and delete themselves on closing,
 * so a null pointer means the next command builds a new one. Table checks run modally instead.
 */
#include "ui/prize/PrizeCommands.h"

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/workspace/Workspace.h"
#include "engine/prize/PrizeCheck.h"
#include "ui/prize/FrmPrize.h"
#include "ui/prize/FrmYk.h"
#include "ui/prize/GAganDj.h"

namespace velmora {

namespace {
void bringUp(QWidget* w) {
  w->show();
  w->raise();
  w->activateWindow();
}
}  // namespace

PrizeCommands::PrizeCommands(AppContext& ctx, QWidget* parent) : QObject(parent), ctx_(ctx), parent_(parent) {}

void PrizeCommands::showRules() {
  // Deleting the window clears the QPointer, so the test below then builds one of the right kind.
  if (rules_ && rules_->specialGame() != ctx_.session.blnEspeSL()) delete rules_.data();
  if (!rules_) {
    rules_ = new FrmPrize(ctx_, parent_);
    // Each opening reads the rules afresh.
    rules_->setAttribute(Qt::WA_DeleteOnClose);
  }
  bringUp(rules_);
}

void PrizeCommands::showReports(bool modal) {
  if (modal) {
    FrmYk viewer(ctx_, parent_);
    viewer.exec();
    return;
  }
  if (!reports_) {
    reports_ = new FrmYk(ctx_, parent_);
    reports_->setAttribute(Qt::WA_DeleteOnClose);
  }
  bringUp(reports_);
}

void PrizeCommands::checkTable(const QString& table) {
  auto window = GAganDj::open(ctx_, table, parent_);
  if (!window) return;
  // The check writes its columns into the table: while it is up, what would list into the table
  // waits for it.
  filter::TableHold hold;
  // Without a workspace or a known table name the check runs with an empty hold. The hold is
  // declared after the window, so it is destroyed before the window whose raw pointer its callback
  // captures.
  filter::Workspace* ws = ctx_.workspace();
  if (const std::optional<filter::TableId> id = filter::tableNamed(table); ws && id)
    hold = ws->holdForWindow(*id, [w = window.get()] { bringUp(w); });
  window->exec();
}

void PrizeCommands::checkSixNumberGroups() { checkTable(filter::tableName(filter::TableId::Zuhef)); }

bool PrizeCommands::sixNumberTableThere() const {
  const filter::Workspace* ws = ctx_.workspace();
  return ws && ws->holds(filter::TableId::Zuhef);
}

}  // namespace velmora
