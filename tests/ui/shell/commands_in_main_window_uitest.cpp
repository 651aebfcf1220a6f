#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "store/Paths.h"
#include "app/Session.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/StoredTable.h"
#include "engine/filter/FilterModes.h"
#include "ui/filter/FilterWindow.h"
#include "ui/prize/FrmYk.h"
#include "ui/prize/GAganDj.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "app/selection/ListingCommand.h"
#include "app/prize/PrizeFixture.h"
#include "app/selection/SelectionController.h"
#include "support/DamagedFile.h"
#include "support/ScriptedPrompter.h"
#include "support/UiHelpers.h"
#include "support/WriteBeside.h"
#include "MainWindowTest.h"

using namespace velmora;

namespace {

using Rows = std::vector<std::vector<int>>;

Rows rowsOf(const filter::CombinationTable& t) {
  Rows out;
  for (int r = 0; r < t.rowCount(); ++r) out.emplace_back(t.numbers(r), t.numbers(r) + t.width());
  return out;
}

std::set<int> setOf(const std::vector<int>& row) { return {row.begin(), row.end()}; }

// What a command asked the filter window to open, and what the database held at that moment.
struct Opened {
  QString mode;
  bool withTable = false;
  Rows rows;        // the rows handed over
  Rows storedRows;  // the mode's table as stored when the window would open
};

}  // namespace

// The listing, wheel, import, recall and prize commands in the real main window, with a launcher
// that records what the filter window would open.
class CommandsInMainWindowUiTest : public test::MainWindowTest {
  Q_OBJECT

  std::vector<Opened> opened_;

  Database& filnum() { return *session().dbFilnum(); }
  Rows stored(const QString& table) {
    if (!filnum().tableExists(table)) return {};
    return rowsOf(filter::CombinationTable::load(filnum(), table));
  }
  void click(int n) { QTest::mouseClick(get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton); }
  void makeBanker(int n) {
    SelectionController& c = form_->selection();
    c.picking().numberRightClick(n);
    c.picking().bankerToggle();
    c.picking().numberRightClickDone();
  }
  void openMenu(const char* name) { QMetaObject::invokeMethod(get<QMenu>(name), "aboutToShow"); }
  // Runs the simulation until every slot of the prediction holds a number.
  void runAndPauseSimulation() {
    QTest::mouseClick(get<QPushButton>("ComSta"), Qt::LeftButton);
    const auto& drawn = form_->selection().sim().intDrawn;
    const int k = session().intCapacity();
    QTRY_VERIFY(std::count(drawn.begin(), drawn.begin() + k, 0) == 0);
    QTest::mouseClick(get<QPushButton>("ComSpd"), Qt::LeftButton);
  }
  QString writeText(const QString& name, const QByteArray& bytes) {
    const QString path = env_->root() + '/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(openMainWindow());
    form_->selection().simulation().seedRandom(7);
    opened_.clear();
    form_->setFilterLauncher([this](const filter::FilterMode& mode, std::optional<filter::CombinationTable> table,
                                    QWidget* parent) {
      QCOMPARE(parent, static_cast<QWidget*>(form_.get()));
      Opened o{mode.name, table.has_value(), table ? rowsOf(*table) : Rows{}, stored(mode.tableName())};
      opened_.push_back(o);
    });
  }
  void cleanup() {
    setShippedDataDirOverride(QString());
    closeMainWindow();
  }

  // The listing commands are usable only while the main window's listing commands take them: once
  // their taker is gone they go off at once, and a listing asked for from code reaches nothing.
  void listingCommandsGoOffWithTheirTaker() {
    test::ScriptedPrompter prompts;
    for (int n : {9, 2, 12, 7, 1, 5}) click(n);
    openMenu("mnuSl");
    QVERIFY(get<QAction>("mnuLst")->isEnabled());
    delete &form_->listings();
    QVERIFY(!form_->selection().listing().available());
    QVERIFY(!get<QAction>("mnuLst")->isEnabled());
    openMenu("mnuSl");
    QVERIFY(!get<QAction>("mnuLst")->isEnabled());
    form_->selection().picking().listSelection(ListingRequest::Kind::Combinations);
    QVERIFY(opened_.empty());
    QVERIFY(prompts.allAnswered());
  }

