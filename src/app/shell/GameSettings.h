#pragma once
#include <QString>
#include <optional>

namespace velmora {

class Session;

// The per-profile game settings the main window reads and its commands change.
namespace game {

// Reads "setup"/"dayin" (default 5); a stored value that is no usable count gives the default.
int readDayin(const Session& s);
// Reads "EspeSL"/"Exist".
bool readSpecialNumber(const Session& s);

// An answer to the print-setting box: a number, rounded half to even; nothing when it is empty,
// not a number, outside the 16-bit range or below 1.
std::optional<int> parsePrintSetting(const QString& answer);

// Sets N (10..30), recomputes the position means and stores "Initial"/"Bitnum".
void setPoolSize(Session& s, int n);
// Flips the special-number rule, recomputes the position means and stores "EspeSL"/"Exist".
void toggleSpecialNumber(Session& s);
// Stores the print setting.
void setDayin(Session& s, int dayin);

}  // namespace game
}  // namespace velmora
