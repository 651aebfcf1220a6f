#pragma once
#include "app/Prompter.h"

#include <optional>

namespace velmora {

// Message boxes, input boxes and file dialogs of the desktop, parented to the active window.
class QtPrompter final : public Prompter {
 public:
  MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
  MsgAnswer showQuestion(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                         MsgAnswer enterAnswer) override;
  QString input(const QString& prompt, const QString& title, const QString& defaultText, bool password) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& title, const QString& suggestedPath, const QString& filter) override;
  BusyToken showBusy() override;
  BusyToken progress(const QString& text, const QString& title) override;
  BusyToken countedProgress(const QString& text, const QString& title, const QString& objectName,
                            const WorkCount& count) override;
  bool runCancellable(const QString& text, const QString& title, const CancellableWork& work) override;

 private:
  // Without `enterAnswer` Enter gives the toolkit's default, the first button's answer.
  MsgAnswer show(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                 std::optional<MsgAnswer> enterAnswer);
};

}  // namespace velmora
