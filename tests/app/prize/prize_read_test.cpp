#include <gtest/gtest.h>

#include "app/ProfileTemplates.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/StoredTable.h"
#include "engine/generation/Combinations.h"
#include "engine/prize/PrizeCheck.h"
#include "store/Database.h"
#include "support/TestEnv.h"
#include "support/Timing.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace velmora;

namespace {

std::unique_ptr<Database> filnum(const test::TestEnv& env) {
  templates::ensureTemplates();
  return Database::open(env.dataDir() + "/" + templates::kFilnum);
}

void expectSameRows(const prize::PrizeRows& got, const prize::PrizeRows& want, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.stamp, want.stamp);
  EXPECT_EQ(got.rowid, want.rowid);
  EXPECT_EQ(got.idx, want.idx);
  EXPECT_EQ(got.fig, want.fig);
  EXPECT_EQ(got.mask, want.mask);
  EXPECT_EQ(got.unslt, want.unslt);
  EXPECT_EQ(got.reason, want.reason);
  EXPECT_EQ(got.reasons, want.reasons);
}

// Every five of 30 numbers, as the zuhe table holds them, none filtered out.
filter::CombinationTable allOfThirty() {
  std::vector<int> numbers;
  for (int n = 1; n <= 30; ++n) numbers.push_back(n);
  return filter::CombinationTable::fromTickets("zuhe", listCombinations(numbers, 30, 5).tickets);
}

}  // namespace

// A large stored table is read the same, row for row, as the rows it was written from, and the
// same as a read inside the caller's transaction, which also sees what that transaction changed.
TEST(LargeCombinationTable, ReadsEveryRowInIdxOrderWithItsFlagAndReason) {
  struct Case {
    QString table;
    int width, of;  // all groups of `width` from 1..of
  };
  for (const Case& c : {Case{"zuhe", 5, 30}, Case{filter::tableName(filter::TableId::Zuhef), 6, 24}}) {
    SCOPED_TRACE(c.width);
    test::TestEnv env;
    auto db = filnum(env);
    std::vector<int> numbers;
    for (int n = 1; n <= c.of; ++n) numbers.push_back(n);
    filter::CombinationTable table =
        filter::CombinationTable::fromTickets(c.table, listCombinations(numbers, c.of, c.width).tickets);
    const size_t n = table.unslt.size();
    ASSERT_GT(n, 130000u);
    // Filtered rows all over the table; one reason in its first half, another only near its end.
    const quint32 early = table.texts.intern(QStringLiteral("和值")), late = table.texts.intern(QStringLiteral("跨度 3"));
    for (size_t i = 0; i < n; i += 7) {
      table.unslt[i] = 1;
      if (i < n / 2) table.fliter[i] = early;
      if (i > n - 1000) table.fliter[i] = late;
    }
    table.unslt[n - 2] = 1;
    table.fliter[n - 2] = late;
    filter::writeNewTable(*db, table);

    const prize::PrizeRows written = prize::prizeRowsFromTable(table);
    expectSameRows(prize::loadPrizeRows(*db, c.table, c.width), written, "read alone");
    ASSERT_EQ(written.reasons.size(), 3);

    Transaction tx(*db);
    expectSameRows(prize::loadPrizeRows(*db, c.table, c.width), written, "read in a transaction");
    db->exec(QStringLiteral("UPDATE %1 SET unslt=1, Fliter='重号' WHERE idx=%2").arg(c.table).arg(n - 5));
    const prize::PrizeRows changed = prize::loadPrizeRows(*db, c.table, c.width);
    EXPECT_EQ(changed.unslt[n - 6], 1);
    EXPECT_EQ(changed.reasonText(n - 6), QStringLiteral("重号"));
  }
}

