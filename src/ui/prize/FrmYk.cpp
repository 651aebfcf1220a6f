#include "ui/prize/FrmYk.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "ui/widgets/FrmPrint.h"
#include "ui/shell/WindowKeys.h"

namespace velmora {

namespace {

const QString kCaption = QStringLiteral("盈亏报告");
const QString kDeleteTitle = QStringLiteral("删除清空");
// The lines a report shows at once; a longer one fills in beside the window, this many at a step.
constexpr qsizetype kLinesAtOnce = 2000;

// The note under a report that is longer than shown.
QString leftOutNote(bool linesCut, qsizetype shownLines, bool stoppedEarly) {
  QStringList left;
  if (linesCut) left << QStringLiteral("过长的行只显示开头(以…结尾)");
  if (stoppedEarly) left << QStringLiteral("只显示了前%1行").arg(shownLines);
  return QStringLiteral("（这份盈亏报告比显示的长：%1。）").arg(left.join(QStringLiteral("，")));
}

// A report the program wrote is shown whole; one of another hand is shown within the bound, and
// says so under a blank line.
QStringList leftOut(const prize::ShownReport& report) {
  if (!report.linesCut && !report.stoppedEarly) return {};
  return {QString(), leftOutNote(report.linesCut, report.lines.size(), report.stoppedEarly)};
}

// Adds `lines` at the end of `box`, one paragraph a line.
void appendLines(QPlainTextEdit* box, const QStringList& lines) { box->appendPlainText(lines.join(QLatin1Char('\n'))); }

QPushButton* commandButton(const char* name, const QString& caption, const QString& tip, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  if (!tip.isEmpty()) b->setToolTip(tip);
  return b;
}

}  // namespace

FrmYk::FrmYk(AppContext& ctx, QWidget* parent) : FrmYk(ctx.session.strUser(), ctx.prompter(), parent) {}

FrmYk::FrmYk(const QString& profile, Prompter& prompter, QWidget* parent)
    : QDialog(parent), folder_(prize::reportFolder(profile)), prompter_(prompter), hasPrinter_(printerAvailable) {
  setObjectName(QStringLiteral("frmYk"));
  setHelpPage(this, QStringLiteral("prize.html"));
  setWindowTitle(kCaption);

  auto* hint = new QLabel(
      QStringLiteral("请在下面指定查询历史购买彩票的日期和时间(选择察看请在左边选项框内打勾)"), this);
  hint->setObjectName(QStringLiteral("Label1"));
  hint->setWordWrap(true);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("List1"));
  list_->setAccessibleName(QStringLiteral("盈亏报告列表"));
  hint->setBuddy(list_);
  // A plain text box lays out only the lines in sight: a report of 70,000 lines laid out whole
  // froze the window for more than a second after it had filled.
  box_ = new QPlainTextEdit(this);
  box_->setObjectName(QStringLiteral("RichTextBox1"));
  box_->setAccessibleName(QStringLiteral("盈亏报告内容"));
  box_->setReadOnly(true);
  box_->setLineWrapMode(QPlainTextEdit::NoWrap);
  box_->document()->setUndoRedoEnabled(false);

  auto* previous = commandButton("Command1", QStringLiteral("上一次(&P)"), QStringLiteral("显示上次中奖查询产生的盈亏报告"), this);
  auto* next = commandButton("Command2", QStringLiteral("下一次(&N)"), QStringLiteral("显示下次中奖查询产生的盈亏报告"), this);
  auto* print = commandButton("Command4", QStringLiteral("打印(P)"), QStringLiteral("通过打印机将该报告打印"), this);
  auto* deleteTickedCmd = commandButton("Command6", QStringLiteral("指定删除(&D)"), QString(), this);
  auto* deleteAllCmd = commandButton("Command5", QStringLiteral("全部删除(&R)"), QString(), this);
  auto* close = commandButton("Command3", QStringLiteral("关闭(&C)"), QStringLiteral("关闭该窗口"), this);

  auto* left = new QVBoxLayout;
  left->addWidget(hint);
  left->addWidget(list_, 1);
  auto* panes = new QHBoxLayout;
  panes->addLayout(left, 2);
  panes->addWidget(box_, 3);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {previous, next, print, deleteTickedCmd, deleteAllCmd}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes, 1);
  layout->addLayout(buttons);
  resize(820, 520);

  // Newest first: the earlier report is further down the list.
  connect(previous, &QPushButton::clicked, this, [this] {
    if (pos_ + 1 < int(reports_.size())) showReport(pos_ + 1);
  });
  connect(next, &QPushButton::clicked, this, [this] {
    if (pos_ > 0) showReport(pos_ - 1);
  });
  connect(print, &QPushButton::clicked, this, &FrmYk::printReport);
  connect(deleteTickedCmd, &QPushButton::clicked, this, &FrmYk::deleteTicked);
  connect(deleteAllCmd, &QPushButton::clicked, this, &FrmYk::deleteAll);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemChanged, this, &FrmYk::itemTicked);
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { showReport(list_->row(item)); });
  fillStep_ = new QTimer(this);
  fillStep_->setSingleShot(true);
  fillStep_->setInterval(0);
  connect(fillStep_, &QTimer::timeout, this, &FrmYk::fillPart);

  listReports();
}

