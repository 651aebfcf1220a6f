#include "ui/widgets/FrmPrint.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextOption>
#include <QTextEdit>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "store/Database.h"
#include "store/FileAccess.h"
#include "store/GbkText.h"
#include "store/MemoryLeft.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/OpenUrl.h"
#include "ui/widgets/WindowPlacement.h"
#include "ui/widgets/WorkProgress.h"
#include "app/Prompter.h"
#include "engine/filter/PrintList.h"

namespace velmora {

namespace {

const QString kPdfTitle = QStringLiteral("打印到PDF文件");
const QString kPdfFilter = QStringLiteral("PDF文件(*.pdf)");

// Fixed-width, so that the entries of the printed lines stand in columns. The lists' digits, marks
// and Han characters need no shaping, and a long list lays out about a third faster without it.
QFont listFont(int points) {
  QFont font;
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setStyleStrategy(QFont::PreferNoShaping);
  font.setPointSize(points);
  return font;
}

QPushButton* commandButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}

const QString kPrintTitle = QStringLiteral("打印");

std::function<void(PrintStep, const QTextDocument&)> gStepHook;
qint64 gMemoryLeftForTests = -1;
qint64 gPdfByteLimitForTests = -1;

// Of a print's work, the parts that make its lines (where the print makes them) and fill the
// preview's document; the rest lays it out and draws its pages.
constexpr qsizetype kLinesMade = WorkProgress::kScale / 20;
constexpr qsizetype kFilled = WorkProgress::kScale / 10;

// What printing a document takes in memory beside what the program holds, measured on long lists
// (the window bench's prints) with a fifth or more added: a preview fills its document and keeps a
// picture of each page; a PDF file of a document filled already takes its bytes. Either holds the
// layouts of one page at a time, each page drawn as soon as it is cut.
struct MemoryCost {
  qint64 perLine, perChar;
};
constexpr MemoryCost kPreviewCost{600, 6};
constexpr MemoryCost kPdfCost{80, 1};
// What the rest of the program keeps to go on with meanwhile.
constexpr qint64 kHeadroom = qint64(32) << 20;

qint64 memoryNeeded(qsizetype lines, qsizetype chars, MemoryCost cost) { return lines * cost.perLine + chars * cost.perChar; }

// Why `lines` lines of `chars` characters cannot be printed as `cost` says, when the memory that
// takes is not there; empty when it is (or nothing tells what is left). Said before the work
// starts: the toolkit's text and dialogs do not survive an allocation that fails on the way.
QString memoryShortage(qsizetype lines, qsizetype chars, MemoryCost cost) {
  const qint64 left = gMemoryLeftForTests >= 0 ? gMemoryLeftForTests : memoryLeft();
  const qint64 needed = memoryNeeded(lines, chars, cost) + kHeadroom;
  if (left < 0 || needed <= left) return {};
  const auto mb = [](qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); };
  return QStringLiteral("内存不足：打印这 %1 行约需 %2 MB 内存，现在只有约 %3 MB 可用，所以没有开始。\n"
                        "请关闭一些窗口或其他程序，或者少打印一些号码再试。")
      .arg(lines)
      .arg(mb(needed), mb(left));
}


// One step of printing done: `part` of `whole` of `span`; false once the player has stopped it.
bool printStep(const WorkSpan& span, PrintStep step, const QTextDocument& document, qsizetype part, qsizetype whole) {
  if (gStepHook) gStepHook(step, document);
  return span.reached(part, whole);
}

// Fills the empty `document` with `lines`, one paragraph a line, a part at a time so that a long
// list shows its progress and takes a Cancel on the way (false then). The document has no page
// size yet, so nothing is laid out meanwhile.
bool fillDocument(QTextDocument& document, const QStringList& lines, const WorkSpan* span) {
  document.setUndoRedoEnabled(false);
  QTextCursor cursor(&document);
  constexpr qsizetype kPart = 2000;
  for (qsizetype at = 0; at < lines.size(); at += kPart) {
    if (span && !printStep(*span, PrintStep::Fill, document, at, lines.size())) return false;
    QString part = lines.mid(at, kPart).join(QLatin1Char('\n'));
    if (at > 0) part.prepend(QLatin1Char('\n'));
    cursor.insertText(part);
  }
  return true;
}

// The screen resolution a document's lengths are given in.
qreal screenDpi(Qt::Orientation direction) {
  if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) return 96;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    return qRound(direction == Qt::Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
  return 100;
}