  void listingsOfTheSelectionOpenTheirModesWithTheirRows() {
    test::ScriptedPrompter prompts;
    // Chosen in any order, listed in ascending order.
    for (int n : {9, 2, 12, 7, 1, 5}) click(n);
    openMenu("mnuSl");
    QVERIFY(get<QAction>("mnuLst")->isEnabled());
    QVERIFY(!get<QAction>("mnuDtlst")->isEnabled());
    get<QAction>("mnuLst")->trigger();
    QCOMPARE(int(opened_.size()), 1);
    QCOMPARE(opened_[0].mode, QStringLiteral("GAgan"));
    QVERIFY(opened_[0].withTable);
    QCOMPARE(opened_[0].rows, (Rows{{1, 2, 5, 7, 9}, {1, 2, 5, 7, 12}, {1, 2, 5, 9, 12},
                                    {1, 2, 7, 9, 12}, {1, 5, 7, 9, 12}, {2, 5, 7, 9, 12}}));
    // Written before the window opens.
    QCOMPARE(opened_[0].storedRows, opened_[0].rows);
    QCOMPARE(session().intCapacity(), 6);

    // One banker and five drags: every row holds the banker.
    makeBanker(20);
    click(12);  // back to five drags
    openMenu("mnuSl");
    QVERIFY(get<QAction>("mnuDtlst")->isEnabled());
    get<QAction>("mnuDtlst")->trigger();
    QCOMPARE(int(opened_.size()), 2);
    QCOMPARE(opened_[1].mode, QStringLiteral("Gdanagan"));
    QCOMPARE(int(opened_[1].rows.size()), 5);
    for (const auto& row : opened_[1].rows) {
      QVERIFY(setOf(row).count(20));
      QVERIFY(std::is_sorted(row.begin(), row.end()));
    }
    QCOMPARE(opened_[1].storedRows, opened_[1].rows);

    // The banker with every five of the eight drags, six numbers a group, written into zuhef
    // before the six-number window opens; the recall opens what zuhef holds.
    for (int n : {3, 4, 6}) click(n);
    openMenu("mnuSl");
    QVERIFY(get<QAction>("mnuDt8lst")->isEnabled());
    get<QAction>("mnuDt8lst")->trigger();
    QCOMPARE(opened_.back().mode, QStringLiteral("Gdanaganf"));
    QCOMPARE(int(opened_.back().rows.size()), 56);
    for (const auto& row : opened_.back().rows) {
      QCOMPARE(int(setOf(row).size()), 6);
      QVERIFY(setOf(row).count(20));
    }
    QCOMPARE(opened_.back().storedRows, opened_.back().rows);
    const Rows listed = opened_.back().rows;
    QVERIFY(get<QAction>("mnuCallfd6")->isEnabled());
    get<QAction>("mnuCallfd6")->trigger();
    QCOMPARE(opened_.back().mode, QStringLiteral("GAganfMb"));
    QVERIFY(!opened_.back().withTable);
    QCOMPARE(opened_.back().storedRows, listed);
    // The six-number prize query has no window yet.
    QVERIFY(!get<QAction>("mnufsInq")->isEnabled());
    QVERIFY(prompts.allAnswered());
  }

