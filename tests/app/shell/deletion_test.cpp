#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <unistd.h>
#include <vector>

#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/history/HistoryText.h"
#include "app/shell/ProfileOpener.h"
#include "app/shell/ProfileStore.h"
#include "store/FileAccess.h"
#include "store/Paths.h"
#include "store/SettingsStore.h"
#include "support/ImmutableFile.h"
#include "support/InChild.h"
#include "support/ReplacedSystemCalls.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {

using Listed = QList<std::pair<QString, QString>>;  // every name with its stored password

const QString kGoes = QStringLiteral("乙");
const Listed kThree = {{"甲", "hash:甲"}, {"乙", "hash:乙"}, {"丙", "hash:丙"}};
const Listed kTwo = {{"甲", "hash:甲"}, {"丙", "hash:丙"}};
const QByteArray kText = "2010001 01 02 03 04 05\r\n2010002 03 09 12 17 21\r\n";

Listed listed(const ProfileList& list) {
  Listed all;
  for (int k = 1; k <= list.count(); ++k) all.append({list.name(k), list.password(k)});
  return all;
}

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A deleted profile's text and game, as a deletion leaves them outside its folder.
void leaveTextAndGame(const QString& name) {
  ASSERT_TRUE(QDir().mkpath(historyTextFolder()));
  ASSERT_TRUE(replaceFileContents(historyTextPath(name), kText));
  ASSERT_TRUE(SettingsStore::setMany(profileSettingsApp(name), {{"Initial", "Bitnum", "22"}}));
}

// 甲, 乙 and 丙 with passwords and their folders; 乙 with its history text, its game and a folder
// of its own inside its folder.
ProfileList threeProfiles() {
  templates::ensureTemplates();
  SettingsStore::set("TRNZ", "Option", "Usernum", "0");
  ProfileList list;
  list.load();
  for (const auto& [name, password] : kThree) {
    EXPECT_TRUE(list.add(name, password));
    EXPECT_TRUE(prepareProfileFolder(name));
  }
  EXPECT_TRUE(QDir().mkpath(profileDir(kGoes) + "/duijiang"));
  leaveTextAndGame(kGoes);
  EXPECT_EQ(listed(list), kThree);
  return list;
}

// What a start does before it asks anything, then its question of folders the list lost: nothing
// may be asked.
ProfileChange startAgain(ProfileList& list) {
  list.load();
  const ProfileChange finished = finishDeletionsUnderWay(list);
  test::ScriptedPrompter p;
  EXPECT_TRUE(offerLostProfiles(test::scriptedSeam(), list).isEmpty());
  EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join(';').toStdString();
  return finished;
}

// 乙 gone whole: out of the list, the others' passwords kept and its own in no section of the file,
// every file of its folder removed (the folder inside it kept), its text and game set aside where
// `told` says, byte for byte, and its name free for a new profile that starts empty.
void expectGoneWhole(const ProfileList& list, const QString& told) {
  EXPECT_EQ(listed(list), kTwo);
  for (const QString& section : SettingsStore::sections("TRNZ"))
    EXPECT_NE(SettingsStore::get("TRNZ", section, "Password"), "hash:乙") << section.toStdString();
  EXPECT_TRUE(list.deletionsUnderWay().isEmpty());
  EXPECT_EQ(filesIn(profileDir(kGoes)), QStringList()) << filesIn(profileDir(kGoes)).join(',').toStdString();
  EXPECT_TRUE(QFileInfo(profileDir(kGoes) + "/duijiang").isDir());
  const QString text = historyTextPath(kGoes), ini = SettingsStore::fileFor(profileSettingsApp(kGoes));
  EXPECT_FALSE(QFileInfo::exists(text));
  EXPECT_FALSE(QFileInfo::exists(ini));
  QStringList kept;
  for (const QString& line : told.split('\n'))
    if (line.startsWith('/')) kept << line;
  ASSERT_EQ(kept.size(), 2) << told.toStdString();
  EXPECT_EQ(QFileInfo(kept[0]).absolutePath(), QFileInfo(text).absolutePath());
  EXPECT_EQ(bytesOf(kept[0]), kText);
  EXPECT_EQ(QFileInfo(kept[1]).absolutePath(), QFileInfo(ini).absolutePath());
  EXPECT_TRUE(bytesOf(kept[1]).contains("22"));
}

