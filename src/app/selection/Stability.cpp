/*
 * Translates between menu item numbers, stability coefficients and stop counts, all from one
 * constant table. Item numbers start at 1, and 0 stands for no item or no coefficient in both
 * directions.
 */
#include "app/selection/Stability.h"

#include <array>
#include <cmath>

#include "app/AppSettings.h"
#include "domain/VbRules.h"

namespace velmora::stability {

namespace {
struct Item {
  int value;
  const char* caption;
};
// The index is the item number, with an unused entry at 0. The values are not in ascending order,
// since kUnlimited stands before 1500, so a value has to be searched for one by one.
constexpr std::array<Item, kItems + 1> kTable = {{{0, ""},
                                                  {50, "50(&N)"},
                                                  {100, "100(&O)"},
                                                  {200, "200(&R)"},
                                                  {400, "400(&U)"},
                                                  {600, "600(&E)"},
                                                  {800, "800(&I)"},
                                                  {1000, "1000(&H)"},
                                                  {kUnlimited, "无穷大(I)"},
                                                  {1500, "1500(&V)"},
                                                  {2500, "2500(&W)"},
                                                  {4000, "4000(&T)"},
                                                  {6000, "6000(&X)"}}};
}  // namespace

int valueOfItem(int item) { return item >= 1 && item <= kItems ? kTable[size_t(item)].value : 0; }

int itemOfValue(int value) {
  for (int i = 1; i <= kItems; ++i)
    if (kTable[size_t(i)].value == value) return i;
  return 0;
}

QString caption(int item) { return item >= 1 && item <= kItems ? QString::fromUtf8(kTable[size_t(item)].caption) : QString(); }

// The small addition before floor keeps a product that rounds to just under 600 from becoming 599.
qint32 stopCountFor(int value) {
  // The coefficient times 0.05 times 20 is the coefficient itself; keep it exact.
  return static_cast<qint32>(std::floor(double(value) * 0.05 * 20 + 1e-9));
}

// A stored value without a menu item, such as 700, is kept as it is; itemOfValue then returns 0
// for it.
int read(const AppSettings& settings, const QString& profile) {
  const std::optional<int> value = settings.stability(profile);
  // A stop count below 1 would end every run at its first draw.
  return value && *value >= 1 ? *value : kUnlimited;
}

}  // namespace velmora::stability