  void simulationListingFollowsTheBankerMode() {
    test::ScriptedPrompter prompts;
    for (int n : {2, 5, 9, 13, 17, 21, 25, 27}) click(n);
    runAndPauseSimulation();
    QVERIFY(get<QAction>("meuAgarr")->isEnabled());
    get<QAction>("meuAgarr")->trigger();
    QCOMPARE(int(opened_.size()), 1);
    QCOMPARE(opened_[0].mode, QStringLiteral("GAgan"));
    const auto& drawn = form_->selection().sim().intDrawn;
    QCOMPARE(opened_[0].rows.size(), size_t(1));
    QCOMPARE(setOf(opened_[0].rows[0]), std::set<int>(drawn.begin(), drawn.begin() + 5));
    QVERIFY(form_->selection().listing().lastFromSimulation());

    // With a banker the simulation draws four drag balls and its listing holds the banker.
    get<QPushButton>("ComRst")->click();
    makeBanker(3);
    openMenu("mnuSl");
    QCOMPARE(session().intCapacity(), 4);
    runAndPauseSimulation();
    get<QAction>("Toolbar1_fx")->trigger();
    QCOMPARE(int(opened_.size()), 2);
    QCOMPARE(opened_[1].mode, QStringLiteral("Gdanagan"));
    QCOMPARE(opened_[1].rows.size(), size_t(1));
    std::set<int> expected(drawn.begin(), drawn.begin() + 4);
    expected.insert(3);
    QCOMPARE(setOf(opened_[1].rows[0]), expected);
    QCOMPARE(opened_[1].storedRows, opened_[1].rows);
    QVERIFY(prompts.allAnswered());
  }

  void wheelItemsAreProbedAndOpenTheRotationMode() {
    test::ScriptedPrompter prompts;
    // Basic wheels: only the chosen count's item.
    for (int n = 1; n <= 9; ++n) click(n);
    openMenu("mnuRt");
    for (int k = 9; k <= 22; ++k) QCOMPARE(get<QAction>(QStringLiteral("meuRt_%1").arg(k))->isEnabled(), k == 9);
    get<QAction>("meuRt_9")->trigger();
    QCOMPARE(opened_.back().mode, QStringLiteral("GAganRote"));
    QVERIFY(!opened_.back().rows.empty());
    QCOMPARE(opened_.back().storedRows, opened_.back().rows);
    for (const auto& row : opened_.back().rows)
      for (int n : row) QVERIFY(n >= 1 && n <= 9);

    // Super wheels: the caption counts the tickets that the item then lists.
    for (int n : {15, 18, 22}) click(n);
    openMenu("mnuQnjz");
    QAction* w44 = get<QAction>("mnuRt44");
    QVERIFY(w44->isEnabled());
    QVERIFY(w44->text().startsWith(QStringLiteral("12选 中4保4共计")));
    QVERIFY(w44->text().endsWith(QStringLiteral("注(&U)")));
    const int count = w44->text().section(QStringLiteral("共计"), 1).section(QStringLiteral("注"), 0, 0).toInt();
    w44->trigger();
    QCOMPARE(opened_.back().mode, QStringLiteral("GAganRote"));
    QCOMPARE(int(opened_.back().rows.size()), count);
    const std::set<int> chosen{1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 18, 22};
    for (const auto& row : opened_.back().rows)
      for (int n : row) QVERIFY(chosen.count(n));

    // Banker-drag wheels: offered once a banker is chosen; every row holds it.
    QVERIFY(!get<QMenu>("mnuDtxj")->menuAction()->isEnabled());
    makeBanker(22);
    openMenu("mnuSl");
    QVERIFY(get<QMenu>("mnuDtxj")->menuAction()->isEnabled());
    openMenu("mnuDtxj");
    QAction* zb5 = get<QAction>("mnuZb_5");
    QVERIFY(zb5->isEnabled());
    QVERIFY(zb5->text().startsWith(QStringLiteral("1胆11拖 中5保5共计")));
    zb5->trigger();
    QCOMPARE(opened_.back().mode, QStringLiteral("GAganRote"));
    QVERIFY(!opened_.back().rows.empty());
    for (const auto& row : opened_.back().rows) QVERIFY(setOf(row).count(22));

    // The six-number wheels are offered for the chosen numbers (the banker is not one of them).
    openMenu("mnuFuxj");
    for (const char* name : {"F6RT44", "F6RT54", "F6RT55", "F6RT64", "F6RT65", "F6RT76"})
      QVERIFY2(get<QAction>(name)->isEnabled(), name);
    QCOMPARE(get<QAction>("F6RT44")->text(), QStringLiteral("11选复6 中4保4共计32注,合计 384 元 (&U)"));

    // Without the wheel files nothing is offered, and the captions stay as they were.
    const int opens = int(opened_.size());
    QTemporaryDir empty;
    setShippedDataDirOverride(empty.path());
    const QString before = w44->text();
    openMenu("mnuQnjz");
    for (const char* name : {"mnuRt22", "mnuRt33", "mnuRt43", "mnuRt44", "mnuRt53", "mnuRt54"})
      QVERIFY2(!get<QAction>(name)->isEnabled(), name);
    QCOMPARE(w44->text(), before);
    QCOMPARE(int(opened_.size()), opens);
    QVERIFY(prompts.allAnswered());
  }