// Asks where to put a PDF file (suggesting "Print.pdf" beside "Print.txt") and writes into it
// what `draw` paints of `printed`; nothing when the player cancels, nor when the memory that takes
// as `cost` says is not there.
void printToPdf(Prompter& prompter, const QString& folder, const QTextDocument& printed, MemoryCost cost,
                const std::function<PrintResult(QPagedPaintDevice&)>& draw) {
  if (const QString shortage = memoryShortage(printed.blockCount(), printed.characterCount(), cost); !shortage.isEmpty()) {
    say(prompter, shortage, kPdfTitle, MsgIcon::Warning);
    return;
  }
  const QString path = askPdfPath(prompter, kPdfTitle, QDir(folder).filePath(QStringLiteral("Print.pdf")));
  if (path.isEmpty()) return;
  const PrintResult written = writePdfFile(path, draw);
  if (written.outcome == PrintResult::Outcome::Failed)
    say(prompter, QStringLiteral("PDF文件 %1 无法写入。\n%2").arg(QDir::toNativeSeparators(path), written.error), kPdfTitle,
        MsgIcon::Warning);
  else if (written.outcome == PrintResult::Outcome::Printed)
    say(prompter, QStringLiteral("已存为PDF文件:%1").arg(QDir::toNativeSeparators(path)), kPdfTitle, MsgIcon::Information);
}

void showPreview(Prompter& prompter, QWidget* parent, QTextDocument& document, const QString& pdfFolder, bool hasPrinter,
                 std::unique_ptr<WorkProgress> work);

void printOut(Prompter& prompter, QWidget* parent, const QStringList& lines, const QString& profileFolder, const PrintOutput& output,
              std::unique_ptr<WorkProgress> work) {
  const bool hasPrinter = output.hasPrinter && output.hasPrinter();
  if (!output.canPreview || output.canPreview()) {
    previewLines(prompter, parent, printedDocumentLines(lines), profileFolder, hasPrinter, std::move(work));
    return;
  }
  // No preview: the text goes to "Print.txt", for the desktop's editor or the text window.
  const QString path = printTextPath(profileFolder);
  QString error;
  const bool written = writeGbkLines(path, lines, &error);
  work->finish();
  if (!written) {
    say(prompter, QStringLiteral("打印文本 %1 无法写入:\n%2").arg(path, error), QStringLiteral("打印错误"), MsgIcon::Warning);
    return;
  }
  const bool opened = output.openFile ? output.openFile(path) : openLocalFile(path);
  if (opened) return;
  FrmPrint window(prompter, path, parent);
  window.setPrinterCheck(output.hasPrinter);
  window.exec();
}

}  // namespace

std::unique_ptr<WorkProgress> startPrintWork(Prompter& prompter) {
  return std::make_unique<WorkProgress>(prompter, QStringLiteral("正在排出打印的页面..."), kPrintTitle,
                                        QStringLiteral("printProgress"));
}

bool printerAvailable() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

QString askPdfPath(Prompter& prompter, const QString& title, const QString& suggestedPath) {
  QString path = prompter.saveFile(title, suggestedPath, kPdfFilter);
  // A name typed without an extension is still a PDF file, and found as one.
  if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
  return path;
}

namespace {

// The bytes of a PDF file drawn in memory. A write that finds no memory for them fails (the
// drawing is told so at its next page) instead of throwing inside the toolkit's drawing.
class PdfBytes : public QBuffer {
 public:
  bool full() const { return full_; }
  // Drops what was drawn: nothing of it will be stored, and its memory is wanted to end the drawing.
  void discard() {
    full_ = true;
    buffer().clear();
    buffer().squeeze();
  }

 protected:
  qint64 writeData(const char* data, qint64 length) override {
    if (full_) return -1;
    try {
      // A test's limit stands for the buffer finding no memory to grow past it.
      if (gPdfByteLimitForTests >= 0 && size() + length > gPdfByteLimitForTests) throw std::bad_alloc();
      return QBuffer::writeData(data, length);
    } catch (const std::bad_alloc&) {
      full_ = true;
      return -1;
    }
  }

 private:
  bool full_ = false;
};

// A PDF writer into PdfBytes that has no next page once the bytes found no memory.
class MemoryPdfWriter : public QPdfWriter {
 public:
  explicit MemoryPdfWriter(PdfBytes& bytes) : QPdfWriter(&bytes), bytes_(bytes) {}
  bool newPage() override { return !bytes_.full() && QPdfWriter::newPage(); }
  void discard() { bytes_.discard(); }

