#pragma once
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace velmora::test {

// The access key a caption marks with "&" (upper case), or a null character; "&&" is a plain "&".
inline QChar accessKeyOf(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return caption[i + 1].toUpper();
  }
  return {};
}

// Who answers an Alt+letter: "objectName caption".
inline QString keyOwnerText(const QObject* owner, const QString& caption) {
  return owner->objectName() + QLatin1Char(' ') + caption;
}

// The access keys that `window` itself answers (Alt+letter), each with what carries it: buttons,
// check boxes, options, labels with a buddy, group boxes, tabs and the titles of its menu bar.
// Controls hidden in the window are left out: their keys do nothing while they are hidden.
inline QMap<QChar, QStringList> windowAccessKeys(QWidget* window) {
  QMap<QChar, QStringList> keys;
  auto add = [&](const QObject* owner, const QString& caption) {
    if (const QChar k = accessKeyOf(caption); !k.isNull()) keys[k] << keyOwnerText(owner, caption);
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b, b->text());
    else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) add(l, l->text());
    else if (auto* g = qobject_cast<QGroupBox*>(w)) add(g, g->title());
    else if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) add(t, t->tabText(i));
    else if (auto* bar = qobject_cast<QMenuBar*>(w))
      for (QAction* a : bar->actions())
        if (a->isVisible() && a->menu()) add(a->menu(), a->text());
  }
  return keys;
}

// The access keys of one menu's items, each with the item that carries it.
inline QMap<QChar, QStringList> menuAccessKeys(const QMenu* menu) {
  QMap<QChar, QStringList> keys;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    const QObject* owner = a->menu() ? static_cast<const QObject*>(a->menu()) : a;
    if (const QChar k = accessKeyOf(a->text()); !k.isNull()) keys[k] << keyOwnerText(owner, a->text());
  }
  return keys;
}

inline void addClashes(const QString& where, const QMap<QChar, QStringList>& keys, QStringList& out) {
  for (auto it = keys.cbegin(); it != keys.cend(); ++it)
    if (it.value().size() > 1) out << QStringLiteral("%1 Alt+%2: %3").arg(where, it.key(), it.value().join(QStringLiteral(" | ")));
}

// Every Alt+letter of `window` that more than one thing answers: in the window itself, and in
// each of its menus (menu-bar menus, their submenus and popups the window owns), where the same
// letter on two items of one menu only moves between them.
inline QStringList accessKeyClashes(QWidget* window) {
  QStringList clashes;
  addClashes(window->objectName(), windowAccessKeys(window), clashes);
  for (const QMenu* menu : window->findChildren<QMenu*>()) {
    // An unnamed, untitled menu is the toolkit's own (a menu bar's overflow repeats its titles).
    if (menu->objectName().isEmpty() && menu->title().isEmpty()) continue;
    addClashes(window->objectName() + QLatin1Char('/') + menu->objectName() + QLatin1Char(' ') + menu->title(),
               menuAccessKeys(menu), clashes);
  }
  return clashes;
}

// The one thing that answers Alt+`key` in `window` ("objectName caption"), or every answer joined
// when there are several, or an empty text when none does.
inline QString accessKeyOwner(QWidget* window, QChar key) {
  return windowAccessKeys(window).value(key.toUpper()).join(QStringLiteral(" | "));
}

// The same for an item of `menu`.
inline QString menuKeyOwner(const QMenu* menu, QChar key) {
  return menuAccessKeys(menu).value(key.toUpper()).join(QStringLiteral(" | "));
}

// The grids and lists of `window` that keep Tab to themselves, moving from cell to cell, so that
// the keyboard cannot leave them by Tab.
inline QStringList gridsKeepingTab(QWidget* window) {
  QStringList out;
  for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
    if (v->window() == window && v->tabKeyNavigation()) out << v->objectName();
  return out;
}

}  // namespace velmora::test
