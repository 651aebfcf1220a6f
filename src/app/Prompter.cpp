#include "app/Prompter.h"

#include <QtGlobal>

namespace velmora {

namespace {
// Without a window system (logic tests, tools) every question is a programming error.
class NoPrompter final : public Prompter {
 public:
  MsgAnswer message(const QString& text, const QString& title, MsgIcon, MsgButtons) override {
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

bool Prompter::runCancellable(const QString&, const QString&, const CancellableWork& work) {
  std::atomic<bool> cancelled{false};
  work(cancelled);
  return true;
}

Prompter& Prompter::current() { return gInstalled ? *gInstalled : *gDefault; }
void Prompter::install(Prompter* prompter) { gInstalled = prompter; }
void Prompter::setDefault(Prompter* prompter) { gDefault = prompter ? prompter : &gNone; }

}  // namespace velmora
