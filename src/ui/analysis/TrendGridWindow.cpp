#include "ui/analysis/TrendGridWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QTableView>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Session.h"
#include "app/analysis/SheetExport.h"
#include "ui/analysis/GridSheetModel.h"
#include "ui/analysis/StatisticItems.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/WindowPlacement.h"

namespace velmora::analysis {

TrendGridWindow::TrendGridWindow(AppContext& ctx, const TrendDescriptor& d, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  setObjectName(QString::fromLatin1(d.window));
  setWindowTitle(d.caption);
  const BusyCursor busy;
  const Session& s = ctx.session;
  sheet_ = std::make_shared<TrendSheet>(HistoryCopy::of(s.fig(), s.intBitnum(), s.blnEspeSL()), d.statistic);

  auto* layout = new QVBoxLayout(this);
  if (sheet_->drawCount() < sheet_->layout().firstDraw) {
    auto* note = new QLabel(sheet_->layout().firstDraw > 1
                                ? QStringLiteral("历史号码太少：每期要和上一期比较，至少要有两期开奖号码。")
                                : QStringLiteral("还没有历史号码。"),
                            this);
    note->setObjectName("lblTooLittle");
    layout->addWidget(note);
  }
  // Named as the menu item that opens it: several grids share one caption.
  grid_ = makeSheetView(this, "MSFlexGrid1", menuWords(d.menuCaption));
  QFont font = grid_->font();
  font.setPointSizeF(d.fontTenthsPt / 10.0);
  grid_->setFont(font);
  grid_->horizontalHeader()->setFont(font);
  grid_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 3);
  if (d.gridTip) grid_->setToolTip(QStringLiteral("可以用鼠标选号，鼠标反键选胆"));
  model_ = new GridSheetModel(sheet_, grid_);
  // The draws' and totals' texts in the highlight colour; the issue column as the header's.
  model_->setPlainColours(QColor(), palette().color(QPalette::Highlight));
  model_->setFixedColours(palette().color(QPalette::Button), palette().color(QPalette::ButtonText));
  grid_->setModel(model_);
  for (int c = 0; c < sheet_->columns(); ++c) setColumnTwips(grid_, c, sheet_->layout().widthTwips[std::size_t(c)]);
  widenForNumbers(grid_, *sheet_);
  layout->addWidget(grid_);

  mnuMlp_ = new QMenu(QStringLiteral("操作(&M)"), this);
  mnuMlp_->setObjectName("mnuMlp");
  QAction* print = mnuMlp_->addAction(QStringLiteral("打印预览(&P)"));
  print->setObjectName("mnuPrint");
  connect(print, &QAction::triggered, this, &TrendGridWindow::mnuPrint_Click);
  // The right button, or the keyboard's menu key, opens the popup.
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { mnuMlp_->exec(grid_->viewport()->mapToGlobal(at)); });
  // The header rows (title and value labels) are the grid's too.
  QHeaderView* header = grid_->horizontalHeader();
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QWidget::customContextMenuRequested, this,
          [this, header](const QPoint& at) { mnuMlp_->exec(header->viewport()->mapToGlobal(at)); });

  grid_->scrollToBottom();
  if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(model_->rowCount() - 1, 0));
  resize(std::min(fittingWidth(grid_) + 24, 1000), 600);
  centreOnParentWhenShown(this);
}


void TrendGridWindow::mnuPrint_Click() {
  const BusyCursor busy;
  // A grid of many draws takes a while: it shows its progress and can be stopped, leaving any
  // earlier workbook as it was.
  QProgressDialog progress(QStringLiteral("正在导出表格..."), QStringLiteral("取消"), 0, sheet_->rows(), this);
  progress.setObjectName(QStringLiteral("exportProgress"));
  progress.setWindowTitle(windowTitle());
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(1000);
  exportGridCommand(ctx_, *sheet_, [&progress](qsizetype done, qsizetype) {
    progress.setValue(int(done));
    return !progress.wasCanceled();
  });
}

}  // namespace velmora::analysis
