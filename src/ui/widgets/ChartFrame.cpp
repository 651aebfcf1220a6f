/*
 * Prints a chart window as a picture of itself. The menu action and its shortcut lead to
 * printWindow(), which picks a printer or a PDF file and hands either one to printTo() as a paged
 * device. An error travels back as text, empty for success, and is told in one place at the end of
 * printWindow().
 */
#include "ui/widgets/ChartFrame.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSizeGrip>

#include "app/AppTitle.h"
#include "app/Prompter.h"
#include "store/Paths.h"
#include "ui/widgets/FrmPrint.h"
#include "ui/widgets/WindowPlacement.h"

namespace velmora {

ChartFrame::ChartFrame(Prompter& prompter, QWidget* parent)
    : QDialog(parent), hasPrinter(printerAvailable), prompter_(prompter) {
  setSizeGripEnabled(true);
  if (auto* grip = findChild<QSizeGrip*>()) grip->setAccessibleName(QStringLiteral("调整窗口大小"));
  centreOnParentWhenShown(this);

  menu_ = new QMenu(QStringLiteral("打印图形窗体(&P)"), this);
  menu_->setObjectName(QStringLiteral("mnuPt"));
  print_ = menu_->addAction(QStringLiteral("打印图形窗体(&P)"));
  print_->setObjectName(QStringLiteral("mnuPrint"));
  print_->setShortcut(QKeySequence::Print);
  print_->setShortcutContext(Qt::WindowShortcut);
  // The popup hangs on no menu bar, so the window needs the action itself for the shortcut to work
  // while the popup is closed.
  addAction(print_);
  connect(print_, &QAction::triggered, this, &ChartFrame::printWindow);
}

ChartFrame::~ChartFrame() = default;

// The chart's accessible name must be set before this call: the scroll bar names are built from it
// here and do not follow a later change.
void ChartFrame::tellValues(QWidget* chart, const QStringList& values, const QString& none) {
  chart->setAccessibleDescription(values.isEmpty() ? none : values.join(QLatin1Char('\n')));
  // A chart view is a scrolled area: its drawing area and its (mostly hidden) scroll bars are
  // what a reader meets inside it, each named for what it is; the chart's name and values are
  // told once, by the chart.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(chart)) {
    area->viewport()->setAccessibleName(QStringLiteral("绘图区"));
    area->horizontalScrollBar()->setAccessibleName(QStringLiteral("%1横向滚动").arg(chart->accessibleName()));
    area->verticalScrollBar()->setAccessibleName(QStringLiteral("%1纵向滚动").arg(chart->accessibleName()));
  }
}

QString ChartFrame::printTo(QPagedPaintDevice& device) {
  const QPixmap image = grab();
  QPainter painter;
  if (!painter.begin(&device)) return cannotPaintOn(device);
  const QRect page = painter.viewport();
  // The image fills the page as far as its proportions allow: 800 x 600 on a page of 4000 x 6000
  // becomes 4000 x 3000, placed at the top left.
  const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(page.topLeft(), size), image);
  // Ending the painter finishes the job, so a failure can still surface here after the drawing
  // went well.
  if (!painter.end()) return QStringLiteral("打印作业未能完成。");
  return {};
}

void ChartFrame::printWindow() {
  QString error;
  if (hasPrinter && hasPrinter()) {
    QPrinter printer(QPrinter::HighResolution);
    // The token ends with this block, so the busy state is over before an error is told below.
    BusyToken busy = prompter_.busy();
    error = printTo(printer);
  } else {
    const QString path = askPdfPath(prompter_, QStringLiteral("打印到PDF文件"),
                                    QDir(dataDir()).filePath(objectName() + QStringLiteral(".pdf")));
    // No path means no file was chosen: nothing is printed and nothing is told.
    if (path.isEmpty()) return;
    BusyToken busy = prompter_.busy();
    error = writePdfFile(path, [this](QPagedPaintDevice& device) {
              const QString failed = printTo(device);
              return failed.isEmpty() ? PrintResult{} : PrintResult{PrintResult::Outcome::Failed, failed};
            }).error;
  }
  if (!error.isEmpty())
    say(prompter_, QStringLiteral("抱歉！发生错误，图形不能打印！\n%1").arg(error), appTitle(), MsgIcon::Warning);
}

void ChartFrame::contextMenuEvent(QContextMenuEvent* event) { menu_->exec(event->globalPos()); }

}  // namespace velmora
