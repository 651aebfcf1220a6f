/*
 * Reads the stored draws, checks them and derives from them the statistics, omission counts and
 * frequencies. readStoredHistory passes each row through readDrawRow, then lets recomputeHistory
 * walk the draws in order, feeding a NumberCounts and ComputeDrawStats. Draws are counted from 1;
 * slot 0 of the row arrays stands before the first draw. The stamp and change counter noted during
 * a read let storedDrawsUnchanged tell later whether the file still holds the same draws.
 */
#include "engine/history/StoredHistory.h"

#include "domain/OutsideText.h"
#include "domain/TicketList.h"
#include "store/Database.h"
#include "store/ErrorText.h"
#include "store/Schemas.h"
#include "engine/filter/TableCheck.h"

#include <algorithm>
#include <limits>

namespace velmora {

// Every number ages by one draw before the drawn ones go back to 0, so the order of the loops
// matters. The numbers index the arrays unchecked and must lie in 1..30. With at most kMaxDraws
// draws a count cannot exceed 32767, the limit of its 16-bit type.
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

// h.intFigCount must be set already, as the ball count comes from it.
void setNumberCounts(FigHistory& h, const NumberCounts& counts) {
  h.intYlqs = counts.omissions;
  h.intGlnum = counts.occurrences;
  h.lngBallCount = 5 * h.intFigCount;
  // A percentage of all balls drawn, not of draws: 25 occurrences in 100 draws are 25 / 500 * 100
  // = 5. An empty history gives zeros instead of dividing by zero.
  for (int n = 0; n <= 30; ++n)
    h.dblGailv[n] = h.lngBallCount > 0 && n > 0 ? double(counts.occurrences[n]) / h.lngBallCount * 100 : 0.0;
}

void recomputeHistory(FigHistory& h, int from, int poolSize, const std::array<double, 6>& posMean,
                      const RowSink& sink) {
  const int count = static_cast<int>(h.lngFig.size()) - 1;
  h.intFigCount = count;
  for (auto& column : h.FigArrays) column.resize(count + 1, 0.0);
  NumberCounts counts;
  // Starts at draw 1 even when `from` is later, because the omission counts depend on all earlier
  // draws.
  for (int r = 1; r <= count; ++r) {
    const DrawNumbers numbers = numbersOf(h.lngFig[r]);
    if (r >= from) {
      const DrawNumbers previous = numbersOf(h.lngFig[r - 1]);
      std::array<int, 5> before{};
      // Read before this draw is added: a number that came in draw 3 and comes again in draw 7
      // gets 3 here, for draws 4, 5 and 6. After the add it would be 0.
      for (int k = 0; k < 5; ++k) before[k] = counts.omissions[numbers[k]];
      const DrawStats stats = ComputeDrawStats(numbers, poolSize, posMean, previous, before);
      for (int c = 0; c < kStatCount; ++c) h.FigArrays[c][r] = stats.values[c];
    }
    counts.add(numbers);
    // Comes after the add, so the sink sees 0 for the numbers just drawn.
    if (r >= from && sink) sink(r, counts.omissions);
  }
  setNumberCounts(h, counts);
}

DrawProblem checkDrawNumbers(const DrawNumbers& numbers, int poolSize) {
  for (int n : numbers)
    if (n < 1 || n > poolSize) return DrawProblem::OutOfRange;
  // Compares all pairs, not just neighbours, so the numbers need not be sorted.
  for (int i = 1; i < 5; ++i)
    for (int j = 0; j < i; ++j)
      if (numbers[i] == numbers[j]) return DrawProblem::Repeat;
  return DrawProblem::None;
}

// Stops at the first fault, which can leave `row` partly filled; its values count just when the
// returned text is empty.
QString readDrawRow(Statement& q, qint64 previous, int poolSize, IssueRule rule, std::array<qint64, 6>& row) {
  for (int k = 0; k < 6; ++k) {
    const SQLite::Column cell = q.getColumn(k);
    // SQLite can keep text, reals or null in any ordinary column, and getInt64() would quietly
    // convert them.
    if (!cell.isInteger())
      return QStringLiteral("%1 不是整数（%2）")
          .arg(k == 0 ? QStringLiteral("期号") : QStringLiteral("第 %1 个号码").arg(k),
               quotedOutsideUtf8({cell.getText(), cell.getBytes()}));
    row[size_t(k)] = cell.getInt64();
  }
  const qint64 issue = row[0];
  if (rule == IssueRule::SevenDigits && (issue < 1000000 || issue > 9999999))
    return QStringLiteral("期号 %1 不是7位数").arg(issue);
  // The upper limit lets readStoredHistory narrow the issue to 32 bits without changing it.
  if (rule == IssueRule::Stored && (issue < 0 || issue > std::numeric_limits<qint32>::max()))
    return QStringLiteral("期号 %1 不在 0 到 %2 之间").arg(issue).arg(std::numeric_limits<qint32>::max());
  // Refuses equal issues as well as falling ones. The starting value -1 lets a stored issue 0
  // through as the first.
  if (issue <= previous) return QStringLiteral("期号 %1 不在上一行的期号 %2 之后").arg(issue).arg(previous);
  DrawNumbers numbers{};
  for (int k = 0; k < 5; ++k) {
    const qint64 n = row[size_t(k + 1)];
    // Tested in 64 bits before the cast: 4294967297 would otherwise turn into 1.
    if (n < 1 || n > poolSize) return QStringLiteral("期号 %1 的号码 %2 不在 1 到 %3 之间").arg(issue).arg(n).arg(poolSize);
    numbers[size_t(k)] = int(n);
  }
  // The range has been checked above, so a repeat is the one problem left to report.
  if (checkDrawNumbers(numbers, poolSize) != DrawProblem::None) return QStringLiteral("期号 %1 的号码有重复").arg(issue);
  return {};
}

std::optional<FigHistory> readStoredHistory(Database& db, int poolSize, const std::array<double, 6>& posMean,
                                            QString* error, bool* rowRefused) {
  auto failWith = [&](const QString& text) {
    if (error) *error = text;
    return std::nullopt;
  };
  if (rowRefused) *rowRefused = false;
  FigHistory h;
  try {
    // The stamp, the counter and the rows belong to one state of the file.
    const filter::ReadSnapshot snapshot(db);
    if (!db.tableExists("fig")) return failWith(QStringLiteral("历史号码数据库中没有表 fig"));
    const QStringList select = {"fig0", "fig1", "fig2", "fig3", "fig4", "fig5"};
    for (const QString& c : select)
      if (!db.hasColumn("fig", c)) return failWith(QStringLiteral("历史号码数据库的 fig 表中没有 %1 列").arg(c));
    auto q = db.prepare("SELECT " + select.join(',') + " FROM fig ORDER BY Idx");
    qint64 previous = -1;
    while (q.executeStep()) {
      // The size includes slot 0, so it is 32768 once 32767 draws are held, and the next row is
      // refused.
      if (int(h.lngFig.size()) > kMaxDraws)
        return failWith(QStringLiteral("历史号码超过%1期,无法读入").arg(kMaxDraws));
      std::array<qint64, 6> values{};
      const QString problem = readDrawRow(q, previous, kHighestNumber, IssueRule::Stored, values);
      if (!problem.isEmpty()) {
        if (rowRefused) *rowRefused = true;
        return failWith(QStringLiteral("历史号码数据库 %1 的第 %2 行不是有效的历史号码：%3")
                            .arg(db.path())
                            .arg(h.lngFig.size())
                            .arg(problem));
      }
      previous = values[0];
      std::array<qint32, 6> row{};
      for (int k = 0; k < 6; ++k) row[size_t(k)] = qint32(values[size_t(k)]);
      h.lngFig.push_back(row);
    }
    h.storedStamp = tableStamp(db, "fig");
    // Without a read transaction of its own the counter is stored as -1, which sends
    // storedDrawsUnchanged to the row comparison.
    h.storedCounter = snapshot.own() ? fileChangeCounter(db) : -1;
  } catch (const DbError& e) {
    return failWith(QStringLiteral("历史号码读取失败: %1").arg(dbErrorMessage(e, db)));
  }
  // The statistics, omission counts and frequencies follow the draws themselves, whatever an
  // older or hand-edited file holds in its statistic columns, Ylqs or Gailv.
  recomputeHistory(h, 1, poolSize, posMean);
  h.blnFigLoaded = true;
  return h;
}

// Database failures are not caught here, unlike in readStoredHistory; they reach the caller.
bool storedDrawsUnchanged(Database& db, const FigHistory& copy) {
  // A mismatch here is not yet a change of the draws, since a write elsewhere in the file can move
  // the counter. The rows then decide.
  if (copy.storedCounter >= 0 && tableStamp(db, "fig") == copy.storedStamp && fileChangeCounter(db) == copy.storedCounter)
    return true;
  // The draws in the order a read takes them; the statistic columns are worked out anew by every
  // write and do not count.
  auto q = db.prepare("SELECT fig0, fig1, fig2, fig3, fig4, fig5 FROM fig ORDER BY Idx");
  int r = 0;
  while (q.executeStep()) {
    if (++r > copy.intFigCount) return false;
    for (int k = 0; k < 6; ++k) {
      const SQLite::Column cell = q.getColumn(k);
      if (!cell.isInteger() || cell.getInt64() != copy.lngFig[size_t(r)][size_t(k)]) return false;
    }
  }
  // The loop catches surplus rows; this catches missing ones.
  return r == copy.intFigCount;
}

QString historyChangedMessage(const QString& path) {
  return QStringLiteral("历史号码数据库 %1 在读入之后已被本程序以外的程序改动或换成了另一个文件，"
                        "为了不覆盖那些改动，这次没有写入。")
      .arg(path);
}

}  // namespace velmora
