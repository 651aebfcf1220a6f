#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#include "support/Watchdog.h"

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
  MsgAnswer showQuestion(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                         MsgAnswer enterAnswer) override {
    return Prompter::current().ask(text, title, icon, buttons, enterAnswer);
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
  BusyToken showBusy() override { return Prompter::current().busy(); }
  BusyToken progress(const QString& text, const QString& title) override { return Prompter::current().progress(text, title); }
  BusyToken countedProgress(const QString& text, const QString& title, const QString& objectName,
                            const WorkCount& count) override {
    return Prompter::current().countedProgress(text, title, objectName, count);
  }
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

BusyToken ScriptedPrompter::showBusy() {
  // Shown for real where there are windows, so that a window test sees the pointer a player would.
  struct Shown {
    std::shared_ptr<int> count;
    bool cursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    explicit Shown(std::shared_ptr<int> c) : count(std::move(c)) {
      ++*count;
      if (cursor) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~Shown() {
      --*count;
      if (cursor) QGuiApplication::restoreOverrideCursor();
    }
  };
  return std::make_shared<Shown>(busyShown_);
}

BusyToken ScriptedPrompter::progress(const QString& text, const QString& title) {
  // A store wait shows this: the watchdog names it if the wait never ends.
  return std::make_shared<WaitLabel>(QStringLiteral("the store work under the progress \"%1|%2\"").arg(title, text));
}

BusyToken ScriptedPrompter::countedProgress(const QString& text, const QString& title, const QString& objectName,
                                           const WorkCount& count) {
  (void)objectName;
  progressShown_ << title + "|" + text;
  if (script_.empty() || script_.front().kind != Kind::Progress) return {};
  const bool scripted = next(Kind::Progress, title, text).has_value();
  shown_.removeLast();  // a progress dialog is no question: shown() lists the questions
  if (scripted && count.cancel) *count.cancel = true;
  return {};
}

bool ScriptedPrompter::runCancellable(const QString& text, const QString& title, const CancellableWork& work) {
  progressShown_ << title + "|" + text;
  const WaitLabel waiting(QStringLiteral("the work under the progress dialog \"%1|%2\"").arg(title, text));
  if (script_.empty() || script_.front().kind != Kind::Progress) return Prompter::runCancellable(text, title, work);
  if (!next(Kind::Progress, title, text)) {
    shown_.removeLast();
    return Prompter::runCancellable(text, title, work);
  }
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
  // believes. Under GoogleTest the test fails here and the question is cancelled, so the other
  // tests of the program still run; a window test stops at once, naming its test function.
  if (::testing::UnitTest::GetInstance()->current_test_info()) {
    ADD_FAILURE() << "ScriptedPrompter: " << why.toStdString();
    return;
  }
  qFatal("ScriptedPrompter: %s", qPrintable(why));
}

std::optional<ScriptedPrompter::Step> ScriptedPrompter::next(Kind kind, const QString& title, const QString& text) {
  shown_ << title + "|" + text;
  noteLastQuestion(QStringLiteral("%1 \"%2|%3\"").arg(kindName(static_cast<int>(kind)), title, text));
  if (script_.empty()) {
    fail(QStringLiteral("unexpected %1 \"%2\": %3").arg(kindName(static_cast<int>(kind)), title, text));
    return std::nullopt;
  }
  // A question that does not match leaves the script as it is: what the test expected is still
  // pending, and is reported as never asked.
  const Step& step = script_.front();
  if (step.kind != kind) {
    fail(QStringLiteral("expected a %1 but got a %2 \"%3\": %4")
             .arg(kindName(static_cast<int>(step.kind)), kindName(static_cast<int>(kind)), title, text));
    return std::nullopt;
  }
  if (!step.part.isEmpty() && !text.contains(step.part) && !title.contains(step.part)) {
    fail(QStringLiteral("expected a %1 containing \"%2\" but got \"%3\": %4")
             .arg(kindName(static_cast<int>(kind)), step.part, title, text));
    return std::nullopt;
  }
  Step taken = step;
  script_.pop_front();
  return taken;
}

// A question that was not expected is cancelled: Cancel, or No where there is no Cancel, and an
// empty answer to the others.
MsgAnswer ScriptedPrompter::showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) {
  const bool yesFirst = buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel;
  return showQuestion(text, title, icon, buttons, yesFirst ? MsgAnswer::Yes : MsgAnswer::Ok);
}
MsgAnswer ScriptedPrompter::showQuestion(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                                         MsgAnswer enterAnswer) {
  messageIcons_.push_back(icon);
  enterAnswers_.push_back(enterAnswer);
  if (const auto step = next(Kind::Message, title, text)) return step->answer;
  return buttons == MsgButtons::Ok ? MsgAnswer::Ok : buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
}
QString ScriptedPrompter::input(const QString& prompt, const QString& title, const QString& defaultText, bool) {
  inputDefaults_ << defaultText;
  const auto step = next(Kind::Input, title, prompt);
  return step ? step->text : QString();
}
QString ScriptedPrompter::openFile(const QString& title, const QString&, const QString&) {
  const auto step = next(Kind::OpenFile, title, QString());
  return step ? step->text : QString();
}
QString ScriptedPrompter::saveFile(const QString& title, const QString& suggestedPath, const QString&) {
  saveSuggestions_ << suggestedPath;
  const auto step = next(Kind::SaveFile, title, QString());
  return step ? step->text : QString();
}

}  // namespace velmora::test
