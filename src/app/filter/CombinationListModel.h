#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <optional>
#include <vector>

#include "engine/filter/CombinationTable.h"

namespace velmora::filter {

class FilterDocument;

// The filter window's list over the rows of a combination table in memory: the remaining rows
// (with the value column of the condition that ran last), one page of them, or every row with its
// value and reason. A manual toggle keeps the rows listed and greys the first cell of a row it
// removed, as the list was shown; the next relist shows the remaining rows again.
class CombinationListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 10000;
  // True on the first cell of a row a toggle removed while this list shows; the window paints
  // that cell RGB(178,178,178) and the row's other cells' text in the same grey.
  static constexpr int RemovedByHandRole = Qt::UserRole + 1;
  // What every cell of such a row tells a screen reader (Qt::AccessibleDescriptionRole), so that
  // the removal is heard as well as seen; a kept row's cells describe nothing.
  static QString removedDescription() { return QStringLiteral("已删除"); }

  // Over a document's rows: the list follows its steps (the remaining rows with the step's value
  // column) and its reloads, and lists nothing once the document closes.
  explicit CombinationListModel(FilterDocument* document, QObject* parent = nullptr);

  // The list refresh: every remaining row in idx order; `valueColumn` heads a seventh column
  // holding `canshu` (none when empty).
  void showRemaining(const QString& valueColumn = QString());
  // Every remaining row in idx order with a seventh column "选择" showing each row's removal flag
  // ("False" on every row listed; a toggle turns it "True").
  void showRemainingWithChoice();
  // Every remaining row ordered by its numbers (the rotation lists when they open).
  void showRemainingByNumbers();
  // The remaining rows with idx from block × 10000 + 1 to (block + 1) × 10000.
  void showPage(int block);
  // How many pages the rows span: blocks of kPageSize idx up to the largest idx of any row,
  // filtered or not; at least one.
  int pageCount() const;
  // The block a page box text asks for (see pageBlock()) when it is a page from 1 to pageCount();
  // nullopt otherwise, and the window asks for a page in that range.
  std::optional<int> pageOf(const QString& pageText) const;
  // Every row, filtered or not, with "参数" (`canshu`) and "过滤缘故" (`Fliter`).
  void showAllRows();
  // True while the list shows every row (showAllRows()) rather than remaining ones.
  bool showsAllRows() const { return allRows_; }

  int tableRow(int viewRow) const { return rows_[static_cast<size_t>(viewRow)]; }
  // Toggles the row shown at `viewRow` in the table; true when it is out afterwards.
  bool toggle(int viewRow);
  // What printing takes: the numbers of the rows listed now, in list order, without the rows a
  // toggle removed while they stay listed; in the all-rows view every listed row, each one that
  // is out marked with its reason (filteredMark), as the list shows it.
  struct Listed {
    TicketList tickets;
    QStringList marks;  // one per ticket; empty for a ticket that remains
  };
  Listed listedRows() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 Q_SIGNALS:
  // After every listing: `allRows` when it shows every row, false when it shows remaining ones.
  void rowsListed(bool allRows);

 private:
  void show(std::vector<int> rows, const QString& valueColumn, bool allRows);
  // The rows listed; nullptr once the document closed.
  const CombinationTable* rows() const;

  QPointer<FilterDocument> document_;
  int width_ = 5;
  std::vector<int> rows_;
  std::vector<quint8> grey_;  // per view row: removed by a toggle in this listing
  QString valueColumn_;
  bool choiceColumn_ = false;  // the seventh column shows `unslt` rather than `canshu`
  bool allRows_ = false;
};

// The block a page box text asks for: the page number less one; nullopt unless the text (blanks
// around it aside) is digits only, up to 32767. A block beyond the list lists no row.
std::optional<int> pageBlock(const QString& pageText);
// The pages of 10000 `idx` values that rows numbered `idx` take: at least one.
int pageCountOf(const std::vector<qint32>& idx);
// The block a page box text asks for when it is a page from 1 to `pageCount`; nullopt otherwise.
std::optional<int> pageWithin(const QString& pageText, int pageCount);
// What a page box that holds no page from 1 to `pageCount` tells the player.
QString pageRangeText(int pageCount);

}  // namespace velmora::filter