  void ticketTextWithBadLines() {
    test::ScriptedPrompter prompts;
    const QString path = writeText(QStringLiteral("tickets.txt"),
                                   "01 02 03 04 05\r\n"
                                   "12. 03 07 19 25 30\r\n"
                                   "3 7 19 25 30\r\n"          // single digits: no numbers
                                   "05 05 05 05 05\r\n"        // repeats
                                   "\r\n"
                                   "27,25,19,07,03,11\r\n");
    prompts.expectOpenFile(path);
    prompts.expectInput(QStringLiteral("从第几个字符开始读取"), QStringLiteral("0"));
    prompts.expectMessage(QStringLiteral("请输入1到32767之间的整数"));
    prompts.expectInput(QStringLiteral("从第几个字符开始读取"), QStringLiteral("1"));
    prompts.expectMessage(QStringLiteral("有 2 行"));
    get<QAction>("mnuRdtxt")->trigger();
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join('\n')));
    QCOMPARE(int(opened_.size()), 1);
    QCOMPARE(opened_[0].mode, QStringLiteral("GAganRead"));
    const Rows tickets{{1, 2, 3, 4, 5}, {12, 3, 7, 19, 25}, {27, 25, 19, 7, 3}};
    QCOMPARE(opened_[0].rows, tickets);
    QCOMPARE(opened_[0].storedRows, tickets);

    // A text without a ticket (bad lines only, empty, blanks only) says so and keeps the table read last.
    for (const char* content : {"1 2 3 4 5\r\n", "", "  \r\n\t\r\n"}) {
      const QString bad = writeText(QStringLiteral("bad.txt"), content);
      prompts.expectOpenFile(bad);
      prompts.expectInput(QStringLiteral("从第几个字符开始读取"), QStringLiteral("1"));
      prompts.expectMessage(QStringLiteral("中没有读出一注有效号码，上次读取的组号保持不变"));
      get<QAction>("mnuRdtxt")->trigger();
      QVERIFY2(prompts.allAnswered(), content);
      QCOMPARE(int(opened_.size()), 1);
      QCOMPARE(stored("zuheRead"), tickets);
    }
    QVERIFY(prompts.shown().join('\n').contains(QStringLiteral("有 1 行")));

    // Cancelled at the file or at the start column: nothing is read, nothing opens.
    prompts.expectOpenFile(QString());
    get<QAction>("mnuRdtxt")->trigger();
    prompts.expectOpenFile(path);
    prompts.expectInput(QStringLiteral("从第几个字符开始读取"), QString());
    get<QAction>("mnuRdtxt")->trigger();
    QCOMPARE(int(opened_.size()), 1);

    // An unreadable file says so.
    prompts.expectOpenFile(env_->root() + QStringLiteral("/missing.txt"));
    prompts.expectInput(QStringLiteral("从第几个字符开始读取"), QStringLiteral("1"));
    prompts.expectMessage(QString());
    get<QAction>("mnuRdtxt")->trigger();
    QCOMPARE(int(opened_.size()), 1);
    QVERIFY(prompts.allAnswered());
  }

  void recallsOpenTheirModeOnTheStoredTable() {
    test::ScriptedPrompter prompts;
    const struct {
      const char* action;
      const char* mode;
    } cases[] = {{"mnuCallfd", "GAganMb"}, {"mnuCallZhmb", "GAganZhMb"}, {"mnuCallRote", "GAganRoteMb"},
                 {"mnuCatxt", "GAganRead"}};
    for (const auto& c : cases) {
      opened_.clear();
      QVERIFY2(get<QAction>(c.action)->isEnabled(), c.action);
      get<QAction>(c.action)->trigger();
      QCOMPARE(int(opened_.size()), 1);
      QCOMPARE(opened_[0].mode, QString::fromLatin1(c.mode));
      QVERIFY2(!opened_[0].withTable, c.action);
    }
    QVERIFY(prompts.allAnswered());
  }

  // The menu "功能窗口(&D)" is built from the mode table; its order and groups are the window's own.
  void theWindowsMenuListsTheModeCommandsInTheirGroups() {
    QStringList items;
    for (QAction* a : get<QMenu>("menuWindows")->actions())
      items << (a->isSeparator() ? QStringLiteral("|") : a->objectName() + ' ' + a->text());
    QCOMPARE(items.mid(items.indexOf(QStringLiteral("|"), 3)),
             (QStringList{"|", "mnuzhInq 组合中奖查询(&I)", "mnuRtInq 旋转组合查询(&X)", "mnuTxInq 文本组合查询(&W)",
                          "mnuMbInq 模板中奖查询(&M)", "mnufsInq 复式中奖查询(&Q)", "|",
                          "mnuCallfd 调用上次复选/胆拖单式组合排列(&C)", "mnuCallRote 调用上次旋转矩阵组合排列(&O)",
                          "mnuCallfd6 调用上次复选/胆拖6复式组合排列(&F)", "|", "mnuCallZhmb 调用组号模板功能(&Z)", "|",
                          "mnuRdtxt 读取组号文本过滤(&E)", "mnuCatxt 调用已读文本过滤(&D)"}));
  }

  void aFailedWriteOpensNothingAndKeepsTheTable() {
    test::ScriptedPrompter prompts;
    for (int n = 1; n <= 6; ++n) click(n);
    openMenu("mnuSl");
    get<QAction>("mnuLst")->trigger();
    const Rows before = stored("zuhe");
    QCOMPARE(int(before.size()), 6);
    click(7);
    // Another connection holds the file's write lock: the listing's write cannot take it.
    test::writeBeside(filnum(), [&](Database& other) {
      other.exec(QStringLiteral("BEGIN IMMEDIATE"));
      prompts.expectMessage(QStringLiteral("组合没有存入数据库"));
      get<QAction>("mnuLst")->trigger();
      other.exec(QStringLiteral("ROLLBACK"));
    });
    QCOMPARE(int(opened_.size()), 1);
    QCOMPARE(stored("zuhe"), before);
    QVERIFY(prompts.allAnswered());
  }

  // Damage inside the pages of a combination table is found by the command that uses it: the
  // rebuild is offered as at opening (in Chinese, with the cause and the file), the damaged copy is
  // kept, and the profile works again: the same command, and a new listing, go through.
  void damageFoundByACommandIsOfferedTheRebuild_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("afterRebuild");  // what the command says on the new file, if anything
    // Instead of a damaged page: another program's file, without the program's tables, moved over
    // filnum.mdb while the profile is open. It was taken as it was, and every command then showed
    // SQLite's "no such table" with no rebuild offered.
    QTest::addColumn<bool>("replacedByAForeignFile");
    // The file is replaced before the profile's first listing: the store worker that writes it
    // opens it only then, and the rows went into the foreign file.
    QTest::addColumn<bool>("beforeTheFirstListing");
    QTest::addRow("listing") << "mnuLst" << QString() << false << false;
    QTest::addRow("prize check") << "mnuzhInq" << QStringLiteral("还没有可以对奖的组合") << false << false;
    QTest::addRow("recall") << "recall" << QStringLiteral("还没有可以过滤的组合") << false << false;
    QTest::addRow("listing, a foreign file") << "mnuLst" << QString() << true << false;
    QTest::addRow("prize check, a foreign file") << "mnuzhInq" << QStringLiteral("还没有可以对奖的组合") << true << false;
    QTest::addRow("recall, a foreign file") << "recall" << QStringLiteral("还没有可以过滤的组合") << true << false;
    QTest::addRow("the first listing, a foreign file") << "mnuLst" << QString() << true << true;
  }
  void damageFoundByACommandIsOfferedTheRebuild() {
    QFETCH(QString, command);
    QFETCH(QString, afterRebuild);
    QFETCH(bool, replacedByAForeignFile);
    QFETCH(bool, beforeTheFirstListing);
    test::ScriptedPrompter prompts;
    typeDraw({"01", "02", "03", "04", "05"});
    for (int n = 1; n <= 6; ++n) click(n);
    openMenu("mnuSl");
    if (!beforeTheFirstListing) {
      get<QAction>("mnuLst")->trigger();
      QCOMPARE(int(opened_.size()), 1);
    }
    const QString path = filnum().path();
    if (replacedByAForeignFile) {
      const QString foreign = path + ".foreign";
      Database::create(foreign)->exec("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')");
      QCOMPARE(::rename(QFile::encodeName(foreign).constData(), QFile::encodeName(path).constData()), 0);
    } else {
      QVERIFY(test::damagePageOf(path, QStringLiteral("zuhe")));
    }

    prompts.expectMessage(QStringLiteral("数据库文件已损坏")).expectMessage(QStringLiteral("已重建 filnum.mdb"));
    if (!afterRebuild.isEmpty()) prompts.expectMessage(afterRebuild);
    if (command == QLatin1String("recall"))
      filter::openFilterWindow(*context_, *filter::filterMode(QStringLiteral("GAganMb")), std::nullopt, form_.get());
    else
      get<QAction>(command)->trigger();
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join(';')));
    QVERIFY(prompts.shown()[0].contains(path));
    QVERIFY2(prompts.shown()[0].contains(replacedByAForeignFile ? QStringLiteral("缺少表") : QStringLiteral("数据库文件已损坏")),
             qPrintable(prompts.shown()[0]));
    QVERIFY2(!prompts.shown()[0].contains(QStringLiteral("malformed")), qPrintable(prompts.shown()[0]));
    const QStringList kept = QFileInfo(path).dir().entryList({QStringLiteral("filnum 损坏*.mdb")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(prompts.shown()[1].contains(kept[0]));
    if (beforeTheFirstListing) {
      // The foreign file, kept aside, holds what it held: nothing of the listing went into it.
      auto foreign = Database::open(QFileInfo(path).dir().filePath(kept[0]), Database::Mode::ReadOnly);
      QVERIFY(foreign);
      auto names = foreign->prepare("SELECT group_concat(name) FROM sqlite_master");
      QVERIFY(names.executeStep());
      QCOMPARE(QString::fromStdString(names.getColumn(0).getString()), QStringLiteral("notes"));
    }
    if (command == QLatin1String("mnuLst")) {
      QCOMPARE(int(opened_.size()), beforeTheFirstListing ? 1 : 2);
      QCOMPARE(opened_.back().storedRows, opened_.back().rows);
    }

    // Nothing more to say: the profile works on the new file.
    const int shown = prompts.shown().size();
    get<QAction>("mnuLst")->trigger();
    QCOMPARE(opened_.back().storedRows, opened_[0].rows);
    QCOMPARE(prompts.shown().size(), shown);
  }

  void prizeQueriesCheckTheirTables() {
    test::ScriptedPrompter prompts;
    // No draw yet: the check is refused.
    prompts.expectMessage(QStringLiteral("还没有开奖号码"));
    get<QAction>("mnuzhInq")->trigger();

    typeDraw({"01", "02", "03", "04", "05"});
    QCOMPARE(session().fig().intFigCount, 1);
    const struct {
      const char* action;
      const char* table;
      int rows;
    } cases[] = {{"mnuzhInq", "zuhe", 1}, {"mnuRtInq", "zuheRote", 2}, {"mnuTxInq", "zuheRead", 3},
                 {"mnuMbInq", "zuheMoban", 4}, {"Toolbar1_zj", "zuhe", 1}};
    for (const auto& c : cases) {
      std::vector<test::ComboRow> rows;
      for (int i = 0; i < c.rows; ++i) rows.push_back({{1, 2, 3, 4, 6 + i}});
      if (QString::fromLatin1(c.action) != QLatin1String("Toolbar1_zj")) test::writeBeside(filnum(), [&](Database& writer) { test::writeComboTable(writer, c.table, rows); });
      qint64 checked = -1;
      const auto hook = test::whenShown<GAganDj>([&] {
        if (auto* w = test::topLevel<GAganDj>(QStringLiteral("GAganDj"))) {
          checked = w->prizeCheck().bought + w->prizeCheck().filtered;
          w->reject();
        }
      });
      get<QAction>(c.action)->trigger();
      QCOMPARE(checked, qint64(c.rows));
    }

    // Steps not yet stored reach the table before the check reads it.
    filter::FilterDocument* open = session().workspace()->open(QStringLiteral("zuhe"));
    QVERIFY(open);
    open->edit([](filter::CombinationTable& t) { t.unslt[0] = 1; });
    qint64 filtered = -1;
    const auto hook = test::whenShown<GAganDj>([&] {
      if (auto* w = test::topLevel<GAganDj>(QStringLiteral("GAganDj"))) {
        filtered = w->prizeCheck().filtered;
        w->reject();
      }
    });
    get<QAction>("mnuzhInq")->trigger();
    QCOMPARE(filtered, qint64(1));
    QVERIFY(prompts.allAnswered());
  }

  void ruleAndReportWindowsAreReachable() {
    test::ScriptedPrompter prompts;
    get<QAction>("meuPlc")->trigger();
    auto* rules = test::topLevel<QDialog>(QStringLiteral("frmPrize"));
    QVERIFY(rules);
    QVERIFY(!rules->isModal());
    // The other game kind gets the eight-level window, the toolbar brings up the same one.
    get<QAction>("meuFls")->trigger();
    QVERIFY(session().blnEspeSL());
    get<QAction>("meuPlc")->trigger();
    QPointer<QDialog> special = test::topLevel<QDialog>(QStringLiteral("frmPrize1"));
    QVERIFY(special);
    QVERIFY(!test::topLevel<QDialog>(QStringLiteral("frmPrize")));
    get<QAction>("Toolbar1_gz")->trigger();
    QCOMPARE(test::topLevel<QDialog>(QStringLiteral("frmPrize1")), special.data());
    special->close();

    // The report viewer: modal from the menu, beside the main window from the toolbar.
    bool modal = false;
    const auto hook = test::whenShown<FrmYk>([&] {
      if (auto* w = test::topLevel<FrmYk>(QStringLiteral("frmYk"))) {
        modal = w->isModal();
        w->reject();
      }
    });
    get<QAction>("meuRepot")->trigger();
    QVERIFY(modal);
    get<QAction>("Toolbar1_yk")->trigger();
    auto* viewer = test::topLevel<FrmYk>(QStringLiteral("frmYk"));
    QVERIFY(viewer);
    QVERIFY(!viewer->isModal());
    viewer->close();
    QVERIFY(prompts.allAnswered());
  }
};

QTEST_MAIN(CommandsInMainWindowUiTest)
#include "commands_in_main_window_uitest.moc"
