#include "ui/widgets/QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>

#include "ui/widgets/BusyCursor.h"

namespace velmora {

namespace {
QWidget* parentWidget() { return QApplication::activeWindow(); }
}

MsgAnswer QtPrompter::message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) {
  QMessageBox box(parentWidget());
  box.setWindowTitle(title);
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
  switch (box.exec()) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: return MsgAnswer::Cancel;
  }
}

QString QtPrompter::input(const QString& prompt, const QString& title, const QString& defaultText, bool password) {
  bool ok = false;
  const QString text = QInputDialog::getText(parentWidget(), title, prompt,
                                             password ? QLineEdit::Password : QLineEdit::Normal, defaultText, &ok);
  return ok ? text : QString();
}

QString QtPrompter::openFile(const QString& title, const QString& folder, const QString& filter) {
  return QFileDialog::getOpenFileName(parentWidget(), title, folder, filter);
}

QString QtPrompter::saveFile(const QString& title, const QString& suggestedPath, const QString& filter) {
  return QFileDialog::getSaveFileName(parentWidget(), title, suggestedPath, filter);
}

BusyToken QtPrompter::busy() { return std::make_shared<BusyCursor>(); }

BusyToken QtPrompter::progress(const QString& text, const QString& title) {
  struct Shown {
    BusyCursor cursor;
    QProgressDialog dialog;
    Shown(const QString& text, const QString& title) : dialog(text, QString(), 0, 0, QApplication::activeWindow()) {
      dialog.setObjectName(QStringLiteral("workProgress"));
      dialog.setWindowTitle(title);
      dialog.setWindowModality(Qt::ApplicationModal);
      dialog.setCancelButton(nullptr);
      dialog.setMinimumDuration(300);
      dialog.setValue(0);
    }
  };
  return std::make_shared<Shown>(text, title);
}

}  // namespace velmora
