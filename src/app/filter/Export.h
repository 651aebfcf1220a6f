#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "domain/TicketList.h"

namespace velmora::filter {
class CombinationTable;
struct FilterSettings;
struct ConditionEnv;
}  // namespace velmora::filter

namespace velmora {

class Prompter;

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

// Fills the cells of one row (as many as there are headers).
using RowCells = std::function<void(qsizetype row, double* cells)>;
// Told how many rows are written; returning false stops the export.
using ExportProgress = std::function<bool(qsizetype done, qsizetype total)>;

enum class ExportResult { Written, Cancelled, Failed };

// Writes one sheet "Sheet1": the headers as row 1, then `rows` rows of numbers. The workbook goes
// to a temporary file beside `path` and replaces `path` only when it is complete, so a failed or
// stopped export leaves the old file as it was. `error` gets the cause of a failure.
ExportResult writeWorkbook(const QString& path, const QStringList& headers, qsizetype rows, const RowCells& cells,
                           QString* error, const ExportProgress& progress = {});

// One cell of a sheet of texts: a text that reads as a number is written as one; `fill` is an
// RGB background (0xRRGGBB), none when empty.
struct SheetCell {
  QString text;
  std::optional<quint32> fill;
};
using TextRowCells = std::function<void(qsizetype row, std::vector<SheetCell>& cells)>;

// Writes one sheet "Sheet1" of `rows` rows of `columns` cells each, row 1 being the first row
// `cells` fills; through a temporary file as writeWorkbook.
ExportResult writeTextWorkbook(const QString& path, qsizetype rows, int columns, const TextRowCells& cells,
                               QString* error, const ExportProgress& progress = {});

// Removes what exports killed midway left in `folder`: temporaries named like "Zuhe.xlsx.Ab12Cd".
// Runs before every export and as the program starts (one running copy per data folder, so no
// other export is under way).
void removeStaleExportTemporaries(const QString& folder);

// The export sheet of a combination list: "序号", "第1位".."第5位" (as many as the rows are
// wide), then the columns; serial numbers 1..n in the order of `rows`.
ExportResult exportCombinations(const QString& path, const TicketList& rows, const std::vector<ExportColumn>& columns,
                                QString* error, const ExportProgress& progress = {});

// The end of the export command: tells the player why a workbook could not be written, or hands
// the written one to `open` (the desktop's handler) and says so, under the title of the command
// that exported it, when nothing could open it. True when the workbook was written.
bool finishListExport(Prompter& prompter, ExportResult result, const QString& path, const QString& error,
                      const std::function<bool(const QString&)>& open, const QString& commandTitle);

}  // namespace velmora
