#pragma once
#include <QString>

#include "app/AppContext.h"
#include "app/export/Workbook.h"

namespace velmora::analysis {

class GridSheet;

// "Print.xlsx" in the data folder: where a grid of the analysis windows is exported.
QString printWorkbookPath();

// Writes every cell of `sheet` (header rows included, row by row) to `path`, the draws' green and
// the separators' blue as cell fills.
ExportResult exportGridSheet(const GridSheet& sheet, const QString& path, QString* error,
                             const ExportProgress& progress = {});

// The grid's export command: writes "Print.xlsx", hands it to the desktop's program for
// workbooks, and names the cause when it could not be written. True when it was written.
bool exportGridCommand(AppContext& ctx, const GridSheet& sheet, const ExportProgress& progress = {});

}  // namespace velmora::analysis
