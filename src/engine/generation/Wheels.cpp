/*
 * Expands stored wheels, whose rows are positions, into tickets of the player's numbers. Each kind
 * has its menu items, a data file and a scheme for table names. probeWheelMenu uses these to find
 * the tables that can be offered; expandWheel uses them to open the file, check the rows with
 * readWheelTable and map them with mapWheelRows. The number list must be joined in the order the
 * positions refer to, which is why expandWheel sorts the chosen numbers and puts bankers in front.
 */
#include "engine/generation/Wheels.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <numeric>

#include "domain/OutsideText.h"
#include "store/Database.h"

namespace velmora {

namespace {

struct ItemDef {
  WheelItem item;
  QString probedKey;  // access key of the caption a probe writes
};

std::vector<ItemDef> basicItems() {
  static const char* const keys = "PTVWRUFXSEINOH";
  std::vector<ItemDef> out;
  for (int n = 9; n <= 22; ++n) {
    // The string needs one letter for each count from 9 to 22, 14 in all: n = 9 takes P and n = 22
    // takes H.
    const QString key = QStringLiteral("(&%1)").arg(QChar::fromLatin1(keys[n - 9]));
    const QString count = n < 10 ? QStringLiteral(" %1").arg(n) : QString::number(n);
    out.push_back({{QStringLiteral("meuRt_%1").arg(n), QString::number(n), count + QStringLiteral("数选4中3") + key}, key});
  }
  return out;
}

// Without a `probedKey` the item keeps the same access key before and after a probe.
ItemDef guaranteeItem(const QString& objectName, const char* code, const char* key, const char* probedKey = nullptr) {
  const QString c = QString::fromLatin1(code);
  const QString k = QStringLiteral("(&%1)").arg(QChar::fromLatin1(key[0]));
  const QString pk = probedKey ? QStringLiteral("(&%1)").arg(QChar::fromLatin1(probedKey[0])) : k;
  return {{objectName, c, QStringLiteral("中%1保%2").arg(c[0]).arg(c[1]) + k}, pk};
}

const std::vector<ItemDef>& itemDefs(WheelKind kind) {
  // The item lists are built once and live until the program ends, so the returned reference stays
  // valid for callers that hold it.
  static const std::vector<ItemDef> basic = basicItems();
  static const std::vector<ItemDef> super = {
      guaranteeItem("mnuRt22", "22", "W"), guaranteeItem("mnuRt33", "33", "T"), guaranteeItem("mnuRt43", "43", "R"),
      guaranteeItem("mnuRt44", "44", "U"), guaranteeItem("mnuRt53", "53", "V"), guaranteeItem("mnuRt54", "54", "F")};
  // After a probe the 中5保5 and 中4保4 items carry each other's access key.
  static const std::vector<ItemDef> bankerDrag = {guaranteeItem("mnuZb_3", "44", "U", "V"),
                                                  guaranteeItem("mnuZb_4", "54", "F"),
                                                  guaranteeItem("mnuZb_5", "55", "V", "U")};
  static const std::vector<ItemDef> six = {
      guaranteeItem("F6RT44", "44", "U"), guaranteeItem("F6RT54", "54", "O"), guaranteeItem("F6RT55", "55", "V"),
      guaranteeItem("F6RT64", "64", "R"), guaranteeItem("F6RT65", "65", "I"), guaranteeItem("F6RT76", "76", "S")};
  switch (kind) {
    case WheelKind::Basic: return basic;
    case WheelKind::Super: return super;
    case WheelKind::BankerDrag: return bankerDrag;
    case WheelKind::SixNumber: break;
  }
  return six;
}

// The caption a probe writes for an item whose table holds `rows` tickets.
QString probedCaption(WheelKind kind, const ItemDef& d, int chosen, int bankers, qint64 rows) {
  // A basic wheel's code is its number count (one or two digits) and keeps its design caption;
  // every other code is the two digits of its guarantee.
  if (kind == WheelKind::Basic) return d.item.designCaption;
  // Basic wheels must have returned by now, because a code such as "9" has no second character to
  // index.
  const QString guarantee = QStringLiteral("中%1保%2共计").arg(d.item.code[0]).arg(d.item.code[1]);
  switch (kind) {
    case WheelKind::Basic: break;
    case WheelKind::Super:
      return QStringLiteral("%1选 ").arg(chosen) + guarantee + QStringLiteral("%1注").arg(rows) + d.probedKey;
    case WheelKind::BankerDrag:
      return QStringLiteral("%1胆%2拖 ").arg(bankers).arg(chosen) + guarantee + QStringLiteral("%1注").arg(rows) +
             d.probedKey;
    case WheelKind::SixNumber: break;
  }
  // One six-number ticket costs 12 yuan.
  return QStringLiteral("%1选复6 ").arg(chosen) + guarantee + QStringLiteral("%1注,合计 %2 元 ").arg(rows).arg(rows * 12) +
         d.probedKey;
}

// Returns null when the file cannot be opened; `error` may be null for a caller that needs no
// reason, as in probeWheelMenu.
std::unique_ptr<Database> openWheelFile(WheelKind kind, const QString& wheelDir, QString* error) {
  const QString path = QDir(wheelDir).filePath(wheelSubmenu(kind).fileName);
  DbOpenResult result;
  auto db = Database::open(path, Database::Mode::ReadOnly, &result);
  if (!db && error)
    *error = QStringLiteral("无法打开旋转矩阵文件“%1”：%2").arg(wheelSubmenu(kind).fileName, result.message);
  return db;
}

}  // namespace

const WheelSubmenu& wheelSubmenu(WheelKind kind) {
  static const WheelSubmenu menus[] = {
      {QStringLiteral("mnuRt"), QStringLiteral("基本旋转矩阵(&R)"), QStringLiteral("Xuanzhuanjb")},
      {QStringLiteral("mnuQnjz"), QStringLiteral("超级旋转矩阵(&A)"), QStringLiteral("Xuanzhuancj")},
      {QStringLiteral("mnuDtxj"), QStringLiteral("胆拖旋转矩阵(&D)"), QStringLiteral("XuanzhuanDT")},
      {QStringLiteral("mnuFuxj"), QStringLiteral("复式旋转矩阵(&F)"), QStringLiteral("XuanzhuanF6")}};
  // The enum value is the index, so the entries must stay in the order of WheelKind; otherwise a
  // kind would open another kind's file.
  return menus[static_cast<int>(kind)];
}

int wheelWidth(WheelKind kind) { return kind == WheelKind::SixNumber ? 6 : 5; }

const std::vector<WheelItem>& wheelItems(WheelKind kind) {
  static const auto collect = [](WheelKind k) {
    std::vector<WheelItem> out;
    for (const ItemDef& d : itemDefs(k)) out.push_back(d.item);
    return out;
  };
  static const std::vector<WheelItem> lists[] = {collect(WheelKind::Basic), collect(WheelKind::Super),
                                                 collect(WheelKind::BankerDrag), collect(WheelKind::SixNumber)};
  return lists[static_cast<int>(kind)];
}

QString wheelTableName(WheelKind kind, const QString& code, int chosen, int bankers) {
  switch (kind) {
    case WheelKind::Basic: return QString::number(chosen);
    // The count is padded to two digits here, so 9 chosen numbers with code "44" give "0944".
    case WheelKind::Super: return QStringLiteral("%1").arg(chosen, 2, 10, QChar('0')) + code;
    // The number after D counts bankers and chosen numbers together: 2 bankers and 10 chosen
    // numbers with code "55" give "2D1255".
    case WheelKind::BankerDrag: return QStringLiteral("%1D%2").arg(bankers).arg(bankers + chosen) + code;
    case WheelKind::SixNumber: break;
  }
  // This count is not padded, so 9 chosen numbers with code "44" give "56944".
  return QStringLiteral("56%1").arg(chosen) + code;
}

std::vector<WheelMenuEntry> probeWheelMenu(WheelKind kind, int chosen, int bankers, const QString& wheelDir) {
  std::vector<WheelMenuEntry> out;
  // All entries start disabled, so the early returns below still hand back the full menu with
  // nothing offered.
  for (const ItemDef& d : itemDefs(kind)) out.push_back({d.item, wheelTableName(kind, d.item.code, chosen, bankers), false, 0, QString()});
  if (kind == WheelKind::BankerDrag && bankers < 1) return out;
  auto db = openWheelFile(kind, wheelDir, nullptr);
  if (!db) return out;
  const auto& defs = itemDefs(kind);
  for (std::size_t i = 0; i < out.size(); ++i) {
    WheelMenuEntry& e = out[i];
    // The table name of a basic wheel depends on `chosen` alone, so all 14 items name the same
    // table; without this test every one of them would be enabled when it exists.
    if (kind == WheelKind::Basic && e.item.code != QString::number(chosen)) continue;
    // The try block stands inside the loop so that one unreadable table does not hide the items
    // after it.
    try {
      if (!db->tableExists(e.table)) continue;
      Statement q = db->prepare("SELECT count(*) FROM " + quoteIdentifier(e.table));
      if (!q.executeStep()) continue;
      e.rows = q.getColumn(0).getInt64();
    } catch (const std::exception&) {
      continue;  // an unreadable table is offered like a missing one: not at all
    }
    // A table that is there is offered with its count, also when it holds no ticket ("共计0注").
    e.enabled = true;
    if (e.enabled) e.caption = probedCaption(kind, defs[i], chosen, bankers, e.rows);
  }
  return out;
}

Generated readWheelTable(Database& wheelFile, const QString& table, int width, int listLength, bool ascending) {
  Generated out;
  out.tickets.width = width;
  // Drops the rows gathered so far, so a fault in a late row leaves no partial list behind.
  auto fail = [&](const QString& why) {
    out.tickets.numbers.clear();
    out.error = why;
    return out;
  };
  try {
    if (!wheelFile.tableExists(table))
      return fail(QStringLiteral("旋转矩阵文件中没有“%1”表，无法组号。").arg(table));
    QStringList cols;
    for (int c = 1; c <= width; ++c) cols << QStringLiteral("fig%1").arg(c);
    // SQL promises no row order without ORDER BY; the rowid order makes the row number in a fault
    // message repeatable.
    Statement q = wheelFile.prepare("SELECT " + cols.join(',') + " FROM " + quoteIdentifier(table) + " ORDER BY rowid");
    std::size_t row = 0;
    while (q.executeStep()) {
      ++row;
      // One bit stands for each position seen in this row. 32 bits are enough for expandWheel,
      // whose list holds at most 30 different numbers.
      quint32 seen = 0;
      int previous = 0;
      for (int c = 0; c < width; ++c) {
        const SQLite::Column col = q.getColumn(c);
        // A value that is not stored as an integer becomes 0 and so fails the range test, which
        // quotes its original text.
        const qint64 p = col.isInteger() ? col.getInt64() : 0;
        QString fault;
        // The range test comes first because the duplicate test shifts by p, and a shift by a
        // negative or too large count is undefined.
        if (p < 1 || p > listLength)
          fault = QStringLiteral("位置 %1 不在1到%2之间").arg(quotedOutsideUtf8({col.getText(), col.getBytes()})).arg(listLength);
        else if (seen & (1u << p))
          fault = QStringLiteral("位置 %1 重复").arg(p);
        else if (ascending && p < previous)
          fault = QStringLiteral("位置没有从小到大排列");
        if (!fault.isEmpty())
          return fail(QStringLiteral("旋转矩阵“%1”第 %2 注有误（%3），无法组号。").arg(table).arg(row).arg(fault));
        seen |= 1u << p;
        previous = static_cast<int>(p);
        out.tickets.numbers.push_back(static_cast<quint8>(p));
      }
    }
  } catch (const std::exception& e) {
    return fail(QStringLiteral("无法读取旋转矩阵“%1”：%2").arg(table, dbErrorMessage(e, wheelFile)));
  }
  // The menu does offer an empty table, with a count of 0, so choosing it ends in this error.
  if (out.tickets.empty()) return fail(QStringLiteral("旋转矩阵“%1”中没有任何一注，无法组号。").arg(table));
  return out;
}

TicketList mapWheelRows(const TicketList& positions, std::span<const int> list, bool sortRows) {
  TicketList out;
  out.width = positions.width;
  out.numbers.resize(positions.numbers.size());
  // Positions are 1-based: with the list 4 9 17, position 3 becomes 17. Each position must lie
  // within the list, which readWheelTable has checked against the list's length.
  for (std::size_t i = 0; i < positions.numbers.size(); ++i)
    out.numbers[i] = static_cast<quint8>(list[positions.numbers[i] - 1]);
  // Bankers stand in front of the chosen numbers whatever their size: with banker 20 and chosen 5
  // and 8, positions 1 2 3 map to 20 5 8 and are sorted to 5 8 20.
  if (sortRows)
    for (std::size_t r = 0; r < out.size(); ++r) {
      quint8* row = out.numbers.data() + r * static_cast<std::size_t>(out.width);
      std::sort(row, row + out.width);
    }
  return out;
}

Generated expandWheel(WheelKind kind, const QString& code, std::span<const int> chosen, std::span<const int> bankers,
                      int poolSize, const QString& wheelDir) {
  const bool bankerDrag = kind == WheelKind::BankerDrag;
  std::vector<int> list;
  if (bankerDrag) list.assign(bankers.begin(), bankers.end());
  std::vector<int> sorted(chosen.begin(), chosen.end());
  std::sort(sorted.begin(), sorted.end());
  list.insert(list.end(), sorted.begin(), sorted.end());

  Generated out;
  out.tickets.width = wheelWidth(kind);
  // Checking the joined list also catches a number that is both banker and chosen, since it then
  // appears twice.
  out.error = numberListProblem(list, poolSize);
  if (!out.ok()) return out;
  if (bankerDrag && bankers.empty()) return {out.tickets, QStringLiteral("没有选择胆码，不能使用胆拖旋转矩阵。")};

  auto db = openWheelFile(kind, wheelDir, &out.error);
  if (!db) return out;
  const QString table = wheelTableName(kind, code, static_cast<int>(chosen.size()), static_cast<int>(bankers.size()));
  // Ascending positions are demanded for the kinds whose rows are not sorted after mapping; on an
  // ascending list they yield ascending tickets.
  Generated positions = readWheelTable(*db, table, out.tickets.width, static_cast<int>(list.size()), !bankerDrag);
  if (!positions.ok()) return positions;
  out.tickets = mapWheelRows(positions.tickets, list, bankerDrag);
  return out;
}

std::vector<std::size_t> listedOrder(const TicketList& tickets) {
  std::vector<std::size_t> order(tickets.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto w = static_cast<std::ptrdiff_t>(tickets.width);
  // Sorts indexes and leaves the tickets in place: if row 0 starts with 4 and row 1 with 2, the
  // result is 1, 0.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const quint8* ra = tickets.row(a);
    const quint8* rb = tickets.row(b);
    return std::lexicographical_compare(ra, ra + w, rb, rb + w);
  });
  return order;
}

}  // namespace velmora
