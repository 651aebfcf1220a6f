/*
 * Lists rows of the filter document's combination table. The model stores table row numbers, not
 * combinations: each listing picks and orders them, show() installs them, and data() reads the
 * cells live from the table. The document drives it through signals, relisting after a step or a
 * replacement and detaching when it closes. A row toggled by hand stays in the list, marked in
 * grey_, until the next listing rebuilds it. Table rows and list rows differ, so a list position
 * must go through tableRow() before it touches the table.
 */
#include "app/filter/CombinationListModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "domain/VbRules.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/PrintList.h"
#include "app/workspace/FilterDocument.h"

namespace velmora::filter {

// `document` must not be null, as its width is read here. The list stays empty until a signal or a
// show call fills it.
CombinationListModel::CombinationListModel(FilterDocument* document, QObject* parent)
    : QAbstractTableModel(parent), document_(document), width_(document->table().width()) {
  connect(document, &FilterDocument::stepApplied, this, [this](const StepResult& r) {
    if (r.templateRelist) showRemainingWithChoice();
    else showRemaining(r.valueColumn);
  });
  connect(document, &FilterDocument::rowsReplaced, this, [this] {
    // columnCount() depends on width_, so the new width must be known before the rows are listed
    // again.
    width_ = document_->table().width();
    showRemaining();
  });
  connect(document, &FilterDocument::closing, this, [this] {
    beginResetModel();
    // From here rows() gives null and the show functions return early. width_ is kept, so the
    // headers and listedRows() still have a width.
    document_ = nullptr;
    rows_.clear();
    grey_.clear();
    endResetModel();
  });
}

const CombinationTable* CombinationListModel::rows() const { return document_ ? &document_->table() : nullptr; }

void CombinationListModel::show(std::vector<int> rows, const QString& valueColumn, bool allRows) {
  beginResetModel();
  rows_ = std::move(rows);
  // rows_ and grey_ run in parallel, one mark per listed row, and each new listing starts with no
  // marks.
  grey_.assign(rows_.size(), 0);
  valueColumn_ = valueColumn;
  choiceColumn_ = false;
  allRows_ = allRows;
  endResetModel();
  // Sent after the reset, so that receivers already find the new rows.
  emit rowsListed(allRows);
}

namespace {
template <typename Pred>
std::vector<int> rowsWhere(const CombinationTable& t, Pred keep) {
  std::vector<int> rows;
  rows.reserve(t.unslt.size());
  for (int r = 0; r < t.rowCount(); ++r)
    if (keep(static_cast<size_t>(r))) rows.push_back(r);
  return rows;
}
}  // namespace

void CombinationListModel::showRemaining(const QString& valueColumn) {
  const CombinationTable* t = rows();
  if (!t) return;
  // A set unslt flag means that the row is filtered out.
  show(rowsWhere(*t, [t](size_t r) { return !t->unslt[r]; }), valueColumn, false);
}

void CombinationListModel::showRemainingWithChoice() {
  showRemaining(QStringLiteral("选择"));
  // show() clears this flag, so it can only be set afterwards.
  choiceColumn_ = true;
}

void CombinationListModel::showRemainingByNumbers() {
  const CombinationTable* t = rows();
  if (!t) return;
  std::vector<int> order = rowsWhere(*t, [t](size_t r) { return !t->unslt[r]; });
  const int w = t->width();
  // Compares number by number, so 1 2 9 comes before 1 3 4; equal combinations keep their table
  // order.
  std::stable_sort(order.begin(), order.end(), [t, w](int a, int b) {
    return std::lexicographical_compare(t->numbers(a), t->numbers(a) + w, t->numbers(b), t->numbers(b) + w);
  });
  show(std::move(order), QString(), false);
}

void CombinationListModel::showPage(int block) {
  const CombinationTable* t = rows();
  if (!t) return;
  // Pages are ranges of idx, which counts from 1: with a page size of 100, block 2 would take 201
  // to 300. Filtered rows leave gaps, so a page may list fewer rows than its size.
  const qint64 first = qint64(block) * kPageSize + 1, last = (qint64(block) + 1) * kPageSize;
  show(rowsWhere(*t, [t, first, last](size_t r) { return !t->unslt[r] && t->idx[r] >= first && t->idx[r] <= last; }),
       QString(), false);
}

int CombinationListModel::pageCount() const {
  const CombinationTable* t = rows();
  return t ? pageCountOf(t->idx) : 1;
}

std::optional<int> CombinationListModel::pageOf(const QString& pageText) const {
  return pageWithin(pageText, pageCount());
}

void CombinationListModel::showAllRows() {
  const CombinationTable* t = rows();
  if (!t) return;
  show(rowsWhere(*t, [](size_t) { return true; }), QStringLiteral("参数"), true);
}

bool CombinationListModel::toggle(int viewRow) {
  // The false returned here also stands for a row that is not out, so it does not tell the two
  // cases apart.
  if (!rows() || viewRow < 0 || viewRow >= rowCount()) return false;
  const bool out = document_->toggle(tableRow(viewRow));
  grey_[static_cast<size_t>(viewRow)] = out;
  const QModelIndex first = index(viewRow, 0), last = index(viewRow, columnCount() - 1);
  // The whole row is announced, because its choice and reason cells are read from the table and
  // can change with the toggle.
  emit dataChanged(first, last);
  return out;
}

CombinationListModel::Listed CombinationListModel::listedRows() const {
  Listed out;
  const CombinationTable* t = rows();
  out.tickets.width = width_;
  if (!t) return out;
  out.tickets.width = t->width();
  for (const int r : rows_) {
    const bool filtered = t->unslt[static_cast<size_t>(r)];
    // Drops rows toggled out since the listing was made, unless the list shows filtered rows
    // anyway. Each ticket appended below gets exactly one mark, empty for a remaining row.
    if (filtered && !allRows_) continue;
    out.tickets.append(t->numbers(r));
    out.marks << (filtered ? filteredMark(t->reason(r)) : QString());
  }
  return out;
}

int CombinationListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CombinationListModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // With six numbers, the list of all rows has 1 + 6 + 1 + 1 = 9 columns, and a remaining list
  // without a value column has 7.
  return 1 + width_ + (valueColumn_.isEmpty() ? 0 : 1) + (allRows_ ? 1 : 0);
}

