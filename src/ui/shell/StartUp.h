#pragma once

namespace velmora {

struct AppContext;
class Form1;

// Opens the entered profile's databases (repairing what is missing) and shows the main window.
// When the databases cannot be opened, shows why and returns nullptr: the fatal database message,
// after which the caller ends the program, or, where a file was refused for what stands at its name
// or beside it (nothing opened or changed), that refusal with `refused` set, and the program goes on.
Form1* enterMainWindow(AppContext& ctx, bool* refused = nullptr);

// Shows the start window. A profile entered there opens the main window; one whose files are
// refused leaves the player at a new start window; any other failure to open it ends the program
// with `exitCode` 1.
void showStartWindow(AppContext& ctx, int& exitCode);

}  // namespace velmora
