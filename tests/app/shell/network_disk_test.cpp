#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/history/HistoryStore.h"
#include "app/history/HistoryText.h"
#include "app/shell/ProfileOpener.h"
#include "app/shell/ProfileStore.h"
#include "store/Paths.h"
#include "store/SettingsStore.h"
#include "support/DiskWithoutNoReplace.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {

// On a data folder whose disk refuses renameat2's flag that keeps a name (an NFS home, NTFS or
// exFAT through FUSE), no new profile could be entered: "无法把 …/Lishihaoma.mdb 复制为
// …/乙乙/乙乙.mdb：原因不明，系统错误代码 22", every time; a missing history database was never
// read back, and a deletion's set-aside of the text and the profile's settings failed, so that a
// profile made anew under the name got the old game. Each holds on such disks as on any other.
class OnADiskWithoutNoReplace : public ::testing::TestWithParam<test::NoReplace> {
 protected:
  void SetUp() override { templates::ensureTemplates(); }

  // Enters the profile `name` as the start window's 进入系统 does (a new one's folder made first).
  bool enter(const QString& name, QString* error, bool made = true) {
    if (made && !prepareProfileFolder(name, error)) return false;
    session_ = std::make_unique<Session>();
    session_->setUser(name);
    session_->setPoolSize(22);
    return openProfileDatabases(test::scriptedSeam(), *session_, error);
  }

  test::TestEnv env_;
  const test::DiskWithoutNoReplace disk_{GetParam()};
  std::unique_ptr<Session> session_;
};

TEST_P(OnADiskWithoutNoReplace, ANewProfileIsEntered) {
  QString error;
  ASSERT_TRUE(enter(QStringLiteral("乙乙"), &error)) << error.toStdString();
  EXPECT_TRUE(session_->dbUser() && session_->dbSave() && session_->dbFilnum());
  EXPECT_TRUE(QFileInfo::exists(profileDir("乙乙") + "/乙乙.mdb"));
  EXPECT_EQ(session_->fig().intFigCount, 0);
  EXPECT_GT(test::DiskWithoutNoReplace::refused(), 0);
}

TEST_P(OnADiskWithoutNoReplace, AMissingHistoryDatabaseIsReadBack) {
  QString error;
  ASSERT_TRUE(enter("H", &error)) << error.toStdString();
  std::vector<Draw> draws;
  for (int i = 0; i < 12; ++i) draws.push_back(Draw{2003001 + i, {1 + i, 3 + i, 5 + i, 7 + i, 9 + i}});
  ASSERT_TRUE(history::replaceHistory(*session_, draws));
  session_->closeProfile();
  ASSERT_TRUE(QFile::remove(profileDir("H") + "/H.mdb"));

  test::ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("不存在，已按模板新建"));
  ASSERT_TRUE(enter("H", &error, false)) << error.toStdString();
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_EQ(session_->fig().intFigCount, 12);
}

TEST_P(OnADiskWithoutNoReplace, ADeletedProfilesTextAndSettingsGoAside) {
  const QString name = QStringLiteral("乙乙");
  QString error;
  ASSERT_TRUE(enter(name, &error)) << error.toStdString();
  ASSERT_TRUE(history::replaceHistory(*session_, {Draw{2003001, {1, 2, 3, 4, 5}}}));
  SettingsStore::set(profileSettingsApp(name), "Initial", "Bitnum", "25");
  session_->closeProfile();
  const QString text = historyTextPath(name), ini = SettingsStore::fileFor(profileSettingsApp(name));
  ASSERT_TRUE(QFileInfo::exists(text) && QFileInfo::exists(ini));

  ASSERT_TRUE(deleteProfileFiles(name, &error)) << error.toStdString();
  const QString told = setAsideDeletedProfileFiles(name);
  EXPECT_TRUE(told.contains(QStringLiteral("已改名保存为"))) << told.toStdString();
  EXPECT_FALSE(told.contains(QStringLiteral("无法改名"))) << told.toStdString();
  EXPECT_FALSE(QFileInfo::exists(text));
  EXPECT_FALSE(QFileInfo::exists(ini));

  // A profile made anew under the name starts empty, with the game's defaults.
  ASSERT_TRUE(enter(name, &error)) << error.toStdString();
  EXPECT_EQ(session_->fig().intFigCount, 0);
  EXPECT_EQ(SettingsStore::getInt(profileSettingsApp(name), "Initial", "Bitnum", 28), 28);
}

INSTANTIATE_TEST_SUITE_P(Disks, OnADiskWithoutNoReplace, ::testing::ValuesIn(test::kEveryNoReplace),
                         [](const auto& info) { return std::string(test::nameOf(info.param)); });

}  // namespace
