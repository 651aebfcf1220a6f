#pragma once
#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "app/Session.h"
#include "app/history/HistoryStore.h"

namespace velmora::bench {

// `count` random draws of 5 of 30 with their statistics, in memory (up to the largest history,
// 32,767 draws).
inline FigHistory randomHistory(int count) {
  std::mt19937 rng(23);
  FigHistory h;
  h.lngFig.reserve(size_t(count) + 1);
  std::vector<int> pool(30);
  for (int r = 1; r <= count; ++r) {
    std::iota(pool.begin(), pool.end(), 1);
    std::shuffle(pool.begin(), pool.end(), rng);
    std::sort(pool.begin(), pool.begin() + 5);
    h.lngFig.push_back({2000000 + r, pool[0], pool[1], pool[2], pool[3], pool[4]});
  }
  recomputeHistory(h, 1, 30, Session::positionMeans(30, false));
  h.blnFigLoaded = true;
  return h;
}

}  // namespace velmora::bench
