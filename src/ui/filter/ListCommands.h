#pragma once
#include <QString>
#include <optional>

#include "engine/filter/FilterSettings.h"
#include "app/filter/Export.h"
#include "ui/widgets/FrmPrint.h"

class QLineEdit;
class QWidget;

namespace velmora {
struct AppContext;
class StoreWorker;

// The export command as the filter window runs it: the busy cursor, a progress dialog from the
// first 300 ms on that can stop a long export (the old workbook then stays), the workbook handed
// to the desktop's handler (`open` replaces it, for tests). With the profile's store `worker` the
// workbook is written there, beside the window. True when the workbook was written.
bool exportListedCombinations(Prompter& prompter, QWidget* parent, const QString& path, const TicketList& rows,
                              const std::vector<ExportColumn>& columns,
                              const std::function<bool(const QString&)>& open = {}, StoreWorker* worker = nullptr);
}  // namespace velmora

namespace velmora::filter {

class CombinationListModel;
class FilterController;

// The commands both filter windows (five- and six-number) run alike over their list.

// 翻页: the block the page box asks for; otherwise the player is asked for a page from 1 to the
// last (`title` heads the message) and the box takes the focus again.
std::optional<int> askedPage(AppContext& ctx, const CombinationListModel& model, QLineEdit* pageBox,
                             const QString& title);

// 打印预览: the rows the list shows, less those a click removed, to the print window.
void printListed(AppContext& ctx, QWidget* parent, const CombinationListModel& model, PrintOutput output);

// 调用过滤设置: the stored settings the player picks, with what the window shows now kept where
// the stored ones say nothing; nullopt when nothing was picked or it could not be read.
std::optional<FilterSettings> pickStoredSettings(AppContext& ctx, FilterController& controller,
                                                 const FilterSettings& current, QWidget* parent);

}  // namespace velmora::filter
