#pragma once
#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "app/Session.h"
#include "app/ProfileTemplates.h"
#include "app/history/HistoryStore.h"
#include "app/shell/ProfileOpener.h"
#include "app/shell/ProfileStore.h"
#include "support/ScriptedPrompter.h"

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

// The draws of `history`, as a history writer takes them.
inline std::vector<Draw> drawsOf(const FigHistory& history) {
  std::vector<Draw> draws;
  for (int r = 1; r <= history.intFigCount; ++r) {
    const auto& row = history.lngFig[size_t(r)];
    draws.push_back({row[0], {row[1], row[2], row[3], row[4], row[5]}});
  }
  return draws;
}

// Profile `user` of N = `poolSize` entered as the program enters one (its folder and its three
// databases), then its history replaced by `draws`. False when either failed.
inline bool enterProfileWithHistory(Session& s, const QString& user, int poolSize, const std::vector<Draw>& draws) {
  templates::ensureTemplates();
  s.setUser(user);
  s.setPoolSize(poolSize);
  prepareProfileFolder(s.strUser());
  return openProfileDatabases(test::scriptedSeam(), s) && history::replaceHistory(s, draws);
}

}  // namespace velmora::bench
