#include "app/Prompter.h"

#include <QtGlobal>

namespace velmora {

namespace {
// Without a window system (logic tests, tools) every question is a programming error.
class NoPrompter final : public Prompter {
 public:
  MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon, MsgButtons) override {
    qFatal("unexpected message box \"%s\": %s", qPrintable(title), qPrintable(text));
    return MsgAnswer::Cancel;
  }
  QString input(const QString& prompt, const QString& title, const QString&, bool) override {
    qFatal("unexpected input box \"%s\": %s", qPrintable(title), qPrintable(prompt));
    return {};
  }
  QString openFile(const QString& title, const QString&, const QString&) override {
    qFatal("unexpected file dialog \"%s\"", qPrintable(title));
    return {};
  }
  QString saveFile(const QString& title, const QString&, const QString&) override {
    qFatal("unexpected file dialog \"%s\"", qPrintable(title));
    return {};
  }
};

NoPrompter gNone;
Prompter* gDefault = &gNone;
Prompter* gInstalled = nullptr;
}  // namespace

namespace {
// A message without text would leave the player guessing what failed.
QString textOrNotice(const QString& text, const QString& title) {
  if (!text.trimmed().isEmpty()) return text;
  qCritical("internal error: a message without text (title \"%s\")", qPrintable(title));
  return QStringLiteral("刚才的操作没有完成，程序没有给出原因。这是程序的缺陷，请把这段文字和窗口标题“%1”告诉程序的开发者。")
      .arg(title);
}
}  // namespace

MsgAnswer Prompter::message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) {
  return showMessage(textOrNotice(text, title), title, icon, buttons);
}

MsgAnswer Prompter::ask(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                        MsgAnswer enterAnswer) {
  return showQuestion(textOrNotice(text, title), title, icon, buttons, enterAnswer);
}

bool Prompter::runCancellable(const QString&, const QString&, const CancellableWork& work) {
  std::atomic<bool> cancelled{false};
  work(cancelled);
  return true;
}

Prompter& Prompter::current() { return gInstalled ? *gInstalled : *gDefault; }
void Prompter::install(Prompter* prompter) { gInstalled = prompter; }
void Prompter::setDefault(Prompter* prompter) { gDefault = prompter ? prompter : &gNone; }

}  // namespace velmora