 private:
  PdfBytes& bytes_;
};


// A line of a printed page: `length` characters of `block` from `start`, drawn as the line
// `index` of the layout `laid` (one of the pages' layouts) was laid out; its top on the page.
struct PrintedLine {
  QTextBlock block;
  int start = 0, length = 0;
  const QTextLayout* laid = nullptr;
  int index = 0;
  qreal top = 0;
};

// A document being cut into a device's pages: where its text and its page numbers stand, and the
// lines of the page being cut.
struct PageLayout {
  QPointF textAt;  // of the top left of the text on the page
  qreal width = 0, height = 0;  // of the text on a page
  QFont font;
  QTextOption option;
  std::vector<PrintedLine> lines;
  // What the lines were cut from, kept to draw them: a text laid out again for the drawing could
  // break its lines elsewhere (it does where a line holds tabs), and would take as long again.
  // Each page is drawn as soon as it is cut, and only the last layout, which the next page may go
  // on with, outlives it: a long print holds one page's layouts at a time.
  std::vector<std::unique_ptr<QTextLayout>> laidOut;
  QPointF numberAt;
};

// Whether an entry of a printed line (or the line itself) begins at `at` of `text`.
bool entryBeginsAt(const QString& text, int at) {
  return at == 0 || (text[at - 1].isSpace() && beginsEntry(QStringView(text).mid(at)));
}

// The lines a block's text wraps to at a page's width, as a document's layout breaks them, laid
// out a stretch of text at a time into the pages' layouts: a page that moves an entry to the next
// lays out again from where the entry begins, never the whole printed line, which may be longer
// than many pages.
class LineBreaker {
 public:
  LineBreaker(const QString& text, PageLayout& pages, QPaintDevice& device) : text_(text), pages_(pages), device_(device) {
    restartAt(0);
  }
  // The next line from `position`, which begins an entry or a line.
  void restartAt(int position) { lay(position, kStretch); }
  // The next line: where it begins in the text, how long it is, where it was laid out, and how
  // tall it is; false at the end.
  bool next(PrintedLine& line, qreal& height) {
    if (next_ >= layout_->lineCount()) return false;
    // The stretch's last line ends where its text was cut, not where the line would: it is laid
    // out again at the head of the next stretch.
    if (next_ == layout_->lineCount() - 1 && end_ < text_.size()) {
      const int from = at_ + layout_->lineAt(next_).textStart();
      lay(from, next_ == 0 ? 2 * (end_ - at_) : kStretch);
      return next(line, height);
    }
    const QTextLine laid = layout_->lineAt(next_);
    line.start = at_ + laid.textStart();
    line.length = laid.textLength();
    line.laid = layout_;
    line.index = next_++;
    height = laid.height();
    taken_ = true;
    return true;
  }
  // Ends `line` of this text before `end`, which lies inside it: its part is laid out on its own.
  void endBefore(PrintedLine& line, int end) {
    QTextLayout& part = keep(line.start, end);
    part.beginLayout();
    layLine(part.createLine());
    part.endLayout();
    line.length = end - line.start;
    line.laid = &part;
    line.index = 0;
    // The part, not the stretch, is now the last layout kept: the stretch is never dropped for another.
    layout_ = nullptr;
  }

 private:
  static constexpr int kStretch = 4096;
  // A layout of the text from `from` to `to`, kept with the pages.
  QTextLayout& keep(int from, int to) {
    auto layout = std::make_unique<QTextLayout>(text_.mid(from, to - from), pages_.font, &device_);
    layout->setTextOption(pages_.option);
    return *pages_.laidOut.emplace_back(std::move(layout));
  }
  void layLine(QTextLine line) const {
    line.setLeadingIncluded(true);
    line.setLineWidth(pages_.width);
  }
  // Lays out the text from `from`, `least` characters or more, up to where a blank ends: a line
  // may end there whatever follows.
  void lay(int from, int least) {
    int end = from + least;
    while (end < text_.size() && !(text_[end - 1].isSpace() && !text_[end].isSpace())) ++end;
    at_ = from;
    end_ = std::min<int>(end, text_.size());
    next_ = 0;
    // A stretch none of whose lines were taken is laid out anew in its place.
    if (layout_ && !taken_) pages_.laidOut.pop_back();
    layout_ = &keep(at_, end_);
    taken_ = false;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) layLine(line);
    layout_->endLayout();
  }

  const QString& text_;
  PageLayout& pages_;
  QPaintDevice& device_;
  QTextLayout* layout_ = nullptr;
  bool taken_ = false;
  int at_ = 0, end_ = 0, next_ = 0;
};

// How far down the page the line after one of `height` begins, as a document's layout spaces them.
qreal lineAdvance(qreal height) { return std::ceil(height); }

