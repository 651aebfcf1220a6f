#include "ui/widgets/FrmPrint.h"

#include <algorithm>
#include <atomic>

#include <QAbstractTextDocumentLayout>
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
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextEdit>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "store/Database.h"
#include "store/FileAccess.h"
#include "store/GbkText.h"
#include "ui/widgets/OpenUrl.h"
#include "ui/widgets/WindowPlacement.h"
#include "ui/widgets/WorkProgress.h"
#include "app/Prompter.h"
#include "engine/filter/PrintList.h"

namespace velmora {

namespace {

const QString kPdfTitle = QStringLiteral("打印到PDF文件");
const QString kPdfFilter = QStringLiteral("PDF文件(*.pdf)");

// Fixed-width, so that the entries of the printed lines stand in columns.
QFont listFont(int points) {
  QFont font;
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("monospace")});
  font.setStyleHint(QFont::TypeWriter);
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

// Of a preview's work, the part that fills its document; the rest lays it out and draws its pages.
constexpr qsizetype kFilled = WorkProgress::kScale / 5;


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

void drawPage(int page, QPainter& painter, QTextDocument& document, const QRectF& body, const QPointF& numberAt) {
  painter.save();
  painter.translate(body.left(), body.top() - (page - 1) * body.height());
  const QRectF view(0, (page - 1) * body.height(), body.width(), body.height());
  painter.setClipRect(view);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = view;
  // Black on paper, whatever colour the desktop gives its text.
  context.palette.setColor(QPalette::Text, Qt::black);
  document.documentLayout()->draw(&painter, context);
  painter.setClipping(false);
  painter.setFont(document.defaultFont());
  const QString number = QString::number(page);
  painter.drawText(qRound(numberAt.x() - painter.fontMetrics().horizontalAdvance(number)), qRound(numberAt.y() + view.top()),
                   number);
  painter.restore();
}

// Asks where to put a PDF file (suggesting "Print.pdf" beside "Print.txt") and writes into it
// what `draw` paints; nothing when the player cancels.
void printToPdf(Prompter& prompter, const QString& folder, const std::function<PrintResult(QPagedPaintDevice&)>& draw) {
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


// Lays the document out on the device `painter` paints and draws its pages there (see printPages).
PrintResult layOutAndDraw(const WorkSpan& span, QPainter& painter, QTextDocument& document, QPagedPaintDevice& device) {
  using Outcome = PrintResult::Outcome;
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  layout->setPaintDevice(painter.device());
  // 2 cm around the text, given in screen units and scaled to the device by the layout.
  const qreal dpiX = screenDpi(Qt::Horizontal), dpiY = screenDpi(Qt::Vertical);
  const int marginX = int(2 / 2.54 * dpiX), marginY = int(2 / 2.54 * dpiY);
  QTextFrameFormat frame = document.rootFrame()->frameFormat();
  frame.setLeftMargin(marginX);
  frame.setRightMargin(marginX);
  frame.setTopMargin(marginY);
  frame.setBottomMargin(marginY);
  // A document with a page size lays itself out whole, at once, when its frame changes; without
  // one, nothing is laid out until the page size below, from which it goes a part at a time.
  document.setPageSize(QSizeF());
  document.rootFrame()->setFrameFormat(frame);
  if (!printStep(span, PrintStep::Layout, document, 0, 1)) return {Outcome::Cancelled, {}};
  const QRectF body(0, 0, device.width(), device.height());
  const qreal scaleX = device.logicalDpiX() / dpiX, scaleY = device.logicalDpiY() / dpiY;
  const QPointF numberAt(body.width() - marginX * scaleX,
                         body.height() - marginY * scaleY + QFontMetrics(document.defaultFont(), painter.device()).ascent() +
                             5 * device.logicalDpiY() / 72.0);
  document.setPageSize(body.size());

  // The layout of a long list takes about as long as its drawing: it goes a block of lines at a
  // time, so that its progress shows and a Cancel is taken on the way.
  const int blocks = std::max(1, document.blockCount());
  constexpr int kBlockStep = 500;
  const WorkSpan laying{span.work, span.from, (span.from + span.to) / 2};
  const WorkSpan drawing{span.work, laying.to, span.to};
  int laid = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (++laid % kBlockStep) continue;
    layout->blockBoundingRect(block);
    if (!printStep(laying, PrintStep::Layout, document, laid, blocks)) return {Outcome::Cancelled, {}};
  }
  const int pages = document.pageCount();
  int from = 1, to = pages;
  const QPageRanges ranges = device.pageRanges();
  if (!ranges.isEmpty()) {
    from = std::max(1, ranges.firstPage());
    to = std::min(pages, ranges.lastPage());
  }
  bool first = true;
  for (int page = from; page <= to; ++page) {
    if (!ranges.isEmpty() && !ranges.contains(page)) continue;
    if (!first && !device.newPage()) return {Outcome::Failed, QStringLiteral("打印作业未能完成。")};
    first = false;
    drawPage(page, painter, document, body, numberAt);
    if (!printStep(drawing, PrintStep::Page, document, page - from + 1, to - from + 1)) return {Outcome::Cancelled, {}};
  }
  return {};
}

// As printPages, as the stretch `span` of work under way.
PrintResult drawPages(const WorkSpan& span, QTextDocument& document, QPagedPaintDevice& device) {
  using Outcome = PrintResult::Outcome;
  // A page without margins of its own gets narrow ones, so that nothing is cut at the paper's edge.
  if (device.pageLayout().margins(QPageLayout::Millimeter).isNull())
    device.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(&device)) return {Outcome::Failed, cannotPaintOn(device)};
  // The device goes with this run: a later layout (the screen's, another device's) must not reach it.
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  const auto detach = qScopeGuard([layout] { layout->setPaintDevice(nullptr); });
  PrintResult result;
  try {
    result = layOutAndDraw(span, *painter, document, device);
  } catch (const std::exception& e) {
    // A list too long for the memory left: told as such, and the program goes on. The painter is
    // ended here, not while the failure unwinds.
    if (!isOutOfMemory(e)) throw;
    qWarning("out of memory while printing: %s", e.what());
    result = {Outcome::Failed, outOfMemoryMessage()};
    // A PDF file in memory will not be stored: its bytes make room to end the drawing.
    if (auto* memory = dynamic_cast<MemoryPdfWriter*>(&device)) memory->discard();
  }
  if (result.outcome == Outcome::Printed) {
    if (!painter->end()) return {Outcome::Failed, QStringLiteral("打印作业未能完成。")};
    return result;
  }
  try {
    painter->end();
  } catch (const std::exception& e) {
    if (!isOutOfMemory(e)) throw;
    // Still no memory to end the page: the painter is let go unended, since its destructor would
    // try again and could only end the program.
    qWarning("out of memory while ending a print: %s", e.what());
    (void)painter.release();
  }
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
  } catch (const std::exception& e) {
    if (!isOutOfMemory(e)) throw;
    qWarning("out of memory while drawing a PDF file: %s", e.what());
    drawn = {PrintResult::Outcome::Failed, outOfMemoryMessage()};
  }
  // Pages that did not all fit in memory are no file to store.
  if (bytes.full() && drawn.outcome != PrintResult::Outcome::Cancelled)
    drawn = {PrintResult::Outcome::Failed, outOfMemoryMessage()};
  if (drawn.outcome != PrintResult::Outcome::Printed) return drawn;
  if (bytes.data().isEmpty()) return {PrintResult::Outcome::Failed, QStringLiteral("没有画出任何页面。")};
  QString error;
  if (!replaceFileContents(path, bytes.data(), &error)) return {PrintResult::Outcome::Failed, error};
  return drawn;
}

