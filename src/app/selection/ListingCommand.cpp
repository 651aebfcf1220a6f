#include "app/selection/ListingCommand.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/StoreWrite.h"
#include "app/selection/SelectionController.h"
#include "app/workspace/Workspace.h"
#include "app/repair/ProfileRepair.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/StoredTable.h"
#include "engine/generation/SixRotation.h"
#include "engine/generation/TicketImport.h"
#include "store/Database.h"
#include "store/Paths.h"
#include "store/StoreWorker.h"

namespace velmora {

namespace {
const QString kListingTitle = QStringLiteral("排列组合");
const QString kImportTitle = QStringLiteral("读取组号文本过滤");
}  // namespace

ListingCommand::ListingCommand(AppContext& ctx, SelectionController& selection, filter::FilterLauncher launcher,
                               QWidget* dialogParent, QObject* parent)
    : QObject(parent), ctx_(ctx), selection_(selection), launcher_(std::move(launcher)), dialogParent_(dialogParent) {
  // Taking the requests is what makes the listing commands usable; the handler goes with this object.
  handlerHost_ = &selection_;
  selection_.listing().setHandler(this, [this](const ListingRequest& r) { list(r); });
}

ListingCommand::~ListingCommand() {
  if (handlerHost_) handlerHost_->listing().clearHandler(this);
}

void ListingCommand::list(const ListingRequest& r) {
  const int N = ctx_.session.intBitnum();
  // A slot of the prediction stays empty until its number has come up in the simulation.
  if (r.fromSimulation && r.multiTicketRows.empty() && std::ranges::count(r.numbers, 0) > 0) {
    ctx_.prompter().message(QStringLiteral("摇奖还没有得出完整的预测号码，请继续摇奖后再排列组合。"), kListingTitle,
                            MsgIcon::Information);
    return;
  }
  switch (r.kind) {
    case ListingRequest::Kind::Combinations:
      generateAndOpen(filter::modeOpenedBy(filter::OpeningKind::GenerateCombinations), [r, N] {
        // A multi-ticket batch that just ended is listed instead of the prediction's combinations.
        return r.multiTicketRows.empty() ? listCombinations(r.numbers, N) : listMultiTickets(r.multiTicketRows, N);
      });
      return;
    case ListingRequest::Kind::BankerDrag:
      generateAndOpen(filter::modeOpenedBy(filter::OpeningKind::GenerateBankerDrag),
                      [r, N] { return BuildDantuo(r.bankers, r.numbers, N); });
      return;
    case ListingRequest::Kind::Groups6:
      generateAndOpen(filter::sixNumberModeOpenedBy(filter::OpeningKind::GenerateCombinations),
                      [r, N] { return listCombinations(r.numbers, N, 6); });
      return;
    case ListingRequest::Kind::BankerDrag6:
      generateAndOpen(filter::sixNumberModeOpenedBy(filter::OpeningKind::GenerateBankerDrag),
                      [r, N] { return BuildDantuo(r.bankers, r.numbers, N, 6); });
      return;
  }
}

namespace {

// What the listing hands back from the store worker: the rows written, or why nothing was.
struct ListingOutcome {
  std::optional<filter::CombinationTable> table;  // written into its table
  QString problem;                                // a generator's refusal
  std::optional<JobFailure> writeFailure;         // the write failed; the table is as it was
};

const QString kListingProgress = QStringLiteral("正在排列组合并存入数据库，请稍候……");

}  // namespace

bool ListingCommand::tableFree(const filter::FilterMode& mode) {
  filter::Workspace* workspace = ctx_.workspace();
  return !workspace || workspace->mayOpenWindowOn(mode.table);
}

void ListingCommand::generateAndOpen(const filter::FilterMode& mode, std::function<Generated()> generate) {
  // Before anything is made or written: the rows of a table an open window shows stay its own.
  if (!tableFree(mode)) return;
  Database* db = ctx_.session.dbFilnum();
  if (!db) {
    // A generator's refusal says more than the missing file.
    const Generated generated = generate();
    ctx_.prompter().message(generated.ok() ? QStringLiteral("用户的组合数据库没有打开，无法排列组合。") : generated.error,
                            kListingTitle, MsgIcon::Warning);
    return;
  }
  const std::shared_ptr<StoreWorker> worker = StoreWorker::of(db->path());
  auto outcome = std::make_shared<ListingOutcome>();
  // Writes through the profile's store worker, so that a large listing (every six of 30 numbers)
  // does not hold the main thread, which waits taking no input; without one, here.
  const auto write = [&](StoreWorker::Job job) {
    BusyToken wait = ctx_.prompter().busy();
    if (worker) {
      outcome->writeFailure = runOnWorker(*worker, std::move(job), &ctx_.prompter(), kListingProgress, kListingTitle);
      return;
    }
    try {
      job(*db);
    } catch (const std::exception& e) {
      outcome->writeFailure = JobFailure::of(e, db->path());
    }
  };
  const auto listing = [outcome, generate, table = mode.tableName()](Database& store) {
    Generated generated = generate();
    if (!generated.ok()) {
      outcome->problem = generated.error;
      return;
    }
    outcome->table = filter::CombinationTable::fromTickets(table, generated.tickets);
    filter::writeNewTable(store, *outcome->table);
  };
  write(listing);
  if (outcome->problem.isEmpty() && outcome->writeFailure) {
    // A damaged file is offered its rebuild; the listing then goes into the new file (made there
    // when the damage was found before the rows were: a file put in the place without its tables).
    if (offerRebuildIfDamaged(ctx_.prompter(), ctx_.session.strUser(), *db, outcome->writeFailure->exception())) {
      outcome->writeFailure.reset();
      if (outcome->table)
        write([outcome](Database& store) { filter::writeNewTable(store, *outcome->table); });
      else
        write(listing);
    }
  }
  // A failure before the rows were made (memory ran out making them) is told as one after.
  if (outcome->problem.isEmpty() && outcome->writeFailure) {
    if (outcome->writeFailure->error.cause == DbCause::OutOfMemory)
      outcome->problem = outOfMemoryMessage() + QStringLiteral("\n\n组合表 %1 保持原样。").arg(mode.tableName());
    else
      outcome->problem = QStringLiteral("组合没有存入数据库（%1 保持原样）：%2").arg(mode.tableName(), outcome->writeFailure->message);
  }
  if (!outcome->problem.isEmpty() || !outcome->table) {
    ctx_.prompter().message(outcome->problem, kListingTitle, MsgIcon::Warning);
    return;
  }
  // The recall of six-number groups is captioned as they were listed.
  if (mode.width() == 6) ctx_.settings.setSixNumberListing(ctx_.session.strUser(), mode.name);
  const int stored = outcome->table->rowCount();
  try {
    launcher_(mode, std::move(outcome->table), dialogParent_);
  } catch (const std::bad_alloc&) {
    // The rows are in their table by now: that is what the player is told, and how to see them.
    ctx_.prompter().message(
        QStringLiteral("内存不足，过滤窗口没有打开。\n\n新的 %1 组组合已存入组合表 %2（原来的组合已被替换）；"
                       "关闭其他窗口后，可以用功能菜单中调用这张组合表的命令打开它们。")
            .arg(stored)
            .arg(mode.tableName()),
        kListingTitle, MsgIcon::Warning);
  }
}

void ListingCommand::recall(const filter::FilterMode& mode) { launcher_(mode, std::nullopt, dialogParent_); }

void ListingCommand::open(const filter::FilterMode& mode) {
  switch (mode.opening) {
    case filter::OpeningKind::ListRemaining:
      recall(mode);
      return;
    case filter::OpeningKind::ReadTickets:
      importTicketText();
      return;
    case filter::OpeningKind::GenerateCombinations:
    case filter::OpeningKind::GenerateBankerDrag:
    case filter::OpeningKind::ExpandWheel:
      break;
  }
  // Their openings need what the selection or a wheel item hands over.
  throw std::logic_error("a generating mode is opened through its listing, not by a menu command");
}

// ---------------------------------------------------------------- wheels

std::vector<WheelMenuEntry> ListingCommand::wheelsOffered(WheelKind kind) {
  selection_.picking().sortSelection();
  const SelectionState& sel = selection_.sel();
  return probeWheelMenu(kind, sel.intSelCount, sel.intDanCount, shippedDataDir());
}

void ListingCommand::openWheel(WheelKind kind, const QString& code) {
  const SelectionState& sel = selection_.sel();
  const std::vector<int> chosen = sel.selected();
  const std::vector<int> bankers = kind == WheelKind::BankerDrag ? sel.bankers() : std::vector<int>{};
  const int N = ctx_.session.intBitnum();
  generateAndOpen(filter::modeOpenedBy(filter::OpeningKind::ExpandWheel),
                  [kind, code, chosen, bankers, N, folder = shippedDataDir()] {
                    return expandWheel(kind, code, chosen, bankers, N, folder);
                  });
}

std::optional<QStringList> ListingCommand::sixNumberRotation(const QString& code) {
  Generated groups;
  {
    BusyToken wait = ctx_.prompter().busy();
    groups = expandWheel(WheelKind::SixNumber, code, selection_.sel().selected(), {}, ctx_.session.intBitnum(),
                         shippedDataDir());
  }
  if (!groups.ok()) {
    ctx_.prompter().message(groups.error, kListingTitle, MsgIcon::Warning);
    return std::nullopt;
  }
  return rotationLines(groups.tickets);
}

// ---------------------------------------------------------------- ticket text

void ListingCommand::importTicketText() {
  if (!tableFree(filter::modeOpenedBy(filter::OpeningKind::ReadTickets))) return;
  Prompter& ask = ctx_.prompter();
  const QString path = ask.openFile(kImportTitle, dataDir(), QStringLiteral("Text(*.txt)"));
  if (path.isEmpty()) return;
  const std::optional<int> column =
      askWholeNumber(ctx_.prompter(), texts::kStartColumnPrompt, texts::kStartColumnTitle, texts::kStartColumnDefault, 1, 32767);
  if (!column) return;

  TicketImport imported;
  {
    BusyToken wait = ask.busy();
    imported = readTicketText(path, *column, ctx_.session.intBitnum());
  }
  if (!imported.ok()) {
    ask.message(imported.error, kImportTitle, MsgIcon::Warning);
    return;
  }
  // A text without a ticket leaves the table read last as it is, and says so.
  if (imported.tickets.empty()) {
    QString text = QStringLiteral("文件 %1 中没有读出一注有效号码，上次读取的组号保持不变。").arg(path);
    if (imported.skippedLines > 0) text += QLatin1Char('\n') + skippedLinesText(imported);
    ask.message(text, kImportTitle, MsgIcon::Warning);
    return;
  }
  if (imported.skippedLines > 0) ask.message(skippedLinesText(imported), kImportTitle, MsgIcon::Information);
  // Handed over, not copied: the job takes the tickets once.
  generateAndOpen(filter::modeOpenedBy(filter::OpeningKind::ReadTickets),
                  [tickets = std::make_shared<TicketList>(std::move(imported.tickets))] {
                    return Generated{std::move(*tickets), {}};
                  });
}

}  // namespace velmora
