#include "app/Prompter.h"

#include <QtGlobal>
#include <algorithm>
#include <utility>
#include <vector>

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

namespace {
// A busy pointer handed out: what shows it, dropped when a window shows before the token goes.
struct BusySign {
  BusyToken shown;
};
std::vector<std::weak_ptr<BusySign>>& busySigns() {
  static std::vector<std::weak_ptr<BusySign>> signs;
  return signs;
}
}  // namespace

BusyToken Prompter::busy() {
  std::vector<std::weak_ptr<BusySign>>& signs = busySigns();
  std::erase_if(signs, [](const std::weak_ptr<BusySign>& s) { return s.expired(); });
  auto sign = std::make_shared<BusySign>(BusySign{showBusy()});
  signs.push_back(sign);
  return sign;
}

void Prompter::windowShows() {
  // Taken out first: ending one sign may release another (a prompter that forwards to another).
  const std::vector<std::weak_ptr<BusySign>> signs = std::exchange(busySigns(), {});
  for (const std::weak_ptr<BusySign>& s : signs)
    if (const std::shared_ptr<BusySign> sign = s.lock()) sign->shown.reset();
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
