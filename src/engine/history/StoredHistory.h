#pragma once
#include <QString>
#include <array>
#include <optional>

#include "domain/FigHistory.h"
#include "engine/history/DrawStats.h"

namespace velmora {

class Database;

// The history holds at most this many draws (the draw position is a 16-bit value).
inline constexpr int kMaxDraws = 32767;

// The five numbers of a stored row (issue first).
inline DrawNumbers numbersOf(const std::array<qint32, 6>& row) { return {row[1], row[2], row[3], row[4], row[5]}; }

// The omission count of each number (draws since it last came) and how often it came, kept draw
// by draw; index 1..30.
struct NumberCounts {
  std::array<qint16, 31> omissions{};
  std::array<qint32, 31> occurrences{};
  void add(const DrawNumbers& numbers);
};
// The counts after draws 1..last of `h`.
NumberCounts countDraws(const FigHistory& h, int last);
// Makes `counts`, taken after the newest draw, the history's omission and frequency state
// (intYlqs, intGlnum, dblGailv, lngBallCount).
void setNumberCounts(FigHistory& h, const NumberCounts& counts);

// The history stored in a profile's `fig` table, draws in Idx order, with the omission and
// frequency state counted from the draws. Nothing when the table cannot be read or holds a draw
// it cannot hold; `error` then says why.
std::optional<FigHistory> readStoredHistory(Database& db, QString* error = nullptr);

}  // namespace velmora
