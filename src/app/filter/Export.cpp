/*
 * Turns the remaining rows of a combination table into a workbook. The sheet is first computed in
 * memory from the table and settings, the table's name picks the target file, and the writing then
 * runs on the caller's thread or as a worker job with progress and cancel. Rows and condition
 * columns are matched by position alone, so both are built from one list of row indices and their
 * lengths are compared before anything is written.
 */
#include "app/filter/Export.h"

#include <QDir>
#include <atomic>
#include <memory>
#include <optional>

#include "app/Prompter.h"
#include "app/StoreWait.h"
#include "store/Paths.h"
#include "store/StoreWorker.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/Conditions.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSteps.h"

namespace velmora {

ExportSheet exportSheet(const filter::CombinationTable& t, const filter::FilterSettings& s,
                        const filter::ConditionEnv& env) {
  ExportSheet sheet;
  // Checks the ticked conditions before computing any value, so a refusal returns a sheet without
  // rows or columns.
  for (int k : filter::exportOrder()) {
    if (!s.ticked[static_cast<size_t>(k)]) continue;
    sheet.refused = filter::cannotRunMessage(filter::condition(k), s);
    if (!sheet.refused.isEmpty()) return sheet;
  }
  // This index list fixes the order for the numbers and for the condition values alike.
  std::vector<int> remaining;
  for (int r = 0; r < t.rowCount(); ++r)
    if (!t.unslt[static_cast<size_t>(r)]) remaining.push_back(r);
  sheet.rows.width = t.width();
  sheet.rows.reserve(remaining.size());
  for (int r : remaining) sheet.rows.append(t.numbers(r));
  for (int k : filter::exportOrder()) {
    if (!s.ticked[static_cast<size_t>(k)]) continue;
    std::vector<qint32> values = filter::conditionValues(t, k, s, env, remaining);
    // An empty result becomes a column of zeros, because exportCombinations() refuses a column
    // whose length differs from the row count.
    if (values.empty()) values.assign(remaining.size(), 0);
    sheet.columns.push_back({filter::condition(k).name, std::move(values)});
  }
  return sheet;
}

std::optional<QString> exportFileName(const QString& table) {
  for (const filter::TableDef& t : filter::tableDefs())
    if (t.name == table && !t.exportFile.isEmpty()) return t.exportFile;
  return std::nullopt;
}

std::optional<QString> exportPath(const QString& table) {
  const std::optional<QString> file = exportFileName(table);
  if (!file) return std::nullopt;
  return QDir(dataDir()).filePath(*file);
}

QString noExportFileText(const QString& table) {
  return QStringLiteral("组合表“%1”没有对应的导出文件，没有导出。").arg(table);
}

ExportResult exportCombinations(const QString& path, const TicketList& rows, const std::vector<ExportColumn>& columns,
                                QString* error, const ExportProgress& progress) {
  const qsizetype n = qsizetype(rows.size());
  // The cell writer below indexes the columns without a bounds check, so unequal lengths must stop
  // here.
  for (const ExportColumn& c : columns) {
    if (qsizetype(c.values.size()) != n) {
      if (error) *error = QStringLiteral("“%1”列的行数(%2)与号码的行数(%3)不符").arg(c.header).arg(c.values.size()).arg(n);
      return ExportResult::Failed;
    }
  }
  QStringList headers = {QStringLiteral("序号")};
  for (int k = 1; k <= rows.width; ++k) headers << QStringLiteral("第%1位").arg(k);
  for (const ExportColumn& c : columns) headers << c.header;
  const int width = rows.width;
  // With width 5 and two columns, out[0] is the serial number, out[1] to out[5] the numbers, and
  // out[6] and out[7] the condition values, matching the eight headers.
  auto cells = [&](qsizetype r, double* out) {
    out[0] = double(r + 1);
    const quint8* numbers = rows.row(std::size_t(r));
    for (int k = 0; k < width; ++k) out[1 + k] = numbers[k];
    for (std::size_t j = 0; j < columns.size(); ++j) out[1 + width + j] = columns[j].values[std::size_t(r)];
  };
  return writeWorkbook(path, headers, n, cells, error, progress);
}

bool exportListedCombinations(Prompter& prompter, const QString& path, const TicketList& rows,
                              const std::vector<ExportColumn>& columns, const std::function<bool(const QString&)>& open,
                              StoreWorker* worker) {
  const QString text = QStringLiteral("正在导出多参数列表...");
  const QString title = QStringLiteral("多选参数导出");
  // What the export reads and writes is its own while it runs beside the window.
  struct Export {
    // Starts as Failed, so a job that ends before assigning its result counts as a failed export.
    ExportResult result = ExportResult::Failed;
    QString error;
    std::atomic<qsizetype> done{0};
    std::atomic<bool> cancel{false};
  };
  // Shared with the job, which copies the path, rows and columns; the two atomics are what both
  // threads touch while it runs.
  auto state = std::make_shared<Export>();
  const auto work = [state, path, rows, columns] {
    state->result = exportCombinations(path, rows, columns, &state->error, [&state](qsizetype done, qsizetype) {
      state->done = done;
      return !state->cancel;
    });
  };
  {
    // The inner block releases the busy token before finishListExport() reports the outcome.
    const BusyToken busy = prompter.busy();
    if (worker) {
      const std::optional<JobFailure> failure =
          worker->runAndWait(StoreWorker::Task(work), [&](StoreWorker& w, quint64 job) {
            waitForCountedStoreJob(w, job, prompter, text, title, QStringLiteral("exportProgress"),
                                   {qsizetype(rows.size()), &state->done, &state->cancel});
          });
      if (failure) state->error = failure->message;
    } else {
      const BusyToken shown = prompter.progress(text, title);
      work();
    }
  }
  return finishListExport(prompter, state->result, path, state->error, open, title);
}

}  // namespace velmora
