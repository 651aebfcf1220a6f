/*
 * Keeps a table of number combinations in memory as parallel columns, and the rows' texts in a
 * pool that the columns refer to by index. load checks the stored table, adds state columns it
 * lacks, notes the change marks and only then reads the rows; fromTickets builds the same shape
 * from a list. State changed in a copy is handed back with takeStateOf. A text index has meaning
 * only with the pool that gave it, so the two must move together.
 */
#include "engine/filter/CombinationTable.h"

#include <algorithm>

#include "domain/OutsideText.h"
#include "store/Database.h"
#include "store/Schemas.h"
#include "engine/filter/TableCheck.h"

namespace velmora::filter {

TextPool::TextPool() { clear(); }

// Indexes handed out earlier lose their meaning here, so texts still needed must be read out
// first. Entry 0 is put back at once, because index 0 is taken for the empty text without a check.
void TextPool::clear() {
  nodes_.clear();
  leaves_.clear();
  parts_.clear();
  index_.clear();
  nodes_.push_back({0, kLeaf, 0});
  leaves_.emplace_back();
  index_.insert(QString(), 0);
}

// Finds only texts stored through here: add and join enter nothing in index_, so interning an
// equal text later makes a second entry.
quint32 TextPool::intern(const QString& text) {
  if (text.isEmpty()) return 0;
  auto it = index_.constFind(text);
  if (it != index_.constEnd()) return it.value();
  const quint32 i = add(text);
  index_.insert(text, i);
  return i;
}

quint32 TextPool::add(const QString& text) {
  if (text.isEmpty()) return 0;
  // The index is the place in nodes_, which joined texts also take up, so it can run ahead of the
  // place in leaves_.
  const auto i = static_cast<quint32>(nodes_.size());
  nodes_.push_back({static_cast<quint32>(leaves_.size()), kLeaf, static_cast<quint32>(text.size())});
  leaves_.push_back(text);
  return i;
}

// Parts are taken until the length reaches kMaxReasonLength. With a first text of 250 characters
// and two more of 10, only one is taken and the stored length is 255, not 260; text() cuts the
// surplus. A first text already that long comes back unchanged.
quint32 TextPool::join(quint32 first, std::span<const quint32> more) {
  quint32 length = nodes_[first].length;
  size_t taken = 0;
  while (taken < more.size() && length < quint32(kMaxReasonLength)) length += nodes_[more[taken++]].length;
  if (taken == 0) return first;
  if (first == 0 && taken == 1) return more[0];
  const auto start = static_cast<quint32>(parts_.size());
  if (first != 0) parts_.push_back(first);
  parts_.insert(parts_.end(), more.begin(), more.begin() + static_cast<std::ptrdiff_t>(taken));
  // The parts have lower indexes than the text joining them, so joins can nest but never form a
  // circle.
  nodes_.push_back({start, static_cast<quint32>(parts_.size()) - start, std::min<quint32>(kMaxReasonLength, length)});
  return static_cast<quint32>(nodes_.size() - 1);
}

QString TextPool::text(quint32 index) const {
  const Node& top = nodes_[index];
  if (top.second == kLeaf) return leaves_[top.first];
  QString out;
  out.reserve(static_cast<qsizetype>(top.length));
  // An explicit stack replaces recursion, as a reason extended step after step nests deeper each
  // time. Parts are pushed last to first so that the first is popped next: ((a, b), c) comes out
  // as a, b, c.
  std::vector<quint32> pending{index};
  while (!pending.empty() && out.size() < qsizetype(top.length)) {
    const Node& n = nodes_[pending.back()];
    pending.pop_back();
    if (n.second == kLeaf) {
      out += leaves_[n.first];
    } else {
      for (quint32 k = n.second; k-- > 0;) pending.push_back(parts_[n.first + k]);
    }
  }
  out.truncate(static_cast<qsizetype>(top.length));
  return out;
}

QString clippedReason(const QString& text) { return text.size() > kMaxReasonLength ? text.left(kMaxReasonLength) : text; }


CombinationTable::CombinationTable(QString name, int width) : name_(std::move(name)), width_(width) {}

// Each column must grow by exactly one row here, or a row number would no longer address the same
// row in all of them. `numbers` must hold width_ entries.
void CombinationTable::appendRow(qint64 rowId, qint32 rowIdx, const quint8* numbers) {
  rowid.push_back(rowId);
  idx.push_back(rowIdx);
  fig.insert(fig.end(), numbers, numbers + width_);
  mask.push_back(numberMask(numbers, width_));
  canshu.push_back(kNoValue);
  numstring.push_back(0);
  fliter.push_back(0);
  sknum.push_back(kNoValue);
  jsqihao.push_back(kNoIssue);
  unslt.push_back(0);
  preunslt.push_back(0);
  tmpunslt.push_back(0);
  gpslt.push_back(0);
  errnum.push_back(kNoValue);
}

CombinationTable CombinationTable::fromTickets(const QString& name, const TicketList& tickets) {
  CombinationTable t(name, tickets.width);
  const size_t n = tickets.size();
  // Every column takes its room at once: grown row by row, a large listing would hold up to
  // twice its size.
  for (auto* column : {&t.canshu, &t.sknum, &t.errnum, &t.idx}) column->reserve(n);
  for (auto* column : {&t.numstring, &t.fliter, &t.mask}) column->reserve(n);
  for (auto* column : {&t.unslt, &t.preunslt, &t.tmpunslt, &t.gpslt}) column->reserve(n);
  t.rowid.reserve(n);
  t.jsqihao.reserve(n);
  t.fig.reserve(tickets.numbers.size());
  for (size_t i = 0; i < n; ++i) t.appendRow(static_cast<qint64>(i + 1), static_cast<qint32>(i + 1), tickets.row(i));
  return t;
}

int CombinationTable::remainingCount() const {
  return static_cast<int>(std::count(unslt.begin(), unslt.end(), quint8(0)));
}

void CombinationTable::setReason(int row, const QString& text) {
  // Clipped before the lookup, so long texts alike in their kept part share one entry. The former
  // text stays in the pool until compactTexts.
  fliter[static_cast<size_t>(row)] = texts.intern(clippedReason(text));
}

void CombinationTable::compactTexts() {
  // Both columns are copied out before clear() voids their indexes. Interning again turns joined
  // texts into plain ones and gives equal texts one index.
  std::vector<QString> reasons(idx.size()), numbers(idx.size());
  for (size_t r = 0; r < idx.size(); ++r) {
    reasons[r] = texts.text(fliter[r]);
    numbers[r] = texts.text(numstring[r]);
  }
  texts.clear();
  for (size_t r = 0; r < idx.size(); ++r) {
    fliter[r] = texts.intern(reasons[r]);
    numstring[r] = texts.intern(numbers[r]);
  }
}

namespace {

// The columns missing from an older table are added before anything reads them.
void addMissingColumns(Database& db, const QString& name, int width) {
  const QStringList have = db.columns(name);
  QStringList missing;
  for (const QString& c : combinationColumns(width))
    if (!have.contains(c, Qt::CaseInsensitive)) missing << c;
  if (missing.isEmpty()) return;
  // Committed only once the last column is added. SQLite puts new columns at the end of the table,
  // which does not disturb load, as it selects by name.
  Transaction tx(db);
  for (const QString& c : missing)
    db.exec("ALTER TABLE " + quoteIdentifier(name) + " ADD COLUMN " + quoteIdentifier(c) + " " + combinationColumnType(c));
  tx.commit();
}

// NULL is tested first because SQLite reads it as 0, which could be a real value.
qint32 intOrNone(const SQLite::Column& c) { return c.isNull() ? kNoValue : c.getInt(); }

quint32 textOf(TextPool& texts, const SQLite::Column& c) {
  if (c.isNull()) return 0;
  return texts.intern(clippedReason(QString::fromUtf8(c.getText(), c.getBytes())));
}

}  // namespace

namespace {

QString objectType(Database& db, const QString& name) {
  // SQLite matches table names without regard to case, hence NOCASE.
  Statement q = db.prepare("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE");
  q.bind(1, name.toStdString());
  return q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
}

// A result row as the row check reads it.
struct StatementRow {
  Statement& q;
  int type(int c) const { return q.getColumn(c).getType(); }
  qint64 int64(int c) const { return q.getColumn(c).getInt64(); }
  QString quoted(int c) const {
    const SQLite::Column col = q.getColumn(c);
    return quotedOutsideUtf8({col.getText(), col.getBytes()});
  }
};

}  // namespace

bool CombinationTable::present(Database& db, const QString& name) {
  const QString type = objectType(db, name);
  return type == QLatin1String("table") || type == QLatin1String("view");
}

CombinationTable CombinationTable::load(Database& db, const QString& name, int poolSize) {
  const int width = combinationWidth(name);
  // Comes before addMissingColumns, so that a refused table is not altered first.
  if (!checkCombinationColumns(db, name, width)) refuseMissingTable(db, name);
  addMissingColumns(db, name, width);
  // Read before the rows: a write between them leaves older marks than the rows, which only
  // makes the next write compare the rows.
  const qint64 counter = fileChangeCounter(db);
  const qint64 stamp = tableStamp(db, name);

  const QStringList cols = combinationColumns(width);
  QStringList quoted;
  for (const QString& c : cols) quoted << quoteIdentifier(c);
  // Result column 0 is the rowid and column k + 1 is cols[k], so idx is at 1 and the numbers start
  // at 2.
  Statement q = db.prepare("SELECT rowid," + quoted.join(',') + " FROM " + quoteIdentifier(name) + " ORDER BY " +
                                   quoteIdentifier("idx"));
  CombinationTable t(name, width);
  const bool five = width == 5;
  // Refers to the statement itself, so this one object shows whichever row executeStep has
  // reached.
  const StatementRow row{q};
  quint8 nums[6];
  while (q.executeStep()) {
    const qint64 rowIdx = q.getColumn(1).getInt64();
    QString fault = readTicketNumbers(row, 2, width, poolSize, rowIdx, nums);
    if (!fault.isEmpty()) refuseTable(name, fault);
    t.appendRow(q.getColumn(0).getInt64(), q.getColumn(1).getInt(), nums);
    const size_t r = t.idx.size() - 1;
    // For five numbers canshu is column 7, sknum 10, the four marks 12 to 15 and errnum 16; for
    // six, canshu is 8 and the marks 11 to 14.
    int c = 2 + width;  // canshu follows the numbers
    t.canshu[r] = intOrNone(q.getColumn(c++));
    t.numstring[r] = textOf(t.texts, q.getColumn(c++));
    t.fliter[r] = textOf(t.texts, q.getColumn(c++));
    // Six-number rows keep the absent values appendRow set for these columns and errnum.
    if (five) {
      t.sknum[r] = intOrNone(q.getColumn(c++));
      const SQLite::Column js = q.getColumn(c++);
      t.jsqihao[r] = js.isNull() ? kNoIssue : js.getInt64();
    }
    for (quint8* flag : {&t.unslt[r], &t.preunslt[r], &t.tmpunslt[r], &t.gpslt[r]}) {
      fault = readMark(row, c, rowIdx, cols[c - 1], flag);
      if (!fault.isEmpty()) refuseTable(name, fault);
      ++c;
    }
    if (five) t.errnum[r] = intOrNone(q.getColumn(c++));
  }
  t.stamp = stamp;
  t.poolSize = poolSize;
  t.fileCounter = counter;
  return t;
}

// `other` must hold the same rows in the same order; nothing here checks it. The pool moves along
// with numstring and fliter, which index into it, while rowid, idx, fig, mask and the change marks
// stay.
void CombinationTable::takeStateOf(CombinationTable&& other) {
  canshu = std::move(other.canshu);
  numstring = std::move(other.numstring);
  fliter = std::move(other.fliter);
  sknum = std::move(other.sknum);
  jsqihao = std::move(other.jsqihao);
  unslt = std::move(other.unslt);
  preunslt = std::move(other.preunslt);
  tmpunslt = std::move(other.tmpunslt);
  gpslt = std::move(other.gpslt);
  errnum = std::move(other.errnum);
  texts = std::move(other.texts);
}

// Hands out pointers into this table's own columns, so the result must not be used after a column
// grows or the table is gone.
DigestRows CombinationTable::digestRows() const {
  DigestRows d;
  d.count = idx.size();
  d.width = width_;
  d.rowid = rowid.data();
  d.idx = idx.data();
  d.fig = fig.data();
  d.unslt = unslt.data();
  d.preunslt = preunslt.data();
  d.tmpunslt = tmpunslt.data();
  d.gpslt = gpslt.data();
  d.canshu = canshu.data();
  d.sknum = sknum.data();
  d.errnum = errnum.data();
  d.jsqihao = jsqihao.data();
  d.numstring = numstring.data();
  d.fliter = fliter.data();
  d.texts = &texts;
  return d;
}

}  // namespace velmora::filter
