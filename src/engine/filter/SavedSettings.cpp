/*
 * Moves the texts of condition boxes between FilterSettings and rows of `Canshu`. One walk over
 * the columns serves naming, saving and restoring, so all three agree on which box belongs to
 * which column. Bounds and value lists are alternatives: the value-list switch picks the group
 * that is written, and on restoring it is read before the boxes. The bound-only pair goes by a
 * ConditionSet instead and leaves the switch alone. Both restores share one row reader and differ
 * only in what they do with its column lookup.
 */
#include "engine/filter/SavedSettings.h"

#include "store/Database.h"
#include "domain/VbRules.h"

namespace velmora::filter {

namespace {

enum class SavedIn { RangeMode, ValueListMode, BothModes };

// Calls f(column, mode, box text) for every box a setting can store, in stored column order.
template <typename Settings, typename F>
void forEachBoxColumn(Settings& s, F f) {
  // Separate passes keep the stored order: the bounds of all ordinary conditions, then their value
  // lists, then the custom interval. Merging the loops would change what settingBoxColumns
  // returns.
  for (const ConditionDef& d : conditions()) {
    if (d.shape == ConditionShape::CustomInterval) continue;
    auto& b = s.boxes[static_cast<size_t>(d.index)];
    f(d.lowColumn, SavedIn::RangeMode, b[0]);
    f(d.highColumn, SavedIn::RangeMode, b[1]);
  }
  for (const ConditionDef& d : conditions())
    if (d.shape != ConditionShape::CustomInterval) f(d.listColumn, SavedIn::ValueListMode, s.boxes[static_cast<size_t>(d.index)][3]);
  for (const ConditionDef& d : conditions()) {
    if (d.shape != ConditionShape::CustomInterval) continue;
    auto& b = s.boxes[static_cast<size_t>(d.index)];
    f(d.listColumn, SavedIn::ValueListMode, s.givenNumbers);
    // The custom interval uses its boxes differently from the others: 0 and 1 are the count
    // bounds, kept in both modes, while 2 is the upper and 3 the lower bound.
    f(d.highColumn, SavedIn::RangeMode, b[2]);
    f(d.lowColumn, SavedIn::RangeMode, b[3]);
    f(d.countLowColumn, SavedIn::BothModes, b[0]);
    f(d.countHighColumn, SavedIn::BothModes, b[1]);
  }
  f(kTolerancePercentColumn, SavedIn::BothModes, s.tolerancePercent);
  f(kToleranceCountColumn, SavedIn::BothModes, s.toleranceCount);
}

bool storedIn(SavedIn where, bool valueListMode) {
  // The second comparison is true when column and setting are both value-list or both range.
  return where == SavedIn::BothModes || (where == SavedIn::ValueListMode) == valueListMode;
}

}  // namespace

QStringList settingBoxColumns() {
  QStringList cols;
  // Serves only to give the walk boxes to visit; no mode is tested, so the columns of both modes
  // are listed.
  FilterSettings any;
  forEachBoxColumn(any, [&](const QString& column, SavedIn, QString&) { cols << column; });
  return cols;
}

QString defaultSettingName(const QDateTime& now) {
  return QStringLiteral("过滤设置保存于") + dateStamp(now.date()) + timeStamp(now.time());
}

std::vector<std::pair<QString, QString>> settingColumnTexts(const FilterSettings& settings) {
  std::vector<std::pair<QString, QString>> out;
  const bool list = settings.valueListMode();
  forEachBoxColumn(settings, [&](const QString& column, SavedIn where, const QString& text) {
    // Empty boxes are kept in the result; only columns of the other mode are left out.
    if (storedIn(where, list)) out.emplace_back(column, text);
  });
  return out;
}

void appendSettingColumns(const FilterSettings& settings, QStringList& columns, std::vector<SqlValue>& values) {
  // Columns and values are matched by position, so both lists must grow together, here and in the
  // callers.
  columns << "opt36";
  values.emplace_back(qint64(settings.valueListMode() ? 1 : 0));
  for (const auto& [column, text] : settingColumnTexts(settings)) {
    columns << column;
    values.emplace_back(text);
  }
}

std::optional<qint64> saveFilterSetting(Database& db, const QString& name, const FilterSettings& settings) {
  if (name.isEmpty()) return std::nullopt;
  QStringList cols = {"Name"};
  std::vector<SqlValue> values = {name};
  appendSettingColumns(settings, cols, values);
  // Opened only once the row is complete; an exception from the insert skips the commit.
  Transaction tx(db);
  const qint64 rowId = insertRow(db, "Canshu", cols, values);
  tx.commit();
  return rowId;
}

void restoreSettingColumns(const StoredColumn& stored, FilterSettings& settings) {
  // A missing, NULL or non-numeric switch counts as 0, which means range mode.
  const bool list = stored("opt36").value_or(QStringLiteral("0")).toInt() != 0;
  // A value-list row selects TopValues even if another value-list mode was set; a range row
  // changes the mode only when a value-list mode was active.
  if (list) settings.queryMode = QueryMode::TopValues;
  else if (settings.valueListMode()) settings.queryMode = QueryMode::Range;  // leave no mode unselected

  forEachBoxColumn(settings, [&](const QString& column, SavedIn where, QString& box) {
    if (!storedIn(where, list)) return;
    if (std::optional<QString> text = stored(column)) box = *text;
  });
}

namespace {
// Reads the setting stored under `rowId` and hands its columns to `use`; false when there is none.
bool readSetting(Database& db, qint64 rowId, const std::function<void(const StoredColumn&)>& use) {
  // Taking all columns instead of naming them lets a table that lacks some of them still be read.
  Statement q = db.prepare("SELECT * FROM " + quoteIdentifier("Canshu") + " WHERE rowid=?");
  q.bind(1, static_cast<int64_t>(rowId));
  if (!q.executeStep()) return false;

  // Columns by name, compared without case; a missing or empty (NULL) column restores nothing.
  QHash<QString, int> at;
  for (int c = 0; c < q.getColumnCount(); ++c) at.insert(QString::fromUtf8(q.getColumnName(c)).toLower(), c);
  // Refers to the statement and the map on this stack frame, so `use` must not keep it after
  // returning.
  auto stored = [&](const QString& column) -> std::optional<QString> {
    auto it = at.constFind(column.toLower());
    if (it == at.constEnd() || q.getColumn(it.value()).isNull()) return std::nullopt;
    return QString::fromStdString(q.getColumn(it.value()).getString());
  };

  use(stored);
  return true;
}
}  // namespace

bool restoreFilterSetting(Database& db, qint64 rowId, FilterSettings& settings) {
  return readSetting(db, rowId, [&](const StoredColumn& stored) { restoreSettingColumns(stored, settings); });
}

std::optional<qint64> saveBoundSetting(Database& db, const QString& name, const FilterSettings& settings,
                                       const ConditionSet& set) {
  if (name.isEmpty()) return std::nullopt;
  QStringList cols = {"Name"};
  std::vector<SqlValue> values = {name};
  for (int k = 0; k < set.count; ++k) {
    const ConditionDef& d = set.at(k);
    // The lower column decides for the pair: without it neither bound is stored.
    if (d.lowColumn.isEmpty()) continue;
    // Boxes are found by position in `set`, not by d.index as in forEachBoxColumn;
    // restoreBoundSetting must use the same rule.
    const auto& b = settings.boxes[static_cast<size_t>(k)];
    cols << d.lowColumn << d.highColumn;
    values.emplace_back(b[0]);
    values.emplace_back(b[1]);
  }
  Transaction tx(db);
  const qint64 rowId = insertRow(db, "Canshu", cols, values);
  tx.commit();
  return rowId;
}

bool restoreBoundSetting(Database& db, qint64 rowId, FilterSettings& settings, const ConditionSet& set) {
  return readSetting(db, rowId, [&](const StoredColumn& stored) {
    for (int k = 0; k < set.count; ++k) {
      const ConditionDef& d = set.at(k);
      if (d.lowColumn.isEmpty()) continue;
      auto& b = settings.boxes[static_cast<size_t>(k)];
      // Each bound is tested on its own, so a row holding only one of them replaces only that box.
      if (std::optional<QString> text = stored(d.lowColumn)) b[0] = *text;
      if (std::optional<QString> text = stored(d.highColumn)) b[1] = *text;
    }
  });
}

}  // namespace velmora::filter
