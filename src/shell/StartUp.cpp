#include "shell/StartUp.h"

#include "common/AppContext.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "shell/Form1.h"
#include "shell/ProfileOpener.h"
#include "shell/ShellTexts.h"

namespace velmora {

Form1* enterMainWindow(AppContext& ctx) {
  QString error;
  if (!openProfileDatabases(ctx.session, &error)) {
    say(fatalOpeningMessage(error), shell::kDbFatalTitle, MsgIcon::Critical);
    return nullptr;
  }
  auto* form = new Form1(ctx);
  form->show();
  form->fitToScreen();  // again, now that the window system has added its frame
  return form;
}

}  // namespace velmora
