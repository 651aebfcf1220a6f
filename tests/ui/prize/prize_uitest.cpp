#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include "app/AppContext.h"
#include "app/AppSettings.h"
#include "app/ProfileTemplates.h"
#include "app/workspace/Workspace.h"
#include "app/shell/ProfileOpener.h"
#include "app/shell/ProfileStore.h"
#include "app/prize/PrizeFixture.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "store/SettingsStore.h"
#include "ui/prize/FrmPrize.h"
#include "ui/prize/FrmYk.h"
#include "ui/prize/GAganDj.h"
#include "ui/widgets/QtPrompter.h"
#include "ui/widgets/WorkProgress.h"
#include "engine/prize/PrizeReport.h"
#include "domain/OutsideText.h"
#include "support/DamagedFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/Timing.h"
#include "support/UiHelpers.h"
#include "support/WriteBeside.h"

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kProfile = QStringLiteral("楚天");
// The settings the windows read and write (those of the test's own configuration folder).
AppSettings theSettings;

template <class T>
T* child(QWidget& w, const QString& name) {
  T* c = w.findChild<T*>(name);
  if (!c) qWarning("no control %s", qPrintable(name));
  return c;
}

QString cell(QAbstractItemModel* model, int row, int column) { return model->index(row, column).data().toString(); }

QStringList headings(QAbstractItemModel* model) {
  QStringList out;
  for (int c = 0; c < model->columnCount(); ++c) out << model->headerData(c, Qt::Horizontal).toString();
  return out;
}

QStringList rowCells(QAbstractItemModel* model, int row) {
  QStringList out;
  for (int c = 0; c < model->columnCount(); ++c) out << cell(model, row, c);
  return out;
}

QString summaryCell(QTableWidget* grid, int row, int column) {
  QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

QString setting(const QString& section, const QString& key) {
  return SettingsStore::get(AppSettings::prizeRulesApp(kProfile), section, key, QStringLiteral("<none>"));
}

// A rules window of a fresh profile, shown and active.
struct RulesWindow {
  TestEnv env;
  ScriptedPrompter prompter;
  FrmPrize w;
  explicit RulesWindow(bool special) : w(kProfile, special, prompter, theSettings) {
    w.show();
    w.activateWindow();
  }
  bool active() { return QTest::qWaitForWindowActive(&w); }
};

// Rows of the prize window tests: draw 03 07 12 21 30.
const std::vector<ComboRow> kRows = {{{3, 7, 12, 21, 30}},          {{1, 2, 4, 5, 6}, true, "和值"},
                                     {{3, 7, 12, 21, 29}},          {{3, 7, 12, 1, 2}},
                                     {{3, 7, 12, 21, 28}, true, "跨度"}, {{3, 7, 1, 2, 4}}};

struct CheckFixture {
  TestEnv env;
  std::unique_ptr<Database> db;
  FigHistory history = historyWithNewest(2004057, {3, 7, 12, 21, 30});
  CheckFixture() {
    templates::ensureTemplates();
    QDir().mkpath(profileDir(kProfile));
    QFile::copy(env.dataDir() + "/" + templates::kFilnum, profileDir(kProfile) + "/" + templates::kFilnum);
    db = Database::open(profileDir(kProfile) + "/" + templates::kFilnum);
  }
  std::unique_ptr<GAganDj> open(Prompter& prompter, bool special, const QString& table = "zuhe") {
    PrizeCheckSetup setup{*db, prompter, kProfile, special, history, table};
    setup.rules = theSettings.prizeRules(kProfile, special);
    return GAganDj::open(setup);
  }
};

}  // namespace

class PrizeWindowsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { setApplicationNames(); }

  // ---- prize rules ----

  void rulesWindowShowsTheDefaults_data() {
    QTest::addColumn<bool>("special");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("amounts");
    QTest::addRow("four levels") << false << "frmPrize" << QStringList{"中5码", "中4码", "中3码", "中2码"}
                                 << QStringList{"Option5_0", "Option4_1", "Option3_2", "Option2_3"}
                                 << QStringList{"5000", "50", "5", "0"};
    QTest::addRow("eight levels") << true << "frmPrize1"
                                  << QStringList{"4基1特", "4基0特", "3基1特", "3基0特", "2基1特", "2基0特", "1基1特", "1基0特"}
                                  << QStringList{"Option4_0", "Option4_1", "Option3_2", "Option3_3", "Option2_4",
                                                 "Option2_5", "Option1_6", "Option1_7"}
                                  << QStringList{"5000", "500", "50", "5", "2", "2", "2", "2"};
  }
  void rulesWindowShowsTheDefaults() {
    QFETCH(bool, special);
    QFETCH(QString, name);
    QFETCH(QStringList, tabs);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, amounts);
    RulesWindow window(special);
    QVERIFY(window.active());
    FrmPrize& w = window.w;
    QCOMPARE(w.objectName(), name);
    QCOMPARE(w.windowTitle(), QStringLiteral("中奖规则管理"));
    auto* strip = child<QTabWidget>(w, "tbsOptions");
    QCOMPARE(strip->count(), tabs.size());
    QCOMPARE(strip->currentIndex(), 0);
    for (int i = 0; i < tabs.size(); ++i) {
      QCOMPARE(strip->tabText(i), tabs[i]);
      QVERIFY(child<QRadioButton>(w, selected[i])->isChecked());
      QCOMPARE(child<QLineEdit>(w, QStringLiteral("MaskEdBox1_%1").arg(i))->text(), amounts[i]);
      auto* rank = child<QComboBox>(w, QStringLiteral("Combo1_%1").arg(i));
      QCOMPARE(rank->currentText(), QStringLiteral("%1等").arg(i + 1));
      QCOMPARE(rank->currentIndex(), i + 1);  // the default is an entry of the list, chosen
      // A screen reader hears each box by its label, and the rank chosen as the box's value.
      QCOMPARE(accessibleNameOf(rank), QStringLiteral("第%1级 奖项等级设定").arg(i + 1));
      QCOMPARE(QAccessible::queryAccessibleInterface(rank)->text(QAccessible::Value), QStringLiteral("%1等").arg(i + 1));
      QCOMPARE(accessibleNameOf(child<QLineEdit>(w, QStringLiteral("MaskEdBox1_%1").arg(i))),
               QStringLiteral("第%1级 单注中奖金额").arg(i + 1));
      if (special) {
        auto* flag = child<QCheckBox>(w, QStringLiteral("Check1_%1").arg(i));
        QCOMPARE(flag->isChecked(), i % 2 == 0);
        QVERIFY(!flag->isEnabled());
      }
    }
    // Every level's tab is in view, none behind the scroll arrows.
    for (int i = 0; i < tabs.size(); ++i)
      QVERIFY2(strip->tabBar()->rect().contains(strip->tabBar()->tabRect(i)),
               qPrintable(QStringLiteral("%1 of a strip %2 px wide").arg(tabs[i]).arg(strip->tabBar()->width())));
    QCOMPARE(strip->tabToolTip(0), QStringLiteral("一等奖设置选项"));
    QCOMPARE(strip->tabToolTip(tabs.size() - 1), special ? QStringLiteral("八等奖设置选项") : QStringLiteral("四等奖设置选项"));
    // "特等", every level's default name and "无奖".
    QStringList ranks = {"特等"};
    for (int k = 1; k <= tabs.size(); ++k) ranks << QStringLiteral("%1等").arg(k);
    ranks << "无奖";
    for (int i = 0; i < tabs.size(); ++i) {
      QStringList listed;
      auto* rank = child<QComboBox>(w, QStringLiteral("Combo1_%1").arg(i));
      for (int e = 0; e < rank->count(); ++e) listed << rank->itemText(e);
      QCOMPARE(listed, ranks);
    }
    QVERIFY(w.findChildren<QCheckBox*>().isEmpty() == !special);
    // Ctrl+Tab steps through the levels and wraps from the last to the first.
    strip->setCurrentIndex(tabs.size() - 1);
    QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(strip->currentIndex(), 0);
    QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(strip->currentIndex(), 1);
    QVERIFY(window.prompter.allAnswered());
  }

  void countsAndRanksAreStoredWhenChosen() {
    TestEnv env;
    ScriptedPrompter prompter;
    {
      FrmPrize w(kProfile, true, prompter, theSettings);
      w.show();
      child<QTabWidget>(w, "tbsOptions")->setCurrentIndex(2);
      QTest::mouseClick(child<QRadioButton>(w, "Option4_2"), Qt::LeftButton);
      QCOMPARE(setting("prizep3", "0"), QStringLiteral("4"));
      auto* rank = child<QComboBox>(w, "Combo1_1");
      child<QTabWidget>(w, "tbsOptions")->setCurrentIndex(1);
      rank->setFocus();
      rank->setEditText(QStringLiteral("自己打的"));  // typed, not chosen: not stored
      QCOMPARE(setting("Prizerank", "2"), QStringLiteral("<none>"));
      emit rank->activated(rank->findText(QStringLiteral("无奖")));
      QCOMPARE(setting("Prizerank", "2"), QString());
      QCOMPARE(rank->currentText(), QString());
      emit child<QComboBox>(w, "Combo1_0")->activated(0);  // "特等"
      QCOMPARE(setting("Prizerank", "1"), QStringLiteral("特等"));
      // Closing without confirming stores no amount.
      child<QLineEdit>(w, "MaskEdBox1_0")->setText("1");
      w.close();
      QCOMPARE(setting("prizep1", "Money"), QStringLiteral("<none>"));
    }
    FrmPrize again(kProfile, true, prompter, theSettings);
    QCOMPARE(child<QComboBox>(again, "Combo1_1")->currentText(), QString());
    QCOMPARE(child<QComboBox>(again, "Combo1_0")->currentText(), QStringLiteral("特等"));
    QVERIFY(child<QRadioButton>(again, "Option4_2")->isChecked());
    QVERIFY(child<QCheckBox>(again, "Check1_2")->isChecked());  // still a special-number level
    // The other game kind shares the rank names.
    FrmPrize plain(kProfile, false, prompter, theSettings);
    QCOMPARE(child<QComboBox>(plain, "Combo1_0")->currentText(), QStringLiteral("特等"));
  }

  // The arrow keys move a level's rank on from its default, which its list holds, in a
  // special-number game as in the other: Down from 6等 gives 7等.
  void aDefaultRankIsMovedOnByTheKeys_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("rank");
    for (int k = 1; k <= 8; ++k) {
      const QString below = k < 8 ? QStringLiteral("%1等").arg(k + 1) : QString();  // "无奖", stored empty
      const QString above = k > 1 ? QStringLiteral("%1等").arg(k - 1) : QStringLiteral("特等");
      QTest::addRow("%d等, Down", k) << k << true << below;
      QTest::addRow("%d等, Up", k) << k << false << above;
    }
  }
  void aDefaultRankIsMovedOnByTheKeys() {
    QFETCH(int, level);
    QFETCH(bool, down);
    QFETCH(QString, rank);
    RulesWindow window(true);
    FrmPrize& w = window.w;
    child<QTabWidget>(w, "tbsOptions")->setCurrentIndex(level - 1);
    QVERIFY(window.active());
    auto* list = child<QComboBox>(w, QStringLiteral("Combo1_%1").arg(level - 1));
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(list->currentText(), QStringLiteral("%1等").arg(level));
    QTest::keyClick(list, down ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(list->currentText(), rank);
    QCOMPARE(setting("Prizerank", QString::number(level)), rank);
    // The next opening shows it.
    FrmPrize again(kProfile, true, window.prompter, theSettings);
    QCOMPARE(child<QComboBox>(again, QStringLiteral("Combo1_%1").arg(level - 1))->currentText(), rank);
    QVERIFY(window.prompter.allAnswered());
  }

  void amountsAreCheckedTogetherAndStoredTogether() {
    TestEnv env;
    ScriptedPrompter prompter;
    FrmPrize w(kProfile, true, prompter, theSettings);
    w.show();
    auto* level6 = child<QLineEdit>(w, "MaskEdBox1_5");
    level6->clear();
    QTest::keyClicks(level6, "5x0");  // only digits get in
    QCOMPARE(level6->text(), QStringLiteral("50"));
    child<QLineEdit>(w, "MaskEdBox1_2")->clear();
    QTest::keyClicks(child<QLineEdit>(w, "MaskEdBox1_0"), "9999999");  // no eighth digit
    QCOMPARE(child<QLineEdit>(w, "MaskEdBox1_0")->text().size(), 7);

    prompter.expectMessage(QStringLiteral("第3级"));
    QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    QVERIFY(w.isVisible());
    QCOMPARE(prompter.shown().value(0).section('|', 0, 0), QStringLiteral("Error"));
    QVERIFY(prompter.shown().value(0).endsWith(QStringLiteral("\r输入奖金额应为7位,不足应用'0'补齐7位!")));
    QCOMPARE(child<QTabWidget>(w, "tbsOptions")->currentIndex(), 2);
    QVERIFY(SettingsStore::sections(AppSettings::prizeRulesApp(kProfile)).isEmpty());

    QTest::keyClicks(child<QLineEdit>(w, "MaskEdBox1_2"), "0000050");
    QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(setting("prizep3", "Money"), QStringLiteral("50"));
    QCOMPARE(setting("prizep6", "Money"), QStringLiteral("50"));
    QCOMPARE(setting("prizep2", "Money"), QStringLiteral("500"));  // untouched boxes store what they showed
    QCOMPARE(setting("prizep8", "Money"), QStringLiteral("2"));
    QCOMPARE(setting("prize1", "Money"), QStringLiteral("<none>"));
    QVERIFY(prompter.allAnswered());
  }

  // ---- prize check ----

  void everyControlHasAnAccessibleName() {
    TestEnv env;
    ScriptedPrompter prompter;
    for (bool special : {false, true}) {
      FrmPrize rules(kProfile, special, prompter, theSettings);
      QStringList unnamed = test::accessibilityFaults(&rules);
      QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }
    FrmYk viewer(kProfile, prompter);
    QStringList unnamed = test::accessibilityFaults(&viewer);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    CheckFixture f;
    writeComboTable(*f.db, "zuhe", kRows);
    auto check = f.open(prompter, true);
    QVERIFY(check);
    unnamed = test::accessibilityFaults(check.get());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
  }

  // The check opens within a 1024×768 screen, frame included, in both game kinds: its return
  // command shows its whole caption, the summary shows whole counts (23000 winners, not "2300")
  // and the amounts are heard by a screen reader. Every column of both lists is in sight, whole
  // and under its whole heading, before and after a sort (which lengthens the headings); the
  // summary shows its rows without scrolling and no empty row below the last level.
  void theCheckFitsALaptopScreen_data() {
    QTest::addColumn<bool>("special");
    QTest::newRow("plain") << false;
    QTest::newRow("special number") << true;
  }
  void theCheckFitsALaptopScreen() {
    QFETCH(bool, special);
    CheckFixture f;
    // With the one of kRows, 23000 bought rows with three of the draw's numbers.
    std::vector<ComboRow> rows = kRows;
    rows.insert(rows.end(), 22999, ComboRow{{3, 7, 12, 1, 2}});
    writeComboTable(*f.db, "zuhe", rows);
    ScriptedPrompter prompter;
    auto w = f.open(prompter, special);
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QStringList faults = test::accessibilityFaults(w.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    auto* leave = child<QPushButton>(*w, "cmdQut");
    QVERIFY2(leave->width() >= leave->sizeHint().width(), qPrintable(QString::number(leave->width())));
    QVERIFY(w->rect().contains(QRect(leave->mapTo(w.get(), QPoint(0, 0)), leave->size())));
    auto* summary = child<QTableWidget>(*w, "MSFlexGrid2");
    QStringList counts;
    for (int r = 0; r < summary->rowCount(); ++r) counts << summaryCell(summary, r, 1);
    QVERIFY2(counts.contains(QStringLiteral("23000")), qPrintable(counts.join(' ')));
    const int needed = summary->fontMetrics().horizontalAdvance(QStringLiteral("23000"));
    QVERIFY2(summary->columnWidth(1) > needed, qPrintable(QString::number(summary->columnWidth(1))));
    QVERIFY2(summary->horizontalHeader()->length() <= summary->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(summary->horizontalHeader()->length()).arg(summary->viewport()->width())));
    QVERIFY2(summary->verticalHeader()->length() <= summary->viewport()->height(),
             qPrintable(QStringLiteral("%1 > %2").arg(summary->verticalHeader()->length()).arg(summary->viewport()->height())));
    QVERIFY(!summaryCell(summary, summary->rowCount() - 1, 0).isEmpty());
    for (bool sorted : {false, true}) {
      if (sorted) QTest::mouseClick(child<QPushButton>(*w, "Command1"), Qt::LeftButton);
      for (const char* list : {"MSFlexGrid1", "MSFlexGrid3"}) {
        const QStringList hidden = test::columnsOutOfSight(child<QTableView>(*w, list));
        QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("%1%2: %3").arg(list, sorted ? " sorted" : "", hidden.join("; "))));
      }
    }
    w->reject();
  }

  void checkWithoutSpecialNumber() {
    CheckFixture f;
    writeComboTable(*f.db, "zuhe", kRows);
    ScriptedPrompter prompter;
    auto w = f.open(prompter, false);
    QVERIFY(w);
    w->show();
    QCOMPARE(w->objectName(), QStringLiteral("GAganDj"));
    QVERIFY(w->windowTitle().startsWith(QStringLiteral("排列组合中奖查询（最后一次复选/胆拖组合结果")));
    QAbstractItemModel* bought = child<QTableView>(*w, "MSFlexGrid1")->model();
    QAbstractItemModel* filtered = child<QTableView>(*w, "MSFlexGrid3")->model();
    QCOMPARE(headings(bought), (QStringList{"号码索引", "1位", "2位", "3位", "4位", "5位", "中基号", "奖项级别", "奖金金额"}));
    QCOMPARE(headings(filtered), (QStringList{"索引", "1位", "2位", "3位", "4位", "5位", "中基", "奖级", "奖金", "过滤缘故"}));
    QCOMPARE(bought->rowCount(), 4);
    QCOMPARE(rowCells(bought, 0), (QStringList{"1", "3", "7", "12", "21", "30", "5", "1等", "5000"}));
    QCOMPARE(rowCells(bought, 1), (QStringList{"3", "3", "7", "12", "21", "29", "4", "2等", "50"}));
    QCOMPARE(rowCells(bought, 3), (QStringList{"6", "3", "7", "1", "2", "4", "2", "4等", "0"}));
    QCOMPARE(rowCells(filtered, 0), (QStringList{"2", "1", "2", "4", "5", "6", "0", "", "", "和值"}));
    QCOMPARE(rowCells(filtered, 1), (QStringList{"5", "3", "7", "12", "21", "28", "4", "2等", "50", "跨度"}));

    auto* summary = child<QTableWidget>(*w, "MSFlexGrid2");
    QCOMPARE(summary->horizontalHeaderItem(0)->text(), QStringLiteral("中奖等级"));
    const QStringList boughtCol = {"1等", "2等", "3等", "4等"};
    const QStringList boughtCounts = {"1", "1", "1", "1"};
    for (int k = 0; k < 4; ++k) {
      QCOMPARE(summaryCell(summary, k, 0), boughtCol[k]);
      QCOMPARE(summaryCell(summary, k, 1), boughtCounts[k]);
    }
    QCOMPARE(summaryCell(summary, 7, 0), QStringLiteral("被滤"));
    QCOMPARE(summaryCell(summary, 9, 0), QStringLiteral("2等"));
    QCOMPARE(summaryCell(summary, 9, 1), QStringLiteral("1"));
    QCOMPARE(summaryCell(summary, 8, 1), QStringLiteral("0"));

    QCOMPARE(child<QLabel>(*w, "Label6")->text(), QStringLiteral("8元"));
    QCOMPARE(child<QLabel>(*w, "Label1")->text(), QStringLiteral("5055元"));
    QCOMPARE(child<QLabel>(*w, "Label8")->text(), QStringLiteral("5047元"));
    QCOMPARE(child<QLabel>(*w, "Label8")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    QCOMPARE(child<QLabel>(*w, "Label7_0")->text(), QStringLiteral("投注组合情况排列总表(合计：4注)"));
    QCOMPARE(child<QLabel>(*w, "Label7_1")->text(), QStringLiteral("被过滤滤掉组合情况排列总表(合计：2注)"));

    // The table now holds the prize columns.
    w->waitForStoredColumns();
    Statement q = f.db->prepare("SELECT jiben, jiang, jing FROM zuhe WHERE idx=5");
    QVERIFY(q.executeStep());
    QCOMPARE(q.getColumn(0).getInt(), 4);
    QCOMPARE(QString::fromStdString(q.getColumn(1).getString()), QStringLiteral("2等"));
    QCOMPARE(q.getColumn(2).getInt(), 50);
    QVERIFY(prompter.allAnswered());
  }

  void checkWithSpecialNumberSortsAndPages() {
    CheckFixture f;
    std::vector<ComboRow> rows = kRows;
    rows.push_back({{1, 2, 4, 5, 30}});  // only the special number: no level
    writeComboTable(*f.db, "zuheRead", rows);
    ScriptedPrompter prompter;
    auto w = f.open(prompter, true, "zuheRead");
    QVERIFY(w);
    w->show();
    QAbstractItemModel* bought = child<QTableView>(*w, "MSFlexGrid1")->model();
    QAbstractItemModel* filtered = child<QTableView>(*w, "MSFlexGrid3")->model();
    QCOMPARE(headings(bought),
             (QStringList{"号码索引", "1位", "2位", "3位", "4位", "5位", "中基号", "中特号", "奖项级别", "奖金金额"}));
    QCOMPARE(rowCells(bought, 0), (QStringList{"1", "3", "7", "12", "21", "30", "4", "1", "1等", "5000"}));
    QCOMPARE(rowCells(bought, 4), (QStringList{"7", "1", "2", "4", "5", "30", "0", "1", "", ""}));
    auto* summary = child<QTableWidget>(*w, "MSFlexGrid2");
    QCOMPARE(summaryCell(summary, 7, 0), QStringLiteral("8等"));
    QCOMPARE(summaryCell(summary, 9, 0), QStringLiteral("被滤"));
    QCOMPARE(summaryCell(summary, 11, 0), QStringLiteral("2等"));
    QCOMPARE(summaryCell(summary, 11, 1), QStringLiteral("1"));  // 03 07 12 21 28: four basic, no special
    QCOMPARE(summaryCell(summary, 10, 1), QStringLiteral("0"));
    // 5000 + 500 (four basic) + 5 (three basic) + 2 (two basic); five bought rows cost 10.
    QCOMPARE(child<QLabel>(*w, "Label1")->text(), QStringLiteral("5507元"));
    QCOMPARE(child<QLabel>(*w, "Label8")->text(), QStringLiteral("5497元"));

    QTest::mouseClick(child<QPushButton>(*w, "Command1"), Qt::LeftButton);
    QStringList order;
    for (int r = 0; r < bought->rowCount(); ++r) order << cell(bought, r, 0);
    QCOMPARE(order, (QStringList{"1", "3", "4", "6", "7"}));
    QCOMPARE(headings(filtered).first(), QStringLiteral("号码索引"));
    QCOMPARE(cell(filtered, 0, 0), QStringLiteral("5"));

    // Paging: page 2 of idx has no rows; a page box without a number is refused.
    auto* page = child<QLineEdit>(*w, "Text1");
    page->setText("2");
    QTest::mouseClick(child<QPushButton>(*w, "Command111"), Qt::LeftButton);
    QCOMPARE(bought->rowCount(), 0);
    page->setText("1.5");  // halves go to the even page: 1
    QTest::mouseClick(child<QPushButton>(*w, "Command111"), Qt::LeftButton);
    QCOMPARE(bought->rowCount(), 5);
    QCOMPARE(cell(bought, 1, 0), QStringLiteral("3"));  // table order again
    prompter.expectMessage(QStringLiteral("页码"));
    child<QLineEdit>(*w, "Text2")->setText("二");
    QTest::mouseClick(child<QPushButton>(*w, "Command2"), Qt::LeftButton);
    QCOMPARE(filtered->rowCount(), 2);
    QVERIFY(prompter.allAnswered());
  }

  void pagesGoByBlocksOfIdx() {
    CheckFixture f;
    std::vector<ComboRow> rows;
    for (int i = 0; i < 15000; ++i) rows.push_back({{1 + i % 26, 27, 28, 29, 30}, i % 3 != 0});
    writeComboTable(*f.db, "zuhe", rows);
    ScriptedPrompter prompter;
    auto w = f.open(prompter, false);
    QVERIFY(w);
    QAbstractItemModel* bought = child<QTableView>(*w, "MSFlexGrid1")->model();
    QCOMPARE(bought->rowCount(), 5000);
    child<QLineEdit>(*w, "Text1")->setText("2");
    QTest::mouseClick(child<QPushButton>(*w, "Command111"), Qt::LeftButton);
    QCOMPARE(bought->rowCount(), 1666);
    QCOMPARE(cell(bought, 0, 0), QStringLiteral("10003"));
    child<QLineEdit>(*w, "Text1")->setText("0");
    QTest::mouseClick(child<QPushButton>(*w, "Command111"), Qt::LeftButton);
    QCOMPARE(bought->rowCount(), 0);

    // The report lists every bought row, not the page shown.
    w->setClock([] { return QDateTime(QDate(2004, 5, 17), QTime(14, 3, 7)); });
    QTest::mouseClick(child<QPushButton>(*w, "cmdQut"), Qt::LeftButton);
    QCOMPARE(w->QDialog::result(), int(QDialog::Accepted));
    const auto lines = readGbkLines(w->reportPath());
    QVERIFY(lines);
    const int header = int(lines->indexOf(QStringLiteral("个人购买情况如下:")));
    QCOMPARE(lines->size() - header - 1, 2500);
    QCOMPARE(lines->at(header - 4), QStringLiteral("购买5000注"));
  }

  void leavingWritesTheReport() {
    CheckFixture f;
    writeComboTable(*f.db, "zuheMoban", kRows);
    ScriptedPrompter prompter;
    const QDateTime when(QDate(2004, 5, 17), QTime(14, 3, 7));
    QString first;
    for (int pass = 0; pass < 2; ++pass) {
      auto w = f.open(prompter, false, "zuheMoban");
      QVERIFY(w);
      w->setClock([when] { return when; });
      w->show();
      if (pass == 0) QTest::mouseClick(child<QPushButton>(*w, "Command1"), Qt::LeftButton);  // sorted order
      QCOMPARE(child<QPushButton>(*w, "cmdQut")->toolTip(), QStringLiteral("返回主页面"));
      QTest::mouseClick(child<QPushButton>(*w, "cmdQut"), Qt::LeftButton);
      QVERIFY(!w->isVisible());
      if (pass == 0) first = w->reportPath();
      else QVERIFY(w->reportPath() != first);  // the same second: a second file, not a replaced one
    }
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("04-5-17日14.3.7秒兑奖.txt"));
    const auto lines = readGbkLines(first);
    QVERIFY(lines);
    QCOMPARE(lines->mid(2), (QStringList{"组号方式:组号模版组合缩水", "开奖期数:2004057", "开奖结果3 7 12 21 30",
                                         "中出1等1注", "中出2等1注", "中出3等1注", "中出4等1注", "购买4注", "支出8圆",
                                         "收入5055圆", "盈亏5047圆", "个人购买情况如下:",
                                         "    03 07 12 21 30         03 07 12 21 29     ",
                                         "    03 07 12 01 02         03 07 01 02 04     "}));
    QCOMPARE(QDir(prize::reportFolder(kProfile)).entryList(QDir::Files).size(), 2);
  }

  // The check's window is modal: leaving it waits for its prize columns to be written, and a
  // write held up (here by a lock another connection holds on the file) shows its progress over
  // the window from about 300 ms on.
  void leavingWhileTheColumnsAreWrittenShowsTheProgress() {
    CheckFixture f;
    writeComboTable(*f.db, "zuhe", kRows);
    // The check reads beside the lock; the columns' write waits for it.
    f.db->exec("BEGIN IMMEDIATE");
    bool locked = true;
    const auto unlock = [&] {
      if (std::exchange(locked, false)) f.db->exec("COMMIT");
    };
    QtPrompter desktop;
    auto w = f.open(desktop, false);
    QVERIFY(w);
    bool shownOverTheWindow = false;
    auto shows = whenShown<QProgressDialog>([&] {
      auto* progress = topLevel<QProgressDialog>(QStringLiteral("workProgress"));
      shownOverTheWindow = progress && QApplication::activeModalWidget() == progress && w->isVisible();
      unlock();
    });
    // Without the progress the lock stays, and the write gives up after its time: the test fails.
    auto leave = whenShown<GAganDj>([&] { QTest::mouseClick(child<QPushButton>(*w, "cmdQut"), Qt::LeftButton); });
    w->exec();
    unlock();
    QVERIFY(shownOverTheWindow);
    QVERIFY(!topLevel<QProgressDialog>(QStringLiteral("workProgress")));
    Statement q = f.db->prepare("SELECT jiang FROM zuhe WHERE idx=1");
    QVERIFY(q.executeStep());
    QCOMPARE(QString::fromStdString(q.getColumn(0).getString()), QStringLiteral("1等"));
  }

  void aReportThatCannotBeWrittenKeepsTheWindowOpen() {
    CheckFixture f;
    writeComboTable(*f.db, "zuhe", kRows);
    QFile blocker(prize::reportFolder(kProfile));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedPrompter prompter;
    auto w = f.open(prompter, false);
    QVERIFY(w);
    w->show();
    prompter.expectMessage(QStringLiteral("盈亏报告没有写成"));
    QTest::mouseClick(child<QPushButton>(*w, "cmdQut"), Qt::LeftButton);
    QVERIFY(w->isVisible());
    QVERIFY(w->reportPath().isEmpty());
    QVERIFY(prompter.allAnswered());
  }

  void theCheckRefusesWithoutADrawOrATable() {
    CheckFixture f;
    writeComboTable(*f.db, "zuhe", kRows);
    ScriptedPrompter prompter;
    f.history = FigHistory{};
    prompter.expectMessage(QStringLiteral("还没有开奖号码"));
    QVERIFY(!f.open(prompter, false));
    f.history = historyWithNewest(2004057, {3, 7, 12, 21, 30});
    prompter.expectMessage(QStringLiteral("还没有可以对奖的组合"));
    QVERIFY(!f.open(prompter, false, "zuheRote"));
    QVERIFY(prompter.allAnswered());
    QVERIFY(!f.db->hasColumn("zuhe", "jiben"));
    QVERIFY(!QFileInfo::exists(prize::reportFolder(kProfile)));
  }

  void aFailedColumnWriteIsToldAndChangesNothing() {
    test::TriggersAllowed triggers;  // the write is refused through one
    CheckFixture f;
    writeComboTable(*f.db, "zuhe", kRows);
    f.db->exec("CREATE TRIGGER refuse BEFORE UPDATE ON zuhe BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ScriptedPrompter prompter;
    auto w = f.open(prompter, false);
    QVERIFY(w);
    QCOMPARE(child<QLabel>(*w, "Label1")->text(), QStringLiteral("5055元"));  // the check itself stands
    prompter.expectMessage(QStringLiteral("对奖结果无法写入组合表"));
    w->waitForStoredColumns();
    QVERIFY(prompter.allAnswered());
    QVERIFY(!f.db->hasColumn("zuhe", "jiben"));
    w->reject();  // told once only
  }

  // Damage found while the prize columns are written is offered the rebuild every other command
  // offers, the damaged copy kept. The rows the table's filter document holds then go into the new
  // file with their prize columns; without a document the player is told the table stayed behind.
  void damageFoundByTheColumnWriteIsOfferedTheRebuild_data() {
    QTest::addColumn<bool>("document");
    QTest::addRow("the table's document is open") << true;
    QTest::addRow("no document") << false;
  }
  void damageFoundByTheColumnWriteIsOfferedTheRebuild() {
    test::TriggersAllowed triggers;  // the write is refused through one
    QFETCH(bool, document);
    TestEnv env;
    templates::ensureTemplates();
    QVERIFY(prepareProfileFolder(kProfile));
    Session s;
    s.setUser(kProfile);
    s.setPoolSize(30);
    QVERIFY(openProfileDatabases(scriptedSeam(), s));
    s.setFig(historyWithNewest(2004057, {3, 7, 12, 21, 30}));
    Database& db = *s.dbFilnum();
    const QString path = db.path();
    writeBeside(db, [](Database& writer) { writeComboTable(writer, "zuhe", kRows); });
    if (document) QVERIFY(s.workspace()->open("zuhe"));
    // A page the check does not read but its write does (a table every update of zuhe adds to) is damaged.
    writeBeside(db, "CREATE TABLE changes (idx INTEGER); INSERT INTO changes VALUES (0); "
                    "CREATE TRIGGER noteChange AFTER UPDATE ON zuhe BEGIN INSERT INTO changes VALUES (new.idx); END");
    QVERIFY(damagePageOf(path, "changes"));

    AppContext ctx(s, scriptedSeam());
    ScriptedPrompter prompter;
    prompter.expectMessage(QStringLiteral("数据库文件已损坏")).expectMessage(QStringLiteral("已重建 filnum.mdb"));
    if (!document) prompter.expectMessage(QStringLiteral("新建的数据库中没有这张组合表"));
    auto w = GAganDj::open(ctx, "zuhe");
    QVERIFY(w);
    QCOMPARE(child<QLabel>(*w, "Label1")->text(), QStringLiteral("5055元"));  // the check itself stands
    w->waitForStoredColumns();
    QVERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join(';')));
    QVERIFY2(prompter.failures().isEmpty(), qPrintable(prompter.failures().join('\n')));
    QVERIFY(prompter.shown()[0].contains(path));
    const QStringList kept = QFileInfo(path).dir().entryList({QStringLiteral("filnum 损坏*.mdb")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(prompter.shown()[1].contains(kept[0]));

    // The profile goes on with the new file.
    QCOMPARE(db.tableExists("zuhe"), document);
    if (document) {
      Statement q = db.prepare("SELECT jiben, jiang, jing FROM zuhe WHERE idx=5");
      QVERIFY(q.executeStep());
      QCOMPARE(q.getColumn(0).getInt(), 4);
      QCOMPARE(QString::fromStdString(q.getColumn(1).getString()), QStringLiteral("2等"));
      QCOMPARE(q.getColumn(2).getInt(), 50);
    }
    w->reject();
    QCOMPARE(prompter.shown().size(), document ? 2 : 3);  // told once only
  }

  void anEmptyTableShowsZeroMoneyInRed() {
    CheckFixture f;
    writeComboTable(*f.db, "zuhe", {});
    ScriptedPrompter prompter;
    auto w = f.open(prompter, false);
    QVERIFY(w);
    for (const char* name : {"Label6", "Label1", "Label8"}) QCOMPARE(child<QLabel>(*w, name)->text(), QStringLiteral("0元"));
    QCOMPARE(child<QLabel>(*w, "Label8")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(child<QTableView>(*w, "MSFlexGrid1")->model()->rowCount(), 0);
  }

  // ---- report viewer ----

  void viewerStepsFromTheReportShown() {
    TestEnv env;
    const QString folder = prize::reportFolder(kProfile);
    QDir().mkpath(folder);
    const QStringList names = {"04-5-17日9.0.0秒兑奖.txt", "04-5-17日14.3.7秒兑奖.txt", "04-6-1日8.5.0秒兑奖.txt"};
    for (int i = 0; i < 3; ++i) QVERIFY(writeGbkLines(folder + "/" + names[i], {QStringLiteral("第%1份").arg(i + 1), "时间", "内容"}));
    QVERIFY(writeGbkLines(folder + "/other.txt", {"x"}));
    ScriptedPrompter prompter;
    FrmYk w(kProfile, prompter);
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("frmYk"));
    QCOMPARE(w.windowTitle(), QStringLiteral("盈亏报告"));
    auto* list = child<QListWidget>(w, "List1");
    auto* box = child<QPlainTextEdit>(w, "RichTextBox1");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QStringLiteral("第3份     时间"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("第1份     时间"));
    QVERIFY(box->toPlainText().startsWith(QStringLiteral("第3份")));  // the newest is shown first

    auto* earlier = child<QPushButton>(w, "Command1");
    auto* later = child<QPushButton>(w, "Command2");
    QTest::mouseClick(later, Qt::LeftButton);  // nothing newer
    QCOMPARE(w.shownPosition(), 0);
    QTest::mouseClick(earlier, Qt::LeftButton);
    QVERIFY(box->toPlainText().startsWith(QStringLiteral("第2份")));
    QTest::mouseClick(earlier, Qt::LeftButton);
    QTest::mouseClick(earlier, Qt::LeftButton);  // nothing earlier
    QVERIFY(box->toPlainText().startsWith(QStringLiteral("第1份")));
    QCOMPARE(list->currentRow(), 2);
    // Ticking a report shows it, and the steps go on from there.
    list->item(1)->setCheckState(Qt::Checked);
    QVERIFY(box->toPlainText().startsWith(QStringLiteral("第2份")));
    QTest::mouseClick(later, Qt::LeftButton);
    QVERIFY(box->toPlainText().startsWith(QStringLiteral("第3份")));
    QVERIFY(prompter.allAnswered());
  }

  void viewerDeletesAfterAsking() {
    TestEnv env;
    const QString folder = prize::reportFolder(kProfile);
    QDir().mkpath(folder);
    for (int i = 1; i <= 3; ++i)
      QVERIFY(writeGbkLines(folder + QStringLiteral("/04-5-%1日9.0.0秒兑奖.txt").arg(i), {QStringLiteral("第%1份").arg(i), "t"}));
    QVERIFY(writeGbkLines(folder + "/keep.txt", {"x"}));
    ScriptedPrompter prompter;
    FrmYk w(kProfile, prompter);
    w.show();
    auto* list = child<QListWidget>(w, "List1");
    list->item(0)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    prompter.expectMessage(QStringLiteral("删除指定的"), MsgAnswer::No);
    QTest::mouseClick(child<QPushButton>(w, "Command6"), Qt::LeftButton);
    QCOMPARE(list->count(), 3);
    prompter.expectMessage(QStringLiteral("删除指定的"), MsgAnswer::Yes);
    QTest::mouseClick(child<QPushButton>(w, "Command6"), Qt::LeftButton);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("第2份     t"));
    QVERIFY(child<QPlainTextEdit>(w, "RichTextBox1")->toPlainText().startsWith(QStringLiteral("第2份")));

    prompter.expectMessage(QStringLiteral("删除以前所有的"), MsgAnswer::No);
    QTest::mouseClick(child<QPushButton>(w, "Command5"), Qt::LeftButton);
    QCOMPARE(list->count(), 1);
    prompter.expectMessage(QStringLiteral("删除以前所有的"), MsgAnswer::Yes);
    QTest::mouseClick(child<QPushButton>(w, "Command5"), Qt::LeftButton);
    QCOMPARE(list->count(), 0);
    QVERIFY(child<QPlainTextEdit>(w, "RichTextBox1")->toPlainText().isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"keep.txt"});
    // Nothing listed: the steps do nothing.
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    QCOMPARE(w.shownPosition(), -1);
    QVERIFY(prompter.allAnswered());
  }

  // 打印 previews the shown report (or its selected lines) as every list of the program prints:
  // without a printer too, the preview opens wide enough to show its print and PDF commands, and
  // a PDF file it writes is confirmed with its path.
  void viewerPrintsThroughThePreview() {
    TestEnv env;
    const QString folder = prize::reportFolder(kProfile);
    QDir().mkpath(folder);
    QVERIFY(writeGbkLines(folder + "/04-5-17日9.0.0秒兑奖.txt", {"兑奖日期:2004/5/17", "兑奖时间:9:00:00"}));
    ScriptedPrompter prompter;
    FrmYk w(kProfile, prompter);
    w.show();
    w.setPrinterCheck([] { return false; });
    const QString pdf = QDir(folder).filePath("报告.pdf");
    prompter.expectSaveFile(pdf).expectMessage(QDir::toNativeSeparators(pdf));
    QStringList hidden;
    int pages = 0;
    const auto hook = whenShown<QPrintPreviewDialog>([&] {
      auto* d = topLevel<QPrintPreviewDialog>("printPreview");
      if (!d) return;
      if (auto* view = d->findChild<QPrintPreviewWidget*>()) pages = view->pageCount();
      // The print and PDF commands show at once, not behind the toolbar's overflow button.
      auto* tools = d->findChild<QToolBar*>();
      for (const char* name : {"printNow", "savePdf"}) {
        QAction* a = d->findChild<QAction*>(QLatin1String(name));
        if (!a || !tools->widgetForAction(a) || !tools->widgetForAction(a)->isVisible()) hidden << QLatin1String(name);
      }
      if (auto* save = d->findChild<QAction*>("savePdf")) save->trigger();
      d->reject();
    });
    QTest::mouseClick(child<QPushButton>(w, "Command4"), Qt::LeftButton);
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(", ")));
    QVERIFY(pages >= 1);
    QVERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join(';')));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(prompter.shown().join('\n').indexOf(QStringLiteral("打印机错误")) < 0);
  }

  // A PDF file goes where its name says and nowhere else: with "Print.pdf" a link to a file outside
  // (a copied or restored profile folder can carry one), neither 存为PDF文件 nor the print command
  // without a printer writes through it, and what the player reads is what happened.
  void viewerPdfNeverGoesThroughALink_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("存为PDF文件") << "savePdf";
    QTest::newRow("打印 without a printer") << "printNow";
  }
  void viewerPdfNeverGoesThroughALink() {
    QFETCH(QString, command);
    TestEnv env;
    const QString folder = prize::reportFolder(kProfile);
    QDir().mkpath(folder);
    QVERIFY(writeGbkLines(folder + "/04-5-17日9.0.0秒兑奖.txt", {"兑奖日期:2004/5/17", "兑奖时间:9:00:00"}));
    const QString outside = env.root() + "/outside.txt";
    const QByteArray kept = "the player's own file\n";
    {
      QFile f(outside);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(kept);
    }
    const QString pdf = QDir(folder).filePath("Print.pdf");
    QVERIFY(QFile::link(outside, pdf));

    ScriptedPrompter prompter;
    FrmYk w(kProfile, prompter);
    w.show();
    w.setPrinterCheck([] { return false; });
    // The suggested name, as the player accepts it.
    prompter.expectSaveFile(pdf).expectMessage(QDir::toNativeSeparators(pdf));
    const auto hook = whenShown<QPrintPreviewDialog>([&] {
      auto* d = topLevel<QPrintPreviewDialog>("printPreview");
      if (!d) return;
      if (auto* a = d->findChild<QAction*>(command)) a->trigger();
      d->reject();
    });
    QTest::mouseClick(child<QPushButton>(w, "Command4"), Qt::LeftButton);
    QVERIFY2(prompter.allAnswered(), qPrintable(prompter.pending().join(';')));
    QFile f(outside);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), kept);
    // Either the link was replaced by the file, or nothing was written and the player is told so.
    const QString told = prompter.shown().last();
    const QFileInfo written(pdf);
    if (told.contains(QStringLiteral("已存为PDF文件"))) {
      QVERIFY(!written.isSymLink());
      QFile file(pdf);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QVERIFY(file.read(5) == "%PDF-");
    } else {
      QVERIFY2(told.contains(QStringLiteral("没有写入")), qPrintable(told));
      QVERIFY(written.isSymLink());
    }
  }

  // A long report of the program's own (every ticket of a big list) opens the window at once: its
  // start is in the box and the busy pointer is on when the constructor returns; the rest fills in
  // beside the window under a counted progress (here shown at once), and the whole report is
  // shown at the end with the pointer back. The progress's Cancel keeps what is in and says so.
  void aLongReportShowsItsStartAtOnceAndFillsBusy_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("to the end") << false;
    QTest::newRow("cancelled") << true;
  }
  void aLongReportShowsItsStartAtOnceAndFillsBusy() {
    QFETCH(bool, cancel);
    TestEnv env;
    const QString folder = prize::reportFolder(kProfile);
    QDir().mkpath(folder);
    QStringList lines = {"兑奖日期:2004/5/17", "兑奖时间:9:00:00"};
    for (int i = 0; i < 12000; ++i)
      lines << QString::asprintf("%02d %02d %02d %02d %02d 未中奖    %02d %02d %02d %02d %02d 未中奖", 1 + i % 26, 2 + i % 27,
                                 3 + i % 28, 4 + i % 29, 5 + i % 25, 1 + i % 20, 7 + i % 11, 9 + i % 13, 23 + i % 3, 30 - i % 2);
    QVERIFY(writeGbkLines(folder + "/04-5-17日9.0.0秒兑奖.txt", lines));
    setWorkProgressDelayForTests(0);
    const auto usual = qScopeGuard([] { setWorkProgressDelayForTests(-1); });
    bool progressShown = false;
    const auto progress = whenShown<QProgressDialog>([&] {
      auto* d = topLevel<QProgressDialog>("reportProgress");
      if (!d) return;
      progressShown = true;
      if (cancel) QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
    });
    QtPrompter desktop;
    FrmYk w(kProfile, desktop);
    auto* box = child<QPlainTextEdit>(w, "RichTextBox1");
    QVERIFY(QApplication::overrideCursor() != nullptr);
    const int atOnce = box->document()->blockCount();
    QVERIFY2(atOnce > 1 && atOnce < lines.size(), qPrintable(QString::number(atOnce)));
    QVERIFY(box->toPlainText().startsWith(lines.mid(0, 3).join('\n')));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(runEventsUntil([] { return QApplication::overrideCursor() == nullptr; }, 20000));
    QVERIFY(progressShown);
    QVERIFY(!topLevel<QProgressDialog>("reportProgress"));
    const QStringList shown = box->toPlainText().split('\n');
    if (cancel) {
      QVERIFY2(shown.size() < lines.size(), qPrintable(QString::number(shown.size())));
      QVERIFY2(shown.last().contains(QStringLiteral("只显示了前%1行").arg(shown.size() - 2)), qPrintable(shown.last()));
      QCOMPARE(shown.mid(0, shown.size() - 2), lines.mid(0, shown.size() - 2));
    } else {
      QCOMPARE(shown, lines);
    }
  }

  // The report of every ticket of all C(30,5) (two a line) goes on answering once it has filled:
  // the box lays out no more than it shows, so no stretch of the window's events after the busy
  // pointer has ended comes near a tenth of a second (the whole document laid out after the fill
  // took 1.2-1.7 s in pieces of 85-101 ms, with no sign of it). A loaded machine stretches every
  // wait: the bound grows with the longest stretch the same thread has serving its events with no
  // window, the smaller of two such runs, before the window and after it is gone, so that a
  // stretch the machine gave once (a start, another program's burst) does not widen the bound.
  void aFilledLongReportLeavesTheWindowAnswering() {
    const auto serveEvents = [] {
      QElapsedTimer clock;
      clock.start();
      while (clock.elapsed() < 2500) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    const qint64 idleBefore = longestGapMs(serveEvents);
    TestEnv env;
    const QString folder = prize::reportFolder(kProfile);
    QDir().mkpath(folder);
    QStringList lines = {"兑奖日期:2004/5/17", "兑奖时间:9:00:00"};
    for (int i = 0; lines.size() < 71264; ++i)
      lines << QString::asprintf("%02d %02d %02d %02d %02d 未中奖    %02d %02d %02d %02d %02d 未中奖", 1 + i % 26, 2 + i % 27,
                                 3 + i % 28, 4 + i % 29, 5 + i % 25, 1 + i % 20, 7 + i % 11, 9 + i % 13, 23 + i % 3, 30 - i % 2);
    QVERIFY(writeGbkLines(folder + "/04-5-17日9.0.0秒兑奖.txt", lines));
    ScriptedPrompter prompter;
    auto w = std::make_unique<FrmYk>(kProfile, prompter);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(runEventsUntil([] { return QApplication::overrideCursor() == nullptr; }, 20000));
    auto* box = child<QWidget>(*w, "RichTextBox1");
    const qint64 longest = longestGapMs(serveEvents);
    // The whole report is there, and the box scrolls to its end at once.
    QCOMPARE(box->property("plainText").toString().split('\n'), lines);
    auto* area = qobject_cast<QAbstractScrollArea*>(box);
    QVERIFY(area);
    QElapsedTimer toEnd;
    toEnd.start();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QVERIFY2(toEnd.elapsed() < boundMs(100), qPrintable(QString::number(toEnd.elapsed())));
    QVERIFY(prompter.allAnswered());
    w.reset();
    const qint64 idle = std::min(idleBefore, longestGapMs(serveEvents));
    // With three times as many busy programs as cores, the window's longest stretch came to at most
    // 4 times the idle one; a window frozen for a second stays far beyond 6 times what that load gave.
    QVERIFY2(longest < std::max(boundMs(60), 6 * idle),
             qPrintable(QStringLiteral("%1 ms, with no window %2 ms").arg(longest).arg(idle)));
  }

  // A report of another hand whose first line runs to 20 MB opens the window as quickly as a
  // short one: its lines are shown by their quoted start, and the box says that the report is
  // longer than shown. The window still deletes it.
  void viewerShowsAHostileReportWithinItsBound() {
    TestEnv env;
    const QString folder = prize::reportFolder(kProfile);
    QDir().mkpath(folder);
    QVERIFY(writeGbkLines(folder + "/04-5-17日9.0.0秒兑奖.txt", {"兑奖日期:2004/5/17", "兑奖时间:9:00:00"}));
    const QString hostile = folder + "/04-6-1日8.5.0秒兑奖.txt";
    {
      QFile f(hostile);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(20 * 1024 * 1024, 'x') + "\r\nsecond\r\n");
    }
    ScriptedPrompter prompter;
    QElapsedTimer clock;
    clock.start();
    FrmYk w(kProfile, prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY2(clock.elapsed() < boundMs(5000), qPrintable(QString::number(clock.elapsed())));
    auto* box = child<QPlainTextEdit>(w, "RichTextBox1");
    const QStringList shown = box->toPlainText().split('\n');
    QCOMPARE(shown.value(0), QString(kQuotedLength, 'x') + QStringLiteral("…"));
    QVERIFY2(shown.last().contains(QStringLiteral("比显示的长")), qPrintable(shown.last()));

    auto* list = child<QListWidget>(w, "List1");
    QCOMPARE(list->count(), 2);
    list->item(0)->setCheckState(Qt::Checked);
    prompter.expectMessage(QStringLiteral("删除指定的"), MsgAnswer::Yes);
    QTest::mouseClick(child<QPushButton>(w, "Command6"), Qt::LeftButton);
    QCOMPARE(list->count(), 1);
    QVERIFY(!QFile::exists(hostile));
    // A report of the program's own is shown whole, with nothing said about its length.
    QCOMPARE(box->toPlainText(), QStringLiteral("兑奖日期:2004/5/17\n兑奖时间:9:00:00"));
    QVERIFY(prompter.allAnswered());
  }
};

QTEST_MAIN(PrizeWindowsTest)
#include "prize_uitest.moc"
