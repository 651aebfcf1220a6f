#pragma once
#include "app/Prompter.h"

namespace velmora::test {

// Asks `answers` every question (message boxes, input boxes, file dialogs): the base of a test's
// prompter that changes one thing about prompting and leaves the answers to the scripted one.
// Busy pointers and progress dialogs are its own, shown as without a window system, unless it
// says otherwise.
class ForwardingPrompter : public Prompter {
 public:
  explicit ForwardingPrompter(Prompter& answers) : answers_(answers) {}

  QString input(const QString& prompt, const QString& title, const QString& defaultText, bool password) override {
    return answers_.input(prompt, title, defaultText, password);
  }
  QString openFile(const QString& title, const QString& folder, const QString& filter) override {
    return answers_.openFile(title, folder, filter);
  }
  QString saveFile(const QString& title, const QString& suggestedPath, const QString& filter) override {
    return answers_.saveFile(title, suggestedPath, filter);
  }

 protected:
  MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override {
    return answers_.message(text, title, icon, buttons);
  }
  MsgAnswer showQuestion(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                         MsgAnswer enterAnswer) override {
    return answers_.ask(text, title, icon, buttons, enterAnswer);
  }
  Prompter& answers() const { return answers_; }

 private:
  Prompter& answers_;
};

}  // namespace velmora::test
