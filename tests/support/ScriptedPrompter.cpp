#include "support/ScriptedPrompter.h"

#include <cstdio>
#include <cstdlib>

namespace velmora::test {

namespace {
const char* kindName(int k) {
  static const char* names[] = {"message box", "input box", "open-file dialog", "save-file dialog", "progress dialog"};
  return names[k];
}
}  // namespace

namespace {
class InstalledPrompter final : public Prompter {
 public:
  MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override {
    return Prompter::current().message(text, title, icon, buttons);
  }
  QString input(const QString& prompt, const QString& title, const QString& defaultText, bool password) override {
    return Prompter::current().input(prompt, title, defaultText, password);
  }
  QString openFile(const QString& title, const QString& folder, const QString& filter) override {
    return Prompter::current().openFile(title, folder, filter);
  }
  QString saveFile(const QString& title, const QString& suggestedPath, const QString& filter) override {
    return Prompter::current().saveFile(title, suggestedPath, filter);
  }
  BusyToken busy() override { return Prompter::current().busy(); }
  bool runCancellable(const QString& text, const QString& title, const CancellableWork& work) override {
    return Prompter::current().runCancellable(text, title, work);
  }
};
}  // namespace

Prompter& scriptedSeam() {
  static InstalledPrompter seam;
  return seam;
}

ScriptedPrompter::ScriptedPrompter() { Prompter::install(this); }

ScriptedPrompter::~ScriptedPrompter() {
  Prompter::install(nullptr);
  if (!script_.empty()) {
    std::fprintf(stderr, "ScriptedPrompter: %zu scripted answers were never asked for:\n", script_.size());
    for (const QString& p : pending()) std::fprintf(stderr, "  %s\n", qPrintable(p));
  }
}

ScriptedPrompter& ScriptedPrompter::expectMessage(const QString& textPart, MsgAnswer answer) {
  script_.push_back({Kind::Message, textPart, answer, {}});
  return *this;
}
ScriptedPrompter& ScriptedPrompter::expectInput(const QString& promptPart, const QString& answer) {
  script_.push_back({Kind::Input, promptPart, MsgAnswer::Ok, answer});
  return *this;
}
ScriptedPrompter& ScriptedPrompter::expectOpenFile(const QString& path) {
  script_.push_back({Kind::OpenFile, {}, MsgAnswer::Ok, path});
  return *this;
}
ScriptedPrompter& ScriptedPrompter::cancelProgress(const QString& textPart) {
  script_.push_back({Kind::Progress, textPart, MsgAnswer::Cancel, {}});
  return *this;
}

bool ScriptedPrompter::runCancellable(const QString& text, const QString& title, const CancellableWork& work) {
  progressShown_ << title + "|" + text;
  if (script_.empty() || script_.front().kind != Kind::Progress) return Prompter::runCancellable(text, title, work);
  next(Kind::Progress, title, text);
  shown_.removeLast();  // a progress dialog is no question: shown() lists the questions
  // The player cancels at once: the work starts with the flag already set.
  std::atomic<bool> cancelled{true};
  work(cancelled);
  return false;
}

ScriptedPrompter& ScriptedPrompter::expectSaveFile(const QString& path) {
  script_.push_back({Kind::SaveFile, {}, MsgAnswer::Ok, path});
  return *this;
}

QStringList ScriptedPrompter::pending() const {
  QStringList out;
  for (const Step& s : script_) out << QString::fromLatin1(kindName(static_cast<int>(s.kind))) + ": " + s.part;
  return out;
}

void ScriptedPrompter::fail(const QString& why) {
  failures_ << why;
  // A question the test did not expect means the program did something else than the test
  // believes: stop here rather than answer at random (a window test names its test function).
  qFatal("ScriptedPrompter: %s", qPrintable(why));
}

ScriptedPrompter::Step ScriptedPrompter::next(Kind kind, const QString& title, const QString& text) {
  shown_ << title + "|" + text;
  if (script_.empty())
    fail(QStringLiteral("unexpected %1 \"%2\": %3").arg(kindName(static_cast<int>(kind)), title, text));
  Step step = script_.front();
  script_.pop_front();
  if (step.kind != kind)
    fail(QStringLiteral("expected a %1 but got a %2 \"%3\": %4")
             .arg(kindName(static_cast<int>(step.kind)), kindName(static_cast<int>(kind)), title, text));
  if (!step.part.isEmpty() && !text.contains(step.part) && !title.contains(step.part))
    fail(QStringLiteral("expected a %1 containing \"%2\" but got \"%3\": %4")
             .arg(kindName(static_cast<int>(kind)), step.part, title, text));
  return step;
}

MsgAnswer ScriptedPrompter::showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons) {
  messageIcons_.push_back(icon);
  return next(Kind::Message, title, text).answer;
}
QString ScriptedPrompter::input(const QString& prompt, const QString& title, const QString& defaultText, bool) {
  inputDefaults_ << defaultText;
  return next(Kind::Input, title, prompt).text;
}
QString ScriptedPrompter::openFile(const QString& title, const QString&, const QString&) {
  return next(Kind::OpenFile, title, QString()).text;
}
QString ScriptedPrompter::saveFile(const QString& title, const QString&, const QString&) {
  return next(Kind::SaveFile, title, QString()).text;
}

}  // namespace velmora::test
