/*
 * Starts the program: sets the application's identity, loads Qt's Chinese texts, prepares the
 * templates, then shows the main window and runs the event loop. A second copy for the same user
 * name tells the user, signals the running one and exits with 0 before it touches the templates; a
 * failure there ends with 1.
 */
#include <QApplication>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QTranslator>

#include "app/SingleInstance.h"
#include "common/Paths.h"
#include "common/Prompter.h"
#include "common/QtPrompter.h"
#include "common/Schemas.h"

using namespace velmora;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Velmora"));
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setApplicationDisplayName(QStringLiteral("Velmora选5彩票助理"));
  QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("velmora"));

  // Qt does not take ownership of an installed translator, so it lives here until the event loop
  // ends. Without the catalogue the program still runs, with Qt's own texts untranslated.
  QTranslator qtCatalogue;
  if (qtCatalogue.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtCatalogue);

  QtPrompter prompter;
  Prompter::setDefault(&prompter);

  // The name carries the user, so different users can each run a copy: USER=anna gives
  // "velmora-anna", an unset USER "velmora-user".
  SingleInstance guard(QStringLiteral("velmora-") + qEnvironmentVariable("USER", QStringLiteral("user")));
  if (!guard.acquire()) {
    say(QStringLiteral("此程序已经执行,无法重复执行本程序,否则严重影响本程序执行速度!"),
        QApplication::applicationDisplayName(), MsgIcon::Critical);
    guard.signalRunningCopy();
    return 0;
  }

  try {
    templates::ensureTemplates();
  } catch (const std::exception& e) {
    say(QStringLiteral("无法在数据文件夹中建立模板数据库：%1").arg(QString::fromUtf8(e.what())),
        QStringLiteral("数据库错误"), MsgIcon::Critical);
    return 1;
  }

  QMainWindow window;
  window.setObjectName(QStringLiteral("Form1"));
  window.setWindowTitle(QStringLiteral("Velmora选5彩票助理"));
  window.resize(1000, 700);
  // showNormal comes first because raise and activateWindow alone do not bring back a minimized
  // window.
  guard.onActivationRequest([&window] {
    window.showNormal();
    window.raise();
    window.activateWindow();
  });
  window.show();
  return app.exec();
}
