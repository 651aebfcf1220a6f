// Linked into every window test program: a modal window that waits in an event loop of its own
// with no test hook to answer it would wait for a player that never comes, until the watchdog
// kills the program minutes later. It fails the test within seconds instead, naming the window.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <QtGlobal>
#include <vector>

#include "support/UiHelpers.h"

namespace velmora::test {

namespace {

QString describe(QWidget* w) {
  QString text;
  if (auto* box = qobject_cast<QMessageBox*>(w))
    text = box->text();
  else if (auto* input = qobject_cast<QInputDialog*>(w))
    text = input->labelText();
  QString who = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) who += " " + w->objectName();
  return QStringLiteral("%1 \"%2\"%3").arg(who, w->windowTitle(), text.isEmpty() ? QString() : ": " + text);
}

// How long a modal window may wait unanswered in a loop of its own: longer than any nested loop
// a test legitimately runs under a window it shows itself (a popup answered by its hook, short
// store work), far shorter than the watchdog. VELMORA_MODAL_GRACE_MS sets it.
int graceMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("VELMORA_MODAL_GRACE_MS", &ok);
  return ok && ms > 0 ? ms : 3000;
}

class ModalGuard final : public QObject {
 public:
  ModalGuard() : grace_(graceMs()) {
    connect(&timer_, &QTimer::timeout, this, &ModalGuard::look);
    timer_.setInterval(kTick);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // A progress dialog ends with its work, not with an answer.
    if (!w->isWindow() || !w->isModal() || qobject_cast<QProgressDialog*>(w)) return false;
    for (const Watch& watch : watches_)
      if (watch.window == w) return false;
    // exec() shows the window and then enters its own loop, one level deeper than at the show.
    watches_.push_back({w, QThread::currentThread()->loopLevel(), 0});
    if (!timer_.isActive()) timer_.start();
    return false;
  }

 private:
  static constexpr int kTick = 100;
  struct Watch {
    QPointer<QWidget> window;
    int levelAtShow;
    int waitedMs;
  };

  // A watched window waits for a player while the loop runs deeper than where it was shown, it is
  // the window that takes the input, and no popup (a menu a hook answers) has the loop.
  void look() {
    for (auto it = watches_.begin(); it != watches_.end();) {
      QWidget* w = it->window.data();
      if (!w || !w->isVisible() || !w->isModal()) {
        it = watches_.erase(it);
        continue;
      }
      const bool waiting = QThread::currentThread()->loopLevel() > it->levelAtShow &&
                           QApplication::activeModalWidget() == w && !QApplication::activePopupWidget();
      if (isAnswered(w)) {
        // A hook that failed a check inside the window returned without closing it, and nothing
        // else will: closed, the test goes on to tell its failure instead of waiting for the watchdog.
        if (waiting && QTest::currentTestFailed()) {
          it = watches_.erase(it);
          w->close();
          continue;
        }
        ++it;
        continue;
      }
      it->waitedMs = waiting ? it->waitedMs + kTick : 0;
      if (it->waitedMs >= grace_)
        qFatal("unexpected modal window %s: no test hook answers it", qPrintable(describe(w)));
      ++it;
    }
    if (watches_.empty()) timer_.stop();
  }

  const int grace_;
  QTimer timer_;
  std::vector<Watch> watches_;
};

}  // namespace

}  // namespace velmora::test

namespace {
// The application owns the guard, which goes with it at exit.
void installModalGuard() {
  auto* guard = new velmora::test::ModalGuard;
  guard->setParent(qApp);
  qApp->installEventFilter(guard);
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installModalGuard)
