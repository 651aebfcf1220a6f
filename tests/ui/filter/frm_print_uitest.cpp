#include <QApplication>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <map>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "store/Database.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "app/filter/Export.h"
#include "app/filter/Export.h"
#include "ui/widgets/FrmPrint.h"
#include "ui/widgets/QtPrompter.h"
#include "engine/filter/PrintList.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/Timing.h"
#include "support/Watchdog.h"
#include "support/UiHelpers.h"

using namespace velmora;
using namespace velmora::test;

namespace {

const QStringList kPrinted = {"购买期数:2024031", "<1>01 05 09 12 17    <2>02 06 10 13 18    ", "打印时间:2024/3/5 14:07:09"};

QString writePrintFile(const QString& folder, const QStringList& lines) {
  QDir().mkpath(folder);
  const QString path = printTextPath(folder);
  if (!writeGbkLines(path, lines)) qWarning("cannot write %s", qPrintable(path));
  return path;
}

template <class T>
T* child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QLatin1String(name));
  if (!c) qWarning("no control %s", name);
  return c;
}

// Closes the modal window of that type once it is up, and tells whether it came.
template <class T>
struct CloseWhenShown {
  std::shared_ptr<bool> came = std::make_shared<bool>(false);
  std::unique_ptr<test::ShowHook> hook;
  explicit CloseWhenShown(std::function<void(T*)> check = {}) {
    hook = whenShown<T>([came = came, check] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
          *came = true;
          if (check) check(t);
          t->reject();
        }
    });
  }
  bool seen() const { return *came; }
};

// Tickets enough for a print of many pages.
TicketList manyTickets(int count) {
  TicketList rows;
  for (int r = 0; r < count; ++r) {
    const quint8 t[5] = {quint8(1 + r % 5), quint8(6 + r % 7), quint8(13 + r % 3), quint8(16 + r % 11), quint8(28 + r % 3)};
    rows.append(t);
  }
  return rows;
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// What the PDF file of a name held before a test's print.
const QByteArray kOldPdf = "the PDF file saved before\n";

// The profile folder the print tests print from, made.
QString madeProfileFolder() {
  const QString folder = profileDir("楚天");
  QDir().mkpath(folder);
  return folder;
}

// A print that goes through the preview, with a printer or without, and opens no file.
PrintOutput previewOutput(bool hasPrinter) {
  return PrintOutput{[hasPrinter] { return hasPrinter; }, [](const QString&) { return true; }};
}

// The pages a PDF file holds, as its page objects count them.
int pdfPages(const QByteArray& pdf) { return int(pdf.count("/Type /Page\n")); }

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qWarning("cannot write %s", qPrintable(path));
}

// Where a device's painting fails: as it begins, at a new page, or as it ends.
enum class DeviceFailure { Begin, NewPage, End };

// A device of a PDF file's pages whose engine paints nothing and fails at one step, as a printer
// whose job cannot begin, take another page or be finished does.
class FailingDevice final : public QPdfWriter {
 public:
  FailingDevice(QIODevice* out, DeviceFailure failing) : QPdfWriter(out), engine_(failing) {}
  bool newPage() override { return engine_.failing != DeviceFailure::NewPage; }
  int ends() const { return engine_.ends; }

 protected:
  QPaintEngine* paintEngine() const override { return &engine_; }

 private:
  struct Engine final : QPaintEngine {
    explicit Engine(DeviceFailure f) : QPaintEngine(AllFeatures), failing(f) {}
    bool begin(QPaintDevice*) override { return failing != DeviceFailure::Begin; }
    bool end() override {
      ++ends;
      return failing != DeviceFailure::End;
    }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawPath(const QPainterPath&) override {}
    using QPaintEngine::drawPolygon;
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return User; }
    DeviceFailure failing;
    int ends = 0;
  };
  mutable Engine engine_;
};

// Confirms the print dialog once it is up, on its file printer writing into `job`, as the player
// would; `confirmed` tells that it came.
std::unique_ptr<test::ShowHook> printToFileWhenAsked(const QString& job, bool* confirmed = nullptr) {
  return whenShown<QPrintDialog>([job, confirmed] {
    auto* d = topLevel<QPrintDialog>("printDialog");
    if (!d) return;
    auto* printers = d->findChild<QComboBox*>("printers");
    printers->setCurrentIndex(printers->count() - 1);  // the file printer
    d->findChild<QLineEdit*>("filename")->setText(job);
    d->accept();
    if (confirmed) *confirmed = true;
  });
}

// A text as a page that holds it is read back here: without its blanks and line ends.
QString withoutBlanks(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

// A run of text drawn on a page: where its baseline stands on the device, and its text.
struct DrawnRun {
  qreal y = 0;
  QString text;
  bool shown = true;  // on the paper: not clipped away, not past the page's edge
};

// A printer of a PDF file's pages whose engine keeps the text drawn on each page, and paints nothing.
class TextRecorder final : public QPrinter {
 public:
  TextRecorder() : QPrinter(QPrinter::HighResolution) { setOutputFormat(QPrinter::PdfFormat); }
  bool newPage() override {
    engine_.runs.append(QList<DrawnRun>());
    return true;
  }
  // The text of each page as the paper shows it, its blanks and line ends left out.
  QStringList pages() const {
    QStringList out;
    for (const QList<DrawnRun>& page : engine_.runs) {
      QString text;
      for (const DrawnRun& run : page)
        if (run.shown) text += run.text;
      out << withoutBlanks(text);
    }
    return out;
  }
  // Every run of text drawn on each page, in the order it was drawn, shown or not.
  QList<QList<DrawnRun>> runs() const { return engine_.runs; }

 protected:
  QPaintEngine* paintEngine() const override { return &engine_; }

 private:
  struct Engine final : QPaintEngine {
    Engine() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice*) override {
      runs = {QList<DrawnRun>()};
      return true;
    }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
      const QTransform& toDevice = painter()->combinedTransform();
      const QRectF clip = painter()->clipBoundingRect();
      const bool clipped = painter()->hasClipping() && (at.y() < clip.top() || at.y() > clip.bottom());
      const bool pastTheEdge = toDevice.map(at + QPointF(item.width(), 0)).x() > painter()->device()->width();
      runs.last().append({toDevice.map(at).y(), item.text(), !clipped && !pastTheEdge});
    }
    void drawPath(const QPainterPath&) override {}
    using QPaintEngine::drawPolygon;
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return User; }
    QList<QList<DrawnRun>> runs;
  };
  mutable Engine engine_;
};

// The reason the filters give for taking out row `r`: longer on some rows than on others, so
// that a printed line wraps, to more lines where it is longer.
QString longReason(int r) {
  return filteredMark(QStringLiteral("各位数和大小:%1 保留40~50 同尾个数:%2 保留0~1 连号个数:%3 保留0~2")
                          .arg(40 + r % 61)
                          .arg(r % 3)
                          .arg(r % 4) +
                      QStringLiteral(" 奇偶比:1 保留2~3").repeated(r % 3));
}

