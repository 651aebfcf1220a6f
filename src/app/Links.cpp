/*
 * Turns address text into a QUrl, or an empty one when a check fails.
 */
#include "app/Links.h"

#include <QRegularExpression>

namespace velmora {

QUrl webLink(const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.isEmpty()) return {};
  // Completes a bare host name with http, but turns an absolute path into a file URL, whose empty
  // host is refused below.
  const QUrl url = QUrl::fromUserInput(trimmed);
  if (!url.isValid() || url.host().isEmpty()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
  return url;
}

QUrl mailLink(const QString& mailTo) {
  static const QRegularExpression address(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
  const QString trimmed = mailTo.trimmed();
  if (!address.match(trimmed).hasMatch()) return {};
  return QUrl(QStringLiteral("mailto:") + trimmed);
}

}  // namespace velmora