// Cuts the lines of `document` into pages, a part of its text at a time under `span` (false when
// the player stopped it), as long as a printed line may be. A page takes whole lines, as many as
// it holds. Where the line that no longer fits goes on with an entry of a printed line begun on
// the page, that entry begins the next page instead, its line on this page ending before it: an
// entry, its numbers and its reason, stand on one page, unless it takes more than a page, where it
// begins a page and runs on. Each page, its lines in `pages`, goes to `pageCut` as soon as it is
// cut, with how many characters of the document come before the next; false from it stops the
// cutting (false then too). Only what the next page goes on with is kept after it.
bool cutPages(const WorkSpan& span, const QTextDocument& document, QPaintDevice& device, PageLayout& pages,
              const std::function<bool(qsizetype)>& pageCut) {
  std::vector<PrintedLine>& lines = pages.lines;
  qreal y = 0;
  const auto pageDone = [&](qsizetype reached) {
    const bool goOn = pageCut(reached);
    lines.clear();
    if (pages.laidOut.size() > 1) pages.laidOut.erase(pages.laidOut.begin(), pages.laidOut.end() - 1);
    y = 0;
    return goOn;
  };
  const qsizetype chars = document.characterCount();
  constexpr qsizetype kStep = 100000;
  qsizetype laid = 0, stepAt = kStep;  // characters of the blocks before this one
  for (QTextBlock block = document.begin(); block.isValid(); laid += block.length(), block = block.next()) {
    const QString text = block.text();
    LineBreaker breaker(text, pages, device);
    int entry = 0, searched = 1;  // where the entry the next line goes on with begins; searched before `searched`
    PrintedLine line{block};
    qreal height = 0;
    while (breaker.next(line, height)) {
      const int start = line.start;
      if (laid + start >= stepAt) {
        if (!printStep(span, PrintStep::Layout, document, laid + start, chars)) return false;
        stepAt = laid + start + kStep;
      }
      for (; searched <= start; ++searched)
        if (entryBeginsAt(text, searched)) entry = searched;
      if (y + height > pages.height && !lines.empty()) {
        // The lines of this block on this page, back to the one where the entry begins.
        size_t k = lines.size();
        while (k > 0 && lines[k - 1].block == block && lines[k - 1].start > entry) --k;
        const bool begunHere = entry < start && k > 0 && lines[k - 1].block == block;
        if (begunHere && !(k == 1 && lines[0].start == entry)) {
          PrintedLine& begins = lines[k - 1];
          if (begins.start == entry) {
            lines.resize(k - 1);
          } else {
            breaker.endBefore(begins, entry);
            lines.resize(k);
          }
          if (!pageDone(laid + entry)) return false;
          breaker.restartAt(entry);
          searched = entry + 1;
          continue;
        }
        if (!pageDone(laid + start)) return false;
      }
      line.top = y;
      lines.push_back(line);
      y += lineAdvance(height);
    }
  }
  return pageDone(chars);
}

void drawPage(int page, QPainter& painter, QPaintDevice& device, const PageLayout& pages) {
  painter.save();
  // Black on paper, whatever colour the desktop gives its text.
  painter.setPen(Qt::black);
  // Only this page's lines are drawn: each line of the text is on one page, for the eye as for
  // what reads the page's text.
  for (const PrintedLine& printed : pages.lines) {
    const QTextLine line = printed.laid->lineAt(printed.index);
    line.draw(&painter, pages.textAt + QPointF(0, printed.top - line.y()));
  }
  // The page's own number only: a page is drawn before the pages after it are cut.
  painter.setFont(QFont(pages.font, &device));
  const QString number = QString::number(page);
  painter.drawText(qRound(pages.numberAt.x() - painter.fontMetrics().horizontalAdvance(number)), qRound(pages.numberAt.y()),
                   number);
  painter.restore();
}

// Where the text and the page numbers of `document` stand on the pages of `device` (see
// printPages). The document's own layout is left alone: it would lay the text out again for the
// device, from its timer, in pieces each longer than the last.
PageLayout pagesOf(const QTextDocument& document, QPagedPaintDevice& device) {
  // 2 cm around the text, given in screen units as a document's are, and scaled to the device.
  const qreal dpiX = screenDpi(Qt::Horizontal), dpiY = screenDpi(Qt::Vertical);
  const int marginX = int(2 / 2.54 * dpiX), marginY = int(2 / 2.54 * dpiY);
  const qreal scaleX = device.logicalDpiX() / dpiX, scaleY = device.logicalDpiY() / dpiY;
  PageLayout pages;
  pages.textAt = QPointF(marginX * scaleX, marginY * scaleY);
  pages.width = device.width() - 2 * pages.textAt.x();
  pages.height = device.height() - 2 * pages.textAt.y();
  pages.font = document.defaultFont();
  pages.option = document.defaultTextOption();
  pages.numberAt = QPointF(device.width() - pages.textAt.x(), device.height() - pages.textAt.y() +
                                                                 QFontMetrics(pages.font, &device).ascent() +
                                                                 5 * device.logicalDpiY() / 72.0);
  return pages;
}

