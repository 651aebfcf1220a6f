#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <unistd.h>

#include "store/FileAccess.h"
#include "store/Paths.h"
#include "support/DiskWithoutNoReplace.h"
#include "support/OwnWords.h"
#include "support/TestEnv.h"

using namespace velmora;

namespace {

bool put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

std::optional<QByteArray> bytesOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

// Every name in `folder`, the hidden ones (the program's own temporaries) included.
QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class NewNames : public ::testing::TestWithParam<test::NoReplace> {
 protected:
  void SetUp() override {
    folder_ = dataDir() + "/乙乙";
    ASSERT_TRUE(QDir().mkpath(folder_));
    templateFile_ = env_.root() + "/Lishihaoma.mdb";
    ASSERT_TRUE(put(templateFile_, "the template's bytes"));
  }
  test::TestEnv env_;
  QString folder_, templateFile_;
};

// A profile's database copied from its template, a text set aside under a dated name: on a disk
// that refuses renameat2's flag (and maybe links too), the new name is made all the same, the
// temporary and any placeholder gone.
TEST_P(NewNames, AreMadeWhereTheDiskRefusesTheFlag) {
  const test::DiskWithoutNoReplace disk(GetParam());
  const QString database = folder_ + "/乙乙.mdb";
  QString why;
  ASSERT_TRUE(copyToNewFile(templateFile_, database, &why)) << why.toStdString();
  EXPECT_EQ(bytesOf(database), QByteArray("the template's bytes"));
  EXPECT_EQ(namesIn(folder_), QStringList{"乙乙.mdb"});

  const QString text = folder_ + "/乙乙.TXT";
  ASSERT_TRUE(put(text, "draws"));
  ASSERT_TRUE(put(text + "-journal", "its journal"));
  const QString aside = moveAsideDated(text, QStringLiteral("已删除"), &why);
  ASSERT_FALSE(aside.isEmpty()) << why.toStdString();
  EXPECT_FALSE(QFileInfo::exists(text));
  EXPECT_FALSE(QFileInfo::exists(text + "-journal"));
  EXPECT_EQ(bytesOf(aside), QByteArray("draws"));
  EXPECT_EQ(bytesOf(aside + "-journal"), QByteArray("its journal"));
  EXPECT_EQ(namesIn(folder_).size(), 3);
  EXPECT_GE(test::DiskWithoutNoReplace::refused(), 2);
}

// What stands at the new name (a file, a link that leads nowhere) stays as it was, and the making
// fails with that cause; the source is left where it was.
TEST_P(NewNames, NeverReplaceWhatStandsThere) {
  const test::DiskWithoutNoReplace disk(GetParam());
  enum class Standing { File, DanglingLink };
  for (const Standing standing : {Standing::File, Standing::DanglingLink}) {
    SCOPED_TRACE(standing == Standing::File ? "a file" : "a link that leads nowhere");
    const QString database = folder_ + "/乙乙.mdb";
    QFile::remove(database);
    if (standing == Standing::File) ASSERT_TRUE(put(database, "the player's own"));
    else ASSERT_EQ(::symlink("nowhere", QFile::encodeName(database).constData()), 0);
    const auto unchanged = [&] {
      if (standing == Standing::File) EXPECT_EQ(bytesOf(database), QByteArray("the player's own"));
      else EXPECT_EQ(QFileInfo(database).symLinkTarget(), folder_ + "/nowhere");
    };

    QString why;
    EXPECT_FALSE(copyToNewFile(templateFile_, database, &why));
    EXPECT_TRUE(why.contains(systemCause(EEXIST))) << why.toStdString();
    unchanged();
    EXPECT_EQ(namesIn(folder_), QStringList{"乙乙.mdb"});

    ASSERT_TRUE(put(folder_ + "/from", "moved"));
    const std::optional<HeldFolder> held = HeldFolder::open(folder_, &why);
    ASSERT_TRUE(held) << why.toStdString();
    errno = 0;
    EXPECT_FALSE(held->renameToNew("from", "乙乙.mdb"));
    EXPECT_EQ(errno, EEXIST);
    unchanged();
    EXPECT_EQ(bytesOf(folder_ + "/from"), QByteArray("moved"));
    QFile::remove(folder_ + "/from");
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, NewNames, ::testing::ValuesIn(test::kEveryNoReplace),
                         [](const auto& info) { return std::string(test::nameOf(info.param)); });

// A text set aside on a disk that takes neither the flag nor links: by a placeholder.
class Placeholders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(folder_));
    ASSERT_TRUE(put(text_, "draws"));
  }
  test::TestEnv env_;
  const QString folder_ = dataDir() + "/P", text_ = folder_ + "/P.TXT";
  const test::DiskWithoutNoReplace disk_{test::NoReplace::RefusedAndNoLinks};
};

