#pragma once
#include <QString>
#include <optional>

namespace velmora {

class AppSettings;
class Session;

// The per-profile game settings the main window reads and its commands change.
namespace game {

// An answer to the print-setting box: a number, rounded half to even; nothing when it is empty,
// not a number, outside the 16-bit range or below 1.
std::optional<int> parsePrintSetting(const QString& answer);

// Sets N (10..30), recomputes the position means and the history's statistics and stores it as the
// profile's pool size; the statistics stored beside the draws follow (keepStoredStatisticsInStep).
void setPoolSize(AppSettings& settings, Session& s, int n);
// Flips the special-number rule, with the same recomputation, and stores it.
void toggleSpecialNumber(AppSettings& settings, Session& s);
// Stores the print setting.
void setDayin(AppSettings& settings, Session& s, int dayin);

}  // namespace game
}  // namespace velmora
