/*
 * Serves the in-memory history to a table view without copying it. Cells are read from the
 * referenced history on demand, while the row count is a snapshot taken by refresh(), so the
 * history must outlive the model.
 */
#include "shell/HistoryGridModel.h"

#include "common/Session.h"

namespace velmora {

HistoryGridModel::HistoryGridModel(const FigHistory& fig, QObject* parent) : QAbstractTableModel(parent), fig_(fig) {
  refresh();
}

int HistoryGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int HistoryGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QVariant HistoryGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  const int draw = index.row() + 1;
  if (index.column() == 0) return QString::number(draw);
  // The history may have shrunk since the last refresh().
  if (size_t(draw) >= fig_.lngFig.size()) return {};
  // Column 0 is the position, so column 1 reads element 0 of the draw.
  return QString::number(fig_.lngFig[size_t(draw)][size_t(index.column() - 1)]);
}

QVariant HistoryGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section == 0) return QStringLiteral("序数");
  if (section == 1) return QStringLiteral("期号");
  return QString::number(section - 1) + QStringLiteral("位");
}

void HistoryGridModel::refresh() {
  beginResetModel();
  // Entry 0 is not shown, hence size - 1; an empty array gives -1, which is raised to 0.
  rows_ = std::max(0, std::min<int>(fig_.intFigCount, int(fig_.lngFig.size()) - 1));
  endResetModel();
}

}  // namespace velmora
