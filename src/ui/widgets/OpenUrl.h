#pragma once
#include <QString>
#include <QUrl>
#include <functional>

namespace velmora {

// Opens an address with the desktop's handler (never through a command line). Returns false when
// the address is invalid or nothing could open it. Addresses from the settings are made by
// webLink() or mailLink() first, so only web pages and plain mail addresses get here.
bool OpenUrl(const QUrl& address);
bool openLocalFile(const QString& path);

}  // namespace velmora
