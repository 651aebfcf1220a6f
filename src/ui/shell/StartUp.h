#pragma once

namespace velmora {

struct AppContext;
class Form1;

// Opens the entered profile's databases (repairing what is missing) and shows the main window.
// When the databases cannot be opened, shows the fatal database message and returns nullptr; the
// caller then ends the program.
Form1* enterMainWindow(AppContext& ctx);

}  // namespace velmora
