#include "app/prize/PrizeCheckController.h"

#include <optional>

#include "app/AppContext.h"
#include "app/FreedMemory.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "app/StoreWait.h"
#include "app/StoreWrite.h"
#include "engine/filter/FilterModes.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "app/repair/ProfileRepair.h"
#include "engine/prize/PrizeReport.h"
#include "store/Database.h"
#include "store/StoreWorker.h"

namespace velmora::prize {

namespace {

const QString kMessageTitle = QStringLiteral("中奖查询");

// The rows of a check and their outcome.
struct CheckedRows {
  PrizeRows rows;
  PrizeCheck check;
};

// Reads the rows and checks them on the profile's store worker, the windows painting but taking
// no input meanwhile, with progress from about 300 ms (all six-number groups take a while). A
// failure is thrown here, on the window's thread.
CheckedRows readAndCheck(const PrizeCheckSetup& setup, const Draw& draw, const PrizeRules& rules) {
  const auto work = [table = setup.table, width = setup.width, pool = setup.poolSize, draw, rules](Database& db) {
    CheckedRows out{loadPrizeRows(db, table, width, pool), {}};
    out.check = checkPrizes(out.rows, draw, rules);
    return out;
  };
  const std::shared_ptr<StoreWorker> worker = StoreWorker::of(setup.db.path());
  if (!worker) {
    BusyToken busy = setup.prompter.busy();
    return work(setup.db);
  }
  auto result = std::make_shared<CheckedRows>();
  if (const std::optional<JobFailure> failure = runOnWorker(*worker, [result, work](Database& db) { *result = work(db); },
                                                           &setup.prompter, QStringLiteral("正在读取组合，请稍候……"),
                                                           kMessageTitle))
    throw failure->exception();
  return std::move(*result);
}

}  // namespace

std::unique_ptr<PrizeCheckController> PrizeCheckController::open(const PrizeCheckSetup& setup) {
  const auto draw = newestDraw(setup.history);
  if (!draw) {
    setup.prompter.message(QStringLiteral("还没有开奖号码,无法对奖.请先输入或下载历史开奖号码."), kMessageTitle,
                           MsgIcon::Warning);
    return nullptr;
  }
  QString error;
  try {
    // Asking the file already finds a file put in its place that is damaged (or lacks its tables).
    if (!setup.db.tableExists(setup.table)) {
      setup.prompter.message(QStringLiteral("还没有可以对奖的组合,请先排列组合并过滤."), kMessageTitle, MsgIcon::Warning);
      return nullptr;
    }
    // Six-number groups win no level: their check counts hits alone.
    PrizeRules rules = setup.width == kSixNumberWidth ? hitsOnlyRules(setup.specialGame) : setup.rules;
    CheckedRows checked = readAndCheck(setup, *draw, rules);
    return std::unique_ptr<PrizeCheckController>(new PrizeCheckController(
        setup, std::move(checked.rows), std::move(checked.check), *draw, std::move(rules)));
  } catch (const DbError& e) {
    error = dbErrorMessage(e, setup.db);
    // A damaged file is offered its rebuild; the check then starts again on the new file.
    if (setup.rebuildIfDamaged && setup.rebuildIfDamaged(e)) {
      PrizeCheckSetup again = setup;
      again.rebuildIfDamaged = nullptr;
      return open(again);
    }
  }
  setup.prompter.message(QStringLiteral("组合无法读取:%1").arg(error), kMessageTitle, MsgIcon::Critical);
  return nullptr;
}

std::unique_ptr<PrizeCheckController> PrizeCheckController::open(AppContext& ctx, const QString& table) {
  Session& s = ctx.session;
  Prompter& prompter = ctx.prompter();
  if (!s.dbFilnum()) {
    prompter.message(QStringLiteral("用户的组合数据库没有打开,无法对奖."), kMessageTitle, MsgIcon::Warning);
    return nullptr;
  }
  // The check reads the table from the database: what a filter window has not written goes first.
  QString unwritten;
  filter::Workspace* ws = ctx.workspace();
  if (ws && !ws->flush(table, &unwritten)) {
    prompter.message(QStringLiteral("组合的过滤结果没有存入数据库,无法对奖:%1").arg(unwritten), kMessageTitle,
                     MsgIcon::Critical);
    return nullptr;
  }
  Database& db = *s.dbFilnum();
  const bool six = filter::tableNamed(table) == filter::TableId::Zuhef;
  // A rebuilt file holds no combination table: the rows the table's document holds go into it.
  const auto restoreTable = [&ctx, table] {
    filter::Workspace* workspace = ctx.workspace();
    filter::FilterDocument* doc = workspace ? workspace->document(table) : nullptr;
    if (!doc) return false;
    try {
      doc->rewrite();
    } catch (const DbError&) {
      return false;
    }
    return true;
  };
  PrizeCheckSetup setup{db,
                        prompter,
                        s.strUser(),
                        s.blnEspeSL(),
                        s.fig(),
                        table,
                        [&prompter, &s, &db](const std::exception& e) { return offerRebuildIfDamaged(prompter, s.strUser(), db, e); },
                        six ? kSixNumberWidth : 5,
                        restoreTable,
                        ctx.settings.prizeRules(s.strUser(), s.blnEspeSL()),
                        s.intBitnum()};
  return open(setup);
}

PrizeCheckController::PrizeCheckController(const PrizeCheckSetup& setup, PrizeRows rows, PrizeCheck check, Draw draw,
                                           PrizeRules rules)
    : prompter_(setup.prompter),
      profile_(setup.profile),
      dbPath_(setup.db.path()),
      checked_(std::make_shared<Checked>(Checked{std::move(rows), std::move(check), std::move(rules)})),
      draw_(draw),
      rebuildIfDamaged_(setup.rebuildIfDamaged),
      restoreTable_(setup.restoreTable) {}

PrizeCheckController::~PrizeCheckController() {
  // Its rows and their outcome (some 50 MB for all six-number groups, read on the store worker and
  // so freed into that thread's allocator arena, which kept them resident) go back to the system.
  checked_.reset();
  giveBackFreedMemory();
}

// Writing the prize columns of a large table takes longer than showing it; the profile's store
// worker writes them beside the window, which reads nothing back from the table.
void PrizeCheckController::storeColumns() {
  worker_ = StoreWorker::of(dbPath_);
  if (!worker_) {
    writeError_ = storePrizeColumns(dbPath_, rows(), check(), rules(), &writeFailure_);
    columnsStored();
    return;
  }
  columnsJob_ = worker_->post([checked = std::shared_ptr<const Checked>(checked_)](Database& db) {
                                writePrizeColumns(db, checked->rows, checked->check, checked->rules);
                              },
                              this,
                              [this](const std::optional<JobFailure>& failure) {
                                columnsJob_ = 0;
                                if (failure) {
                                  writeError_ = failure->message;
                                  writeFailure_ = std::make_exception_ptr(failure->exception());
                                }
                                columnsStored();
                              });
}

void PrizeCheckController::waitForStoredColumns() {
  if (columnsJob_)
    waitForStoreJob(*worker_, columnsJob_, prompter_, QStringLiteral("正在写入对奖结果，请稍候……"), kMessageTitle);
}

void PrizeCheckController::columnsStored() {
  if (writeError_.isEmpty()) return;
  // Damage found by the write is offered the rebuild every other command offers.
  if (writeFailure_ && rebuildIfDamaged_) {
    bool rebuilt = false;
    try {
      std::rethrow_exception(writeFailure_);
    } catch (const DbError& e) {
      rebuilt = rebuildIfDamaged_(e);
    }
    if (rebuilt) {
      storeIntoRebuiltFile();
      return;
    }
  }
  prompter_.message(QStringLiteral("对奖结果无法写入组合表:%1").arg(writeError_), kMessageTitle, MsgIcon::Warning);
}

void PrizeCheckController::storeIntoRebuiltFile() {
  QString error;
  {
    BusyToken busy = prompter_.busy();
    if (!restoreTable_ || !restoreTable_())
      error = QStringLiteral("新建的数据库中没有这张组合表（它留在改名保存的文件中），请重新排列组合后再对奖。");
    else if (!worker_)
      error = storePrizeColumnsAfterRewrite(dbPath_, checked_->rows, check(), rules());
    else {
      auto written = std::make_shared<QString>();
      const std::optional<JobFailure> failure = runOnWorker(
          *worker_,
          [checked = checked_, written](Database& db) {
            *written = storePrizeColumnsAfterRewrite(db, checked->rows, checked->check, checked->rules);
          },
          &prompter_, QStringLiteral("正在写入对奖结果，请稍候……"), kMessageTitle);
      error = failure ? failure->message : *written;
    }
  }
  if (!error.isEmpty())
    prompter_.message(QStringLiteral("对奖结果无法写入组合表:%1").arg(error), kMessageTitle, MsgIcon::Warning);
}

bool PrizeCheckController::writeReport(bool sorted) {
  ReportInput input;
  input.table = rows().table;
  input.draw = draw_;
  input.rules = &rules();
  input.check = &check();
  input.rows = &rows();
  // Every bought row goes into the report, whatever page the list shows.
  input.boughtOrder = sorted ? sortedByHits(rows(), check(), false, rules().specialGame) : rowsOfKind(rows(), false);
  QString error;
  const QString path = prize::writeReport(reportFolder(profile_), input, clock_(), &error);
  if (path.isEmpty()) {
    prompter_.message(QStringLiteral("盈亏报告没有写成:%1").arg(error), kMessageTitle, MsgIcon::Critical);
    return false;
  }
  reportPath_ = path;
  return true;
}

}  // namespace velmora::prize
