#include "ui/prize/GAganDj.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/ValueLabel.h"
#include "ui/widgets/WindowPlacement.h"
#include "app/Prompter.h"
#include "app/prize/PrizeListModel.h"
#include "app/filter/CombinationListModel.h"
#include "ui/shell/WindowKeys.h"

namespace velmora {

namespace {

const QString kCaption = QStringLiteral(
    "排列组合中奖查询（最后一次复选/胆拖组合结果与最后一次历史号码对奖，可以在“用户设置”中对中奖规则进行设置）");
const QString kSixCaption = QStringLiteral(
    "排列组合中奖查询（最后一次复选/胆拖复6结果与最后一次历史号码对奖，可以在“用户设置”中对中奖规则进行设置）");
const QString kMessageTitle = QStringLiteral("中奖查询");

// Summary rows where the filtered entries begin under their label.
constexpr int kFilteredLabelRowSpecial = 9;
constexpr int kFilteredLabelRowPlain = 7;
constexpr int kSummaryRows = 20;

QPushButton* commandButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}

QLabel* namedLabel(const char* name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

QTableView* listView(const char* name, const QString& accessible, QAbstractItemModel* model, QWidget* parent) {
  auto* v = new QTableView(parent);
  v->setObjectName(QLatin1String(name));
  v->setAccessibleName(accessible);
  v->setModel(model);
  v->setTabKeyNavigation(false);
  v->verticalHeader()->hide();
  v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setWordWrap(false);
  return v;
}

// Column widths in twips, as wide at least as their headings.
void setWidths(QTableView* view, const std::vector<int>& twips) {
  const int dpi = view->logicalDpiX();
  for (size_t c = 0; c < twips.size(); ++c) {
    const int wanted = twips[c] * dpi / 1440;
    const QString text = view->model()->headerData(int(c), Qt::Horizontal).toString();
    const int heading = view->horizontalHeader()->fontMetrics().horizontalAdvance(text) + 12;
    view->setColumnWidth(int(c), std::max(wanted, heading));
  }
}

QString money(qint64 yuan) { return QString::number(yuan) + QStringLiteral("元"); }

}  // namespace

std::unique_ptr<GAganDj> GAganDj::open(const PrizeCheckSetup& setup, QWidget* parent) {
  return viewOf(prize::PrizeCheckController::open(setup), parent);
}

std::unique_ptr<GAganDj> GAganDj::open(AppContext& ctx, const QString& table, QWidget* parent) {
  return viewOf(prize::PrizeCheckController::open(ctx, table), parent);
}

std::unique_ptr<GAganDj> GAganDj::viewOf(std::unique_ptr<prize::PrizeCheckController> check, QWidget* parent) {
  if (!check) return nullptr;
  std::unique_ptr<GAganDj> window(new GAganDj(std::move(check), parent));
  window->controller_->storeColumns();
  return window;
}

GAganDj::GAganDj(std::unique_ptr<prize::PrizeCheckController> check, QWidget* parent)
    : QDialog(parent), controller_(std::move(check)) {
  setObjectName(sixNumber() ? QStringLiteral("GAganfDj") : QStringLiteral("GAganDj"));
  setHelpPage(this, QStringLiteral("prize.html"));
  setWindowTitle(sixNumber() ? kSixCaption : kCaption);
  if (sixNumber())
    buildGroupWindow();
  else
    buildWindow();
}

GAganDj::~GAganDj() = default;

void GAganDj::done(int result) {
  // The columns' write ends beside the window (no input is taken meanwhile); a close that still
  // arrives meanwhile is refused instead of running inside the first one.
  if (closing_) return;
  {
    const QScopedValueRollback<bool> closing(closing_, true);
    waitForStoredColumns();
  }
  QDialog::done(result);
}

void GAganDj::buildWindow() {
  boughtModel_ = new prize::PrizeListModel(rows(), result(), rules(), false, this);
  filteredModel_ = new prize::PrizeListModel(rows(), result(), rules(), true, this);
  filteredModel_->setRows(prize::rowsOfKind(rows(), true));
  boughtModel_->setRows(prize::rowsOfKind(rows(), false));
  boughtView_ = listView("MSFlexGrid1", QStringLiteral("投注组合"), boughtModel_, this);
  filteredView_ = listView("MSFlexGrid3", QStringLiteral("被过滤组合"), filteredModel_, this);
  const bool special = rules().specialGame;
  // The filtered list's columns are as wide as the long headings a sort or a page gives them; its
  // reasons take what the list's width leaves.
  filteredModel_->setLongHeadings(true);
  if (special) {
    setWidths(boughtView_, {500, 400, 400, 400, 400, 400, 500, 500, 500, 500});
    setWidths(filteredView_, {500, 400, 400, 400, 400, 400, 500, 500, 500, 500});
  } else {
    setWidths(boughtView_, {1000, 800, 800, 800, 800, 800, 800, 800, 800});
    setWidths(filteredView_, {500, 400, 400, 400, 400, 400, 500, 500, 500});
  }
  filteredModel_->setLongHeadings(false);
  filteredView_->horizontalHeader()->setStretchLastSection(true);

  // The rows the levels and "被滤" take; none empty below the last.
  const int summaryRows = (rules().specialGame ? kFilteredLabelRowSpecial : kFilteredLabelRowPlain) + 1 + rules().levelCount();
  summary_ = new QTableWidget(std::min(summaryRows, kSummaryRows), 2, this);
  summary_->setObjectName(QStringLiteral("MSFlexGrid2"));
  summary_->setAccessibleName(QStringLiteral("中奖汇总"));
  summary_->setTabKeyNavigation(false);
  summary_->setHorizontalHeaderLabels({QStringLiteral("中奖等级"), QStringLiteral("中奖注数")});
  summary_->verticalHeader()->hide();
  // Rows as high as the lists' rows.
  summary_->verticalHeader()->setDefaultSectionSize(boughtView_->verticalHeader()->defaultSectionSize());
  summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  summary_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  fillSummary();
  // As wide as its level names and counts, whatever the lists beside it leave.
  summary_->resizeColumnsToContents();
  summary_->setFixedWidth(summary_->horizontalHeader()->length() + 2 * summary_->frameWidth() +
                          summary_->verticalScrollBar()->sizeHint().width());
  summary_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

  auto* boughtTitle = namedLabel("Label7_0", QStringLiteral("投注组合情况排列总表(合计：%1注)").arg(result().bought), this);
  auto* filteredTitle =
      namedLabel("Label7_1", QStringLiteral("被过滤滤掉组合情况排列总表(合计：%1注)").arg(result().filtered), this);

  boughtPage_ = new QLineEdit(QStringLiteral("1"), this);
  boughtPage_->setObjectName(QStringLiteral("Text1"));
  boughtPage_->setAccessibleName(QStringLiteral("投注组合页码"));
  filteredPage_ = new QLineEdit(QStringLiteral("1"), this);
  filteredPage_->setObjectName(QStringLiteral("Text2"));
  filteredPage_->setAccessibleName(QStringLiteral("被过滤组合页码"));
  for (QLineEdit* box : {boughtPage_, filteredPage_}) box->setMaximumWidth(box->fontMetrics().horizontalAdvance("0000000"));
  auto* boughtPageCmd = commandButton("Command111", QStringLiteral("翻页(&U)"), this);
  // The second page button shares the first one's letter, which stays with the first.
  auto* filteredPageCmd = commandButton("Command2", QStringLiteral("翻页(U)"), this);
  // The two page commands look alike; a screen reader names the list each one pages.
  boughtPageCmd->setAccessibleName(QStringLiteral("投注组合翻页"));
  filteredPageCmd->setAccessibleName(QStringLiteral("被过滤组合翻页"));
  auto* sort = commandButton("Command1", QStringLiteral("中奖排序(&A)"), this);
  auto* leave = commandButton("cmdQut", QStringLiteral("添加到盈亏报告并返回(&E)"), this);
  leave->setToolTip(QStringLiteral("返回主页面"));

  spent_ = valueLabel("Label6", QStringLiteral("所需金额"), this);
  income_ = valueLabel("Label1", QStringLiteral("收入金额"), this);
  profit_ = valueLabel("Label8", QStringLiteral("盈亏金额"), this);
  showMoney();

  // Each list has its page box under it; the money and the commands take the bottom row. The
  // lists stand one above the other, each as wide as the summary leaves, so that every column
  // (the hits, levels and prizes the window is for, and the reasons) is in sight on a laptop's
  // screen; the summary stands beside them.
  auto pageRow = [this](QLineEdit* box, const char* label, QPushButton* command) {
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    row->addWidget(namedLabel(label, QStringLiteral("页"), this));
    row->addWidget(command);
    row->addStretch(1);
    return row;
  };
  auto* lists = new QVBoxLayout;
  lists->addWidget(boughtTitle);
  lists->addWidget(boughtView_, 1);
  lists->addLayout(pageRow(boughtPage_, "Label2", boughtPageCmd));
  lists->addWidget(filteredTitle);
  lists->addWidget(filteredView_, 1);
  lists->addLayout(pageRow(filteredPage_, "Label9", filteredPageCmd));
  auto* side = new QVBoxLayout;
  side->addSpacing(boughtTitle->sizeHint().height());
  side->addWidget(summary_, 1);
  auto* grids = new QHBoxLayout;
  grids->addLayout(lists, 1);
  grids->addLayout(side, 0);
  // Long titles wrap rather than widen the window.
  for (QLabel* title : {boughtTitle, filteredTitle}) title->setWordWrap(true);

  auto* bottom = new QHBoxLayout;
  const std::pair<const char*, QString> captions[] = {
      {"Label5", QStringLiteral("所需金额:")}, {"Label3", QStringLiteral("收入金额:")}, {"Label4", QStringLiteral("盈亏金额:")}};
  QLabel* values[] = {spent_, income_, profit_};
  for (int i = 0; i < 3; ++i) {
    QLabel* caption = namedLabel(captions[i].first, captions[i].second, this);
    caption->setBuddy(values[i]);
    bottom->addWidget(caption);
    bottom->addWidget(values[i]);
    bottom->addSpacing(12);
  }
  bottom->addStretch(1);
  bottom->addWidget(sort);
  bottom->addWidget(leave);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grids, 1);
  layout->addLayout(bottom);
  resizeWithinWorkArea(this, QSize(1100, 760));