// As printPages, as the stretch `span` of work under way.
PrintResult drawPages(const WorkSpan& span, QTextDocument& document, QPagedPaintDevice& device) {
  using Outcome = PrintResult::Outcome;
  // A page without margins of its own gets narrow ones, so that nothing is cut at the paper's edge.
  if (device.pageLayout().margins(QPageLayout::Millimeter).isNull())
    device.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
  auto painter = std::make_unique<QPainter>();
  PrintResult result;
  int drawn = 0;
  try {
    if (!printStep(span, PrintStep::Layout, document, 0, 1)) return {Outcome::Cancelled, {}};
    PageLayout pages = pagesOf(document, device);
    const QPageRanges ranges = device.pageRanges();
    const qsizetype chars = document.characterCount();
    int page = 0;
    // What ended the pages before the document's end: the player, a failure, or the range's last page.
    std::optional<PrintResult> ended;
    const auto pageCut = [&](qsizetype reached) {
      ++page;
      const bool last = !ranges.isEmpty() && page >= ranges.lastPage();
      if (last) ended = PrintResult{};
      if (!ranges.isEmpty() && !ranges.contains(page)) return !last;
      // The painter begins at the first page drawn: on a printer, a Cancel before it starts no job.
      if (drawn == 0 ? !painter->begin(&device) : !device.newPage()) {
        ended = PrintResult{Outcome::Failed, drawn == 0 ? cannotPaintOn(device) : QStringLiteral("打印作业未能完成。")};
        return false;
      }
      drawPage(page, *painter, device, pages);
      ++drawn;
      if (!printStep(span, PrintStep::Page, document, reached, chars)) {
        ended = PrintResult{Outcome::Cancelled, {}};
        return false;
      }
      return !last;
    };
    if (!cutPages(span, document, device, pages, pageCut)) result = ended.value_or(PrintResult{Outcome::Cancelled, {}});
    // A range of no page of the document begins and ends an empty job, as it did.
    if (result.outcome == Outcome::Printed && !painter->isActive() && !painter->begin(&device))
      result = {Outcome::Failed, cannotPaintOn(device)};
    if (result.outcome == Outcome::Printed) {
      if (gStepHook) gStepHook(PrintStep::End, document);
      if (!painter->end()) result = {Outcome::Failed, QStringLiteral("打印作业未能完成。")};
    }
  } catch (const std::bad_alloc& e) {
    // A list too long for the memory left: told as such, and the program goes on. The painter is
    // ended below, not while the failure unwinds.
    qWarning("out of memory while printing: %s", e.what());
    result = {Outcome::Failed, outOfMemoryMessage()};
    // A PDF file in memory will not be stored: its bytes make room to end the drawing.
    if (auto* memory = dynamic_cast<MemoryPdfWriter*>(&device)) memory->discard();
  }
  if (painter->isActive()) {
    try {
      painter->end();
    } catch (const std::bad_alloc& e) {
      // Still no memory to end the page: the painter is let go unended, since its destructor would
      // try again and could only end the program.
      qWarning("out of memory while ending a print: %s", e.what());
      (void)painter.release();
    }
  }
  result.pages = drawn;
  return result;
}

}  // namespace

PrintResult printPages(Prompter& prompter, QTextDocument& document, QPagedPaintDevice& device) {
  const std::unique_ptr<WorkProgress> work = startPrintWork(prompter);
  return drawPages(WorkSpan{*work}, document, device);
}

QString cannotPaintOn(QPagedPaintDevice& device) {
  if (auto* printer = dynamic_cast<QPrinter*>(&device); printer && printer->outputFormat() == QPrinter::NativeFormat)
    return QStringLiteral("打印机“%1”无法开始打印。").arg(printer->printerName());
  return QStringLiteral("无法开始绘制打印的页面。");
}


PrintResult writePdfFile(const QString& path, const std::function<PrintResult(QPagedPaintDevice&)>& draw) {
  PdfBytes bytes;
  bytes.open(QIODevice::WriteOnly);
  PrintResult drawn;
  try {
    // The page the print commands lay out: the system's PDF printer's.
    QPrinter model(QPrinter::HighResolution);
    model.setOutputFormat(QPrinter::PdfFormat);
    MemoryPdfWriter writer(bytes);
    writer.setResolution(model.resolution());
    writer.setPageLayout(model.pageLayout());
    writer.setCreator(model.creator());
    drawn = draw(writer);
  } catch (const std::bad_alloc& e) {
    qWarning("out of memory while drawing a PDF file: %s", e.what());
    drawn = {PrintResult::Outcome::Failed, outOfMemoryMessage()};
  }
  // Pages that did not all fit in memory are no file to store.
  if (bytes.full() && drawn.outcome != PrintResult::Outcome::Cancelled)
    drawn = {PrintResult::Outcome::Failed, outOfMemoryMessage(), drawn.pages};
  if (drawn.outcome != PrintResult::Outcome::Printed) return drawn;
  if (bytes.data().isEmpty()) return {PrintResult::Outcome::Failed, QStringLiteral("没有画出任何页面。")};
  QString error;
  if (!replaceFileContents(path, bytes.data(), &error)) return {PrintResult::Outcome::Failed, error};
  return drawn;
}

