#pragma once
#include <QMap>
#include <QTableView>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>
#include <QTextDocumentFragment>
#include <QString>
#include <QEvent>
#include <QFontMetrics>
#include <QMetaObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

#include "support/GridReadability.h"

namespace velmora::test {

// A window a test hook will answer. Any other modal window that waits in a loop of its own fails
// the test at once (ModalGuard.cpp), rather than waiting for the watchdog.
inline constexpr char kAnsweredByTest[] = "velmoraAnsweredByTest";
inline void markAnswered(QWidget* window) { window->setProperty(kAnsweredByTest, true); }
inline bool isAnswered(const QWidget* window) { return window->property(kAnsweredByTest).toBool(); }

// Watches the application for the Show of a window that `matches` accepts and then queues `fn`
// once: it runs inside that window's modal loop or popup, as soon as the loop runs.
class ShowHook : public QObject {
 public:
  ShowHook(bool (*matches)(QWidget*), std::function<void()> fn) : matches_(matches), fn_(std::move(fn)) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !fired_ && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow() && matches_(w)) {
        fired_ = true;
        markAnswered(w);
        QMetaObject::invokeMethod(this, [this] { fn_(); }, Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  bool (*matches_)(QWidget*);
  std::function<void()> fn_;
  bool fired_ = false;
};

// Runs `fn` once the next window of type T (a dialog, a popup menu) that the code under test
// shows is up, from within its own event loop: no timer, so the answer comes neither early nor
// late. The hook lasts as long as the returned object; when no such window shows, nothing runs.
template <class T = QWidget>
[[nodiscard]] std::unique_ptr<ShowHook> whenShown(std::function<void()> fn) {
  return std::make_unique<ShowHook>([](QWidget* w) { return dynamic_cast<T*>(w) != nullptr; }, std::move(fn));
}

// The visible top-level window of that objectName and type, or nullptr.
template <class T>
T* topLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible())
      if (auto* t = qobject_cast<T*>(w)) return t;
  return nullptr;
}

// The controls below `root` that an accessibility tool announces: buttons, boxes, lists, sliders,
// drawing surfaces and labels that show no text of their own.
inline QList<QWidget*> announcedControls(QWidget* root) {
  QList<QWidget*> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // Qt's own parts: a grid's headers and corner, a combo box's editor, the scroll bars of
    // scrolled areas, popups.
    if (w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<QAbstractItemView*>(w->parentWidget()) ||
        qobject_cast<QComboBox*>(w->parentWidget()) ||
        (qobject_cast<QAbstractSlider*>(w) && w->objectName().isEmpty()) || w->window() != root->window())
      continue;
    auto* label = qobject_cast<QLabel*>(w);
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractSlider*>(w) || w->inherits("velmora::PictureBox") ||
                         (label && label->text().isEmpty());
    if (control) out << w;
  }
  return out;
}

inline QString accessibleNameOf(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

inline QString controlText(QWidget* w) { return w->objectName() + "(" + w->metaObject()->className() + ")"; }

// The controls below `root` that an accessibility tool would find without a name.
inline QStringList unnamedControls(QWidget* root) {
  QStringList unnamed;
  for (QWidget* w : announcedControls(root))
    if (accessibleNameOf(w).isEmpty()) unnamed << controlText(w);
  return unnamed;
}

// The controls below `root` that the program names and a screen reader hears by another name (a
// list on this platform, by toolkit default, is heard by the entry it shows).
inline QStringList misheardNames(QWidget* root) {
  QStringList misheard;
  for (QWidget* w : announcedControls(root))
    if (const QString given = w->accessibleName().trimmed(); !given.isEmpty() && accessibleNameOf(w) != given)
      misheard << QStringLiteral("%1 named “%2” is heard as “%3”").arg(controlText(w), given, accessibleNameOf(w));
  return misheard;
}

// The names that two or more controls of `root` share: a screen-reader user could not tell them
// apart.
inline QStringList sharedAccessibleNames(QWidget* root) {
  QMap<QString, QStringList> byName;
  for (QWidget* w : announcedControls(root)) {
    const QString name = accessibleNameOf(w);
    if (!name.isEmpty()) byName[name] << controlText(w);
  }
  QStringList shared;
  for (auto it = byName.cbegin(); it != byName.cend(); ++it)
    if (it.value().size() > 1) shared << it.key() + ": " + it.value().join(' ');
  return shared;
}

// The labels below `root` that have an accessible name and show a value a screen reader cannot
// reach: such a label gives its value as its accessible description (the name alone, "所需金额",
// says what it is, not how much).
inline QStringList unreadableValues(QWidget* root) {
  QStringList faults;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (label->window() != root->window() || !label->isVisibleTo(root->window())) continue;
    const QString name = label->accessibleName().trimmed();
    // A label that paints its text otherwise (rounded, in another form) says what it paints.
    const QVariant painted = label->property("shownText");
    QString shown = painted.isValid() ? painted.toString() : label->text();
    if (Qt::mightBeRichText(shown)) shown = QTextDocumentFragment::fromHtml(shown).toPlainText();
    shown = shown.trimmed();
    if (name.isEmpty() || shown.isEmpty() || shown == name) continue;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
    const QString heard = iface ? iface->text(QAccessible::Name) + ' ' + iface->text(QAccessible::Description) : QString();
    if (!heard.contains(shown))
      faults << QStringLiteral("%1 shows \"%2\" but a screen reader hears \"%3\"").arg(controlText(label), shown, heard.trimmed());
  }
  return faults;
}

