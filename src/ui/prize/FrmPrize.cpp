#include "ui/prize/FrmPrize.h"

#include "app/AppSettings.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "ui/shell/WindowKeys.h"
#include "ui/widgets/ChoiceList.h"
#include "ui/widgets/CommandOption.h"
#include "ui/widgets/WholeBoxButtons.h"
#include "ui/widgets/WindowPlacement.h"

namespace velmora {

namespace {

const QString kCaption = QStringLiteral("中奖规则管理");

QString indexed(const char* name, int i) { return QLatin1String(name) + '_' + QString::number(i); }

const QStringList kTooltips = {QStringLiteral("一等奖设置选项"), QStringLiteral("二等奖设置选项"),
                               QStringLiteral("三等奖设置选项"), QStringLiteral("四等奖设置选项"),
                               QStringLiteral("伍等奖设置选项"), QStringLiteral("六等奖设置选项"),
                               QStringLiteral("七等奖设置选项"), QStringLiteral("八等奖设置选项")};

QString tabCaption(bool special, int k) {
  if (!special) return QStringLiteral("中%1码").arg(6 - k);
  return QStringLiteral("%1基%2特").arg(4 - (k - 1) / 2).arg(k % 2);
}

}  // namespace

FrmPrize::FrmPrize(AppContext& ctx, QWidget* parent)
    : FrmPrize(ctx.session.strUser(), ctx.session.blnEspeSL(), ctx.prompter(), ctx.settings, parent) {}

FrmPrize::FrmPrize(const QString& profile, bool specialGame, Prompter& prompter, AppSettings& settings, QWidget* parent)
    : QDialog(parent), profile_(profile), special_(specialGame), prompter_(prompter), settings_(settings) {
  setObjectName(specialGame ? QStringLiteral("frmPrize1") : QStringLiteral("frmPrize"));
  setHelpPage(this, QStringLiteral("prize.html"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose, false);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("tbsOptions"));
  tabs_->setAccessibleName(QStringLiteral("奖项等级"));
  tabs_->setUsesScrollButtons(true);
  const prize::PrizeRules rules = settings_.prizeRules(profile, specialGame);
  for (int k = 1; k <= rules.levelCount(); ++k) buildLevel(k, rules.level(k));

  auto* note = new QLabel(QStringLiteral("说明:(1)如果本地奖项少于9种,请将剩余的几种奖金设置为0.\n"
                                         "(2)中奖金额为0到9999999的整数,不必用0补齐.\n"
                                         "(3)\"特别号选中\"选项打勾表示\"是\",不打勾表示\"非\"."),
                          this);
  note->setObjectName(QStringLiteral("Label2"));
  note->setWordWrap(true);

  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &FrmPrize::confirm);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addWidget(note);
  layout->addLayout(buttons);

  // Ctrl+Tab steps through the levels, from the last back to the first.
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  connect(next, &QShortcut::activated, this, [this] { tabs_->setCurrentIndex((tabs_->currentIndex() + 1) % tabs_->count()); });
  tabs_->setCurrentIndex(0);
  // Every level's tab in view as the window opens: as wide as the whole strip of tabs (a tab
  // widget that may scroll its tabs asks for less).
  const QMargins m = layout->contentsMargins();
  const int strip = tabs_->tabBar()->sizeHint().width() + m.left() + m.right() + 8;
  resizeWithinWorkArea(this, QSize(std::max(sizeHint().width(), strip), sizeHint().height()));
}