qint64 printMemoryNeeded(qsizetype lines, qsizetype chars, PrintTarget target) {
  return memoryNeeded(lines, chars, target == PrintTarget::Preview ? kPreviewCost : kPdfCost);
}

void setPrintStepHookForTests(std::function<void(PrintStep, const QTextDocument&)> hook) { gStepHook = std::move(hook); }

void setPrintMemoryLeftForTests(qint64 bytes) { gMemoryLeftForTests = bytes; }

void setPdfByteLimitForTests(qint64 bytes) { gPdfByteLimitForTests = bytes; }

void previewLines(Prompter& prompter, QWidget* parent, const QStringList& lines, const QString& pdfFolder, bool hasPrinter,
                  std::unique_ptr<WorkProgress> work) {
  if (!work) work = startPrintWork(prompter);
  qsizetype chars = 0;
  for (const QString& line : lines) chars += line.size();
  if (const QString shortage = memoryShortage(lines.size(), chars, kPreviewCost); !shortage.isEmpty()) {
    work->finish();
    say(prompter, shortage, kPrintTitle, MsgIcon::Warning);
    return;
  }
  QTextDocument document;
  document.setDefaultFont(listFont(6));
  const WorkSpan filling{*work, kLinesMade, kFilled};
  if (!fillDocument(document, lines, &filling)) return;
  showPreview(prompter, parent, document, pdfFolder, hasPrinter, std::move(work));
}

namespace {

// Shows `dialog` and, once the player confirms it, prints the document `printed` makes then onto
// its printer (see printPages). A print cancelled or failed on the way is told, with how many pages
// the printer got: a job once begun takes the pages drawn, and the toolkit cannot withdraw them.
// True when every page was printed.
bool printThroughDialog(Prompter& prompter, QPrintDialog& dialog, const std::function<QTextDocument&()>& printed) {
  dialog.setObjectName(QStringLiteral("printDialog"));
  {
    const AnswerPointer answering;
    if (dialog.exec() != QDialog::Accepted) return false;
  }
  QPrinter& printer = *dialog.printer();
  const PrintResult result = printPages(prompter, printed(), printer);
  if (result.outcome == PrintResult::Outcome::Printed) return true;
  QString sent;
  if (result.pages > 0 && printer.outputFileName().isEmpty())
    sent = QStringLiteral("已有 %1 页送往打印机“%2”。").arg(result.pages).arg(printer.printerName());
  else if (result.pages > 0)
    sent = QStringLiteral("已有 %1 页写入文件 %2。").arg(result.pages).arg(QDir::toNativeSeparators(printer.outputFileName()));
  if (result.outcome == PrintResult::Outcome::Failed)
    say(prompter, QStringLiteral("打印没有完成:\n%1").arg(result.error) + (sent.isEmpty() ? QString() : "\n" + sent),
        QStringLiteral("打印错误"), MsgIcon::Warning);
  else if (!sent.isEmpty())
    say(prompter, QStringLiteral("打印已取消。取消之前%1").arg(sent), kPrintTitle, MsgIcon::Information);
  return false;
}

// The preview of the printed text. It needs no printer: without one its print command writes a
// PDF file, and a command of its own does that in any case. Its first pages are drawn as the
// rest of `work`, which ends with them.
void showPreview(Prompter& prompter, QWidget* parent, QTextDocument& document, const QString& pdfFolder, bool hasPrinter,
                 std::unique_ptr<WorkProgress> work) {
  QPrinter printer(QPrinter::HighResolution);
  // Without a printer the pages are laid out as a PDF file's; what the preview prints goes into
  // one through printToPdf, never under a name the toolkit writes to itself.
  if (!hasPrinter) printer.setOutputFormat(QPrinter::PdfFormat);
  QPrintPreviewDialog preview(&printer, parent);
  preview.setObjectName(QStringLiteral("printPreview"));
  preview.setWindowTitle(QStringLiteral("打印预览"));
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* p) {
    // The first pages go on with the work that filled the document; a later drawing (another
    // page setup) is work of its own.
    const bool first = work != nullptr;
    std::unique_ptr<WorkProgress> own = first ? std::move(work) : startPrintWork(prompter);
    const PrintResult drawn = drawPages(WorkSpan{*own, first ? kFilled : 0, WorkProgress::kScale}, document, *p);
    own->finish();
    // A preview the player stopped is not shown half made.
    if (drawn.outcome == PrintResult::Outcome::Cancelled)
      QMetaObject::invokeMethod(&preview, &QDialog::reject, Qt::QueuedConnection);
    else if (drawn.outcome == PrintResult::Outcome::Failed)
      say(prompter, QStringLiteral("打印预览没有完成:\n%1").arg(drawn.error), QStringLiteral("打印错误"), MsgIcon::Warning);
  });
  const auto savePdf = [&prompter, &document, pdfFolder] {
    printToPdf(prompter, pdfFolder, document, kPdfCost,
               [&](QPagedPaintDevice& device) { return printPages(prompter, document, device); });
  };
  if (auto* tools = preview.findChild<QToolBar*>(); tools && !tools->actions().isEmpty()) {
    // The toolbar ends with its print command. It and "存为PDF文件" lead the toolbar, so that on a
    // narrow screen the zoom and page commands go behind its overflow button rather than these.
    QAction* print = tools->actions().constLast();
    print->setObjectName(QStringLiteral("printNow"));
    // The print command is the program's own: with a printer, the print dialog and then the pages
    // with their progress; without one, a PDF file as 存为PDF文件 writes. The preview closes once
    // the pages are printed, and stays for another try when they are not.
    QObject::disconnect(print, &QAction::triggered, nullptr, nullptr);
    if (hasPrinter) {
      QObject::connect(print, &QAction::triggered, &preview, [&prompter, &document, &preview, &printer] {
        QPrintDialog dialog(&printer, &preview);
        if (printThroughDialog(prompter, dialog, [&document]() -> QTextDocument& { return document; })) preview.accept();
      });
    } else {
      QObject::connect(print, &QAction::triggered, &preview, savePdf);
    }
    QAction* first = tools->actions().constFirst();
    tools->insertAction(first, print);
    auto* pdf = new QAction(QStringLiteral("存为PDF文件"), tools);
    pdf->setObjectName(QStringLiteral("savePdf"));
    pdf->setToolTip(QStringLiteral("把打印内容存为PDF文件"));
    tools->insertAction(first, pdf);
    tools->insertSeparator(first);
    QObject::connect(pdf, &QAction::triggered, &preview, savePdf);
  }
  // As large as the work area, the page as wide as the window: its small print can be read.
  resizeWithinWorkArea(&preview, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  if (auto* pages = preview.findChild<QPrintPreviewWidget*>()) pages->fitToWidth();
  preview.exec();
}

}  // namespace

