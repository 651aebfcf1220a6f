#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "store/Database.h"
#include "engine/filter/Conditions.h"
#include "engine/filter/FilterSettings.h"
#include "engine/filter/SuperFilters.h"

namespace velmora {
struct FigHistory;
}

namespace velmora::filter {

struct FilterMode;

// The filter template `moban`: an ordered list of recorded filter steps that the window replays
// on another list, shows one by one, and shortens from its end.

// One recorded step as stored: its number, its kind and the text of every column that holds a
// value (by column name in lower case).
struct TemplateStep {
  int idx = 0;
  int kind = 0;
  QHash<QString, QString> values;

  std::optional<QString> text(const QString& column) const;
  // A whole number; nullopt when the column is empty or holds anything else.
  std::optional<int> number(const QString& column) const;
  // The column's text as a message quotes it (empty when there is none).
  QString quoted(const QString& column) const;
};

// Every step in recorded order. Throws on a database failure.
std::vector<TemplateStep> readTemplateSteps(Database& filnum);
// The step numbered `idx`; nullopt when there is none.
std::optional<TemplateStep> readTemplateStep(Database& filnum, int idx);

// The columns of `moban` that a replay needs besides the ones a saved setting has: the bankers
// of a grouped step, and the tolerance switch, position ticks and parity ticks of an integrated
// step.
QStringList templateReplayColumns();
// Adds the integrated filter's switches that a saved setting does not hold to a step being written.
void appendIntegratedExtras(const FilterSettings& settings, QStringList& columns, std::vector<SqlValue>& values);

// Appends a step of a super filter with its parameters (the template filter has none), in one
// transaction. Returns the number of steps afterwards. Throws when the database refuses.
int appendSuperFilterStep(Database& filnum, SuperFilter which, const SuperFilterParams& params);

// Puts a recorded integrated step's settings back: query mode, boxes of that mode, tolerance,
// ticks, AND/OR, keep/exclude and the switches of appendIntegratedExtras(). A column without a
// value leaves its setting as it is.
void restoreIntegratedStep(const TemplateStep& step, FilterSettings& settings);
// A super-filter step's parameters, checked for a game of N numbers; nullopt with `why` when they
// cannot run there. Parameters the step does not hold are taken from `current`.
std::optional<SuperFilterParams> superFilterStepParams(const TemplateStep& step, const SuperFilterParams& current,
                                                       int N, QString* why = nullptr);

// The sentence that describes a step ("模板过滤第3步，使用“相克号分组过滤”单选按钮功能，...").
QString describeTemplateStep(const TemplateStep& step);

// Shows the step numbered `position`: puts an integrated step's settings or a super-filter step's
// parameters back into the window's state without running anything, and returns its description.
// Empty, with nothing changed, when there is no such step.
QString browseTemplateStep(Database& filnum, int position, FilterSettings& settings, SuperFilterParams& params);

// What a replay works with besides the table and the window's state.
struct ReplayInputs {
  const FilterMode* mode = nullptr;  // nullptr: every step kind is offered
  int N = 30;
  const FigHistory* history = nullptr;
  ConditionEnv env;
};

struct ReplayResult {
  int steps = -1;         // recorded steps; -1 while they could not be read
  int run = 0;            // steps that ran
  QStringList skipped;    // one line per step that did not run, with the reason
  // The closing message: empty when every step ran; for an empty template, that it is empty.
  QString summary() const;
};

// Runs every step in recorded order as the same steps run by hand would, each with its own undo
// copy. A step that cannot run (a kind this window does not offer, values out of range for N, a
// refused integrated filter) is skipped and named in the result; the walk goes on.
ReplayResult replayTemplate(Database& filnum, CombinationTable& table, FilterSettings& settings,
                            SuperFilterParams& params, const ReplayInputs& inputs);

// "过滤模板末次删除(&D)" and "过滤模板清空(&L)": the number of steps left. Throw on failure (nothing
// deleted then).
int deleteLastTemplateStep(Database& filnum);
int clearTemplateSteps(Database& filnum);
}  // namespace velmora::filter
