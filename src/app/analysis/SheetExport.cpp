/*
 * Turns a grid of an analysis window into a coloured workbook. Rows are pulled from the sheet one
 * at a time and handed to writeTextWorkbook(); the command around it adds the path, the messages
 * and the opening of the result.
 */
#include "app/analysis/SheetExport.h"

#include <QDir>

#include "app/Prompter.h"
#include "engine/analysis/GridSheet.h"
#include "store/Paths.h"

namespace velmora::analysis {

QString printWorkbookPath() { return QDir(dataDir()).filePath(QStringLiteral("Print.xlsx")); }

namespace {
// Other marks give no fill, and an empty cell without a fill is not written at all.
std::optional<quint32> fillOf(CellMark mark) {
  switch (mark) {
    case CellMark::Hit: return 0x00FF00;
    case CellMark::Special: return 0xFF0000;
    case CellMark::Separator: return 0x0000FF;
    default: return std::nullopt;
  }
}
}  // namespace

ExportResult exportGridSheet(const GridSheet& sheet, const QString& path, QString* error, const ExportProgress& progress) {
  const int columns = sheet.columns();
  return writeTextWorkbook(
      path, sheet.rows(), columns,
      [&](qsizetype r, std::vector<SheetCell>& cells) {
        // `cells` arrives with `columns` entries, which keeps the indexing in range.
        for (int c = 0; c < columns; ++c) {
          cells[std::size_t(c)].text = sheet.text(int(r), c);
          cells[std::size_t(c)].fill = fillOf(sheet.mark(int(r), c));
        }
      },
      error, progress);
}

bool exportGridCommand(AppContext& ctx, const GridSheet& sheet, const ExportProgress& progress) {
  const QString path = printWorkbookPath();
  QString error;
  const ExportResult result = exportGridSheet(sheet, path, &error, progress);
  // `progress` stopped the export, so no message follows.
  if (result == ExportResult::Cancelled) return false;
  if (result == ExportResult::Failed) {
    say(ctx.prompter(), QStringLiteral("表格无法导出到 %1:\n%2").arg(QDir::toNativeSeparators(path), error),
        QStringLiteral("列表显示错误"), MsgIcon::Warning);
    return false;
  }
  if (ctx.openFile && !ctx.openFile(path))
    say(ctx.prompter(),
        QStringLiteral("表格已导出到 %1。\n没有找到能打开它的程序，请用表格软件打开这个文件。").arg(QDir::toNativeSeparators(path)),
        QStringLiteral("列表显示"), MsgIcon::Information);
  // Also true when nothing could open the workbook, since it is already in place.
  return true;
}

}  // namespace velmora::analysis
