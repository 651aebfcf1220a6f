#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>

#include "BenchProfile.h"
#include "CombinationLists.h"
#include "app/AppContext.h"
#include "app/Session.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/PrintList.h"
#include "engine/filter/StoredTable.h"
#include "support/TestEnv.h"
#include "support/UiHelpers.h"
#include "support/WriteBeside.h"
#include "ui/filter/ConditionRegister.h"
#include "ui/filter/FilterWindow.h"
#include "ui/widgets/FrmPrint.h"
#include "ui/widgets/QtPrompter.h"

using namespace velmora;
using namespace velmora::filter;

// 打印预览 of all 142,506 combinations of 30 in the all-rows view, nearly all of them filtered
// and printed with their reasons: from the click to the preview shown with its first pages
// (closed at once). The counter "first_count_ms" is the latest of the rounds' times from the
// click to the counted progress shown.
static void BM_PrintPreviewOfAllOf30WithReasons(benchmark::State& state) {
  test::TestEnv env;
  Session session;
  QtPrompter prompter;
  AppContext ctx{session, prompter};
  bench::openBenchProfile(session, QStringLiteral("print"));
  CombinationTable table = CombinationTable::fromTickets(QStringLiteral("zuhe"), bench::allOf30());
  test::writeBeside(*session.dbFilnum(), [&](Database& writer) { writeNewTable(writer, table); });
  FilterDocument* doc = session.workspace()->adopt(std::move(table));
  FilterWindow window(ctx, *filterMode(QStringLiteral("GAganMb")), doc);
  window.setPrintOutput(PrintOutput{[] { return false; }, [](const QString&) { return true; }});
  window.show();
  QCoreApplication::processEvents();
  window.findChild<QLineEdit*>(QStringLiteral("Text2_0"))->setText(QStringLiteral("40"));
  window.findChild<QLineEdit*>(QStringLiteral("Text2_1"))->setText(QStringLiteral("50"));
  emit window.findChild<ConditionRegister*>()->conditionRequested(0);
  window.findChild<QRadioButton*>(QStringLiteral("optZzuhe_1"))->click();
  QCoreApplication::processEvents();
  auto* print = window.findChild<QPushButton*>(QStringLiteral("CmdPrint"));
  qint64 firstCount = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    qint64 counted = -1;
    const auto progress = test::whenShown<QProgressDialog>([&] { counted = clock.elapsed(); });
    const auto preview = test::whenShown<QPrintPreviewDialog>([] {
      if (auto* d = test::topLevel<QPrintPreviewDialog>(QStringLiteral("printPreview"))) d->reject();
    });
    clock.start();
    print->click();
    if (counted < 0) state.SkipWithError("no counted progress");
    firstCount = std::max(firstCount, counted);
  }
  state.counters["first_count_ms"] = double(firstCount);
}
BENCHMARK(BM_PrintPreviewOfAllOf30WithReasons)->Unit(benchmark::kMillisecond)->Iterations(3);

// 存为PDF文件 of the same list: its printed document drawn into a PDF file and stored.
static void BM_PdfOfAllOf30WithReasons(benchmark::State& state) {
  test::TestEnv env;
  QtPrompter prompter;
  const TicketList tickets = bench::allOf30();
  const QStringList marks(qsizetype(tickets.size()), filteredMark(QStringLiteral("各位数和大小:15 保留40~50")));
  const auto document =
      printDocument(printedDocumentLines(comboPrintLines(tickets, 5, 2024031, QDateTime::currentDateTime(), marks)));
  const QString path = QDir(env.root()).filePath(QStringLiteral("Print.pdf"));
  for (auto _ : state) {
    const PrintResult written =
        writePdfFile(path, [&](QPagedPaintDevice& device) { return printPages(prompter, *document, device); });
    if (written.outcome != PrintResult::Outcome::Printed) state.SkipWithError("no PDF file written");
  }
}
BENCHMARK(BM_PdfOfAllOf30WithReasons)->Unit(benchmark::kMillisecond)->Iterations(3);

// The printed lines of all 142,506 combinations of 30, each marked with a reason as the all-rows
// view prints them: the part of the print above that makes its text.
static void BM_PrintLinesOfAllOf30WithReasons(benchmark::State& state) {
  const TicketList tickets = bench::allOf30();
  const QStringList marks(qsizetype(tickets.size()), filteredMark(QStringLiteral("各位数和大小:15 保留40~50")));
  const QDateTime when = QDateTime::currentDateTime();
  for (auto _ : state) benchmark::DoNotOptimize(comboPrintLines(tickets, 5, 2024031, when, marks));
}
BENCHMARK(BM_PrintLinesOfAllOf30WithReasons)->Unit(benchmark::kMillisecond);
