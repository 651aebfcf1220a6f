#pragma once
#include <optional>

#include "app/Prompter.h"
#include "engine/filter/SuperFilters.h"

namespace velmora {
class Database;
}

namespace velmora::filter {

struct FilterMode;
class FilterDocument;
class Workspace;

// The questions of the filter window's super filters and templates, asked through `prompter`.
// In every sequence Cancel or an empty answer ends the whole sequence and changes nothing (the
// result is nullopt, or false); an answer out of range shows the range and asks the same question
// again. The engines run with the answers; they never ask.

// Each starts from the parameters the window holds and returns them with the answers filled in.
// `maxCount`: the most numbers a row holds (5, or 6 for six-number groups), which the count takes.
std::optional<SuperFilterParams> askNumberGroup(Prompter& prompter, const SuperFilterParams& current, int N,
                                                int maxCount = 5);
// `storedDraws`: how many draws the history holds; the answer lies between 1 and that.
std::optional<SuperFilterParams> askHistoryDraws(Prompter& prompter, const SuperFilterParams& current, SuperFilter which,
                                                 int storedDraws);
// What the grouped filters ask of a window: the largest group size (a row's width; the five-number
// window takes any size up to the total) and whether bankers are asked for.
struct GroupedRules {
  int largestGroup = 9;
  bool bankers = true;
};
std::optional<SuperFilterParams> askGrouped(Prompter& prompter, const SuperFilterParams& current, SuperFilter which, int N,
                                            const GroupedRules& rules = {});

// The mode's template button (`cmdAdmb`): asks first, writes what a window open on the template
// still holds, then collects or empties; says so when that failed. True when the template changed.
// With the profile's `workspace`, a document of the template that holds unwritten rows is written
// first; when it cannot be, the button says so and the template stays as it was. The template is
// written by the file's store worker; `shown`, the template's document a window shows, then takes
// the rewritten table afresh.
bool runTemplateButton(Prompter& prompter, Database& filnum, const FilterMode& mode, const CombinationTable& table,
                       Workspace* workspace = nullptr, FilterDocument* shown = nullptr);

// "过滤模板末次删除(&D)" and "过滤模板清空(&L)" after asking: the number of steps left; nullopt when
// the player declined or there was nothing to delete. A failure is told and gives nullopt.
std::optional<int> askDeleteLastTemplateStep(Prompter& prompter, Database& filnum);
std::optional<int> askClearTemplateSteps(Prompter& prompter, Database& filnum);

}  // namespace velmora::filter
