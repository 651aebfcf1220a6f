#pragma once
#include <QString>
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
  QString mailAddress() const { return mailTo.isEmpty() ? QString() : "mailto:" + mailTo; }
};

}  // namespace velmora
