#pragma once
#include <QString>
#include <optional>

#include "engine/filter/FilterSettings.h"
#include "ui/filter/FrmPrint.h"

class QLineEdit;
class QWidget;

namespace velmora {
struct AppContext;
}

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