// A large table whose idx is a column of its own, numbered against the row ids, still comes in
// idx order with each row's own id.
// A large table whose rows hold no tickets is refused by the readers that read it side by side,
// with the row's fault, as every reader refuses it.
TEST(LargeCombinationTable, ARowThatHoldsNoTicketIsRefusedWhereverItLies) {
  const struct Case {
    const char* sql;
    const char* said;
  } cases[] = {
      {"UPDATE zuhe SET unslt = 7 WHERE idx = 140000", "idx 为 140000 的行中 unslt 是 7"},
      {"UPDATE zuhe SET fig3 = 31 WHERE idx = 70001", "idx 为 70001 的行中 fig3 是 31"},
      {"UPDATE zuhe SET fig1 = 'x' WHERE idx = 2", "idx 为 2 的行中 fig1 不是整数（x）"},
  };
  test::TestEnv env;
  auto db = filnum(env);
  std::vector<int> numbers;
  for (int n = 1; n <= 30; ++n) numbers.push_back(n);
  filter::CombinationTable table = filter::CombinationTable::fromTickets("zuhe", listCombinations(numbers, 30, 5).tickets);
  filter::writeNewTable(*db, table);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    db->exec(QString::fromUtf8(c.sql));
    try {
      prize::loadPrizeRows(*db, "zuhe");
      ADD_FAILURE() << "read";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.said))) << e.message().toStdString();
    }
    filter::writeNewTable(*db, table);
  }
}

TEST(LargeCombinationTable, IdxApartFromTheRowIdStillGivesIdxOrder) {
  test::TestEnv env;
  auto db = filnum(env);
  constexpr int kRows = 140000;
  db->exec(
      "CREATE TABLE zuheOld (idx INTEGER, fig1 INTEGER, fig2 INTEGER, fig3 INTEGER, fig4 INTEGER, fig5 INTEGER,"
      " Fliter TEXT, unslt INTEGER)");
  db->exec(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < %1)"
                          " INSERT INTO zuheOld (rowid, idx, fig1, fig2, fig3, fig4, fig5, unslt)"
                          " SELECT i, %1 + 1 - i, 5 + i %% 26, 1, 2, 3, 4, i %% 2 FROM r")
               .arg(kRows)
               .replace("%%", "%"));
  const prize::PrizeRows rows = prize::loadPrizeRows(*db, "zuheOld");
  ASSERT_EQ(rows.size(), size_t(kRows));
  for (int r : {0, 1, kRows / 2, kRows - 1}) {
    const auto at = static_cast<size_t>(r);
    const qint64 rowid = kRows - r;
    EXPECT_EQ(rows.idx[at], r + 1) << r;
    EXPECT_EQ(rows.rowid[at], rowid) << r;
    EXPECT_EQ(rows.numbers(at)[0], 5 + rowid % 26) << r;
    EXPECT_EQ(rows.unslt[at], rowid % 2) << r;
  }
}

// The readers beside the check's own connection opened the file by a name of their own, outside the
// program's opening: what stood beside the file where SQLite keeps its journal was not judged for
// them, and a pipe put there once the check's read had begun kept the check waiting for good. They
// open it as every connection of the program is opened: what stands there is refused in a bounded
// time and told, naming it, with the file untouched; where nothing stands, the rows come as written,
// read side by side through that opening.
namespace besideReaders {
std::atomic<int> gReaderOpenings{0};
std::atomic<int> gKind{0};  // 0 nothing, 1 a named pipe, 2 a folder
void putBeside(const QString& path) {
  const QByteArray journal = QFile::encodeName(path + "-journal");
  if (gKind == 1) {
    ASSERT_EQ(::mkfifo(journal.constData(), 0644), 0);
  } else if (gKind == 2) {
    ASSERT_EQ(::mkdir(journal.constData(), 0755), 0);
  }
}
void countOpenings(const QString&, OpenStep step) {
  if (step == OpenStep::SqliteOpening) ++gReaderOpenings;
}
}  // namespace besideReaders

