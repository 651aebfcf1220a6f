#pragma once
#include <QString>
#include <span>
#include <vector>

#include "engine/generation/Combinations.h"

namespace velmora {

class Database;

// The four kinds of wheel, one shipped file each. A wheel row names positions in the player's
// list of numbers: the chosen numbers ascending, or for banker-drag wheels the bankers (in the
// order chosen) followed by the chosen numbers ascending.
enum class WheelKind { Basic, Super, BankerDrag, SixNumber };

struct WheelSubmenu {
  QString objectName;  // "mnuRt", "mnuQnjz", "mnuDtxj", "mnuFuxj"
  QString caption;     // "基本旋转矩阵(&R)" ...
  QString fileName;    // "Xuanzhuanjb" ...
};
const WheelSubmenu& wheelSubmenu(WheelKind kind);

// Numbers in each ticket of the kind: 6 for six-number wheels, 5 otherwise.
int wheelWidth(WheelKind kind);

// One item of a wheel submenu, in menu order.
struct WheelItem {
  QString objectName;     // "meuRt_9", "mnuRt44", "mnuZb_5", "F6RT44"
  QString code;           // guarantee code, "44" for 中4保4; for basic wheels the count ("9".."22")
  QString designCaption;  // what the item shows before its submenu first opens
};
const std::vector<WheelItem>& wheelItems(WheelKind kind);

// The table that holds the wheel of `code` for `chosen` numbers and `bankers` bankers: "15" (basic),
// "0944" (super), "2D1255" (banker-drag), "561244" (six-number).
QString wheelTableName(WheelKind kind, const QString& code, int chosen, int bankers);

// An item as a submenu shows it for the current counts. A disabled item has no new caption and keeps
// whatever it showed before; an enabled one shows `caption`.
struct WheelMenuEntry {
  WheelItem item;
  QString table;
  bool enabled = false;
  qint64 rows = 0;
  QString caption;
};

// What a submenu offers for `chosen` numbers and `bankers` bankers, in menu order: every item whose
// wheel table exists in the kind's file under `wheelDir`, with its ticket count (and cost for
// six-number wheels) in its caption. Basic wheels offer the one item of the chosen count, with its
// design caption. A missing or unreadable file offers nothing.
std::vector<WheelMenuEntry> probeWheelMenu(WheelKind kind, int chosen, int bankers, const QString& wheelDir);

// Reads the rows of one wheel table as positions (`width` a row, the table's stored order) and
// checks them: whole numbers from 1 to `listLength`, different within a row, ascending where
// `ascending` is asked. Any fault, an empty table or a missing table is an error, with no rows.
Generated readWheelTable(Database& wheelFile, const QString& table, int width, int listLength, bool ascending);

// Replaces every position by the number it points to in `list` (1-based). With `sortRows` each row
// is put in ascending order (banker-drag wheels); otherwise rows keep the order of their positions.
TicketList mapWheelRows(const TicketList& positions, std::span<const int> list, bool sortRows);

// The whole expansion of one wheel item: opens the kind's file under `wheelDir` read-only, reads the
// table of `code` for the counts of `chosen` and `bankers`, and maps it onto the numbers (the chosen
// numbers are sorted ascending first; the bankers keep their order). The rows come in the wheel's
// order. A missing file or table, or a faulty wheel, is an error naming it, with no rows.
Generated expandWheel(WheelKind kind, const QString& code, std::span<const int> chosen,
                      std::span<const int> bankers, int poolSize, const QString& wheelDir);

// The order in which an expanded wheel is listed: row indexes sorted by the rows' numbers, first
// number first; rows with the same numbers keep the wheel's order.
std::vector<std::size_t> listedOrder(const TicketList& tickets);

}  // namespace velmora