bool previewAvailable() {
  // Without a printer the preview lays the pages out for a PDF file; only a printer that cannot
  // be set up at all leaves nothing to preview on.
  QPrinter printer(QPrinter::HighResolution);
  if (!printerAvailable()) printer.setOutputFormat(QPrinter::PdfFormat);
  return printer.isValid();
}

FrmPrint::FrmPrint(Prompter& prompter, const QString& textPath, QWidget* parent)
    : QDialog(parent), prompter_(prompter), folder_(QFileInfo(textPath).absolutePath()),
      opening_(std::make_unique<BusyCursor>()) {
  setObjectName(QStringLiteral("frmPrint"));
  setWindowTitle(QStringLiteral("打印预览（可以用鼠标反键复制并粘贴到Word等文字处理软件中排版）"));
  resize(792, 573);

  box_ = new QTextEdit(this);
  box_->setObjectName(QStringLiteral("RichTextBox1"));
  box_->setAccessibleName(QStringLiteral("打印内容"));
  box_->setAcceptRichText(false);
  box_->setLineWrapMode(QTextEdit::NoWrap);
  box_->setFont(listFont(9));
  // A file that cannot be read leaves the box empty; the window opens all the same.
  if (const auto lines = readGbkLines(textPath)) box_->setPlainText(lines->join('\n'));

  auto* font = commandButton("Command3", QStringLiteral("字体(&F)"), this);
  auto* print = commandButton("Command1", QStringLiteral("打印(&P)"), this);
  auto* back = commandButton("Command2", QStringLiteral("返回(&R)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {font, print, back}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box_, 1);
  layout->addLayout(buttons);
  setTabOrder(box_, print);
  setTabOrder(print, back);
  setTabOrder(back, font);

  popup_ = new QMenu(QStringLiteral("操作"), this);
  popup_->setObjectName(QStringLiteral("mnuContl"));
  QAction* copy = popup_->addAction(QStringLiteral("复制(&C)"));
  copy->setObjectName(QStringLiteral("mnuCopy"));
  box_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(box_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->exec(box_->viewport()->mapToGlobal(at)); });

  connect(copy, &QAction::triggered, this, &FrmPrint::copyAll);
  connect(font, &QPushButton::clicked, this, &FrmPrint::chooseFont);
  connect(print, &QPushButton::clicked, this, &FrmPrint::printText);
  connect(back, &QPushButton::clicked, this, &QDialog::reject);
  // A long text takes a while to be shown: the window answers once its first page of text is
  // painted and the events queued meanwhile are taken.
  box_->viewport()->installEventFilter(this);
}

FrmPrint::~FrmPrint() = default;

bool FrmPrint::eventFilter(QObject* watched, QEvent* event) {
  if (opening_ && event->type() == QEvent::Paint && watched == box_->viewport())
    QMetaObject::invokeMethod(this, [this] { opening_.reset(); }, Qt::QueuedConnection);
  return QDialog::eventFilter(watched, event);
}

void FrmPrint::chooseFont() {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, box_->font(), this, QStringLiteral("字体"));
  if (!ok) return;
  // A long text is laid out anew in the font: the window answers again once it has painted it.
  if (!opening_) opening_ = std::make_unique<BusyCursor>();
  box_->setFont(chosen);
}

