#include "app/shell/GameSettings.h"

#include <algorithm>

#include "app/Session.h"
#include "store/SettingsStore.h"
#include "domain/VbRules.h"

namespace velmora::game {

int readDayin(const Session& s) {
  const auto v = parseInt16(SettingsStore::get(s.profileApp(), "setup", "dayin", "5"));
  return v && *v >= 1 ? *v : 5;
}

bool readSpecialNumber(const Session& s) { return SettingsStore::getBool(s.profileApp(), "EspeSL", "Exist", false); }

std::optional<int> parsePrintSetting(const QString& answer) {
  const auto v = parseInt16(answer);
  if (!v || *v < 1) return std::nullopt;
  return *v;
}

void setPoolSize(Session& s, int n) {
  s.setPoolSize(std::clamp(n, 10, 30));
  SettingsStore::set(s.profileApp(), "Initial", "Bitnum", QString::number(s.intBitnum()));
}

void toggleSpecialNumber(Session& s) {
  s.setSpecialNumber(!s.blnEspeSL());
  SettingsStore::set(s.profileApp(), "EspeSL", "Exist", s.blnEspeSL() ? "True" : "False");
}

void setDayin(Session& s, int dayin) {
  s.setDayin(dayin);
  SettingsStore::set(s.profileApp(), "setup", "dayin", QString::number(dayin));
}

}  // namespace velmora::game
