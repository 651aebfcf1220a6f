/*
 * Shows the lines of a rotation in a read-only grid together with their cost, and prints them in
 * two ways. The constructor moves the lines into the model, and the cost, the preview and the
 * direct printout all read them from there. The preview hands them on with session data, while the
 * direct printout paints its own pages.
 */
#include "ui/sixnum/AganFRote.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "app/history/HistoryStore.h"
#include "app/sixnum/RotationListModel.h"
#include "engine/generation/SixRotation.h"
#include "store/Paths.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/shell/WindowKeys.h"

namespace velmora {

namespace {

QPushButton* commandButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  // In a dialog a push button is auto-default unless told otherwise, and Enter would then press
  // one of them, which could start a printout.
  b->setAutoDefault(false);
  return b;
}

// Twips to pixels of the view.
int pixels(const QWidget* w, int twips) { return twips * w->logicalDpiX() / 1440; }

}  // namespace

AganFRote::AganFRote(AppContext& ctx, QStringList lines, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("aganFRote"));
  setHelpPage(this, QStringLiteral("sixnumber.html"));
  setWindowTitle(QStringLiteral("旋转排列"));

  model_ = new RotationListModel(std::move(lines), this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
  grid_->setAccessibleName(QStringLiteral("旋转排列组合"));
  grid_->setModel(model_);
  // Tab leaves the grid for the buttons instead of stepping through its cells.
  grid_->setTabKeyNavigation(false);
  grid_->horizontalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setWordWrap(false);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
  grid_->verticalHeader()->setMinimumWidth(pixels(grid_, 500));
  // A column takes the larger of two widths, so that a big font does not cut the text: 2000 twips,
  // which at 96 dpi is 2000 * 96 / 1440 = 133 pixels, or six numbers written as " 00" plus 12
  // pixels.
  const int lineWidth = std::max(pixels(grid_, 2000), grid_->fontMetrics().horizontalAdvance(QStringLiteral(" 00")) * 6 + 12);
  for (int c = 0; c < kRotationLinesPerRow; ++c) grid_->setColumnWidth(c, lineWidth);

  auto* costCaption = new QLabel(QStringLiteral("单注旋转所需总金额:"), this);
  costCaption->setObjectName(QStringLiteral("Label5"));
  auto* cost = new QLabel(rotationCost(model_->lines().size()), this);
  cost->setObjectName(QStringLiteral("Label6"));
  costCaption->setBuddy(cost);
  auto* preview = commandButton(QStringLiteral("CmdPrint_0"), QStringLiteral("打印预览(&P)"), this);
  auto* direct = commandButton(QStringLiteral("CmdPrint_1"), QStringLiteral("直接打印(&T)"), this);
  auto* leave = commandButton(QStringLiteral("cmdQut"), QStringLiteral("返回(&E)"), this);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(costCaption);
  bottom->addWidget(cost);
  bottom->addStretch(1);
  bottom->addWidget(preview);
  bottom->addWidget(direct);
  bottom->addWidget(leave);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addLayout(bottom);
  // As wide as the five lines of a row, within the smallest screen the program is laid out for.
  resize(std::min(1000, grid_->verticalHeader()->minimumWidth() + kRotationLinesPerRow * lineWidth + 60), 560);

  connect(preview, &QPushButton::clicked, this, &AganFRote::printPreview);
  connect(direct, &QPushButton::clicked, this, &AganFRote::printDirectly);
  connect(leave, &QPushButton::clicked, this, &QDialog::accept);
}

const QStringList& AganFRote::lines() const { return model_->lines(); }

void AganFRote::printPreview() {
  // Works on a copy: the context's opener fills in for this call only, and one given through
  // setPrintOutput takes precedence.
  PrintOutput output = printOutput_;
  if (!output.openFile) output.openFile = ctx_.openFile;
  const QStringList& all = model_->lines();
  PrintRoteLines(ctx_.prompter(), this, all, int(all.size()), ctx_.session.intDayin(), history::nextIssue(ctx_.session),
                 profileDir(ctx_.session.strUser()), output);
}

void AganFRote::printDirectly() {
  const QStringList printed = directPrintLines(model_->lines());
  QPrinter printer(QPrinter::HighResolution);
  if (setupPrinter_) setupPrinter_(printer);
  // Without a printer Qt's printer stands for a PDF file; only a file named for it is printed to.
  const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
  // An unset printer check counts as no printer; a named output file needs no check.
  const bool hasPrinter = toFile || (printOutput_.hasPrinter && printOutput_.hasPrinter());
  QPainter painter;
  // The painter is begun last, once the other tests have passed, and a failure to begin ends in
  // the same message.
  if (!hasPrinter || !printer.isValid() || !painter.begin(&printer)) {
    ctx_.prompter().message(QStringLiteral("请您检查打印机是否正确安装并且无故障设置"), QStringLiteral("打印机错误"),
                            MsgIcon::Warning);
    return;
  }
  BusyCursor busy;
  QFont font;
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(9);
  painter.setFont(font);
  // Taken from the painter after its font is set, so the heights are in the printer's own units
  // and comparable with the page height.
  const QFontMetrics metrics = painter.fontMetrics();
  const int pageHeight = painter.device()->height();
  int top = 0;
  for (const QString& line : printed) {
    // The test for top > 0 keeps a line taller than the page from causing an empty page before it.
    // With height 40, spacing 45 and page height 100, lines start at 0 and 45; the third would end
    // at 130 and starts a new page.
    if (top > 0 && top + metrics.height() > pageHeight) {
      printer.newPage();
      top = 0;
    }
    // Text is drawn from its baseline, so the ascent is added to put the line's upper edge at
    // `top`.
    painter.drawText(0, top + metrics.ascent(), line);
    top += metrics.lineSpacing();
  }
  painter.end();
}

}  // namespace velmora
