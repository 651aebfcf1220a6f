#include "app/export/Workbook.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Prompter.h"
#include "store/FileAccess.h"
#include "store/Paths.h"

namespace velmora {

namespace {

// A sheet holds at most this many rows, the header row included.
constexpr qsizetype kMaxSheetRows = 1048576;

// How often the progress is told, in rows.
constexpr qsizetype kProgressStep = 4096;

const QString kExportTitle = QStringLiteral("列表显示错误");

QString closeFailure(lxw_error err, int savedErrno) {
  switch (err) {
    case LXW_ERROR_CREATING_XLSX_FILE:
      return QStringLiteral("无法写入文件: %1").arg(systemCause(savedErrno));
    case LXW_ERROR_CREATING_TMPFILE:
      return QStringLiteral("无法建立临时文件(临时文件夹不可写或磁盘已满)");
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return QStringLiteral("内存不足");
    default:
      // The library's own words only where the system told no cause.
      return QStringLiteral("表格写入出错: %1")
          .arg(savedErrno ? systemCause(savedErrno) : QString::fromUtf8(lxw_strerror(err)));
  }
}

}  // namespace

namespace {

// Writes one sheet through `body` into a temporary file beside `path` and renames it over `path`
// only when it is complete. `body` returns the first write error, or nullopt when it was stopped.
using SheetBody = std::function<std::optional<lxw_error>(lxw_workbook*, lxw_worksheet*)>;

ExportResult writeThroughTemporary(const QString& path, qsizetype rows, const SheetBody& body, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return ExportResult::Failed;
  };
  if (rows > kMaxSheetRows)
    return fail(QStringLiteral("共%1行,超过表格最多能容纳的%2行").arg(rows - 1).arg(kMaxSheetRows - 1));
  if (const QString refused = writeRefusal(path); !refused.isEmpty()) return fail(refused);
  const QFileInfo target(path);
  if (!QDir().mkpath(target.absolutePath()))
    return fail(QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(target.absolutePath())));

  QString why;
  const std::optional<HeldFolder> folder = HeldFolder::forFile(path, &why);
  if (!folder) return fail(why);
  folder->removeOwnLeftovers({OwnFile::Export});
  // The workbook is written beside its final place, so that the rename replaces the old file in one
  // step. The library is given the open file, never a name it would look up again.
  QByteArray tmpName;
  const int tmp = folder->makeOwnFile(OwnFile::Export, ".xlsx", 0600, &tmpName);
  if (tmp < 0) return fail(QStringLiteral("无法建立临时文件: %1").arg(systemCause(errno)));
  bool placed = false;
  auto removeTmp = qScopeGuard([&] {
    if (!placed) folder->remove(tmpName);
    ::close(tmp);
  });

  const QByteArray nativeTmp = "/proc/self/fd/" + QByteArray::number(tmp);
  const QByteArray scratch = QFile::encodeName(QDir::tempPath());
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
  options.tmpdir = const_cast<char*>(scratch.constData());
  lxw_workbook* book = workbook_new_opt(nativeTmp.constData(), &options);
  if (!book) return fail(QStringLiteral("内存不足"));
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  if (!sheet) {
    lxw_workbook_free(book);
    return fail(QStringLiteral("无法建立表格"));
  }
  const std::optional<lxw_error> written = body(book, sheet);
  if (!written) {
    lxw_workbook_free(book);
    return ExportResult::Cancelled;
  }
  if (*written != LXW_NO_ERROR) {
    lxw_workbook_free(book);
    return fail(QStringLiteral("表格写入出错: %1").arg(QString::fromUtf8(lxw_strerror(*written))));
  }
  errno = 0;
  const lxw_error closed = workbook_close(book);
  if (closed != LXW_NO_ERROR) return fail(closeFailure(closed, errno));

  struct stat made {};
  if (::fstat(tmp, &made) != 0) return fail(QStringLiteral("无法替换原有的文件: %1").arg(systemCause(errno)));
  placed = folder->putInPlace(tmpName, made, QFile::encodeName(target.fileName()), &why);
  if (!placed) return fail(QStringLiteral("无法替换原有的文件: %1").arg(why));
  return ExportResult::Written;
}

}  // namespace

