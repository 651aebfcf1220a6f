#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <limits>
#include <span>
#include <vector>

#include "domain/TicketList.h"

namespace velmora {
class Database;
}

namespace velmora::filter {

struct DigestRows;

// The texts of the rows (reasons, number strings) by index; index 0 is the empty text. A text is
// stored once, and a text made by putting texts one after the other is kept as the list of them,
// so that appending reasons to every row of a large table costs no string work until the text is
// read. Joined texts keep their first kMaxReasonLength characters.
class TextPool {
 public:
  TextPool();
  quint32 intern(const QString& text);
  // Stores `text` without looking for an equal one: for texts that differ from row to row (the
  // number strings), where the lookup would only cost time. Equal texts may then have two indexes.
  quint32 add(const QString& text);
  quint32 join(quint32 first, quint32 second) {
    return second == 0 ? first : join(first, std::span<const quint32>(&second, 1));
  }
  // `first` followed by the texts of `more` in turn (none of them empty), taken only as far as a
  // joined text keeps: one new text however many are joined.
  quint32 join(quint32 first, std::span<const quint32> more);
  QString text(quint32 index) const;
  // Room for `texts` further texts joining `parts` texts in all, so that a step appending to every
  // row does not move the pool.
  void reserve(size_t texts, size_t parts) {
    nodes_.reserve(nodes_.size() + texts);
    parts_.reserve(parts_.size() + parts);
  }
  // Back to the empty text alone; the room taken stays for the next steps.
  void clear();
  int length(quint32 index) const { return static_cast<int>(nodes_[index].length); }
  // The texts, indexes 0 .. size() - 1.
  size_t size() const { return nodes_.size(); }
  // What the pool holds, its texts and the entries of the joined ones' lists.
  size_t held() const { return nodes_.size() + parts_.size(); }

 private:
  static constexpr quint32 kLeaf = 0xFFFFFFFFu;
  struct Node {
    quint32 first;   // a leaf: its index in leaves_; a joined text: where its list starts in parts_
    quint32 second;  // kLeaf for a leaf; a joined text: the length of its list
    quint32 length;
  };
  std::vector<Node> nodes_;
  std::vector<QString> leaves_;
  std::vector<quint32> parts_;
  QHash<QString, quint32> index_;
};

// The longest reason a row keeps; longer texts keep their first characters.
inline constexpr int kMaxReasonLength = 255;

// Stored value that is absent (NULL in the database), for the integer columns.
inline constexpr qint32 kNoValue = std::numeric_limits<qint32>::min();
inline constexpr qint64 kNoIssue = std::numeric_limits<qint64>::min();

// The rows of one combination table (zuhe, zuheRead, zuheRote, zuheMoban, or the six-number
// zuhef) held in memory as arrays, one entry per row in `idx` order. The filter state lives in
// the state columns; the database table of the same name is its store of record (StoredTable).
class CombinationTable {
 public:
  CombinationTable() = default;
  CombinationTable(QString name, int width);

  // Rows numbered 1..n in the order of the list (all state cleared).
  static CombinationTable fromTickets(const QString& name, const TicketList& tickets);

  // Reads every row of the table `name` in `idx` order, as many numbers a row as its mode holds
  // (combinationWidth). Adds the state columns an older table
  // lacks, so that the state can be written back. Throws on a database failure, and refuses (a
  // std::runtime_error naming the table, the row and the fault) a table that cannot hold tickets:
  // a view in its place, a missing number column, a row whose numbers are not whole numbers in
  // 1..poolSize or repeat, a mark other than 0 or 1 (-1, an older file's true, counts as 1).
  static CombinationTable load(Database& db, const QString& name, int poolSize = 30);
  // Whether something stands under `name` that load() reads or refuses (a table, or a view).
  static bool present(Database& db, const QString& name);

  const QString& name() const { return name_; }
  int width() const { return width_; }
  // Whether removed rows carry a reason: the six-number groups carry none.
  bool keepsReasons() const { return width_ == 5; }
  int rowCount() const { return static_cast<int>(idx.size()); }
  const quint8* numbers(int row) const { return fig.data() + static_cast<size_t>(row) * static_cast<size_t>(width_); }
  int remainingCount() const;

  // Texts of a row's reason and number string.
  QString reason(int row) const { return texts.text(fliter[static_cast<size_t>(row)]); }
  QString numberString(int row) const { return texts.text(numstring[static_cast<size_t>(row)]); }
  void setReason(int row, const QString& text);
  // Stores the texts of every row afresh, dropping what no row uses any more (the pool keeps its
  // room, so the next large step need not take memory again).
  void compactTexts();

  // Columns, one entry per row.
  std::vector<qint64> rowid;   // where the row is stored
  std::vector<qint32> idx;
  std::vector<quint8> fig;     // width() numbers per row
  std::vector<quint32> mask;   // bit n set for each number n of the row
  std::vector<qint32> canshu;  // kNoValue: none
  std::vector<quint32> numstring, fliter;  // indexes into texts
  std::vector<qint32> sknum;   // kNoValue: none
  std::vector<qint64> jsqihao; // kNoIssue: none
  std::vector<quint8> unslt, preunslt, tmpunslt, gpslt;  // 0 or 1
  std::vector<qint32> errnum;  // kNoValue: none
  TextPool texts;
  // The table's stamp when these rows were read or written (tableStamp); 0 for rows never stored.
  qint64 stamp = 0;
  // The file's change counter then (fileChangeCounter); -1 when it cannot be told.
  qint64 fileCounter = -1;
  // The profile's pool the rows' numbers belong to (1..poolSize): a table read afresh is checked
  // against it.
  int poolSize = 30;
  // The rows with every state column, for the digest that tells whether the table still holds them.
  DigestRows digestRows() const;

  void appendRow(qint64 rowId, qint32 rowIdx, const quint8* numbers);
  // Takes the state columns and their texts from `other`, a copy of these rows a step changed.
  void takeStateOf(CombinationTable&& other);

 private:
  QString name_;
  int width_ = 5;
};

// Reason texts are cut to the length the column keeps.
QString clippedReason(const QString& text);

using velmora::numberMask;

}  // namespace velmora::filter
