#pragma once
#include <QString>
#include <array>
#include <vector>

#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSteps.h"

namespace velmora {
class Database;
struct FigHistory;
}  // namespace velmora

namespace velmora::filter {

struct FilterMode;

// The super filters of the frame "超级过滤": filters on numbers the player types, on the overlap
// with the latest draws, and on identity with a row of the combination template `zuheMoban`.
enum class SuperFilter {
  Restraint,         // 相克号过滤: removes the rows that hold all the numbers
  Companion,         // 相生号过滤: removes the rows that hold some but not all of them
  KeepNumbers,       // 保留号过滤: removes the rows that lack one of them
  SameAsHistory3,    // 历史同3号滤
  SameAsHistory4,    // 历史同4号滤
  SameAsHistory5,    // 历史同5号滤
  GroupedKeep,       // 保留号分组过滤
  GroupedRestraint,  // 相克号分组过滤
  TemplateMatch,     // 组合模版同号滤
};
inline constexpr int kSuperFilterCount = 9;

struct SuperFilterDef {
  SuperFilter id;
  QString button;   // objectName of its option button
  QString caption;  // the button's caption; reasons begin with it
  QString tip;
  int templateKind; // `intCmdnb` of its recorded steps
  int sameNumbers;  // history filters: how many shared numbers remove a row; 0 otherwise
};

// In the order of the frame.
const std::array<SuperFilterDef, kSuperFilterCount>& superFilters();
const SuperFilterDef& superFilter(SuperFilter id);
// nullptr when no super filter records steps of that kind.
const SuperFilterDef* superFilterOfKind(int templateKind);

// The parameters of the super filters as the prompts last left them: a plain value that the
// filter window keeps for the whole program run, so the values stay when it is opened again.
struct SuperFilterParams {
  int count = 0;                  // how many numbers were entered, or how many recent draws are searched
  std::array<int, 10> numbers{};  // the entered numbers in the order entered; 0 in the other slots
  int groupSize = 0;              // grouped filters: how many of the numbers make a row match
  int bankerCount = 0;            // grouped filters
  std::array<int, 10> bankers{};  // in the order entered; 0 in the other slots

  // Parameters of the numbers, group size and bankers given (in the order entered).
  static SuperFilterParams of(const std::vector<int>& numbers, int groupSize = 0, const std::vector<int>& bankers = {});

  std::vector<int> entered() const;        // the first `count` numbers
  std::vector<int> enteredBankers() const; // the first `bankerCount` bankers
};

// The combination template's rows as number sets, for the template filter.
class TemplateKeys {
 public:
  TemplateKeys() = default;
  explicit TemplateKeys(const std::vector<quint32>& masks);
  // The rows of `zuheMoban`; empty when the table is missing. Throws on a database failure.
  static TemplateKeys load(Database& filnum);
  bool contains(quint32 mask) const;
  size_t size() const { return size_; }  // distinct sets

 private:
  std::vector<quint64> fiveSets_;  // one bit per set of five numbers 1..30
  std::vector<quint32> others_;    // any other set, sorted
  size_t size_ = 0;
};

// What a super filter reads besides the table and its parameters.
struct SuperFilterInputs {
  const FigHistory* history = nullptr;     // the history filters
  const TemplateKeys* templateKeys = nullptr;  // the template filter
};

// The filters themselves. Each takes the undo copy, writes `Numstring` of every row in the form
// it matches on, removes the listed rows that fail with its reason and leaves the rest; the
// caller relists. Refused, with nothing changed, when the parameters cannot describe a step
// (numbers outside 1..30, counts out of range).
StepResult runNumberGroupFilter(CombinationTable& table, SuperFilter which, const SuperFilterParams& params);
// Searches the newest `params.count` draws (all of them when there are fewer).
StepResult runHistoryFilter(CombinationTable& table, SuperFilter which, const SuperFilterParams& params,
                            const FigHistory& history);
StepResult runGroupedFilter(CombinationTable& table, SuperFilter which, const SuperFilterParams& params);
StepResult runTemplateFilter(CombinationTable& table, const TemplateKeys& keys);
// Any of them by its id.
StepResult runSuperFilter(CombinationTable& table, SuperFilter which, const SuperFilterParams& params,
                          const SuperFilterInputs& inputs);

// Text forms of a row, in stored order. Spaced: "03 07 12 20 28"; key: "(3!7@12#20$28)". The
// pattern of a set of numbers, ascending: "*05**12*".
QString numberStringSpaced(const quint8* numbers, int width);
QString numberStringKey(const quint8* numbers, int width);
QString likePattern(std::vector<int> numbers);

// The combination template `zuheMoban`: the table of the mode whose template button empties it.
inline const QString kTemplateTable = filter::templateMode().tableName();

// Adds the remaining rows of `table` to the template in one transaction: every number set once
// (rows already there first, in their order, then the new ones in list order), `idx` 1..n, the
// filter state of every template row cleared. Returns how many rows the template holds. Throws
// when the database refuses; then the template is as it was.
int collectIntoTemplate(Database& filnum, const CombinationTable& table);
// Drops the template and creates it empty. Throws on failure; then it is as it was.
void emptyTemplate(Database& filnum);

}  // namespace velmora::filter