QVariant CombinationListModel::data(const QModelIndex& index, int role) const {
  const CombinationTable* t = rows();
  if (!t || !index.isValid() || index.row() >= rowCount()) return {};
  const size_t r = static_cast<size_t>(tableRow(index.row()));
  const int col = index.column(), w = t->width();
  const bool removed = grey_[static_cast<size_t>(index.row())];
  if (role == RemovedByHandRole) return col == 0 && removed;
  if (role == Qt::AccessibleDescriptionRole) return removed ? QVariant(removedDescription()) : QVariant();
  if (role != Qt::DisplayRole) return {};
  if (col == 0) return t->idx[r];
  if (col <= w) return int(t->numbers(static_cast<int>(r))[col - 1]);
  if (col == w + 1 && choiceColumn_) return t->unslt[r] ? QStringLiteral("True") : QStringLiteral("False");
  if (col == w + 1) return t->canshu[r] == kNoValue ? QVariant() : QVariant(t->canshu[r]);
  // Reached at column w + 2, so a list with reasons must also have a value column before it.
  return t->reason(static_cast<int>(r));
}

QVariant CombinationListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  const int w = width_;
  if (section == 0) return QStringLiteral("号码索引");
  if (section <= w) return section == 6 ? QStringLiteral("第六位") : QStringLiteral("%1位").arg(section);
  if (section == w + 1) return valueColumn_;
  return QStringLiteral("过滤缘故");
}

std::optional<int> pageBlock(const QString& pageText) {
  // Only a page number written as digits: "1.5" or "1e1" is no page.
  const QString t = pageText.trimmed();
  // The range test takes ASCII digits only; signs and the digits of other scripts are refused.
  if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
    return std::nullopt;
  const std::optional<int> page = parseWholeNumber(t);
  if (!page || *page > std::numeric_limits<qint16>::max()) return std::nullopt;
  // "1" gives block 0, and "0" gives -1, which pageWithin() refuses.
  return *page - 1;
}

int pageCountOf(const std::vector<qint32>& idx) {
  if (idx.empty()) return 1;
  const qint64 lastIdx = *std::max_element(idx.begin(), idx.end());
  // Rounds up: a highest idx of 250 with a page size of 100 would give 349 / 100 = 3 pages.
  // Filtered rows count too, so filtering does not renumber the pages.
  return static_cast<int>(std::max<qint64>(1, (lastIdx + CombinationListModel::kPageSize - 1) / CombinationListModel::kPageSize));
}

std::optional<int> pageWithin(const QString& pageText, int pageCount) {
  const std::optional<int> block = pageBlock(pageText);
  if (!block || *block < 0 || *block >= pageCount) return std::nullopt;
  return block;
}

QString pageRangeText(int pageCount) { return QStringLiteral("请输入1~%1之间的页码。").arg(pageCount); }

}  // namespace velmora::filter
