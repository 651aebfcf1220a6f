#pragma once
#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "app/Session.h"
#include "app/history/HistoryStore.h"

namespace velmora::bench {

// `count` random draws of 5 of 30 with their statistics, in memory.
inline FigHistory historyOf(int count) {
  std::mt19937 rng(11);
  FigHistory h;
  for (int r = 1; r <= count; ++r) {
    std::vector<int> pool(30);
    std::iota(pool.begin(), pool.end(), 1);
    std::shuffle(pool.begin(), pool.end(), rng);
    std::sort(pool.begin(), pool.begin() + 5);
    h.lngFig.push_back({2000000 + r, pool[0], pool[1], pool[2], pool[3], pool[4]});
  }
  recomputeHistory(h, 1, 30, {});
  h.blnFigLoaded = true;
  return h;
}

// 5,000 random draws of 5 of 30 with their statistics, in memory.
inline FigHistory history5000() { return historyOf(5000); }

}  // namespace velmora::bench
