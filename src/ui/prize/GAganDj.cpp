#include "ui/prize/GAganDj.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/AppContext.h"
#include "app/StoreWait.h"
#include "ui/widgets/BusyCursor.h"
#include "ui/widgets/ValueLabel.h"
#include "ui/widgets/WindowPlacement.h"
#include "store/Database.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "app/shell/ProfileOpener.h"
#include "app/prize/PrizeListModel.h"
#include "engine/prize/PrizeReport.h"
#include "app/filter/CombinationListModel.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "store/Schemas.h"
#include "store/StoreWorker.h"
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

// The rows to check, read by the profile's store worker while the windows paint (all six-number
// groups take a while); a failure is thrown here, on the window's thread.
prize::PrizeRows readRows(const PrizeCheckSetup& setup) {
  const std::shared_ptr<StoreWorker> worker = StoreWorker::of(setup.db.path());
  if (!worker) return prize::loadPrizeRows(setup.db, setup.table, setup.width);
  auto rows = std::make_shared<prize::PrizeRows>();
  std::optional<JobFailure> failure;
  const quint64 job = worker->post(
      [rows, table = setup.table, width = setup.width](Database& db) { *rows = prize::loadPrizeRows(db, table, width); },
      nullptr, [&failure](const std::optional<JobFailure>& f) { failure = f; });
  waitForStoreJob(*worker, job, setup.prompter, QStringLiteral("正在读取组合，请稍候……"), kMessageTitle);
  if (failure) throw failure->exception();
  return std::move(*rows);
}

}  // namespace

std::unique_ptr<GAganDj> GAganDj::open(const PrizeCheckSetup& setup, QWidget* parent) {
  const auto draw = prize::newestDraw(setup.history);
  if (!draw) {
    setup.prompter.message(QStringLiteral("还没有开奖号码,无法对奖.请先输入或下载历史开奖号码."), kMessageTitle,
                           MsgIcon::Warning);
    return nullptr;
  }
  if (!setup.db.tableExists(setup.table)) {
    setup.prompter.message(QStringLiteral("还没有可以对奖的组合,请先排列组合并过滤."), kMessageTitle, MsgIcon::Warning);
    return nullptr;
  }
  std::unique_ptr<GAganDj> window;
  QString error;
  {
    BusyCursor busy;
    try {
      prize::PrizeRows rows = setup.rowsInMemory ? prize::prizeRowsFromTable(*setup.rowsInMemory)
                                                 : readRows(setup);
      // Six-number groups win no level: their check counts hits alone.
      prize::PrizeRules rules =
          setup.width == prize::kSixNumberWidth ? prize::hitsOnlyRules(setup.specialGame) : setup.rules;
      window.reset(new GAganDj(setup, std::move(rows), *draw, std::move(rules), parent));
    } catch (const std::exception& e) {
      error = dbErrorMessage(e, setup.db);
      // A damaged file is offered its rebuild; the check then starts again on the new file.
      if (setup.rebuildIfDamaged && setup.rebuildIfDamaged(e)) {
        PrizeCheckSetup again = setup;
        again.rebuildIfDamaged = nullptr;
        return open(again, parent);
      }
    }
  }
  if (!window) {
    setup.prompter.message(QStringLiteral("组合无法读取:%1").arg(error), kMessageTitle, MsgIcon::Critical);
    return nullptr;
  }
  window->storeColumns(setup.db.path());
  return window;
}

