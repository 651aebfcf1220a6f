/*
 * Converts between menu items, typed answers, stored text and the numbers the session works with.
 * Readers look in the settings store under the session's profile and have a default to fall back
 * on. Setters change the session first and then write the store, so a later start reads back the
 * same choice.
 */
#include "shell/GameSettings.h"

#include <array>
#include <cmath>

#include "common/Session.h"
#include "common/SettingsStore.h"
#include "common/VbRules.h"

namespace velmora::game {

namespace {
// Indexed by item number; slot 0 is filler. Item 8 is 30000, between 1000 and 1500, so sorting the
// table would change what items mean.
constexpr std::array<int, 13> kStability = {0, 50, 100, 200, 400, 600, 800, 1000, 30000, 1500, 2500, 4000, 6000};

std::optional<qint16> storedInt16(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return roundToInt16(v);
}
}  // namespace

qint32 stopCountFor(int wd) { return static_cast<qint32>(std::floor(double(wd) * 0.05 * 20)); }

int stabilityOfItem(int item) { return item >= 1 && item <= 12 ? kStability[size_t(item)] : 0; }

int itemOfStability(int wd) {
  for (int i = 1; i <= 12; ++i)
    if (kStability[size_t(i)] == wd) return i;
  return 0;
}

int readDayin(const Session& s) {
  const auto v = storedInt16(SettingsStore::get(s.profileApp(), "setup", "dayin", "5"));
  // Zero and negative values also give 5, whereas readWd keeps them.
  return v && *v >= 1 ? *v : 5;
}

int readWd(const Session& s) {
  const auto v = storedInt16(SettingsStore::get(s.profileApp(), "Initial", "Wd", "30000"));
  return v ? *v : 30000;
}

bool readSpecialNumber(const Session& s) { return SettingsStore::getBool(s.profileApp(), "EspeSL", "Exist", false); }

std::optional<int> parsePrintSetting(const QString& answer) {
  const auto v = storedInt16(answer);
  if (!v || *v < 1) return std::nullopt;
  return *v;
}

void setPoolSize(Session& s, int n) {
  // A request for 45 is passed on as 30, and one for 3 as 10.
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
