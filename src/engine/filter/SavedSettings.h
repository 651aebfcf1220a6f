#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "store/Database.h"
#include "engine/filter/FilterSettings.h"

namespace velmora::filter {

// Named filter settings in `Canshu` of "filnum.mdb", shared by every filter window of a profile:
// the texts of the condition boxes of the query mode in use, the value-list switch and the
// tolerance pair. Ticks, positions, parity, keep choice and switches are not part of a setting.

// The columns of `Canshu` (and of a recorded integrated step in `moban`) that hold condition boxes,
// in stored order: the bound pairs, the value lists, the given-numbers condition's boxes, then the
// tolerance percent and count. Existing profile files rely on these names and this order.
QStringList settingBoxColumns();

// "过滤设置保存于yy-m-d日h.m.s秒"
QString defaultSettingName(const QDateTime& now);

// The columns a setting (or a recorded integrated step) stores in the current query mode, with
// the box texts they take, in stored column order.
std::vector<std::pair<QString, QString>> settingColumnTexts(const FilterSettings& settings);

// Appends the value-list switch `opt36` and the columns of settingColumnTexts() to a row being
// written.
void appendSettingColumns(const FilterSettings& settings, QStringList& columns, std::vector<SqlValue>& values);

// A stored row's text by column name (compared without case); nullopt when the row has no such
// column or no value in it.
using StoredColumn = std::function<std::optional<QString>(const QString& column)>;
// Puts the value-list switch and the boxes of that mode back from a stored row, a saved setting or
// a recorded integrated step, as restoreFilterSetting() does.
void restoreSettingColumns(const StoredColumn& stored, FilterSettings& settings);

// Appends one row named `name` and returns its row id; an empty name (the prompt cancelled or
// emptied) saves nothing. Throws when the database refuses; then nothing is written.
std::optional<qint64> saveFilterSetting(Database& db, const QString& name, const FilterSettings& settings);

// Puts the setting stored under `rowId` back into `settings`: the value-list switch first, then
// the boxes of that mode and the tolerance pair. A column without a value (a row saved by the
// six-number window) leaves its box as it is. False when there is no such row: nothing changes.
// Throws on a database failure.
bool restoreFilterSetting(Database& db, qint64 rowId, FilterSettings& settings);

// A setting of a window that keeps bounds only (the six-number window): `Name` and the lower and
// upper bound columns of every condition of `set` that has them, as typed. An empty name saves
// nothing. Restoring puts back the bounds whose columns hold a value (a five-number window's row
// in value-list mode keeps none) and leaves every other box as it is; false when there is no such
// row. Both throw on a database failure; a failed save writes nothing.
std::optional<qint64> saveBoundSetting(Database& db, const QString& name, const FilterSettings& settings,
                                       const ConditionSet& set);
bool restoreBoundSetting(Database& db, qint64 rowId, FilterSettings& settings, const ConditionSet& set);

}  // namespace velmora::filter
