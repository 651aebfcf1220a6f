#include "app/filter/FilterController.h"

#include <QDateTime>

#include "app/AppContext.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "app/filter/Workspace.h"
#include "app/shell/ProfileOpener.h"
#include "engine/filter/SavedSettings.h"
#include "store/Database.h"

namespace velmora::filter {

namespace {
const QString kTitle = QStringLiteral("组合过滤");
}  // namespace

FilterController::FilterController(AppContext& ctx, const FilterMode& mode, FilterDocument* document, QObject* parent)
    : QObject(parent), ctx_(ctx), mode_(mode), document_(document) {}

ConditionEnv FilterController::env() const { return envFromHistory(ctx_.session.fig(), ctx_.session.intBitnum()); }

void FilterController::say(const QString& text, MsgIcon icon) const { ctx_.prompter().message(text, kTitle, icon); }

StepResult FilterController::runCondition(int k, const FilterSettings& settings) {
  if (!document_) return {};
  const ConditionEnv e = env();
  const StepResult r = document_->apply([&](CombinationTable& t) {
    BusyToken busy = ctx_.prompter().busy();
    return filter::runCondition(t, conditionSetFor(mode_.width).at(k), settings, e);
  });
  if (!r.ran && !r.message.isEmpty()) say(r.message);
  return r;
}

StepResult FilterController::runIntegrated(const FilterSettings& settings) {
  if (!document_) return {};
  const ConditionEnv e = env();
  const StepResult r = document_->apply([&](CombinationTable& t) {
    BusyToken busy = ctx_.prompter().busy();
    return filter::runIntegrated(t, conditionSetFor(mode_.width), settings, e);
  });
  if (!r.ran && !r.message.isEmpty()) say(r.message);
  return r;
}

void FilterController::runWholeList(void (*step)(CombinationTable&)) {
  if (!document_) return;
  document_->apply([&](CombinationTable& t) {
    BusyToken busy = ctx_.prompter().busy();
    step(t);
    return StepResult{true, {}, {}};
  });
}

std::optional<int> FilterController::recordStep(TemplateStepKind kind, const FilterSettings& settings) {
  if (!document_) return std::nullopt;
  try {
    BusyToken busy = ctx_.prompter().busy();
    return appendTemplateStep(document_->database(), kind, settings);
  } catch (const std::exception& e) {
    say(QStringLiteral("过滤模板没有添加:%1").arg(dbErrorMessage(e, document_->database())), MsgIcon::Critical);
    return std::nullopt;
  }
}

void FilterController::saveSetting(const FilterSettings& settings) {
  if (!document_) return;
  const QString name = ctx_.prompter().input(QStringLiteral("请输入本次的过滤设置名字："), QStringLiteral("过滤设置保存"),
                                             defaultSettingName(QDateTime::currentDateTime()));
  if (name.isEmpty()) return;
  try {
    // The six-number window keeps the bounds of its conditions only.
    if (mode_.width == 5) saveFilterSetting(document_->database(), name, settings);
    else saveBoundSetting(document_->database(), name, settings, conditionSetFor(mode_.width));
  } catch (const std::exception& e) {
    say(QStringLiteral("过滤设置没有保存:%1").arg(dbErrorMessage(e, document_->database())), MsgIcon::Critical);
  }
}

std::optional<FilterSettings> FilterController::restoreSetting(qint64 key, const FilterSettings& current) {
  if (!document_) return std::nullopt;
  FilterSettings s = current;
  try {
    const bool found = mode_.width == 5 ? restoreFilterSetting(document_->database(), key, s)
                                        : restoreBoundSetting(document_->database(), key, s, conditionSetFor(mode_.width));
    if (!found) return std::nullopt;
  } catch (const std::exception& e) {
    say(QStringLiteral("过滤设置无法读取:%1").arg(dbErrorMessage(e, document_->database())), MsgIcon::Critical);
    return std::nullopt;
  }
  return s;
}

bool FilterController::mayClose() {
  // Nothing unwritten is lost without the player's answer.
  while (document_ && !document_->flush()) {
    const MsgAnswer answer = ctx_.prompter().message(
        QStringLiteral("过滤结果没有写入数据库:%1\n\n"
                       "选“是”再试一次写入；选“否”放弃没有写入的过滤步骤并关闭窗口；选“取消”留在窗口中。")
            .arg(document_->lastError()),
        kTitle, MsgIcon::Critical, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Yes) continue;
    if (answer != MsgAnswer::No) return false;
    if (Workspace* workspace = ctx_.workspace()) workspace->discard(document_->name());
    return true;
  }
  return true;
}

void FilterController::writeFailed(const QString& error) {
  if (!document_) return;
  if (const std::exception_ptr failure = document_->lastFailure()) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      // A damaged file is offered its rebuild; the rows as this window holds them then go into the
      // new file, so that the step is not lost.
      if (offerRebuildIfDamaged(ctx_.prompter(), ctx_.session, document_->database(), e)) {
        try {
          document_->rewrite();
          say(QStringLiteral("过滤结果已写入新建的数据库。"), MsgIcon::Information);
        } catch (const std::exception& again) {
          say(QStringLiteral("过滤结果没有写入新建的数据库:%1").arg(dbErrorMessage(again, document_->database())),
              MsgIcon::Critical);
        }
        return;
      }
    }
  }
  // A failure repeated at every step is told once; closing the window asks what to do with it.
  if (writeFailureShown_) return;
  writeFailureShown_ = true;
  say(QStringLiteral("过滤结果没有写入数据库:%1").arg(error), MsgIcon::Critical);
}

FilterDocument* openModeDocument(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table) {
  Workspace* workspace = ctx.workspace();
  if (!workspace) {
    ctx.prompter().message(QStringLiteral("过滤数据库没有打开，无法显示组合。"), kTitle, MsgIcon::Warning);
    return nullptr;
  }
  if (table) return workspace->adopt(std::move(*table));
  FilterDocument* document = nullptr;
  QString error;
  for (bool firstTry = true; error.isEmpty() && !document; firstTry = false) {
    BusyToken busy = ctx.prompter().busy();
    try {
      document = workspace->open(mode.table, ctx.session.intBitnum());
      break;
    } catch (const std::exception& e) {
      busy.reset();
      // A damaged file is offered its rebuild, and the recall then reads the new file once.
      if (firstTry && offerRebuildIfDamaged(ctx.prompter(), ctx.session, workspace->database(), e)) continue;
      error = dbErrorMessage(e, workspace->database());
    }
  }
  if (!error.isEmpty()) {
    ctx.prompter().message(QStringLiteral("组合表无法读取:%1").arg(error), kTitle, MsgIcon::Critical);
    return nullptr;
  }
  if (document) return document;
  if (!mode.missingTableText.isEmpty()) {
    ctx.prompter().message(mode.missingTableText, kTitle, MsgIcon::Information);
    return nullptr;
  }
  // A table that starts empty (the combination template, the six-number groups before the first
  // listing) opens on no rows.
  TicketList none;
  none.width = mode.width;
  return workspace->adopt(CombinationTable::fromTickets(mode.table, none));
}

}  // namespace velmora::filter