// The names a screen reader finds missing below an accessible object: each visible child without a
// name, as "parent > role".
inline void unnamedParts(QAccessibleInterface* iface, const QString& path, QStringList& out) {
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    if (!child || child->state().invisible) continue;
    const QString where = path + QStringLiteral(" > ") + QString::number(int(child->role()), 16);
    if (child->text(QAccessible::Name).trimmed().isEmpty()) out << where + QStringLiteral(" has no name");
    unnamedParts(child, where, out);
  }
}

// The parts below an accessible object that tell its `name` or `description` again: a reader
// would hear them twice.
inline void repeatedParts(QAccessibleInterface* iface, const QString& name, const QString& description,
                          const QString& path, QStringList& out) {
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    if (!child || child->state().invisible) continue;
    const QString where = path + QStringLiteral(" > ") + QString::number(int(child->role()), 16);
    if (!name.isEmpty() && child->text(QAccessible::Name).trimmed() == name) out << where + QStringLiteral(" repeats the name");
    if (!description.trimmed().isEmpty() && child->text(QAccessible::Description).trimmed() == description.trimmed())
      out << where + QStringLiteral(" repeats the values");
    repeatedParts(child, name, description, where, out);
  }
}

// What a screen reader misses of the charts of `window`: each chart (a chart view or drawing
// surface) tells its plotted values in its description, once, and every part of it, and of a
// chart window, has a name.
inline QStringList chartFaults(QWidget* window) {
  QStringList faults;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window)) continue;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (!iface || !(w->inherits("QChartView") || iface->role() == QAccessible::Chart)) continue;
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (name.isEmpty()) faults << controlText(w) + QStringLiteral(" chart has no name");
    if (iface->text(QAccessible::Description).trimmed().isEmpty())
      faults << controlText(w) + QStringLiteral(" chart \"") + name + QStringLiteral("\" tells no values");
    unnamedParts(iface, controlText(w), faults);
    repeatedParts(iface, name, iface->text(QAccessible::Description), controlText(w), faults);
  }
  // A chart window's own parts beside the chart (its size grip, a legend) have names too.
  if (window->inherits("velmora::ChartFrame"))
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window))
      unnamedParts(iface, controlText(window), faults);
  return faults;
}

// The work area of a 1024×768 screen less a 48-pixel taskbar. The window tests run on an
// offscreen screen of that size (laptop-screen.json), so a window sized from its screen is sized
// as on a laptop; every window, title bar and frame included, must fit it.
inline constexpr int kLaptopWidth = 1024;
inline constexpr int kLaptopHeight = 768 - 48;
// What a desktop adds above a window's frame and the offscreen platform does not: the title bar.
// (The offscreen frame has the borders, 2 pixels a side.)
inline constexpr int kTitleBar = 30;

// `client`, the size of `window` without its frame, with the frame and title bar around it.
inline QSize framedSize(QWidget* window, const QSize& client) {
  const QSize frame = window->isVisible() ? window->frameGeometry().size() - window->size() : QSize(4, 4);
  return client + frame + QSize(0, kTitleBar);
}

inline bool fitsLaptop(const QSize& framed) { return framed.width() <= kLaptopWidth && framed.height() <= kLaptopHeight; }

// The least size `window` can be given.
inline QSize leastSize(QWidget* window) { return window->minimumSizeHint().expandedTo(window->minimumSize()); }

// Whether `window` can be made small enough for a 1024×768 screen, frame included, without hiding
// a control (the parts that do not fit must scroll).
inline bool fitsLaptopScreen(QWidget* window) { return fitsLaptop(framedSize(window, leastSize(window))); }

inline QString sizeText(const QSize& s) { return QStringLiteral("%1×%2").arg(s.width()).arg(s.height()); }

// What is wrong with the size of `window` on a 1024×768 screen: it cannot be made small enough,
// or it opens (a shown window as it is, one not shown yet at the size it was given) larger than
// the work area, its frame and title bar included.
inline QStringList sizeFaults(QWidget* window) {
  QStringList faults;
  const QSize least = framedSize(window, leastSize(window));
  if (!fitsLaptop(least))
    faults << QStringLiteral("needs %1 with its frame, more than a 1024×768 screen").arg(sizeText(least));
  // A maximized window is fitted to the work area, title bar included, by the window manager.
  if (!window->isMaximized() && (window->isVisible() || window->testAttribute(Qt::WA_Resized))) {
    const QSize opened = framedSize(window, window->size());
    if (!fitsLaptop(opened))
      faults << QStringLiteral("opens at %1 with its frame, more than a 1024×768 screen").arg(sizeText(opened));
  }
  return faults;
}

