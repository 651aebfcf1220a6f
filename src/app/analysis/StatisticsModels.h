#pragma once
#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "app/export/Workbook.h"
#include "domain/FigHistory.h"
#include "engine/analysis/HistoryStatistics.h"

namespace velmora {

class Prompter;

namespace analysis {

// A value as the statistics windows show it: up to 15 significant digits, the user's decimal
// separator, no thousands separators ("2.2", "11", "1.73205080756888").
QString figureText(double value);

// The list of every draw with all its statistics, one row per draw and 38 columns, over the
// in-memory history (which cannot change while the modal window shows it). It opens in issue
// order; a sort orders it ascending by one column, equal values in issue order.
class ParameterListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ParameterListModel(const FigHistory& history, QObject* parent = nullptr);

  void sortByColumn(int column);
  int drawAt(int row) const { return order_[size_t(row)]; }
  // The value a cell shows, as a number: R and A as stored, in single precision.
  double value(int row, int column) const;
  // A text at least as wide as any the column shows, so that the window can size the column to
  // show every value whole.
  QString widestText(int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  const FigHistory& history_;
  std::vector<int> order_;
};

// "Print.xlsx" in the data folder: where the list is exported.
QString parameterListExportPath();
// Writes the list as it is sorted, headers first, into a workbook at `path` (through a temporary
// file; the old file stays when the write fails, and `error` names why).
// `progress` hears of the rows written and can stop the export.
ExportResult exportParameterList(const ParameterListModel& model, const QString& path, QString* error,
                                 const ExportProgress& progress = {});

// The pair or triple counts as a grid of N rows and N columns headed by the numbers; the cells
// below the diagonal hold the counts, the others stay empty.
class CountMatrixModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit CountMatrixModel(QObject* parent = nullptr);
  void setMatrix(const CountMatrix& matrix, int poolSize);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  CountMatrix matrix_{};
  int n_ = 0;
};

// Asks for the number whose triples are counted: a whole number from 1 to N (a fraction rounded
// half to even). Text that is no number, and numbers out of range, are refused with a message and
// asked again; 0, an empty answer or Cancel give nullopt.
std::optional<int> askTripleNumber(Prompter& prompter, int poolSize);

}  // namespace analysis
}  // namespace velmora
