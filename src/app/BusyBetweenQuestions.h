#pragma once
#include "app/Prompter.h"

namespace velmora {

// Shows the busy pointer through `target` from its making to its end, except while a question or
// a message waits for the player: the work between them (stretching a password, reading a text,
// storing its draws) never runs without a sign. Ask through it for that.
class BusyBetweenQuestions final : public Prompter {
 public:
  explicit BusyBetweenQuestions(Prompter& target);

  QString input(const QString& prompt, const QString& title, const QString& defaultText, bool password) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& title, const QString& suggestedPath, const QString& filter) override;
  BusyToken progress(const QString& text, const QString& title) override;
  BusyToken countedProgress(const QString& text, const QString& title, const QString& objectName,
                            const WorkCount& count) override;
  bool runCancellable(const QString& text, const QString& title, const CancellableWork& work) override;

 protected:
  BusyToken showBusy() override;
  MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
  MsgAnswer showQuestion(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                         MsgAnswer enterAnswer) override;

 private:
  template <class F>
  auto asking(F ask);
  Prompter& target_;
  BusyToken sign_;
};

}  // namespace velmora
