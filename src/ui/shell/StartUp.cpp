#include "ui/shell/StartUp.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/AppContext.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "domain/OutsideText.h"
#include "ui/shell/Form1.h"
#include "ui/shell/Frmpre.h"
#include "app/shell/ProfileOpener.h"
#include "app/shell/ShellTexts.h"

namespace velmora {

Form1* enterMainWindow(AppContext& ctx, bool* refused) {
  QString error;
  bool wasRefused = false;
  if (!openProfileDatabases(ctx.prompter(), ctx.session, &error, &wasRefused)) {
    if (refused) *refused = wasRefused;
    if (wasRefused)
      say(ctx.prompter(), QStringLiteral("没有进入用户“%1”：\n\n%2").arg(quotedName(ctx.session.strUser()), error), shell::kDbFatalTitle,
          MsgIcon::Warning);
    else
      say(ctx.prompter(), fatalOpeningMessage(error, ctx.session.strUser()), shell::kDbFatalTitle, MsgIcon::Critical);
    return nullptr;
  }
  // The entry's busy pointer goes on until its window shows: building it takes a while too.
  const BusyToken building = ctx.prompter().busy();
  auto* form = new Form1(ctx);
  form->show();
  form->fitToScreen();  // again, now that the window system has added its frame
  return form;
}

void showStartWindow(AppContext& ctx, int& exitCode) {
  auto* start = new Frmpre(ctx);
  QObject::connect(start, &Frmpre::entered, qApp, [&ctx, &exitCode] {
    bool refused = false;
    if (enterMainWindow(ctx, &refused)) return;
    // Shown before the entered window closes, so the program never stands without a window.
    if (refused) return showStartWindow(ctx, exitCode);
    exitCode = 1;
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
  });
  start->show();
}

}  // namespace velmora
