#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>

#include <malloc.h>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>
#include <utility>

#include "BenchProfile.h"
#include "CombinationLists.h"
#include "app/AppContext.h"
#include "app/Session.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/PrintList.h"
#include "engine/filter/StoredTable.h"
#include "engine/generation/Combinations.h"
#include "support/TestEnv.h"
#include "support/UiHelpers.h"
#include "support/WriteBeside.h"
#include "ui/filter/ConditionRegister.h"
#include "ui/filter/FilterWindow.h"
#include "ui/widgets/FrmPrint.h"
#include "ui/widgets/QtPrompter.h"

using namespace velmora;
using namespace velmora::filter;

namespace {

// A value of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray prefix = QByteArray(key) + ':';
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

// The process's peak memory over a print: the most it held since the start, and how far that
// went above what it held when the print's memory check was made (the start, or a restart there).
// The peak is reset at the start, the free heap given back first, so that what earlier work left
// does not count.
class PeakMemory {
 public:
  PeakMemory() {
    malloc_trim(0);
    reset();
  }
  // The check is made here: the peak so far stays the print's, and the rise counts from here.
  void restart() {
    earlier_ = std::max(earlier_, statusMb("VmHWM"));
    reset();
  }
  bool measured() const { return reset_; }
  double peakMb() const { return std::max(earlier_, statusMb("VmHWM")); }
  double riseMb() const { return statusMb("VmHWM") - base_; }

 private:
  void reset() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    reset_ = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    base_ = statusMb("VmRSS");
  }
  bool reset_ = false;
  double base_ = 0, earlier_ = 0;
};

// The memory a print took beside its target, and beside the estimate its memory check made: the
// estimate must cover what the print took above what the process held at the check, and not by far.
void reportPrintMemory(benchmark::State& state, const char* what, const PeakMemory& memory, double targetMb,
                       qint64 estimatedBytes) {
  const double peak = memory.peakMb(), rise = memory.riseMb(), estimate = double(estimatedBytes) / (1 << 20);
  state.counters["peak_mb"] = peak;
  state.counters["rise_mb"] = rise;
  if (targetMb > 0) state.counters["target_mb"] = targetMb;
  state.counters["estimate_mb"] = estimate;
  // Told also where a check below fails, which leaves the counters unshown.
  std::fprintf(stderr, "%s: peak %.0f MB, rise %.0f MB, estimate %.0f MB\n", what, peak, rise, estimate);
  if (!memory.measured()) return state.SkipWithError("the peak memory cannot be reset here");
  if (targetMb > 0 && peak > targetMb) state.SkipWithError("the print's peak memory is over its target");
  if (estimate < rise) state.SkipWithError("the memory check reckons less than the print took");
  // One estimate a line and a character serves every list; short lines (groups of six, no reasons)
  // take less a line than it reckons, and the allocator's rise moves by a tenth between runs.
  if (estimate > 1.75 * rise + 32) state.SkipWithError("the memory check reckons far more than the print took");
}

// All C(30,6) = 593,775 groups of six.
TicketList sixOf30() {
  std::vector<int> n(30);
  std::iota(n.begin(), n.end(), 1);
  return listCombinations(n, 30, 6).tickets;
}

// A preview's text as its memory check counted it, its lines and their characters; the check is
// made just before the preview's document is filled, where `memory` restarts its rise.
class PreviewedText {
 public:
  PreviewedText() {
    setPrintStepHookForTests([this](PrintStep step, const QTextDocument& document) {
      if (step == PrintStep::Fill && memory_) std::exchange(memory_, nullptr)->restart();
      if (step != PrintStep::Layout) return;
      lines_ = document.blockCount();
      chars_ = document.characterCount() - lines_;  // without the lines' ends
    });
  }
  ~PreviewedText() { setPrintStepHookForTests({}); }
  // The print about to begin is measured with `memory`.
  void measureWith(PeakMemory& memory) { memory_ = &memory; }
  qint64 estimate() const { return printMemoryNeeded(lines_, chars_, PrintTarget::Preview); }

 private:
  PeakMemory* memory_ = nullptr;
  qsizetype lines_ = 0, chars_ = 0;
};

