#include "ui/filter/FilterButtons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>


namespace velmora::filter {

StepOption::StepOption(const QString& caption, QWidget* parent) : CommandOption(caption, parent) {
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (!mouseDown_) emit run();  // keyboard, accessibility press, click()
  });
}

void StepOption::setRecordable(bool on) {
  recordable_ = on;
  disconnect(this, &QWidget::customContextMenuRequested, this, nullptr);
  setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
  if (on) connect(this, &QWidget::customContextMenuRequested, this, [this] { emit recordRequested(); });
}

void StepOption::markRun() {
  hasRun_ = true;
  setStyleSheet(QStringLiteral("color: rgb(0,0,255);"));
}

void StepOption::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    mouseDown_ = true;
    CommandOption::mousePressEvent(event);
    emit run();
    return;
  }
  event->accept();
  // The context menu event that follows a right press records.
  if (event->button() == Qt::RightButton && recordable_) return;
  emit run();
}

void StepOption::mouseReleaseEvent(QMouseEvent* event) {
  CommandOption::mouseReleaseEvent(event);
  mouseDown_ = false;
}

EventHook::EventHook(QObject* watched, Handler handler) : QObject(watched), handler_(std::move(handler)) {
  watched->installEventFilter(this);
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) { return handler_(watched, event); }

void filterKeys(QLineEdit* box, bool (*accepts)(QChar)) {
  new EventHook(box, [accepts](QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty() || !text[0].isPrint() || (key->modifiers() & Qt::ControlModifier)) return false;
    for (QChar c : text)
      if (!accepts(c)) {
        QApplication::beep();
        return true;
      }
    return false;
  });
}

QObject* onFocusOut(QLineEdit* box, std::function<void()> handler) {
  return new EventHook(box, [handler = std::move(handler)](QObject*, QEvent* event) {
    if (event->type() == QEvent::FocusOut) handler();
    return false;
  });
}

}  // namespace velmora::filter
