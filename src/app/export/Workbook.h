#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class Prompter;

// Workbooks written for the player's spreadsheet program: one sheet of numbers or of texts, written
// aside and put in place only when whole.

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

// The end of the export command: tells the player why a workbook could not be written, or hands
// the written one to `open` (the desktop's handler) and says so, under the title of the command
// that exported it, when nothing could open it. True when the workbook was written.
bool finishListExport(Prompter& prompter, ExportResult result, const QString& path, const QString& error,
                      const std::function<bool(const QString&)>& open, const QString& commandTitle);

}  // namespace velmora
