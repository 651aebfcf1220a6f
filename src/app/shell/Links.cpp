/*
 * Loads the links from the settings store, trimmed so that a value of blanks alone counts as
 * unset.
 */
#include "app/shell/Links.h"

#include "store/SettingsStore.h"
#include "app/shell/ShellTexts.h"

namespace velmora {

Links Links::read() {
  Links l;
  // Trailing slashes go because contactPage adds its own.
  l.siteUrl = SettingsStore::get(shell::kLinksApp, "Links", "strSiteUrl").trimmed();
  while (l.siteUrl.endsWith('/')) l.siteUrl.chop(1);
  for (int i = 1; i <= 3; ++i)
    l.downUrl[size_t(i)] = SettingsStore::get(shell::kLinksApp, "Links", QStringLiteral("strDownUrl%1").arg(i)).trimmed();
  l.mailTo = SettingsStore::get(shell::kLinksApp, "Links", "strMailTo").trimmed();
  return l;
}

}  // namespace velmora
