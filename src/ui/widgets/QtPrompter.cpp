#include "ui/widgets/QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QCloseEvent>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "ui/widgets/BusyCursor.h"

namespace velmora {

namespace {
QWidget* parentWidget() { return QApplication::activeWindow(); }
}

MsgAnswer QtPrompter::showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) {
  return show(text, title, icon, buttons, std::nullopt);
}

MsgAnswer QtPrompter::showQuestion(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons, MsgAnswer enterAnswer) {
  return show(text, title, icon, buttons, enterAnswer);
}

MsgAnswer QtPrompter::show(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                           std::optional<MsgAnswer> enterAnswer) {
  // The box takes the player's answer: no busy pointer over it.
  windowShows();
  const AnswerPointer answering;
  QMessageBox box(parentWidget());
  box.setWindowTitle(title);
  // Messages carry file lines, names and paths: shown as they are, never read as markup or links.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  if (enterAnswer) {
    switch (*enterAnswer) {
      case MsgAnswer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
      case MsgAnswer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
      case MsgAnswer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
      case MsgAnswer::No: box.setDefaultButton(QMessageBox::No); break;
    }
  }
  switch (box.exec()) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: return MsgAnswer::Cancel;
  }
}

QString QtPrompter::input(const QString& prompt, const QString& title, const QString& defaultText, bool password) {
  windowShows();
  const AnswerPointer answering;
  QInputDialog dialog(parentWidget());
  dialog.setWindowTitle(title);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setLabelText(prompt);
  dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
  dialog.setTextValue(defaultText);
  // A prompt can name a profile or a file: plain text, as in the message boxes.
  for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  // The box shows its default answer whole (a name with its date and time), within the screen.
  if (auto* box = dialog.findChild<QLineEdit*>()) {
    const int needed = box->fontMetrics().horizontalAdvance(defaultText) + 24;
    box->setMinimumWidth(std::min(needed, 900));
  }
  return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

QString QtPrompter::openFile(const QString& title, const QString& folder, const QString& filter) {
  windowShows();
  const AnswerPointer answering;
  return QFileDialog::getOpenFileName(parentWidget(), title, folder, filter);
}

QString QtPrompter::saveFile(const QString& title, const QString& suggestedPath, const QString& filter) {
  windowShows();
  const AnswerPointer answering;
  return QFileDialog::getSaveFileName(parentWidget(), title, suggestedPath, filter);
}

bool QtPrompter::runCancellable(const QString& text, const QString& title, const CancellableWork& work) {
  std::atomic<bool> cancelled{false};
  QProgressDialog dialog(text, QStringLiteral("取消"), 0, 0, parentWidget());
  dialog.setWindowTitle(title);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAutoReset(false);
  dialog.setAutoClose(false);
  dialog.setMinimumDuration(0);
  for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  // The work stops at its next look at the flag; the dialog stays until it has.
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
    cancelled = true;
    dialog.setLabelText(QStringLiteral("正在取消…"));
    dialog.show();
  });
  dialog.show();
  // The dialog is modal: while `work` waits through the event loop, its Cancel button is the one
  // control the player can reach.
  work(cancelled);
  return !cancelled;
}

BusyToken QtPrompter::showBusy() { return std::make_shared<BusyCursor>(); }

namespace {
// A work's progress with nothing to stop: Escape and the frame's close leave it up, as a hidden
// one would leave the windows taking no input with nothing to say why.
class UnstoppableProgress final : public QProgressDialog {
 public:
  using QProgressDialog::QProgressDialog;
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* e) override { e->ignore(); }
};
}  // namespace

BusyToken QtPrompter::progress(const QString& text, const QString& title) {
  // Due from about 300 ms on, but never over a window that came up after the work began (a warning
  // told meanwhile): that one would lose its input to the progress. It comes up once that one is
  // closed, if the work still goes on.
  class Shown final : public QObject {
   public:
    Shown(const QString& text, const QString& title)
        : text_(text), title_(title), parent_(QApplication::activeWindow()), under_(QApplication::activeModalWidget()) {
      due_.setSingleShot(true);
      connect(&due_, &QTimer::timeout, this, &Shown::showWhenFree);
      due_.start(300);
    }
    // The dialog goes with the token, unless the window it was opened over took it along.
    ~Shown() override { delete dialog_.data(); }

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (watched == blocking_ && event->type() == QEvent::Hide) recheckLater();
      return false;
    }

   private:
    void showWhenFree() {
      if (dialog_) return;
      if (blocking_) blocking_->removeEventFilter(this);
      blocking_ = QApplication::activeModalWidget();
      if (blocking_ && blocking_ != under_) {
        blocking_->installEventFilter(this);
        connect(blocking_, &QObject::destroyed, this, &Shown::recheckLater, Qt::UniqueConnection);
        return;
      }
      blocking_ = nullptr;
      dialog_ = new UnstoppableProgress(text_, QString(), 0, 0, parent_);
      dialog_->setObjectName(QStringLiteral("workProgress"));
      dialog_->setWindowTitle(title_);
      dialog_->setWindowModality(Qt::ApplicationModal);
      dialog_->setCancelButton(nullptr);
      dialog_->setMinimumDuration(0);
      dialog_->show();
    }
    // Once the window in the way has gone from the modal windows.
    void recheckLater() { QTimer::singleShot(0, this, &Shown::showWhenFree); }

    BusyCursor cursor_;
    const QString text_, title_;
    const QPointer<QWidget> parent_;
    // The modal window the work began under, which the progress may cover.
    const QPointer<QWidget> under_;
    QPointer<QWidget> blocking_;
    QTimer due_;
    QPointer<QProgressDialog> dialog_;
  };
  return std::make_shared<Shown>(text, title);
}

BusyToken QtPrompter::countedProgress(const QString& text, const QString& title, const QString& objectName,
                                     const WorkCount& count) {
  struct Shown {
    BusyCursor cursor;
    QProgressDialog dialog;
    QTimer show;
    Shown(const QString& text, const QString& title, const QString& objectName, const WorkCount& count)
        : dialog(text, QStringLiteral("取消"), 0, 0, QApplication::activeWindow()) {
      // The dialog's scale is an int: a larger count is shown in proportion.
      const qsizetype scale = std::max<qsizetype>(1, count.total / std::numeric_limits<int>::max() + 1);
      dialog.setObjectName(objectName);
      dialog.setWindowTitle(title);
      dialog.setWindowModality(Qt::ApplicationModal);
      dialog.setMinimumDuration(0);
      dialog.setRange(0, int(count.total / scale));
      const auto shownCount = [count, scale] { return int(std::min(count.done->load(), count.total) / scale); };
      dialog.setValue(shownCount());
      if (count.cancel) QObject::connect(&dialog, &QProgressDialog::canceled, [cancel = count.cancel] { *cancel = true; });
      // The count is shown as it goes; the end comes with the work's outcome.
      QObject::connect(&show, &QTimer::timeout, &dialog, [this, shownCount] {
        if (!dialog.wasCanceled()) dialog.setValue(shownCount());
      });
      show.start(100);
    }
  };
  return std::make_shared<Shown>(text, title, objectName, count);
}

}  // namespace velmora
