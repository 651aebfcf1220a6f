#pragma once
#include <QAbstractTableModel>
#include <vector>

#include "engine/prize/PrizeCheck.h"

namespace velmora::prize {

// One of the prize check window's lists: the bought rows, or the filtered rows with their
// reasons, over the rows held in memory. Rows without a level show empty rank and amount cells;
// six-number groups show their sixth number and, checked for hits alone, no rank or amount.
class PrizeListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  PrizeListModel(const PrizeRows& rows, const PrizeCheck& check, const PrizeRules& rules, bool filtered,
                 QObject* parent = nullptr);

  // The rows to show (positions into the table's rows), in order.
  void setRows(std::vector<int> rows);
  // The filtered list starts with short headings and takes the long ones once sorted or paged.
  void setLongHeadings(bool longHeadings);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  enum class Field { Idx, Fig1, Fig2, Fig3, Fig4, Fig5, Fig6, Jiben, Tebie, Jiang, Jing, Fliter };
  Field field(int column) const { return fields_[static_cast<size_t>(column)]; }

  const PrizeRows& rows_;
  const PrizeCheck& check_;
  const PrizeRules& rules_;
  std::vector<Field> fields_;
  std::vector<int> shown_;
  bool longHeadings_;
};

}  // namespace velmora::prize