// A run of this test program stopped dead where the hook marks the `at`-th step of its kind.
namespace stop {
ProfileStep gAt;
int gOccurrence = 0, gSeen = 0;
QByteArray gStoppedHere;
std::vector<ProfileStep> gSteps;
void record(ProfileStep step) { gSteps.push_back(step); }
void killAt(ProfileStep step) {
  if (step != gAt || ++gSeen != gOccurrence) return;
  ::close(::open(gStoppedHere.constData(), O_WRONLY | O_CREAT, 0600));
  ::kill(::getpid(), SIGKILL);
}
// Runs `work` in a child killed at the step; true when it was.
bool killedAt(ProfileStep at, int occurrence, const std::function<void()>& work, const QString& root) {
  const QString marker = root + "/stopped here";
  const test::ChildOutcome run = test::inChild(
      [&] {
        gAt = at;
        gOccurrence = occurrence;
        gSeen = 0;
        gStoppedHere = QFile::encodeName(marker);
        setProfileStepForTests(&killAt);
        work();
        return QByteArray("not stopped");
      },
      20000);
  return !run.ended && run.said.isEmpty() && QFileInfo::exists(marker);
}
}  // namespace stop

struct StopCase {
  const char* name;
  ProfileStep at;
  int occurrence;
};

}  // namespace

// A deletion wrote the list first and removed the files after: a kill in between left the
// profile unlisted with its folder and database whole, and every later start asked whether to
// re-add it, with a false cause, without its password. Stopped between any two of its steps, the
// next start finishes it before it asks anything: the profile is gone whole, its text and game set
// aside where the start says.
TEST(ProfileDeletion, StoppedBetweenAnyTwoStepsIsFinishedByTheNextStart) {
  const StopCase cases[] = {
      {"out of the list, its deletion recorded", ProfileStep::DeletionRecorded, 1},
      {"its database removed", ProfileStep::DatabaseRemoved, 1},
      {"a first other file removed", ProfileStep::FileRemoved, 1},
      {"a second other file removed", ProfileStep::FileRemoved, 2},
      {"every other file removed", ProfileStep::FileRemoved, 3},
      {"its text set aside", ProfileStep::FileSetAside, 1},
      {"its settings set aside", ProfileStep::FileSetAside, 2},
  };
  {
    // The table holds every step of a whole deletion.
    test::TestEnv env;
    ProfileList list = threeProfiles();
    stop::gSteps.clear();
    setProfileStepForTests(&stop::record);
    const ProfileChange deleted = deleteProfile(list, 2);
    setProfileStepForTests(nullptr);
    EXPECT_TRUE(deleted.warnings.isEmpty()) << deleted.warnings.join(';').toStdString();
    ASSERT_EQ(deleted.notes.size(), 1);
    expectGoneWhole(list, deleted.notes[0]);
    std::vector<ProfileStep> table;
    for (const StopCase& c : cases) table.push_back(c.at);
    EXPECT_EQ(stop::gSteps, table);
  }
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    ProfileList list = threeProfiles();
    ASSERT_TRUE(stop::killedAt(c.at, c.occurrence, [&] { deleteProfile(list, 2); }, env.root()));
    const ProfileChange finished = startAgain(list);
    EXPECT_TRUE(finished.warnings.isEmpty()) << finished.warnings.join(';').toStdString();
    ASSERT_EQ(finished.notes.size(), 1);
    EXPECT_TRUE(finished.notes[0].startsWith(QStringLiteral("上次删除用户“乙”没有做完，现在已经删完。")))
        << finished.notes[0].toStdString();
    expectGoneWhole(list, finished.notes[0]);
    // Once finished, a start has nothing more to do.
    EXPECT_TRUE(startAgain(list).notes.isEmpty());
  }
}

