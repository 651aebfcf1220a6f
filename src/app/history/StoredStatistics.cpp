#include "app/history/StoredStatistics.h"

#include <QDebug>
#include <sqlite3.h>
#include <memory>
#include <vector>

#include "app/Session.h"
#include "engine/history/StoredHistory.h"
#include "store/Database.h"
#include "store/Schemas.h"
#include "store/StoreWorker.h"
#include "app/StoreWrite.h"
#include "app/history/HistoryStore.h"

namespace velmora {

namespace {

// Whether the stored cell holds statistic `c` of value `v` as the history writers store it.
bool storedAs(const SQLite::Column& cell, int c, double v) {
  if (isIntegerStat(c)) return cell.isInteger() && cell.getInt64() == static_cast<int64_t>(v);
  return (cell.isFloat() || cell.isInteger()) && cell.getDouble() == v;
}

}  // namespace

int rewriteStoredStatistics(Database& db, const FigHistory& h) {
  const QStringList& stats = figStatColumns();
  QStringList select = {"Idx", "fig0", "fig1", "fig2", "fig3", "fig4", "fig5"};
  QStringList assign;
  for (const QString& c : stats) {
    select << quoteIdentifier(c);
    assign << quoteIdentifier(c) + " = ?";
  }
  // The rows to rewrite, found before anything is written: a history of the rule already has none.
  std::vector<int> stale;
  {
    auto q = db.prepare("SELECT " + select.join(',') + " FROM fig ORDER BY Idx");
    while (q.executeStep()) {
      const qint64 idx = q.getColumn(0).getInt64();
      if (idx < 1 || idx > h.intFigCount) continue;
      const auto& draw = h.lngFig[size_t(idx)];
      bool same = true;
      for (int k = 0; k < 6 && same; ++k) same = q.getColumn(1 + k).getInt64() == draw[size_t(k)];
      if (!same) continue;
      for (int c = 0; c < kStatCount; ++c)
        if (!storedAs(q.getColumn(7 + c), c, h.FigArrays[size_t(c)][size_t(idx)])) {
          stale.push_back(int(idx));
          break;
        }
    }
  }
  if (stale.empty()) return 0;
  Transaction tx(db);
  auto upd = db.prepare("UPDATE fig SET " + assign.join(',') +
                        " WHERE Idx = ? AND fig0 = ? AND fig1 = ? AND fig2 = ? AND fig3 = ? AND fig4 = ? AND fig5 = ?");
  for (int r : stale) {
    for (int c = 0; c < kStatCount; ++c) {
      const double v = h.FigArrays[size_t(c)][size_t(r)];
      if (isIntegerStat(c)) upd.bind(1 + c, static_cast<int64_t>(v));
      else upd.bind(1 + c, v);
    }
    upd.bind(kStatCount + 1, r);
    for (int k = 0; k < 6; ++k) upd.bind(kStatCount + 2 + k, h.lngFig[size_t(r)][size_t(k)]);
    upd.exec();
    upd.reset();
  }
  tx.commit();
  return int(stale.size());
}

void bringStoredStatisticsInStep(Database& db, const FigHistory& h) {
  try {
    rewriteStoredStatistics(db, h);
  } catch (const DbError& e) {
    // Nothing reads the stored copy back, so a failure costs the program nothing: the next entry
    // of the profile tries again.
    qWarning() << "stored statistics not rewritten:" << JobFailure::of(e, db.path()).message;
  }
}

void keepStoredStatisticsInStep(Session& s) {
  Database* db = s.dbUser();
  if (!db || !s.fig().blnFigLoaded || s.fig().intFigCount < 1) return;
  // A file the program may not change keeps what it holds.
  if (sqlite3_db_readonly(db->raw().getHandle(), "main") == 1) return;
  auto history = std::make_shared<const FigHistory>(s.fig());
  (void)history::onHistoryStore(
      s, [history](Database& store) { bringStoredStatisticsInStep(store, *history); }, s.prompter(),
      QStringLiteral("正在写入历史号码，请稍候……"));
}

}  // namespace velmora