// Where the rename over the placeholder fails, the placeholder goes: the name is free again, the
// text where it was, and the failure is the rename's.
TEST_F(Placeholders, OneNotRenamedOverGoes) {
  test::DiskWithoutNoReplace::failPlainRenames(EIO);
  QString why;
  EXPECT_TRUE(moveAsideDated(text_, QStringLiteral("已删除"), &why).isEmpty());
  EXPECT_TRUE(why.contains(systemCause(EIO))) << why.toStdString();
  EXPECT_EQ(namesIn(folder_), QStringList{"P.TXT"});
  EXPECT_EQ(bytesOf(text_), QByteArray("draws"));
}

// A file put in the placeholder's place between its making and the rename over it is not the
// placeholder, and stays: the set-aside fails as at a name that was taken.
namespace swapped {
// The start of the dated names (the rest is the time of the set-aside); cleared once swapped.
QString dated;
int fstatSwappingPlaceholder(int fd, struct stat* st) {
  const int done = theSystemsCalls().fstat(fd, st);
  if (const QString at = openedPathOf(fd); !dated.isEmpty() && at.startsWith(dated)) {
    QFile::remove(at);
    put(at, "put there meanwhile");
    dated.clear();
  }
  return done;
}
}  // namespace swapped

TEST_F(Placeholders, OneSwappedMeanwhileStays) {
  swapped::dated = QDir(folder_).canonicalPath() + "/P 已删除";
  test::ReplacedSystemCalls calls;
  calls->fstat = swapped::fstatSwappingPlaceholder;
  QString why;
  const QString aside = moveAsideDated(text_, QStringLiteral("已删除"), &why);
  ASSERT_TRUE(swapped::dated.isEmpty()) << "no placeholder was made";
  EXPECT_TRUE(aside.isEmpty());
  EXPECT_TRUE(why.contains(systemCause(EEXIST))) << why.toStdString();
  EXPECT_EQ(bytesOf(text_), QByteArray("draws"));
  EXPECT_EQ(namesIn(folder_).size(), 2);
  for (const QString& name : namesIn(folder_)) {
    if (name != "P.TXT") {
      EXPECT_EQ(bytesOf(folder_ + "/" + name), QByteArray("put there meanwhile"));
    }
  }
}

// The answer of those disks was told "原因不明，系统错误代码 22": each errno the store may meet is
// told in words of its own, and the refused flag as what the disk does not take.
TEST(NewNames, TheDisksAnswersAreToldInWords) {
  for (const int code : {EINVAL, EPERM, ENOSYS, EOPNOTSUPP, EXDEV, EMLINK, ENAMETOOLONG, EILSEQ, EIO, ELOOP, EBUSY,
                         ETXTBSY, ENOTEMPTY, EISDIR, ENOTDIR, EAGAIN, EINTR, EMFILE, ENFILE, ENOMEM, EOVERFLOW, EBADF,
                         ESTALE, ENOTCONN, ETIMEDOUT, ENXIO, ENODEV, ENOMEDIUM, ENOKEY, ESRCH, EDEADLK, EREMOTEIO,
                         EUCLEAN, EFAULT}) {
    SCOPED_TRACE(code);
    const QString told = systemCause(code);
    EXPECT_FALSE(told.contains(QStringLiteral("原因不明"))) << told.toStdString();
    EXPECT_TRUE(test::inOwnWords(told)) << told.toStdString();
  }
  EXPECT_TRUE(systemCause(EINVAL).contains(QStringLiteral("文件系统不接受"))) << systemCause(EINVAL).toStdString();
  EXPECT_TRUE(systemCause(EPERM).contains(QStringLiteral("没有访问权限"))) << systemCause(EPERM).toStdString();
}

}  // namespace
