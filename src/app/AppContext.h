#pragma once
#include "app/Prompter.h"
#include "store/SettingsStore.h"

namespace velmora {

class Session;

// What every window and panel is handed instead of reaching for globals: the session it works on,
// where it asks the player, and the settings store. Windows still to come (the filter window in
// each mode, the prize check, the analysis windows) take it plus their own parameters.
struct AppContext {
  Session& session;
  // The program's prompter; a test's scripted prompter installs itself there for its lifetime.
  Prompter& prompter() const { return Prompter::current(); }
  SettingsStore settings;
};

}  // namespace velmora
