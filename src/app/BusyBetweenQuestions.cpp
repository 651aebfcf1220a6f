/*
 * Forwards every call to another prompter and holds that prompter's busy token in between. Calls
 * that wait for an answer go through asking(), which drops the token first and takes a new one
 * afterwards. Progress and cancellable work pass straight through with the token still held.
 */
#include "app/BusyBetweenQuestions.h"

#include <type_traits>

namespace velmora {

// The target is kept by reference, so it must outlive this object.
BusyBetweenQuestions::BusyBetweenQuestions(Prompter& target) : target_(target), sign_(target.busy()) {}

template <class F>
auto BusyBetweenQuestions::asking(F ask) {
  sign_.reset();
  // Kept in a local so that the pointer is back before the caller gets the answer. If ask()
  // throws, sign_ stays empty until a later question returns.
  std::invoke_result_t<F&> answer = ask();
  sign_ = target_.busy();
  return answer;
}

QString BusyBetweenQuestions::input(const QString& prompt, const QString& title, const QString& defaultText,
                                    bool password) {
  return asking([&] { return target_.input(prompt, title, defaultText, password); });
}
QString BusyBetweenQuestions::openFile(const QString& title, const QString& folder, const QString& filter) {
  return asking([&] { return target_.openFile(title, folder, filter); });
}
QString BusyBetweenQuestions::saveFile(const QString& title, const QString& suggestedPath, const QString& filter) {
  return asking([&] { return target_.saveFile(title, suggestedPath, filter); });
}
BusyToken BusyBetweenQuestions::progress(const QString& text, const QString& title) {
  return target_.progress(text, title);
}
BusyToken BusyBetweenQuestions::countedProgress(const QString& text, const QString& title, const QString& objectName,
                                                const WorkCount& count) {
  return target_.countedProgress(text, title, objectName, count);
}
bool BusyBetweenQuestions::runCancellable(const QString& text, const QString& title, const CancellableWork& work) {
  return target_.runCancellable(text, title, work);
}
// Goes through the target's public busy(), so the target records a sign of its own, which
// windowShows() can end as well.
BusyToken BusyBetweenQuestions::showBusy() { return target_.busy(); }
MsgAnswer BusyBetweenQuestions::showMessage(const QString& text, const QString& title, MsgIcon icon,
                                            MsgButtons buttons) {
  return asking([&] { return target_.message(text, title, icon, buttons); });
}
MsgAnswer BusyBetweenQuestions::showQuestion(const QString& text, const QString& title, MsgIcon icon,
                                             MsgButtons buttons, MsgAnswer enterAnswer) {
  return asking([&] { return target_.ask(text, title, icon, buttons, enterAnswer); });
}

}  // namespace velmora
