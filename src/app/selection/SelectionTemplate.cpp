/*
 * Stores an ordered list of number-picking steps in the Xhmb table and replays it on the current
 * selection. A step is a command code with one value: a count, a threshold or the index of a saved
 * selection. The functions that take a Database let errors pass to the caller, while those that
 * take the controller report them through the prompter, except the replay, which returns its
 * failed reads as text. Idx gives the running order, so it is renumbered when a step goes.
 */
#include "app/selection/SelectionTemplate.h"

#include <algorithm>
#include <exception>

#include "store/Database.h"
#include "app/Session.h"
#include "app/StoreWrite.h"
#include "engine/selection/NumberPicks.h"
#include "engine/selection/SavedSelections.h"
#include "app/selection/SelectionController.h"

namespace velmora::seltemplate {

QString kindText(int cmd) {
  switch (cmd) {
    case 0: return QStringLiteral("选择多个高频号码");
    case 1: return QStringLiteral("选择多个低频号码");
    case 2: return QStringLiteral("选择遗漏高次号码");
    case 3: return QStringLiteral("选择遗漏低次号码");
    case 4: return QStringLiteral("添加历史选号号码");
    default: return QString();
  }
}

// Codes 0 to 3 have a prompt; code 4 has none, since its value is a saved selection's index and
// not a typed number. The last two values are the inclusive limits that askValue() enforces.
KindPrompt kindPrompt(int cmd) {
  switch (cmd) {
    case 0:
      return {QStringLiteral("请在下面填写需要选择的历史号码中高频（出现概率比较大）的号码的个数，软件将从高到底自动检索相应个数的号码并选号"),
              QStringLiteral("高频选号"), QStringLiteral("10"), 1, 30};
    case 1:
      return {QStringLiteral("请在下面填写需要选择的历史号码中低频（出现概率比较小）的号码的个数，软件将从高到底自动检索相应个数的号码并选号"),
              QStringLiteral("低频选号"), QStringLiteral("10"), 1, 30};
    case 2:
      return {QStringLiteral("请在下面填写需要选择的遗漏次数高于的条件（比如填“6”将选择遗漏次数大于或等于“6”的号码），软件将自动检索相应号码并选号"),
              QStringLiteral("高次遗漏选号"), QStringLiteral("6"), 0, 9999};
    case 3:
      return {QStringLiteral("请在下面填写需要选择的遗漏次数低于的条件（比如填“3”将选择遗漏次数小于或等于“3”的号码），软件将自动检索相应号码并选号"),
              QStringLiteral("低次遗漏选号"), QStringLiteral("3"), 0, 9999};
    default: return {};
  }
}

std::optional<int> askValue(Prompter& prompter, int cmd) {
  const KindPrompt p = kindPrompt(cmd);
  return askWholeNumber(prompter, p.prompt, p.title, p.defaultText, p.lo, p.hi);
}

std::vector<TemplateStep> steps(Database& filnum) {
  std::vector<TemplateStep> out;
  Statement st = filnum.prepare("SELECT Idx, cmd, nmb FROM \"Xhmb\" ORDER BY Idx");
  while (st.executeStep()) {
    TemplateStep s;
    s.idx = st.getColumn(0).getInt();
    s.cmd = st.getColumn(1).getInt();
    s.nmb = st.getColumn(2).getInt();
    out.push_back(s);
  }
  return out;
}

void addStep(Database& filnum, int cmd, int nmb) {
  Transaction tx(filnum);
  // COALESCE turns the NULL of an empty table into 0, so the first step gets 1; after steps 1 to 3
  // the next gets 4.
  Statement last = filnum.prepare("SELECT COALESCE(MAX(Idx), 0) FROM \"Xhmb\"");
  last.executeStep();
  const int idx = last.getColumn(0).getInt() + 1;
  Statement st = filnum.prepare("INSERT INTO \"Xhmb\" (Idx, cmd, nmb) VALUES (?, ?, ?)");
  st.bind(1, idx);
  st.bind(2, cmd);
  st.bind(3, nmb);
  st.exec();
  tx.commit();
}

void removeStep(Database& filnum, int idx) {
  Transaction tx(filnum);
  Statement del = filnum.prepare("DELETE FROM \"Xhmb\" WHERE Idx = ?");
  del.bind(1, idx);
  del.exec();
  // Closes the gap left by the delete: steps 1, 3, 4 become 1, 2, 3. The rowids are gathered
  // before the updates, so changing Idx cannot disturb the ordered read.
  std::vector<qint64> rowids;
  Statement q = filnum.prepare("SELECT rowid FROM \"Xhmb\" ORDER BY Idx, rowid");
  while (q.executeStep()) rowids.push_back(q.getColumn(0).getInt64());
  Statement upd = filnum.prepare("UPDATE \"Xhmb\" SET Idx = ? WHERE rowid = ?");
  for (size_t i = 0; i < rowids.size(); ++i) {
    upd.bind(1, int(i + 1));
    upd.bind(2, static_cast<int64_t>(rowids[i]));
    upd.exec();
    // SQLite accepts new bindings only after the statement is reset.
    upd.reset();
  }
  tx.commit();
}

namespace {
const QString kTitle = QStringLiteral("选号模板");
}  // namespace

std::vector<TemplateStep> load(SelectionController& c) {
  Database* db = c.session().dbFilnum();
  // An empty result can mean no database, a failed read or an empty template; only the failed read
  // is told.
  if (!db) return {};
  try {
    return steps(*db);
  } catch (const DbError& e) {
    say(c.prompter(), QStringLiteral("无法读取选号模板：") + dbErrorMessage(e, *db), kTitle, MsgIcon::Warning);
  }
  return {};
}

void add(SelectionController& c, int cmd, int nmb) {
  Database* db = c.session().dbFilnum();
  if (!db) return;
  try {
    runOnStore(*db, [cmd, nmb](Database& store) { addStep(store, cmd, nmb); }, &c.prompter(), kTitle);
  } catch (const DbError& e) {
    say(c.prompter(), QStringLiteral("无法添加到模板：") + dbErrorMessage(e, *db), kTitle, MsgIcon::Warning);
  }
}

void askRemove(SelectionController& c, const TemplateStep& step) {
  Database* db = c.session().dbFilnum();
  if (!db) return;
  if (!confirm(c.prompter(), QStringLiteral("确实要从模板删除第%1步“%2”吗？").arg(step.idx).arg(kindText(step.cmd)),
               QStringLiteral("删除确认")))
    return;
  try {
    // Later steps are renumbered, so TemplateStep copies read earlier may carry outdated idx
    // values; load again before removing another.
    runOnStore(*db, [idx = step.idx](Database& store) { removeStep(store, idx); }, &c.prompter(), kTitle);
  } catch (const DbError& e) {
    say(c.prompter(), QStringLiteral("无法从模板删除：") + dbErrorMessage(e, *db), kTitle, MsgIcon::Warning);
  }
}

QStringList run(const std::vector<TemplateStep>& steps, SelectionController& c) {
  QStringList failed;
  const FigHistory& fig = c.session().fig();
  const int N = c.poolSize();
  for (const TemplateStep& s : steps) {
    switch (s.cmd) {
      case 0:
      case 1:
        c.picking().pickFrequency(s.cmd == 0, s.nmb, DrawRange{});
        break;
      case 2:
      case 3:
        // Without history the step is skipped silently, where omissionPickCommand() shows a
        // message.
        if (fig.intFigCount > 0) c.picking().pickOmission(s.cmd == 2, s.nmb);
        break;
      case 4: {
        Database* db = c.session().dbSave();
        if (s.nmb == 0 || !db) break;
        std::optional<SavedSelection> saved;
        try {
          saved = saved::load(*db, s.nmb);
        } catch (const DbError& e) {
          failed << QStringLiteral("第 %1 步：保存的选号（编号 %2）无法读入：%3")
                        .arg(s.idx)
                        .arg(s.nmb)
                        .arg(dbErrorMessage(e, *db));
          // Leaves the switch only, so the remaining steps still run.
          break;
        }
        // A saved selection that no longer exists is passed over without a line in failed.
        if (!saved) break;
        // Only the saved chosen numbers are used, not the saved bankers. cmdClk() toggles, so the
        // flag test keeps numbers that are already chosen from being dropped.
        for (int n : saved->numbers)
          if (n >= 1 && n <= N && !c.sel().blnIsSel[n]) c.picking().cmdClk(n);
        break;
      }
      default:
        break;
    }
  }
  return failed;
}

}  // namespace velmora::seltemplate