// A history database that cannot be removed (an immutable file) was told only as "无法删除 …" with
// the profile already out of the list and its other files gone. The deletion removes nothing then:
// the profile stays listed with its password and every file, and the player is told why, in the
// run and at a start after a run stopped with the deletion recorded.
TEST(ProfileDeletion, ADatabaseThatCannotBeRemovedLeavesTheProfileListedWhole) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "at the start after a stop" : "in the run");
    test::TestEnv env;
    ProfileList list = threeProfiles();
    const QString database = profileDir(kGoes) + QStringLiteral("/乙.mdb");
    const QStringList files = filesIn(profileDir(kGoes));
    ProfileChange told;
    if (stopped) {
      ASSERT_TRUE(stop::killedAt(ProfileStep::DeletionRecorded, 1, [&] { deleteProfile(list, 2); }, env.root()));
      list.load();
      EXPECT_EQ(list.deletionsUnderWay(), QStringList{kGoes});
    }
    if (!test::setImmutable(database, true)) GTEST_SKIP() << "a file cannot be made immutable here";
    told = stopped ? startAgain(list) : deleteProfile(list, 2);
    ASSERT_TRUE(test::setImmutable(database, false));
    ASSERT_EQ(told.warnings.size(), 1);
    const QString warning = told.warnings[0];
    EXPECT_TRUE(warning.startsWith(stopped ? QStringLiteral("上次删除用户“乙”没有做完")
                                           : QStringLiteral("用户“乙”没有删除")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(database)) << warning.toStdString();
    EXPECT_TRUE(warning.contains(systemCause(EPERM))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("密码和文件都没有改动"))) << warning.toStdString();
    EXPECT_TRUE(told.notes.isEmpty()) << told.notes.join(';').toStdString();
    if (!stopped) {
      EXPECT_EQ(told.slot, 2);
    }
    EXPECT_EQ(listed(list), kThree);
    EXPECT_TRUE(list.deletionsUnderWay().isEmpty());
    EXPECT_EQ(filesIn(profileDir(kGoes)), files);
    EXPECT_EQ(bytesOf(historyTextPath(kGoes)), kText);
    EXPECT_EQ(SettingsStore::get(profileSettingsApp(kGoes), "Initial", "Bitnum"), "22");
    startAgain(list);
    EXPECT_EQ(listed(list), kThree);
  }
}