std::unique_ptr<GAganDj> GAganDj::open(AppContext& ctx, const QString& table, QWidget* parent) {
  Session& s = ctx.session;
  Prompter& prompter = ctx.prompter();
  if (!s.dbFilnum()) {
    prompter.message(QStringLiteral("用户的组合数据库没有打开,无法对奖."), kMessageTitle, MsgIcon::Warning);
    return nullptr;
  }
  // The check reads the table from the database: what a filter window has not written goes first.
  QString unwritten;
  filter::Workspace* ws = ctx.workspace();
  if (ws && !ws->flush(table, &unwritten)) {
    prompter.message(QStringLiteral("组合的过滤结果没有存入数据库,无法对奖:%1").arg(unwritten), kMessageTitle,
                     MsgIcon::Critical);
    return nullptr;
  }
  Database& db = *s.dbFilnum();
  const bool six = filter::tableNamed(table) == filter::TableId::Zuhef;
  // A rebuilt file holds no combination table: the rows the table's document holds go into it.
  const auto restoreTable = [&ctx, table] {
    filter::Workspace* workspace = ctx.workspace();
    filter::FilterDocument* doc = workspace ? workspace->document(table) : nullptr;
    if (!doc) return false;
    try {
      doc->rewrite();
    } catch (const std::exception&) {
      return false;
    }
    return true;
  };
  PrizeCheckSetup setup{db,
                        prompter,
                        s.strUser(),
                        s.blnEspeSL(),
                        s.fig(),
                        table,
                        [&prompter, &s, &db](const std::exception& e) { return offerRebuildIfDamaged(prompter, s, db, e); },
                        six ? prize::kSixNumberWidth : 5,
                        nullptr,
                        restoreTable,
                        ctx.settings.prizeRules(s.strUser(), s.blnEspeSL())};
  // The six-number groups are many: the rows of their open document, just written, are checked
  // as they stand, unless another writer has changed the table since.
  if (filter::FilterDocument* doc = six && ws ? ws->document(table) : nullptr) {
    try {
      if (doc->storedUnchanged()) setup.rowsInMemory = &doc->table();
    } catch (const std::exception&) {
      // the table is read below, where a failure is told
    }
  }
  return open(setup, parent);
}

GAganDj::GAganDj(const PrizeCheckSetup& setup, prize::PrizeRows rows, prize::Draw draw, prize::PrizeRules rules,
                 QWidget* parent)
    : QDialog(parent),
      prompter_(setup.prompter),
      profile_(setup.profile),
      rows_(std::move(rows)),
      draw_(draw),
      rules_(std::move(rules)),
      rebuildIfDamaged_(setup.rebuildIfDamaged),
      restoreTable_(setup.restoreTable) {
  check_ = prize::checkPrizes(rows_, draw_, rules_);
  setObjectName(sixNumber() ? QStringLiteral("GAganfDj") : QStringLiteral("GAganDj"));
  setHelpPage(this, QStringLiteral("prize.html"));
  setWindowTitle(sixNumber() ? kSixCaption : kCaption);
  if (sixNumber())
    buildGroupWindow();
  else
    buildWindow();
}

// The worker's write reads the rows and the check of this window: it ends before they go.
GAganDj::~GAganDj() {
  if (columnsJob_) worker_->waitFor(columnsJob_);
}

// Writing the prize columns of a large table takes longer than showing it; the profile's store
// worker writes them beside the window, which reads nothing back from the table.
void GAganDj::storeColumns(const QString& dbPath) {
  dbPath_ = dbPath;
  worker_ = StoreWorker::of(dbPath);
  if (!worker_) {
    writeError_ = prize::storePrizeColumns(dbPath, rows_, check_, rules_, &writeFailure_);
    columnsStored();
    return;
  }
  columnsJob_ = worker_->post([this](Database& db) { prize::writePrizeColumns(db, rows_, check_, rules_); }, this,
                              [this](const std::optional<JobFailure>& failure) {
                                columnsJob_ = 0;
                                if (failure) {
                                  writeError_ = failure->message;
                                  writeFailure_ = std::make_exception_ptr(failure->exception());
                                }
                                columnsStored();
                              });
}

void GAganDj::waitForStoredColumns() {
  if (columnsJob_) worker_->waitFor(columnsJob_);
}

void GAganDj::columnsStored() {
  if (writeError_.isEmpty()) return;
  // Damage found by the write is offered the rebuild every other command offers.
  if (writeFailure_ && rebuildIfDamaged_) {
    bool rebuilt = false;
    try {
      std::rethrow_exception(writeFailure_);
    } catch (const std::exception& e) {
      rebuilt = rebuildIfDamaged_(e);
    }
    if (rebuilt) {
      storeIntoRebuiltFile();
      return;
    }
  }
  prompter_.message(QStringLiteral("对奖结果无法写入组合表:%1").arg(writeError_), kMessageTitle, MsgIcon::Warning);
}

