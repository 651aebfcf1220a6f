/*
 * Turns rows or text lines into a print preview, or into a text file when no printer is reported.
 * PrintCombos and PrintRoteLines build their lines with the current time and hand them to
 * printOut, which chooses between the two ways. On the file way the text goes to an outside
 * program first, and to the FrmPrint window only when that fails; the window reads the file back
 * from disk. The list export at the end stands apart and runs on the calling thread under a
 * progress dialog.
 */
#include "ui/filter/FrmPrint.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/widgets/BusyCursor.h"
#include "store/GbkText.h"
#include "ui/widgets/OpenUrl.h"
#include "app/Prompter.h"
#include "engine/filter/PrintList.h"

namespace velmora {

namespace {

const QString kPrinterMissing = QStringLiteral("请您检查打印机是否正确安装并且无故障设置");
const QString kPrinterTitle = QStringLiteral("打印机错误");

// Fixed-width, so that the entries of the printed lines stand in columns.
QFont listFont(int points) {
  QFont font;
  // Qt tries the families in this order; the style hint steers the substitute when none of them is
  // installed.
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(points);
  return font;
}

QPushButton* commandButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  // Push buttons in a QDialog are auto-default, so without this Enter could press one of them.
  b->setAutoDefault(false);
  return b;
}

// An unset printer check counts as no printer, so such a caller gets the text file.
void printOut(QWidget* parent, const QStringList& lines, const QString& profileFolder, const PrintOutput& output) {
  if (output.hasPrinter && output.hasPrinter()) {
    // The lambda below holds the document by reference and runs whenever the preview needs its
    // pages, so the document must live until exec() returns.
    const std::unique_ptr<QTextDocument> document = printDocument(lines);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter* p) { document->print(p); });
    preview.exec();
    return;
  }
  const QString path = printTextPath(profileFolder);
  QString error;
  // The file comes before the printer message because both the outside program and the window read
  // it. When it cannot be written, only this failure is told and nothing opens.
  if (!writeGbkLines(path, lines, &error)) {
    say(QStringLiteral("打印文本 %1 无法写入:\n%2").arg(path, error), QStringLiteral("打印错误"), MsgIcon::Warning);
    return;
  }
  say(kPrinterMissing, kPrinterTitle, MsgIcon::Warning);
  const bool opened = output.openFile ? output.openFile(path) : openLocalFile(path);
  if (opened) return;
  FrmPrint window(path, parent);
  // The window gets the check itself and not its answer, so its print button asks again at each
  // press.
  window.setPrinterCheck(output.hasPrinter);
  window.exec();
}

}  // namespace

// Tells only that the system lists a printer, not that it is ready to print.
bool printerAvailable() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

void printTextBox(QTextEdit* box, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  // Marked text presets the dialog to the selection; without any, that choice is disabled and the
  // whole text is the preset. Page ranges are not offered either way.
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

FrmPrint::FrmPrint(const QString& textPath, QWidget* parent) : QDialog(parent) {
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
  // Tab goes from the text to print, back and then font, although font stands first in the row.
  setTabOrder(box_, print);
  setTabOrder(print, back);
  setTabOrder(back, font);

  popup_ = new QMenu(QStringLiteral("操作"), this);
  popup_->setObjectName(QStringLiteral("mnuContl"));
  QAction* copy = popup_->addAction(QStringLiteral("复制(&C)"));
  copy->setObjectName(QStringLiteral("mnuCopy"));
  // Replaces the text box's own context menu with the popup. The requested position counts from
  // the viewport of a scroll area, hence the mapping through viewport().
  box_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(box_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->exec(box_->viewport()->mapToGlobal(at)); });

  connect(copy, &QAction::triggered, this, &FrmPrint::copyAll);
  connect(font, &QPushButton::clicked, this, &FrmPrint::chooseFont);
  connect(print, &QPushButton::clicked, this, &FrmPrint::printText);
  connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmPrint::chooseFont() {
  // A cancelled dialog leaves ok false, and the box keeps its font.
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, box_->font(), this, QStringLiteral("字体"));
  if (ok) box_->setFont(chosen);
}

void FrmPrint::printText() {
  if (!hasPrinter_ || !hasPrinter_()) {
    say(kPrinterMissing, kPrinterTitle, MsgIcon::Warning);
    return;
  }
  printTextBox(box_, this);
}

// Copies the whole text as plain text, whatever is selected.
void FrmPrint::copyAll() { QGuiApplication::clipboard()->setText(box_->toPlainText()); }

// The caller owns the document. Each line becomes a paragraph of its own, set at 6 points where
// the window shows 9.
std::unique_ptr<QTextDocument> printDocument(const QStringList& lines) {
  auto document = std::make_unique<QTextDocument>();
  document->setDefaultFont(listFont(6));
  document->setPlainText(lines.join('\n'));
  return document;
}

void PrintCombos(QWidget* parent, const TicketList& rows, int perLine, qint64 issue, const QString& profileFolder,
                 const PrintOutput& output) {
  printOut(parent, comboPrintLines(rows, perLine, issue, QDateTime::currentDateTime()), profileFolder, output);
}

void PrintRoteLines(QWidget* parent, const QStringList& roteLines, int lineCount, int perLine, qint64 issue,
                    const QString& profileFolder, const PrintOutput& output) {
  printOut(parent, rotePrintLines(roteLines, lineCount, perLine, issue, QDateTime::currentDateTime()), profileFolder,
           output);
}

bool exportListedCombinations(QWidget* parent, const QString& path, const TicketList& rows,
                              const std::vector<ExportColumn>& columns, const std::function<bool(const QString&)>& open) {
  ExportResult result;
  QString error;
  {
    // This block ends before finishListExport runs, so the busy cursor and the progress dialog are
    // gone by the time the workbook is opened.
    BusyCursor busy;
    QProgressDialog progress(QStringLiteral("正在导出多参数列表..."), QStringLiteral("取消"), 0, int(rows.size()), parent);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(QStringLiteral("多选参数导出"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);  // only an export that takes a while shows it
    // For a modal progress dialog setValue also processes events, which is how a click on cancel
    // gets through during the export. Returning false then tells the export to stop.
    result = exportCombinations(path, rows, columns, &error, [&progress](qsizetype done, qsizetype) {
      progress.setValue(int(done));
      return !progress.wasCanceled();
    });
  }
  // An empty `open` falls back to the desktop's handler; the explicit std::function gives both
  // branches one type.
  return finishListExport(result, path, error, open ? open : std::function<bool(const QString&)>(openLocalFile));
}

}  // namespace velmora
