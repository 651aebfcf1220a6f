/*
 * Carries out the commands of a filter window's list: finding a page, printing, fetching stored
 * settings and exporting. The first three take their services from the AppContext and leave the
 * window's controls to the caller, apart from the focus of the page box. The export runs either as
 * a job on the store worker, sharing a state object with the waiting side, or directly on the
 * calling thread. Both ways end in the same finishListExport call.
 */
#include "ui/filter/ListCommands.h"

#include <QLineEdit>
#include <QProgressDialog>
#include <atomic>

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/filter/CombinationListModel.h"
#include "app/filter/FilterController.h"
#include "app/history/HistoryStore.h"
#include "store/Paths.h"
#include "store/StoreWorker.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/NamePicker.h"
#include "ui/widgets/OpenUrl.h"
#include "ui/widgets/WorkProgress.h"

namespace velmora::filter {

std::optional<int> askedPage(AppContext& ctx, const CombinationListModel& model, QLineEdit* pageBox,
                             const QString& title) {
  const std::optional<int> block = model.pageOf(pageBox->text());
  if (!block) {
    ctx.prompter().message(pageRangeText(model.pageCount()), title, MsgIcon::Warning);
    pageBox->setFocus();
  }
  return block;
}

void printListed(AppContext& ctx, QWidget* parent, const CombinationListModel& model, PrintOutput output) {
  TicketList rows;
  {
    // The busy cursor covers only the gathering of the rows and is gone before the print dialogs
    // open.
    BusyCursor busy;
    rows = model.listedRows();
  }
  // `output` is this function's own copy, so filling in the default opener does not reach the
  // caller's.
  if (!output.openFile) output.openFile = ctx.openFile;
  PrintCombos(ctx.prompter(), parent, rows, ctx.session.intDayin(), history::nextIssue(ctx.session),
              profileDir(ctx.session.strUser()), output);
}

std::optional<FilterSettings> pickStoredSettings(AppContext& ctx, FilterController& controller,
                                                 const FilterSettings& current, QWidget* parent) {
  const NamePicker::Result picked = NamePicker::pick(NamePicker::Mode::FilterSettings, ctx.session, ctx.prompter(), parent);
  if (!picked.picked) return std::nullopt;
  return controller.restoreSetting(picked.key, current);
}

}  // namespace velmora::filter

namespace velmora {

bool exportListedCombinations(Prompter& prompter, QWidget* parent, const QString& path, const TicketList& rows,
                              const std::vector<ExportColumn>& columns, const std::function<bool(const QString&)>& open,
                              StoreWorker* worker) {
  const ProgressLook look{QStringLiteral("正在导出多参数列表..."), QStringLiteral("多选参数导出"),
                          QStringLiteral("exportProgress"), QStringLiteral("取消")};
  ExportResult result;
  QString error;
  if (worker) {
    // What the export reads and writes is its own while it runs on the worker.
    struct Export {
      // Starts as Failed because a job that breaks off reports only a message below and sets no
      // result.
      ExportResult result = ExportResult::Failed;
      QString error;
      // The two atomics are used by both threads during the export: the worker counts up `done`,
      // the waiting side sets `cancel`. The plain fields are read here only after the wait has
      // returned.
      std::atomic<qsizetype> done{0};
      std::atomic<bool> cancel{false};
    };
    auto state = std::make_shared<Export>();
    BusyCursor busy;
    // The job takes copies of path, rows and columns and a share of the state, so it does not lean
    // on the caller's references.
    const quint64 job = worker->post(
        StoreWorker::Task([state, path, rows, columns] {
          state->result = exportCombinations(path, rows, columns, &state->error, [&state](qsizetype done, qsizetype) {
            state->done = done;
            return !state->cancel;
          });
        }),
        nullptr, [state](const std::optional<JobFailure>& failure) {
          if (failure) state->error = failure->message;
        });
    waitWithProgress(*worker, job, parent, look, qsizetype(rows.size()), state->done, state->cancel);
    result = state->result;
    error = state->error;
  } else {
    BusyCursor busy;
    QProgressDialog progress(look.text, look.cancelCaption, 0, int(rows.size()), parent);
    progress.setObjectName(look.objectName);
    progress.setWindowTitle(look.title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // With no worker the export blocks this thread; setValue on the modal dialog processes events,
    // so the cancel button still works.
    result = exportCombinations(path, rows, columns, &error, [&progress](qsizetype done, qsizetype) {
      progress.setValue(int(done));
      return !progress.wasCanceled();
    });
  }
  return finishListExport(prompter, result, path, error, open ? open : std::function<bool(const QString&)>(openLocalFile),
                          QStringLiteral("多选参数导出"));
}

}  // namespace velmora
