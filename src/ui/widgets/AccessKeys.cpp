/*
 * Keeps access keys distinct within one window or one menu. The captions of that scope are
 * gathered as text plus a function that writes the text back, so settle() treats buttons, labels,
 * tabs and menu titles alike and draws their letters from one pool. An event filter on the
 * application starts this at the Show event of a window or menu. Settling again is harmless, since
 * a settled caption either carries its marker or has lost its brackets.
 */
#include "ui/widgets/AccessKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <functional>
#include <vector>

namespace velmora {

namespace {

// A caption's text and how to write it back.
struct Caption {
  QString text;
  std::function<void(const QString&)> write;
};

// Gives each caption that shows an unmarked "(X)" a free letter, in the order given; the marked
// keys stand as they are.
void settle(std::vector<Caption>& captions) {
  // Matches one letter or digit in brackets, so "(12)" and the already marked "(&P)" are passed
  // over.
  static const QRegularExpression unmarked(QStringLiteral("\\(([A-Za-z0-9])\\)"));
  QSet<QChar> taken;
  // Marked keys are collected before anything is changed, so a marked caption late in the list
  // still keeps its letter from an unmarked one ahead of it.
  for (const Caption& c : captions)
    if (const QChar k = accessKeyOf(c.text); !k.isNull()) taken.insert(k);
  for (Caption& c : captions) {
    if (!accessKeyOf(c.text).isNull()) continue;
    const QRegularExpressionMatch m = unmarked.match(c.text);
    if (!m.hasMatch()) continue;
    QChar key = m.captured(1).at(0).toUpper();
    if (taken.contains(key)) {
      key = QChar();
      // With P and A taken, "Print(P)" becomes "Print(&B)". Only letters are tried as
      // replacements, even where the caption showed a digit.
      for (char l = 'A'; l <= 'Z' && key.isNull(); ++l)
        if (!taken.contains(QLatin1Char(l))) key = QLatin1Char(l);
    }
    QString text = c.text;
    if (key.isNull()) {
      text.remove(m.capturedStart(), m.capturedLength());
      text = text.trimmed();
    } else {
      text.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("(&%1)").arg(key));
      taken.insert(key);
    }
    c.write(text);
  }
}

class AccessKeySettler : public QObject {
 public:
  AccessKeySettler() : QObject(qApp) {
    setObjectName(QStringLiteral("accessKeySettler"));
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // A menu is a window too, so it has to be tested first.
    if (auto* menu = qobject_cast<QMenu*>(w)) settleMenuKeys(menu);
    else if (w->isWindow()) settleAccessKeys(w);
    return false;
  }
};

}  // namespace

QChar accessKeyOf(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    // Both characters of "&&" are skipped: "A&&B(&c)" gives C. A lone "&" at the very end marks
    // nothing.
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return caption[i + 1].toUpper();
  }
  return {};
}

void settleMenuKeys(QMenu* menu) {
  std::vector<Caption> captions;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) captions.push_back({a->text(), [a](const QString& t) { a->setText(t); }});
  settle(captions);
}

void settleAccessKeys(QWidget* window) {
  std::vector<Caption> captions;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // The search also descends into child dialogs, which are windows with a pool of their own.
    if (w->window() != window) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      captions.push_back({b->text(), [b](const QString& t) { b->setText(t); }});
    } else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) {
      captions.push_back({l->text(), [l](const QString& t) { l->setText(t); }});
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      captions.push_back({g->title(), [g](const QString& t) { g->setTitle(t); }});
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < tabs->count(); ++i)
        captions.push_back({tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); }});
    } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
      for (QAction* a : bar->actions())
        if (a->menu()) captions.push_back({a->text(), [a](const QString& t) { a->setText(t); }});
    }
  }
  settle(captions);
  // Each menu is settled separately, so its items may reuse letters held by the window.
  for (QMenu* menu : window->findChildren<QMenu*>()) settleMenuKeys(menu);
}

void installAccessKeySettler() {
  if (!qApp->findChild<AccessKeySettler*>(QStringLiteral("accessKeySettler"), Qt::FindDirectChildrenOnly))
    new AccessKeySettler;
}

}  // namespace velmora
