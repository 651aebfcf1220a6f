#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "app/export/Workbook.h"
#include "domain/TicketList.h"

namespace velmora::filter {
class CombinationTable;
struct FilterSettings;
struct ConditionEnv;
}  // namespace velmora::filter

namespace velmora {

class Prompter;
class StoreWorker;

// The multi-parameter export: the listed combinations with a serial number and one column per
// ticked condition, written as a workbook the player's spreadsheet program opens.

// One condition column: its header and its value for every exported row, in row order.
struct ExportColumn {
  QString header;
  std::vector<qint32> values;
};

// What an export of a list writes: the remaining rows of the table in table order and one column
// per ticked condition in export order. `refused` names a ticked condition that cannot be computed
// as the ticks stand (then nothing else is filled). Computed aside: the table, its `canshu` and
// whatever the list shows stay as they are.
struct ExportSheet {
  TicketList rows;
  std::vector<ExportColumn> columns;
  QString refused;
};
ExportSheet exportSheet(const filter::CombinationTable& table, const filter::FilterSettings& settings,
                        const filter::ConditionEnv& env);

// The workbook the modes that list `table` export to, as their mode rows name it ("Zuhe.xlsx" for
// zuhe, "zuheRead.xlsx" for zuheRead ...); exportPath() puts it in the data folder. A table no mode
// lists has no workbook: nullopt, and the caller tells noExportFileText(table).
std::optional<QString> exportFileName(const QString& table);
std::optional<QString> exportPath(const QString& table);
QString noExportFileText(const QString& table);

// The export sheet of a combination list: "序号", "第1位".."第5位" (as many as the rows are
// wide), then the columns; serial numbers 1..n in the order of `rows`.
ExportResult exportCombinations(const QString& path, const TicketList& rows, const std::vector<ExportColumn>& columns,
                                QString* error, const ExportProgress& progress = {});

// The export command of a filter window: the workbook written on the profile's store `worker`,
// beside the window (at once without one), its progress shown from the first 300 ms on with a
// Cancel that stops a long export (the old workbook then stays), then handed to `open`, the
// desktop's handler. True when the workbook was written.
bool exportListedCombinations(Prompter& prompter, const QString& path, const TicketList& rows,
                              const std::vector<ExportColumn>& columns, const std::function<bool(const QString&)>& open,
                              StoreWorker* worker = nullptr);

}  // namespace velmora
