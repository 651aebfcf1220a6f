#include "ui/shell/StartUp.h"

#include "app/AppContext.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "ui/shell/Form1.h"
#include "app/shell/ProfileOpener.h"
#include "app/shell/ShellTexts.h"

namespace velmora {

Form1* enterMainWindow(AppContext& ctx) {
  QString error;
  if (!openProfileDatabases(ctx.prompter(), ctx.session, &error)) {
    say(ctx.prompter(), fatalOpeningMessage(error, ctx.session.strUser()), shell::kDbFatalTitle, MsgIcon::Critical);
    return nullptr;
  }
  auto* form = new Form1(ctx);
  form->show();
  form->fitToScreen();  // again, now that the window system has added its frame
  return form;
}

}  // namespace velmora