// The labels and buttons of a shown window whose caption is cut: narrower than their text.
inline QStringList cutTexts(QWidget* window) {
  QStringList cut;
  if (!window->isVisible()) return cut;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    int needs = 0;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
      text = label->text();
      needs = label->sizeHint().width();
      // A label that fits its text to its width by its own rule (FitLabel) paints what it says.
      if (const QVariant font = label->property("shownFont"); font.isValid()) {
        text = label->property("shownText").toString();
        const QMargins m = label->contentsMargins();
        needs = QFontMetrics(font.value<QFont>()).horizontalAdvance(text) + m.left() + m.right();
      }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      // A tool bar's buttons show their icon; the caption is their tip.
      auto* tool = qobject_cast<QToolButton*>(w);
      if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)) continue;
      text = QString(button->text()).remove('&');
      needs = button->fontMetrics().horizontalAdvance(text);
    } else {
      continue;
    }
    if (w->width() < needs)
      cut << QStringLiteral("%1 “%2” is %3 px of %4").arg(w->objectName(), text).arg(w->width()).arg(needs);
  }
  return cut;
}

// Whether all of `w` is in sight in its shown window: shown, and cut by no scroll area or frame
// around it nor by the window's edge.
inline bool whollyInSight(QWidget* w) {
  if (!w || !w->isVisible()) return false;
  for (QWidget* outer = w->parentWidget(); outer; outer = outer->parentWidget()) {
    if (!outer->rect().contains(QRect(w->mapTo(outer, QPoint(0, 0)), w->size()))) return false;
    if (outer->isWindow()) break;
  }
  return true;
}

// Whether the point `at` of `w` is in sight in its window: cut by no scroll area or frame around
// it nor by the window's edge.
inline bool inSight(QWidget* w, const QPoint& at) {
  for (QWidget* outer = w; outer; outer = outer->parentWidget()) {
    if (!outer->rect().contains(w->mapTo(outer, at))) return false;
    if (outer->isWindow()) break;
  }
  return true;
}

// Reaches a button's own hit test, which the toolkit keeps for its subclasses.
struct ButtonHitTest : QAbstractButton {
  static bool hits(const QAbstractButton* b, const QPoint& pos) { return (b->*&ButtonHitTest::hitButton)(pos); }
};

// The options and check boxes of a shown window that a click at the middle of their box would
// miss: of the box the accessibility bus reports for them, where a pointer tool clicks (voice
// control's "click 过滤剩余"), and of the box the layout gave them, where the player sees the
// control. Another control shows there, or the button takes a click only on its mark and caption.
// Nothing is clicked.
inline QStringList offCentreClicks(QWidget* window) {
  QStringList faults;
  if (!window->isVisible()) return faults;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (!b->isCheckable() || !b->isVisible() || b->window() != window) continue;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
    const QString what = QStringLiteral("%1 “%2”").arg(controlText(b), QString(b->text()).remove('&'));
    const std::pair<QString, QPoint> middles[] = {
        {QStringLiteral("accessible box"), iface ? b->mapFromGlobal(iface->rect().center()) : b->rect().center()},
        {QStringLiteral("box"), b->rect().center()}};
    for (const auto& [box, middle] : middles) {
      if (!inSight(b, middle)) continue;  // scrolled away: nothing to click there
      QWidget* const hit = window->childAt(b->mapTo(window, middle));
      if (hit != b && !b->isAncestorOf(hit))
        faults << QStringLiteral("%1 shows %2 at the middle of its %3").arg(what, hit ? controlText(hit) : QStringLiteral("nothing"), box);
      else if (!ButtonHitTest::hits(b, middle))
        faults << QStringLiteral("%1 takes no click at the middle of its %2, %3 px wide").arg(what, box).arg(b->width());
    }
  }
  return faults;
}

// Everything the shared walk finds wrong with a window: controls without a name or heard by
// another name than theirs, names that several controls share, values a screen reader cannot
// hear, charts that do not tell their values, a window too large for a 1024×768 screen,
// captions cut, and options and check boxes a click at the middle of their box misses.
inline QStringList accessibilityFaults(QWidget* window) {
  QStringList faults = unnamedControls(window) << misheardNames(window);
  for (const QString& shared : sharedAccessibleNames(window)) faults << QStringLiteral("shared name ") + shared;
  faults << unreadableValues(window) << chartFaults(window) << sizeFaults(window) << cutTexts(window)
         << offCentreClicks(window);
  // The numbers of the lists' first pages.
  if (window->isVisible())
    for (QTableView* view : window->findChildren<QTableView*>())
      if (view->isVisible())
        for (const QString& cell : cutNumbers(view, 100)) faults << view->objectName() + QStringLiteral(" cuts ") + cell;
  return faults;
}

}  // namespace velmora::test
