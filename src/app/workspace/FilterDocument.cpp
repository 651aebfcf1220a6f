#include "app/workspace/FilterDocument.h"

#include <QSignalBlocker>

#include "app/Prompter.h"
#include "app/StoreWait.h"
#include "app/StoreWrite.h"
#include "store/StoreWorker.h"

namespace velmora::filter {

namespace {
const QString kTitle = QStringLiteral("组合过滤");
const QString kWriting = QStringLiteral("正在把过滤结果写入数据库，请稍候……");
}  // namespace

FilterDocument::FilterDocument(Database& db, CombinationTable table, QObject* parent)
    : QObject(parent), store_(db, std::move(table)) {
  connect(&store_, &StoredTable::writeFailed, this, &FilterDocument::writeFailed);
  // The table's waits write steps, and at a recall compare or read the rows afresh.
  store_.setWait([this](StoreWorker& worker, quint64 job) {
    waitForStoreJob(worker, job, prompter_, QStringLiteral("正在读写组合表，请稍候……"), kTitle);
  });
}

void FilterDocument::letWriteFinish(Prompter& prompter) {
  if (!pending()) return;
  // Heard again however the wait ends.
  const QSignalBlocker quiet(this);
  store_.writeInBackground();
  if (const quint64 job = store_.writeUnderWay())
    waitForStoreJob(*store_.worker(), job, prompter, kWriting, kTitle);
}

StepResult FilterDocument::applyBeside(const std::function<StepResult(CombinationTable&)>& step, Prompter& prompter) {
  StoreWorker* worker = store_.worker();
  if (!worker) return apply(step);
  const QString text = QStringLiteral("正在过滤，请稍候……");
  // The outcome of a write under way may tidy the texts of the rows: it is taken before the worker
  // reads them. From then on nothing here changes the rows until the step's result is taken (no
  // input is taken meanwhile, and a write the delay starts only reads them).
  if (const quint64 writing = store_.writeUnderWay()) waitForStoreJob(*worker, writing, prompter, text, kTitle);
  const CombinationTable* rows = &store_.table();
  auto work = std::make_shared<CombinationTable>();
  auto result = std::make_shared<StepResult>();
  if (const std::optional<JobFailure> failure = runOnWorker(*worker,
                                                           StoreWorker::Task([rows, work, result, step] {
                                                             *work = *rows;
                                                             *result = step(*work);
                                                           }),
                                                           &prompter, text, kTitle))
    return StepResult{false, failure->message, {}};
  if (result->ran) {
    store_.table().takeStateOf(std::move(*work));
    store_.changed();
    emit stepApplied(*result);
  }
  return *result;
}

StepResult FilterDocument::apply(const std::function<StepResult(CombinationTable&)>& step) {
  StepResult result = step(store_.table());
  if (result.ran) {
    store_.changed();
    emit stepApplied(result);
  }
  return result;
}

bool FilterDocument::toggle(int row) {
  if (row < 0 || row >= table().rowCount()) return false;
  const bool out = toggleRow(store_.table(), row);
  store_.changed();
  emit rowToggled(row, out);
  return out;
}

void FilterDocument::edit(const std::function<void(CombinationTable&)>& change) {
  change(store_.table());
  store_.changed();
}

void FilterDocument::replaceRows(CombinationTable table) {
  store_.replaceTable(std::move(table));
  emit rowsReplaced();
}

void FilterDocument::reload() {
  store_.reload();
  emit rowsReplaced();
}

}  // namespace velmora::filter
