#include "app/shell/GameSettings.h"

#include <algorithm>

#include "app/Session.h"
#include "app/AppSettings.h"
#include "app/history/StoredStatistics.h"
#include "domain/VbRules.h"

namespace velmora::game {

std::optional<int> parsePrintSetting(const QString& answer) {
  const auto v = parseInt16(answer);
  if (!v || *v < 1) return std::nullopt;
  return *v;
}

void setPoolSize(AppSettings& settings, Session& s, int n) {
  s.setPoolSize(std::clamp(n, 10, 30));
  settings.setPoolSize(s.strUser(), s.intBitnum());
  keepStoredStatisticsInStep(s);
}

void toggleSpecialNumber(AppSettings& settings, Session& s) {
  s.setSpecialNumber(!s.blnEspeSL());
  settings.setSpecialNumber(s.strUser(), s.blnEspeSL());
  keepStoredStatisticsInStep(s);
}

void setDayin(AppSettings& settings, Session& s, int dayin) {
  s.setDayin(dayin);
  settings.setPrintPerPage(s.strUser(), dayin);
}

}  // namespace velmora::game
