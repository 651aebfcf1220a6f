/*
 * Builds one wheel submenu whose items start disabled and are matched to the command's current
 * offers each time the menu is about to open. A triggered item goes back to the same command,
 * which opens the wheel or, for six numbers, returns lines for a modal list.
 */
#include "ui/shell/ListingMenus.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "app/selection/ListingCommand.h"
#include "ui/sixnum/AganFRote.h"

namespace velmora {

WheelMenu wheelMenu(WheelKind kind, ListingCommand& listings, AppContext& ctx, QWidget* owner) {
  const WheelSubmenu& sub = wheelSubmenu(kind);
  WheelMenu built;
  auto* menu = new QMenu(sub.caption, owner);
  built.menu = menu;
  menu->setObjectName(sub.objectName);
  menu->menuAction()->setObjectName(sub.objectName + QStringLiteral("_menu"));
  // The menu belongs to `owner` and may outlive the command, so its handlers hold a guarded
  // pointer that turns null with it.
  const QPointer<ListingCommand> command = &listings;
  for (const WheelItem& item : wheelItems(kind)) {
    auto* a = new QAction(item.designCaption, menu);
    a->setObjectName(item.objectName);
    a->setEnabled(false);
    menu->addAction(a);
    built.items.push_back(a);
    QObject::connect(a, &QAction::triggered, menu, [command, kind, code = item.code, &ctx, owner] {
      if (!command) return;
      if (kind != WheelKind::SixNumber) {
        command->openWheel(kind, code);
        return;
      }
      // The groups are listed and printed, never stored.
      if (const auto lines = command->sixNumberRotation(code)) {
        AganFRote window(ctx, *lines, owner);
        window.exec();
      }
    });
  }
  QObject::connect(menu, &QMenu::aboutToShow, menu, [command, kind, items = built.items] {
    if (!command) return;
    const std::vector<WheelMenuEntry> entries = command->wheelsOffered(kind);
    // Offers and items pair by index, so both must keep one order; items beyond a shorter offer
    // list stay as they were.
    for (std::size_t i = 0; i < entries.size() && i < items.size(); ++i) {
      items[i]->setEnabled(entries[i].enabled);
      // A wheel that is not there keeps the caption it showed before.
      if (entries[i].enabled) items[i]->setText(entries[i].caption);
    }
  });
  return built;
}

}  // namespace velmora