std::unique_ptr<QTextDocument> FrmPrint::printedText(bool selectionOnly) const {
  const QTextCursor cursor = box_->textCursor();
  auto printed = std::make_unique<QTextDocument>();
  printed->setDefaultFont(box_->document()->defaultFont());
  // Wrapped at the page's width as a printed list is: the box shows its lines whole, unwrapped,
  // and a line beyond the paper's edge would be lost. So would a word wider than the page, which
  // is broken where the page ends.
  QTextOption wrapped = box_->document()->defaultTextOption();
  wrapped.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  printed->setDefaultTextOption(wrapped);
  // The text alone: a copy of the box's document, formats and all, takes several times as long.
  printed->setPlainText(selectionOnly && cursor.hasSelection() ? cursor.selection().toPlainText() : box_->toPlainText());
  return printed;
}

void FrmPrint::printText() {
  // Busy from the click: the printers are looked up and the print dialog made before it shows.
  const BusyCursor busy;
  const bool selection = box_->textCursor().hasSelection();
  if (!hasPrinter_ || !hasPrinter_()) {
    // No printer: the text (or its selected part) goes into a PDF file.
    printToPdf(prompter_, folder_, *box_->document(), kPreviewCost,
               [this, selection](QPagedPaintDevice& device) { return printPages(prompter_, *printedText(selection), device); });
    return;
  }
  QPrinter system(QPrinter::HighResolution);
  QPrinter& printer = printerForTests_ ? *printerForTests_ : system;
  printer.setPrintRange(selection ? QPrinter::Selection : QPrinter::AllPages);
  QPrintDialog dialog(&printer, this);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
  // Its selected part only when the dialog's range is the selection.
  std::unique_ptr<QTextDocument> printed;
  printThroughDialog(prompter_, dialog, [&]() -> QTextDocument& {
    printed = printedText(printer.printRange() == QPrinter::Selection);
    return *printed;
  });
}

void FrmPrint::copyAll() { QGuiApplication::clipboard()->setText(box_->toPlainText()); }

std::unique_ptr<QTextDocument> printDocument(const QStringList& lines) {
  auto document = std::make_unique<QTextDocument>();
  document->setDefaultFont(listFont(6));
  fillDocument(*document, lines, nullptr);
  return document;
}

namespace {

// Prints the lines `make` makes, a part at a time as the first part of the print's work (`work`
// when the caller started it).
void printMadeLines(Prompter& prompter, QWidget* parent, const std::function<QStringList(const PrintLinesPart&)>& make,
                    const QString& profileFolder, const PrintOutput& output, std::unique_ptr<WorkProgress> work = {}) {
  if (!work) work = startPrintWork(prompter);
  const WorkSpan making{*work, 0, kLinesMade};
  const QStringList lines = make([&making](qsizetype made, qsizetype entries) { return making.reached(made, entries); });
  // No lines: the player stopped the work.
  if (lines.isEmpty()) return;
  printOut(prompter, parent, lines, profileFolder, output, std::move(work));
}

}  // namespace

void PrintCombos(Prompter& prompter, QWidget* parent, const TicketList& rows, int perLine, qint64 issue, const QString& profileFolder,
                 const PrintOutput& output, const QStringList& marks, std::unique_ptr<WorkProgress> work) {
  printMadeLines(
      prompter, parent,
      [&](const PrintLinesPart& part) {
        return comboPrintLines(rows, perLine, issue, QDateTime::currentDateTime(), marks, part);
      },
      profileFolder, output, std::move(work));
}

void PrintRoteLines(Prompter& prompter, QWidget* parent, const QStringList& roteLines, int lineCount, int perLine, qint64 issue,
                    const QString& profileFolder, const PrintOutput& output) {
  printMadeLines(
      prompter, parent,
      [&](const PrintLinesPart& part) {
        return rotePrintLines(roteLines, lineCount, perLine, issue, QDateTime::currentDateTime(), part);
      },
      profileFolder, output);
}

}  // namespace velmora
