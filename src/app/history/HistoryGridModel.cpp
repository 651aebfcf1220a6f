/*
 * Serves the session's draws to a table view straight from the session's memory, keeping no copy,
 * so a historyChanged signal only has to make the views ask again.
 */
#include "app/history/HistoryGridModel.h"

#include "app/Session.h"

namespace velmora {

HistoryGridModel::HistoryGridModel(Session& session, QObject* parent) : QAbstractTableModel(parent), session_(session) {
  connect(&session, &Session::historyChanged, this, &HistoryGridModel::refresh);
}

int HistoryGridModel::rowCount(const QModelIndex& parent) const {
  // Cells have no children, so a valid parent gives 0, as Qt expects of a flat table.
  return parent.isValid() ? 0 : session_.fig().intFigCount;
}

int HistoryGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QVariant HistoryGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= session_.fig().intFigCount) return {};
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  // Draws count from 1: grid row 0, column 1 reads lngFig[1][0], the issue of draw 1.
  const int r = index.row() + 1;
  if (index.column() == 0) return QString::number(r);
  return QString::number(session_.fig().lngFig[r][index.column() - 1]);
}

QVariant HistoryGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  static const QStringList titles = {"序数", "期号", "1位", "2位", "3位", "4位", "5位"};
  return section >= 0 && section < titles.size() ? titles[section] : QVariant();
}

void HistoryGridModel::refresh() {
  // Nothing changes between the two calls; the pair makes views drop old indexes and reread the
  // row count.
  beginResetModel();
  endResetModel();
}

}  // namespace velmora
