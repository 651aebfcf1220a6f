#pragma once
#include <QtGlobal>
#include <array>
#include <random>
#include <vector>

#include "engine/selection/SelectionState.h"

namespace velmora {

// The numbers behind the drawing simulation: one simulated draw per tick, hit counts and shares,
// the prediction and its stability. No display here; the controller shows what a tick did.
class DrawSimulation {
 public:
  static constexpr int kMaxBalls = 15;

  DrawSimulation();

  // Seeds the generator; the program seeds it once, tests with a fixed value.
  void seed(quint64 value) { rng_.seed(value); }

  // Clears draws, balls, hits, shares, the prediction and the previous prediction.
  void clearStats();

  struct Tick {
    enum class Kind { Drawn, NothingChosen, BadBallCount } kind = Kind::Drawn;
    int balls[kMaxBalls] = {};
    bool clearChart = false;  // the chart finished a sweep with this draw
    bool steady = false;      // the prediction came out as before
    bool runEnded = false;    // stable for the stop count
  };

  // One simulated draw of `ballCount` balls from the chosen numbers. Every ball is a uniform pick
  // among the chosen numbers; the prediction is the `ballCount` chosen numbers drawn most often
  // (fewer while fewer have come up; ties go to the lower number), ascending, zeros after.
  Tick tick(const SelectionState& sel, int ballCount, int poolSize);

  // Bar fill 0..1 of number n: empty one point below the even share 100/S, half at it, full one above.
  double barFill(int n, int chosenCount) const;

  // Records the prediction of a finished run for the multi-ticket batch.
  void recordRun(int ballCount);

  qint64 lngDraws = 0;
  qint64 lngBalls = 0;
  std::array<qint64, 31> lngHits{};
  std::array<double, 31> dblHitPct{};
  std::array<int, 17> intDrawn{};
  std::array<int, 16> intPrevDrawn{};
  qint64 intSteadyCount = 0;
  qint64 lngStopCount = 30000;

  int intMultiRun = 0;   // runs finished since the start button
  int intMultiNum = 0;   // runs per batch (0: no batch)
  bool blnMulti = false;
  std::vector<std::vector<int>> multiPicks;  // one prediction per finished run of the current batch
  bool multiBatchReady = false;              // the batch ended; its rows await the listing

 private:
  std::mt19937_64 rng_;
};

}  // namespace velmora