// 存为PDF文件 of `document` drawn into a PDF file and stored, round after round, with the print's
// peak memory beside the memory check's estimate.
void measurePdf(benchmark::State& state, QTextDocument& document) {
  test::TestEnv env;
  QtPrompter prompter;
  const QString path = QDir(env.root()).filePath(QStringLiteral("Print.pdf"));
  std::optional<PeakMemory> memory;
  for (auto _ : state) {
    memory.emplace();
    const PrintResult written =
        writePdfFile(path, [&](QPagedPaintDevice& device) { return printPages(prompter, document, device); });
    if (written.outcome != PrintResult::Outcome::Printed) state.SkipWithError("no PDF file written");
  }
  reportPrintMemory(state, "PDF", *memory, 0,
                    printMemoryNeeded(document.blockCount(), document.characterCount(), PrintTarget::Pdf));
}

}  // namespace

// 打印预览 of all 142,506 combinations of 30 in the all-rows view, nearly all of them filtered
// and printed with their reasons, at 每一行的注数 5 (as a profile begins) and at 1: from the click to
// the preview shown with its first pages (closed at once). The counter "first_count_ms" is the
// latest of the rounds' times from the click to the counted progress shown; the print's peak
// memory is beside the memory check's estimate.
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
  session.setDayin(int(state.range(0)));
  window.show();
  QCoreApplication::processEvents();
  window.findChild<QLineEdit*>(QStringLiteral("Text2_0"))->setText(QStringLiteral("40"));
  window.findChild<QLineEdit*>(QStringLiteral("Text2_1"))->setText(QStringLiteral("50"));
  emit window.findChild<ConditionRegister*>()->conditionRequested(0);
  window.findChild<QRadioButton*>(QStringLiteral("optZzuhe_1"))->click();
  QCoreApplication::processEvents();
  auto* print = window.findChild<QPushButton*>(QStringLiteral("CmdPrint"));
  qint64 firstCount = 0;
  std::optional<PeakMemory> memory;
  PreviewedText printed;
  for (auto _ : state) {
    printed.measureWith(memory.emplace());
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
  reportPrintMemory(state, "preview", *memory, 0, printed.estimate());
}
BENCHMARK(BM_PrintPreviewOfAllOf30WithReasons)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// 存为PDF文件 of the same list: its printed document drawn into a PDF file and stored, with the
// print's peak memory beside the memory check's estimate.
static void BM_PdfOfAllOf30WithReasons(benchmark::State& state) {
  const TicketList tickets = bench::allOf30();
  const QStringList marks(qsizetype(tickets.size()), filteredMark(QStringLiteral("各位数和大小:15 保留40~50")));
  measurePdf(state, *printDocument(printedDocumentLines(
                        comboPrintLines(tickets, 5, 2024031, QDateTime::currentDateTime(), marks))));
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

// 打印预览 of all 593,775 groups of six of 30 at 每一行的注数 1, a line each, as the six-number
// window prints its listed rows, its table of them held meanwhile: from making the lines to the
// preview shown with its pages (closed at once), with the print's peak memory beside its target
// and the memory check's estimate.
static void BM_SixNumberPreviewOfAllOf30AtOneALine(benchmark::State& state) {
  test::TestEnv env;
  QtPrompter prompter;
  const CombinationTable table = bench::allSixOf30();
  const TicketList tickets = sixOf30();
  const PrintOutput output{[] { return false; }, [](const QString&) { return true; }};
  std::optional<PeakMemory> memory;
  PreviewedText printed;
  for (auto _ : state) {
    printed.measureWith(memory.emplace());
    bool shown = false;
    const auto preview = test::whenShown<QPrintPreviewDialog>([&shown] {
      if (auto* d = test::topLevel<QPrintPreviewDialog>(QStringLiteral("printPreview"))) {
        shown = true;
        d->reject();
      }
    });
    PrintCombos(prompter, nullptr, tickets, 1, 2024031, env.root(), output);
    if (!shown) state.SkipWithError("no preview shown");
  }
  reportPrintMemory(state, "preview", *memory, 570, printed.estimate());
}
BENCHMARK(BM_SixNumberPreviewOfAllOf30AtOneALine)->Unit(benchmark::kMillisecond)->Iterations(1);

// 存为PDF文件 of the same list: its printed document drawn into a PDF file and stored, with the
// print's peak memory beside the memory check's estimate.
static void BM_SixNumberPdfOfAllOf30AtOneALine(benchmark::State& state) {
  measurePdf(state, *printDocument(printedDocumentLines(comboPrintLines(sixOf30(), 1, 2024031, QDateTime::currentDateTime()))));
}
BENCHMARK(BM_SixNumberPdfOfAllOf30AtOneALine)->Unit(benchmark::kMillisecond)->Iterations(1);