FrmYk::~FrmYk() = default;

void FrmYk::listReports() {
  stopFill();
  listing_ = true;
  list_->clear();
  box_->clear();
  pos_ = -1;
  reports_ = prize::listReports(folder_);
  for (const prize::ReportEntry& entry : reports_) {
    auto* item = new QListWidgetItem(entry.item, list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  listing_ = false;
  if (!reports_.empty()) showReport(0);
}

void FrmYk::showReport(int position) {
  if (position < 0 || position >= int(reports_.size())) return;
  stopFill();
  pos_ = position;
  list_->setCurrentRow(position);
  // The busy pointer from the click until the whole report is in the box.
  auto work = std::make_unique<WorkProgress>(prompter_, QStringLiteral("正在显示盈亏报告..."), kCaption,
                                             QStringLiteral("reportProgress"));
  QString error;
  std::optional<prize::ReportReader> reader =
      prize::ReportReader::open(reports_[size_t(position)].path, prize::kShownReportBytes, prize::kShownReportLines, &error);
  if (!reader || !reader->readMore(kLinesAtOnce, &error)) {
    work->finish();
    cannotShow(error);
    return;
  }
  if (reader->atEnd()) {
    const prize::ShownReport report = reader->take();
    box_->setPlainText((report.lines + leftOut(report)).join('\n'));
    return;
  }
  // A long report: its start at once, and the rest a part at a time beside the window.
  box_->setPlainText(reader->shown().lines.join('\n'));
  filled_ = reader->shown().lines.size();
  reader_ = std::make_unique<prize::ReportReader>(std::move(*reader));
  fill_ = std::move(work);
  fillStep_->start();
}

void FrmYk::fillPart() {
  if (!fill_ || !reader_) return;
  QString error;
  if (!reader_->readMore(kLinesAtOnce, &error)) {
    stopFill();
    cannotShow(error);
    return;
  }
  const prize::ShownReport& report = reader_->shown();
  appendLines(box_, report.lines.mid(filled_));
  filled_ = report.lines.size();
  if (!reader_->atEnd()) {
    if (fill_->reached(reader_->permille())) {
      fillStep_->start();
      return;
    }
    // Stopped by the player: what is in shows, and says that it is not all.
    appendLines(box_, {QString(), leftOutNote(report.linesCut, filled_, true)});
  } else if (const QStringList note = leftOut(report); !note.isEmpty()) {
    appendLines(box_, note);
  }
  stopFill();
}

void FrmYk::stopFill() {
  fillStep_->stop();
  reader_.reset();
  filled_ = 0;
  fill_.reset();
}

void FrmYk::cannotShow(const QString& error) {
  box_->clear();
  prompter_.message(QStringLiteral("这份盈亏报告无法读取:%1").arg(error), kCaption, MsgIcon::Warning);
}

void FrmYk::itemTicked(QListWidgetItem* item) {
  if (!listing_) showReport(list_->row(item));
}

// The shown report (or its selected part) in the print preview: onto the printer, or into a PDF
// file when there is none, as every list of the program prints.
void FrmYk::printReport() {
  if (pos_ < 0) return;
  auto work = startPrintWork(prompter_);
  const QTextCursor cursor = box_->textCursor();
  // A selection spanning lines holds paragraph separators where the lines break.
  const QString text = cursor.hasSelection() ? cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                                             : box_->toPlainText();
  previewLines(prompter_, this, text.split(QLatin1Char('\n')), folder_, hasPrinter_ && hasPrinter_(), std::move(work));
}

void FrmYk::deleteTicked() {
  const MsgAnswer answer = askYesNoLoss(prompter_,
      QStringLiteral("阁下是否确定删除指定的(前面打勾的)历史盈亏纪录？删除后将永久性不可回收的删除！"), kDeleteTitle,
      MsgIcon::Question);
  if (answer != MsgAnswer::Yes) return;
  QStringList ticked;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) ticked << reports_[size_t(i)].path;
  const QStringList failed = prize::deleteReports(ticked);
  listReports();
  tellUndeleted(failed);
}

void FrmYk::deleteAll() {
  const MsgAnswer answer = askYesNoLoss(prompter_,
      QStringLiteral("阁下是否确定删除以前所有的历史盈亏纪录？删除后将永久性不可回收的删除！"), kDeleteTitle,
      MsgIcon::Question);
  if (answer != MsgAnswer::Yes) return;
  const QStringList failed = prize::deleteAllReports(folder_);
  listReports();
  tellUndeleted(failed);
}

void FrmYk::tellUndeleted(const QStringList& failed) {
  if (failed.isEmpty()) return;
  prompter_.message(QStringLiteral("以下盈亏报告无法删除:\n%1").arg(failed.join('\n')), kDeleteTitle, MsgIcon::Warning);
}

}  // namespace velmora
