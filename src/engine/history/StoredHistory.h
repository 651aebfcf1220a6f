#pragma once
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "domain/FigHistory.h"
#include "engine/history/DrawStats.h"

namespace velmora {

class Database;
class Statement;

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

// Recomputes the statistics of rows `from`..end of `h` and its omission and frequency state
// (intYlqs, intGlnum, dblGailv, lngBallCount) from the draws in h.lngFig. `sink` sees every
// recomputed row with the omission counts after it.
using RowSink = std::function<void(int row, const std::array<qint16, 31>& omissionsAfter)>;
void recomputeHistory(FigHistory& h, int from, int poolSize, const std::array<double, 6>& posMean,
                      const RowSink& sink = {});

enum class DrawProblem { None, OutOfRange, Repeat };

// Whether five numbers can be a draw of a game of `poolSize` numbers: each in 1..poolSize, none twice.
DrawProblem checkDrawNumbers(const DrawNumbers& numbers, int poolSize);

// How the issue of a row read from a database is judged. A downloaded history gives each issue in
// its seven-digit form; a stored one may also hold the counts 1, 2, 3, ... that a history text
// without issues gave its draws. Either way each issue comes after the one before.
enum class IssueRule { SevenDigits, Stored };

// Reads the first six columns of the current row of `q` (issue, five numbers) as 64-bit whole
// numbers into `row` and checks them as one draw of the history, after the row whose issue was
// `previous` (-1 before the first row): whole numbers, the issue by `rule`, numbers 1..poolSize
// and none twice. Returns why the row is no draw, short and naming the value; empty when it is.
QString readDrawRow(Statement& q, qint64 previous, int poolSize, IssueRule rule, std::array<qint64, 6>& row);

// The history stored in a profile's `fig` table, draws in Idx order, with the statistics of a
// game of `poolSize` numbers (`posMean` the position means) and the omission and frequency state
// computed from the draws: the stored statistic columns are not read, so no value another program
// wrote there reaches a chart or a filter. Every row is checked as a downloaded one is (numbers up
// to the largest pool size, since the profile's own may have been read wrong). Nothing when the
// table cannot be read or holds a row that is no draw; `error` then says why, and `rowRefused`
// tells the second case (a file whose rows another program wrote, to be rebuilt, not believed).
std::optional<FigHistory> readStoredHistory(Database& db, int poolSize, const std::array<double, 6>& posMean,
                                            QString* error = nullptr, bool* rowRefused = nullptr);

// Whether `fig` still holds the draws of `copy` as it was read or last written: the table's stamp
// and the file's change counter unmoved since (the combination tables' check), or else the stored
// draws compared one by one. Another program's write, or a file copied over it, tells.
bool storedDrawsUnchanged(Database& db, const FigHistory& copy);
// What a write refused for that says, naming the file.
QString historyChangedMessage(const QString& path);

}  // namespace velmora
