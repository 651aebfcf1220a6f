#pragma once
#include <QAbstractTableModel>

namespace velmora {

struct FigHistory;

// The main window's history grid over the in-memory history: one row per draw, oldest first;
// columns: position, issue number, the five numbers.
class HistoryGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit HistoryGridModel(const FigHistory& fig, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Call after the history changed.
  void refresh();

 private:
  const FigHistory& fig_;
  int rows_ = 0;
};

}  // namespace velmora
