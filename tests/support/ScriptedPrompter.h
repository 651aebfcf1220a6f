#pragma once
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "app/Prompter.h"

namespace velmora::test {

// Answers the program's questions in the order a test scripted them. Each expectation names a
// piece of the text (or title) it must contain; a question that was not expected, or that does
// not match, fails loudly: the GoogleTest test it comes in (which goes on with the question
// cancelled), or the whole window test program. Installs itself for its lifetime.
class ScriptedPrompter final : public Prompter {
 public:
  ScriptedPrompter();
  ~ScriptedPrompter() override;

  ScriptedPrompter& expectMessage(const QString& textPart, MsgAnswer answer = MsgAnswer::Ok);
  ScriptedPrompter& expectInput(const QString& promptPart, const QString& answer);
  ScriptedPrompter& expectOpenFile(const QString& path);
  ScriptedPrompter& expectSaveFile(const QString& path);
  // The next progress dialog whose text or title contains `textPart` is cancelled by the player
  // at once (a counted progress: as soon as it is asked for). Progress dialogs not scripted so run
  // their work to the end.
  ScriptedPrompter& cancelProgress(const QString& textPart);

  // Everything shown so far, as "title|text" lines, for assertions.
  const QStringList& shown() const { return shown_; }
  // The icon of each message shown, in order.
  const std::vector<MsgIcon>& messageIcons() const { return messageIcons_; }
  // The answer Enter would give in each message shown, in order: the one the question named, or
  // the first button's when it named none.
  const std::vector<MsgAnswer>& enterAnswers() const { return enterAnswers_; }
  // The default text each input box offered, in order.
  const QStringList& inputDefaults() const { return inputDefaults_; }
  // The path each save dialog offered, in order.
  const QStringList& saveSuggestions() const { return saveSuggestions_; }
  // The progress dialogs shown, as "title|text" lines.
  const QStringList& progressShown() const { return progressShown_; }
  // How many busy pointers show now. In a window test each shows as the program's does, as the
  // application's override cursor.
  int busyShown() const { return *busyShown_; }
  bool allAnswered() const { return script_.empty(); }
  QStringList pending() const;
  QStringList failures() const { return failures_; }

  MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
  MsgAnswer showQuestion(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                         MsgAnswer enterAnswer) override;
  QString input(const QString& prompt, const QString& title, const QString& defaultText, bool password) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& title, const QString& suggestedPath, const QString& filter) override;
  BusyToken showBusy() override;
  BusyToken progress(const QString& text, const QString& title) override;
  // Recorded in progressShown(); nothing is shown (a null token), as without a window system.
  BusyToken countedProgress(const QString& text, const QString& title, const QString& objectName,
                            const WorkCount& count) override;
  bool runCancellable(const QString& text, const QString& title, const CancellableWork& work) override;

 private:
  enum class Kind { Message, Input, OpenFile, SaveFile, Progress };
  struct Step {
    Kind kind;
    QString part;
    MsgAnswer answer = MsgAnswer::Ok;
    QString text;
  };
  // The scripted step that answers this question; none (the test has failed) when it was not
  // expected.
  std::optional<Step> next(Kind kind, const QString& title, const QString& text);
  void fail(const QString& why);

  std::deque<Step> script_;
  QStringList shown_;
  QStringList inputDefaults_;
  QStringList saveSuggestions_;
  QStringList progressShown_;
  std::vector<MsgIcon> messageIcons_;
  std::vector<MsgAnswer> enterAnswers_;
  QStringList failures_;
  // Shared with the tokens, which may outlive the prompter.
  std::shared_ptr<int> busyShown_ = std::make_shared<int>(0);
};

// The prompter a test's context and the code under test hold: it asks whichever ScriptedPrompter
// the test has installed at the moment of the question.
Prompter& scriptedSeam();

}  // namespace velmora::test
