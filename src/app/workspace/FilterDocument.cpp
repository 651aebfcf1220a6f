#include "app/workspace/FilterDocument.h"

#include "app/StoreWait.h"
#include "store/StoreWorker.h"

namespace velmora::filter {

FilterDocument::FilterDocument(Database& db, CombinationTable table, QObject* parent)
    : QObject(parent), store_(db, std::move(table)) {
  connect(&store_, &StoredTable::writeFailed, this, &FilterDocument::writeFailed);
}

void FilterDocument::letWriteFinish(Prompter& prompter) {
  if (!pending()) return;
  const bool wasBlocked = blockSignals(true);
  store_.writeInBackground();
  if (const quint64 job = store_.writeUnderWay())
    waitForStoreJob(*store_.worker(), job, prompter, QStringLiteral("正在把过滤结果写入数据库，请稍候……"),
                    QStringLiteral("组合过滤"));
  blockSignals(wasBlocked);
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
