#pragma once
#include <QString>

namespace velmora {

class AppSettings;

// The stability coefficient of the drawing simulation and its stop count: the twelve items of
// the menu "稳定系数(T)", the per-profile setting "Initial"/"Wd" and the one rule that reads it.
namespace stability {

inline constexpr int kItems = 12;          // meuSpd1 .. meuSpd12
inline constexpr int kUnlimited = 30000;   // "无穷大(I)" (meuSpd8), also the default

// The coefficient of item 1..12, 0 for any other item.
int valueOfItem(int item);
// The item whose coefficient is `value`, 0 when none.
int itemOfValue(int value);
// The item's caption ("50(&N)" ..).
QString caption(int item);
// The stop count of a coefficient: the integer part of value × 0.05 × 20, which is the value itself.
qint32 stopCountFor(int value);

// The profile's stored coefficient; a value that is none, or below 1, gives the default 30000.
int read(const AppSettings& settings, const QString& profile);

}  // namespace stability
}  // namespace velmora
