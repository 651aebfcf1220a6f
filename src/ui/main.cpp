#include <QApplication>
#include <QTimer>
#include <csignal>
#include <sys/stat.h>
#include <cstdio>

#include "app/SingleInstance.h"
#include "app/AppTitle.h"
#include "app/AppContext.h"
#include "store/Database.h"
#include "store/FileAccess.h"
#include "store/Paths.h"
#include "app/Prompter.h"
#include "app/QtCatalogue.h"
#include "ui/widgets/Application.h"
#include "ui/widgets/OpenUrl.h"
#include "ui/widgets/QtPrompter.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "app/workspace/Workspace.h"
#include "ui/shell/Form1.h"
#include "app/shell/ShellTexts.h"
#include "ui/shell/StartUp.h"

using namespace velmora;

namespace {

// For unattended runs (VELMORA_UNATTENDED=1): every message goes to standard error and is
// answered with OK; inputs and file choices are answered empty.
class ConsolePrompter final : public Prompter {
 public:
  MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon, MsgButtons) override {
    std::fprintf(stderr, "%s|%s\n", title.toUtf8().constData(), text.toUtf8().constData());
    std::fflush(stderr);
    return MsgAnswer::Ok;
  }
  QString input(const QString&, const QString&, const QString&, bool) override { return {}; }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
};

void bringForward() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || !(w->objectName() == "Form1" || w->objectName() == "Frmpre")) continue;
    // Restores a minimized window without undoing its maximized fit.
    w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->show();
    w->raise();
    w->activateWindow();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Everything the program writes (settings with password hashes, databases, texts, exports) is
  // for the player alone, whatever the desktop's default.
  ::umask(0077);
  // A write beyond the file-size limit then fails with its cause (and is reported as any failed
  // write) instead of ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  Application app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Velmora"));
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("velmora"));

  if (!useChineseCatalogue())
    std::fprintf(stderr, "Qt's Chinese catalogue was not found in %s; standard dialogs stay in English.\n",
                 qPrintable(qtCatalogueFolder()));

  const bool unattended = qEnvironmentVariableIntValue("VELMORA_UNATTENDED") == 1;
  QtPrompter prompter;
  ConsolePrompter console;
  Prompter& chosen = unattended ? static_cast<Prompter&>(console) : prompter;
  Prompter::setDefault(&chosen);
  tellFailedSettingsWrites();
  if (unattended) {
    // Ends the run by itself after the given time, so scripts can start it and wait.
    const int ms = qEnvironmentVariableIntValue("VELMORA_EXIT_AFTER_MS");
    QTimer::singleShot(ms > 0 ? ms : 2000, &app, &QCoreApplication::quit);
  }

  // One running copy per data folder, whoever starts it: two copies on one data folder would write
  // the same databases, while a copy started for another home (another data folder) is no
  // conflict and must not wake that one's window.
  SingleInstance guard(dataDir());
  QString cannotStart;
  switch (guard.acquire(&cannotStart)) {
    case SingleInstance::Start::Alone: break;
    case SingleInstance::Start::AnotherCopy:
      say(chosen, shell::kSecondCopy, appTitle(), MsgIcon::Critical);
      guard.signalRunningCopy();
      return 0;
    case SingleInstance::Start::CannotLock:
      // No other copy runs: the data folder cannot take the lock, or something else stands at its name.
      say(chosen, cannotStart, appTitle(), MsgIcon::Critical);
      return 1;
  }
  guard.onActivationRequest([unattended] {
    if (unattended) {
      std::printf("activation requested\n");
      std::fflush(stdout);
    }
    bringForward();
  });
  // What a run killed midway left of its own (a write's new file, an export, a download) goes now,
  // while nothing of this copy writes yet; the player's files stay, whatever they are called.
  removeOwnLeftovers(dataDir(), {OwnFile::Write, OwnFile::Export, OwnFile::Download}, true);

  try {
    templates::ensureTemplates();
  } catch (const DbError& e) {
    say(chosen, QStringLiteral("无法在数据文件夹中建立模板数据库：%1").arg(dbError(e, dataDir()).message()),
        shell::kDbFatalTitle, MsgIcon::Critical);
    return 1;
  }

  // The run's one session, handed to every window through the context.
  Session session;
  AppContext context{session, chosen, openLocalFile};
  int exitCode = 0;
  showStartWindow(context, exitCode);
  const int rc = app.exec();
  // What a filter document still holds reaches its table before the databases close with the session.
  if (filter::Workspace* workspace = session.workspace()) workspace->close();
  return exitCode ? exitCode : rc;
}
