#include <gtest/gtest.h>

#include <vector>

#include "app/analysis/AnalysisController.h"
#include "engine/selection/SelectionState.h"
#include "support/ScriptedPrompter.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace velmora;
using namespace velmora::analysis;
using velmora::test::ScriptedPrompter;

namespace {

const QString kRecountPrompt = QStringLiteral("检索指定历史阶段");
const QString kOmissionPrompt = QStringLiteral("检索指定历史期号的遗漏期数");
const QString kOutOfRange = QStringLiteral("期数超出范围，请输入0~2147483647之间的数字");

// Three draws of a ten-number game, issues 2024001..2024003.
HistoryCopy threeDraws() {
  HistoryCopy h;
  h.poolSize = 10;
  h.draws.push_back({2024001, 1, 2, 3, 4, 5});
  h.draws.push_back({2024002, 2, 4, 6, 8, 10});
  h.draws.push_back({2024003, 1, 3, 5, 7, 9});
  h.count = 3;
  return h;
}

QStringList rowText(const DrawGridSheet& s, int row) {
  QStringList out;
  for (int c = 1; c < s.columns(); ++c) out << s.text(row, c);
  return out;
}

// One answer typed into the look-up's input box, and the message it draws (none when empty),
// answered with `reply`.
struct Answer {
  QString typed;
  QString told = {};
  MsgAnswer reply = MsgAnswer::Ok;
};

enum class Row { Count, Omission };

struct LookUpCase {
  const char* name;
  Row row;
  std::vector<Answer> answers;
  bool changed;
  QStringList rowAfter;  // the row the look-up shows, numbers 1..10
};

void PrintTo(const LookUpCase& c, std::ostream* os) { *os << c.name; }

const QStringList kAllCounts = {"2", "2", "2", "2", "2", "1", "1", "1", "1", "1"};
const QStringList kLastDrawCounts = {"1", "0", "1", "0", "1", "0", "1", "0", "1", "0"};

const QStringList kNewestOmissions = {"0", "1", "0", "1", "0", "1", "0", "1", "0", "1"};
const QStringList kFirstIssueOmissions = {"0", "0", "0", "0", "0", "1", "1", "1", "1", "1"};

class LookUp : public testing::TestWithParam<LookUpCase> {};

// The count row asks how many of the latest draws to count, the omission row for an issue. A
// refused answer is told why and asked again with the same prompt; an empty answer or Cancel keeps
// the row as it was. The omission row's refusals may be cancelled at their message, and an issue
// no draw has, or one beyond any issue number, leaves the row as it was without a word.
TEST_P(LookUp, AsksUntilItCanUseTheAnswer) {
  const LookUpCase& c = GetParam();
  const SelectionState selection;
  AnalysisController controller(threeDraws(), selection, test::scriptedSeam());
  const DrawGridSheet& sheet = controller.sheet();
  const int row = c.row == Row::Count ? sheet.countRow() : sheet.omissionRow();
  ScriptedPrompter prompter;
  for (const Answer& a : c.answers) {
    prompter.expectInput(c.row == Row::Count ? kRecountPrompt : kOmissionPrompt, a.typed);
    if (!a.told.isEmpty()) prompter.expectMessage(a.told, a.reply);
  }
  const std::optional<int> changed = controller.lookUp(row);
  EXPECT_TRUE(prompter.allAnswered()) << prompter.pending().join("; ").toStdString();
  EXPECT_EQ(changed, c.changed ? std::optional<int>(row) : std::nullopt);
  EXPECT_EQ(rowText(sheet, row), c.rowAfter);
  // Each asking offers every draw.
  EXPECT_EQ(prompter.inputDefaults(), QStringList(int(c.answers.size()), "3"));
}

INSTANTIATE_TEST_SUITE_P(
    Recount, LookUp,
    testing::Values(
        LookUpCase{"the_last_draw", Row::Count, {{"1"}}, true, kLastDrawCounts},
        LookUpCase{"blanks_around", Row::Count, {{" 2 "}}, true, QStringList(10, "1")},
        LookUpCase{"zero_counts_all", Row::Count, {{"0"}}, true, kAllCounts},
        LookUpCase{"empty_keeps_the_counts", Row::Count, {{""}}, false, kAllCounts},
        LookUpCase{"refused_then_taken", Row::Count,
                   {{"abc", "请输入数字"}, {"nan", "请输入数字"}, {"-2", "请输入一个正数"}, {"1"}}, true, kLastDrawCounts},
        LookUpCase{"refused_then_cancelled", Row::Count, {{"inf", "请输入数字"}, {""}}, false, kAllCounts},
        LookUpCase{"beyond_a_count_of_draws", Row::Count,
                   {{"2147483648", kOutOfRange}, {QString(400, QLatin1Char('9')), kOutOfRange}, {"-1e999", kOutOfRange}, {""}},
                   false, kAllCounts},
        LookUpCase{"the_largest_count_counts_all", Row::Count, {{"2147483647"}}, true, kAllCounts}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    OmissionsAsOfAnIssue, LookUp,
    testing::Values(
        LookUpCase{"the_first_issue", Row::Omission, {{"2024001"}}, true, kFirstIssueOmissions},
        LookUpCase{"a_fraction_is_the_nearest_issue", Row::Omission, {{"2024001.4"}}, true, kFirstIssueOmissions},
        LookUpCase{"a_fraction_rounds_up_to_the_nearest_issue", Row::Omission,
                   {{"2024001.6"}}, true, {"1", "0", "1", "0", "1", "0", "2", "0", "2", "0"}},
        LookUpCase{"the_second_issue", Row::Omission,
                   {{"2024002"}}, true, {"1", "0", "1", "0", "1", "0", "2", "0", "2", "0"}},
        LookUpCase{"empty_keeps_the_row", Row::Omission, {{""}}, false, kNewestOmissions},
        LookUpCase{"zero_keeps_the_row", Row::Omission, {{"0"}}, false, kNewestOmissions},
        LookUpCase{"no_draw_has_it", Row::Omission, {{"2030001"}}, false, kNewestOmissions},
        LookUpCase{"beyond_any_issue", Row::Omission, {{"1e30"}}, false, kNewestOmissions},
        LookUpCase{"too_large_for_a_number", Row::Omission, {{QString(400, QLatin1Char('9'))}}, false, kNewestOmissions},
        LookUpCase{"refused_then_taken", Row::Omission,
                   {{"abc", "请输入数字"}, {"-5", "请输入一个正数"}, {"-1e999", "请输入一个正数"}, {"2024001"}}, true,
                   kFirstIssueOmissions},
        LookUpCase{"cancelled_at_the_message", Row::Omission, {{"abc", "请输入数字", MsgAnswer::Cancel}}, false, kNewestOmissions}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
