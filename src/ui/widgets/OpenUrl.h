#pragma once
#include <QString>
#include <functional>

namespace velmora {

// Opens a web address, a mailto: address or a local file with the desktop's handler (never
// through a command line). Returns false when the address is empty or nothing could open it.
bool OpenUrl(const QString& address);
bool openLocalFile(const QString& path);

}  // namespace velmora
