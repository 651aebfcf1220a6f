#include "ui/widgets/OpenUrl.h"

#include <QDesktopServices>
#include <QUrl>

namespace velmora {

namespace {
std::function<bool(const QString&)>& fileOpenerOverride() {
  static std::function<bool(const QString&)> opener;
  return opener;
}
}  // namespace

void setLocalFileOpenerOverride(std::function<bool(const QString&)> opener) { fileOpenerOverride() = std::move(opener); }

bool OpenUrl(const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.isEmpty()) return false;
  QUrl url = QUrl::fromUserInput(trimmed);
  if (!url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}

bool openLocalFile(const QString& path) {
  if (path.isEmpty()) return false;
  if (fileOpenerOverride()) return fileOpenerOverride()(path);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace velmora