// Every five of the numbers 1 to `n`, in order, and a long reason for each.
std::pair<TicketList, QStringList> allFivesWithReasons(int n) {
  TicketList rows;
  QStringList marks;
  quint8 t[5];
  for (t[0] = 1; t[0] <= n; ++t[0])
    for (t[1] = t[0] + 1; t[1] <= n; ++t[1])
      for (t[2] = t[1] + 1; t[2] <= n; ++t[2])
        for (t[3] = t[2] + 1; t[3] <= n; ++t[3])
          for (t[4] = t[3] + 1; t[4] <= n; ++t[4]) {
            marks << longReason(int(rows.size()));
            rows.append(t);
          }
  return {rows, marks};
}

}  // namespace

class FrmPrintTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { setApplicationNames(); }

  void showsTheFileWithItsControls() {
    TestEnv env;
    const QString path = writePrintFile(profileDir("楚天"), kPrinted);
    FrmPrint w(scriptedSeam(), path);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.objectName(), QStringLiteral("frmPrint"));
    QCOMPARE(w.windowTitle(), QStringLiteral("打印预览（可以用鼠标反键复制并粘贴到Word等文字处理软件中排版）"));
    QCOMPARE(child<QTextEdit>(w, "RichTextBox1")->toPlainText(), kPrinted.join('\n'));
    QCOMPARE(child<QPushButton>(w, "Command3")->text(), QStringLiteral("字体(&F)"));
    QCOMPARE(child<QPushButton>(w, "Command1")->text(), QStringLiteral("打印(&P)"));
    QCOMPARE(child<QPushButton>(w, "Command2")->text(), QStringLiteral("返回(&R)"));
    QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
    QVERIFY(!w.isVisible());

    // A later preview shows what the file holds then.
    writePrintFile(profileDir("楚天"), {"购买期数:2024032"});
    FrmPrint again(scriptedSeam(), path);
    QCOMPARE(child<QTextEdit>(again, "RichTextBox1")->toPlainText(), QStringLiteral("购买期数:2024032"));

    // A file that is not there: an empty window, nothing more.
    FrmPrint missing(scriptedSeam(), QDir(env.root()).filePath("none/Print.txt"));
    QCOMPARE(child<QTextEdit>(missing, "RichTextBox1")->toPlainText(), QString());
    // Named controls, none named alike, and small enough for a 1024×768 screen.
    QVERIFY2(test::accessibilityFaults(&w).isEmpty(), qPrintable(test::accessibilityFaults(&w).join(", ")));
  }

  void popupCopiesTheWholeText() {
    TestEnv env;
    FrmPrint w(scriptedSeam(), writePrintFile(profileDir("楚天"), kPrinted));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* box = child<QTextEdit>(w, "RichTextBox1");
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText("earlier");

    // The left button shows no menu.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("earlier"));

    QString menuTitle;
    const auto hook = whenShown<QMenu>([&menuTitle] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      menuTitle = menu->objectName() + "|" + menu->title();
      if (auto* copy = menu->findChild<QAction*>("mnuCopy")) copy->trigger();
      menu->close();
    });
    // The right button asks for the box's context menu.
    QContextMenuEvent rightButton(QContextMenuEvent::Mouse, QPoint(20, 20), box->viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(box->viewport(), &rightButton);
    QTRY_COMPARE(menuTitle, QStringLiteral("mnuContl|操作"));
    QCOMPARE(QGuiApplication::clipboard()->text(), kPrinted.join('\n'));
  }

  void fontCommandChangesTheBoxFont() {
    TestEnv env;
    FrmPrint w(scriptedSeam(), writePrintFile(profileDir("楚天"), kPrinted));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* box = child<QTextEdit>(w, "RichTextBox1");
    QCOMPARE(box->font().pointSize(), 9);
    const auto hook = whenShown<QFontDialog>([] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFontDialog*>(top); d && d->isVisible()) {
          QFont f = d->currentFont();
          f.setPointSize(14);
          d->setCurrentFont(f);
          d->accept();
        }
    });
    QVERIFY(runEventsUntil([] { return !QApplication::overrideCursor(); }, 5000));
    QTest::mouseClick(child<QPushButton>(w, "Command3"), Qt::LeftButton);
    QCOMPARE(box->font().pointSize(), 14);
    QCOMPARE(box->toPlainText(), kPrinted.join('\n'));
    // The text laid out anew in the font shows the busy pointer until the box has painted it.
    QVERIFY(QApplication::overrideCursor());
    QVERIFY(runEventsUntil([] { return !QApplication::overrideCursor(); }, 5000));

    // Cancelling the dialog leaves the font as it is.
    CloseWhenShown<QFontDialog> cancelled;
    QTest::mouseClick(child<QPushButton>(w, "Command3"), Qt::LeftButton);
    QVERIFY(cancelled.seen());
    QCOMPARE(box->font().pointSize(), 14);
  }

  void printingWithoutAPrinterWritesAPdfFile() {
    TestEnv env;
    const QString folder = profileDir("楚天");
    FrmPrint w(scriptedSeam(), writePrintFile(folder, kPrinted));
    w.setPrinterCheck([] { return false; });
    const QString pdf = QDir(folder).filePath("列表.pdf");
    ScriptedPrompter prompts;
    prompts.expectSaveFile(QString());  // cancelled: nothing written
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    prompts.expectSaveFile(pdf).expectMessage(QDir::toNativeSeparators(pdf));
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    QVERIFY(prompts.allAnswered());
    QCOMPARE(prompts.shown().size(), 3);  // the two file questions and where the file went, no printer error
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
  }

  void printDialogOffersTheSelection() {
    TestEnv env;
    FrmPrint w(scriptedSeam(), writePrintFile(profileDir("楚天"), kPrinted));
    w.setPrinterCheck([] { return true; });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* box = child<QTextEdit>(w, "RichTextBox1");

    QPrinter::PrintRange range = QPrinter::PageRange;
    bool selectionOffered = false;
    auto inspect = [&](QPrintDialog* d) {
      range = d->printer()->printRange();
      selectionOffered = d->testOption(QAbstractPrintDialog::PrintSelection);
    };
    {
      CloseWhenShown<QPrintDialog> dialog(inspect);
      QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
      QVERIFY(dialog.seen());
      QCOMPARE(range, QPrinter::AllPages);
      QVERIFY(!selectionOffered);
    }
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    {
      CloseWhenShown<QPrintDialog> dialog(inspect);
      QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
      QVERIFY(dialog.seen());
      QCOMPARE(range, QPrinter::Selection);
      QVERIFY(selectionOffered);
    }
    // Confirmed, it prints the selected part alone, as a printed list is printed.
    TextRecorder printed;
    w.setPrinterForTests(&printed);
    bool confirmed = false;
    const auto dialog = printToFileWhenAsked(QDir(env.root()).filePath("打印作业.pdf"), &confirmed);
    ScriptedPrompter prompts;  // nothing is said
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    QVERIFY(confirmed);
    QCOMPARE(printed.pages(), QStringList{kPrinted[0].left(6) + "1"});  // and the page's number
  }

  void printWithoutPrinterWritesPrintTxtAndShowsIt() {
    TestEnv env;
    const QString folder = madeProfileFolder();
    TicketList rows;
    const quint8 a[5] = {1, 5, 9, 12, 17}, b[5] = {2, 6, 10, 13, 18};
    rows.append(a);
    rows.append(b);

    // Where no preview can be made, the desktop opens the file; nothing is said.
    QStringList opened;
    const auto noPreview = [] { return false; };
    PrintOutput viaDesktop{[] { return false; }, [&opened](const QString& p) { return opened << p, true; }, noPreview};
    {
      ScriptedPrompter prompts;
      PrintCombos(scriptedSeam(), nullptr, rows, 5, 2024031, folder, viaDesktop);
      QVERIFY(prompts.shown().isEmpty());
    }
    QCOMPARE(opened, QStringList{printTextPath(folder)});
    QFile file(printTextPath(folder));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    QVERIFY(raw.startsWith("\xb9\xba\xc2\xf2\xc6\xda\xca\xfd:2024031\r\n<1>01 05 09 12 17    <2>02 06 10 13 18    \r\n"));
    QCOMPARE(raw.count("\r\n"), 3);

    // Nothing opens it: the preview window shows it.
    PrintOutput nowhere{[] { return false; }, [](const QString&) { return false; }, noPreview};
    QString shown;
    CloseWhenShown<FrmPrint> preview([&shown](FrmPrint* f) {
      shown = f->findChild<QTextEdit*>("RichTextBox1")->toPlainText();
    });
    ScriptedPrompter prompts;
    PrintRoteLines(scriptedSeam(), nullptr, {" 01 02 03 04 05 06", " 07 08 09 10 11 12"}, 1, 5, 2024032, folder, nowhere);
    QVERIFY(preview.seen());
    QVERIFY(prompts.shown().isEmpty());
    QVERIFY(shown.startsWith("购买期数:2024032\n<1> 01 02 03 04 05 06  \n打印时间:"));
  }

  void printWithAPrinterGoesThroughThePreview() {
    TestEnv env;
    TicketList rows;
    const quint8 a[5] = {1, 5, 9, 12, 17};
    rows.append(a);
    CloseWhenShown<QPrintPreviewDialog> preview;
    ScriptedPrompter prompts;  // no question is asked
    PrintCombos(scriptedSeam(), nullptr, rows, 5, 7, profileDir("楚天"), previewOutput(true));
    QVERIFY(preview.seen());
    QVERIFY(!QFile::exists(printTextPath(profileDir("楚天"))));
    const auto document = printDocument({"购买期数:7", "<1>01 05 09 12 17    "});
    QCOMPARE(document->toPlainText(), QStringLiteral("购买期数:7\n<1>01 05 09 12 17    "));
    QCOMPARE(document->defaultFont().pointSize(), 6);
    // On paper the time line comes first, then the header and a blank line.
    QCOMPARE(printedDocumentLines(kPrinted),
             (QStringList{"打印时间:2024/3/5 14:07:09", "购买期数:2024031", "", "<1>01 05 09 12 17    <2>02 06 10 13 18    "}));
  }

  // Without a printer the preview still shows the pages, and offers a PDF file; nothing is said
  // and no "Print.txt" is written.
  void previewWithoutAPrinterOffersAPdfFile() {
    TestEnv env;
    const QString folder = madeProfileFolder();
    TicketList rows;
    const quint8 a[5] = {1, 5, 9, 12, 17};
    rows.append(a);
    // The name is typed without its extension; the file gets it.
    const QString pdf = QDir(folder).filePath("预览.pdf");
    ScriptedPrompter prompts;
    prompts.expectSaveFile(QDir(folder).filePath("预览")).expectMessage(QDir::toNativeSeparators(pdf));
    int pages = 0;
    QSize framed;
    QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
    CloseWhenShown<QPrintPreviewDialog> preview([&](QPrintPreviewDialog* d) {
      framed = framedSize(d, d->size());
      if (auto* view = d->findChild<QPrintPreviewWidget*>()) {
        pages = view->pageCount();
        zoom = view->zoomMode();
      }
      if (auto* save = d->findChild<QAction*>("savePdf")) save->trigger();
    });
    PrintCombos(scriptedSeam(), nullptr, rows, 5, 7, folder, previewOutput(false));
    QVERIFY(preview.seen());
    QVERIFY(pages >= 1);
    // It opens as large as the work area allows, the page as wide as the window.
    QVERIFY2(fitsLaptop(framed) && framed.width() >= kLaptopWidth - 40 && framed.height() >= kLaptopHeight - 40,
             qPrintable(sizeText(framed)));
    QCOMPARE(zoom, QPrintPreviewWidget::FitToWidth);
    QVERIFY(prompts.allAnswered());
    QCOMPARE(prompts.saveSuggestions(), QStringList{QDir(folder).filePath("Print.pdf")});
    QCOMPARE(prompts.shown().size(), 2);  // only the file question and where the file went
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(!QFile::exists(printTextPath(folder)));
  }
  // A long print shows how far it got, in the progress dialog the exports show, from a moment on
  // (here at once), and lays its pages out as the toolkit's own print of the text does. Its Cancel
  // stops the work: the preview is then not shown half made.
  void aLongPreviewShowsItsProgressAndStops_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("to the end") << false;
    QTest::newRow("cancelled") << true;
  }
  void aLongPreviewShowsItsProgressAndStops() {
    QFETCH(bool, cancel);
    TestEnv env;
    const QString folder = madeProfileFolder();
    const TicketList rows = manyTickets(10000);
    // The pages the toolkit's print of the same text makes on the same page.
    int expected = 0;
    {
      const auto document = printDocument(printedDocumentLines(comboPrintLines(rows, 5, 7, QDateTime::currentDateTime())));
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      QPrintPreviewWidget view(&printer);
      connect(&view, &QPrintPreviewWidget::paintRequested, [&document](QPrinter* p) { document->print(p); });
      view.updatePreview();
      expected = view.pageCount();
    }
    QVERIFY(expected > 10);

    setWorkProgressDelayForTests(0);
    const auto usualDelay = qScopeGuard([] { setWorkProgressDelayForTests(-1); });
    QtPrompter desktop;
    bool progressShown = false;
    const auto progress = whenShown<QProgressDialog>([&] {
      auto* d = topLevel<QProgressDialog>("printProgress");
      progressShown = d != nullptr;
      if (d && cancel) QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
    });
    int pages = -1;
    const auto preview = whenShown<QPrintPreviewDialog>([&] {
      if (auto* d = topLevel<QPrintPreviewDialog>("printPreview")) {
        pages = d->findChild<QPrintPreviewWidget*>()->pageCount();
        d->reject();
      }
    });
    PrintCombos(desktop, nullptr, rows, 5, 7, folder, previewOutput(false));
    QVERIFY(progressShown);
    if (cancel)
      QVERIFY2(pages < expected, qPrintable(QString::number(pages)));
    else
      QCOMPARE(pages, expected);
    QVERIFY(!topLevel<QProgressDialog>("printProgress"));
  }

  // A long print is one wait from the click: the busy pointer is on when its first step starts,
  // and its counted progress (here shown at once) covers making the lines, filling the preview's
  // document and laying it out. A document laid out before (存为PDF文件 after the preview) is laid out again a
  // block of lines at a time under the progress, not whole before it.
  void aLongPrintIsBusyAndCountedFromItsStart_data() {
    QTest::addColumn<bool>("laidOutBefore");
    QTest::newRow("preview") << false;
    QTest::newRow("存为PDF文件 after the preview") << true;
  }
  void aLongPrintIsBusyAndCountedFromItsStart() {
    QFETCH(bool, laidOutBefore);
    TestEnv env;
    const QString folder = madeProfileFolder();
    setWorkProgressDelayForTests(0);
    const auto usual = qScopeGuard([] {
      setWorkProgressDelayForTests(-1);
      setPrintStepHookForTests({});
    });
    // What each step of the watched work found: busy pointer, progress shown, the document.
    struct Seen {
      PrintStep step;
      bool busy, progress;
      int blocks;
      bool lastLaidOut;
    };
    std::vector<Seen> seen;
    bool watching = !laidOutBefore;
    setPrintStepHookForTests([&](PrintStep step, const QTextDocument& document) {
      if (!watching) return;
      const QTextLayout* last = document.lastBlock().layout();
      seen.push_back({step, QApplication::overrideCursor() != nullptr, topLevel<QProgressDialog>("printProgress") != nullptr,
                      document.blockCount(), last && last->lineCount() > 0});
    });
    QtPrompter desktop;
    const TicketList rows = manyTickets(20000);
    if (laidOutBefore) {
      const auto document = printDocument(printedDocumentLines(comboPrintLines(rows, 5, 7, QDateTime::currentDateTime())));
      const auto draw = [&](QPagedPaintDevice& device) { return printPages(desktop, *document, device); };
      QCOMPARE(int(writePdfFile(QDir(folder).filePath("预览.pdf"), draw).outcome), int(PrintResult::Outcome::Printed));
      watching = true;
      QCOMPARE(int(writePdfFile(QDir(folder).filePath("长列表.pdf"), draw).outcome), int(PrintResult::Outcome::Printed));
    } else {
      const auto preview = whenShown<QPrintPreviewDialog>([&] {
        if (auto* d = topLevel<QPrintPreviewDialog>("printPreview")) d->reject();
      });
      PrintCombos(desktop, nullptr, rows, 5, 7, folder, previewOutput(false));
    }
    QVERIFY(!seen.empty());
    // Busy from the first step on.
    for (const Seen& s : seen) QVERIFY(s.busy);
    if (!laidOutBefore) {
      // The document is filled under the work, its first step before any line is in, and the
      // progress is up by then: the lines were made under it.
      QCOMPARE(seen.front().step, PrintStep::Fill);
      QVERIFY2(seen.front().blocks <= 1, qPrintable(QString::number(seen.front().blocks)));
      QVERIFY(seen.front().progress);
    }
    // The layout starts with nothing laid out (the page and its margins set), and the progress is
    // up by the first block of lines laid out, the end of the document not laid out yet then.
    const auto layoutStart = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.step == PrintStep::Layout; });
    QVERIFY(layoutStart != seen.end());
    QVERIFY(!layoutStart->lastLaidOut);
    const auto firstBlockStep = std::find_if(layoutStart + 1, seen.end(), [](const Seen& s) { return s.step == PrintStep::Layout; });
    QVERIFY(firstBlockStep != seen.end());
    QVERIFY(firstBlockStep->progress);
    QVERIFY(firstBlockStep->blocks > 1000);
    QVERIFY(!firstBlockStep->lastLaidOut);
    // Each page is drawn as soon as it is cut, the first before the text's last part is laid out:
    // the print holds no more than a page's layouts.
    const auto firstPage = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.step == PrintStep::Page; });
    const auto lastLayout = std::find_if(seen.rbegin(), seen.rend(), [](const Seen& s) { return s.step == PrintStep::Layout; });
    QVERIFY(firstPage < lastLayout.base() - 1);
    // The pages drawn, and then the end of the drawing.
    QVERIFY(seen.size() >= 2 && seen[seen.size() - 2].step == PrintStep::Page);
    QVERIFY(seen.back().step == PrintStep::End);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!topLevel<QProgressDialog>("printProgress"));
  }

  // 存为PDF文件 of a list too long for the memory left, whether memory runs out on a page or as the
  // drawing ends: the player reads that memory ran short, the file of that name keeps its bytes,
  // and the preview goes on (the next save is stored).
  void aPdfOutOfMemoryIsToldAndKeepsTheOldFile_data() {
    QTest::addColumn<int>("failingStep");
    QTest::addColumn<int>("failingTime");
    QTest::newRow("on the second page") << int(PrintStep::Page) << 2;
    QTest::newRow("as the drawing ends") << int(PrintStep::End) << 1;
  }
  void aPdfOutOfMemoryIsToldAndKeepsTheOldFile() {
    QFETCH(int, failingStep);
    QFETCH(int, failingTime);
    TestEnv env;
    const QString folder = madeProfileFolder();
    const QString pdf = QDir(folder).filePath("Print.pdf");
    writeBytes(pdf, kOldPdf);
    bool failing = false;
    int steps = 0;
    const auto usual = qScopeGuard([] { setPrintStepHookForTests({}); });
    setPrintStepHookForTests([&](PrintStep step, const QTextDocument&) {
      if (int(step) == failingStep && failing && ++steps == failingTime) throw std::bad_alloc();
    });
    ScriptedPrompter prompts;
    prompts.expectSaveFile(pdf).expectMessage(QStringLiteral("内存不足"));
    QByteArray afterFailure;
    const auto preview = whenShown<QPrintPreviewDialog>([&] {
      auto* d = topLevel<QPrintPreviewDialog>("printPreview");
      if (!d) return;
      failing = true;
      d->findChild<QAction*>("savePdf")->trigger();
      afterFailure = fileBytes(pdf);
      failing = false;
      prompts.expectSaveFile(pdf).expectMessage(QStringLiteral("已存为PDF文件"));
      d->findChild<QAction*>("savePdf")->trigger();
      d->reject();
    });
    PrintCombos(scriptedSeam(), nullptr, manyTickets(2000), 5, 7, folder, previewOutput(false));
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join(';')));
    QVERIFY(steps >= failingTime);
    QCOMPARE(afterFailure, kOldPdf);
    QVERIFY(prompts.shown().value(1).contains(outOfMemoryMessage()));
    QVERIFY(prompts.messageIcons().front() == MsgIcon::Warning);
    QVERIFY(fileBytes(pdf).startsWith("%PDF-"));
  }

  // A PDF whose drawing was stopped or failed is no file: the name keeps the file it held, and the
  // outcome comes back as it was.
  void aPdfNotDrawnToTheEndKeepsTheOldFile_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("outOfMemory");
    QTest::newRow("cancelled") << int(PrintResult::Outcome::Cancelled) << QString() << false;
    QTest::newRow("failed") << int(PrintResult::Outcome::Failed) << QStringLiteral("打印作业未能完成。") << false;
    QTest::newRow("out of memory") << int(PrintResult::Outcome::Failed) << outOfMemoryMessage() << true;
  }
  void aPdfNotDrawnToTheEndKeepsTheOldFile() {
    QFETCH(int, outcome);
    QFETCH(QString, error);
    QFETCH(bool, outOfMemory);
    TestEnv env;
    const QString pdf = QDir(env.root()).filePath("列表.pdf");
    writeBytes(pdf, kOldPdf);
    const PrintResult drawn = writePdfFile(pdf, [&](QPagedPaintDevice& device) {
      // A page is drawn, and the drawing ends there.
      QPainter painter(&device);
      painter.drawText(100, 100, QStringLiteral("第一页"));
      device.newPage();
      painter.drawText(100, 100, QStringLiteral("第二页"));
      if (outOfMemory) throw std::bad_alloc();
      return PrintResult{PrintResult::Outcome(outcome), error};
    });
    QCOMPARE(int(drawn.outcome), outcome);
    QCOMPARE(drawn.error, error);
    QCOMPARE(fileBytes(pdf), kOldPdf);
  }

  // A print the device fails is told as failed with its cause, whether it fails as the painting
  // begins, at a new page or as it ends, with the pages it got; the painter is ended once where
  // it began, and never again.
  void aPrintTheDeviceFailsIsToldAsFailed_data() {
    QTest::addColumn<int>("failing");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("pages");  // -1: every page
    QTest::addColumn<int>("ends");
    QTest::newRow("as it begins") << int(DeviceFailure::Begin) << QStringLiteral("无法开始绘制打印的页面。") << 0 << 0;
    QTest::newRow("at a new page") << int(DeviceFailure::NewPage) << QStringLiteral("打印作业未能完成。") << 1 << 1;
    QTest::newRow("as it ends") << int(DeviceFailure::End) << QStringLiteral("打印作业未能完成。") << -1 << 1;
  }
  void aPrintTheDeviceFailsIsToldAsFailed() {
    QFETCH(int, failing);
    QFETCH(QString, error);
    QFETCH(int, pages);
    QFETCH(int, ends);
    TestEnv env;
    ScriptedPrompter prompts;
    const auto document = printDocument(printedDocumentLines(comboPrintLines(manyTickets(2000), 5, 7, QDateTime::currentDateTime())));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FailingDevice device(&out, DeviceFailure(failing));
    if (failing == int(DeviceFailure::Begin)) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QPainter::begin"));
    const PrintResult drawn = printPages(scriptedSeam(), *document, device);
    QCOMPARE(int(drawn.outcome), int(PrintResult::Outcome::Failed));
    QCOMPARE(drawn.error, error);
    // The pages of the same print on a device that does not fail.
    QBuffer wholeBytes;
    wholeBytes.open(QIODevice::WriteOnly);
    QPdfWriter whole(&wholeBytes);
    const int allPages = printPages(scriptedSeam(), *document, whole).pages;
    QVERIFY(allPages > 3);
    QCOMPARE(drawn.pages, pages < 0 ? allPages : pages);
    QCOMPARE(device.ends(), ends);
    QVERIFY(prompts.shown().isEmpty());
  }

  // An entry of a printed list, its numbers and its reason, stands whole on one page, in the
  // print of the list (the preview's pages, their print and their PDF file) and in the print of
  // the text window. The entries of the all-rows print carry their reasons, so that a printed line
  // wraps (to more lines where the reason is longer), and the foot of a page falls within an entry
  // (as the toolkit's own print of the text shows): that entry begins the next page instead.
  void anEntryStandsWholeOnOnePage_data() {
    QTest::addColumn<QString>("print");
    QTest::newRow("the list") << "list";
    QTest::newRow("the text window") << "text window";
  }
  void anEntryStandsWholeOnOnePage() {
    QFETCH(QString, print);
    TestEnv env;
    const TicketList rows = manyTickets(400);
    QStringList marks;
    for (int r = 0; r < 400; ++r) marks << longReason(r);
    // A word wider than the page, which goes onto the paper whole, broken where the page ends.
    marks[7] = filteredMark(QStringLiteral("0123456789").repeated(30));
    const QStringList lines = comboPrintLines(rows, 5, 7, QDateTime::currentDateTime(), marks);
    QStringList entries;
    for (const QString& line : lines)
      if (line.startsWith(QLatin1Char('<')))
        for (const QString& entry : line.split(QStringLiteral("    "), Qt::SkipEmptyParts)) entries << withoutBlanks(entry);
    QCOMPARE(entries.size(), 400);
    // The entries that no page holds whole.
    const auto split = [&entries](const QStringList& pages) {
      QStringList out;
      for (const QString& entry : entries)
        if (std::none_of(pages.begin(), pages.end(), [&entry](const QString& page) { return page.contains(entry); }))
          out << entry;
      return out;
    };
    TextRecorder toolkit, printed;
    ScriptedPrompter prompts;  // nothing is asked or said
    if (print == "list") {
      const auto document = printDocument(printedDocumentLines(lines));
      document->print(&toolkit);
      const PrintResult drawn = printPages(scriptedSeam(), *document, printed);
      QCOMPARE(int(drawn.outcome), int(PrintResult::Outcome::Printed));
      QCOMPARE(drawn.pages, int(printed.pages().size()));
    } else {
      FrmPrint w(scriptedSeam(), writePrintFile(madeProfileFolder(), lines));
      w.setPrinterCheck([] { return true; });
      w.setPrinterForTests(&printed);
      // The toolkit's print of the box's text, wrapped at the page's width.
      std::unique_ptr<QTextDocument> wrapped(child<QTextEdit>(w, "RichTextBox1")->document()->clone());
      QTextOption option = wrapped->defaultTextOption();
      option.setWrapMode(QTextOption::WordWrap);
      wrapped->setDefaultTextOption(option);
      wrapped->print(&toolkit);
      // The dialog's file printer chosen: the pages go to the recorder.
      const QString job = QDir(env.root()).filePath("打印作业.pdf");
      bool confirmed = false;
      const auto dialog = printToFileWhenAsked(job, &confirmed);
      QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
      QVERIFY(confirmed);
    }
    QVERIFY(prompts.shown().isEmpty());
    // The toolkit's own print of it leaves some entry whole on no page.
    QVERIFY(!split(toolkit.pages()).isEmpty());
    QVERIFY(printed.pages().size() > 3);
    QVERIFY2(split(printed.pages()).isEmpty(), qPrintable(split(printed.pages()).join('\n')));
    // Each entry on one page only, and in order.
    const QString all = printed.pages().join(QString());
    qsizetype from = 0;
    for (const QString& entry : entries) {
      const qsizetype at = all.indexOf(entry, from);
      QVERIFY2(at >= 0, qPrintable(entry));
      QVERIFY2(all.indexOf(entry, at + 1) < 0, qPrintable(entry));
      from = at + entry.size();
    }
  }

  // At any number of entries to a printed line, from one to more than a page holds, each entry of
  // a list whose reasons make it wrap stands whole on one page, each line of the text is drawn on
  // one page only, and a page ends short of its foot only before an entry its room cannot hold.
  // An entry longer than a page (its reason made so here) begins a page and runs on. So it is in
  // another font, with tabs between the words (a line with tabs holds fewer of them), and with a
  // word longer than a stretch of the text laid out at a time, where only word ends may break a
  // line: that word is a line of its own, however wide.
  void pagesHoldWholeEntriesAtEveryLineWidth_data() {
    QTest::addColumn<int>("perLine");
    QTest::addColumn<QString>("font");  // 9 pt of it; the list's own where empty
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<bool>("longWord");
    for (const int perLine : {1, 5, 40, 60, 300}) QTest::addRow("%d a line", perLine) << perLine << QString() << false << false;
    QTest::newRow("tabs, monospaced 9 pt") << 5 << "DejaVu Sans Mono" << true << false;
    QTest::newRow("tabs, proportional 9 pt, 60 a line") << 60 << "DejaVu Serif" << true << false;
    QTest::newRow("a word of 4,500 characters") << 5 << QString() << false << true;
  }
  void pagesHoldWholeEntriesAtEveryLineWidth() {
    QFETCH(int, perLine);
    QFETCH(QString, font);
    QFETCH(bool, tabs);
    QFETCH(bool, longWord);
    TestEnv env;
    auto [rows, marks] = allFivesWithReasons(17);
    constexpr int kLongest = 100;
    marks[kLongest] = longReason(kLongest).repeated(150);
    if (longWord) marks[200] = filteredMark(QStringLiteral("0123456789").repeated(450));
    const QStringList lines = comboPrintLines(rows, perLine, 7, QDateTime::currentDateTime(), marks);
    QStringList printedLines = printedDocumentLines(lines);
    if (tabs)
      for (QString& line : printedLines) line.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral("\t"));
    const auto document = printDocument(printedLines);
    if (!font.isEmpty()) document->setDefaultFont(QFont(font, 9));
    if (longWord) {
      QTextOption words = document->defaultTextOption();
      words.setWrapMode(QTextOption::WordWrap);
      document->setDefaultTextOption(words);
    }
    TextRecorder printed;
    ScriptedPrompter prompts;  // nothing is asked or said
    const PrintResult drawn = printPages(scriptedSeam(), *document, printed);
    QCOMPARE(int(drawn.outcome), int(PrintResult::Outcome::Printed));
    const QList<QList<DrawnRun>> pages = printed.runs();
    QCOMPARE(drawn.pages, int(pages.size()));
    QVERIFY(pages.size() > 20);

    // Each page's lines (their baselines and their text), its number, drawn last, left out.
    struct Line {
      qreal y;
      QString text;
    };
    QList<QList<Line>> pageLines;
    QStringList offPaper;
    QString all;
    std::vector<qsizetype> pageStart;  // where each page's text begins in `all`
    for (qsizetype p = 0; p < pages.size(); ++p) {
      QList<DrawnRun> runs = pages[p];
      QVERIFY(!runs.isEmpty());
      QCOMPARE(runs.takeLast().text, QString::number(p + 1));
      QList<Line> page;
      for (const DrawnRun& run : runs) {
        // On the paper, but for the word wider than a line.
        if (!run.shown && !longWord) offPaper << run.text.left(40);
        if (page.isEmpty() || qAbs(page.last().y - run.y) > 0.5)
          page.append({run.y, run.text});
        else
          page.last().text += run.text;
      }
      for (Line& line : page) line.text = withoutBlanks(line.text);
      pageStart.push_back(all.size());
      for (const Line& line : page) all += line.text;
      pageLines << page;
    }
    QVERIFY2(offPaper.isEmpty(), qPrintable(offPaper.mid(0, 5).join('\n')));
    // Every character of the text drawn once, in order: no line is drawn on two pages.
    const QString text = withoutBlanks(printedLines.join(QString()));
    qsizetype same = 0;
    while (same < std::min(all.size(), text.size()) && all[same] == text[same]) ++same;
    QVERIFY2(all == text,
             qPrintable(QStringLiteral("drawn: …%1…\ntext:  …%2…").arg(all.mid(same - 40, 80), text.mid(same - 40, 80))));

    // Where each entry stands in the text, and on which page it begins and ends.
    const auto pageOf = [&pageStart](qsizetype at) {
      return qsizetype(std::upper_bound(pageStart.begin(), pageStart.end(), at) - pageStart.begin()) - 1;
    };
    std::map<qsizetype, qsizetype> entries;  // begin → end
    QStringList split;
    int longestPages = 0;
    qsizetype from = 0;
    for (const QString& line : lines)
      if (line.startsWith(QLatin1Char('<')))
        for (const QString& entry : line.split(QStringLiteral("    "), Qt::SkipEmptyParts)) {
          const QString bare = withoutBlanks(entry);
          const qsizetype at = text.indexOf(bare, from);
          QVERIFY(at >= 0);
          from = at + bare.size();
          entries[at] = from;
          if (entries.size() == kLongest + 1 && at == pageStart[size_t(pageOf(at))])
            longestPages = int(pageOf(from - 1) - pageOf(at) + 1);
          else if (pageOf(at) != pageOf(from - 1) && split.size() < 5)
            split << bare;
        }
    QCOMPARE(qsizetype(entries.size()), rows.size());
    QVERIFY2(split.isEmpty(), qPrintable(split.join('\n')));
    // The entry longer than a page begins one (in the list's font it takes two).
    if (font.isEmpty())
      QCOMPARE(longestPages, 2);
    else
      QVERIFY2(longestPages >= 2, qPrintable(QString::number(longestPages)));

    // Each page filled to the line a full page ends with, but where the entry that begins the next
    // page takes more lines than the room left.
    qreal pitch = std::numeric_limits<qreal>::max(), foot = 0;
    for (const QList<Line>& page : pageLines) {
      for (qsizetype k = 1; k < page.size(); ++k) pitch = std::min(pitch, page[k].y - page[k - 1].y);
      foot = std::max(foot, page.last().y);
    }
    QStringList shortPages;
    for (qsizetype p = 0; p + 1 < pageLines.size(); ++p) {
      const int room = qRound((foot - pageLines[p].last().y) / pitch);
      if (room == 0) continue;
      const auto next = entries.find(pageStart[size_t(p + 1)]);
      int taken = 0;  // lines of the next page the entry that begins it takes
      for (qsizetype at = pageStart[size_t(p + 1)];
           next != entries.end() && at < next->second && taken < pageLines[p + 1].size(); ++taken)
        at += pageLines[p + 1][taken].text.size();
      if (next == entries.end() || room >= taken)
        shortPages << QStringLiteral("page %1: %2 lines free, %3 taken by the next").arg(p + 1).arg(room).arg(taken);
    }
    QVERIFY2(shortPages.isEmpty(), qPrintable(shortPages.mid(0, 5).join('\n')));
  }

  // The text window shows the busy pointer from its opening until it answers, its text painted,
  // and its 打印 from the click: while the printers are looked up and the print dialog is made,
  // with the normal pointer over the dialog, and until the pages are drawn.
  void theTextWindowIsBusyFromItsOpeningAndFromItsPrint_data() {
    QTest::addColumn<bool>("hasPrinter");
    QTest::newRow("onto a printer") << true;
    QTest::newRow("into a PDF file") << false;
  }
  void theTextWindowIsBusyFromItsOpeningAndFromItsPrint() {
    QFETCH(bool, hasPrinter);
    TestEnv env;
    const QString folder = madeProfileFolder();
    const auto busy = [] { return QApplication::overrideCursor() != nullptr; };
    ScriptedPrompter prompts;
    FrmPrint w(scriptedSeam(), writePrintFile(folder, comboPrintLines(manyTickets(2000), 5, 7, QDateTime::currentDateTime())));
    QVERIFY(busy());
    // Whether the box had painted its text by the time the busy pointer went.
    struct PaintSeen : QObject {
      bool painted = false;
      bool eventFilter(QObject*, QEvent* event) override {
        painted = painted || event->type() == QEvent::Paint;
        return false;
      }
    } seen;
    child<QTextEdit>(w, "RichTextBox1")->viewport()->installEventFilter(&seen);
    w.show();
    QVERIFY(busy());
    QVERIFY(runEventsUntil([&] { return !busy(); }, 5000));
    QVERIFY(seen.painted);

    bool busyAtTheCheck = false;
    w.setPrinterCheck([&] {
      busyAtTheCheck = busy();
      return hasPrinter;
    });
    TextRecorder printed;
    w.setPrinterForTests(&printed);
    bool busyOverTheDialog = true, confirmed = false;
    const auto confirm = printToFileWhenAsked(QDir(env.root()).filePath("打印作业.pdf"), &confirmed);
    // Asked before the dialog is confirmed: the last hook made sees the dialog first.
    const auto dialog = whenShown<QPrintDialog>([&] { busyOverTheDialog = busy(); });
    bool busyAtTheFirstPage = false;
    setPrintStepHookForTests([&](PrintStep step, const QTextDocument&) {
      if (step == PrintStep::Page && printed.runs().size() == 1) busyAtTheFirstPage = busy();
    });
    const auto noHook = qScopeGuard([] { setPrintStepHookForTests({}); });
    const QString pdf = QDir(folder).filePath("文本.pdf");
    if (!hasPrinter) prompts.expectSaveFile(pdf).expectMessage(QDir::toNativeSeparators(pdf));
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    QVERIFY(busyAtTheCheck);
    if (hasPrinter) {
      QVERIFY(confirmed);
      QVERIFY(!busyOverTheDialog);
      QVERIFY(busyAtTheFirstPage);
    } else {
      QVERIFY(QFileInfo::exists(pdf));
    }
    QVERIFY(prompts.allAnswered());
    QVERIFY(!busy());
  }

  // The text window prints a long text, every five of 30 with its reason in 28,504 lines, in a
  // time in proportion to its length: at most a few times as long, line for line, as a tenth of it.
  void theTextWindowPrintsALongTextInProportionToIt() {
    TestEnv env;
    const auto [rows, marks] = allFivesWithReasons(30);
    const QStringList lines = comboPrintLines(rows, 5, 7, QDateTime::currentDateTime(), marks);
    QCOMPARE(lines.size(), 28504);
    const QString folder = madeProfileFolder();
    const auto printingTakes = [&](const QStringList& text, int& pages) {
      FrmPrint w(scriptedSeam(), writePrintFile(folder, text));
      w.setPrinterCheck([] { return true; });
      TextRecorder printed;
      w.setPrinterForTests(&printed);
      bool confirmed = false;
      const auto dialog = printToFileWhenAsked(QDir(env.root()).filePath("打印作业.pdf"), &confirmed);
      const WaitLabel waiting(QStringLiteral("打印 %1 行的文本").arg(text.size()));
      QElapsedTimer clock;
      clock.start();
      QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
      const qint64 ms = clock.elapsed();
      pages = confirmed ? int(printed.pages().size()) : 0;
      return ms;
    };
    ScriptedPrompter prompts;  // nothing is asked or said
    const QStringList tenth = lines.mid(0, lines.size() / 10) << lines.last();
    int shortPages = 0, longPages = 0;
    const qint64 shortMs = printingTakes(tenth, shortPages);
    const qint64 longMs = printingTakes(lines, longPages);
    QVERIFY(shortPages > 30);
    QVERIFY2(longPages > 9 * shortPages, qPrintable(QStringLiteral("%1, %2").arg(longPages).arg(shortPages)));
    QVERIFY(prompts.shown().isEmpty());
    const qint64 bound = 3 * std::max<qint64>(shortMs, 1) * lines.size() / tenth.size();
    QVERIFY2(longMs <= bound, qPrintable(QStringLiteral("%1 ms for %2 lines, %3 ms for %4")
                                             .arg(longMs)
                                             .arg(lines.size())
                                             .arg(shortMs)
                                             .arg(tenth.size())));
  }

  // A PDF file whose bytes find no room, on a page or at its very end, is no file: told as memory
  // running out, and the name keeps the file it held.
  void aPdfWhoseBytesFindNoRoomIsNotStored_data() {
    QTest::addColumn<bool>("atTheEnd");
    QTest::newRow("reached on a page") << false;
    QTest::newRow("reached at the end") << true;
  }
  void aPdfWhoseBytesFindNoRoomIsNotStored() {
    QFETCH(bool, atTheEnd);
    TestEnv env;
    ScriptedPrompter prompts;
    const auto usual = qScopeGuard([] { setPdfByteLimitForTests(-1); });
    const auto document = printDocument(printedDocumentLines(comboPrintLines(manyTickets(2000), 5, 7, QDateTime::currentDateTime())));
    const auto draw = [&](QPagedPaintDevice& device) { return printPages(scriptedSeam(), *document, device); };
    // The whole file first: its size and pages.
    const QString whole = QDir(env.root()).filePath("整个.pdf");
    const PrintResult drawnWhole = writePdfFile(whole, draw);
    QCOMPARE(int(drawnWhole.outcome), int(PrintResult::Outcome::Printed));
    QVERIFY(drawnWhole.pages > 3);
    QCOMPARE(pdfPages(fileBytes(whole)), drawnWhole.pages);
    const qint64 size = QFileInfo(whole).size();

    const QString pdf = QDir(env.root()).filePath("列表.pdf");
    writeBytes(pdf, kOldPdf);
    // A page's bytes go out as the next page begins; the fonts and the index as the drawing ends.
    setPdfByteLimitForTests(atTheEnd ? size - 1 : 1000);
    const PrintResult drawn = writePdfFile(pdf, draw);
    QCOMPARE(int(drawn.outcome), int(PrintResult::Outcome::Failed));
    QCOMPARE(drawn.error, outOfMemoryMessage());
    // On a page the drawing stops there; at the end every page was drawn.
    if (atTheEnd)
      QCOMPARE(drawn.pages, drawnWhole.pages);
    else
      QVERIFY2(drawn.pages < drawnWhole.pages, qPrintable(QString::number(drawn.pages)));
    QCOMPARE(fileBytes(pdf), kOldPdf);
  }

  // Memory running out while the preview draws its own pages is told once, and the print comes
  // back as usual, the busy pointer ended.
  void anOutOfMemoryInThePreviewIsToldOnce() {
    TestEnv env;
    const QString folder = madeProfileFolder();
    int pages = 0;
    const auto usual = qScopeGuard([] { setPrintStepHookForTests({}); });
    setPrintStepHookForTests([&](PrintStep step, const QTextDocument&) {
      if (step == PrintStep::Page && ++pages == 2) throw std::bad_alloc();
    });
    ScriptedPrompter prompts;
    prompts.expectMessage(QStringLiteral("内存不足"));
    const auto preview = whenShown<QPrintPreviewDialog>([] {
      if (auto* d = topLevel<QPrintPreviewDialog>("printPreview")) d->reject();
    });
    PrintCombos(scriptedSeam(), nullptr, manyTickets(2000), 5, 7, folder, previewOutput(false));
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join(';')));
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(prompts.shown().front().contains(outOfMemoryMessage()));
    QVERIFY(pages >= 2);
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // A print for which the memory is not there is refused before anything starts, with 内存不足:
  // the preview's document is not filled, and 存为PDF文件 asks for no name. What fits goes ahead.
  void aPrintThatCannotFitIsRefusedUpFront_data() {
    QTest::addColumn<int>("tickets");
    QTest::addColumn<bool>("fits");
    QTest::newRow("a short list") << 100 << true;
    QTest::newRow("a long list") << 60000 << false;
  }
  void aPrintThatCannotFitIsRefusedUpFront() {
    QFETCH(int, tickets);
    QFETCH(bool, fits);
    TestEnv env;
    const QString folder = madeProfileFolder();
    const QString pdf = QDir(folder).filePath("Print.pdf");
    writeBytes(pdf, kOldPdf);
    const auto usual = qScopeGuard([] {
      setPrintMemoryLeftForTests(-1);
      setPrintStepHookForTests({});
    });
    setPrintMemoryLeftForTests(qint64(40) << 20);
    int filled = 0;
    setPrintStepHookForTests([&](PrintStep step, const QTextDocument&) { filled += step == PrintStep::Fill; });
    ScriptedPrompter prompts;
    if (!fits) prompts.expectMessage(QStringLiteral("内存不足"));
    bool shown = false;
    const auto preview = whenShown<QPrintPreviewDialog>([&] {
      auto* d = topLevel<QPrintPreviewDialog>("printPreview");
      if (!d) return;
      shown = true;
      // Less is left now than its PDF file would take.
      setPrintMemoryLeftForTests(qint64(1) << 20);
      prompts.expectMessage(QStringLiteral("内存不足"));
      d->findChild<QAction*>("savePdf")->trigger();
      d->reject();
    });
    PrintCombos(scriptedSeam(), nullptr, manyTickets(tickets), 5, 7, folder, previewOutput(false));
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join(';')));
    QCOMPARE(shown, fits);
    QCOMPARE(filled > 0, fits);
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(prompts.shown().front().contains(QStringLiteral("没有开始")));
    QVERIFY(prompts.messageIcons().front() == MsgIcon::Warning);
    QVERIFY(prompts.saveSuggestions().isEmpty());
    QCOMPARE(fileBytes(pdf), kOldPdf);
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // On a printer the job begins with the first page drawn: a Cancel before it starts no job and
  // says nothing, a Cancel during the pages says how many pages the job got. Either way
  // the preview stays open for another try.
  void aCancelledPrintKeepsThePreviewOpen_data() {
    QTest::addColumn<int>("cancelAtPage");  // 0: before the first page
    QTest::addColumn<QString>("said");
    QTest::newRow("before the first page is drawn") << 0 << QString();
    QTest::newRow("at the second page") << 2 << QStringLiteral("打印已取消。取消之前已有 2 页写入文件");
  }
  void aCancelledPrintKeepsThePreviewOpen() {
    QFETCH(int, cancelAtPage);
    QFETCH(QString, said);
    TestEnv env;
    const QString folder = madeProfileFolder();
    // The printer writes its job into a file: a job begun is seen there.
    const QString job = QDir(env.root()).filePath("打印作业.pdf");
    // The preview draws without a progress; the print's shows where it is cancelled.
    setWorkProgressDelayForTests(1000000);
    const auto usual = qScopeGuard([] {
      setWorkProgressDelayForTests(-1);
      setPrintStepHookForTests({});
    });
    bool printing = false;
    int pages = 0;
    setPrintStepHookForTests([&](PrintStep step, const QTextDocument&) {
      if (printing && step == PrintStep::Page && ++pages == cancelAtPage) setWorkProgressDelayForTests(0);
    });
    ScriptedPrompter prompts;
    const auto dialog = printToFileWhenAsked(job);
    bool stayed = false;
    const auto preview = whenShown<QPrintPreviewDialog>([&] {
      auto* d = topLevel<QPrintPreviewDialog>("printPreview");
      if (!d) return;
      printing = true;
      prompts.cancelProgress(QStringLiteral("正在排出打印的页面"));
      if (!said.isEmpty()) prompts.expectMessage(said);
      if (cancelAtPage == 0) setWorkProgressDelayForTests(0);
      d->findChild<QAction*>("printNow")->trigger();
      stayed = d->isVisible();
      d->reject();
    });
    PrintCombos(scriptedSeam(), nullptr, manyTickets(2000), 5, 7, folder, previewOutput(true));
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join(';')));
    QVERIFY(printing);
    QVERIFY(stayed);
    QCOMPARE(prompts.shown().size(), said.isEmpty() ? 0 : 1);
    QCOMPARE(QFile::exists(job), cancelAtPage > 0);
    if (cancelAtPage > 0) QCOMPARE(pdfPages(fileBytes(job)), cancelAtPage);
  }

  void exportCommandOpensTheWorkbookOrSaysWhy() {
    TestEnv env;
    const QString path = exportPath("zuhe").value();
    TicketList rows;
    const quint8 a[5] = {1, 2, 3, 4, 5};
    rows.append(a);
    QStringList opened;
    const auto desktop = [&opened](const QString& p) { return opened << p, true; };
    {
      ScriptedPrompter prompts;
      QVERIFY(exportListedCombinations(scriptedSeam(), path, rows, {{"各位数和", {15}}}, desktop));
      QVERIFY(prompts.shown().isEmpty());
      QCOMPARE(opened, QStringList{path});
      QVERIFY(QFile::exists(path));
      QVERIFY(QApplication::overrideCursor() == nullptr);
    }
    {
      ScriptedPrompter prompts;
      prompts.expectMessage("没有找到能打开它的程序");
      QVERIFY(exportListedCombinations(scriptedSeam(), path, rows, {}, [](const QString&) { return false; }));
      QVERIFY(prompts.allAnswered());
      // Reported as done, with the path, not as an error.
      QCOMPARE(prompts.shown().value(0).section('|', 0, 0), QString("多选参数导出"));
      QVERIFY(prompts.shown().value(0).contains("多参数列表已导出到 " + QDir::toNativeSeparators(path)));
      QVERIFY(prompts.messageIcons().front() == MsgIcon::Information);
    }
    {
      // The name is taken by a folder: the cause is told, nothing is opened.
      QVERIFY(QFile::remove(path));
      QVERIFY(QDir().mkpath(path));
      ScriptedPrompter prompts;
      prompts.expectMessage("无法替换");
      QVERIFY(!exportListedCombinations(scriptedSeam(), path, rows, {}, desktop));
      QVERIFY(prompts.allAnswered());
      QVERIFY(prompts.shown().join('\n').contains("列表显示错误"));
      QCOMPARE(opened.size(), 1);
      QVERIFY(QApplication::overrideCursor() == nullptr);
    }
  }
};

QTEST_MAIN(FrmPrintTest)
#include "frm_print_uitest.moc"
