/*
 * Lends the context's prompter to the session for as long as the context lives.
 */
#include "app/AppContext.h"

#include "app/Session.h"

namespace velmora {

AppContext::AppContext(Session& session, Prompter& prompter, FileOpener openFile)
    : session(session), openFile(std::move(openFile)), prompter_(prompter) {
  session.setPrompter(&prompter);
}

AppContext::~AppContext() {
  // A prompter that someone else has set since then stays in place.
  if (session.prompter() == &prompter_) session.setPrompter(nullptr);
}

filter::Workspace* AppContext::workspace() const { return session.workspace(); }

}  // namespace velmora