TEST(LargeCombinationTable, WhatIsPutBesideTheFileBeforeTheReadersOpenIsRefusedAndTold) {
  const struct {
    const char* name;
    int kind;
    const char* says;  // empty: read
  } cases[] = {{"nothing", 0, ""}, {"a named pipe", 1, "一个命名管道"}, {"a folder", 2, "一个文件夹"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    const std::shared_ptr<Database> db = filnum(env);
    ASSERT_TRUE(db);
    filter::CombinationTable table = allOfThirty();
    for (size_t i = 0; i < table.unslt.size(); i += 3) table.unslt[i] = 1;
    filter::writeNewTable(*db, table);
    const QString path = db->path();
    const QByteArray journal = QFile::encodeName(path + "-journal");
    const QByteArray before = [&] {
      QFile f(path);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    besideReaders::gKind = c.kind;
    besideReaders::gReaderOpenings = 0;
    prize::setBeforeSideReadersForTests(&besideReaders::putBeside);
    setDuringOpenForTests(&besideReaders::countOpenings);
    auto read = std::make_shared<std::promise<std::pair<prize::PrizeRows, QString>>>();
    std::future<std::pair<prize::PrizeRows, QString>> done = read->get_future();
    std::thread([db, read] {
      try {
        read->set_value({prize::loadPrizeRows(*db, "zuhe"), QString()});
      } catch (const DbError& e) {
        read->set_value({prize::PrizeRows(), e.message()});
      }
    }).detach();
    const bool ended = done.wait_for(std::chrono::milliseconds(test::boundMs(5000))) == std::future_status::ready;
    // A writer ends each reader's wait on the pipe, so that the test can end.
    while (!ended && done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      const int writer = ::open(journal.constData(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    prize::setBeforeSideReadersForTests(nullptr);
    setDuringOpenForTests(nullptr);
    ASSERT_TRUE(ended) << "the check waited on what stands beside the file";
    const auto [rows, told] = done.get();
    if (!*c.says) {
      EXPECT_TRUE(told.isEmpty()) << told.toStdString();
      expectSameRows(rows, prize::prizeRowsFromTable(table), "read beside");
      EXPECT_GT(besideReaders::gReaderOpenings.load(), 0) << "no reader beside opened through the program's opening";
      continue;
    }
    EXPECT_TRUE(told.contains(path + "-journal")) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.says))) << told.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    struct stat st {};
    EXPECT_TRUE(::lstat(journal.constData(), &st) == 0 && (c.kind == 1 ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode)));
    // Once it is gone the check reads again, the same rows.
    ASSERT_EQ(c.kind == 1 ? ::unlink(journal.constData()) : ::rmdir(journal.constData()), 0);
    expectSameRows(prize::loadPrizeRows(*db, "zuhe"), prize::prizeRowsFromTable(table), "read once it is gone");
  }
}

// The readers beside the check open the file the check's own connection has open, by its name in
// the held folder: a file moved to that name before they open (here a copy whose rows are all
// filtered out) is another file, never read beside the one the check reads, whose rows it would
// count as this file's.
namespace movedOver {
QString gOther;
void moveOver(const QString& path) {
  ASSERT_EQ(::rename(QFile::encodeName(gOther).constData(), QFile::encodeName(path).constData()), 0);
}
}  // namespace movedOver

TEST(LargeCombinationTable, AFileMovedToTheNameBeforeTheReadersOpenIsNotReadBesideIt) {
  test::TestEnv env;
  const std::shared_ptr<Database> db = filnum(env);
  ASSERT_TRUE(db);
  filter::CombinationTable table = allOfThirty();
  filter::writeNewTable(*db, table);
  const QString path = db->path();
  movedOver::gOther = QFileInfo(path).dir().filePath("other.mdb");
  ASSERT_TRUE(QFile::copy(path, movedOver::gOther));
  {
    auto other = Database::open(movedOver::gOther);
    ASSERT_TRUE(other);
    other->exec("UPDATE zuhe SET unslt = 1");
  }
  prize::setBeforeSideReadersForTests(&movedOver::moveOver);
  QString told;
  prize::PrizeRows rows;
  try {
    rows = prize::loadPrizeRows(*db, "zuhe");
  } catch (const DbError& e) {
    told = e.message();
  }
  prize::setBeforeSideReadersForTests(nullptr);
  ASSERT_FALSE(QFileInfo::exists(movedOver::gOther)) << "the readers did not open";
  if (told.isEmpty()) {
    expectSameRows(rows, prize::prizeRowsFromTable(table), "read beside the file the check reads");
  } else {
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path))) << told.toStdString();
    EXPECT_EQ(rows.size(), size_t(0));
  }
}
