#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "store/FileAccess.h"
#include "store/Paths.h"
#include "app/AppSettings.h"
#include "app/Session.h"
#include "app/ProfileTemplates.h"
#include "app/history/HistoryText.h"
#include "store/Schemas.h"
#include "store/SettingsStore.h"
#include "engine/shell/PasswordHash.h"
#include "app/shell/ProfilePrompts.h"
#include "app/shell/ProfileOpener.h"
#include "app/shell/ProfileStore.h"
#include "support/FileSizeLimit.h"
#include "support/RenameSnapshots.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/Timing.h"

using namespace velmora;

TEST(Passwords, Pbkdf2MatchesThePublishedVector) {
  // RFC 7914, section 11: PBKDF2-HMAC-SHA256, "passwd" / "salt", 1 iteration, 64 bytes.
  EXPECT_EQ(passwords::pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
            QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
}

TEST(Passwords, StoredFormsAndMatching) {
  EXPECT_EQ(passwords::makeStored(QString()), QString());
  const QString a = passwords::makeStored(QStringLiteral("秘密Ab1"));
  const QString b = passwords::makeStored(QStringLiteral("秘密Ab1"));
  EXPECT_TRUE(passwords::isHashed(a));
  EXPECT_NE(a, b);  // a fresh salt each time
  EXPECT_FALSE(a.contains(QStringLiteral("秘密")));
  EXPECT_TRUE(passwords::matches(a, QStringLiteral("秘密Ab1")));
  EXPECT_FALSE(passwords::matches(a, QStringLiteral("秘密ab1")));
  EXPECT_FALSE(passwords::matches(a, QString()));
  // A legacy plain value is compared directly, letter case counted.
  EXPECT_TRUE(passwords::matches("Plain1", "Plain1"));
  EXPECT_FALSE(passwords::matches("Plain1", "plain1"));
  // A damaged hashed value opens nothing.
  EXPECT_FALSE(passwords::matches(passwords::kMarker + "x$y", "x"));
}

namespace {
// A stored hash of `typed` in the program's notation, of any sizes and iterations.
QString storedHash(const QString& typed, int iterations, int saltBytes, int digestBytes, bool computed = true) {
  const QByteArray salt(saltBytes, 's');
  const QByteArray digest = computed ? passwords::pbkdf2Sha256(typed.toUtf8(), salt, iterations, digestBytes)
                                     : QByteArray(digestBytes, 'd');
  return passwords::kMarker + QString::number(iterations) + "$" + QString::fromLatin1(salt.toBase64()) + "$" +
         QString::fromLatin1(digest.toBase64());
}
}  // namespace

// Only the program's own form is worked out (16-byte salt, 32-byte digest, at most a few times the
// program's own iterations); anything else opens nothing, at once. A 3,200-byte digest or ten
// million iterations held the login on the window's thread for minutes, a million for 2.5 s.
TEST(Passwords, OnlyTheProgramsOwnFormIsWorkedOut) {
  struct Case {
    const char* name;
    QString stored;
    bool opens;
  };
  const QString typed = QStringLiteral("pw");
  const Case cases[] = {
      {"own form", storedHash(typed, 1000, 16, 32), true},
      {"own form, one iteration", storedHash(typed, 1, 16, 32), true},
      {"digest of 64 bytes", storedHash(typed, 1000, 16, 64), false},
      {"digest of 3,200 bytes", storedHash(typed, 1000, 16, 3200), false},
      {"digest of 16 bytes", storedHash(typed, 1000, 16, 16), false},
      {"salt of 8 bytes", storedHash(typed, 1000, 8, 32), false},
      // 18 bytes fill the 24 characters of a 16-byte salt exactly, without padding.
      {"salt of 18 bytes in the width of 16", storedHash(typed, 1000, 18, 32), false},
      {"the highest accepted iterations", storedHash(typed, passwords::kMaxIterations, 16, 32), true},
      {"one iteration more than accepted", storedHash(typed, passwords::kMaxIterations + 1, 16, 32, false), false},
      {"a million iterations", storedHash(typed, 1'000'000, 16, 32, false), false},
      {"ten million iterations", storedHash(typed, 10'000'000, 16, 32, false), false},
      {"digest not base64", storedHash(typed, 1000, 16, 32).replace(QRegularExpression("\\$[^$]*$"), "$" + QString(44, '*')), false},
      {"a fourth field", storedHash(typed, 1000, 16, 32) + "$x", false},
  };
  for (const Case& c : cases) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(passwords::matches(c.stored, typed), c.opens) << c.name;
    if (!c.opens) {
      EXPECT_LT(clock.elapsed(), test::boundMs(100)) << c.name;
    }
  }
}

TEST(ProfileList, FreshStoreListsTheDefaultProfile) {
  test::TestEnv env;
  ProfileList list;
  list.load();
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.name(1), QStringLiteral("新用户1"));
  EXPECT_EQ(list.password(1), QString());
  EXPECT_EQ(list.preselected(), 1);
}