ExportResult writeWorkbook(const QString& path, const QStringList& headers, qsizetype rows, const RowCells& cells,
                           QString* error, const ExportProgress& progress) {
  const ExportResult result = writeThroughTemporary(
      path, rows + 1,
      [&](lxw_workbook*, lxw_worksheet* sheet) -> std::optional<lxw_error> {
        const int width = int(headers.size());
        lxw_error writeError = LXW_NO_ERROR;
        for (int c = 0; c < width; ++c)
          if (lxw_error e = worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c].toUtf8().constData(), nullptr))
            writeError = e;
        std::vector<double> row(std::size_t(std::max(width, 1)), 0.0);
        for (qsizetype r = 0; r < rows && writeError == LXW_NO_ERROR; ++r) {
          if (progress && r % kProgressStep == 0 && !progress(r, rows)) return std::nullopt;
          cells(r, row.data());
          for (int c = 0; c < width; ++c)
            if (lxw_error e = worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), row[c], nullptr)) writeError = e;
        }
        return writeError;
      },
      error);
  if (result == ExportResult::Written && progress) progress(rows, rows);
  return result;
}

ExportResult writeTextWorkbook(const QString& path, qsizetype rows, int columns, const TextRowCells& cells,
                               QString* error, const ExportProgress& progress) {
  const ExportResult result = writeThroughTemporary(
      path, rows,
      [&](lxw_workbook* book, lxw_worksheet* sheet) -> std::optional<lxw_error> {
        // One format per fill colour, made when the colour first appears.
        std::map<quint32, lxw_format*> fills;
        auto formatFor = [&](const std::optional<quint32>& fill) -> lxw_format* {
          if (!fill) return nullptr;
          auto it = fills.find(*fill);
          if (it != fills.end()) return it->second;
          lxw_format* f = workbook_add_format(book);
          format_set_pattern(f, LXW_PATTERN_SOLID);
          format_set_bg_color(f, lxw_color_t(*fill & 0xFFFFFF));
          return fills[*fill] = f;
        };
        std::vector<SheetCell> row(std::size_t(std::max(columns, 0)));
        for (qsizetype r = 0; r < rows; ++r) {
          if (progress && r % kProgressStep == 0 && !progress(r, rows)) return std::nullopt;
          for (SheetCell& c : row) c = SheetCell{};
          cells(r, row);
          for (int c = 0; c < columns; ++c) {
            const SheetCell& cell = row[std::size_t(c)];
            lxw_format* format = formatFor(cell.fill);
            bool number = false;
            const double value = cell.text.toDouble(&number);
            lxw_error e = LXW_NO_ERROR;
            // A figure is written as a number, so the spreadsheet can reckon with it.
            if (number && !cell.text.trimmed().isEmpty() && cell.text == cell.text.trimmed())
              e = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), value, format);
            else if (!cell.text.isEmpty())
              e = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell.text.toUtf8().constData(), format);
            else if (format)
              e = worksheet_write_blank(sheet, lxw_row_t(r), lxw_col_t(c), format);
            if (e != LXW_NO_ERROR) return e;
          }
        }
        return LXW_NO_ERROR;
      },
      error);
  if (result == ExportResult::Written && progress) progress(rows, rows);
  return result;
}

bool finishListExport(Prompter& prompter, ExportResult result, const QString& path, const QString& error,
                      const std::function<bool(const QString&)>& open, const QString& commandTitle) {
  switch (result) {
    case ExportResult::Cancelled:
      return false;
    case ExportResult::Failed:
      say(prompter, QStringLiteral("多参数列表无法导出到 %1:\n%2").arg(QDir::toNativeSeparators(path), error), kExportTitle,
          MsgIcon::Warning);
      return false;
    case ExportResult::Written:
      break;
  }
  // The export is done either way; without a program for workbooks the player opens it himself.
  if (open && !open(path))
    say(prompter, QStringLiteral("多参数列表已导出到 %1。\n没有找到能打开它的程序，请用表格软件打开这个文件。")
            .arg(QDir::toNativeSeparators(path)),
        commandTitle, MsgIcon::Information);
  return true;
}

}  // namespace velmora
