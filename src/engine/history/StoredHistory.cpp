#include "engine/history/StoredHistory.h"

#include "store/Database.h"
#include "store/ErrorText.h"
#include "store/Schemas.h"

namespace velmora {

void NumberCounts::add(const DrawNumbers& numbers) {
  for (int n = 1; n <= 30; ++n) ++omissions[n];
  for (int n : numbers) {
    omissions[n] = 0;
    ++occurrences[n];
  }
}

NumberCounts countDraws(const FigHistory& h, int last) {
  NumberCounts counts;
  for (int r = 1; r <= last; ++r) counts.add(numbersOf(h.lngFig[r]));
  return counts;
}

void setNumberCounts(FigHistory& h, const NumberCounts& counts) {
  h.intYlqs = counts.omissions;
  h.intGlnum = counts.occurrences;
  h.lngBallCount = 5 * h.intFigCount;
  for (int n = 0; n <= 30; ++n)
    h.dblGailv[n] = h.lngBallCount > 0 && n > 0 ? double(counts.occurrences[n]) / h.lngBallCount * 100 : 0.0;
}

std::optional<FigHistory> readStoredHistory(Database& db, QString* error) {
  auto failWith = [&](const QString& text) {
    if (error) *error = text;
    return std::nullopt;
  };
  FigHistory h;
  try {
    if (!db.tableExists("fig")) return failWith(QStringLiteral("历史号码数据库中没有表 fig"));
    // A column an older file lacks reads as 0 rather than as a value of an earlier history.
    QStringList select = {"fig0", "fig1", "fig2", "fig3", "fig4", "fig5"};
    select += figStatColumns();
    for (QString& c : select) c = db.hasColumn("fig", c) ? quoteIdentifier(c) : QStringLiteral("0");
    auto q = db.prepare("SELECT " + select.join(',') + " FROM fig ORDER BY Idx");
    std::vector<std::array<double, kStatCount>> stats;
    while (q.executeStep()) {
      if (int(h.lngFig.size()) > kMaxDraws)
        return failWith(QStringLiteral("历史号码超过%1期,无法读入").arg(kMaxDraws));
      std::array<qint32, 6> row{};
      for (int k = 0; k < 6; ++k) row[k] = q.getColumn(k).getInt();
      for (int k = 1; k <= 5; ++k)
        if (row[k] < 1 || row[k] > 30)
          return failWith(QStringLiteral("历史号码第%1期的号码无效").arg(h.lngFig.size()));
      h.lngFig.push_back(row);
      std::array<double, kStatCount> v{};
      for (int c = 0; c < kStatCount; ++c) v[c] = q.getColumn(6 + c).getDouble();  // NULL reads as 0
      stats.push_back(v);
    }
    const int count = static_cast<int>(stats.size());
    for (int c = 0; c < kStatCount; ++c) {
      h.FigArrays[c].assign(count + 1, 0.0);
      for (int r = 1; r <= count; ++r) h.FigArrays[c][r] = stats[r - 1][c];
    }
    h.intFigCount = count;
  } catch (const std::exception& e) {
    return failWith(QStringLiteral("历史号码读取失败: %1").arg(dbErrorMessage(e, db)));
  }
  // Omission counts and frequencies are counted from the draws themselves, so they always match
  // them, whatever an older or hand-edited Ylqs or Gailv table holds.
  setNumberCounts(h, countDraws(h, h.intFigCount));
  h.blnFigLoaded = true;
  return h;
}

}  // namespace velmora