void FrmPrize::buildLevel(int k, const prize::PrizeLevel& level) {
  const int i = k - 1;
  auto* page = new QWidget;
  page->setObjectName(indexed("Picture1", i));
  page->setAccessibleName(QStringLiteral("第%1级").arg(k));

  auto* counts = new QGroupBox(QStringLiteral("正选号"), page);
  counts->setObjectName(indexed("Frame1", i));
  auto* countLayout = new QVBoxLayout(counts);
  const std::vector<int> choices = special_ ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{5, 4, 3, 2};
  for (int count : choices) {
    // Stored at the click, by whichever way it comes (an assistive tool's press or toggle included).
    auto* option = choiceOption(QStringLiteral("Option%1_%2").arg(count).arg(i), QStringLiteral("%1数选中").arg(count), counts);
    option->setAccessibleName(QStringLiteral("第%1级 %2数选中").arg(k).arg(count));  // the levels' pages name alike
    option->setChecked(level.matched == count);
    // As wide as its caption: the box beside it takes the room a wider window gives.
    option->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    countLayout->addWidget(option);
    connect(option, &QRadioButton::clicked, this, [this, k, count] { settings_.setPrizeCount(profile_, special_, k, count); });
  }

  // Heard by its name, with the rank as its value (a plain list is heard by the rank alone).
  auto* rank = new ChoiceList(page);
  rank->setObjectName(indexed("Combo1", i));
  rank->setAccessibleName(QStringLiteral("第%1级 奖项等级设定").arg(k));
  rank->setEditable(true);
  rank->setInsertPolicy(QComboBox::NoInsert);
  rank->addItems(prize::rankChoices(special_));
  // The rank stored is the list's current entry, which the arrow keys move on from (stored empty,
  // it is "无奖"); a rank the list does not hold only shows.
  rank->setCurrentIndex(rank->findText(level.rank.isEmpty() ? prize::kNoRank : level.rank));
  rank->setEditText(level.rank);
  // Only an entry chosen from the list is stored; typed text is not.
  connect(rank, &QComboBox::activated, this, [this, k, rank](int index) {
    const QString choice = rank->itemText(index);
    settings_.setPrizeRank(profile_, k, choice);
    if (choice == prize::kNoRank) rank->setEditText(QString());
  });

  auto* amount = new QLineEdit(QString::number(level.amount), page);
  amount->setObjectName(indexed("MaskEdBox1", i));
  amount->setAccessibleName(QStringLiteral("第%1级 单注中奖金额").arg(k));
  amount->setMaxLength(7);
  amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}")), amount));
  amounts_.push_back(amount);

  auto* rankLabel = new QLabel(QStringLiteral("奖项等级设定:"), page);
  rankLabel->setObjectName(indexed("Label3", i));
  rankLabel->setBuddy(rank);
  auto* amountLabel = new QLabel(QStringLiteral("单注中奖金额:"), page);
  amountLabel->setObjectName(indexed("Label1", i));
  amountLabel->setBuddy(amount);

  auto* fields = new QFormLayout;
  fields->addRow(rankLabel, rank);
  fields->addRow(amountLabel, amount);
  auto* row = new QHBoxLayout;
  row->addWidget(counts);
  if (special_) {
    auto* specialFrame = new QGroupBox(QStringLiteral("特别号"), page);
    specialFrame->setObjectName(indexed("Frame2", i));
    auto* check = new TickBox(QStringLiteral("特别号选中"), specialFrame);
    check->setObjectName(indexed("Check1", i));
    check->setAccessibleName(QStringLiteral("第%1级 特别号选中").arg(k));
    check->setChecked(level.special == 1);
    // The level number fixes whether the special number is asked for; the box only shows it.
    check->setEnabled(false);
    auto* specialLayout = new QVBoxLayout(specialFrame);
    specialLayout->addWidget(check);
    specialLayout->addStretch(1);
    row->addWidget(specialFrame);
  }
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addLayout(row);
  pageLayout->addLayout(fields);
  pageLayout->addStretch(1);

  const int tab = tabs_->addTab(page, tabCaption(special_, k));
  tabs_->setTabToolTip(tab, kTooltips.value(i));
}

void FrmPrize::confirm() {
  QStringList texts;
  for (QLineEdit* box : amounts_) texts << box->text();
  int bad = 0;
  const QString error = settings_.setPrizeAmounts(profile_, special_, texts, &bad);
  if (error.isEmpty()) {
    accept();
    return;
  }
  prompter_.message(error, bad > 0 ? prize::kAmountErrorTitle : kCaption, MsgIcon::Warning);
  if (bad > 0) {
    tabs_->setCurrentIndex(bad - 1);
    amounts_[static_cast<size_t>(bad - 1)]->setFocus();
    amounts_[static_cast<size_t>(bad - 1)]->selectAll();
  }
}

}  // namespace velmora
