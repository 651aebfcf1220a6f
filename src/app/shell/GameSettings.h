#pragma once
#include <QString>
#include <optional>

namespace velmora {

class AppSettings;
class Prompter;
class Session;

// The per-profile game settings the main window reads and its commands change.
namespace game {

// An answer to the print-setting box: a number, rounded half to even; nothing when it is empty,
// not a number, outside the 16-bit range or below 1.
std::optional<int> parsePrintSetting(const QString& answer);

// Sets N (10..30), recomputes the position means and the history's statistics and stores it as the
// profile's pool size; the statistics stored beside the draws follow (keepStoredStatisticsInStep).
// A smaller N may leave stored draws with numbers above it: the player choosing it is told through
// `prompter`, where one is given, which draws those are and what becomes of them.
void setPoolSize(AppSettings& settings, Session& s, int n, Prompter* prompter = nullptr);
// The draws of the session's history holding a number above its N (how many, the largest such
// number, the issues of the first few) and what becomes of them under that N; empty when none does.
QString drawsAboveN(const Session& s);
inline const QString kPoolSizeTitle = QStringLiteral("号码范围");
// Flips the special-number rule, with the same recomputation, and stores it.
void toggleSpecialNumber(AppSettings& settings, Session& s);
// Stores the print setting.
void setDayin(AppSettings& settings, Session& s, int dayin);

}  // namespace game
}  // namespace velmora
