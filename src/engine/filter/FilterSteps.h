#pragma once
#include <QString>
#include <vector>

#include "engine/filter/CombinationTable.h"
#include "engine/filter/Conditions.h"
#include "engine/filter/FilterSettings.h"

namespace velmora::filter {

// What a step did, and what the list shows afterwards.
struct StepResult {
  bool ran = false;      // false: refused, nothing changed; `message` says why
  QString message;
  QString valueColumn;   // header of the value column the list shows after the step; empty: none
  // The combination-template filter's relist: a "选择" column with each listed row's removal flag
  // instead of a value column.
  bool templateRelist = false;
};

// The reason texts of the whole-list steps.
inline const QString kInvertAllPrefix = QStringLiteral("全部反选-");
inline const QString kInvertLastPrefix = QStringLiteral("上次反选-");
inline const QString kManualRemoval = QStringLiteral("手工删除");

// One condition run by its button: computes the value of every row, takes the undo copy and
// removes the listed rows that fail the test under the keep flag (`settings.keep`), each with the
// condition's reason. Refused (nothing changes) when the condition cannot be computed with the
// ticked positions.
StepResult runCondition(CombinationTable& table, int k, const FilterSettings& settings, const ConditionEnv& env);
// The same with a condition row given directly.
StepResult runCondition(CombinationTable& table, const ConditionDef& def, const FilterSettings& settings,
                        const ConditionEnv& env);

// The integrated filter: every ticked condition in tolerance mode, combined by AND or OR, with
// the keep choice and the tolerance count; one undo copy for the whole step. Refused before
// anything changes when a ticked condition cannot run or the tolerance count is not valid.
StepResult runIntegrated(CombinationTable& table, const FilterSettings& settings, const ConditionEnv& env);
// The same over another table of conditions (the six-number window's): the ticks of
// `settings.ticked` name its rows. Without the tolerance switch a row is out when it fails one
// ticked test under AND, or meets none under OR, then the keep choice as above.
StepResult runIntegrated(CombinationTable& table, const ConditionSet& set, const FilterSettings& settings,
                         const ConditionEnv& env);

// The undo copy every step takes before it removes rows (`preunslt` := `unslt`); filters built
// on the engine outside this file (the super filters) take it the same way.
void takeUndoCopy(CombinationTable& table);

// 过滤复位: the rows the last step removed come back with empty reasons.
void undoLastStep(CombinationTable& table);
// The six-number window's 过滤复位: the filter state becomes the undo copy itself, so that rows a
// step brought back (an inversion) go out again too. Six-number rows carry no reasons.
void restoreUndoCopy(CombinationTable& table);
// 全部复位: every row comes back with an empty reason; no undo copy.
void resetAll(CombinationTable& table);
// 全部组号反选: every row changes side; reasons gain "全部反选-".
void invertAll(CombinationTable& table);
// 上次过滤反选: the rows that were in before the last step change side; reasons gain "上次反选-".
void invertLast(CombinationTable& table);
// A click on a row of the list: a row that is in goes out ("手工删除"), a row that is out comes
// back. Returns true when the row is out afterwards.
bool toggleRow(CombinationTable& table, int row);

// The values of condition `k` for the given rows (indexes into the table), as the export writes
// them. Reads the table only: `canshu`, the reasons and the list stay as they are. Empty when the
// condition is not exported or cannot be computed as the ticks stand.
std::vector<qint32> conditionValues(const CombinationTable& table, int k, const FilterSettings& settings,
                                    const ConditionEnv& env, const std::vector<int>& rows);

// The message for a condition that cannot run as the ticks stand; empty when it can.
QString cannotRunMessage(const ConditionDef& def, const FilterSettings& settings);

// The tolerance count the integrated filter compares with: a number rounded half to even, from 0
// to kToleranceLimit; nullopt (with `message`, which names that range) when the switch is on and
// the count is anything else.
std::optional<int> toleranceThreshold(const FilterSettings& settings, QString* message = nullptr);

}  // namespace velmora::filter
