/*
 * Passes addresses and local paths to the desktop's handler, returning false for an empty one
 * before asking it.
 */
#include "ui/widgets/OpenUrl.h"

#include <QDesktopServices>

namespace velmora {

bool OpenUrl(const QUrl& address) {
  if (!address.isValid() || address.isEmpty()) return false;
  return QDesktopServices::openUrl(address);
}

bool openLocalFile(const QString& path) {
  if (path.isEmpty()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace velmora
