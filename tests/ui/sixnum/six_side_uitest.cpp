#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/shell/MainWindowTest.h"
#include "app/Session.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/StoredTable.h"
#include "engine/prize/PrizeCheck.h"
#include "engine/prize/PrizeReport.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "support/ScriptedPrompter.h"
#include "support/UiHelpers.h"
#include "support/WriteBeside.h"
#include "ui/prize/GAganDj.h"
#include "ui/sixnum/AganFRote.h"

using namespace velmora;

namespace {

QString cell(QAbstractItemModel* m, int row, int column) { return m->index(row, column).data().toString(); }

QStringList headings(QAbstractItemModel* m) {
  QStringList out;
  for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal).toString();
  return out;
}

QStringList column(QAbstractItemModel* m, int c) {
  QStringList out;
  for (int r = 0; r < m->rowCount(); ++r) out << cell(m, r, c);
  return out;
}

}  // namespace

// The six-number wheels, their rotation list and the six-number prize check, opened from their
// commands in the real main window.
class SixSideUiTest : public test::MainWindowTest {
  Q_OBJECT

  Database& filnum() { return *session().dbFilnum(); }
  void click(int n) { QTest::mouseClick(get<QPushButton>(QStringLiteral("Command1_%1").arg(n)), Qt::LeftButton); }
  void openMenu(const char* name) { QMetaObject::invokeMethod(get<QMenu>(name), "aboutToShow"); }

  // Six-number groups in zuhef, idx 1..n, the rows of `filtered` (from 0) filtered out.
  void writeGroups(const std::vector<std::vector<int>>& groups, const std::vector<int>& filtered) {
    TicketList t;
    t.width = 6;
    for (const auto& g : groups)
      for (int n : g) t.numbers.push_back(static_cast<quint8>(n));
    filter::CombinationTable table = filter::CombinationTable::fromTickets(filter::tableName(filter::TableId::Zuhef), t);
    for (int r : filtered) table.unslt[static_cast<size_t>(r)] = 1;
    test::writeBeside(filnum(), [&table](Database& writer) { filter::writeNewTable(writer, table); });
  }

  const std::vector<std::vector<int>> kGroups = {
      {3, 7, 12, 21, 28, 1}, {17, 27, 13, 22, 1, 2}, {3, 7, 8, 9, 10, 11}, {28, 21, 12, 1, 2, 4}, {1, 2, 4, 5, 6, 8}};

 private Q_SLOTS:
  void init() { QVERIFY(openMainWindow()); }
  void cleanup() {
    setShippedDataDirOverride(QString());
    closeMainWindow();
  }

  // Items are offered for the counts whose wheel exists, with the cost in their captions.
  void sixNumberWheelItemsFollowTheSelection_data() {
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("captions");  // of F6RT44 .. F6RT76; empty: disabled
    QTest::addRow("five chosen") << 5 << QStringList(6);
    QTest::addRow("seven chosen") << 7
                                  << QStringList{"7选复6 中4保4共计5注,合计 60 元 (&U)", "7选复6 中5保4共计1注,合计 12 元 (&O)",
                                                 "7选复6 中5保5共计6注,合计 72 元 (&V)", "7选复6 中6保4共计1注,合计 12 元 (&R)",
                                                 "7选复6 中6保5共计1注,合计 12 元 (&I)", "7选复6 中7保6共计1注,合计 12 元 (&S)"};
  }
  void sixNumberWheelItemsFollowTheSelection() {
    QFETCH(int, chosen);
    QFETCH(QStringList, captions);
    test::ScriptedPrompter prompts;
    for (int n = 1; n <= chosen; ++n) click(n);
    openMenu("mnuFuxj");
    const char* names[] = {"F6RT44", "F6RT54", "F6RT55", "F6RT64", "F6RT65", "F6RT76"};
    for (int i = 0; i < 6; ++i) {
      QAction* item = get<QAction>(names[i]);
      QCOMPARE(item->isEnabled(), !captions[i].isEmpty());
      if (!captions[i].isEmpty()) QCOMPARE(item->text(), captions[i]);
    }
    // Without the wheel file nothing is offered.
    QTemporaryDir empty;
    setShippedDataDirOverride(empty.path());
    openMenu("mnuFuxj");
    for (const char* name : names) QVERIFY2(!get<QAction>(name)->isEnabled(), name);
    QVERIFY(prompts.allAnswered());
  }

