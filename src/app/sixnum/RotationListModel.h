#pragma once
#include <QAbstractTableModel>
#include <QStringList>

namespace velmora {

// The grid of the six-number rotation list: five lines to a row, in the list's order; each row is
// headed by its number ("1", "2", ...). A list without lines has one empty row.
class RotationListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit RotationListModel(QStringList lines, QObject* parent = nullptr);

  const QStringList& lines() const { return lines_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QStringList lines_;
};

}  // namespace velmora
