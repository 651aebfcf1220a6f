/*
 * Presents the outcome of a prize check as a read-only table. The constructor settles which
 * columns exist, from the row width, the rules and the filtered flag, while setRows chooses which
 * checked rows appear and in what order. A cell is then found through both lists: the view's row
 * gives an index into the rows and the check, the view's column gives a field.
 */
#include "app/prize/PrizeListModel.h"

namespace velmora::prize {

PrizeListModel::PrizeListModel(const PrizeRows& rows, const PrizeCheck& check, const PrizeRules& rules,
                               bool filtered, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), check_(check), rules_(rules), longHeadings_(!filtered) {
  // The index and the numbers must stay first, in this order: data and headerData use the column
  // number itself as the number's position. A filtered five-number table of a special game with
  // levels gets 6 + 1 + 1 + 2 + 1 = 11 columns.
  fields_ = {Field::Idx, Field::Fig1, Field::Fig2, Field::Fig3, Field::Fig4, Field::Fig5};
  if (rows.width == kSixNumberWidth) fields_.push_back(Field::Fig6);
  fields_.push_back(Field::Jiben);
  if (rules.specialGame) fields_.push_back(Field::Tebie);
  // Rules without levels (the six-number check) give no rank and no amount.
  if (rules.levelCount() > 0) {
    fields_.push_back(Field::Jiang);
    fields_.push_back(Field::Jing);
  }
  if (filtered) fields_.push_back(Field::Fliter);
}

// The values are positions in the checked rows, not the Idx shown in the first column. Each must
// be in range, as data uses them unchecked.
void PrizeListModel::setRows(std::vector<int> rows) {
  beginResetModel();
  shown_ = std::move(rows);
  endResetModel();
}

void PrizeListModel::setLongHeadings(bool longHeadings) {
  if (longHeadings_ == longHeadings) return;
  longHeadings_ = longHeadings;
  // Only heading texts change, so a header signal is enough and the view keeps its selection and
  // scroll position.
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int PrizeListModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int PrizeListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant PrizeListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::TextAlignmentRole)
    return field(index.column()) == Field::Fliter ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  // With shown_ = {4, 0}, the view's first line reads checked row 4 and its second reads row 0.
  const auto r = static_cast<size_t>(shown_[static_cast<size_t>(index.row())]);
  const int level = check_.level[r];
  switch (field(index.column())) {
    case Field::Idx: return rows_.idx[r];
    case Field::Fig1:
    case Field::Fig2:
    case Field::Fig3:
    case Field::Fig4:
    case Field::Fig5:
    // Column 0 is the index, so column 1 reads numbers[0] and column 6 numbers[5].
    case Field::Fig6: return int(rows_.numbers(r)[index.column() - 1]);
    case Field::Jiben: return int(check_.jiben[r]);
    case Field::Tebie: return int(check_.tebie[r]);
    // Level 0 means no prize: the cell stays blank and the rules are not asked for that level.
    case Field::Jiang: return level ? QVariant(rules_.level(level).rank) : QVariant(QString());
    case Field::Jing: return level ? QVariant(rules_.level(level).amount) : QVariant(QString());
    case Field::Fliter: return rows_.reasonText(r);
  }
  return {};
}

QVariant PrizeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
  switch (field(section)) {
    case Field::Idx: return longHeadings_ ? QStringLiteral("号码索引") : QStringLiteral("索引");
    case Field::Fig1:
    case Field::Fig2:
    case Field::Fig3:
    case Field::Fig4:
    // The section doubles as the position here: section 3 gives "3位".
    case Field::Fig5: return QStringLiteral("%1位").arg(section);
    case Field::Fig6: return QStringLiteral("第六位");
    case Field::Jiben: return longHeadings_ ? QStringLiteral("中基号") : QStringLiteral("中基");
    case Field::Tebie: return longHeadings_ ? QStringLiteral("中特号") : QStringLiteral("中特");
    case Field::Jiang: return longHeadings_ ? QStringLiteral("奖项级别") : QStringLiteral("奖级");
    case Field::Jing: return longHeadings_ ? QStringLiteral("奖金金额") : QStringLiteral("奖金");
    case Field::Fliter: return QStringLiteral("过滤缘故");
  }
  return {};
}

}  // namespace velmora::prize
