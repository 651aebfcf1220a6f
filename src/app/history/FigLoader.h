#pragma once
#include <QString>
#include <array>

namespace velmora {

class Database;
class Session;
struct FigHistory;

// Reads the history of the history database `db` (its `fig` table) into `out`, with the
// statistics of a game of `poolSize` numbers (`posMean` its position means), the omission counts
// and frequencies computed from the draws. Touches no session, so it may run on a store worker's
// own connection. False with a message when the tables cannot be read or hold a row that is no
// draw (then `rowRefused` is set).
bool readFigHistory(Database& db, int poolSize, const std::array<double, 6>& posMean, FigHistory& out,
                    QString* error = nullptr, bool* rowRefused = nullptr);

// Fills the in-memory history (session.fig()) from the profile's `fig`, `Ylqs` and `Gailv`
// tables. Returns false with a message when the tables cannot be read; the history is then empty.
bool LoadFigArrays(Session& session, QString* error = nullptr);

}  // namespace velmora
