#pragma once
#include <QAbstractTableModel>

namespace velmora {

class Session;

// The main window's history grid over the in-memory history: one row per draw, the position,
// the issue and the five numbers. Refreshes itself whenever the history changes.
class HistoryGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit HistoryGridModel(Session& session, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  void refresh();

 private:
  Session& session_;
};

}  // namespace velmora
