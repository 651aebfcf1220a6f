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

  // Cancel gives an empty text, as an empty answer does.
  virtual QString input(const QString& prompt, const QString& title, const QString& defaultText = QString(),
                        bool password = false) = 0;

  // An empty text when the player cancels.
  virtual QString openFile(const QString& title, const QString& folder, const QString& filter) = 0;
  virtual QString saveFile(const QString& title, const QString& suggestedPath, const QString& filter) = 0;

  // Shows the busy pointer until the token is released. Work never holds one while it asks a
  // question or shows a message. Without a window system nothing is shown.
  virtual BusyToken busy() { return {}; }
  // Shows, from about 300 ms on, that long work of `title` is under way (a progress dialog
  // without a cancel button), until the token is released. Without a window system nothing is
  // shown.
  virtual BusyToken progress(const QString& text, const QString& title) {
    (void)text;
    (void)title;
    return busy();
  }

  // Runs `work` on a thread of its own while the player sees `text` with a Cancel button, the
  // window's thread staying responsive. Cancel turns the flag `work` watches true; the call
  // returns when `work` has ended, false when the player cancelled. `work` touches no widget,
  // session or prompter. Without a window system it just waits for `work`.
  using CancellableWork = std::function<void(const std::atomic<bool>& cancelled)>;
  virtual bool runCancellable(const QString& text, const QString& title, const CancellableWork& work);

 protected:
  // What message() shows, its text never empty.
  virtual MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) = 0;

  // The one runner of cancellable work: `work` on a thread of its own, watching `cancelled`, while
  // the window's thread keeps serving its events; returns when `work` has ended. With
  // `playerInput` false the player's input waits (nothing can be clicked meanwhile); true lets a
  // Cancel button through.
  static void runOffThread(const CancellableWork& work, std::atomic<bool>& cancelled, bool playerInput);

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
}  // namespace velmora
