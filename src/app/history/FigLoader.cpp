/*
 * Loads the stored draws into a local history first and hands it to the session only once the read
 * has succeeded.
 */
#include "app/history/FigLoader.h"

#include "app/Session.h"
#include "engine/history/StoredHistory.h"

namespace velmora {

// On failure `out` keeps what it held, because the result is moved in only after a complete read.
bool readFigHistory(Database& db, int poolSize, const std::array<double, 6>& posMean, FigHistory& out,
                    QString* error, bool* rowRefused) {
  std::optional<FigHistory> h = readStoredHistory(db, poolSize, posMean, error, rowRefused);
  if (!h) return false;
  out = std::move(*h);
  return true;
}

bool LoadFigArrays(Session& session, QString* error) {
  // Whatever happens, nothing of an earlier profile or history survives.
  FigHistory h;
  if (!session.dbUser()) {
    if (error) *error = QStringLiteral("历史号码数据库没有打开");
  } else if (readFigHistory(*session.dbUser(), session.intBitnum(), session.dblPosMean(), h, error)) {
    session.setFig(std::move(h));
    return true;
  }
  // Reached both with no open database and after a failed read.
  session.setFig(FigHistory{});
  return false;
}

}  // namespace velmora
