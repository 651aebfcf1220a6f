#pragma once
#include "app/Prompter.h"
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "domain/TicketList.h"
#include "ui/widgets/WorkProgress.h"

class QMenu;
class QPagedPaintDevice;
class QPrinter;
class QTextDocument;
class QTextEdit;

namespace velmora {

class BusyCursor;

// True when the system knows at least one printer.
bool printerAvailable();
// True when a print preview can be laid out (with a printer, or for a PDF file without one).
bool previewAvailable();

// Asks where to write a PDF file, offering `suggestedPath`; a name given without an extension gets
// ".pdf". Empty when the player cancels.
QString askPdfPath(Prompter& prompter, const QString& title, const QString& suggestedPath);

// What drawing pages came to: done, stopped by the player, or failed (with its cause), and how
// many pages were drawn.
struct PrintResult {
  enum class Outcome { Printed, Cancelled, Failed };
  Outcome outcome = Outcome::Printed;
  QString error;
  int pages = 0;
};

// Lays the text of `document` (its blocks, its default font and text option) out for `device` and
// draws its pages there as a printed list looks: 2 cm margins, the page's own number at the foot,
// the device's page range when it has one, each page filled to its foot with whole lines, each
// line drawn on its page only, and an entry of a printed line (its numbers and its reason) whole
// on one page, however many entries the line holds and wherever its wrapped lines fall; an entry
// longer than a page begins one and runs on. Each page is drawn as soon as it is laid out, so that
// the print holds one page's layout at a time; painting begins with the first page drawn, so that
// a Cancel before it starts no printer job. The busy pointer shows from the start; once this has
// taken about 300 ms the prompter shows how far it got, and its Cancel stops the work at the next
// part of the text or page. The time taken goes with the length of the text.
// Running out of memory fails with outOfMemoryMessage(). The document itself is not laid out.
PrintResult printPages(Prompter& prompter, QTextDocument& document, QPagedPaintDevice& device);

// Why painting on `device` could not begin, naming the printer where it is one.
QString cannotPaintOn(QPagedPaintDevice& device);

// Makes what `draw` paints the PDF file `path`. The pages are drawn in memory, on the page of the
// print commands, and stored whole with replaceFileContents: a link standing at the name is
// replaced, never written through, and a name the program may not write is refused with its
// reason. Nothing is written when drawing fails or is cancelled, nor when the pages do not fit in
// memory (failed with outOfMemoryMessage()).
PrintResult writePdfFile(const QString& path, const std::function<PrintResult(QPagedPaintDevice&)>& draw);

// The work of printing, started at the click: its busy pointer at once, its progress from about 300 ms.
std::unique_ptr<WorkProgress> startPrintWork(Prompter& prompter);

// Shows `lines` (one paragraph each, as printDocument makes them) in the print preview, which
// prints them onto the printer or, without one, into a PDF file, and offers "存为PDF文件" in any
// case (suggested in `pdfFolder`, confirmed with its path). Filling the document, its layout and
// its first pages are one piece of work: under `work` when the caller started it (its busy pointer
// from the click), and with one counted progress from about 300 ms, whose Cancel shows no preview.
// The busy pointer ends as the preview shows. A preview, or a PDF file, for which the memory it
// would take is not there is refused at once with 内存不足; a print cancelled or failed on the
// printer keeps the preview open, saying how many pages the printer got.
void previewLines(Prompter& prompter, QWidget* parent, const QStringList& lines, const QString& pdfFolder, bool hasPrinter,
                  std::unique_ptr<WorkProgress> work = {});

// What a print of `lines` lines of `chars` characters is reckoned to take in memory beside what the
// program holds: as a preview (its document and its pages' pictures), or into a PDF file drawn in
// memory. A print for which that is not left is refused before it starts.
enum class PrintTarget { Preview, Pdf };
qint64 printMemoryNeeded(qsizetype lines, qsizetype chars, PrintTarget target);

// For tests: called at every step of printing (a part of the document filled, a part of its text
// laid out, a page drawn, all pages drawn before the painter ends) with the document printed.
enum class PrintStep { Fill, Layout, Page, End };
void setPrintStepHookForTests(std::function<void(PrintStep, const QTextDocument&)> hook);
// For tests: the memory a print may still take, in bytes (negative: what the process and the
// system have left).
void setPrintMemoryLeftForTests(qint64 bytes);
// For tests: how many bytes a PDF file drawn in memory finds room for (negative: no limit), as
// if memory ran out past them.
void setPdfByteLimitForTests(qint64 bytes);

// The print preview window: shows the printed list as "Print.txt" holds it, and lets the player
// change its font, print all of it or the selected part (into a PDF file when there is no
// printer), and copy the whole text. It prints as a printed list prints (see printPages), after
// the print dialog, which offers the selected part where there is one.
class FrmPrint : public QDialog {
  Q_OBJECT
 public:
  // Busy from here until the window has shown its text and answers.
  FrmPrint(Prompter& prompter, const QString& textPath, QWidget* parent = nullptr);
  ~FrmPrint() override;

  // Whether a printer is there to print on (the system's printers unless a test says otherwise).
  void setPrinterCheck(std::function<bool()> check) { hasPrinter_ = std::move(check); }
  // For tests: the printer 打印 prints on, in place of one of the system's.
  void setPrinterForTests(QPrinter* printer) { printerForTests_ = printer; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void chooseFont();
  void printText();
  void copyAll();
  // The box's text as it stands, or its selected part, in the box's font.
  std::unique_ptr<QTextDocument> printedText(bool selectionOnly) const;

  Prompter& prompter_;
  QString folder_;  // where a PDF file is suggested when there is no printer
  QTextEdit* box_ = nullptr;
  QMenu* popup_ = nullptr;
  std::function<bool()> hasPrinter_ = printerAvailable;
  QPrinter* printerForTests_ = nullptr;
  std::unique_ptr<BusyCursor> opening_;  // until the window answers (opened, or its text in a new font)
};

// How a printed list leaves the program: the printer check, the desktop's opener of the text
// file and whether a preview can be made; tests replace them.
struct PrintOutput {
  std::function<bool()> hasPrinter = printerAvailable;
  std::function<bool(const QString&)> openFile;  // the desktop's handler when empty
  std::function<bool()> canPreview = previewAvailable;
};

// The printed list as a document for the printer: one paragraph a line, in a small fixed-width font.
std::unique_ptr<QTextDocument> printDocument(const QStringList& lines);

// Prints the listed combinations (five or six numbers a row, as `rows` holds them) for the issue
// `issue`: through the print preview, onto the printer or, without one, into a PDF file. Only
// where no preview can be made the text goes to "Print.txt" in the profile folder, opened with the
// desktop's handler or, failing that, in the print preview window. `marks` (see comboPrintLines)
// follow the numbers of the tickets the filters took out. The busy pointer shows from the call
// (from the click where the caller started `work` there), and one counted progress (see
// previewLines) runs from making the lines, a part at a time, to the preview's pages.
void PrintCombos(Prompter& prompter, QWidget* parent, const TicketList& rows, int perLine, qint64 issue, const QString& profileFolder,
                 const PrintOutput& output = {}, const QStringList& marks = {}, std::unique_ptr<WorkProgress> work = {});

// The same for the first `lineCount` lines of a rotation list.
void PrintRoteLines(Prompter& prompter, QWidget* parent, const QStringList& roteLines, int lineCount, int perLine, qint64 issue,
                    const QString& profileFolder, const PrintOutput& output = {});

}  // namespace velmora
