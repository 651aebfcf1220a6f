#pragma once
#include <vector>

#include "engine/generation/Wheels.h"

class QAction;
class QMenu;
class QWidget;

namespace velmora {

struct AppContext;
class ListingCommand;

// A wheel submenu and its items, one per wheelItems(kind) entry in that order.
struct WheelMenu {
  QMenu* menu = nullptr;
  std::vector<QAction*> items;
};

// A wheel submenu with its items ("基本旋转矩阵(&R)" ...), owned by `owner`. Every opening asks the
// listing command which wheels it offers now; an item expands its wheel through the command, or
// for a six-number wheel shows the groups in the rotation list. Once the command is gone the items
// do nothing.
WheelMenu wheelMenu(WheelKind kind, ListingCommand& listings, AppContext& ctx, QWidget* owner);

}  // namespace velmora