  connect(sort, &QPushButton::clicked, this, &GAganDj::sortLists);
  connect(boughtPageCmd, &QPushButton::clicked, this, [this] { showPage(false); });
  connect(filteredPageCmd, &QPushButton::clicked, this, [this] { showPage(true); });
  connect(leave, &QPushButton::clicked, this, &GAganDj::leaveWithReport);
}

// The six-number check: one list of the bought groups, their cost, the sort and page commands.
void GAganDj::buildGroupWindow() {
  boughtModel_ = new prize::PrizeListModel(rows(), result(), rules(), false, this);
  // The first page, as the title says: all C(30,6) groups in one list would hold the opening.
  boughtModel_->setRows(prize::pageOfRows(rows(), false, 0));
  boughtView_ = listView("MSFlexGrid1", QStringLiteral("投注组合"), boughtModel_, this);
  std::vector<int> widths(size_t(boughtModel_->columnCount()), 800);
  widths[0] = 1000;
  setWidths(boughtView_, widths);

  auto* title = namedLabel("Label7", QStringLiteral("复选组合情况排列总表（每页至多显示10000注）："), this);
  boughtPage_ = new QLineEdit(QStringLiteral("1"), this);
  boughtPage_->setObjectName(QStringLiteral("Text1"));
  boughtPage_->setAccessibleName(QStringLiteral("投注组合页码"));
  boughtPage_->setMaximumWidth(boughtPage_->fontMetrics().horizontalAdvance("0000000"));
  auto* pageCmd = commandButton("Command111", QStringLiteral("翻页(&U)"), this);
  auto* sort = commandButton("Command1", QStringLiteral("中奖排序(&A)"), this);
  auto* leave = commandButton("cmdQut", QStringLiteral("返回(&E)"), this);
  leave->setToolTip(QStringLiteral("返回主页面"));
  spent_ = valueLabel("Label6", QStringLiteral("所需金额"), this);
  showValue(spent_, money(result().spent));
  QLabel* spentCaption = namedLabel("Label5", QStringLiteral("所需金额:"), this);
  spentCaption->setBuddy(spent_);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(boughtPage_);
  bottom->addWidget(namedLabel("Label2", QStringLiteral("页"), this));
  bottom->addWidget(pageCmd);
  bottom->addStretch(1);
  bottom->addWidget(spentCaption);
  bottom->addWidget(spent_);
  bottom->addStretch(1);
  bottom->addWidget(sort);
  bottom->addWidget(leave);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(boughtView_, 1);
  layout->addLayout(bottom);
  resizeWithinWorkArea(this, QSize(760, 600));

  connect(sort, &QPushButton::clicked, this, &GAganDj::sortLists);
  connect(pageCmd, &QPushButton::clicked, this, [this] { showPage(false); });
  // Nothing to report: the return command only closes.
  connect(leave, &QPushButton::clicked, this, &QDialog::accept);
}

