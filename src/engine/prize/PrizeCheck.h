#pragma once
#include <exception>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "domain/TicketList.h"
#include "engine/prize/PrizeRules.h"

namespace velmora {
class Database;
struct FigHistory;
namespace filter {
class CombinationTable;
}
}  // namespace velmora

namespace velmora::prize {

using velmora::numberMask;

// The rows of one combination table (five numbers a row, or six in the six-number table) as the
// check and its window use them, in `idx` order. A row keeps its numbers in stored order (tickets
// read from a text keep theirs); matching goes by the bit set, so the order never matters.
struct PrizeRows {
  QString table;
  int width = 5;               // numbers a row
  std::vector<qint64> rowid;   // where the row is stored
  std::vector<qint32> idx;
  std::vector<quint8> fig;     // `width` numbers a row
  std::vector<quint32> mask;
  std::vector<quint8> unslt;   // 1: filtered out, 0: bought
  std::vector<quint32> reason; // index into reasons; 0 is the empty text
  QStringList reasons{QString()};
  qint64 stamp = 0;  // the table's stamp when the rows were read (tableStamp)
  qint64 fileCounter = -1;  // the file's change counter then (fileChangeCounter)

  size_t size() const { return idx.size(); }
  const quint8* numbers(size_t row) const { return fig.data() + row * static_cast<size_t>(width); }
  QString reasonText(size_t row) const { return reasons[qsizetype(reason[row])]; }
};

// Reads every row of the table, `width` numbers a row, in `idx` order. Throws on a database failure.
// A large table in a file is read in parts side by side, on threads and read-only connections of
// their own, under a read transaction that keeps other connections from changing it meanwhile;
// inside a transaction the caller holds, the rows are read through `db` alone.
// Rows that hold no ticket of a pool of `poolSize` numbers are refused, as the filter windows
// refuse them (a DbError naming the table and the row).
PrizeRows loadPrizeRows(Database& db, const QString& table, int width = 5, int poolSize = 30);

// For tests: runs right before a large table's readers beside `db` open their connections, with
// the file's path (nullptr: none).
void setBeforeSideReadersForTests(void (*hook)(const QString& path));

// The row width of the six-number groups.
inline constexpr int kSixNumberWidth = 6;

// The same rows from a combination table held in memory that is what its stored table holds now
// (a filter document just written), under the table's stamp.
PrizeRows prizeRowsFromTable(const filter::CombinationTable& table);

// Rows numbered 1..n from a ticket list, with their filtered flags (all bought when `unslt` is
// shorter). For callers that hold the rows in memory already.
PrizeRows prizeRowsFromTickets(const QString& table, const TicketList& tickets, const std::vector<quint8>& unslt);

// The newest draw of the history; nullopt when the history holds none.
struct Draw {
  qint64 issue = 0;
  std::array<int, 5> numbers{};  // in a special-number game the fifth is the special number
};
std::optional<Draw> newestDraw(const FigHistory& history);

// The outcome of one check, per row and in total. Level 0 is "no level".
struct PrizeCheck {
  std::vector<quint8> jiben;  // basic numbers of the draw the row holds
  std::vector<quint8> tebie;  // 1 when it holds the special number (special-number games)
  std::vector<quint8> level;  // the level it wins, 0 for none
  std::array<qint64, 9> boughtWins{};    // bought rows per level (index 0: no level)
  std::array<qint64, 9> filteredWins{};  // filtered rows per level
  qint64 bought = 0;
  qint64 filtered = 0;
  qint64 spent = 0;   // the price of every bought row
  qint64 income = 0;  // what the bought rows win
  qint64 profit() const { return income - spent; }
};

// One bet costs this much; a six-number group is six bets.
inline constexpr qint64 kBetPrice = 2;
inline constexpr qint64 ticketPrice(int width) { return width == kSixNumberWidth ? 6 * kBetPrice : kBetPrice; }

// Checks `count` rows given by their number masks and filtered flags against the draw. A row wins
// the lowest-numbered level whose match it meets; a bought row costs `price`.
PrizeCheck checkPrizes(const quint32* masks, const quint8* unslt, size_t count, const Draw& draw,
                       const PrizeRules& rules, qint64 price = kBetPrice);
inline PrizeCheck checkPrizes(const PrizeRows& rows, const Draw& draw, const PrizeRules& rules) {
  return checkPrizes(rows.mask.data(), rows.unslt.data(), rows.size(), draw, rules, ticketPrice(rows.width));
}

// The six-number groups carry no prize level: they are checked for their hits alone, under rules
// of the game kind with no level.
inline PrizeRules hitsOnlyRules(bool specialGame) { return PrizeRules{specialGame, {}}; }

// Writes the prize columns of every row (`jiben`, `tebie` in special-number games, `jiang` the
// rank name and `jing` the amount, both NULL for a row without a level) into the table, adding the
// columns it lacks, in one transaction. Rules without levels (the six-number check) write the hit
// columns alone. Throws on failure; the table is then as it was.
void writePrizeColumns(Database& db, const PrizeRows& rows, const PrizeCheck& check, const PrizeRules& rules);
// The same through a connection of its own to the database file, so that it can run beside the
// window that shows the check. Returns an empty text on success, else why nothing was written;
// `failure` then gets the database's failure (to tell a damaged file apart), when there is one.
QString storePrizeColumns(const QString& dbPath, const PrizeRows& rows, const PrizeCheck& check,
                          const PrizeRules& rules, std::exception_ptr* failure = nullptr);
// The same after the table was written anew (into a rebuilt file): when the table holds the rows
// that were checked (same idx, numbers and flags), `rows` takes their new places and stamp and the
// columns are stored; otherwise nothing is written and the text says why.
QString storePrizeColumnsAfterRewrite(const QString& dbPath, PrizeRows& rows, const PrizeCheck& check,
                                      const PrizeRules& rules);
// The same on a connection the caller holds (the store worker's).
QString storePrizeColumnsAfterRewrite(Database& db, PrizeRows& rows, const PrizeCheck& check, const PrizeRules& rules);

// Row orders for the window's two lists (positions into `rows`).
std::vector<int> rowsOfKind(const PrizeRows& rows, bool filtered);
// Most basic numbers first, then the special number; equal rows keep the table's order.
std::vector<int> sortedByHits(const PrizeRows& rows, const PrizeCheck& check, bool filtered, bool specialGame);
// The rows of that kind whose idx lies in block b (from 0): idx b*10000+1 .. b*10000+10000.
inline constexpr qint64 kPageSize = 10000;
std::vector<int> pageOfRows(const PrizeRows& rows, bool filtered, qint64 block);

}  // namespace velmora::prize
