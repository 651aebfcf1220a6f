/*
 * Simulates draws from the chosen numbers and predicts those that come up most often. Each tick
 * draws, adds to the hit counts, recomputes the shares, ranks the candidates and compares the new
 * prediction with the one before; a run ends after enough unchanged ticks in a row.
 */
#include "engine/selection/DrawSimulation.h"

#include <algorithm>

namespace velmora {

DrawSimulation::DrawSimulation() : rng_(std::random_device{}()) {}

// The steady count is not reset here: the next draw's prediction differs from these zeros, and
// that resets it.
void DrawSimulation::clearStats() {
  lngDraws = 0;
  lngBalls = 0;
  intDrawn.fill(0);
  intPrevDrawn.fill(0);
  lngHits.fill(0);
  dblHitPct.fill(0);
}

DrawSimulation::Tick DrawSimulation::tick(const SelectionState& sel, int ballCount, int poolSize) {
  Tick t;
  const int K = ballCount;
  const int S = sel.intSelCount;
  if (S < 1) {
    t.kind = Tick::Kind::NothingChosen;
    return t;
  }
  if (K < 1 || K > kMaxBalls) {
    t.kind = Tick::Kind::BadBallCount;
    return t;
  }
  const int N = std::clamp(poolSize, 1, 30);

  std::uniform_int_distribution<int> pick(1, S);
  for (int i = 0; i < K; ++i) t.balls[i] = sel.intSelNums[pick(rng_)];
  ++lngDraws;
  for (int i = 0; i < K; ++i) {
    const int b = t.balls[i];
    if (b >= 1 && b <= 30) ++lngHits[b];
    ++lngBalls;
    // Kept before intDrawn is overwritten below, since the steadiness test compares the two.
    intPrevDrawn[i] = intDrawn[i];
  }
  for (int n = 1; n <= 30; ++n)
    dblHitPct[n] = n <= N || lngHits[n] > 0 ? double(lngHits[n]) / double(lngBalls) * 100.0 : 0.0;

  // Candidates: the chosen numbers that have come up, most hits first, the lower number on ties.
  std::vector<int> cands;
  for (int k = 1; k <= S; ++k) {
    const int n = sel.intSelNums[k];
    if (n >= 1 && n <= 30 && lngHits[n] > 0) cands.push_back(n);
  }
  std::sort(cands.begin(), cands.end(), [&](int a, int b) {
    return lngHits[a] != lngHits[b] ? lngHits[a] > lngHits[b] : a < b;
  });
  if (int(cands.size()) > K) cands.resize(K);
  std::sort(cands.begin(), cands.end());
  for (int i = 0; i < K; ++i) intDrawn[i] = i < int(cands.size()) ? cands[i] : 0;

  t.clearChart = lngDraws % 5000 == 0;
  t.steady = true;
  for (int j = 0; j < K; ++j) t.steady = t.steady && intPrevDrawn[j] == intDrawn[j];
  intSteadyCount = t.steady ? intSteadyCount + 1 : 0;
  // Equality makes this true for one tick only: if ticking goes on, the count passes the stop
  // count.
  t.runEnded = intSteadyCount == lngStopCount;
  return t;
}

double DrawSimulation::barFill(int n, int chosenCount) const {
  if (chosenCount < 1 || n < 1 || n > 30) return 0;
  // With 5 chosen the even share is 20: a share of 19 gives length 0, 20 gives 3 (half) and 21
  // gives 6 (full).
  const double len = 3.0 - 3.0 * (100.0 / chosenCount) + 3.0 * dblHitPct[n];
  return std::clamp(len / 6.0, 0.0, 1.0);
}

void DrawSimulation::recordRun(int ballCount) {
  ++intMultiRun;
  std::vector<int> row;
  for (int i = 0; i < std::min(ballCount, kMaxBalls); ++i)
    if (intDrawn[i] != 0) row.push_back(intDrawn[i]);
  multiPicks.push_back(row);
}

}  // namespace velmora
