#include "ui/charts/ChartWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPrinter>

#include "app/AppContext.h"
#include "app/AppTitle.h"
#include "app/Session.h"
#include "app/history/FigLoader.h"
#include "store/Paths.h"
#include "ui/charts/ChartSurface.h"
#include "ui/filter/FrmPrint.h"
#include "ui/widgets/WindowPlacement.h"
#include "ui/shell/WindowKeys.h"

namespace velmora {

ChartWindow::ChartWindow(AppContext& ctx, QWidget* parent) : QDialog(parent), hasPrinter(printerAvailable), ctx_(ctx) {
  setSizeGripEnabled(true);
  centreOnParentWhenShown(this);
  setHelpPage(this, QStringLiteral("analysis.html"));

  menu_ = new QMenu(QStringLiteral("打印图形窗体(&P)"), this);
  menu_->setObjectName(QStringLiteral("mnuPt"));
  print_ = menu_->addAction(QStringLiteral("打印图形窗体(&P)"));
  print_->setObjectName(QStringLiteral("mnuPrint"));
  print_->setShortcut(QKeySequence::Print);
  print_->setShortcutContext(Qt::WindowShortcut);
  addAction(print_);
  connect(print_, &QAction::triggered, this, &ChartWindow::printWindow);

  timer_.setInterval(kFrameMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &ChartWindow::stepAnimation);

  // The analysis window has normally loaded the history; a chart opened without it loads it here.
  Session& s = ctx_.session;
  if (!s.fig().blnFigLoaded && s.dbUser()) {
    QString error;
    if (!LoadFigArrays(s, &error))
      say(ctx_.prompter(), QStringLiteral("历史数据无法读取，图形中没有数据。\n%1").arg(error), appTitle(), MsgIcon::Warning);
  }
}

ChartWindow::~ChartWindow() = default;

Session& ChartWindow::session() const { return ctx_.session; }

QString ChartWindow::printTo(QPrinter& printer) {
  const QPixmap image = grab();
  QPainter painter;
  if (!painter.begin(&printer)) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
      return QStringLiteral("文件 %1 无法写入。").arg(QDir::toNativeSeparators(printer.outputFileName()));
    return QStringLiteral("打印机“%1”无法开始打印。").arg(printer.printerName());
  }
  const QRect page = painter.viewport();
  const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(page.topLeft(), size), image);
  if (!painter.end()) return QStringLiteral("打印作业未能完成。");
  return {};
}

void ChartWindow::printWindow() {
  QString error;
  if (hasPrinter && hasPrinter()) {
    QPrinter printer(QPrinter::HighResolution);
    BusyToken busy = ctx_.prompter().busy();
    error = printTo(printer);
  } else {
    const QString path = ctx_.prompter().saveFile(QStringLiteral("打印到PDF文件"),
                                                  QDir(dataDir()).filePath(objectName() + QStringLiteral(".pdf")),
                                                  QStringLiteral("PDF文件(*.pdf)"));
    if (path.isEmpty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    BusyToken busy = ctx_.prompter().busy();
    error = printTo(printer);
    if (error.isEmpty() && !QFileInfo(path).isFile())
      error = QStringLiteral("文件 %1 没有写成。").arg(QDir::toNativeSeparators(path));
  }
  if (!error.isEmpty())
    say(ctx_.prompter(), QStringLiteral("抱歉！发生错误，图形不能打印！\n%1").arg(error), appTitle(), MsgIcon::Warning);
}

void ChartWindow::animate(ChartSurface* surface, bool blinking) {
  if (animated_ && animated_ != surface) animated_->showStill();
  animated_ = surface;
  plan_ = charts::AnimationPlan{};
  plan_.segments = surface->plot().segmentCount();
  plan_.blink = blinking;
  tick_ = 0;
  surface->showFrame(charts::frameAt(plan_, 0), plan_.blink);
  timer_.start();
}

void ChartWindow::stepAnimation() {
  if (!animated_ || !timer_.isActive()) return;
  ++tick_;
  animated_->showFrame(charts::frameAt(plan_, tick_), plan_.blink);
  if (tick_ >= plan_.tickCount() - 1) {
    timer_.stop();
    emit animationFinished();
  }
}

void ChartWindow::stopAnimation() {
  if (!timer_.isActive()) return;
  tick_ = plan_.tickCount() - 1;
  animated_->showFrame(charts::frameAt(plan_, tick_), plan_.blink);
  timer_.stop();
  emit animationFinished();
}

void ChartWindow::cancelAnimation() {
  timer_.stop();
  if (animated_) animated_->showStill();
}

void ChartWindow::contextMenuEvent(QContextMenuEvent* event) {
  menu_->exec(event->globalPos());
}

void ChartWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && isAnimating()) {
    stopAnimation();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace velmora