void GAganDj::storeIntoRebuiltFile() {
  QString error;
  {
    BusyCursor busy;
    if (!restoreTable_ || !restoreTable_())
      error = QStringLiteral("新建的数据库中没有这张组合表（它留在改名保存的文件中），请重新排列组合后再对奖。");
    else if (!worker_)
      error = prize::storePrizeColumnsAfterRewrite(dbPath_, rows_, check_, rules_);
    else
      worker_->waitFor(worker_->post([this, &error](Database& db) {
        error = prize::storePrizeColumnsAfterRewrite(db, rows_, check_, rules_);
      }));
  }
  if (!error.isEmpty())
    prompter_.message(QStringLiteral("对奖结果无法写入组合表:%1").arg(error), kMessageTitle, MsgIcon::Warning);
}

void GAganDj::done(int result) {
  waitForStoredColumns();
  QDialog::done(result);
}

void GAganDj::buildWindow() {
  boughtModel_ = new prize::PrizeListModel(rows_, check_, rules_, false, this);
  filteredModel_ = new prize::PrizeListModel(rows_, check_, rules_, true, this);
  filteredModel_->setRows(prize::rowsOfKind(rows_, true));
  boughtModel_->setRows(prize::rowsOfKind(rows_, false));
  boughtView_ = listView("MSFlexGrid1", QStringLiteral("投注组合"), boughtModel_, this);
  filteredView_ = listView("MSFlexGrid3", QStringLiteral("被过滤组合"), filteredModel_, this);
  const bool special = rules_.specialGame;
  if (special) {
    setWidths(boughtView_, {500, 400, 400, 400, 400, 400, 500, 500, 500, 500});
    setWidths(filteredView_, {500, 400, 400, 400, 400, 400, 500, 500, 500, 500, 5800});
  } else {
    setWidths(boughtView_, {1000, 800, 800, 800, 800, 800, 800, 800, 800});
    setWidths(filteredView_, {500, 400, 400, 400, 400, 400, 500, 500, 500, 5800});
  }

  summary_ = new QTableWidget(kSummaryRows, 2, this);
  summary_->setObjectName(QStringLiteral("MSFlexGrid2"));
  summary_->setAccessibleName(QStringLiteral("中奖汇总"));
  summary_->setTabKeyNavigation(false);
  summary_->setHorizontalHeaderLabels({QStringLiteral("中奖等级"), QStringLiteral("中奖注数")});
  summary_->verticalHeader()->hide();
  summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  summary_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  fillSummary();
  // As wide as its level names and counts, whatever the lists beside it leave.
  summary_->resizeColumnsToContents();
  summary_->setMinimumWidth(summary_->horizontalHeader()->length() + 2 * summary_->frameWidth() +
                            summary_->verticalScrollBar()->sizeHint().width());
  summary_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

  auto* boughtTitle = namedLabel("Label7_0", QStringLiteral("投注组合情况排列总表(合计：%1注)").arg(check_.bought), this);
  auto* filteredTitle =
      namedLabel("Label7_1", QStringLiteral("被过滤滤掉组合情况排列总表(合计：%1注)").arg(check_.filtered), this);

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

  // Each list has its page box under it; the money and the commands take the bottom row.
  auto pageRow = [this](QLineEdit* box, const char* label, QPushButton* command) {
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    row->addWidget(namedLabel(label, QStringLiteral("页"), this));
    row->addWidget(command);
    row->addStretch(1);
    return row;
  };
  auto* left = new QVBoxLayout;
  left->addWidget(boughtTitle);
  left->addWidget(boughtView_, 1);
  left->addLayout(pageRow(boughtPage_, "Label2", boughtPageCmd));
  auto* right = new QVBoxLayout;
  right->addWidget(filteredTitle);
  right->addWidget(filteredView_, 1);
  right->addLayout(pageRow(filteredPage_, "Label9", filteredPageCmd));
  auto* middle = new QVBoxLayout;
  middle->addSpacing(boughtTitle->sizeHint().height());
  middle->addWidget(summary_, 1);
  auto* grids = new QHBoxLayout;
  grids->addLayout(left, 1);
  grids->addLayout(middle, 0);
  grids->addLayout(right, 1);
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
  resizeWithinWorkArea(this, QSize(1100, 640));

  connect(sort, &QPushButton::clicked, this, &GAganDj::sortLists);
  connect(boughtPageCmd, &QPushButton::clicked, this, [this] { showPage(false); });
  connect(filteredPageCmd, &QPushButton::clicked, this, [this] { showPage(true); });
  connect(leave, &QPushButton::clicked, this, &GAganDj::leaveWithReport);
}

