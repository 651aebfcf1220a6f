#include "ui/widgets/OpenUrl.h"

#include <QDesktopServices>
#include <QUrl>

namespace velmora {

bool OpenUrl(const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.isEmpty()) return false;
  QUrl url = QUrl::fromUserInput(trimmed);
  if (!url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}

bool openLocalFile(const QString& path) {
  if (path.isEmpty()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace velmora
