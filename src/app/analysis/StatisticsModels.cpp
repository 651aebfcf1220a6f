/*
 * Supplies the statistics windows' tables and the workbook made from the list. The list model
 * keeps only a reference to the history, which must outlive it, and a vector of draw indices in
 * the sorted order. Screen and workbook both get their numbers through value(), so they agree in
 * order and rounding. The matrix model holds its own copy of the counts and has no rows until
 * setMatrix() is called. The question for a triple number uses neither model and depends only on
 * the prompter.
 */
#include "app/analysis/StatisticsModels.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "app/Prompter.h"
#include "store/Paths.h"

namespace velmora::analysis {

namespace {

// The fitted line's straightness and intercept are stored in single precision.
bool singlePrecision(int column) {
  // `column` is used unchecked as an index, so callers must pass one from 0 to the last list
  // column.
  const QString& field = parameterListColumns()[size_t(column)].field;
  return field == QLatin1String("R") || field == QLatin1String("A");
}

}  // namespace

QString figureText(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // Negative zero compares equal to 0, so it too shows without a sign.
  if (value == 0) return QStringLiteral("0");
  return locale.toString(value, 'g', 15);
}

// ---- List

ParameterListModel::ParameterListModel(const FigHistory& history, QObject* parent)
    : QAbstractTableModel(parent), history_(history), order_(parameterListOrder(history, -1)) {}

void ParameterListModel::sortByColumn(int column) {
  beginResetModel();
  // Ordered afresh from the history, so the result depends on `column` and not on earlier sorts.
  order_ = parameterListOrder(history_, column);
  endResetModel();
}

double ParameterListModel::value(int row, int column) const {
  const double v = parameterListValue(history_, order_[size_t(row)], column);
  // Seven digits drop the tail that widening adds: a float 0.1 is 0.100000001490116 as a double,
  // becomes "0.1" here and reads back as 0.1.
  return singlePrecision(column) ? QString::number(v, 'g', 7).toDouble() : v;
}

QString ParameterListModel::widestText(int column) const {
  const QString& field = parameterListColumns()[size_t(column)].field;
  // The fitted line's figures and the standard deviations have fractions: the longest form
  // fifteen significant digits take below 1 ("-0." and fifteen digits), which none of them passes.
  if (singlePrecision(column) || field.startsWith(QLatin1String("Lcz")))
    return QStringLiteral("-0.") + QString(15, QLatin1Char('0'));
  if (column == 0) {
    qint64 most = 0;
    // Widened to 64 bits before abs(), because the lowest 32-bit integer has no positive
    // counterpart in 32 bits. An empty list yields "0".
    for (int draw : order_) most = std::max<qint64>(most, std::abs(qint64(history_.lngFig[size_t(draw)][0])));
    return QString::number(most);
  }
  // Numbers and counts are whole numbers of 16 bits.
  return QStringLiteral("-32768");
}

int ParameterListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(order_.size()); }
int ParameterListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kListColumns; }

QVariant ParameterListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return figureText(value(index.row(), index.column()));
    case Qt::TextAlignmentRole:
      return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant ParameterListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  if (orientation == Qt::Horizontal)
    return section >= 0 && section < kListColumns ? parameterListColumns()[size_t(section)].header : QString();
  // Rows are numbered by their place in the current sort; the numbers do not move with the draws.
  return QString::number(section + 1);
}

QString parameterListExportPath() { return dataDir() + QStringLiteral("/Print.xlsx"); }

ExportResult exportParameterList(const ParameterListModel& model, const QString& path, QString* error,
                                 const ExportProgress& progress) {
  QStringList headers;
  for (const ListColumn& c : parameterListColumns()) headers << c.header;
  return writeWorkbook(path, headers, model.rowCount(),
                       [&model](qsizetype row, double* cells) {
                         // The buffer has one slot per header, so kListColumns must not exceed the
                         // entries of parameterListColumns().
                         for (int c = 0; c < kListColumns; ++c) cells[c] = model.value(int(row), c);
                       },
                       error, progress);
}

// ---- Matrices

CountMatrixModel::CountMatrixModel(QObject* parent) : QAbstractTableModel(parent) {}

void CountMatrixModel::setMatrix(const CountMatrix& matrix, int poolSize) {
  beginResetModel();
  matrix_ = matrix;
  // Bounds the indices data() uses: at most row 30 and, below the diagonal, column 29.
  n_ = std::clamp(poolSize, 0, 30);
  endResetModel();
}

int CountMatrixModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : n_; }
int CountMatrixModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : n_; }

QVariant CountMatrixModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int i = index.row() + 1, j = index.column() + 1;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      // The matrix is indexed by the numbers themselves, from 1: view row 4, column 1 reads
      // matrix_[5][2]. The first row is blank, having nothing below the diagonal.
      return j < i ? QString::number(matrix_[size_t(i)][size_t(j)]) : QString();
    case Qt::TextAlignmentRole:
      return int(Qt::AlignCenter);
    default:
      return {};
  }
}

QVariant CountMatrixModel::headerData(int section, Qt::Orientation, int role) const {
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  return QString::number(section + 1);
}

std::optional<int> askTripleNumber(Prompter& prompter, int poolSize) {
  const QString title = QStringLiteral("输入错误");
  for (;;) {
    const QString answer =
        prompter.input(QStringLiteral("请输入其中的1个相关数,然后与剩余2个组成相关列表"), QStringLiteral("相关数输入"))
            .trimmed();
    if (answer.isEmpty()) return std::nullopt;
    bool ok = false;
    const double typed = answer.toDouble(&ok);
    if (!ok || !std::isfinite(typed)) {
      prompter.message(QStringLiteral("请输入数字"), title, MsgIcon::Warning, MsgButtons::OkCancel);
      continue;
    }
    const double x = std::nearbyint(typed);  // halves to the even neighbour
    // Tested after rounding, so 0.5 also ends the question, while 1.5 becomes 2.
    if (x == 0) return std::nullopt;
    // Compared as a double, so that a huge entry is refused before the conversion to int could
    // overflow.
    if (x < 1 || x > poolSize) {
      prompter.message(QStringLiteral("请输入1~%1之间的数字").arg(poolSize), title, MsgIcon::Warning,
                       MsgButtons::OkCancel);
      continue;
    }
    return int(x);
  }
}

}  // namespace velmora::analysis