void GAganDj::fillSummary() {
  auto put = [this](int row, const QString& label, std::optional<qint64> count) {
    summary_->setItem(row, 0, new QTableWidgetItem(label));
    if (count) summary_->setItem(row, 1, new QTableWidgetItem(QString::number(*count)));
  };
  const int levels = rules().levelCount();
  for (int k = 1; k <= levels; ++k) put(k - 1, prize::levelLabel(rules(), k), result().boughtWins[size_t(k)]);
  const int filteredRow = rules().specialGame ? kFilteredLabelRowSpecial : kFilteredLabelRowPlain;
  put(filteredRow, QStringLiteral("被滤"), std::nullopt);
  for (int k = 1; k <= levels; ++k)
    put(filteredRow + k, prize::levelLabel(rules(), k), result().filteredWins[size_t(k)]);
}

void GAganDj::showMoney() {
  showValue(spent_, money(result().spent));
  showValue(income_, money(result().income));
  showValue(profit_, money(result().profit()));
  QPalette palette = profit_->palette();
  palette.setColor(QPalette::WindowText, result().profit() > 0 ? QColor(0, 255, 0) : QColor(255, 0, 0));
  profit_->setPalette(palette);
}

void GAganDj::sortLists() {
  BusyCursor busy;
  if (filteredModel_) {
    filteredModel_->setRows(prize::sortedByHits(rows(), result(), true, rules().specialGame));
    filteredModel_->setLongHeadings(true);
  }
  boughtModel_->setRows(prize::sortedByHits(rows(), result(), false, rules().specialGame));
  reportSorted_ = true;
}

