#include "app/AppContext.h"

#include "app/Session.h"

namespace velmora {

filter::Workspace* AppContext::workspace() const { return session.workspace(); }

}  // namespace velmora
