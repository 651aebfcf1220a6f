#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QtTest>
#include <memory>

#include "app/AppContext.h"
#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "store/Paths.h"
#include "support/DiskWithoutNoReplace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "ui/shell/Form1.h"
#include "ui/shell/Frmpre.h"
#include "ui/shell/StartUp.h"

using namespace velmora;

// On an NFS home, or a data folder on NTFS or exFAT through FUSE, 新建用户 succeeded and 进入系统
// said "没有进入用户“乙乙”：无法把 …/Lishihaoma.mdb 复制为 …/乙乙/乙乙.mdb：原因不明，系统错误代码 22",
// every time: those disks refuse renameat2's flag that keeps a name. The profile is made and
// entered at the start window as on any disk.
class NetworkDiskUiTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void aProfileMadeAtTheStartWindowIsEntered_data() {
    QTest::addColumn<int>("disk");
    for (const test::NoReplace disk : test::kEveryNoReplace) QTest::newRow(test::nameOf(disk)) << int(disk);
  }
  void aProfileMadeAtTheStartWindowIsEntered() {
    QFETCH(int, disk);
    test::TestEnv env;
    templates::ensureTemplates();
    const test::DiskWithoutNoReplace refusing{test::NoReplace(disk)};
    Session session;
    AppContext context(session, test::scriptedSeam());
    QPointer<Frmpre> start = new Frmpre(context);
    start->show();
    {
      test::ScriptedPrompter p;
      p.expectInput(QStringLiteral("请输入用户名"), QStringLiteral("乙乙"))
          .expectInput(QStringLiteral("请输入用户密码"), QString())
          .expectInput(QStringLiteral("请再次输入用户密码"), QString());
      QLabel* make = start->findChild<QLabel*>("Label2");
      QVERIFY(make);
      QTest::mouseClick(make, Qt::LeftButton, {}, make->rect().center());
      QVERIFY2(p.allAnswered(), qPrintable(p.pending().join("; ")));
    }
    auto* names = start->findChild<QListWidget*>("LstName");
    QVERIFY(names);
    const QList<QListWidgetItem*> made = names->findItems(QStringLiteral("乙乙"), Qt::MatchExactly);
    QCOMPARE(made.size(), 1);
    names->setCurrentItem(made[0]);
    QLabel* enter = start->findChild<QLabel*>("Label3");
    QVERIFY(enter);
    QTest::mouseClick(enter, Qt::LeftButton, {}, enter->rect().center());
    QTRY_VERIFY(!start);
    QCOMPARE(session.strUser(), QStringLiteral("乙乙"));

    test::ScriptedPrompter p;  // nothing may be said
    std::unique_ptr<Form1> form(enterMainWindow(context));
    QVERIFY2(form, qPrintable(p.shown().join("; ")));
    QVERIFY2(p.shown().isEmpty(), qPrintable(p.shown().join("; ")));
    QVERIFY(QFileInfo::exists(profileDir(QStringLiteral("乙乙")) + QStringLiteral("/乙乙.mdb")));
    QVERIFY(test::DiskWithoutNoReplace::refused() > 0);
    form.reset();
    session.closeProfile();
  }
};

QTEST_MAIN(NetworkDiskUiTest)
#include "network_disk_uitest.moc"
