#pragma once
#include <QString>
#include <QUrl>
#include <array>

namespace velmora {

// Addresses of the service site, the three download pages and the contact mail, kept as settings
// (application "Velmora", section "Links"); each is empty until set, and an empty one disables
// its command.
struct Links {
  QString siteUrl;
  std::array<QString, 4> downUrl;  // index 1..3
  QString mailTo;

  QString contactPage() const { return siteUrl.isEmpty() ? QString() : siteUrl + "/contact.html"; }
};

// The settings file can be edited by anyone who reaches it: an address from it opens only as a web
// page (http or https, with a host), never as a local file or through another scheme's handler.
// An invalid QUrl for anything else.
QUrl webLink(const QString& address);

// The contact mail opens only as a plain mail address: no header fields ("?attach=…") and nothing
// but the address. An invalid QUrl for anything else.
QUrl mailLink(const QString& mailTo);

}  // namespace velmora
