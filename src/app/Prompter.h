#pragma once
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace velmora {

enum class MsgIcon { None, Information, Warning, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// Held while long work runs; the busy pointer goes when the last token is released.
using BusyToken = std::shared_ptr<void>;

// Every question the program asks the player goes through here: message boxes, input boxes and
// file dialogs, and the busy pointer of long work. The windows use the Qt implementation; tests
// install a scripted one.
class Prompter {
 public:
  virtual ~Prompter() = default;

  // A message box. One without text would leave the player guessing what failed: its text is
  // then a plain notice of that (and the fault is logged), never nothing.
  MsgAnswer message(const QString& text, const QString& title, MsgIcon icon = MsgIcon::Information,
                    MsgButtons buttons = MsgButtons::Ok);
  // The same question with the answer Enter gives: a question whose other answer destroys data
  // defaults to the one that keeps it.
  MsgAnswer ask(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons, MsgAnswer enterAnswer);

  // Cancel gives an empty text, as an empty answer does.
  virtual QString input(const QString& prompt, const QString& title, const QString& defaultText = QString(),
                        bool password = false) = 0;

  // An empty text when the player cancels.
  virtual QString openFile(const QString& title, const QString& folder, const QString& filter) = 0;
  virtual QString saveFile(const QString& title, const QString& suggestedPath, const QString& filter) = 0;

  // Shows the busy pointer until the token is released or a window shows, whichever comes first.
  // Work never holds one while it asks a question or shows a message. Without a window system
  // nothing is shown.
  BusyToken busy();
  // A window is about to take the player's input: the work that led to it is done, and every busy
  // pointer shown so far, through any prompter, ends here (its token, released later, does nothing
  // more). Whatever shows such a window calls it (a command's window, the desktop's message and
  // file boxes), so that no command's token spans the window.
  static void windowShows();
  // Shows, from about 300 ms on, that long work of `title` is under way (a progress dialog
  // without a cancel button), until the token is released. Never over a window that came up after
  // the work began (a message told meanwhile), which would lose its answer to it: the progress then
  // shows once that window is closed. Without a window system nothing is shown.
  virtual BusyToken progress(const QString& text, const QString& title) {
    (void)text;
    (void)title;
    return busy();
  }

  // Counted work under way: `done` of `total` so far; a Cancel turns `cancel` true.
  struct WorkCount {
    qsizetype total = 0;
    const std::atomic<qsizetype>* done = nullptr;
    std::atomic<bool>* cancel = nullptr;
  };
  // Shows at once how far counted work of `title` got, with a Cancel button, as the one window that
  // takes input, until the token is released; `objectName` names the dialog. A null token when
  // nothing is shown (without a window system): whoever waits then takes no input.
  virtual BusyToken countedProgress(const QString& text, const QString& title, const QString& objectName,
                                    const WorkCount& count) {
    (void)text;
    (void)title;
    (void)objectName;
    (void)count;
    return {};
  }

  // Runs `work` while the player sees `text` with a Cancel button. `work` runs on the calling
  // thread and waits through the event loop (as a download does: the network classes are
  // asynchronous), so that the windows stay responsive; Cancel turns the flag `work` watches true.
  // Returns when `work` has ended, false when the player cancelled; an exception of `work` comes
  // out of here. Without a window system it just runs `work`.
  using CancellableWork = std::function<void(const std::atomic<bool>& cancelled)>;
  virtual bool runCancellable(const QString& text, const QString& title, const CancellableWork& work);

 protected:
  // What busy() shows; released when the pointer is to end.
  virtual BusyToken showBusy() { return {}; }
  // What message() shows, its text never empty.
  virtual MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) = 0;
  // What ask() shows, its text never empty. A prompter that shows no buttons asks as showMessage() does.
  virtual MsgAnswer showQuestion(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                                 MsgAnswer enterAnswer) {
    (void)enterAnswer;
    return showMessage(text, title, icon, buttons);
  }

 public:

  // The prompter of the run, for main() to hand to the context and for test support; everything
  // else asks through the prompter it is given. There is always one: installing nullptr restores
  // the default, which main() sets at start-up.
  static Prompter& current();
  static void install(Prompter* prompter);
  static void setDefault(Prompter* prompter);
};

// Shorthands for the common cases.
inline void say(Prompter& prompter, const QString& text, const QString& title, MsgIcon icon = MsgIcon::Information) {
  prompter.message(text, title, icon, MsgButtons::Ok);
}
inline bool confirm(Prompter& prompter, const QString& text, const QString& title, MsgIcon icon = MsgIcon::Question) {
  const MsgAnswer a = prompter.message(text, title, icon, MsgButtons::OkCancel);
  return a == MsgAnswer::Ok || a == MsgAnswer::Yes;
}
// A confirmation before data is destroyed: Enter answers 取消, which keeps it.
inline bool confirmLoss(Prompter& prompter, const QString& text, const QString& title, MsgIcon icon = MsgIcon::Question) {
  const MsgAnswer a = prompter.ask(text, title, icon, MsgButtons::OkCancel, MsgAnswer::Cancel);
  return a == MsgAnswer::Ok || a == MsgAnswer::Yes;
}
// A yes/no question whose 是 destroys data: Enter answers 否.
inline MsgAnswer askYesNoLoss(Prompter& prompter, const QString& text, const QString& title, MsgIcon icon) {
  return prompter.ask(text, title, icon, MsgButtons::YesNo, MsgAnswer::No);
}
}  // namespace velmora
