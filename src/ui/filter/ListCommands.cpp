#include "ui/filter/ListCommands.h"

#include <QLineEdit>

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/filter/CombinationListModel.h"
#include "app/filter/FilterController.h"
#include "app/history/HistoryStore.h"
#include "store/Paths.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/NamePicker.h"

namespace velmora::filter {

std::optional<int> askedPage(AppContext& ctx, const CombinationListModel& model, QLineEdit* pageBox,
                             const QString& title) {
  const std::optional<int> block = model.pageOf(pageBox->text());
  if (!block) {
    ctx.prompter().message(pageRangeText(model.pageCount()), title, MsgIcon::Warning);
    pageBox->setFocus();
  }
  return block;
}

void printListed(AppContext& ctx, QWidget* parent, const CombinationListModel& model, PrintOutput output) {
  TicketList rows;
  {
    BusyCursor busy;
    rows = model.listedRows();
  }
  if (!output.openFile) output.openFile = ctx.openFile;
  PrintCombos(ctx.prompter(), parent, rows, ctx.session.intDayin(), history::nextIssue(ctx.session),
              profileDir(ctx.session.strUser()), output);
}

std::optional<FilterSettings> pickStoredSettings(AppContext& ctx, FilterController& controller,
                                                 const FilterSettings& current, QWidget* parent) {
  const NamePicker::Result picked = NamePicker::pick(NamePicker::Mode::FilterSettings, ctx.session, ctx.prompter(), parent);
  if (!picked.picked) return std::nullopt;
  return controller.restoreSetting(picked.key, current);
}

}  // namespace velmora::filter