TEST(ProfileList, CountsPositionsAndEmptyNames) {
  test::TestEnv env;
  SettingsStore::set("TRNZ", "Option", "Usernum", "3");
  SettingsStore::set("TRNZ", "Option", "Ftopt", "5");
  SettingsStore::set("TRNZ", "Username1", "Name", "甲");
  SettingsStore::set("TRNZ", "Username2", "Name", "");
  ProfileList list;
  list.load();
  EXPECT_EQ(list.names(), QStringList({"甲", "新用户2", "新用户3"}));
  EXPECT_EQ(list.preselected(), 3);

  SettingsStore::set("TRNZ", "Option", "Usernum", "0");
  list.load();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.preselected(), 0);

  // A count that is not a number lists the slots that are present.
  SettingsStore::set("TRNZ", "Option", "Usernum", "many");
  SettingsStore::set("TRNZ", "Option", "Ftopt", "x");
  list.load();
  EXPECT_EQ(list.names(), QStringList({"甲", "新用户2"}));
  EXPECT_EQ(list.preselected(), 1);
}

TEST(ProfileList, RemovingShiftsTheLaterSlots) {
  test::TestEnv env;
  SettingsStore::set("TRNZ", "Option", "Usernum", "0");
  ProfileList list;
  list.load();
  list.add("A", "");
  list.add("B", "pb");
  list.add("C", "pc");
  list.remove(1);
  EXPECT_EQ(SettingsStore::get("TRNZ", "Option", "Usernum"), "2");
  EXPECT_EQ(SettingsStore::get("TRNZ", "Username1", "Name"), "B");
  EXPECT_EQ(SettingsStore::get("TRNZ", "Username1", "Password"), "pb");
  EXPECT_EQ(SettingsStore::get("TRNZ", "Username2", "Name"), "C");
  EXPECT_EQ(SettingsStore::get("TRNZ", "Username3", "Name", "none"), "none");  // the freed slot goes with it
  ProfileList again;
  again.load();
  EXPECT_EQ(again.names(), QStringList({"B", "C"}));
  EXPECT_TRUE(again.nameTaken("c"));
  EXPECT_FALSE(again.nameTaken("c", 2));
}

// Every change of the list is one write of the settings file: a program killed after any rename
// onto it, or a write that fails, leaves the old list or the new one, each password on its own
// name (writes of the count, names and passwords one by one left a new profile without its
// password, or a deleted profile's password on the name moved into its slot).
namespace listChange {
using Listed = QList<std::pair<QString, QString>>;  // every name with its stored password

Listed listed(const ProfileList& list) {
  Listed all;
  for (int k = 1; k <= list.count(); ++k) all.append({list.name(k), list.password(k)});
  return all;
}

Listed readBack() {
  ProfileList list;
  list.load();
  return listed(list);
}

// The passwords every section of the file holds, listed or not.
QStringList storedPasswords() {
  QStringList all;
  for (const QString& section : SettingsStore::sections("TRNZ")) all << SettingsStore::get("TRNZ", section, "Password");
  return all;
}

const Listed kBefore = {{"甲", "hash:甲"}, {"乙", "hash:乙"}, {"丙", "hash:丙"}};

ProfileList storedBefore() {
  QList<SettingsStore::Entry> entries{{"Option", "Usernum", QString::number(kBefore.size())}};
  for (int k = 1; k <= kBefore.size(); ++k) {
    entries.append({"Username" + QString::number(k), "Name", kBefore[k - 1].first});
    entries.append({"Username" + QString::number(k), "Password", kBefore[k - 1].second});
  }
  EXPECT_TRUE(SettingsStore::setMany("TRNZ", entries));
  ProfileList list;
  list.load();
  EXPECT_EQ(listed(list), kBefore);
  return list;
}

struct Case {
  const char* name;
  std::function<void(ProfileList&)> change;
  Listed after;
};

class ListChange : public ::testing::TestWithParam<Case> {};

// How many renames onto the settings file the change makes, from the list before it.
int writesOf(const Case& c) {
  test::TestEnv env;
  ProfileList list = storedBefore();
  const test::RenameSnapshots renames(SettingsStore::fileFor("TRNZ"));
  c.change(list);
  return int(renames.taken().size());
}

TEST_P(ListChange, AKillAfterAnyRenameLeavesTheOldListOrTheNew) {
  test::TestEnv env;
  ProfileList list = storedBefore();
  const QString file = SettingsStore::fileFor("TRNZ");
  QList<QByteArray> left;
  {
    const test::RenameSnapshots renames(file);
    GetParam().change(list);
    left = renames.taken();
  }
  EXPECT_EQ(listed(list), GetParam().after);
  EXPECT_EQ(readBack(), GetParam().after);
  // One write: a deletion in a long list costs the time of one write, not two for each later slot.
  EXPECT_EQ(left.size(), 1);
  for (int i = 0; i < left.size(); ++i) {
    SCOPED_TRACE(i + 1);
    test::RenameSnapshots::putBack(file, left[i]);
    const Listed back = readBack();
    EXPECT_TRUE(back == kBefore || back == GetParam().after) << left[i].toStdString();
  }
  // A deleted profile's password stays nowhere in the file, where the next change could bring it
  // back (a count written before the slots listed it again).
  for (const auto& [name, password] : kBefore) {
    if (!GetParam().after.contains(std::pair(name, password))) {
      EXPECT_FALSE(storedPasswords().contains(password)) << name.toStdString();
    }
  }
}

// The file-size limit stops every write from the k-th of the change on, at its first file
// operation: the file keeps the list as it was, the change holds for this run (the player is told
// once that it is not kept), and the next change that lands stores the list the player sees.
std::optional<test::FileSizeLimit> noRoom;

TEST_P(ListChange, AFailedWriteLeavesTheOldListOrTheNew) {
  const int writes = writesOf(GetParam());
  ASSERT_GE(writes, 1);
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE(k);
    test::TestEnv env;
    ProfileList list = storedBefore();
    QStringList told;
    SettingsStore::onWriteFailure([&](const QString& message) { told << message; });
    {
      const test::RenameSnapshots renames(SettingsStore::fileFor("TRNZ"), [k](int done) {
        if (done == k - 1) noRoom.emplace(0);
      });
      if (k == 1) noRoom.emplace(0);
      GetParam().change(list);
      const bool limited = noRoom && noRoom->ok();
      noRoom.reset();
      ASSERT_TRUE(limited);
    }
    const Listed back = readBack();
    EXPECT_TRUE(back == kBefore || back == GetParam().after);
    // The list shows what the file holds: a change that was not kept is not shown as made.
    EXPECT_EQ(listed(list), back);
    EXPECT_EQ(told.size(), 1);
    list.setPassword(1, "again:甲");
    EXPECT_EQ(readBack(), listed(list));
    EXPECT_EQ(told.size(), 1);
    SettingsStore::onWriteFailure({});
  }
}

