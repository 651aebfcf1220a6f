#pragma once
#include <QString>
#include <array>
#include <span>
#include <vector>

#include "domain/TicketList.h"

namespace velmora {

// Calls visit(positions) for every choice of k of the positions 0..n-1 (k at most 6), in
// lexicographic order, the last position varying fastest.
template <class Visit>
void forEachChoice(int n, int k, Visit&& visit) {
  if (k < 1 || k > n || k > 6) return;
  std::array<int, 6> p{};
  for (int i = 0; i < k; ++i) p[i] = i;
  for (;;) {
    visit(static_cast<const int*>(p.data()));
    int i = k - 1;
    while (i >= 0 && p[i] == n - k + i) --i;
    if (i < 0) return;
    ++p[i];
    for (int j = i + 1; j < k; ++j) p[j] = p[j - 1] + 1;
  }
}

// What a generator made, or why it made nothing. A generator never hands back part of a list:
// with an error the tickets are empty and the caller leaves its table as it was.
struct Generated {
  TicketList tickets;
  QString error;
  bool ok() const { return error.isEmpty(); }
};

// C(n, k) for the sizes a pick-5 game can reach (n <= 30); 0 when k < 0 or k > n.
qint64 combinationCount(int n, int k);

// Why a list of numbers cannot make tickets of a game with `poolSize` numbers: a number outside
// 1..poolSize or a number given twice. Empty when the list is fine.
QString numberListProblem(std::span<const int> numbers, int poolSize);

// Every choice of `width` entries of `numbers`, in lexicographic order of their positions (the
// last position varies fastest); each row keeps the list's order, so an ascending list gives
// ascending rows in ascending order. Fewer numbers than `width` give no row.
Generated listCombinations(std::span<const int> numbers, int poolSize, int width = 5);

// The rows of a multi-ticket simulation batch: each run's prediction listed as the complex listing
// lists it (one row for a five-number prediction, every five-number choice of a longer one, none
// for a shorter one), run after run.
Generated listMultiTickets(const std::vector<std::vector<int>>& runs, int poolSize);

// Puts banker `x` into its ascending place in `places` (places[0] holds 0 and is never written;
// places[1..] hold a ticket ascending with 0 behind its last number). The first slot i with
// places[i-1] < x and (places[i] == 0 or x < places[i]) takes x, the places from i on move up one and
// the last falls out; when no slot qualifies nothing changes.
void InsertDan(std::span<int> places, int x);

// Every ticket of `width` numbers that holds all `bankers` and fills the other places with drag
// numbers: the drags are chosen in lexicographic order of their positions, then the bankers are
// put in with InsertDan, last banker first. With no banker this is listCombinations; with `width`
// or more bankers, or fewer drags than places, there is no row.
Generated BuildDantuo(std::span<const int> bankers, std::span<const int> drags, int poolSize, int width = 5);

}  // namespace velmora
