#pragma once
#include <QString>

namespace velmora {

// The program's title: the main window's caption, and the title of messages that have none of
// their own.
inline QString appTitle() { return QStringLiteral("Velmora选5彩票助理"); }

}  // namespace velmora
