/*
 * Folds a flat list of text lines into a grid, working out each cell's place in the list on
 * request. The lines are set once, at construction, so no change signals are sent.
 */
#include "app/sixnum/RotationListModel.h"

#include "engine/generation/SixRotation.h"

namespace velmora {

RotationListModel::RotationListModel(QStringList lines, QObject* parent)
    : QAbstractTableModel(parent), lines_(std::move(lines)) {}

int RotationListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children here.
  return parent.isValid() ? 0 : rotationGridRows(lines_.size());
}

int RotationListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kRotationLinesPerRow; }

QVariant RotationListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  // At five lines to a row, row 2, column 3 gives 2 * 5 + 3 = 13.
  const qsizetype line = qsizetype(index.row()) * kRotationLinesPerRow + index.column();
  // The last row may be part filled: its cells past the list's end stay blank.
  return line < lines_.size() ? QVariant(lines_[line]) : QVariant();
}

QVariant RotationListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return QString::number(section + 1);
  return QStringLiteral("第%1注").arg(section + 1);  // for screen readers; the grid shows no heading row
}

}  // namespace velmora
