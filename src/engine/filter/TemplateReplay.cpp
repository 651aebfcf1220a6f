/*
 * Keeps recorded filter steps as rows of the moban table and runs them again on a combination
 * table. Reading turns a row into a TemplateStep, a map from column name to text, so a column that
 * is null and one that the table lacks look the same. superFilterStepParams checks a step's
 * recorded numbers before replay or browsing uses them. replayTemplate runs the steps in Idx order
 * and hands the caller's settings and parameters from one step to the next; a step that cannot run
 * is noted with its reason, and the following steps still run.
 */
#include "engine/filter/TemplateReplay.h"

#include <cmath>

#include "domain/OutsideText.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSteps.h"
#include "engine/filter/SavedSettings.h"
#include "engine/filter/TemplateSteps.h"

namespace velmora::filter {

namespace {

const QString kMoban = QStringLiteral("moban");
// The largest N a game can have; browsing checks recorded numbers against it.
constexpr int kHighestGameNumber = 30;

// Step kinds the window core records.
constexpr int kIntegratedKind = 0, kInvertLastKind = 1, kInvertAllKind = 2;

// Columns of the grouped filters' bankers and of the integrated filter's switches.
const QString kBankerCount = QStringLiteral("skdannum");
QString bankerColumn(int i) { return QStringLiteral("skdan%1").arg(i); }
const QString kToleranceSwitch = QStringLiteral("Check3");
QString positionColumn(int p) { return QStringLiteral("ChkBt%1").arg(p); }      // p = 1..5
QString parityColumn(int i) { return QStringLiteral("Check2_%1").arg(i + 4); }   // i = 0..9
QString numberColumn(int i) { return QStringLiteral("sk%1").arg(i); }

TemplateStep stepFromRow(Statement& q) {
  TemplateStep s;
  for (int c = 0; c < q.getColumnCount(); ++c) {
    const SQLite::Column col = q.getColumn(c);
    if (col.isNull()) continue;
    // Keys are stored in lower case because TemplateStep::text looks them up that way, whatever
    // case the file's columns have.
    s.values.insert(QString::fromUtf8(q.getColumnName(c)).toLower(), QString::fromUtf8(col.getText(), col.getBytes()));
  }
  s.idx = s.number("Idx").value_or(0);
  // A missing kind becomes -1, since 0 would pass for the integrated filter.
  s.kind = s.number("intCmdnb").value_or(-1);
  return s;
}

// These tests decide which parameters a step carries: kinds 4 to 6 just sknum, 10 to 12 also sk0
// to sk4, 13 and 14 also skzu, sk0 to sk9 and the bankers.
bool isNumberGroupKind(int kind) { return kind >= 10 && kind <= 12; }
bool isGroupedKind(int kind) { return kind == 13 || kind == 14; }
bool isHistoryKind(int kind) { return kind >= 4 && kind <= 6; }

// A caption as a label shows it: the access-key marker "&" is not shown.
QString shownCaption(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // Skips the marker and keeps the character after it: "(&R)" becomes "(R)", "&&" becomes "&",
    // and a lone "&" at the end stays.
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// The caption of the control that records a kind; empty for a kind no control records.
QString kindCaption(int kind) {
  if (kind == kInvertLastKind) return QStringLiteral("上次过滤反选(&R)");
  if (kind == kInvertAllKind) return QStringLiteral("全部组号反选(&U)");
  if (const SuperFilterDef* d = superFilterOfKind(kind)) return d->caption;
  return {};
}

// How a step is named in the replay's closing message.
QString stepName(const TemplateStep& step) {
  if (step.kind == kIntegratedKind) return QStringLiteral("多参数整合过滤");
  const QString caption = kindCaption(step.kind);
  return caption.isEmpty() ? QStringLiteral("类型%1").arg(step.kind) : shownCaption(caption);
}

std::optional<int> numberIn(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  const double v = text->trimmed().toDouble(&ok);
  // "5.0" reads as 5, while "5.5", "abc" and an empty text read as none. The bound of 1e9 keeps
  // the cast to int from overflowing.
  if (!ok || v != std::floor(v) || std::abs(v) > 1e9) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

std::optional<QString> TemplateStep::text(const QString& column) const {
  auto it = values.constFind(column.toLower());
  if (it == values.constEnd()) return std::nullopt;
  return it.value();
}

std::optional<int> TemplateStep::number(const QString& column) const { return numberIn(text(column)); }

QString TemplateStep::quoted(const QString& column) const { return quotedOutside(text(column).value_or(QString())); }

std::vector<TemplateStep> readTemplateSteps(Database& filnum) {
  std::vector<TemplateStep> out;
  // Selecting * lets a table that lacks some of the columns be read too; steps that share an Idx
  // follow in rowid order, so the sequence is fixed.
  Statement q = filnum.prepare("SELECT * FROM " + quoteIdentifier(kMoban) + " ORDER BY Idx, rowid");
  while (q.executeStep()) out.push_back(stepFromRow(q));
  return out;
}

std::optional<TemplateStep> readTemplateStep(Database& filnum, int idx) {
  Statement q = filnum.prepare("SELECT * FROM " + quoteIdentifier(kMoban) + " WHERE Idx=? ORDER BY rowid");
  q.bind(1, idx);
  if (!q.executeStep()) return std::nullopt;
  return stepFromRow(q);
}

// The names come from the same helpers that the writing and reading code uses, so a renamed column
// changes everywhere at once. The banker count, 10 bankers, 1 switch, 5 positions and 10 parities
// make 27.
QStringList templateReplayColumns() {
  QStringList cols = {kBankerCount};
  for (int i = 0; i < 10; ++i) cols << bankerColumn(i);
  cols << kToleranceSwitch;
  for (int p = 1; p <= 5; ++p) cols << positionColumn(p);
  for (int i = 0; i < 10; ++i) cols << parityColumn(i);
  return cols;
}

void appendIntegratedExtras(const FilterSettings& settings, QStringList& columns, std::vector<SqlValue>& values) {
  auto put = [&](const QString& column, bool on) {
    columns << column;
    values.emplace_back(qint64(on ? 1 : 0));
  };
  put(kToleranceSwitch, settings.toleranceOn);
  for (int p = 1; p <= 5; ++p) put(positionColumn(p), settings.positions[static_cast<size_t>(p - 1)]);
  for (int i = 0; i < 10; ++i) put(parityColumn(i), settings.parity[static_cast<size_t>(i)]);
}

int appendSuperFilterStep(Database& filnum, SuperFilter which, const SuperFilterParams& params) {
  const int kind = superFilter(which).templateKind;
  QStringList cols = {"Idx", "intCmdnb"};
  std::vector<SqlValue> values;
  auto put = [&](const QString& column, int v) {
    cols << column;
    values.emplace_back(qint64(v));
  };
  Transaction tx(filnum);
  const int steps = templateStepCount(filnum);
  // Must come before the first put, because it fills the places of Idx and intCmdnb. With three
  // steps stored the new one gets Idx 4, which continues the sequence as long as the numbers run
  // from 1 without gaps.
  values = {qint64(steps + 1), qint64(kind)};
  if (isHistoryKind(kind) || isNumberGroupKind(kind) || isGroupedKind(kind)) put("sknum", params.count);
  // Places past the count are written as 0: a count of 3 stores 0 in sk3 and sk4.
  if (isNumberGroupKind(kind))
    for (int i = 0; i < 5; ++i) put(numberColumn(i), i < params.count ? params.numbers[static_cast<size_t>(i)] : 0);
  if (isGroupedKind(kind)) {
    put("skzu", params.groupSize);
    for (int i = 0; i < 10; ++i) put(numberColumn(i), i < params.count ? params.numbers[static_cast<size_t>(i)] : 0);
    put(kBankerCount, params.bankerCount);
    for (int i = 0; i < 10; ++i)
      put(bankerColumn(i), i < params.bankerCount ? params.bankers[static_cast<size_t>(i)] : 0);
  }
  insertRow(filnum, kMoban, cols, values);
  tx.commit();
  return steps + 1;
}

void restoreIntegratedStep(const TemplateStep& step, FilterSettings& settings) {
  restoreSettingColumns([&step](const QString& column) { return step.text(column); }, settings);
  auto restoreFlag = [&step](const QString& column, auto& flag) {
    // A column that is missing or no whole number leaves the flag as it was, so during a replay it
    // keeps what an earlier step or the caller set. A non-zero number, -1 included, turns it on.
    if (std::optional<int> v = step.number(column)) flag = *v != 0;
  };
  for (int k = 0; k < kConditionCount; ++k) restoreFlag(QStringLiteral("chk%1").arg(k), settings.ticked[static_cast<size_t>(k)]);
  restoreFlag("ljh", settings.andLogic);
  restoreFlag("baoliu", settings.keep);
  restoreFlag(kToleranceSwitch, settings.toleranceOn);
  for (int p = 1; p <= 5; ++p) restoreFlag(positionColumn(p), settings.positions[static_cast<size_t>(p - 1)]);
  for (int i = 0; i < 10; ++i) restoreFlag(parityColumn(i), settings.parity[static_cast<size_t>(i)]);
}

// Works on a copy of `current`: fields that the kind does not record keep their values, and a
// refusal returns nothing and leaves the caller's parameters as they were. `why` may be null.
std::optional<SuperFilterParams> superFilterStepParams(const TemplateStep& step, const SuperFilterParams& current, int N,
                                                       QString* why) {
  auto refuse = [why](const QString& text) -> std::optional<SuperFilterParams> {
    if (why) *why = text;
    return std::nullopt;
  };
  const int kind = step.kind;
  if (!isHistoryKind(kind) && !isNumberGroupKind(kind) && !isGroupedKind(kind)) return refuse(QStringLiteral("没有参数"));
  SuperFilterParams p = current;
  const std::optional<int> count = step.number("sknum");
  // A history count has practically no limit here, as numberIn already stops at 1e9; the number
  // groups end at 5, the count of their sk columns, and the grouped filters at 9.
  const int maxCount = isHistoryKind(kind) ? 1 << 30 : isNumberGroupKind(kind) ? 5 : 9;
  if (!count || *count < 1 || *count > maxCount)
    return refuse(QStringLiteral("记录的个数“%1”无效").arg(step.quoted("sknum")));
  p.count = *count;
  if (isHistoryKind(kind)) return p;

  auto readNumbers = [&](auto columnOf, int n, std::array<int, 10>& out, const QString& what) -> bool {
    // Clears the numbers taken over from `current`, so none of them remains past the n that are
    // read.
    out.fill(0);
    for (int i = 0; i < n; ++i) {
      const std::optional<int> v = step.number(columnOf(i));
      // With N = 22, a 23 in the second place is refused as number 2, and so is a missing cell;
      // reading ends at the first fault.
      if (!v || *v < 1 || *v > N) {
        if (why) *why = QStringLiteral("第%1个%2“%3”不在1~%4之间").arg(i + 1).arg(what).arg(step.quoted(columnOf(i))).arg(N);
        return false;
      }
      out[static_cast<size_t>(i)] = *v;
    }
    return true;
  };
  if (!readNumbers(numberColumn, p.count, p.numbers, QStringLiteral("号码"))) return std::nullopt;
  if (isNumberGroupKind(kind)) return p;

  const std::optional<int> group = step.number("skzu");
  if (!group || *group < 1 || *group > p.count)
    return refuse(QStringLiteral("每组个数“%1”不在1~%2之间").arg(step.quoted("skzu")).arg(p.count));
  p.groupSize = *group;
  // A step recorded without its bankers ran without them.
  const int bankers = step.number(kBankerCount).value_or(0);
  // Ten is the number of skdan columns and of places in `bankers`.
  if (bankers < 0 || bankers > 10) return refuse(QStringLiteral("胆码个数“%1”无效").arg(bankers));
  p.bankerCount = bankers;
  if (!readNumbers(bankerColumn, bankers, p.bankers, QStringLiteral("胆码"))) return std::nullopt;
  return p;
}

QString describeTemplateStep(const TemplateStep& step) {
  const QString head = QStringLiteral("模板过滤第%1步，使用“").arg(step.idx);
  if (step.kind == kIntegratedKind)
    return QStringLiteral("模板过滤第%1步，使用“多参数整合过滤”功能，参数设置详见参数设置列表").arg(step.idx);
  const QString caption = shownCaption(kindCaption(step.kind));
  if (step.kind == kInvertLastKind || step.kind == kInvertAllKind) return head + caption + QStringLiteral("”按钮功能");
  const QString count = step.quoted("sknum");
  if (isHistoryKind(step.kind)) return head + caption + QStringLiteral("”单选按钮功能，检索期数为：") + count;
  if (step.kind == 15) return head + caption + QStringLiteral("”单选按钮功能");
  if (!isNumberGroupKind(step.kind) && !isGroupedKind(step.kind))
    return QStringLiteral("模板过滤第%1步：无法识别的步骤（类型%2）").arg(step.idx).arg(step.kind);

  // Clamped because the step has not been checked: a count that reads as 12 lists 5 numbers, or 10
  // for a grouped kind, and an unreadable one lists none.
  const int n = std::clamp(numberIn(count).value_or(0), 0, isGroupedKind(step.kind) ? 10 : 5);
  QString list;
  for (int i = 0; i < n; ++i)
    list += step.quoted(numberColumn(i)) + (i + 1 < n ? QStringLiteral("，") : QStringLiteral("。"));
  QString out = head + caption + QStringLiteral("”单选按钮功能，总个数为：") + count + QStringLiteral("，分别为：") + list;
  if (isGroupedKind(step.kind)) {
    out += QStringLiteral("分为：") + step.quoted("skzu") + QStringLiteral("个一组");
    // The bankers the step recorded, which its replay uses too.
    const int bankers = std::clamp(step.number(kBankerCount).value_or(0), 0, 10);
    QStringList named;
    for (int i = 0; i < bankers; ++i) named << step.quoted(bankerColumn(i));
    if (!named.isEmpty()) out += QStringLiteral("，胆码为：") + named.join(QStringLiteral("，"));
  }
  return out;
}

// An integrated step changes `settings`, other kinds at most `params`; a position without a step
// returns an empty text and changes neither.
QString browseTemplateStep(Database& filnum, int position, FilterSettings& settings, SuperFilterParams& params) {
  const std::optional<TemplateStep> step = readTemplateStep(filnum, position);
  if (!step) return {};
  if (step->kind == kIntegratedKind) restoreIntegratedStep(*step, settings);
  // Parameters are shown as recorded; a step that could not run anywhere leaves them alone.
  else if (auto p = superFilterStepParams(*step, params, kHighestGameNumber)) {
    // A history step's count is checked but not taken over.
    if (!isHistoryKind(step->kind)) params = *p;
  }
  return describeTemplateStep(*step);
}

QString ReplayResult::summary() const {
  // A player who calls an empty template learns why nothing changed.
  if (steps == 0)
    return QStringLiteral("过滤模板中还没有过滤步骤，没有可以调用的过滤。"
                          "右键单击绿色按钮或超级过滤选项，可以把过滤步骤添加到过滤模板。");
  // Empty when every step ran. With 5 steps of which 2 were skipped, the text names 5 and 3 and
  // then lists the two reasons.
  if (skipped.isEmpty()) return {};
  return QStringLiteral("过滤模板共%1步，执行了%2步，以下步骤未执行：\n").arg(steps).arg(run) + skipped.join('\n');
}

ReplayResult replayTemplate(Database& filnum, CombinationTable& table, FilterSettings& settings,
                            SuperFilterParams& params, const ReplayInputs& inputs) {
  ReplayResult result;
  const std::vector<TemplateStep> steps = readTemplateSteps(filnum);
  result.steps = static_cast<int>(steps.size());
  std::optional<TemplateKeys> keys;  // read once, when a step needs them
  for (const TemplateStep& step : steps) {
    QString why;
    if (step.kind == kIntegratedKind) {
      restoreIntegratedStep(step, settings);
      const StepResult r = runIntegrated(table, settings, inputs.env);
      if (!r.ran) why = r.message;
    } else if (step.kind == kInvertLastKind) {
      invertLast(table);
    } else if (step.kind == kInvertAllKind) {
      invertAll(table);
    } else if (const SuperFilterDef* def = superFilterOfKind(step.kind)) {
      if (def->id == SuperFilter::TemplateMatch && inputs.mode && !inputs.mode->templateFilter) {
        why = QStringLiteral("本窗口没有此过滤功能");
      } else if (def->id == SuperFilter::TemplateMatch) {
        if (!keys) keys = TemplateKeys::load(filnum);
        const StepResult r = runTemplateFilter(table, *keys);
        if (!r.ran) why = r.message;
      } else if (std::optional<SuperFilterParams> p = superFilterStepParams(step, params, inputs.N, &why)) {
        // Taken over once the check has passed, and kept for later steps and for the caller even
        // if the filter then does not run.
        params = *p;
        const StepResult r = runSuperFilter(table, def->id, params, {inputs.history, nullptr});
        if (!r.ran) why = r.message;
      }
    } else {
      why = QStringLiteral("无法识别的步骤类型");
    }
    // An empty `why` is the sole sign that a step ran, so a branch that fails has to set it.
    if (why.isEmpty()) ++result.run;
    else result.skipped << QStringLiteral("第%1步（%2）：%3").arg(step.idx).arg(stepName(step), why);
  }
  return result;
}

int deleteLastTemplateStep(Database& filnum) {
  Transaction tx(filnum);
  // Deletes the row that readTemplateSteps puts last: highest Idx, then highest rowid. On an empty
  // table the subquery gives null, no row matches, and 0 is returned.
  filnum.exec("DELETE FROM " + quoteIdentifier(kMoban) + " WHERE rowid = (SELECT rowid FROM " + quoteIdentifier(kMoban) +
              " ORDER BY Idx DESC, rowid DESC LIMIT 1)");
  const int left = templateStepCount(filnum);
  tx.commit();
  return left;
}

int clearTemplateSteps(Database& filnum) {
  Transaction tx(filnum);
  filnum.exec("DELETE FROM " + quoteIdentifier(kMoban));
  tx.commit();
  // The number of steps left, as deleteLastTemplateStep returns it.
  return 0;
}

}  // namespace velmora::filter