// The six-number check: one list of the bought groups, their cost, the sort and page commands.
void GAganDj::buildGroupWindow() {
  boughtModel_ = new prize::PrizeListModel(rows_, check_, rules_, false, this);
  boughtModel_->setRows(prize::rowsOfKind(rows_, false));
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
  showValue(spent_, money(check_.spent));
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
  const int levels = rules_.levelCount();
  for (int k = 1; k <= levels; ++k) put(k - 1, prize::levelLabel(rules_, k), check_.boughtWins[size_t(k)]);
  const int filteredRow = rules_.specialGame ? kFilteredLabelRowSpecial : kFilteredLabelRowPlain;
  put(filteredRow, QStringLiteral("被滤"), std::nullopt);
  for (int k = 1; k <= levels; ++k)
    put(filteredRow + k, prize::levelLabel(rules_, k), check_.filteredWins[size_t(k)]);
}

void GAganDj::showMoney() {
  showValue(spent_, money(check_.spent));
  showValue(income_, money(check_.income));
  showValue(profit_, money(check_.profit()));
  QPalette palette = profit_->palette();
  palette.setColor(QPalette::WindowText, check_.profit() > 0 ? QColor(0, 255, 0) : QColor(255, 0, 0));
  profit_->setPalette(palette);
}

void GAganDj::sortLists() {
  BusyCursor busy;
  if (filteredModel_) {
    filteredModel_->setRows(prize::sortedByHits(rows_, check_, true, rules_.specialGame));
    filteredModel_->setLongHeadings(true);
  }
  boughtModel_->setRows(prize::sortedByHits(rows_, check_, false, rules_.specialGame));
  reportSorted_ = true;
}

void GAganDj::showPage(bool filtered) {
  QLineEdit* box = filtered ? filteredPage_ : boughtPage_;
  if (sixNumber()) {
    // The groups page as the six-number window pages them: a page from 1 to the last, or a word.
    const std::optional<int> block = filter::pageWithin(box->text(), filter::pageCountOf(rows_.idx));
    if (!block) {
      prompter_.message(filter::pageRangeText(filter::pageCountOf(rows_.idx)), kMessageTitle, MsgIcon::Warning);
      box->setFocus();
      return;
    }
    boughtModel_->setRows(prize::pageOfRows(rows_, false, *block));
    boughtModel_->setLongHeadings(true);
    return;
  }
  bool ok = false;
  const double typed = box->text().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(typed)) {
    prompter_.message(QStringLiteral("请在页码框中输入页码(1为第1页)."), kMessageTitle, MsgIcon::Warning);
    box->setFocus();
    return;
  }
  // Halves go to the even neighbour; a page far beyond the table is simply empty.
  const double block = std::nearbyint(std::clamp(typed - 1, -1.0, 1e12));
  prize::PrizeListModel* model = filtered ? filteredModel_ : boughtModel_;
  model->setRows(prize::pageOfRows(rows_, filtered, static_cast<qint64>(block)));
  model->setLongHeadings(true);
  if (!filtered) reportSorted_ = false;
}

void GAganDj::leaveWithReport() {
  prize::ReportInput input;
  input.table = rows_.table;
  input.draw = draw_;
  input.rules = &rules_;
  input.check = &check_;
  input.rows = &rows_;
  // Every bought row goes into the report, whatever page the list shows.
  input.boughtOrder = reportSorted_ ? prize::sortedByHits(rows_, check_, false, rules_.specialGame)
                                    : prize::rowsOfKind(rows_, false);
  QString error;
  const QString path = prize::writeReport(prize::reportFolder(profile_), input, clock_(), &error);
  if (path.isEmpty()) {
    prompter_.message(QStringLiteral("盈亏报告没有写成:%1").arg(error), kMessageTitle, MsgIcon::Critical);
    return;
  }
  reportPath_ = path;
  accept();
}

}  // namespace velmora
