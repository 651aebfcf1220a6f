/*
 * Appends filter-template steps to the `moban` table and counts them, gathering a row as parallel
 * lists of column names and values that one insert writes.
 */
#include "engine/filter/TemplateSteps.h"

#include "store/Database.h"
#include "engine/filter/SavedSettings.h"
#include "engine/filter/TemplateReplay.h"

namespace velmora::filter {

int templateStepCount(Database& db) {
  Statement q = db.prepare("SELECT count(*) FROM " + quoteIdentifier("moban"));
  q.executeStep();
  return q.getColumn(0).getInt();
}

int appendTemplateStep(Database& db, TemplateStepKind kind, const FilterSettings& settings) {
  Transaction tx(db);
  // The count is read inside the transaction that inserts the row; with 4 steps stored, the new
  // one gets Idx 5 and 5 is returned.
  const int steps = templateStepCount(db);
  QStringList cols = {"Idx", "intCmdnb"};
  std::vector<SqlValue> values = {qint64(steps + 1), qint64(static_cast<int>(kind))};
  if (kind == TemplateStepKind::Integrated) {
    appendSettingColumns(settings, cols, values);
    for (int k = 0; k < kConditionCount; ++k) {
      cols << QStringLiteral("chk%1").arg(k);
      values.emplace_back(qint64(settings.ticked[static_cast<size_t>(k)] ? 1 : 0));
    }
    // Names and values pair up by position, so both must be appended in the same order.
    cols << "ljh" << "baoliu";
    values.emplace_back(qint64(settings.andLogic ? 1 : 0));
    values.emplace_back(qint64(settings.keep ? 1 : 0));
    appendIntegratedExtras(settings, cols, values);
  }
  insertRow(db, "moban", cols, values);
  tx.commit();
  return steps + 1;
}

}  // namespace velmora::filter
