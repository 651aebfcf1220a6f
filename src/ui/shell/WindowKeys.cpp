#include "ui/shell/WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

#include "ui/shell/FrmAbout.h"

namespace velmora {

namespace {

const char* const kHelpPage = "helpPage";

// Watches every key press of the program for F1: a window's own shortcut would be blocked by a
// modal window, or clash with the main window's while a tool window is active.
class HelpKey : public QObject {
 public:
  HelpKey() : QObject(qApp) {
    setObjectName(QStringLiteral("helpKey"));
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier || !watched->isWidgetType())
      return false;
    QWidget* window = static_cast<QWidget*>(watched)->window();
    HelpWindow::showPage(helpPageOf(window), window);
    return true;
  }
};

}  // namespace

void closeOnEscape(QWidget* window) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

void setHelpPage(QWidget* window, const QString& page) { window->setProperty(kHelpPage, page); }

QString helpPageOf(const QWidget* window) {
  for (const QWidget* w = window; w; w = w->parentWidget()) {
    const QString page = w->property(kHelpPage).toString();
    if (!page.isEmpty()) return page;
  }
  return QStringLiteral("index.html");
}

void installHelpKey() {
  if (!qApp->findChild<HelpKey*>(QStringLiteral("helpKey"), Qt::FindDirectChildrenOnly)) new HelpKey;
}

}  // namespace velmora