// Two copies on two data folders share one settings folder: each change is applied to the list as
// the file holds it when written, so what the other copy stored after this one loaded is kept (the
// whole list as this copy loaded it was written over it: the other's new profile went, a removed
// one came back, a deletion left an unlisted slot holding a password).
struct BesideCase {
  const char* name;
  std::function<void(ProfileList&)> other, mine;
  Listed after;
};

class BesideAnotherCopy : public ::testing::TestWithParam<BesideCase> {};

TEST_P(BesideAnotherCopy, BothChangesAreKept) {
  test::TestEnv env;
  ProfileList mine = storedBefore();
  ProfileList other;
  other.load();
  GetParam().other(other);
  GetParam().mine(mine);
  EXPECT_EQ(readBack(), GetParam().after);
  EXPECT_EQ(listed(mine), GetParam().after);
  // Every password the file holds is a listed profile's.
  QStringList listedPasswords;
  for (const auto& [name, password] : GetParam().after) listedPasswords << password;
  for (const QString& password : storedPasswords()) {
    EXPECT_TRUE(password.isEmpty() || listedPasswords.contains(password)) << password.toStdString();  // "Option" holds none
  }
  other.load();
  EXPECT_EQ(listed(other), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BesideAnotherCopy,
    ::testing::Values(
        BesideCase{"add_beside_an_add", [](ProfileList& l) { l.add("戊", "hash:戊"); }, [](ProfileList& l) { l.add("己", "hash:己"); },
                   {{"甲", "hash:甲"}, {"乙", "hash:乙"}, {"丙", "hash:丙"}, {"戊", "hash:戊"}, {"己", "hash:己"}}},
        BesideCase{"add_beside_a_removal", [](ProfileList& l) { l.remove(2); }, [](ProfileList& l) { l.add("己", "hash:己"); },
                   {{"甲", "hash:甲"}, {"丙", "hash:丙"}, {"己", "hash:己"}}},
        BesideCase{"removal_beside_an_add", [](ProfileList& l) { l.add("戊", "hash:戊"); }, [](ProfileList& l) { l.remove(1); },
                   {{"乙", "hash:乙"}, {"丙", "hash:丙"}, {"戊", "hash:戊"}}},
        BesideCase{"removal_beside_a_removal", [](ProfileList& l) { l.remove(1); }, [](ProfileList& l) { l.remove(3); },
                   {{"乙", "hash:乙"}}},
        BesideCase{"removal_of_the_same", [](ProfileList& l) { l.remove(2); }, [](ProfileList& l) { l.remove(2); },
                   {{"甲", "hash:甲"}, {"丙", "hash:丙"}}},
        BesideCase{"password_beside_a_removal", [](ProfileList& l) { l.remove(1); },
                   [](ProfileList& l) { l.setPassword(3, "new:丙"); }, {{"乙", "hash:乙"}, {"丙", "new:丙"}}},
        BesideCase{"password_beside_an_add", [](ProfileList& l) { l.add("戊", "hash:戊"); },
                   [](ProfileList& l) { l.setPassword(1, "new:甲"); },
                   {{"甲", "new:甲"}, {"乙", "hash:乙"}, {"丙", "hash:丙"}, {"戊", "hash:戊"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A name the other copy took meanwhile, or a password of a profile it removed, is refused and
// said: nothing is written, and the list shows the file's.
TEST(ListBesideAnotherCopy, AChangeTheFileNoLongerAllowsIsRefused) {
  test::TestEnv env;
  ProfileList mine = storedBefore();
  ProfileList other;
  other.load();
  EXPECT_EQ(other.add("戊", "hash:戊"), 4);
  EXPECT_TRUE(other.remove(2));
  const Listed stored = readBack();
  QString why;
  EXPECT_FALSE(mine.setPassword(2, "mine:乙", &why));
  EXPECT_TRUE(why.contains(QStringLiteral("乙"))) << why.toStdString();
  EXPECT_EQ(readBack(), stored);
  EXPECT_EQ(listed(mine), stored);
  why.clear();
  EXPECT_EQ(mine.add("戊", "mine:戊", &why), 0);
  EXPECT_TRUE(why.contains(QStringLiteral("此用户名已经被注册"))) << why.toStdString();
  EXPECT_EQ(readBack(), stored);
  EXPECT_EQ(listed(mine), stored);
}

// A list that could not be read is the default one: nothing is written over the file on it, also
// once the file can be read again in the same run (the default list was written over the
// player's, every profile and password gone), and no profile folder is offered back as lost.
TEST(UnreadList, IsNeverWrittenNorOfferedBack) {
  struct Case {
    const char* name;
    // Puts something unreadable at the settings file; what it returns puts the file back.
    std::function<std::function<void()>(const QString& ini, const QByteArray& bytes)> spoil;
    bool mayRead;  // a reading that needs no private copy reads the file anyway
  };
  const auto putBack = [](const QString& ini, const QByteArray& bytes) {
    return [ini, bytes] {
      QDir(ini).removeRecursively();
      QFile::remove(ini);
      QFile f(ini);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    };
  };
  const Case cases[] = {
      {"folder_at_the_name",
       [&](const QString& ini, const QByteArray& bytes) {
         QFile::remove(ini);
         EXPECT_TRUE(QDir().mkpath(ini));
         return putBack(ini, bytes);
       },
       false},
      {"pipe_at_the_name",
       [&](const QString& ini, const QByteArray& bytes) {
         QFile::remove(ini);
         EXPECT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
         return putBack(ini, bytes);
       },
       false},
      {"private_folder_unusable",
       [](const QString& ini, const QByteArray&) {
         const QString taken = QStringLiteral("%1/velmora-%2").arg(qEnvironmentVariable("XDG_RUNTIME_DIR")).arg(::geteuid());
         QDir(taken).removeRecursively();
         QFile f(taken);
         EXPECT_TRUE(f.open(QIODevice::WriteOnly));
         // The file changes identity, so it is read anew.
         QFile(ini).setPermissions(QFile(ini).permissions());
         return std::function<void()>([taken] { QFile::remove(taken); });
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    templates::ensureTemplates();
    storedBefore();
    for (const auto& [name, password] : kBefore) ASSERT_TRUE(prepareProfileFolder(name));
    const QString ini = SettingsStore::fileFor("TRNZ");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QStringList told;
    SettingsStore::onReadFailure([&](const QString& message) { told << message; });
    const std::function<void()> restore = c.spoil(ini, bytes);
    ProfileList list;
    list.load();
    SettingsStore::onReadFailure({});
    if (c.mayRead && list.read()) {
      EXPECT_EQ(listed(list), kBefore);
      continue;
    }
    EXPECT_FALSE(list.read());
    EXPECT_EQ(told.size(), 1);
    restore();
    {
      test::ScriptedPrompter p;  // nothing may be asked
      EXPECT_TRUE(offerLostProfiles(test::scriptedSeam(), list).isEmpty());
      EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join(';').toStdString();
    }
    QString why;
    EXPECT_EQ(list.add("戊", "hash:戊", &why), 0);
    EXPECT_TRUE(why.contains(QDir::toNativeSeparators(ini))) << why.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    file.close();
    EXPECT_EQ(readBack(), kBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ListChange,
    ::testing::Values(
        Case{"add", [](ProfileList& l) { l.add("戊", "hash:戊"); }, {{"甲", "hash:甲"}, {"乙", "hash:乙"}, {"丙", "hash:丙"}, {"戊", "hash:戊"}}},
        Case{"remove_first", [](ProfileList& l) { l.remove(1); }, {{"乙", "hash:乙"}, {"丙", "hash:丙"}}},
        Case{"remove_middle", [](ProfileList& l) { l.remove(2); }, {{"甲", "hash:甲"}, {"丙", "hash:丙"}}},
        Case{"remove_last", [](ProfileList& l) { l.remove(3); }, {{"甲", "hash:甲"}, {"乙", "hash:乙"}}},
        Case{"set_password", [](ProfileList& l) { l.setPassword(2, "new:乙"); },
             {{"甲", "hash:甲"}, {"乙", "new:乙"}, {"丙", "hash:丙"}}}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace listChange

TEST(ProfileNames, FolderNameRules) {
  const std::pair<const char*, bool> cases[] = {
      {"楚天风采22选5", true}, {"张三[楚天风采22选5]", true}, {"a.b", true}, {"", false},     {".", false},
      {"..", false},           {"a/b", false},                {"a\\b", false}, {"a:b", false}, {"a*b", false},
      {"a?b", false},          {"a\"b", false},               {"a<b>", false}, {"a|b", false}, {" a", false},
      {"a ", false},           {"a.", false},                 {"a\tb", false}, {"Tessan历史号码", false},
      {"tessan历史号码", false}, {"Gailv.mdb", false},            {"LISHIHAOMA.MDB", false},
      // A leading dot makes a hidden folder, which the lost-profile scan would never see.
      {".hidden", false},      {"..a", false},                {"a..b", true},
      // Control characters, DEL among them, cannot be typed back or shown.
      {"a\x7f" "b", false},     {"a\x1f" "b", false},           {"a\nb", false}};
  for (const auto& [name, ok] : cases) EXPECT_EQ(isUsableFolderName(QString::fromUtf8(name)), ok) << name;
}

TEST(ProfilePrompts, NameRulesAndPasswordsAskedAgain) {
  test::TestEnv env;
  SettingsStore::set("TRNZ", "Option", "Usernum", "0");
  ProfileList list;
  list.load();
  list.add(QStringLiteral("Lotto22"), "");
  test::ScriptedPrompter p;
  p.expectInput(QStringLiteral("请输入用户名"), "a/b")
      .expectMessage(QStringLiteral("文件夹"))
      .expectInput(QStringLiteral("请输入用户名"), "LOTTO22")
      .expectMessage(QStringLiteral("此用户名已经被注册，请换用其他的名字"))
      .expectInput(QStringLiteral("请输入用户名"), QStringLiteral("新彩"))
      .expectInput(QStringLiteral("请输入用户密码"), "one")
      .expectInput(QStringLiteral("请再次输入用户密码"), "two")
      .expectMessage(QStringLiteral("您两次设置的密码不同，请确认后再次输入"))
      .expectInput(QStringLiteral("请输入用户密码"), "pw")
      .expectInput(QStringLiteral("请再次输入用户密码"), "pw");
  const auto answer = askProfileNameAndPassword(test::scriptedSeam(), list, QStringLiteral("新用户2"), 0);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(p.allAnswered()) << p.pending().join(';').toStdString();
  EXPECT_TRUE(p.failures().isEmpty()) << p.failures().join(';').toStdString();
  EXPECT_EQ(answer->name, QStringLiteral("新彩"));
  // Each refused name comes back as typed; the passwords start empty.
  EXPECT_EQ(p.inputDefaults(), QStringList({QStringLiteral("新用户2"), "a/b", "LOTTO22", "", "", "", ""}));
  EXPECT_TRUE(passwords::isHashed(answer->storedPassword));
  EXPECT_TRUE(passwords::matches(answer->storedPassword, "pw"));
}

TEST(ProfilePrompts, CancelAndEmptyPasswordAndOwnName) {
  test::TestEnv env;
  SettingsStore::set("TRNZ", "Option", "Usernum", "0");
  ProfileList list;
  list.load();
  list.add(QStringLiteral("Mine"), "");
  {
    test::ScriptedPrompter p;
    p.expectInput(QStringLiteral("请输入用户名"), QString());
    EXPECT_FALSE(askProfileNameAndPassword(test::scriptedSeam(), list, "x", 0));
    EXPECT_TRUE(p.allAnswered());
  }
  {
    test::ScriptedPrompter p;
    p.expectInput(QStringLiteral("请输入用户名"), QStringLiteral("mine"))
        .expectInput(QStringLiteral("请输入用户密码"), QString())
        .expectInput(QStringLiteral("请再次输入用户密码"), QString());
    const auto answer = askProfileNameAndPassword(test::scriptedSeam(), list, "Mine", 1);  // its own name is accepted
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->storedPassword, QString());
    EXPECT_TRUE(p.failures().isEmpty());
  }
}

TEST(ProfileFolder, TemplatesCopiedWithoutOverwriting) {
  test::TestEnv env;
  templates::ensureTemplates();
  const QString folder = profileDir(QStringLiteral("旧用户"));
  QDir().mkpath(folder);
  {
    QFile keep(folder + "/filnum.mdb");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep me");
  }
  ASSERT_TRUE(prepareProfileFolder(QStringLiteral("旧用户")));
  for (const char* f : {"旧用户.mdb", "numsave.mdb", "Gailv.mdb", "filnum.mdb"})
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + QString::fromUtf8(f))) << f;
  QFile kept(folder + "/filnum.mdb");
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
  EXPECT_FALSE(prepareProfileFolder(".."));
}

namespace swappedProfile {
QString outside;
// What another program racing the copy does once the name was judged: the profile's folder
// becomes a link to a folder outside (once: later copies meet the link at their own check).
void swapOnce(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  if (QFileInfo(folder).isSymLink()) return;
  QDir(folder).removeRecursively();
  QFile::link(outside, folder);
}
}  // namespace swappedProfile

// The templates are copied into the folder that was judged: a profile folder swapped for a link to
// a folder outside between the check and the copy gets no copy written through the link.
TEST(ProfileFolder, TemplatesAreNeverCopiedThroughAFolderSwappedForALink) {
  test::TestEnv env;
  templates::ensureTemplates();
  const QString folder = profileDir(QStringLiteral("换"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QTemporaryDir outside;
  swappedProfile::outside = outside.path();
  setBeforeReplaceForTests(&swappedProfile::swapOnce);
  QString error;
  const bool copied = copyMissingProfileTemplates(folder, QStringLiteral("换"), &error);
  setBeforeReplaceForTests(nullptr);
  EXPECT_FALSE(copied);
  EXPECT_TRUE(QFileInfo(folder).isSymLink()) << "the folder was not swapped";
  EXPECT_TRUE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
      << QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(',').toStdString();
  EXPECT_TRUE(error.contains(folder)) << error.toStdString();
}

TEST(ProfileFolder, DeletionStaysInsideTheDataFolder) {
  test::TestEnv env;
  templates::ensureTemplates();
  ASSERT_TRUE(prepareProfileFolder("P1"));
  QDir().mkpath(profileDir("P1") + "/duijiang");
  QFile inner(profileDir("P1") + "/duijiang/r.txt");
  ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
  inner.close();
  ASSERT_TRUE(deleteProfileFiles("P1"));
  EXPECT_TRUE(QDir(profileDir("P1")).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(profileDir("P1") + "/duijiang/r.txt"));

  // Names edited by hand into the store never reach outside the data folder.
  const QString outside = env.root() + "/outside.txt";
  QFile o(outside);
  ASSERT_TRUE(o.open(QIODevice::WriteOnly));
  o.close();
  for (const char* bad : {"..", ".", "", "../..", "/tmp"}) EXPECT_FALSE(deleteProfileFiles(bad)) << bad;
  EXPECT_TRUE(QFileInfo::exists(outside));
  EXPECT_TRUE(QFileInfo::exists(dataDir() + "/Lishihaoma.mdb"));
}

// Names in the settings file are checked as typed names are: a name that could not be typed is
// listed as unusable, so it is never opened, and the others stay usable.
TEST(ProfileList, NamesThatCouldNotBeTypedAreUnusable) {
  test::TestEnv env;
  const std::pair<const char*, bool> names[] = {{"甲", true},         {"../../../../victimdir", false}, {"a/b", false},
                                                {".hidden", false},   {"<img src=x>", false},           {"乙", true}};
  SettingsStore::set("TRNZ", "Option", "Usernum", QString::number(std::size(names)));
  for (int k = 0; k < int(std::size(names)); ++k)
    SettingsStore::set("TRNZ", QStringLiteral("Username%1").arg(k + 1), "Name", QString::fromUtf8(names[k].first));
  ProfileList list;
  list.load();
  ASSERT_EQ(list.count(), int(std::size(names)));
  for (int k = 0; k < int(std::size(names)); ++k) {
    EXPECT_EQ(list.name(k + 1), QString::fromUtf8(names[k].first));
    EXPECT_EQ(list.usable(k + 1), names[k].second) << names[k].first;
  }
  // A usable name whose folder is a link out of the data folder is unusable too.
  ASSERT_TRUE(QDir().mkpath(env.root() + "/elsewhere"));
  ASSERT_TRUE(QFile::link(env.root() + "/elsewhere", profileDir(QStringLiteral("甲"))));
  list.load();
  EXPECT_FALSE(list.usable(1));
  EXPECT_TRUE(list.usable(6));
}

// A change of the list looks again only at the folders of the profile it makes and of profiles
// another copy listed meanwhile; every other profile keeps what the load found, in its new slot.
TEST(ProfileList, AChangeLooksAtTheFoldersOfTheProfilesNewToTheList) {
  test::TestEnv env;
  ASSERT_TRUE(QDir().mkpath(env.root() + "/elsewhere"));
  const auto leadOut = [&](const char* name) {
    ASSERT_TRUE(QFile::link(env.root() + "/elsewhere", profileDir(QString::fromUtf8(name))));
  };
  const QStringList loaded = {"甲", "乙", "a/b", "丙"};
  SettingsStore::set("TRNZ", "Option", "Usernum", QString::number(loaded.size()));
  for (int k = 0; k < loaded.size(); ++k) SettingsStore::set("TRNZ", QStringLiteral("Username%1").arg(k + 1), "Name", loaded[k]);
  leadOut("甲");
  ProfileList list;
  list.load();
  const auto usable = [&] {
    std::vector<std::pair<QString, bool>> out;
    for (int slot = 1; slot <= list.count(); ++slot) out.emplace_back(list.name(slot), list.usable(slot));
    return out;
  };
  using States = std::vector<std::pair<QString, bool>>;
  EXPECT_EQ(usable(), (States{{"甲", false}, {"乙", true}, {"a/b", false}, {"丙", true}}));
  // Removed above them, the others move up with their own states.
  ASSERT_TRUE(list.remove(2));
  EXPECT_EQ(usable(), (States{{"甲", false}, {"a/b", false}, {"丙", true}}));
  // Another copy lists one whose folder leads out; this one adds one whose folder does, and one whose does not.
  ProfileList other;
  other.load();
  leadOut("丁");
  ASSERT_EQ(other.add("丁", ""), 4);
  leadOut("戊");
  ASSERT_EQ(list.add("戊", ""), 5);
  ASSERT_EQ(list.add("己", ""), 6);
  EXPECT_EQ(usable(), (States{{"甲", false}, {"a/b", false}, {"丙", true}, {"丁", false}, {"戊", false}, {"己", true}}));
}

// The data folder, the settings folder and everything made in them for a new profile are for the
// owner alone: they held the password hashes and the draws readable by every local user.
TEST(ProfileFolder, NewProfileIsForItsOwnerAlone) {
  test::TestEnv env;
  templates::ensureTemplates();
  ProfileList list;
  list.load();
  list.add(QStringLiteral("新人"), passwords::makeStored(QStringLiteral("pw")));
  ASSERT_TRUE(prepareProfileFolder(QStringLiteral("新人")));
  auto mode = [](const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return int(st.st_mode & 07777);
  };
  const QString folder = profileDir(QStringLiteral("新人"));
  EXPECT_EQ(mode(dataDir()), 0700);
  EXPECT_EQ(mode(folder), 0700);
  EXPECT_EQ(mode(QFileInfo(SettingsStore::fileFor("TRNZ")).absolutePath()), 0700);
  EXPECT_EQ(mode(SettingsStore::fileFor("TRNZ")), 0600);
  const QStringList files = QDir(folder).entryList(QDir::Files) + QStringList{"../Lishihaoma.mdb"};
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
  for (const QString& f : files) EXPECT_EQ(mode(folder + "/" + f), 0600) << f.toStdString();
}

// Damaged counts are kept in range and the slots that are present are read: they used to fall
// back to one profile and hide the others.
struct CountCase {
  const char* name;
  const char* usernum;
  QStringList expected;
};

class DamagedCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(DamagedCount, ListsThePresentSlots) {
  test::TestEnv env;
  SettingsStore::set("TRNZ", "Option", "Usernum", QString::fromUtf8(GetParam().usernum));
  SettingsStore::set("TRNZ", "Option", "Ftopt", "99999999999999999999");
  SettingsStore::set("TRNZ", "Username1", "Name", "A");
  SettingsStore::set("TRNZ", "Username2", "Name", "B");
  SettingsStore::set("TRNZ", "Username3", "Name", "C");
  SettingsStore::set("TRNZ", "Username4", "Name", "c");  // left behind by a deletion
  SettingsStore::set("TRNZ", "Username6", "Name", "F");
  ProfileList list;
  list.load();
  EXPECT_EQ(list.names(), GetParam().expected);
  EXPECT_EQ(list.preselected(), list.count());
}

INSTANTIATE_TEST_SUITE_P(
    Counts, DamagedCount,
    ::testing::Values(CountCase{"overflowing", "99999999999999999999", {"A", "B", "C", "F"}},
                      CountCase{"negative", "-3", {"A", "B", "C", "F"}},
                      CountCase{"above_the_limit", "5000", {"A", "B", "C", "F"}},
                      CountCase{"not_a_number", "\x01\x7f", {"A", "B", "C", "F"}},
                      // A sound count is the list as it was written: slots above it are never read.
                      CountCase{"sound", "2", {"A", "B"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Profiles whose folders are intact but that a damaged settings file dropped from the list are
// offered back at start, and re-added only when the player says so.
TEST(LostProfiles, AreOfferedBackWithoutTheirLostPassword) {
  struct Damage {
    const char* name;
    std::function<void(const QString& ini)> apply;
    bool read = true;  // a folder is no list: nothing is offered on it
  };
  const Damage damages[] = {
      {"random_bytes",
       [](const QString& ini) {
         QFile f(ini);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         QByteArray noise;
         for (int i = 0; i < 4096; ++i) noise += char((i * 7919 + 13) % 251);
         f.write(noise);
       }},
      {"folder_instead_of_file",
       [](const QString& ini) {
         QFile::remove(ini);
         ASSERT_TRUE(QDir().mkpath(ini));
       },
       false},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    test::TestEnv env;
    templates::ensureTemplates();
    // 甲 had a password; the damage takes it with the list.
    SettingsStore::set("TRNZ", "Username1", "Password", passwords::makeStored("secret"));
    for (const char* n : {"甲", "乙"}) ASSERT_TRUE(prepareProfileFolder(QString::fromUtf8(n)));
    QDir().mkpath(profileDir("空文件夹"));  // no history database: not a profile
    // A folder the user-name command made for the name it records is no lost profile.
    ASSERT_TRUE(prepareProfileFolder("记名"));
    SettingsStore::set("VOSKAR", "Username1", "Name", "记名");
    d.apply(SettingsStore::fileFor("TRNZ"));

    ProfileList list;
    list.load();
    EXPECT_EQ(lostProfileFolders(list), QStringList({"乙", "甲"}));
    EXPECT_EQ(list.read(), d.read);
    if (!d.read) {
      test::ScriptedPrompter p;
      EXPECT_TRUE(offerLostProfiles(test::scriptedSeam(), list).isEmpty());
      EXPECT_TRUE(p.shown().isEmpty());
      continue;
    }
    {
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("2 个用户的文件夹不在用户列表中"), MsgAnswer::Cancel);
      EXPECT_TRUE(offerLostProfiles(test::scriptedSeam(), list).isEmpty());
      EXPECT_TRUE(p.allAnswered());
    }
    EXPECT_FALSE(list.nameTaken("甲"));
    {
      test::ScriptedPrompter p;
      p.expectMessage(QStringLiteral("乙、甲"));
      EXPECT_EQ(offerLostProfiles(test::scriptedSeam(), list), QStringList({"乙", "甲"}));
      EXPECT_TRUE(p.allAnswered());
    }
    EXPECT_TRUE(list.nameTaken("甲"));
    EXPECT_EQ(list.password(list.count()), QString());  // opens without the password it lost
    EXPECT_TRUE(lostProfileFolders(list).isEmpty());
  }
}

// What a deleted profile left outside its folder goes aside before a profile of its name starts
// (also what an earlier build's deletion left); a folder that still holds its history database is
// that profile's, and its text and settings stay where they are.
TEST(DeletedProfileFiles, GoAsideUnlessTheFolderHoldsItsDatabase) {
  for (const bool database : {false, true}) {
    SCOPED_TRACE(database ? "database in the folder" : "folder emptied");
    test::TestEnv env;
    templates::ensureTemplates();
    const QString name = QStringLiteral("测试乙");
    ASSERT_TRUE(prepareProfileFolder(name));
    if (!database) {
      ASSERT_TRUE(deleteProfileFiles(name));
    }
    ASSERT_TRUE(QDir().mkpath(historyTextFolder()));
    const QString text = historyTextPath(name), ini = SettingsStore::fileFor(profileSettingsApp(name));
    ASSERT_TRUE(replaceFileContents(text, "2010001 01 02 03 04 05\r\n"));
    SettingsStore::set(profileSettingsApp(name), "Initial", "Bitnum", "25");
    const QString told = setAsideDeletedProfileFiles(name);
    EXPECT_EQ(QFileInfo::exists(text), database);
    EXPECT_EQ(QFileInfo::exists(ini), database);
    EXPECT_EQ(SettingsStore::getInt(profileSettingsApp(name), "Initial", "Bitnum", 28), database ? 25 : 28);
    if (database) {
      EXPECT_TRUE(told.isEmpty()) << told.toStdString();
      continue;
    }
    // Both kept beside their old names, under names no profile reads, and told.
    const QStringList texts = QDir(historyTextFolder()).entryList(QDir::Files);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_FALSE(texts[0].endsWith(QStringLiteral(" 选5号码.TXT"), Qt::CaseInsensitive));
    EXPECT_TRUE(told.contains(QDir(historyTextFolder()).filePath(texts[0]))) << told.toStdString();
    const QStringList inis = QDir(QFileInfo(ini).absolutePath()).entryList({QStringLiteral("Vantro*")}, QDir::Files);
    ASSERT_EQ(inis.size(), 1);
    EXPECT_TRUE(told.contains(QFileInfo(ini).absoluteDir().filePath(inis[0]))) << told.toStdString();
    EXPECT_TRUE(setAsideDeletedProfileFiles(name).isEmpty());
  }
}

// An entry that rehashes a password an earlier installation kept in plain text reads the list
// again; where another copy removed a profile above meanwhile, the entry still opens the profile
// whose password was typed (it took the name at the slot as read again: none, or another's).
TEST(ListBesideAnotherCopy, AnEntryThatRehashesOpensTheProfileWhosePasswordWasTyped) {
  test::TestEnv env;
  templates::ensureTemplates();
  ProfileList list = listChange::storedBefore();
  ASSERT_TRUE(prepareProfileFolder(QStringLiteral("丙")));
  ProfileList other;
  other.load();
  ASSERT_TRUE(other.remove(1));
  Session s;
  test::ScriptedPrompter p;
  ASSERT_TRUE(switchProfile(test::scriptedSeam(), s, AppSettings(), list, 3,
                            [](const QString&) { return std::optional<QString>(QStringLiteral("hash:丙")); }));
  EXPECT_EQ(s.strUser(), QStringLiteral("丙"));
  other.load();
  ASSERT_EQ(other.names(), QStringList({"乙", "丙"}));
  EXPECT_TRUE(passwords::matches(other.password(2), QStringLiteral("hash:丙")));
  EXPECT_TRUE(passwords::isHashed(other.password(2)));
}
