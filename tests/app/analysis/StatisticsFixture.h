#pragma once
#include <QString>
#include <vector>

#include "app/Session.h"
#include "app/history/HistoryStore.h"
#include "domain/FigHistory.h"

namespace velmora::test {

// A history of the given draws (issues 2004001, 2004002, ...), with its statistics computed as the
// history writers compute them.
inline FigHistory statsHistory(const std::vector<std::array<int, 5>>& draws, int poolSize = 30, bool special = false) {
  FigHistory h;
  int issue = 2004001;
  for (const auto& d : draws) h.lngFig.push_back({issue++, d[0], d[1], d[2], d[3], d[4]});
  recomputeHistory(h, 1, poolSize, Session::positionMeans(poolSize, special));
  h.blnFigLoaded = true;
  return h;
}

// `count` draws, the first numbers running 1, 2, ... 9, 1, ... and the others after it.
inline FigHistory runningHistory(int count) {
  std::vector<std::array<int, 5>> draws;
  for (int i = 0; i < count; ++i) {
    const int a = 1 + i % 9;
    draws.push_back({a, a + 3, a + 7, a + 12, a + 20});
  }
  return statsHistory(draws);
}

// Ten draws whose per-position means are 3.4, 7.6, 12.5, 17.5 and 21.3.
inline FigHistory meansHistory() {
  std::vector<std::array<int, 5>> draws;
  for (int j = 0; j < 10; ++j)
    draws.push_back({j == 9 ? 7 : 3, j < 4 ? 7 : 8, j < 5 ? 12 : 13, j < 5 ? 17 : 18, j < 7 ? 21 : 22});
  return statsHistory(draws);
}

}  // namespace velmora::test
