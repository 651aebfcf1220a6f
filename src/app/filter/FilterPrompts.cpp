#include "app/filter/FilterPrompts.h"

#include <QRegularExpression>

#include "app/StoreWrite.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/filter/FilterModes.h"
#include "engine/filter/TemplateReplay.h"
#include "engine/filter/TemplateSteps.h"
#include "store/Database.h"

namespace velmora::filter {

namespace {

struct Question {
  QString prompt, title, defaultText;
  int low = 0, high = 0;
  QString rangeMessage;
};

const QString kInputErrorTitle = QStringLiteral("输入错误");

// Asks until the answer is a whole number in range that `refuse` does not turn down (refuse
// returns why, or an empty text). nullopt: Cancel, an empty answer, or Cancel on a message.
std::optional<int> askNumber(Prompter& prompter, const Question& q, const std::function<QString(int)>& refuse = {}) {
  for (;;) {
    const QString text = prompter.input(q.prompt, q.title, q.defaultText).trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    QString why;
    // A number beyond what a double holds ("1e400", forty digits and more) is still a number:
    // it is out of range.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!ok && decimal.match(text).hasMatch()) why = q.rangeMessage;
    else if (!ok || !std::isfinite(v)) why = QStringLiteral("请输入数字");
    else if (v != std::floor(v) || v < q.low || v > q.high) why = q.rangeMessage;
    else if (refuse) why = refuse(static_cast<int>(v));
    if (why.isEmpty()) return static_cast<int>(v);
    if (prompter.message(why, kInputErrorTitle, MsgIcon::Warning, MsgButtons::OkCancel) != MsgAnswer::Ok)
      return std::nullopt;
  }
}

QString rangeMessage(int low, int high) { return QStringLiteral("请输入%1~%2之间的数字").arg(low).arg(high); }

// Asks for `count` different numbers from 1 to N that `refuse` accepts; nullopt when ended.
std::optional<std::array<int, 10>> askNumbers(Prompter& prompter, int count, int N, const QString& promptFormat, const QString& title,
                                              const QString& repeatMessage,
                                              const std::function<QString(int)>& refuse = {}) {
  std::array<int, 10> out{};
  for (int i = 0; i < count; ++i) {
    const Question q{promptFormat.arg(i + 1), title, QString(), 1, N, rangeMessage(1, N)};
    const std::optional<int> n = askNumber(prompter, q, [&](int v) -> QString {
      if (std::find(out.begin(), out.begin() + i, v) != out.begin() + i) return repeatMessage;
      return refuse ? refuse(v) : QString();
    });
    if (!n) return std::nullopt;
    out[static_cast<size_t>(i)] = *n;
  }
  return out;
}

}  // namespace

std::optional<SuperFilterParams> askNumberGroup(Prompter& prompter, const SuperFilterParams& current, int N,
                                                int maxCount) {
  const Question countQuestion{
      QStringLiteral("相生表示所选的若干个号码单独出现的时候全部过滤掉，只有全部出现的时候才保留；"
                     "相克表示所选号码全部同时出现的时候将过滤掉。请输入相生/相克数字的数目，大小必须在1~%1之间。")
          .arg(maxCount),
      QStringLiteral("相生/相克个数"), QStringLiteral("2"), 1, maxCount,
      maxCount == 5 ? QStringLiteral("请输入1~5的数字") : rangeMessage(1, maxCount)};
  const std::optional<int> count = askNumber(prompter, countQuestion);
  if (!count) return std::nullopt;
  const auto numbers = askNumbers(prompter, *count, N, QStringLiteral("请输入第%1个相克数"), QStringLiteral("相克数输入"),
                                  QStringLiteral("号码不能重复，请输入另一个号码"));
  if (!numbers) return std::nullopt;
  SuperFilterParams p = current;
  p.count = *count;
  p.numbers = *numbers;
  return p;
}

std::optional<SuperFilterParams> askHistoryDraws(Prompter& prompter, const SuperFilterParams& current, SuperFilter which, int storedDraws) {
  const QString title = QStringLiteral("历史过滤");
  if (storedDraws < 1) {
    prompter.message(QStringLiteral("还没有保存任何开奖号码，无法检索历史号码。"), title, MsgIcon::Warning);
    return std::nullopt;
  }
  QString prompt = QStringLiteral(
      "请输入过滤检索历史号码的期数，所填数字表示最近前若干期，缺省将检索所有期，所检索到的历史开出号码将被滤除。");
  if (which != SuperFilter::SameAsHistory5) prompt += QStringLiteral("花费的时间可能较长，请您稍等！");
  const std::optional<int> count =
      askNumber(prompter, {prompt, title, QString::number(storedDraws), 1, storedDraws, rangeMessage(1, storedDraws)});
  if (!count) return std::nullopt;
  SuperFilterParams p = current;
  p.count = *count;
  return p;
}

std::optional<SuperFilterParams> askGrouped(Prompter& prompter, const SuperFilterParams& current, SuperFilter which, int N,
                                            const GroupedRules& rules) {
  const bool keep = which == SuperFilter::GroupedKeep;
  const QString countTitle = QStringLiteral("相克号码总个数");
  const std::optional<int> total = askNumber(prompter, {QStringLiteral("请输入相克数字的总数目，大小必须在1~9之间。"), countTitle,
                                              QStringLiteral("4"), 1, 9, rangeMessage(1, 9)});
  if (!total) return std::nullopt;
  // A group larger than a row holds could match no row: the range says so and refuses it.
  const int largest = std::min(*total, rules.largestGroup);
  const std::optional<int> group = askNumber(prompter,
      {QStringLiteral("请输入相克数字的分组每组数目，大小必须在1~%1之间。"
                      "若组合的号码中含有设置个数以上的号码与相克数字中的相同，那么该组号码将被过滤掉")
           .arg(largest),
       QStringLiteral("相克号码组个数"), QStringLiteral("2"), 1, largest, rangeMessage(1, largest)});
  if (!group) return std::nullopt;
  const auto numbers = askNumbers(prompter, *total, N, QStringLiteral("请输入第%1个相克数"), QStringLiteral("相克数输入"),
                                  QStringLiteral("号码不能重复，请输入另一个号码"));
  if (!numbers) return std::nullopt;
  if (!rules.bankers) {
    SuperFilterParams p = current;
    p.count = *total;
    p.groupSize = *group;
    p.numbers = *numbers;
    p.bankerCount = 0;
    p.bankers = {};
    return p;
  }
  const QString bankerWord = keep ? QStringLiteral("保留") : QStringLiteral("相克");
  const std::optional<int> bankerCount = askNumber(prompter,
      {QStringLiteral("请输入%1数字的总胆数目（每一组生克号中都必须出现的数字个数），大小必须在0~6之间。如果没有胆则此处填0。")
           .arg(bankerWord),
       countTitle, QStringLiteral("0"), 0, 6, rangeMessage(0, 6)});
  if (!bankerCount) return std::nullopt;
  const auto bankers = askNumbers(
      prompter, *bankerCount, N, QStringLiteral("请输入第%1个") + bankerWord + QStringLiteral("胆"), bankerWord + QStringLiteral("胆输入"),
      QStringLiteral("胆码不能重复，请输入另一个号码"), [&](int v) -> QString {
        if (std::find(numbers->begin(), numbers->begin() + *total, v) != numbers->begin() + *total)
          return QStringLiteral("胆码不能是分组的号码，请输入另一个号码");
        return {};
      });
  if (!bankers) return std::nullopt;

  SuperFilterParams p = current;
  p.count = *total;
  p.groupSize = *group;
  p.numbers = *numbers;
  p.bankerCount = *bankerCount;
  p.bankers = *bankers;
  return p;
}

bool runTemplateButton(Prompter& prompter, Database& filnum, const FilterMode& mode, const CombinationTable& table,
                       Workspace* workspace, FilterDocument* shown) {
  const bool empties = mode.templateButton == TemplateButton::EmptyTemplate;
  const QString title = empties ? QStringLiteral("清空组号模板") : QStringLiteral("添加组号模板");
  const QString question =
      empties ? QStringLiteral("是否把目前组号模板清空？清空后可以重新添加新的组号模板。)")
              : QStringLiteral(
                    "是否把目前组合缩水后的号码加入组号模板里面，以后可以多次加入模板，并通过调用组号模板在模板基础上进行缩水过滤"
                    "（加入到模板的组号如果有与模板相重复的会自动滤除）");
  // Emptying the template destroys it; adding to it does not.
  const MsgIcon icon = empties ? MsgIcon::None : MsgIcon::Question;
  if (!(empties ? confirmLoss(prompter, question, title, icon) : confirm(prompter, question, title, icon))) return false;
  // The template's window keeps nothing unwritten while the template is rebuilt: the rebuilt table's
  // new stamp would refuse those rows for good.
  if (workspace && !workspace->flush(templateMode().table)) {
    prompter.message(QStringLiteral("组号模板窗口的过滤结果没有写入数据库，模板保持原样。"), title, MsgIcon::Critical);
    return false;
  }
  int held = 0;
  try {
    // Written by the file's store worker, which reads the rows from a copy of its own.
    if (empties) runOnStore(filnum, [](Database& db) { emptyTemplate(db); }, &prompter, title);
    else held = runOnStore(filnum, [rows = table](Database& db) { return collectIntoTemplate(db, rows); }, &prompter, title);
  } catch (const DbError& e) {
    prompter.message(QStringLiteral("组号模板未能写入，模板保持原样：") + dbErrorMessage(e, filnum), title, MsgIcon::Critical);
    return false;
  }
  // A window open on the template shows what the table holds now: its rows were written above, so
  // nothing of them is lost, and the rewritten table would refuse every later write of the old ones.
  if (shown) {
    try {
      shown->reload();
    } catch (const DbError& e) {
      prompter.message(QStringLiteral("组号模板已写入，但模板窗口未能重新读取：") + dbErrorMessage(e, filnum), title,
                       MsgIcon::Warning);
    }
  }
  if (!empties) prompter.message(QStringLiteral("已加入组号模板，组号模板现有%1注组合。").arg(held), title, MsgIcon::Information);
  return true;
}

namespace {

// Asks `question(steps)` when the template has steps, then runs `change`; a failure is reported.
std::optional<int> askAndChange(Prompter& prompter, Database& filnum, QString (*question)(int steps),
                                const QString& title, int (*change)(Database&)) {
  try {
    const int steps = templateStepCount(filnum);
    if (steps == 0 || !confirmLoss(prompter, question(steps), title)) return std::nullopt;
    return runOnStore(filnum, [change](Database& db) { return change(db); }, &prompter, title);
  } catch (const DbError& e) {
    prompter.message(QStringLiteral("过滤模板未能修改：") + dbErrorMessage(e, filnum), title, MsgIcon::Critical);
    return std::nullopt;
  }
}

}  // namespace

std::optional<int> askDeleteLastTemplateStep(Prompter& prompter, Database& filnum) {
  return askAndChange(
      prompter, filnum, [](int steps) { return QStringLiteral("确定删除过滤模板的最后一步（第%1步）吗？").arg(steps); },
      QStringLiteral("过滤模板末次删除"), &deleteLastTemplateStep);
}

std::optional<int> askClearTemplateSteps(Prompter& prompter, Database& filnum) {
  return askAndChange(
      prompter, filnum, [](int steps) { return QStringLiteral("确定清空过滤模板的全部%1步吗？").arg(steps); },
      QStringLiteral("过滤模板清空"), &clearTemplateSteps);
}

}  // namespace velmora::filter
