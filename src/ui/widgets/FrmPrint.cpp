#include "ui/widgets/FrmPrint.h"

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/widgets/BusyCursor.h"
#include "store/GbkText.h"
#include "ui/widgets/OpenUrl.h"
#include "ui/widgets/WindowPlacement.h"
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

// Asks where to put a PDF file (suggesting "Print.pdf" beside "Print.txt") and prints into it
// through `print`; nothing when the player cancels.
void printToPdf(Prompter& prompter, const QString& folder, const std::function<void(QPrinter*)>& print) {
  const QString path = askPdfPath(prompter, kPdfTitle, QDir(folder).filePath(QStringLiteral("Print.pdf")));
  if (path.isEmpty()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  {
    BusyCursor busy;
    print(&printer);
  }
  if (!QFileInfo(path).isFile())
    say(prompter, QStringLiteral("PDF文件 %1 无法写入。").arg(QDir::toNativeSeparators(path)), kPdfTitle, MsgIcon::Warning);
  else
    say(prompter, QStringLiteral("已存为PDF文件:%1").arg(QDir::toNativeSeparators(path)), kPdfTitle, MsgIcon::Information);
}

// The preview of the printed text. It needs no printer: without one its print command writes a
// PDF file, and a command of its own does that in any case.
void showPreview(Prompter& prompter, QWidget* parent, const QStringList& lines, const QString& folder, bool hasPrinter) {
  const std::unique_ptr<QTextDocument> document = printDocument(printedDocumentLines(lines));
  previewDocument(prompter, parent, *document, folder, hasPrinter);
}

void printOut(Prompter& prompter, QWidget* parent, const QStringList& lines, const QString& profileFolder, const PrintOutput& output) {
  const bool hasPrinter = output.hasPrinter && output.hasPrinter();
  if (!output.canPreview || output.canPreview()) {
    showPreview(prompter, parent, lines, profileFolder, hasPrinter);
    return;
  }
  // No preview: the text goes to "Print.txt", for the desktop's editor or the text window.
  const QString path = printTextPath(profileFolder);
  QString error;
  if (!writeGbkLines(path, lines, &error)) {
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

bool printerAvailable() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

QString askPdfPath(Prompter& prompter, const QString& title, const QString& suggestedPath) {
  QString path = prompter.saveFile(title, suggestedPath, kPdfFilter);
  // A name typed without an extension is still a PDF file, and found as one.
  if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
  return path;
}

void previewDocument(Prompter& prompter, QWidget* parent, const QTextDocument& document, const QString& pdfFolder,
                     bool hasPrinter) {
  QPrinter printer(QPrinter::HighResolution);
  if (!hasPrinter) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(pdfFolder).filePath(QStringLiteral("Print.pdf")));
  }
  QPrintPreviewDialog preview(&printer, parent);
  preview.setObjectName(QStringLiteral("printPreview"));
  preview.setWindowTitle(QStringLiteral("打印预览"));
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&document](QPrinter* p) { document.print(p); });
  if (auto* tools = preview.findChild<QToolBar*>(); tools && !tools->actions().isEmpty()) {
    // The toolbar ends with its print command. It and "存为PDF文件" lead the toolbar, so that on a
    // narrow screen the zoom and page commands go behind its overflow button rather than these.
    QAction* print = tools->actions().constLast();
    print->setObjectName(QStringLiteral("printNow"));
    QAction* first = tools->actions().constFirst();
    tools->insertAction(first, print);
    auto* pdf = new QAction(QStringLiteral("存为PDF文件"), tools);
    pdf->setObjectName(QStringLiteral("savePdf"));
    pdf->setToolTip(QStringLiteral("把打印内容存为PDF文件"));
    tools->insertAction(first, pdf);
    tools->insertSeparator(first);
    QObject::connect(pdf, &QAction::triggered, &preview, [&prompter, &document, pdfFolder] {
      printToPdf(prompter, pdfFolder, [&document](QPrinter* p) { document.print(p); });
    });
  }
  // As large as the work area, the page as wide as the window: its small print can be read.
  resizeWithinWorkArea(&preview, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  if (auto* pages = preview.findChild<QPrintPreviewWidget*>()) pages->fitToWidth();
  preview.exec();
}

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
    printToPdf(prompter_, folder_, [this](QPrinter* p) {
      if (box_->textCursor().hasSelection()) p->setPrintRange(QPrinter::Selection);
      box_->print(p);
    });
    return;
  }
  printTextBox(box_, this);
}

void FrmPrint::copyAll() { QGuiApplication::clipboard()->setText(box_->toPlainText()); }

std::unique_ptr<QTextDocument> printDocument(const QStringList& lines) {
  auto document = std::make_unique<QTextDocument>();
  document->setDefaultFont(listFont(6));
  document->setPlainText(lines.join('\n'));
  return document;
}

void PrintCombos(Prompter& prompter, QWidget* parent, const TicketList& rows, int perLine, qint64 issue, const QString& profileFolder,
                 const PrintOutput& output, const QStringList& marks) {
  printOut(prompter, parent, comboPrintLines(rows, perLine, issue, QDateTime::currentDateTime(), marks), profileFolder,
           output);
}

void PrintRoteLines(Prompter& prompter, QWidget* parent, const QStringList& roteLines, int lineCount, int perLine, qint64 issue,
                    const QString& profileFolder, const PrintOutput& output) {
  printOut(prompter, parent, rotePrintLines(roteLines, lineCount, perLine, issue, QDateTime::currentDateTime()), profileFolder,
           output);
}

}  // namespace velmora
