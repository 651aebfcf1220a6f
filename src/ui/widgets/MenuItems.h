#pragma once
#include <QAction>
#include <QList>
#include <QMenu>

namespace velmora {

// Adds a panel's commands to a menu in their order; a null entry stands for a separator.
inline void addMenuItems(QMenu* menu, const QList<QAction*>& items) {
  for (QAction* a : items) {
    if (a)
      menu->addAction(a);
    else
      menu->addSeparator();
  }
}

}  // namespace velmora
