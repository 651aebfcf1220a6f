#pragma once
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include "ui/widgets/AccessKeys.h"

namespace velmora::test {

// The access key a caption marks with "&", read as the program reads it.
using velmora::accessKeyOf;

// Whether a caption shows a letter "(X)" that is not its access key: the key was taken by
// another command, and the letter would promise what Alt+X does not do.
inline bool showsAnotherLetter(const QString& caption) {
  static const QRegularExpression unmarked(QStringLiteral("\\([A-Za-z0-9]\\)"));
  return caption.contains(unmarked);
}

// Who answers an Alt+letter: "objectName caption".
inline QString keyOwnerText(const QObject* owner, const QString& caption) {
  return owner->objectName() + QLatin1Char(' ') + caption;
}

// Calls `fn(owner, caption)` for every caption that `window` itself shows and answers by Alt+letter:
// buttons, check boxes, options, labels with a buddy, group boxes, tabs and the titles of its menu
// bar. Controls hidden in the window are left out: their keys do nothing while they are hidden.
template <class Fn>
void forEachWindowCaption(QWidget* window, Fn fn) {
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) fn(b, b->text());
    else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) fn(l, l->text());
    else if (auto* g = qobject_cast<QGroupBox*>(w)) fn(g, g->title());
    else if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) fn(t, t->tabText(i));
    else if (auto* bar = qobject_cast<QMenuBar*>(w))
      for (QAction* a : bar->actions())
        if (a->isVisible() && a->menu()) fn(a->menu(), a->text());
  }
}

// The access keys that `window` itself answers (Alt+letter), each with what carries it.
inline QMap<QChar, QStringList> windowAccessKeys(QWidget* window) {
  QMap<QChar, QStringList> keys;
  forEachWindowCaption(window, [&](const QObject* owner, const QString& caption) {
    if (const QChar k = accessKeyOf(caption); !k.isNull()) keys[k] << keyOwnerText(owner, caption);
  });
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

// The captions of `window` and its menus that show a letter "(X)" which is not their key.
inline QStringList lettersNotKeys(QWidget* window) {
  QStringList out;
  auto check = [&](const QObject* owner, const QString& caption) {
    if (showsAnotherLetter(caption)) out << keyOwnerText(owner, caption) + QStringLiteral(" shows a letter that is not its key");
  };
  forEachWindowCaption(window, check);
  for (const QMenu* menu : window->findChildren<QMenu*>())
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isVisible()) check(a->menu() ? static_cast<const QObject*>(a->menu()) : a, a->text());
  return out;
}

// Every Alt+letter of `window` that more than one thing answers: in the window itself, and in
// each of its menus (menu-bar menus, their submenus and popups the window owns), where the same
// letter on two items of one menu only moves between them; and every caption that shows a letter
// which is not its key.
inline QStringList accessKeyClashes(QWidget* window) {
  QStringList clashes;
  addClashes(window->objectName(), windowAccessKeys(window), clashes);
  for (const QMenu* menu : window->findChildren<QMenu*>()) {
    // An unnamed, untitled menu is the toolkit's own (a menu bar's overflow repeats its titles).
    if (menu->objectName().isEmpty() && menu->title().isEmpty()) continue;
    addClashes(window->objectName() + QLatin1Char('/') + menu->objectName() + QLatin1Char(' ') + menu->title(),
               menuAccessKeys(menu), clashes);
  }
  clashes << lettersNotKeys(window);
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