void GAganDj::showPage(bool filtered) {
  QLineEdit* box = filtered ? filteredPage_ : boughtPage_;
  if (sixNumber()) {
    // The groups page as the six-number window pages them: a page from 1 to the last, or a word.
    const std::optional<int> block = filter::pageWithin(box->text(), filter::pageCountOf(rows().idx));
    if (!block) {
      controller_->prompter().message(filter::pageRangeText(filter::pageCountOf(rows().idx)), kMessageTitle,
                                      MsgIcon::Warning);
      box->setFocus();
      return;
    }
    boughtModel_->setRows(prize::pageOfRows(rows(), false, *block));
    boughtModel_->setLongHeadings(true);
    return;
  }
  bool ok = false;
  const double typed = box->text().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(typed)) {
    controller_->prompter().message(QStringLiteral("请在页码框中输入页码(1为第1页)."), kMessageTitle,
                                    MsgIcon::Warning);
    box->setFocus();
    return;
  }
  // Halves go to the even neighbour; a page far beyond the table is simply empty.
  const double block = std::nearbyint(std::clamp(typed - 1, -1.0, 1e12));
  prize::PrizeListModel* model = filtered ? filteredModel_ : boughtModel_;
  model->setRows(prize::pageOfRows(rows(), filtered, static_cast<qint64>(block)));
  model->setLongHeadings(true);
  if (!filtered) reportSorted_ = false;
}

void GAganDj::leaveWithReport() {
  if (controller_->writeReport(reportSorted_)) accept();
}

}  // namespace velmora