// Another file of the folder that cannot be removed went unnoticed by a new profile of the name,
// which took it as its own (a template is never copied over a file that is there). Once the
// database is gone, such a file is set aside beside its name, where no profile reads it, or, where
// it cannot be moved either, named as one the new profile will take.
TEST(ProfileDeletion, AFileThatCannotBeRemovedIsSetAsideOrNamed) {
  const struct {
    const char* name;
    bool movable;  // its removal alone is refused (the system says the file is busy), else it is immutable
  } cases[] = {{"its removal refused", true}, {"immutable", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    ProfileList list = threeProfiles();
    const QString stuck = profileDir(kGoes) + "/filnum.mdb";
    const QByteArray bytes = bytesOf(stuck);
    ProfileChange deleted;
    {
      test::ReplacedSystemCalls calls;
      if (c.movable) {
        calls->unlinkat = [](int dir, const char* name, int flags) -> int {
          if (std::strcmp(name, "filnum.mdb") == 0) {
            errno = EBUSY;
            return -1;
          }
          return theSystemsCalls().unlinkat(dir, name, flags);
        };
      } else if (!test::setImmutable(stuck, true)) {
        GTEST_SKIP() << "a file cannot be made immutable here";
      }
      deleted = deleteProfile(list, 2);
      if (!c.movable) {
        ASSERT_TRUE(test::setImmutable(stuck, false));
      }
    }
    EXPECT_EQ(listed(list), kTwo);
    ASSERT_EQ(deleted.warnings.size(), 1);
    const QString warning = deleted.warnings[0];
    EXPECT_TRUE(warning.contains(stuck)) << warning.toStdString();
    EXPECT_TRUE(warning.contains(systemCause(c.movable ? EBUSY : EPERM))) << warning.toStdString();
    const QStringList left = filesIn(profileDir(kGoes));
    ASSERT_EQ(left.size(), 1) << left.join(',').toStdString();
    if (c.movable) {
      EXPECT_TRUE(warning.contains(QStringLiteral("已改名保存"))) << warning.toStdString();
      const QString aside = profileDir(kGoes) + "/" + left[0];
      EXPECT_NE(left[0], QStringLiteral("filnum.mdb"));
      EXPECT_TRUE(warning.contains(aside)) << warning.toStdString();
      EXPECT_EQ(bytesOf(aside), bytes);
    } else {
      EXPECT_TRUE(warning.contains(QStringLiteral("既无法删除也无法改名保存"))) << warning.toStdString();
      EXPECT_EQ(left, QStringList{QStringLiteral("filnum.mdb")});
    }
    // The rest went as in any deletion.
    EXPECT_EQ(deleted.notes.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(historyTextPath(kGoes)));
  }
}

// A 新建用户 cut short just after its list write kept a deleted profile's text and game under the
// new name, as did every making beside what an earlier build's deletion left (it wrote no record):
// what stands under the name goes aside before the list takes it, told where as what it is, and
// the new profile starts empty.
TEST(ProfileMaking, StartsEmptyBesideTheTextAndGameOfItsName) {
  const struct {
    const char* name;
    bool folder, game;     // an earlier build's deletion left an emptied folder and the game
    int stopped;           // the making killed: 0 not, 1 after its text went aside, 2 after its list write
  } cases[] = {
      {"an earlier build's deletion left them", true, true, 0},
      {"a text put there under the name", false, false, 0},
      {"stopped after its text went aside", true, true, 1},
      {"stopped after its list write", true, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    ProfileList list = threeProfiles();
    ASSERT_TRUE(list.remove(2));  // as a deletion that left them
    if (c.folder) {
      for (const QString& file : filesIn(profileDir(kGoes))) ASSERT_TRUE(QFile::remove(profileDir(kGoes) + "/" + file));
    } else {
      ASSERT_TRUE(QDir(profileDir(kGoes)).removeRecursively());
    }
    if (!c.game) {
      ASSERT_TRUE(QFile::remove(SettingsStore::fileFor(profileSettingsApp(kGoes))));
    }
    ProfileChange made;
    if (c.stopped) {
      const ProfileStep at = c.stopped == 1 ? ProfileStep::FileSetAside : ProfileStep::MakingListed;
      ASSERT_TRUE(stop::killedAt(at, 1, [&] { makeProfile(list, kGoes, "hash:新"); }, env.root()));
      const QString asideText = QDir(historyTextFolder()).entryList(QDir::Files).value(0);
      // The start tells where the text went of a making stopped before its list's write, and the
      // player makes the profile again.
      const ProfileChange finished = startAgain(list);
      EXPECT_TRUE(finished.warnings.isEmpty()) << finished.warnings.join(';').toStdString();
      if (c.stopped == 1) {
        ASSERT_EQ(finished.notes.size(), 1);
        EXPECT_TRUE(finished.notes[0].startsWith(QStringLiteral("上次建立新用户“乙”没有做完，它没有建立。")))
            << finished.notes[0].toStdString();
        EXPECT_TRUE(finished.notes[0].contains(QDir(historyTextFolder()).filePath(asideText)))
            << finished.notes[0].toStdString();
        EXPECT_EQ(list.names(), QStringList({"甲", "丙"}));
        EXPECT_FALSE(QFileInfo::exists(historyTextPath(kGoes)));
        const ProfileChange again = makeProfile(list, kGoes, "hash:新");
        EXPECT_EQ(again.slot, 3);
        // Only the settings were left to set aside.
        EXPECT_EQ(again.notes.size(), 1);
      } else {
        EXPECT_TRUE(finished.notes.isEmpty()) << finished.notes.join(';').toStdString();
      }
    } else {
      made = makeProfile(list, kGoes, "hash:新");
      EXPECT_EQ(made.slot, 3);
      EXPECT_TRUE(made.warnings.isEmpty()) << made.warnings.join(';').toStdString();
      ASSERT_EQ(made.notes.size(), 1);
      const QString note = made.notes[0];
      // Told as what it is: not the new profile's, and not said to be a deleted one's.
      EXPECT_FALSE(note.contains(QStringLiteral("已删除的用户"))) << note.toStdString();
      EXPECT_TRUE(note.contains(QStringLiteral("不是新用户的"))) << note.toStdString();
      QStringList kept;
      for (const QString& line : note.split('\n'))
        if (line.startsWith('/')) kept << line;
      ASSERT_EQ(kept.size(), c.game ? 2 : 1) << note.toStdString();
      EXPECT_EQ(bytesOf(kept[0]), kText);
    }
    EXPECT_EQ(list.names(), QStringList({"甲", "丙", "乙"}));
    EXPECT_FALSE(QFileInfo::exists(historyTextPath(kGoes)));
    EXPECT_FALSE(QFileInfo::exists(SettingsStore::fileFor(profileSettingsApp(kGoes))));
    startAgain(list);
    EXPECT_EQ(list.names(), QStringList({"甲", "丙", "乙"}));
    Session s;
    s.setUser(kGoes);
    test::ScriptedPrompter p;  // nothing of the old history to tell
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join(';').toStdString();
    EXPECT_EQ(s.fig().intFigCount, 0);
    EXPECT_EQ(SettingsStore::getInt(profileSettingsApp(kGoes), "Initial", "Bitnum", 28), 28);
    s.closeProfile();
  }
}

// A folder the list does not hold, with its history database (the player said no to re-adding it,
// or put it there), was handed to a new profile of its name with nothing told: it still is, as a
// folder that is there is the profile's, and the player is told whose files the new profile takes.
TEST(ProfileMaking, AFolderHoldingItsDatabaseIsTakenAndTold) {
  test::TestEnv env;
  ProfileList list = threeProfiles();
  ASSERT_TRUE(list.remove(2));
  const QString database = profileDir(kGoes) + QStringLiteral("/乙.mdb");
  const QByteArray held = bytesOf(database);
  const ProfileChange made = makeProfile(list, kGoes, "hash:新");
  EXPECT_EQ(made.slot, 3);
  ASSERT_EQ(made.notes.size(), 1);
  EXPECT_TRUE(made.notes[0].contains(database)) << made.notes[0].toStdString();
  EXPECT_TRUE(made.notes[0].contains(QStringLiteral("沿用"))) << made.notes[0].toStdString();
  EXPECT_EQ(bytesOf(database), held);
  EXPECT_EQ(bytesOf(historyTextPath(kGoes)), kText);
}

// A set-aside whose move is refused (the file is immutable) is told, naming the file, at the
// deletion and at a making of the name.
TEST(ProfileMaking, ASetAsideThatIsRefusedIsTold) {
  for (const bool making : {false, true}) {
    SCOPED_TRACE(making ? "making" : "deletion");
    test::TestEnv env;
    ProfileList list = threeProfiles();
    const QString text = historyTextPath(kGoes);
    if (making) {
      ASSERT_TRUE(list.remove(2));
      for (const QString& file : filesIn(profileDir(kGoes))) ASSERT_TRUE(QFile::remove(profileDir(kGoes) + "/" + file));
    }
    if (!test::setImmutable(text, true)) GTEST_SKIP() << "a file cannot be made immutable here";
    const ProfileChange change = making ? makeProfile(list, kGoes, "hash:新") : deleteProfile(list, 2);
    ASSERT_TRUE(test::setImmutable(text, false));
    const QString told = (change.warnings + change.notes).join('\n');
    EXPECT_TRUE(told.contains(QStringLiteral("无法改名保存"))) << told.toStdString();
    EXPECT_TRUE(told.contains(text)) << told.toStdString();
    EXPECT_TRUE(told.contains(systemCause(EPERM))) << told.toStdString();
    EXPECT_EQ(list.nameTaken(kGoes), making);
    EXPECT_EQ(bytesOf(text), kText);
  }
}

// The lost-folder question comes only for a folder no deletion was under way on, and says why the
// list does not hold it as far as the list's file tells: "用户列表的设置可能已损坏" was said of a
// sound list, whose deletion had been cut short.
TEST(LostProfiles, TheQuestionGivesTheCauseTheListShows) {
  const struct {
    const char* name;
    std::function<void(const QString& ini)> list;
    QString cause;
  } cases[] = {
      {"a sound list without it", [](const QString&) {}, QStringLiteral("用户列表的设置完好")},
      {"a list without its count",
       [](const QString&) { SettingsStore::removeKey("TRNZ", "Option", "Usernum"); },
       QStringLiteral("可能已损坏")},
      {"no list file", [](const QString& ini) { QFile::remove(ini); }, QStringLiteral("不存在")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    ProfileList list = threeProfiles();
    ASSERT_TRUE(list.remove(2));  // as an earlier build's deletion cut short: its folder whole
    c.list(SettingsStore::fileFor("TRNZ"));
    list.load();
    EXPECT_TRUE(finishDeletionsUnderWay(list).notes.isEmpty());
    test::ScriptedPrompter p;
    p.expectMessage(QStringLiteral("不在用户列表中"), MsgAnswer::Cancel);
    EXPECT_TRUE(offerLostProfiles(test::scriptedSeam(), list).isEmpty());
    EXPECT_TRUE(p.allAnswered());
    const QString asked = p.shown().value(0);
    EXPECT_TRUE(asked.contains(c.cause)) << asked.toStdString();
    if (c.cause != QStringLiteral("可能已损坏")) {
      EXPECT_FALSE(asked.contains(QStringLiteral("可能已损坏"))) << asked.toStdString();
    }
  }
}
