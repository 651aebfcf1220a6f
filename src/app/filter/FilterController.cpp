/*
 * Carries out a filter window's commands on its document: running conditions and super filters,
 * recording and replaying template steps, saving and restoring settings, exporting, and opening or
 * closing the table. Steps that change rows go through the document's apply functions, while
 * template and setting writes go to the store. Database errors are caught here and turned into
 * text for the player. The document can go away before the controller does, so the commands test
 * it first and return an empty result without it. Super filter answers are kept with the document
 * per mode, so asking, running and recording share them.
 */
#include "app/filter/FilterController.h"

#include <QDateTime>

#include "app/AppContext.h"
#include "app/StoreWrite.h"
#include "store/StoreWorker.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "app/filter/Export.h"
#include "app/filter/FilterPrompts.h"
#include "app/workspace/Workspace.h"
#include "app/repair/ProfileRepair.h"
#include "engine/filter/SavedSettings.h"
#include "engine/filter/TemplateReplay.h"
#include "engine/filter/TemplateSteps.h"
#include "store/Database.h"

namespace velmora::filter {

namespace {
const QString kTitle = QStringLiteral("组合过滤");
const QString kTemplateTitle = QStringLiteral("过滤模板");
const QString kUnreadable = QStringLiteral("过滤模板未能读取：");

bool isHistory(SuperFilter id) {
  return id == SuperFilter::SameAsHistory3 || id == SuperFilter::SameAsHistory4 || id == SuperFilter::SameAsHistory5;
}
bool isGrouped(SuperFilter id) { return id == SuperFilter::GroupedKeep || id == SuperFilter::GroupedRestraint; }

}  // namespace

FilterController::FilterController(AppContext& ctx, const FilterMode& mode, FilterDocument* document, QObject* parent)
    : QObject(parent), ctx_(ctx), mode_(mode), document_(document) {}

// Built anew from the session at each call, so a condition sees the history and pool size as they
// stand when it runs.
ConditionEnv FilterController::env() const { return envFromHistory(ctx_.session.fig(), ctx_.session.intBitnum()); }

void FilterController::exportList(const FilterSettings& settings) {
  if (!document_) return;
  ExportSheet sheet;
  {
    // The busy token ends with this block, before a refusal is shown or the export puts up its own
    // progress.
    const BusyToken busy = ctx_.prompter().busy();
    sheet = exportSheet(document_->table(), settings, env());
  }
  if (!sheet.refused.isEmpty()) {
    say(sheet.refused);
    return;
  }
  const std::optional<QString> path = exportPath(document_->name());
  if (!path) {
    say(noExportFileText(document_->name()), MsgIcon::Critical);
    return;
  }
  // The temporary shared pointer lives until the call returns, which keeps the worker alive while
  // the export waits on it.
  exportListedCombinations(ctx_.prompter(), *path, sheet.rows, sheet.columns, ctx_.openFile,
                           StoreWorker::of(document_->database().path()).get());
}

void FilterController::say(const QString& text, MsgIcon icon) const { ctx_.prompter().message(text, kTitle, icon); }

// `k` is looked up in the condition set for the mode's width, so the same number may mean another
// condition in a window of another width.
StepResult FilterController::runCondition(int k, const FilterSettings& settings) {
  if (!document_) return {};
  const ConditionEnv e = env();
  const StepResult r = document_->apply([&](CombinationTable& t) {
    BusyToken busy = ctx_.prompter().busy();
    return filter::runCondition(t, conditionSetFor(mode_.width()).at(k), settings, e);
  });
  // A step that did not run and carries no message ends silently.
  if (!r.ran && !r.message.isEmpty()) say(r.message);
  return r;
}

StepResult FilterController::runIntegrated(const FilterSettings& settings) {
  if (!document_) return {};
  const ConditionEnv e = env();
  BusyToken busy = ctx_.prompter().busy();
  // Every ticked condition over every row: beside the window, which stays painted meanwhile.
  const StepResult r = document_->applyBeside(
      [&](CombinationTable& t) { return filter::runIntegrated(t, conditionSetFor(mode_.width()), settings, e); },
      ctx_.prompter());
  // Released before the message, so that the window is not marked busy while the player reads it.
  busy.reset();
  if (!r.ran && !r.message.isEmpty()) say(r.message);
  return r;
}

// These steps have no refusal to report: the result handed to the document says they ran, whether
// or not a row changed.
void FilterController::runWholeList(void (*step)(CombinationTable&)) {
  if (!document_) return;
  document_->apply([&](CombinationTable& t) {
    BusyToken busy = ctx_.prompter().busy();
    step(t);
    return StepResult{true, {}, {}};
  });
}

// Hands back what appendTemplateStep() returns, or nullopt when the write failed and the player
// was told. The kind and settings are captured by value, so the store job holds its own copies.
std::optional<int> FilterController::recordStep(TemplateStepKind kind, const FilterSettings& settings) {
  if (!document_) return std::nullopt;
  try {
    BusyToken busy = ctx_.prompter().busy();
    return runOnStore(
        document_->database(), [kind, settings](Database& db) { return appendTemplateStep(db, kind, settings); },
        &ctx_.prompter(), kTemplateTitle);
  } catch (const DbError& e) {
    say(QStringLiteral("过滤模板没有添加:%1").arg(dbErrorMessage(e, document_->database())), MsgIcon::Critical);
    return std::nullopt;
  }
}

void FilterController::saveSetting(const FilterSettings& settings) {
  if (!document_) return;
  const QString name = ctx_.prompter().input(QStringLiteral("请输入本次的过滤设置名字："), QStringLiteral("过滤设置保存"),
                                             defaultSettingName(QDateTime::currentDateTime()));
  // An empty name ends the command without writing.
  if (name.isEmpty()) return;
  try {
    // The six-number window keeps the bounds of its conditions only.
    const int width = mode_.width();
    runOnStore(
        document_->database(),
        [width, name, settings](Database& db) {
          if (width == 5) saveFilterSetting(db, name, settings);
          else saveBoundSetting(db, name, settings, conditionSetFor(width));
        },
        &ctx_.prompter(), QStringLiteral("过滤设置保存"));
  } catch (const DbError& e) {
    say(QStringLiteral("过滤设置没有保存:%1").arg(dbErrorMessage(e, document_->database())), MsgIcon::Critical);
  }
}

std::optional<FilterSettings> FilterController::restoreSetting(qint64 key, const FilterSettings& current) {
  if (!document_) return std::nullopt;
  // Works on a copy, so a read that fails halfway leaves the caller's settings as they were.
  FilterSettings s = current;
  try {
    const bool found = mode_.width() == 5 ? restoreFilterSetting(document_->database(), key, s)
                                          : restoreBoundSetting(document_->database(), key, s, conditionSetFor(mode_.width()));
    if (!found) return std::nullopt;
  } catch (const DbError& e) {
    say(QStringLiteral("过滤设置无法读取:%1").arg(dbErrorMessage(e, document_->database())), MsgIcon::Critical);
    return std::nullopt;
  }
  return s;
}

// ---- the super filters and the filter template ----

SuperFilterParams& FilterController::superFilterParams() {
  // The fallback gives callers a valid reference even without a document; answers stored there do
  // not reach any document.
  return document_ ? document_->superFilterParams(mode_.id) : closedParams_;
}

bool FilterController::askSuperFilter(SuperFilter which) {
  if (!document_) return false;
  const int N = ctx_.session.intBitnum();
  SuperFilterParams& params = superFilterParams();
  // Stays empty when the prompt brings no answers; the function then returns false and the stored
  // parameters keep their earlier values.
  std::optional<SuperFilterParams> asked;
  // Template matching has nothing to ask, so the current parameters pass through as the answer and
  // the shared path below accepts them.
  if (which == SuperFilter::TemplateMatch) asked = params;
  else if (isHistory(which)) asked = askHistoryDraws(ctx_.prompter(), params, which, ctx_.session.fig().intFigCount);
  // A six-number window asks for at most six numbers and groups of at most six, without bankers.
  else if (isGrouped(which))
    asked = askGrouped(ctx_.prompter(), params, which, N,
                       mode_.width() == 5 ? GroupedRules{} : GroupedRules{mode_.width(), false});
  else asked = askNumberGroup(ctx_.prompter(), params, N, mode_.width());
  if (!asked) return false;
  // The answers stay for the next prompt, whatever is done with them.
  superFilterParams() = *asked;
  return true;
}

// Asks first, then loads what the filter needs, then applies it. A result that did not run is told
// under the caption of the chosen filter.
StepResult FilterController::runSuperFilter(SuperFilter which) {
  if (!document_ || !askSuperFilter(which)) return {};
  StepResult result;
  try {
    TemplateKeys keys;
    // The keys are read before the step starts: if that read throws, apply() is not reached and
    // the rows stay untouched. For the other filters the keys stay empty.
    if (which == SuperFilter::TemplateMatch) {
      BusyToken busy = ctx_.prompter().busy();
      keys = TemplateKeys::load(document_->database());
    }
    const SuperFilterParams params = superFilterParams();
    result = document_->apply([&](CombinationTable& t) {
      BusyToken busy = ctx_.prompter().busy();
      return filter::runSuperFilter(t, which, params, {&ctx_.session.fig(), &keys});
    });
  } catch (const DbError& e) {
    result.message = QStringLiteral("组号模板未能读取：") + dbErrorMessage(e, document_->database());
  }
  // Qualified because the member say() hides the free function, and the member cannot take a title
  // of its own.
  if (!result.ran) velmora::say(ctx_.prompter(), result.message, superFilter(which).caption, MsgIcon::Warning);
  return result;
}

std::optional<int> FilterController::recordSuperFilter(SuperFilter which) {
  if (!document_) return std::nullopt;
  try {
    return runOnStore(
        document_->database(),
        [which, params = superFilterParams()](Database& db) { return appendSuperFilterStep(db, which, params); },
        &ctx_.prompter(), kTemplateTitle);
  } catch (const DbError& e) {
    velmora::say(ctx_.prompter(), QStringLiteral("过滤模板未能添加这一步：") + dbErrorMessage(e, document_->database()),
        kTemplateTitle, MsgIcon::Critical);
    return std::nullopt;
  }
}

FilterController::TemplateCount FilterController::templateSteps() {
  if (!document_) return {};
  try {
    return {filter::templateStepCount(document_->database()), {}};
  } catch (const DbError& e) {
    // A failed read gives a count of 0 together with its text, which tells it apart from a
    // template that has no steps.
    return {0, kUnreadable + dbErrorMessage(e, document_->database())};
  }
}

StepResult FilterController::replayTemplate(const FilterSettings& current) {
  if (!document_) return {};
  // The replay writes restored settings into this copy; they reach the controls through
  // settingsRestored() below.
  FilterSettings settings = current;
  ReplayInputs inputs;
  inputs.mode = &mode_;
  inputs.N = ctx_.session.intBitnum();
  inputs.history = &ctx_.session.fig();
  inputs.env = envFromHistory(ctx_.session.fig(), inputs.N);
  ReplayResult result;
  QString failure;
  Database& db = document_->database();
  SuperFilterParams& params = superFilterParams();
  const StepResult step = document_->apply([&](CombinationTable& t) {
    BusyToken busy = ctx_.prompter().busy();
    try {
      result = filter::replayTemplate(db, t, settings, params, inputs);
    } catch (const DbError& e) {
      // The steps run before the failure stay done; the list and the controls show them.
      failure = dbErrorMessage(e, db);
    }
    StepResult replayed;
    // A failure counts as having run, because earlier steps may already have changed rows. If step
    // 1 runs and reading step 2 throws, `result` is not assigned and result.run is still 0, so the
    // failure text alone makes this true.
    replayed.ran = !failure.isEmpty() || result.run > 0;
    return replayed;
  });
  const bool broken = !failure.isEmpty();
  if (broken) velmora::say(ctx_.prompter(), kUnreadable + failure, kTemplateTitle, MsgIcon::Critical);
  // An integrated step puts its settings back even when it then cannot run.
  if (broken || result.steps > 0) emit settingsRestored(settings);
  if (const QString summary = result.summary(); !summary.isEmpty())
    velmora::say(ctx_.prompter(), summary, kTemplateTitle, MsgIcon::Warning);
  return step;
}

std::optional<int> FilterController::deleteLastTemplateStep() {
  if (!document_) return std::nullopt;
  return askDeleteLastTemplateStep(ctx_.prompter(), document_->database());
}

std::optional<int> FilterController::clearTemplateSteps() {
  if (!document_) return std::nullopt;
  return askClearTemplateSteps(ctx_.prompter(), document_->database());
}

std::optional<QString> FilterController::browseTemplateStep(int position, const FilterSettings& current) {
  if (!document_) return std::nullopt;
  Database& db = document_->database();
  try {
    // Read first to learn whether the position holds a step and of which kind; no step gives
    // nullopt.
    const std::optional<TemplateStep> step = readTemplateStep(db, position);
    if (!step) return std::nullopt;
    FilterSettings settings = current;
    const QString text = filter::browseTemplateStep(db, position, settings, superFilterParams());
    // Other kinds of step leave the window's controls as they are.
    if (step->kind == static_cast<int>(TemplateStepKind::Integrated)) emit settingsRestored(settings);
    return text;
  } catch (const DbError& e) {
    // The failure is returned as the text to show, so the browser displays it in place of the step
    // and no message box opens.
    return kUnreadable + dbErrorMessage(e, db);
  }
}

bool FilterController::runTemplateButton() {
  if (!document_) return false;
  // The template's rows, in this window or another, are taken afresh once it was rewritten.
  const bool listsTemplate = tableNamed(document_->name()) == templateMode().table;
  Workspace* workspace = ctx_.workspace();
  // This window's own document if it lists the template, otherwise the one the workspace holds for
  // that table, or nullptr when there is none.
  FilterDocument* shown = listsTemplate ? document_.data() : workspace ? workspace->document(templateMode().table) : nullptr;
  if (!filter::runTemplateButton(ctx_.prompter(), document_->database(), mode_, document_->table(), workspace, shown))
    return false;
  // True just for an emptying button pressed in a window that lists the template itself; a button
  // that did its work elsewhere still returns false.
  return mode_.templateButton == TemplateButton::EmptyTemplate && listsTemplate;
}

// Returns true when everything is written or the player gave up the unwritten steps, false to stay
// in the window. Each retry goes back through flush() in the loop condition, so a write that
// succeeds on the second attempt ends the loop and closes normally.
bool FilterController::mayClose() {
  // Nothing unwritten is lost without the player's answer.
  while (document_ && !document_->flush()) {
    // A table that changed underneath never takes these rows: trying again is not offered.
    bool retryCannotHelp = false;
    if (const std::exception_ptr failure = document_->lastFailure()) {
      try {
        // Rethrown to get back the typed exception, as the stored pointer alone cannot tell what
        // kind of database error it holds.
        std::rethrow_exception(failure);
      } catch (const DbError& e) {
        retryCannotHelp = dbError(e, document_->database().path()).retryCannotHelp();
      }
    }
    if (retryCannotHelp) {
      const MsgAnswer answer = askYesNoLoss(ctx_.prompter(),
          QStringLiteral("过滤结果没有写入数据库:%1\n\n"
                         "选“是”放弃没有写入的过滤步骤并关闭窗口；选“否”留在窗口中。")
              .arg(document_->lastError()),
          kTitle, MsgIcon::Critical);
      // Yes means giving up the steps in this two-button question, but trying again in the
      // three-button one below; keep each test with its own wording.
      if (answer != MsgAnswer::Yes) return false;
    } else {
      const MsgAnswer answer = ctx_.prompter().message(
          QStringLiteral("过滤结果没有写入数据库:%1\n\n"
                         "选“是”再试一次写入；选“否”放弃没有写入的过滤步骤并关闭窗口；选“取消”留在窗口中。")
              .arg(document_->lastError()),
          kTitle, MsgIcon::Critical, MsgButtons::YesNoCancel);
      if (answer == MsgAnswer::Yes) continue;
      if (answer != MsgAnswer::No) return false;
    }
    // Dropping the document from the workspace makes sure the abandoned steps are not picked up by
    // a later opening of the table.
    if (Workspace* workspace = ctx_.workspace()) workspace->discard(mode_.table);
    return true;
  }
  return true;
}

// Offers a rebuild first, if the failure is a database error that calls for one; otherwise the
// error is told, once.
void FilterController::writeFailed(const QString& error) {
  if (!document_) return;
  if (const std::exception_ptr failure = document_->lastFailure()) {
    try {
      std::rethrow_exception(failure);
    } catch (const DbError& e) {
      // A damaged file is offered its rebuild; the rows as this window holds them then go into the
      // new file, so that the step is not lost.
      if (offerRebuildIfDamaged(ctx_.prompter(), ctx_.session.strUser(), document_->database(), e)) {
        try {
          document_->rewrite();
          say(QStringLiteral("过滤结果已写入新建的数据库。"), MsgIcon::Information);
        } catch (const DbError& again) {
          say(QStringLiteral("过滤结果没有写入新建的数据库:%1").arg(dbErrorMessage(again, document_->database())),
              MsgIcon::Critical);
        }
        // Leaves before the flag is set, so a later write failure is still told.
        return;
      }
    }
  }
  // A failure repeated at every step is told once; closing the window asks what to do with it.
  if (writeFailureShown_) return;
  // Set before the box opens, so another failure arriving meanwhile does not stack a second one.
  writeFailureShown_ = true;
  say(QStringLiteral("过滤结果没有写入数据库:%1").arg(error), MsgIcon::Critical);
}

namespace {

// The document of `table`: the workspace's, or the rows read by the profile's store worker (all
// groups of 30 take most of a second) and handed to the workspace. nullptr when there is no such
// table. A failure of the read is thrown here, on the caller's thread.
FilterDocument* readDocument(Workspace& workspace, TableId id, int poolSize, Prompter& prompter) {
  Database& db = workspace.database();
  const QString& table = tableName(id);
  const std::shared_ptr<StoreWorker> worker = StoreWorker::of(db.path());
  // Opens directly when there is no worker to read on, when the workspace already holds the
  // document, or when the table is absent; the remaining case reads on the worker.
  if (!worker || workspace.document(id) || !CombinationTable::present(db, table)) return workspace.open(id, poolSize);
  // Shared with the job, which fills it on the worker's thread; the optional stays empty until the
  // load has succeeded.
  auto rows = std::make_shared<std::optional<CombinationTable>>();
  if (const std::optional<JobFailure> failure =
          runOnWorker(*worker, [rows, table, poolSize](Database& store) { *rows = CombinationTable::load(store, table, poolSize); },
                      &prompter, QStringLiteral("正在读取组合，请稍候……"), kTitle))
    throw failure->exception();
  // The first dereference goes through the shared pointer, the second through the optional, which
  // is filled because a failed job has already thrown above.
  return workspace.adopt(std::move(**rows));
}

}  // namespace

// Returns the document to show, or nullptr when no window should open. A table handed in is
// adopted at once without a read; otherwise the table is read, with a possible retry, and a
// missing one is either told to the player or replaced by an empty table.
FilterDocument* openModeDocument(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table) {
  Workspace* workspace = ctx.workspace();
  if (!workspace) {
    ctx.prompter().message(QStringLiteral("过滤数据库没有打开，无法显示组合。"), kTitle, MsgIcon::Warning);
    return nullptr;
  }
  if (!workspace->mayOpenWindowOn(mode.table)) return nullptr;
  if (table) {
    table->poolSize = ctx.session.intBitnum();  // read afresh later against the profile's pool
    return workspace->adopt(std::move(*table));
  }
  FilterDocument* document = nullptr;
  QString error;
  // Going round again clears `firstTry`. If the first read fails on a damaged file and the rebuild
  // is accepted, the second read runs with it false, so another failure sets `error` and ends the
  // loop.
  for (bool firstTry = true; error.isEmpty() && !document; firstTry = false) {
    BusyToken busy = ctx.prompter().busy();
    try {
      document = readDocument(*workspace, mode.table, ctx.session.intBitnum(), ctx.prompter());
      // Needed for a table that does not exist: the document is then nullptr with no error, and
      // the loop condition alone would read again.
      break;
    } catch (const DbError& e) {
      // Lifts the busy state before any of the questions below.
      busy.reset();
      // Steps the document could not write are dropped only when the player says so; the table
      // is then read as the database holds it.
      if (FilterDocument* held = workspace->document(mode.table); held && held->pending()) {
        // Asked ahead of the rebuild offer, because the document still holds steps that the
        // database lacks.
        const MsgAnswer answer = askYesNoLoss(ctx.prompter(),
            QStringLiteral("过滤结果没有写入数据库:%1\n\n"
                           "选“是”放弃没有写入的过滤步骤，按数据库中的组合表调出；选“否”不调出。")
                .arg(dbErrorMessage(e, workspace->database())),
            kTitle, MsgIcon::Warning);
        if (answer != MsgAnswer::Yes) return nullptr;
        workspace->discard(mode.table);
        continue;
      }
      // A damaged file is offered its rebuild, and the recall then reads the new file once.
      if (firstTry && offerRebuildIfDamaged(ctx.prompter(), ctx.session.strUser(), workspace->database(), e)) continue;
      error = dbErrorMessage(e, workspace->database());
    }
  }
  if (!error.isEmpty()) {
    ctx.prompter().message(QStringLiteral("组合表无法读取:%1").arg(error), kTitle, MsgIcon::Critical);
    return nullptr;
  }
  // An empty combination template is told as a missing one: there is nothing to list.
  const bool emptyTemplate = mode.table == TableId::ZuheMoban && (!document || document->table().rowCount() == 0);
  if (document && !emptyTemplate) return document;
  // The mode's text decides: with one, a missing table is told and no window opens; without one,
  // the code goes on to an empty table.
  if (!mode.missingTableText().isEmpty()) {
    ctx.prompter().message(mode.missingTableText(), kTitle, MsgIcon::Information);
    return nullptr;
  }
  // A table that starts empty (the six-number groups before the first listing) opens on no rows.
  TicketList none;
  // With no rows to take it from, the width must come from the mode, or the empty table would not
  // match the window's number columns.
  none.width = mode.width();
  CombinationTable empty = CombinationTable::fromTickets(mode.tableName(), none);
  empty.poolSize = ctx.session.intBitnum();
  return workspace->adopt(std::move(empty));
}

}  // namespace velmora::filter
