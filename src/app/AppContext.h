#pragma once
#include <QString>
#include <functional>

#include "app/AppSettings.h"
#include "app/Prompter.h"

namespace velmora {

class Session;
namespace filter {
class Workspace;
}

// Hands a written file (an export, a print file, the history text) to the desktop's program for
// it; false when nothing could open it.
using FileOpener = std::function<bool(const QString& path)>;

// What every window and panel is handed instead of reaching for globals: the session it works on,
// where it asks the player, the settings it reads and writes, and how written files are opened. main() builds the one context of
// the run; tests build theirs with the scripted prompter and a file opener that records.
struct AppContext {
  // The session's waits show their progress through `prompter` from now on.
  AppContext(Session& session, Prompter& prompter, FileOpener openFile = {});
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  Session& session;
  Prompter& prompter() const { return prompter_; }
  // The program's and the profiles' settings, typed.
  AppSettings settings;
  FileOpener openFile;
  // The open profile's filter documents; nullptr while no profile is open.
  filter::Workspace* workspace() const;

 private:
  Prompter& prompter_;
};

}  // namespace velmora