  // A wheel item shows its groups over the chosen numbers, prints them through the print of the
  // combination lists, and says so when there is no printer to print on directly.
  void rotationListFromItsWheelItem() {
    test::ScriptedPrompter prompts;
    for (int n : {2, 9, 13, 17, 21, 27, 28}) click(n);
    session().setDayin(2);
    openMenu("mnuFuxj");
    QAction* item = get<QAction>("F6RT44");
    QVERIFY(item->isEnabled());

    QStringList lines, rowHeads, printed;
    QString cost, printText;
    QStringList faults;
    QString pdf = env_->root() + QStringLiteral("/direct.pdf");
    const auto hook = test::whenShown<AganFRote>([&] {
      auto* w = test::topLevel<AganFRote>(QStringLiteral("aganFRote"));
      if (!w) return;
      faults = test::accessibilityFaults(w);
      QCOMPARE(w->windowTitle(), QStringLiteral("旋转排列"));
      auto* grid = w->findChild<QTableView*>(QStringLiteral("MSFlexGrid1"));
      QAbstractItemModel* m = grid->model();
      for (int r = 0; r < m->rowCount(); ++r) {
        rowHeads << m->headerData(r, Qt::Vertical).toString();
        for (int c = 0; c < m->columnCount(); ++c) lines << cell(m, r, c);
      }
      cost = w->findChild<QLabel*>(QStringLiteral("Label6"))->text();

      // The print preview cannot be made here: the text goes to "Print.txt" for the desktop's editor.
      PrintOutput output;
      output.canPreview = [] { return false; };
      output.hasPrinter = [] { return false; };
      output.openFile = [&](const QString& path) {
        printText = path;
        return true;
      };
      w->setPrintOutput(output);
      QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdPrint_0")), Qt::LeftButton);
      if (auto read = readGbkLines(printText)) printed = *read;

      // Direct printing without a printer; then into a file standing in for one.
      prompts.expectMessage(QStringLiteral("请您检查打印机是否正确安装并且无故障设置"));
      QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdPrint_1")), Qt::LeftButton);
      w->setDirectPrinterSetup([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
      });
      QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdPrint_1")), Qt::LeftButton);
      QTest::keyClick(w->findChild<QPushButton*>(QStringLiteral("cmdQut")), Qt::Key_Space);
    });
    item->trigger();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));

    // 中4保4 over 7 numbers: 5 groups in one row of the grid, in the wheel's order.
    QCOMPARE(rowHeads, QStringList{"1"});
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral(" 02 09 13 17 21 28"));  // wheel row 1 2 3 4 5 7
    for (const QString& l : lines) QCOMPARE(l.size(), 18);
    QCOMPARE(cost, QStringLiteral("60圆"));

    // Two groups to a printed line (the print setting), numbered <1>..<5>, the time line last.
    QCOMPARE(QFileInfo(printText).fileName(), QStringLiteral("Print.txt"));
    QCOMPARE(printed.size(), 5);
    QVERIFY(printed[0].startsWith(QStringLiteral("购买期数:")));
    QCOMPARE(printed[1], "<1>" + lines[0] + "  <2>" + lines[1] + "  ");
    QCOMPARE(printed[3], "<5>" + lines[4] + "  ");
    QVERIFY(printed[4].startsWith(QStringLiteral("打印时间:")));
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join(';')));
  }

  // "复式中奖查询(&Q)": offered once there are groups; checks them as the filter left them.
  void sixNumberPrizeCheckFromItsCommand() {
    test::ScriptedPrompter prompts;
    QMenu* windows = get<QMenu>("menuWindows");
    QAction* check = get<QAction>("mnufsInq");
    QMetaObject::invokeMethod(windows, "aboutToShow");
    QVERIFY(!check->isEnabled());

    writeGroups(kGroups, {2, 4});
    QMetaObject::invokeMethod(windows, "aboutToShow");
    QVERIFY(check->isEnabled());
    // Without a draw there is nothing to check against: said, and no window.
    prompts.expectMessage(QStringLiteral("还没有开奖号码"));
    check->trigger();
    QVERIFY(prompts.allAnswered());
    typeDraw({"03", "07", "12", "21", "28"});
    QCOMPARE(session().fig().intFigCount, 1);

    // A filter step not yet written reaches the table before the check reads it: group 2 goes too.
    filter::FilterDocument* doc = session().workspace()->open(filter::TableId::Zuhef);
    QVERIFY(doc);
    doc->edit([](filter::CombinationTable& t) { t.unslt[1] = 1; });

    prompts.expectMessage(QStringLiteral("请输入1~1之间的页码")).expectMessage(QStringLiteral("请输入1~1之间的页码"));
    QStringList heads, sortedIdx, pageTwo, faults, hits;
    QString title, caption, cost, leave;
    const auto hook = test::whenShown<GAganDj>([&] {
      auto* w = test::topLevel<GAganDj>(QStringLiteral("GAganfDj"));
      if (!w) return;
      faults = test::accessibilityFaults(w);
      caption = w->windowTitle();
      auto* grid = w->findChild<QTableView*>(QStringLiteral("MSFlexGrid1"));
      QAbstractItemModel* m = grid->model();
      heads = headings(m);
      hits = column(m, 7);
      title = w->findChild<QLabel*>(QStringLiteral("Label7"))->text();
      cost = w->findChild<QLabel*>(QStringLiteral("Label6"))->text();
      QVERIFY(!w->findChild<QTableView*>(QStringLiteral("MSFlexGrid3")));
      QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
      sortedIdx = column(m, 0);
      // Pages as the six-number window's: page 0 and a page past the last are refused, the list stays.
      auto* page = w->findChild<QLineEdit*>(QStringLiteral("Text1"));
      for (const char* refused : {"2", "0"}) {
        page->setText(QString::fromLatin1(refused));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command111")), Qt::LeftButton);
      }
      pageTwo = column(m, 0);
      auto* back = w->findChild<QPushButton*>(QStringLiteral("cmdQut"));
      leave = back->text();
      QTest::keyClick(back, Qt::Key_Space);
    });
    check->trigger();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    QCOMPARE(caption, QStringLiteral("排列组合中奖查询（最后一次复选/胆拖复6结果与最后一次历史号码对奖，"
                                     "可以在“用户设置”中对中奖规则进行设置）"));
    QCOMPARE(title, QStringLiteral("复选组合情况排列总表（每页至多显示10000注）："));
    QCOMPARE(heads, (QStringList{"号码索引", "1位", "2位", "3位", "4位", "5位", "第六位", "中基号"}));
    QCOMPARE(hits, (QStringList{"5", "3"}));  // groups 1 and 4 are left
    QCOMPARE(cost, QStringLiteral("24元"));
    QCOMPARE(sortedIdx, (QStringList{"1", "4"}));
    QCOMPARE(pageTwo, (QStringList{"1", "4"}));
    QCOMPARE(leave, QStringLiteral("返回(&E)"));
    // No report: the six-number check has no money to report.
    QVERIFY(QDir(prize::reportFolder(session().strUser())).entryList(QDir::Files).isEmpty());

    // Groups listed anew behind the open document's back are checked as the table holds them.
    writeGroups({{3, 7, 12, 21, 28, 27}}, {});
    QStringList again;
    const auto second = test::whenShown<GAganDj>([&] {
      auto* w = test::topLevel<GAganDj>(QStringLiteral("GAganfDj"));
      if (!w) return;
      again = column(w->findChild<QTableView*>(QStringLiteral("MSFlexGrid1"))->model(), 6);
      w->reject();
    });
    check->trigger();
    QCOMPARE(again, QStringList{"27"});
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join(';')));
  }

  // In a special-number game the special number is matched as a set member, whatever its place.
  void specialNumberGameCountsTheSpecialNumber() {
    test::ScriptedPrompter prompts;
    get<QAction>("meuFls")->trigger();
    QVERIFY(session().blnEspeSL());
    typeDraw({"03", "07", "12", "21", "01"});
    writeGroups(kGroups, {});
    QStringList heads, basic, special;
    const auto hook = test::whenShown<GAganDj>([&] {
      auto* w = test::topLevel<GAganDj>(QStringLiteral("GAganfDj"));
      if (!w) return;
      QAbstractItemModel* m = w->findChild<QTableView*>(QStringLiteral("MSFlexGrid1"))->model();
      heads = headings(m);
      basic = column(m, 7);
      special = column(m, 8);
      w->reject();
    });
    QMetaObject::invokeMethod(get<QMenu>("menuWindows"), "aboutToShow");
    get<QAction>("mnufsInq")->trigger();
    QCOMPARE(heads.mid(6), (QStringList{"第六位", "中基号", "中特号"}));
    QCOMPARE(basic, (QStringList{"4", "0", "2", "2", "0"}));
    QCOMPARE(special, (QStringList{"1", "1", "0", "1", "1"}));
    // The hit columns are stored in the table, and no level columns.
    filter::Workspace* ws = session().workspace();
    QVERIFY(ws);
    Statement q = filnum().prepare("SELECT jiben, tebie FROM zuhef ORDER BY idx");
    QVERIFY(q.executeStep());
    QCOMPARE(q.getColumn(0).getInt(), 4);
    QCOMPARE(q.getColumn(1).getInt(), 1);
    QVERIFY(!filnum().columns(filter::tableName(filter::TableId::Zuhef)).contains(QStringLiteral("jiang"), Qt::CaseInsensitive));
    QVERIFY2(prompts.allAnswered(), qPrintable(prompts.pending().join(';')));
  }
};

QTEST_MAIN(SixSideUiTest)
#include "six_side_uitest.moc"