void setPrintStepHookForTests(std::function<void(PrintStep, const QTextDocument&)> hook) { gStepHook = std::move(hook); }

void previewLines(Prompter& prompter, QWidget* parent, const QStringList& lines, const QString& pdfFolder, bool hasPrinter,
                  std::unique_ptr<WorkProgress> work) {
  if (!work) work = startPrintWork(prompter);
  QTextDocument document;
  document.setDefaultFont(listFont(6));
  const WorkSpan filling{*work, 0, kFilled};
  if (!fillDocument(document, lines, &filling)) return;
  showPreview(prompter, parent, document, pdfFolder, hasPrinter, std::move(work));
}

namespace {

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
    printToPdf(prompter, pdfFolder, [&](QPagedPaintDevice& device) { return printPages(prompter, document, device); });
  };
  if (auto* tools = preview.findChild<QToolBar*>(); tools && !tools->actions().isEmpty()) {
    // The toolbar ends with its print command. It and "存为PDF文件" lead the toolbar, so that on a
    // narrow screen the zoom and page commands go behind its overflow button rather than these.
    QAction* print = tools->actions().constLast();
    print->setObjectName(QStringLiteral("printNow"));
    // The print command is the program's own: with a printer, the print dialog and then the pages
    // with their progress (a cancelled job is withdrawn); without one, a PDF file as 存为PDF文件 writes.
    QObject::disconnect(print, &QAction::triggered, nullptr, nullptr);
    if (hasPrinter) {
      QObject::connect(print, &QAction::triggered, &preview, [&prompter, &document, &preview, &printer] {
        QPrintDialog dialog(&printer, &preview);
        dialog.setObjectName(QStringLiteral("printDialog"));
        if (dialog.exec() != QDialog::Accepted) return;
        const PrintResult printed = printPages(prompter, document, printer);
        if (printed.outcome == PrintResult::Outcome::Cancelled) printer.abort();
        if (printed.outcome == PrintResult::Outcome::Failed)
          say(prompter, QStringLiteral("打印没有完成:\n%1").arg(printed.error), QStringLiteral("打印错误"), MsgIcon::Warning);
        else
          preview.accept();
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

void printTextBox(QTextEdit* box, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  const bool selection = box->textCursor().hasSelection();
  printer.setPrintRange(selection ? QPrinter::Selection : QPrinter::AllPages);
  QPrintDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("printDialog"));
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
  if (dialog.exec() != QDialog::Accepted) return;
  // The box prints only its selection when the dialog's range is the selection.
  box->print(&printer);
}

FrmPrint::FrmPrint(Prompter& prompter, const QString& textPath, QWidget* parent)
    : QDialog(parent), prompter_(prompter), folder_(QFileInfo(textPath).absolutePath()) {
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
}

void FrmPrint::chooseFont() {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, box_->font(), this, QStringLiteral("字体"));
  if (ok) box_->setFont(chosen);
}

void FrmPrint::printText() {
  if (!hasPrinter_ || !hasPrinter_()) {
    // No printer: the text (or its selected part) goes into a PDF file.
    printToPdf(prompter_, folder_, [this](QPagedPaintDevice& device) {
      // The box's text as it stands, or its selected part, in the box's font.
      std::unique_ptr<QTextDocument> printed;
      if (const QTextCursor cursor = box_->textCursor(); cursor.hasSelection()) {
        printed = std::make_unique<QTextDocument>();
        printed->setDefaultFont(box_->document()->defaultFont());
        QTextCursor(printed.get()).insertFragment(cursor.selection());
      } else {
        printed.reset(box_->document()->clone());
      }
      return printPages(prompter_, *printed, device);
    });
    return;
  }
  printTextBox(box_, this);
}

void FrmPrint::copyAll() { QGuiApplication::clipboard()->setText(box_->toPlainText()); }

std::unique_ptr<QTextDocument> printDocument(const QStringList& lines) {
  auto document = std::make_unique<QTextDocument>();
  document->setDefaultFont(listFont(6));
  fillDocument(*document, lines, nullptr);
  return document;
}

void PrintCombos(Prompter& prompter, QWidget* parent, const TicketList& rows, int perLine, qint64 issue, const QString& profileFolder,
                 const PrintOutput& output, const QStringList& marks) {
  auto work = startPrintWork(prompter);
  printOut(prompter, parent, comboPrintLines(rows, perLine, issue, QDateTime::currentDateTime(), marks), profileFolder,
           output, std::move(work));
}

void PrintRoteLines(Prompter& prompter, QWidget* parent, const QStringList& roteLines, int lineCount, int perLine, qint64 issue,
                    const QString& profileFolder, const PrintOutput& output) {
  auto work = startPrintWork(prompter);
  printOut(prompter, parent, rotePrintLines(roteLines, lineCount, perLine, issue, QDateTime::currentDateTime()), profileFolder,
           output, std::move(work));
}

}  // namespace velmora
