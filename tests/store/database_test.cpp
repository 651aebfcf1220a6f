#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <atomic>
#include <future>
#include <thread>
#include <new>
#include <optional>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdexcept>
#include <utility>
#include <system_error>
#include <vector>

#include "store/Database.h"
#include <sqlite3.h>
#include "store/Schemas.h"
#include "store/StoreWorker.h"
#include "support/AccessAsOwner.h"
#include "support/FileSizeLimit.h"
#include "support/ImmutableFile.h"
#include "support/OwnWords.h"
#include "support/TestEnv.h"
#include "support/Timing.h"

using namespace velmora;

namespace {

QString writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

qint64 rowsOf(Database& db) {
  auto q = db.prepare("SELECT count(*) FROM t");
  return q.executeStep() ? q.getColumn(0).getInt64() : -1;
}

qsizetype openDescriptors() {
  return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// Why a file is not opened for writing.
QString refusedMessage(const QString& path) {
  DbOpenResult r;
  Database::open(path, Database::Mode::ReadWrite, &r);
  return r.message;
}

TEST(Database, ProbeTellsMissingFolderMissingFileAndForeignFileApart) {
  test::TestEnv env;
  const QString root = env.root();
  struct Case {
    QString path;
    DbOpenStatus status;
    int number;
    bool damaged;  // what a file in its place needs is rebuilding, not creating
  } cases[] = {
      {root + "/nofolder/x.mdb", DbOpenStatus::FolderMissing, 3044, false},
      {root + "/missing.mdb", DbOpenStatus::FileMissing, 3024, false},
      {writeFile(root + "/text.mdb", "this is not a database at all"), DbOpenStatus::NotADatabase, 3011, true},
      // A database cut to nothing (a crash while it was written) is damaged, as any file that
      // holds no database is.
      {writeFile(root + "/empty.mdb", ""), DbOpenStatus::EmptyFile, 3049, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    DbOpenResult r;
    EXPECT_EQ(Database::open(c.path, Database::Mode::ReadWrite, &r), nullptr);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errorNumber(), c.number);
    EXPECT_EQ(r.damaged(), c.damaged);
    // Opening never creates what was missing.
    EXPECT_EQ(QFile::exists(c.path), c.damaged);
    // The same file put in the place of one a connection has open (or nothing left there) is told
    // the same way when the connection opens it anew: what is damaged is offered its rebuild.
    if (c.status == DbOpenStatus::FolderMissing) continue;
    const QString held = root + "/held.mdb";
    QFile::remove(held);
    Database::create(held)->exec("CREATE TABLE t (a INTEGER)");
    auto db = Database::open(held);
    ASSERT_TRUE(db);
    if (QFile::exists(c.path)) {
      ASSERT_TRUE(QFile::copy(c.path, held + ".new"));
      ASSERT_EQ(::rename(QFile::encodeName(held + ".new").constData(), QFile::encodeName(held).constData()), 0);
    } else {
      ASSERT_TRUE(QFile::remove(held));
    }
    try {
      db->reopenIfReplaced();
      ADD_FAILURE() << "what was put in the place was taken";
    } catch (const DbError& e) {
      EXPECT_EQ(e.damaged(), c.damaged) << e.message().toStdString();
      EXPECT_EQ(e.cause, c.damaged ? DbCause::Damaged : DbCause::CannotOpen) << e.message().toStdString();
    }
  }
  EXPECT_FALSE(QDir(root + "/nofolder").exists());
}

// A database named in a folder whose file a link leads out of it is neither opened for writing nor
// made, and the message names it; reading it is still allowed. Nor is one written through a link to
// a neighbour, or one with another name elsewhere (a hard link, which the check of where a name
// leads cannot see: the rows went into the file outside).
TEST(Database, AFileLinkedOutOfItsFolderIsNotOpenedForWriting) {
  test::TestEnv env;
  const QString outside = env.root() + "/outside.mdb";
  Database::create(outside)->exec("CREATE TABLE t(a)");
  const QByteArray before = [&] {
    QFile f(outside);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  const QString folder = env.root() + "/folder";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::link(outside, folder + "/linked.mdb"));
  ASSERT_TRUE(QFile::link(env.root() + "/nothing.mdb", folder + "/dangling.mdb"));

  DbOpenResult opened;
  EXPECT_FALSE(Database::open(folder + "/linked.mdb", Database::Mode::ReadWrite, &opened));
  EXPECT_TRUE(opened.message.contains(folder + "/linked.mdb")) << opened.message.toStdString();
  EXPECT_TRUE(Database::open(folder + "/linked.mdb", Database::Mode::ReadOnly));
  try {
    Database::create(folder + "/dangling.mdb");
    ADD_FAILURE() << "created through the link";
  } catch (const DbError& e) {
    EXPECT_EQ(e.cause, DbCause::OutsideFolder);
    EXPECT_TRUE(e.message().contains(folder + "/dangling.mdb")) << e.message().toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(env.root() + "/nothing.mdb"));

  Database::create(folder + "/neighbour.mdb")->exec("CREATE TABLE t(a)");
  ASSERT_TRUE(QFile::link(folder + "/neighbour.mdb", folder + "/to-neighbour.mdb"));
  ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(folder + "/hard.mdb").constData()), 0);
  for (const char* name : {"/to-neighbour.mdb", "/hard.mdb"}) {
    SCOPED_TRACE(name);
    const QString path = folder + name;
    DbOpenResult refused;
    EXPECT_FALSE(Database::open(path, Database::Mode::ReadWrite, &refused));
    EXPECT_TRUE(refused.message.contains(path)) << refused.message.toStdString();
    EXPECT_TRUE(Database::open(path, Database::Mode::ReadOnly));
  }
  EXPECT_TRUE(refusedMessage(folder + "/hard.mdb").contains(QStringLiteral("硬链接")));
  QFile f(outside);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

// What is checked is what is opened: another program that swaps the profile's folder for a link to
// a folder outside (holding a database of the same name) or puts a link at the database's name,
// right after the name was checked or right before SQLite opens it, sends no write outside; the
// refusal names the file.
namespace swapped {
QString outside;  // a folder outside the data folder
OpenStep when = OpenStep::NameChecked;
void (*swap)(const QString&) = nullptr;
void folderForLink(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  ASSERT_TRUE(QFile::rename(folder, folder + ".moved"));
  ASSERT_TRUE(QFile::link(outside, folder));
}
void linkAtName(const QString& path) {
  QFile::remove(path);
  ASSERT_TRUE(QFile::link(outside + "/" + QFileInfo(path).fileName(), path));
}
void duringOpen(const QString& path, OpenStep step) {
  if (step != when || !swap) return;
  auto once = std::exchange(swap, nullptr);
  once(path);
}
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace swapped

TEST(Database, AFolderOrLinkSwappedInBetweenCheckAndOpenIsNotWrittenThrough) {
  using namespace swapped;
  struct Case {
    const char* name;
    OpenStep step;
    void (*swap)(const QString&);
    bool create;
    const char* says;
  } cases[] = {
      {"the folder swapped for a link right after the check", OpenStep::NameChecked, &folderForLink, false, "被换成了别的"},
      {"a link put at the name right after the check", OpenStep::NameChecked, &linkAtName, false, "它是一个链接"},
      // Only SQLite's refusal to follow a link stands between these and the file outside.
      {"a link put at the name right before SQLite opens it", OpenStep::HandedToSqlite, &linkAtName, false,
       "它是一个链接"},
      {"the folder swapped right before SQLite opens the name", OpenStep::HandedToSqlite, &folderForLink, false,
       "被换成了别的"},
      {"a new file's folder swapped right after the check", OpenStep::NameChecked, &folderForLink, true, "被换成了别的"},
      {"a link put at a new file's name before SQLite opens it", OpenStep::HandedToSqlite, &linkAtName, true,
       "它是一个链接"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    outside = env.root() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString folder = env.dataDir() + "/P";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + (c.create ? "/new.mdb" : "/filnum.mdb");
    Database::create(outside + "/filnum.mdb")->exec("CREATE TABLE t(a); INSERT INTO t VALUES(1)");
    Database::create(outside + "/new.mdb")->exec("CREATE TABLE t(a); INSERT INTO t VALUES(1)");
    if (!c.create) Database::create(path)->exec("CREATE TABLE t(a)");
    const QByteArray before = bytesOf(outside + "/filnum.mdb");
    ASSERT_EQ(bytesOf(outside + "/new.mdb"), before);

    when = c.step;
    swap = c.swap;
    setDuringOpenForTests(&swapped::duringOpen);
    QString refusal;
    std::unique_ptr<Database> db;
    if (c.create) {
      try {
        db = Database::create(path);
      } catch (const DbError& e) {
        EXPECT_EQ(e.cause, DbCause::OutsideFolder);
        refusal = e.message();
      }
    } else {
      DbOpenResult opened;
      db = Database::open(path, Database::Mode::ReadWrite, &opened);
      refusal = opened.message;
    }
    setDuringOpenForTests(nullptr);
    EXPECT_FALSE(swap) << "the swap did not run";
    if (db) db->exec("CREATE TABLE IF NOT EXISTS t(a); INSERT INTO t VALUES(2)");
    EXPECT_FALSE(db) << "opened for writing";
    EXPECT_TRUE(refusal.contains(path)) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.says))) << refusal.toStdString();
    EXPECT_EQ(bytesOf(outside + "/filnum.mdb"), before);
    EXPECT_EQ(bytesOf(outside + "/new.mdb"), before);
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{"filnum.mdb", "new.mdb"}));
  }
}

// A connection's journal is made, read and deleted beside the file it has open: with its folder
// swapped for a link to a folder outside after the opening, a write makes no file outside and
// changes none there, and lands in the connection's own file (in either journal mode). The
// journal's, the write-ahead log's and its index's names go through the connection's folder as the
// file's own does: files of those names already outside, holding something else, stay as they were.
TEST(Database, AConnectionsJournalStaysBesideItsFileWhenTheFolderIsSwapped) {
  for (const bool companionsOutside : {false, true}) {
    for (const char* mode : {"DELETE", "WAL"}) {
      SCOPED_TRACE(std::string(mode) + (companionsOutside ? ", companions outside" : ""));
      test::TestEnv env;
      swapped::outside = env.root() + "/outside";
      ASSERT_TRUE(QDir().mkpath(swapped::outside));
      Database::create(swapped::outside + "/filnum.mdb")->exec("CREATE TABLE t(a); INSERT INTO t VALUES(1)");
      QStringList names{"filnum.mdb"};
      std::vector<std::pair<QString, QByteArray>> companions;
      if (companionsOutside) {
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
          const QByteArray bytes = QByteArray("not the program's ") + suffix;
          companions.emplace_back(writeFile(swapped::outside + "/filnum.mdb" + suffix, bytes), bytes);
          names << QStringLiteral("filnum.mdb") + suffix;
        }
        names.sort();
      }
      const QByteArray before = swapped::bytesOf(swapped::outside + "/filnum.mdb");
      const QString folder = env.dataDir() + "/P";
      ASSERT_TRUE(QDir().mkpath(folder));
      const QString path = folder + "/filnum.mdb";
      Database::create(path)->exec("CREATE TABLE t(a)");
      auto db = Database::open(path);
      ASSERT_TRUE(db);
      swapped::folderForLink(path);
      db->exec(QStringLiteral("PRAGMA journal_mode=%1").arg(mode));
      db->exec("BEGIN IMMEDIATE; INSERT INTO t VALUES(2); INSERT INTO t VALUES(3); COMMIT");
      db.reset();
      EXPECT_EQ(swapped::bytesOf(swapped::outside + "/filnum.mdb"), before);
      for (const auto& [file, bytes] : companions) EXPECT_EQ(swapped::bytesOf(file), bytes) << file.toStdString();
      EXPECT_EQ(QDir(swapped::outside).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), names);
      auto moved = Database::open(folder + ".moved/filnum.mdb", Database::Mode::ReadOnly);
      ASSERT_TRUE(moved);
      auto q = moved->prepare("SELECT count(*) FROM t");
      ASSERT_TRUE(q.executeStep());
      EXPECT_EQ(q.getColumn(0).getInt(), 2);
    }
  }
}

// What a file opened for writing holds is told from the file SQLite gets: one emptied or replaced by
// another kind of file right after its name was looked at is not taken for a new database.
namespace emptied {
QByteArray bytes;
void replaceAtName(const QString& path, OpenStep step) {
  if (step != OpenStep::NameChecked) return;
  QFile::remove(path);
  writeFile(path, bytes);
}
}  // namespace emptied

TEST(Database, WhatAFileForWritingHoldsIsToldFromTheFileOpened) {
  struct Case {
    QByteArray bytes;
    DbOpenStatus status;
  } cases[] = {{"", DbOpenStatus::EmptyFile}, {"this is not a database at all", DbOpenStatus::NotADatabase}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.toStdString());
    test::TestEnv env;
    const QString path = env.dataDir() + "/swapped.mdb";
    Database::create(path)->exec("CREATE TABLE t(a)");
    emptied::bytes = c.bytes;
    setDuringOpenForTests(&emptied::replaceAtName);
    DbOpenResult r;
    auto db = Database::open(path, Database::Mode::ReadWrite, &r);
    setDuringOpenForTests(nullptr);
    EXPECT_FALSE(db);
    EXPECT_EQ(r.status, c.status) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(path)) << r.message.toStdString();
    EXPECT_EQ(swapped::bytesOf(path), c.bytes);
  }
}

// Another program's writer (its own SQLite connection, waiting for no lock) is refused for as long as
// the program is inside a write transaction, whatever the program does with the file meanwhile: on
// Linux closing any descriptor of a file drops every lock the process holds on it, and an outside
// commit in between is lost or damages the file at the program's commit.
TEST(Database, AnotherProgramsWriterIsRefusedThroughoutAWriteTransaction) {
  const auto outsideWriter = [](const QString& path) {
    return QProcess::execute(QStringLiteral(VELMORA_OUTSIDE_WRITER), {path});
  };
  outsideWriter(QString());  // what starting a process first opens for good
  struct Case {
    const char* name;
    void (*meanwhile)(Database& db, const QString& path);
  } cases[] = {
      {"nothing else", [](Database&, const QString&) {}},
      {"the file's change counter read", [](Database& db, const QString&) { EXPECT_GT(fileChangeCounter(db), 0); }},
      {"another connection opened for reading and closed",
       [](Database&, const QString& path) {
         auto reader = Database::open(path, Database::Mode::ReadOnly);
         ASSERT_TRUE(reader);
         reader->exec("SELECT count(*) FROM t");
       }},
      // SQLite keeps the descriptor of a connection closed while the process holds locks on the
      // file, and the next connection takes it instead of the one the opening checked.
      {"a closed connection's descriptor taken by the next",
       [](Database&, const QString& path) {
         for (int i = 0; i < 2; ++i) {
           auto other = Database::open(path);
           ASSERT_TRUE(other);
           other->exec("SELECT count(*) FROM t");
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEnv env;
    const QString path = env.dataDir() + "/shared.mdb";
    Database::create(path)->exec("CREATE TABLE t(a); CREATE TABLE outside(a); CREATE INDEX t_a ON t(a)");
    const qsizetype descriptors = openDescriptors();
    auto db = Database::open(path);
    ASSERT_TRUE(db);
    try {
      {
        Transaction t(*db);
        for (int i = 0; i < 50; ++i) db->exec(QStringLiteral("INSERT INTO t VALUES(%1)").arg(i));
        c.meanwhile(*db, path);
        EXPECT_EQ(outsideWriter(path), 1) << "0: the outside writer committed inside the program's transaction";
        for (int i = 50; i < 100; ++i) db->exec(QStringLiteral("INSERT INTO t VALUES(%1)").arg(i));
        t.commit();
      }
      {
        auto check = db->prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.executeStep());
        EXPECT_EQ(check.getColumn(0).getString(), "ok");
      }
      {
        auto rows = db->prepare("SELECT (SELECT count(*) FROM t), (SELECT count(*) FROM outside)");
        ASSERT_TRUE(rows.executeStep());
        EXPECT_EQ(rows.getColumn(0).getInt(), 100);
        EXPECT_EQ(rows.getColumn(1).getInt(), 0);
      }
    } catch (const DbError& e) {
      ADD_FAILURE() << e.message().toStdString();
    }
    // Outside a transaction the writer is let in.
    EXPECT_EQ(outsideWriter(path), 0);
    // What was kept open for the connection's locks is closed with the file's last connection.
    db.reset();
    EXPECT_EQ(openDescriptors(), descriptors);
  }
}

// Another program that puts the file in write-ahead-log mode while the program holds it open
// leaves the store worker's first connection working in that mode: only a connection that has the
// file to itself can take it out of it, and the program's own hold on the file is no other
// program's use.
TEST(Database, AFileSetToWriteAheadLogFromOutsideWhileHeldIsWorkedInItsMode) {
  test::TestEnv env;
  const QString path = env.dataDir() + "/filnum.mdb";
  auto session = Database::create(path);
  session->exec("CREATE TABLE t(v INTEGER); INSERT INTO t VALUES(1)");
  ASSERT_EQ(QProcess::execute(QStringLiteral(VELMORA_OUTSIDE_WRITER), {path, QStringLiteral("wal")}), 0);
  EXPECT_EQ(rowsOf(*session), 1);
  auto worker = StoreWorker::of(path);
  const std::optional<JobFailure> failure = worker->runAndWait(
      [](Database& db) { db.exec("INSERT INTO t VALUES(2)"); }, [](StoreWorker& w, quint64 id) { w.waitFor(id); });
  EXPECT_FALSE(failure) << failure->message.toStdString();
  EXPECT_EQ(rowsOf(*session), 2);
}

// The change counter is the one of the file the connection has open, read through the connection:
// another database, or a named pipe with no writer, put at the name meanwhile changes nothing.
TEST(Database, TheChangeCounterIsTheOpenFilesWhateverStandsAtTheName) {
  test::TestEnv env;
  const QString path = env.dataDir() + "/counted.mdb";
  Database::create(path)->exec("CREATE TABLE t(a); INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)");
  const QString other = env.dataDir() + "/other.mdb";
  Database::create(other)->exec("CREATE TABLE u(a)");
  auto db = Database::open(path);
  ASSERT_TRUE(db);
  Transaction t(*db);
  const qint64 counter = fileChangeCounter(*db);
  EXPECT_GT(counter, 0);
  ASSERT_TRUE(QFile::rename(path, path + ".aside"));
  ASSERT_TRUE(QFile::rename(other, path));
  EXPECT_EQ(fileChangeCounter(*db), counter);
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  EXPECT_EQ(fileChangeCounter(*db), counter);
}

// Runs `opening` on a thread of its own and waits for it at most `quietMs` (as this build allows):
// nullopt when it has not ended by then, so that an opening that waits for good fails its test
// instead of holding it.
std::optional<QString> endedWithin(std::function<QString()> opening, qint64 quietMs) {
  auto done = std::make_shared<std::promise<QString>>();
  std::future<QString> result = done->get_future();
  std::thread([done, opening = std::move(opening)] { done->set_value(opening()); }).detach();
  if (result.wait_for(std::chrono::milliseconds(test::boundMs(quietMs))) != std::future_status::ready)
    return std::nullopt;
  return result.get();
}

// Nothing the opening for writing opens waits on a file that is not a regular one: a named pipe
// only its owner may read, put at the name right after the check, is refused at once (a player who
// is not the superuser may not open it for writing, and a read-only opening of it waits for a writer).
namespace piped {
std::atomic<OpenStep> gStep{OpenStep::NameChecked};
std::atomic<bool> gReleased{false};
void pipeAtName(const QString& path, OpenStep step) {
  if (step != gStep) return;
  QFile::remove(path);
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0444), 0);
  // SQLite's own opening waits on such a pipe only for a player who is not root (root opens it
  // for writing at once): run as root, the step stands for that wait until the test ends it.
  if (step == OpenStep::SqliteOpening && ::geteuid() == 0)
    for (int i = 0; i < 2000 && !gReleased; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
}  // namespace piped

// A named pipe of mode 0444 put at the name, right after the check or while SQLite opens the
// name, is refused in a bounded time: for a player who is not root, opening it for reading
// waits for a writer that never comes, and the probe's opening for reading waits so for root too.
TEST(Database, ANamedPipePutAtTheNameIsRefusedWithoutWaiting) {
  enum class Opening { FileThere, NewFile, Probe };
  for (const OpenStep step : {OpenStep::NameChecked, OpenStep::SqliteOpening}) {
    for (const Opening how : {Opening::FileThere, Opening::NewFile, Opening::Probe}) {
      const bool create = how == Opening::NewFile;
      SCOPED_TRACE(std::string(step == OpenStep::NameChecked ? "after the check, " : "while SQLite opens it, ") +
                   (create ? "a new file" : how == Opening::Probe ? "the probe" : "a file there"));
      test::TestEnv env;
      const QString path = env.dataDir() + "/piped.mdb";
      if (!create) Database::create(path)->exec("CREATE TABLE t(a)");
      piped::gStep = step;
      piped::gReleased = false;
      setDuringOpenForTests(&piped::pipeAtName);
      // Each row waits by its own bound: an opening that never ends is left to itself.
      const std::optional<QString> refusal = endedWithin(
          [path, create, how]() -> QString {
            try {
              if (create) return Database::create(path) ? QString() : QStringLiteral("nothing");
              if (how == Opening::Probe) return Database::probe(path).message;
              DbOpenResult r;
              return Database::open(path, Database::Mode::ReadWrite, &r) ? QString() : r.message;
            } catch (const DbError& e) {
              return e.message();
            }
          },
          5000);
      piped::gReleased = true;
      // A writer ends a wait on the pipe, so that what was left to itself can end.
      ::chmod(QFile::encodeName(path).constData(), 0600);
      const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      setDuringOpenForTests(nullptr);
      if (!refusal) {
        ADD_FAILURE() << "the opening waited on the pipe";
        continue;
      }
      EXPECT_TRUE(refusal->contains(path)) << refusal->toStdString();
    }
  }
}

// Why opening `path` the way `how` names failed (empty when it was opened).
enum class How { Write, Read, Probe };
QString openingRefusal(const QString& path, How how) {
  if (how == How::Probe) return Database::probe(path).message;
  DbOpenResult r;
  const auto db = Database::open(path, how == How::Write ? Database::Mode::ReadWrite : Database::Mode::ReadOnly, &r);
  if (db) db->exec("SELECT count(*) FROM t");
  return db ? QString() : r.message;
}

// What the program must not take for its own file at a database's name or where SQLite keeps the
// database's journal or log: a link that leads nowhere (its file gone, or a folder on its way), a
// file with another name elsewhere, and a file the player may not write or not even read (met
// through test::AccessAsOwner, as a player who is not root meets it).
namespace planted {
enum class Kind { DeadLink, LinkIntoMissingFolder, HardLink, ReadOnly, NoRights };
const struct Row {
  const char* name;
  Kind kind;
  const char* says;
} kRows[] = {{"a link whose file is gone", Kind::DeadLink, "一个链接"},
             {"a link into a missing folder", Kind::LinkIntoMissingFolder, "一个链接"},
             {"a file of two names", Kind::HardLink, "硬链接"},
             {"a file of mode 0444", Kind::ReadOnly, "可以读写"},
             {"a file of mode 0000", Kind::NoRights, "可以读写"}};
// What is mended by its rights is not to be moved: a journal holds what rolls the database back.
bool mendedByRights(Kind kind) { return kind == Kind::ReadOnly || kind == Kind::NoRights; }
// Puts `kind` at `at`, in place of a file there unless the file's rights are what changes; a file of
// two names shares the file `outside`; the links lead under `root`.
void plant(Kind kind, const QString& at, const QString& outside, const QString& root) {
  const QByteArray name = QFile::encodeName(at);
  if (!mendedByRights(kind)) QFile::remove(at);
  switch (kind) {
    case Kind::DeadLink: ASSERT_TRUE(QFile::link(root + "/gone.mdb", at)); break;
    case Kind::LinkIntoMissingFolder: ASSERT_TRUE(QFile::link(root + "/no-folder/gone.mdb", at)); break;
    case Kind::HardLink: ASSERT_EQ(::link(QFile::encodeName(outside).constData(), name.constData()), 0); break;
    case Kind::ReadOnly:
    case Kind::NoRights:
      if (!QFileInfo::exists(at)) writeFile(at, "left by a write that stopped");
      ASSERT_EQ(::chmod(name.constData(), kind == Kind::ReadOnly ? 0444 : 0), 0);
      break;
  }
}
// Whether the refusal `why` of what stands at `at` asks for what mends it: its rights, never its
// move, or its move.
void expectRemedy(Kind kind, const QString& why, const QString& at) {
  const bool asksMove = why.contains(QStringLiteral("请把 %1 移走").arg(at)) || why.contains(QStringLiteral("请把这个链接移走")) ||
                        why.contains(QStringLiteral("复制成一个单独的文件"));
  EXPECT_EQ(asksMove, !mendedByRights(kind)) << why.toStdString();
  EXPECT_EQ(why.contains(QStringLiteral("请让它可以读写")), mendedByRights(kind)) << why.toStdString();
}
}  // namespace planted

// What stands at a database's own name is judged without following a link there: a link that leads
// nowhere is refused, naming it and asking for it to be moved (not taken as a missing file, over
// which a template's copy would fail); a file of two names is not written; a file the player may
// not read is refused, naming it and asking for its rights. A file only to be read is opened.
TEST(Database, WhatStandsAtADatabasesNameIsJudgedWithoutFollowingALinkThere) {
  test::AccessAsOwner asOwner;
  for (const planted::Row& row : planted::kRows) {
    for (const char* file : {"P.mdb", "filnum.mdb"}) {
      for (const How how : {How::Write, How::Read, How::Probe}) {
        SCOPED_TRACE(std::string(row.name) + " at " + file + ", opened " +
                     (how == How::Write ? "for writing" : how == How::Read ? "for reading" : "by the probe"));
        test::TestEnv env;
        const QString folder = env.dataDir() + "/P";
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/" + file;
        const QString outside = env.root() + "/outside.mdb";
        Database::create(outside)->exec("CREATE TABLE t(a); INSERT INTO t VALUES(1)");
        Database::create(path)->exec("CREATE TABLE t(a); INSERT INTO t VALUES(1)");
        planted::plant(row.kind, path, outside, env.root());
        DbOpenResult r;
        if (how == How::Probe) {
          r = Database::probe(path);
        } else {
          Database::open(path, how == How::Write ? Database::Mode::ReadWrite : Database::Mode::ReadOnly, &r);
        }
        const bool refused =
            row.kind != planted::Kind::ReadOnly && !(row.kind == planted::Kind::HardLink && how != How::Write);
        if (!refused) {
          EXPECT_TRUE(r.ok()) << r.message.toStdString();
          continue;
        }
        EXPECT_EQ(r.status, DbOpenStatus::Refused) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(path)) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(row.says))) << r.message.toStdString();
        planted::expectRemedy(row.kind, r.message, path);
        // Nothing was made where a link leads.
        EXPECT_FALSE(QFileInfo::exists(env.root() + "/gone.mdb"));
        EXPECT_FALSE(QFileInfo::exists(env.root() + "/no-folder"));
      }
    }
  }
}

// What SQLite opens beside a database at its first read (the journal, the write-ahead log and, for
// a file in that mode, the log's index) is judged before anything reads the file: a named pipe
// there would keep the read waiting for good (every start of the program, a profile copied with
// its pipe included), a folder would fail it as a failing disk. Refused in a bounded time, naming
// that file, with the database and what stands beside it untouched; once it is gone the file
// opens. A regular file there is SQLite's to take or delete.
namespace beside {
std::atomic<const char*> gSuffix{""};
// A pipe only its owner may read, put beside the file while SQLite opens it: for a player who is
// not root, SQLite's read-only fallback on it waits for a writer that never comes.
void pipeWhileOpening(const QString& path, OpenStep step) {
  if (step != OpenStep::SqliteOpening) return;
  ASSERT_EQ(::mkfifo(QFile::encodeName(path + gSuffix.load()).constData(), 0444), 0);
}
}  // namespace beside

TEST(Database, WhatStandsBesideAFileIsJudgedBeforeItsFirstRead) {
  enum class Kind { Pipe, PipeWhileOpening, Folder, LinkOutside, Device, RegularFile, Planted };
  struct Case {
    const char* name;
    Kind kind;
    mode_t type;
    const char* says;  // empty: the file is opened
    planted::Kind planted = planted::Kind::DeadLink;
  };
  std::vector<Case> kinds = {{"a named pipe", Kind::Pipe, S_IFIFO, "一个命名管道"},
                             {"a pipe only its owner reads, put there while SQLite opens the file",
                              Kind::PipeWhileOpening, S_IFIFO, "一个命名管道"},
                             {"a folder", Kind::Folder, S_IFDIR, "一个文件夹"},
                             {"a link to a file outside", Kind::LinkOutside, S_IFLNK, "一个链接"},
                             {"a device", Kind::Device, S_IFCHR, "一个设备文件"},
                             {"an empty regular file", Kind::RegularFile, S_IFREG, ""}};
  for (const planted::Row& row : planted::kRows)
    kinds.push_back({row.name, Kind::Planted,
                     mode_t(row.kind == planted::Kind::DeadLink || row.kind == planted::Kind::LinkIntoMissingFolder
                                ? S_IFLNK
                                : S_IFREG),
                     row.says, row.kind});
  test::AccessAsOwner asOwner;
  const struct {
    const char* suffix;
    bool wal;  // the file is in write-ahead-log mode
  } places[] = {{"-journal", false}, {"-wal", false}, {"-shm", true}};
  for (const auto& kind : kinds) {
    for (const auto& place : places) {
      for (const char* file : {"P.mdb", "filnum.mdb"}) {
        for (const How how : {How::Write, How::Read, How::Probe}) {
          SCOPED_TRACE(std::string(kind.name) + " at " + file + place.suffix + ", opened " +
                       (how == How::Write ? "for writing" : how == How::Read ? "for reading" : "by the probe"));
          test::TestEnv env;
          const QString folder = env.dataDir() + "/P";
          ASSERT_TRUE(QDir().mkpath(folder));
          const QString path = folder + "/" + file;
          const QString at = path + place.suffix;
          Database::create(path)->exec(QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES(1); PRAGMA journal_mode=%1")
                                           .arg(place.wal ? "WAL" : "DELETE"));
          const QString outside = writeFile(env.root() + "/outside", "not the program's journal");
          const QByteArray before = swapped::bytesOf(path);
          const QByteArray encoded = QFile::encodeName(at);
          switch (kind.kind) {
            case Kind::Pipe: ASSERT_EQ(::mkfifo(encoded.constData(), 0644), 0); break;
            case Kind::PipeWhileOpening:
              beside::gSuffix = place.suffix;
              setDuringOpenForTests(&beside::pipeWhileOpening);
              break;
            case Kind::Folder: ASSERT_TRUE(QDir().mkdir(at)); break;
            case Kind::LinkOutside: ASSERT_TRUE(QFile::link(outside, at)); break;
            case Kind::Device:
              if (::mknod(encoded.constData(), S_IFCHR | 0644, makedev(1, 3)) != 0) {
                ASSERT_EQ(errno, EPERM);
                continue;  // only root makes a device
              }
              break;
            case Kind::RegularFile: writeFile(at, ""); break;
            case Kind::Planted: planted::plant(kind.planted, at, outside, env.root()); break;
          }
          // (Read only where no pipe stands, whose opening would wait for a writer.)
          const QByteArray besideBefore = kind.kind == Kind::Planted ? swapped::bytesOf(at) : QByteArray();
          const std::optional<QString> refusal = endedWithin([path, how] { return openingRefusal(path, how); }, 5000);
          setDuringOpenForTests(nullptr);
          if (!refusal) {
            // A writer ends the wait on the pipe, so that the test can end.
            ::chmod(encoded.constData(), 0600);
            const int writer = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            ADD_FAILURE() << "the opening waited on what stands beside the file";
            continue;
          }
          if (!*kind.says) {
            EXPECT_TRUE(refusal->isEmpty()) << refusal->toStdString();
            continue;
          }
          EXPECT_TRUE(refusal->contains(at)) << refusal->toStdString();
          EXPECT_TRUE(refusal->contains(QString::fromUtf8(kind.says))) << refusal->toStdString();
          if (kind.kind == Kind::Planted) {
            planted::expectRemedy(kind.planted, *refusal, at);
            EXPECT_EQ(swapped::bytesOf(at), besideBefore);
          }
          EXPECT_EQ(swapped::bytesOf(path), before);
          EXPECT_EQ(swapped::bytesOf(outside), "not the program's journal");
          struct stat after {};
          EXPECT_TRUE(::lstat(encoded.constData(), &after) == 0 && (after.st_mode & S_IFMT) == kind.type)
              << "what stood beside the file was changed";
          // The program goes on: once it is gone, the file opens.
          ::remove(encoded.constData());
          EXPECT_EQ(openingRefusal(path, how), QString());
        }
      }
    }
  }
}

// What is put beside a file a connection has open, where SQLite opens the file's journal by name at
// the start of each transaction, fails the connection's next use instead of holding it for good (a
// named pipe) or failing as a failing disk (a folder); once it is gone the connection goes on.
TEST(Database, WhatIsPutBesideAnOpenFileFailsItsNextUseWithoutWaiting) {
  for (const Database::Mode mode : {Database::Mode::ReadWrite, Database::Mode::ReadOnly}) {
    for (const bool pipe : {true, false}) {
      SCOPED_TRACE(std::string(pipe ? "a named pipe" : "a folder") +
                   (mode == Database::Mode::ReadWrite ? ", for writing" : ", for reading"));
      test::TestEnv env;
      const QString path = env.dataDir() + "/filnum.mdb";
      Database::create(path)->exec("CREATE TABLE t(a); INSERT INTO t VALUES(1)");
      const std::shared_ptr<Database> db = Database::open(path, mode);
      ASSERT_TRUE(db);
      const QByteArray before = swapped::bytesOf(path);
      const QByteArray journal = QFile::encodeName(path + "-journal");
      ASSERT_EQ(pipe ? ::mkfifo(journal.constData(), 0644) : ::mkdir(journal.constData(), 0755), 0);
      const std::optional<QString> failure = endedWithin(
          [db] {
            try {
              return QString::number(rowsOf(*db));
            } catch (const DbError& e) {
              return e.message();
            }
          },
          5000);
      if (!failure) {
        // A writer ends the wait on the pipe, so that the test can end.
        const int writer = ::open(journal.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "the read waited on the pipe";
        continue;
      }
      EXPECT_TRUE(failure->contains(path + "-journal")) << failure->toStdString();
      EXPECT_FALSE(failure->contains(QStringLiteral("读写磁盘出错"))) << failure->toStdString();
      EXPECT_EQ(swapped::bytesOf(path), before);
      ASSERT_EQ(pipe ? ::unlink(journal.constData()) : ::rmdir(journal.constData()), 0);
      EXPECT_EQ(rowsOf(*db), 1);
    }
  }
}

// What is put beside a file a connection has open is judged, when SQLite opens it there, as the
// opening judges it: a link, a file of two names (whose other file would take the journal's or the
// log's bytes) and a journal or log the player cannot read and write fail the connection's next use,
// naming that file and what mends it; the player's file elsewhere is untouched, and once it is gone
// the connection goes on. SQLite opens the journal for a write, and takes up a log it finds beside
// the file at a read (a link that leads nowhere it does not find there, and leaves alone).
TEST(Database, WhatIsPutBesideAnOpenFileIsJudgedAsItsOpeningJudgesIt) {
  test::AccessAsOwner asOwner;
  for (const planted::Row& row : planted::kRows) {
    for (const bool journal : {true, false}) {
      for (const char* file : {"P.mdb", "filnum.mdb"}) {
        SCOPED_TRACE(std::string(row.name) + " at " + file + (journal ? "-journal, then a write" : "-wal, then a read"));
        test::TestEnv env;
        const QString folder = env.dataDir() + "/P";
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/" + file;
        const QString at = path + (journal ? "-journal" : "-wal");
        Database::create(path)->exec("CREATE TABLE t(a); INSERT INTO t VALUES(1)");
        const std::shared_ptr<Database> db = Database::open(path);
        ASSERT_TRUE(db);
        ASSERT_EQ(rowsOf(*db), 1);
        const QString outside = writeFile(env.root() + "/outside", "the player's own file, no journal");
        planted::plant(row.kind, at, outside, env.root());
        const std::optional<QString> used = endedWithin(
            [db, journal] {
              try {
                if (journal) db->exec("INSERT INTO t VALUES(2)");
                return QString::number(rowsOf(*db));
              } catch (const DbError& e) {
                return e.message();
              }
            },
            5000);
        ASSERT_TRUE(used) << "the use waited on what stands beside the file";
        const bool found = journal || (row.kind != planted::Kind::DeadLink && row.kind != planted::Kind::LinkIntoMissingFolder);
        if (found) {
          EXPECT_TRUE(used->contains(path)) << used->toStdString();
          EXPECT_TRUE(used->contains(at)) << used->toStdString();
          EXPECT_TRUE(used->contains(QString::fromUtf8(row.says))) << used->toStdString();
          planted::expectRemedy(row.kind, *used, at);
        } else {
          EXPECT_EQ(*used, "1");
        }
        EXPECT_EQ(swapped::bytesOf(outside), "the player's own file, no journal");
        EXPECT_FALSE(QFileInfo::exists(env.root() + "/gone.mdb"));
        EXPECT_FALSE(QFileInfo::exists(env.root() + "/no-folder"));
        // Still there: SQLite took nothing of it, not even its name.
        EXPECT_EQ(::remove(QFile::encodeName(at).constData()), 0);
        db->exec("INSERT INTO t VALUES(3)");
        EXPECT_EQ(rowsOf(*db), 2);
      }
    }
  }
}

// A database read through a link at its name is judged by what stands beside the file read, and
// the refusal names what stands there, not a file beside the link of the same name: at the opening
// and on the connection in use.
TEST(Database, WhatStandsBesideAFileReadThroughALinkIsNamedWhereItStands) {
  test::TestEnv env;
  const QString linkFolder = env.dataDir() + "/P", fileFolder = env.dataDir() + "/Q";
  ASSERT_TRUE(QDir().mkpath(linkFolder) && QDir().mkpath(fileFolder));
  const QString link = linkFolder + "/x.mdb", file = fileFolder + "/x.mdb";
  Database::create(file)->exec("CREATE TABLE t(a); INSERT INTO t VALUES(1)");
  ASSERT_TRUE(QFile::link(file, link));
  const QString outside = writeFile(env.root() + "/outside", "the player's own file, no journal");
  ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(file + "-journal").constData()), 0);
  for (const How how : {How::Read, How::Probe}) {
    const QString refusal = openingRefusal(link, how);
    EXPECT_TRUE(refusal.contains(link)) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(file + "-journal")) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(link + "-journal")) << refusal.toStdString();
  }
  ASSERT_TRUE(QFile::remove(file + "-journal"));
  const auto db = Database::open(link, Database::Mode::ReadOnly);
  ASSERT_TRUE(db);
  ASSERT_EQ(rowsOf(*db), 1);
  ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(file + "-wal").constData()), 0);
  try {
    rowsOf(*db);
    ADD_FAILURE() << "the log of another name was taken up";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains(file + "-wal")) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains(link + "-wal")) << e.message().toStdString();
  }
  EXPECT_EQ(swapped::bytesOf(outside), "the player's own file, no journal");
}

// A folder is held by where it was found to be when judged: it, or a folder above it, swapped for a
// link to a folder outside between that judgement and its opening, it is not opened, for a text
// written beside the databases or for a database written, made or read, in the data folder or
// outside it, and nothing is read or written where the link leads.
namespace held {
bool gAbove = false;  // the folder above the held one is swapped
QString gTarget;      // what the link leads to
void folderAside(const QString& folder) {
  setFolderJudgedForTests(nullptr);
  const QString swappedFolder = gAbove ? QFileInfo(folder).absolutePath() : folder;
  ASSERT_TRUE(QFile::rename(swappedFolder, swappedFolder + ".moved"));
  ASSERT_TRUE(QFile::link(gTarget, swappedFolder));
}
}  // namespace held

TEST(Database, AFolderSwappedForALinkBetweenItsJudgingAndItsOpeningIsNotOpened) {
  const struct {
    const char* name;
    const char* file;
    QString (*reach)(const QString& path);  // the refusal, empty when the file was reached
  } cases[] = {
      {"a text replaced", "text.TXT",
       [](const QString& path) {
         QString error;
         return replaceFileContents(path, "written", &error) ? QString() : error;
       }},
      {"a database opened for writing", "filnum.mdb", [](const QString& path) { return openingRefusal(path, How::Write); }},
      {"a database made", "new.mdb",
       [](const QString& path) {
         try {
           Database::create(path)->exec("CREATE TABLE t(a); INSERT INTO t VALUES(2)");
           return QString();
         } catch (const DbError& e) {
           return e.message();
         }
       }},
      {"a database read", "filnum.mdb", [](const QString& path) { return openingRefusal(path, How::Read); }},
      {"a database probed", "filnum.mdb", [](const QString& path) { return openingRefusal(path, How::Probe); }},
  };
  for (const bool inData : {true, false}) {
    for (const bool above : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (above ? ", the folder above swapped" : ", the folder swapped") +
                     (inData ? ", in the data folder" : ", outside the data folder"));
        test::TestEnv env;
        held::gAbove = above;
        held::gTarget = env.root() + "/outside";
        swapped::outside = above ? held::gTarget + "/P" : held::gTarget;
        ASSERT_TRUE(QDir().mkpath(swapped::outside));
        for (const char* name : {"text.TXT", "filnum.mdb", "new.mdb"})
          Database::create(swapped::outside + "/" + name)->exec("CREATE TABLE t(a); INSERT INTO t VALUES(1)");
        const QByteArray before = swapped::bytesOf(swapped::outside + "/filnum.mdb");
        const QString folder = (inData ? env.dataDir() : env.root() + "/elsewhere") + (above ? "/Q/P" : "/P");
        ASSERT_TRUE(QDir().mkpath(folder));
        Database::create(folder + "/filnum.mdb")->exec("CREATE TABLE t(a)");
        const QString path = folder + "/" + c.file;
        setFolderJudgedForTests(&held::folderAside);
        const QString refusal = c.reach(path);
        setFolderJudgedForTests(nullptr);
        EXPECT_TRUE(QFileInfo(above ? QFileInfo(folder).absolutePath() : folder).isSymLink()) << "the folder was not swapped";
        EXPECT_TRUE(refusal.contains(path)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("被换成了别的"))) << refusal.toStdString();
        for (const char* name : {"text.TXT", "filnum.mdb", "new.mdb"})
          EXPECT_EQ(swapped::bytesOf(swapped::outside + "/" + name), before) << name;
        EXPECT_EQ(QDir(swapped::outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  (QStringList{"filnum.mdb", "new.mdb", "text.TXT"}));
      }
    }
  }
}

// Connections opened and closed while another connection of the program is inside a write
// transaction leave no descriptor behind once it ends: each open descriptor of a file left until
// the profile is closed would bring the program to the system's limit, where every opening fails.
TEST(Database, ConnectionsOpenedInsideAWriteTransactionLeaveNoDescriptorOnceItEnds) {
  test::TestEnv env;
  const QString path = env.dataDir() + "/held.mdb";
  Database::create(path)->exec("CREATE TABLE t(a)");
  auto db = Database::open(path);
  ASSERT_TRUE(db);
  const qsizetype descriptors = openDescriptors();
  {
    Transaction t(*db);
    db->exec("INSERT INTO t VALUES(1)");
    for (int i = 0; i < 300; ++i) {
      auto other = Database::open(path);
      ASSERT_TRUE(other);
      other->exec("SELECT count(*) FROM t");
    }
    t.commit();
  }
  EXPECT_EQ(openDescriptors(), descriptors);
}

// A trigger another program put in a file does not run on the program's writes, on a connection
// that opened the file or one that made it.
TEST(Database, TriggersInAFileDoNotRun) {
  test::TestEnv env;
  const QString path = env.root() + "/t.mdb";
  auto made = Database::create(path);
  made->exec("CREATE TABLE t(a); CREATE TABLE log(a); INSERT INTO t VALUES (1), (2);"
             "CREATE TRIGGER grow AFTER DELETE ON t BEGIN INSERT INTO log VALUES (old.a); END");
  made->exec("DELETE FROM t WHERE a = 1");
  auto opened = Database::open(path);
  ASSERT_TRUE(opened);
  opened->exec("DELETE FROM t");
  auto q = opened->prepare("SELECT count(*) FROM log");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 0);
}

// The check's own words, and SQLite's words on a failed statement, are English and name tables and
// columns of the file, which come from outside (here 5000 and 8 M characters long): the player
// reads the cause in the program's words, on one line, at once.
TEST(Database, TheCheckAndAFailedStatementAreToldInTheProgramsWords) {
  test::TestEnv env;
  const QString path = env.root() + "/named.mdb";
  const std::string column = "c" + std::string(5000, 'x') + "\nline";
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
  const std::string made = "CREATE TABLE zuhe(a INTEGER, \"" + column + "\" INTEGER);"
                           "INSERT INTO zuhe VALUES (1, NULL);"
                           "PRAGMA writable_schema = ON;"
                           "UPDATE sqlite_master SET sql = 'CREATE TABLE zuhe(a INTEGER, \"" + column +
                           "\" INTEGER NOT NULL)' WHERE name = 'zuhe';";
  ASSERT_EQ(sqlite3_exec(raw, made.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);

  auto db = Database::open(path);
  ASSERT_TRUE(db);
  QString problem;
  EXPECT_FALSE(db->quickCheck(&problem));
  EXPECT_TRUE(problem.contains(QStringLiteral("已损坏"))) << problem.left(200).toStdString();
  EXPECT_TRUE(test::inOwnWords(problem, {path})) << problem.left(200).toStdString();
  EXPECT_FALSE(problem.contains(QChar('\n')));
  EXPECT_LT(problem.size(), 200 + path.size());

  // A write that meets the file's constraint, and a schema that SQLite cannot read, whose name is
  // 8 MB long.
  const std::string huge = "n" + std::string(8 * 1024 * 1024, 'y') + "\nline";
  const QString broken = env.root() + "/broken.mdb";
  ASSERT_EQ(sqlite3_open(broken.toUtf8().constData(), &raw), SQLITE_OK);
  const std::string breaking = "CREATE TABLE t(a INTEGER); PRAGMA writable_schema = ON;"
                               "UPDATE sqlite_master SET name = '" + huge + "', tbl_name = '" + huge +
                               "', sql = 'CREATE TABLE \"" + huge + "\" (a' WHERE name = 't';";
  ASSERT_EQ(sqlite3_exec(raw, breaking.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
  const struct Case {
    const char* what;
    std::function<QString()> message;
    const char* named;
  } cases[] = {
      {"a constraint the file names",
       [&] {
         try {
           db->exec("INSERT INTO zuhe VALUES (2, NULL)");
         } catch (const std::exception& e) {
           return dbError(e, path).message();
         }
         return QString();
       },
       "不符合数据库表的约束"},
      {"a schema that cannot be read",
       [&] {
         DbOpenResult opened;
         return Database::open(broken, Database::Mode::ReadOnly, &opened) ? QString() : opened.message;
       },
       "已损坏"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QElapsedTimer clock;
    clock.start();
    const QString message = c.message();
    EXPECT_LT(clock.elapsed(), test::boundMs(2000));
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.named))) << message.left(300).toStdString();
    EXPECT_TRUE(test::inOwnWords(message, {path, broken})) << message.left(300).toStdString();
    EXPECT_FALSE(message.contains(QChar('\n')));
    EXPECT_LT(message.size(), 200 + broken.size());
  }
}

TEST(Database, TransactionRollsBackUnlessCommitted) {
  test::TestEnv env;
  auto db = Database::create(env.root() + "/t.db");
  db->exec("CREATE TABLE t (v INTEGER)");
  {
    Transaction tx(*db);
    db->exec("INSERT INTO t VALUES (1)");
  }
  {
    Transaction tx(*db);
    db->exec("INSERT INTO t VALUES (2)");
    tx.commit();
  }
  auto q = db->prepare("SELECT group_concat(v) FROM t");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getString(), "2");
}

// A transaction opened inside another (a table loaded inside a command's write) is a savepoint:
// its rollback undoes only its own changes, its commit leaves them to the outer transaction, and
// the outer rollback undoes everything.
// A long-lived connection reads the file now at its path once another was moved over it, in the
// mode it was opened in; not while a statement or transaction of the old file is under way; and a
// file gone from the path fails the next use instead of reading the one that was deleted.
TEST(Database, AConnectionGoesOnWithTheFileMovedInItsPlace) {
  test::TestEnv env;
  const QString path = env.root() + "/f.mdb", beside = env.root() + "/g.mdb";
  auto makeFile = [](const QString& at, int value) {
    auto db = Database::create(at);
    db->exec(QStringLiteral("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (%1)").arg(value));
  };
  auto value = [](Database& db) {
    Statement q = db.prepare("SELECT v FROM t");
    return q.executeStep() ? q.getColumn(0).getInt() : -1;
  };
  auto moveOver = [&](int v) {
    makeFile(beside, v);
    ASSERT_EQ(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()), 0);
  };
  makeFile(path, 1);
  auto db = Database::open(path, Database::Mode::ReadOnly);
  ASSERT_TRUE(db);
  EXPECT_EQ(value(*db), 1);
  EXPECT_FALSE(db->replaced());

  moveOver(2);
  EXPECT_TRUE(db->replaced());
  {
    Statement open = db->prepare("SELECT v FROM t");  // reopens: nothing was under way
    ASSERT_TRUE(open.executeStep());
    EXPECT_EQ(open.getColumn(0).getInt(), 2);
    moveOver(3);
    EXPECT_FALSE(db->reopenIfReplaced());  // a statement of the file it reads is alive
  }
  EXPECT_EQ(value(*db), 3);
  EXPECT_FALSE(db->replaced());
  try {
    db->exec("INSERT INTO t VALUES (4)");
    ADD_FAILURE() << "a connection opened read-only wrote after reopening";
  } catch (const DbError& e) {
    EXPECT_EQ(e.cause, DbCause::ReadOnly) << e.what();
  }

  ASSERT_TRUE(QFile::remove(path));
  try {
    (void)value(*db);
    ADD_FAILURE() << "the deleted file was read";
  } catch (const DbError& e) {
    EXPECT_EQ(e.cause, DbCause::CannotOpen) << e.what();
  }
  makeFile(path, 5);
  EXPECT_EQ(value(*db), 5);
}

// A connection without a worker writes a file moved into its place there, also when the write is
// the first use since (it was refused as a read-only file). One that cannot open it anew (a
// statement of the old file under way) names the file as replaced, not as read-only.
TEST(Database, AWriteLandsInTheFileMovedInItsPlace) {
  test::TestEnv env;
  const QString path = env.root() + "/f.mdb", beside = env.root() + "/g.mdb";
  auto moveOver = [&](int v) {
    Database::create(beside)->exec(QStringLiteral("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (%1)").arg(v));
    ASSERT_EQ(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()), 0);
  };
  auto values = [&] {
    auto db = Database::open(path, Database::Mode::ReadOnly);
    Statement q = db->prepare("SELECT group_concat(v) FROM t");
    return q.executeStep() ? q.getColumn(0).getString() : std::string();
  };
  moveOver(1);
  auto db = Database::open(path);
  ASSERT_TRUE(db);
  moveOver(2);
  {
    Transaction tx(*db);
    db->exec("INSERT INTO t VALUES (3)");
    tx.commit();
  }
  EXPECT_EQ(values(), "2,3");

  Statement reading = db->prepare("SELECT v FROM t");
  ASSERT_TRUE(reading.executeStep());
  moveOver(4);
  try {
    Transaction tx(*db);
    db->exec("INSERT INTO t VALUES (5)");
    tx.commit();
    ADD_FAILURE() << "the file moved away was written";
  } catch (const DbError& e) {
    EXPECT_EQ(e.cause, DbCause::Replaced) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("换成了另一个文件"))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
  }
  EXPECT_EQ(values(), "4");
}

// A file put in the place of one whose opening checked its tables is checked the same way when the
// connection opens it anew: one without those tables (even one without any table, which nothing
// fills now) is damaged, so that its rebuild is offered; the connection stays on the old file.
TEST(Database, AFilePutInThePlaceIsCheckedAsTheOpeningChecked) {
  test::TestEnv env;
  const QString path = env.root() + "/checked.mdb", beside = env.root() + "/new.mdb";
  struct Case {
    const char* name;
    const char* sql;
    bool taken;
  } cases[] = {{"the tables", "CREATE TABLE kept (a); CREATE TABLE other (b)", true},
               {"other tables only", "CREATE TABLE other (b)", false},
               {"no table at all", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path);
    Database::create(path)->exec("CREATE TABLE kept (a); INSERT INTO kept VALUES (1)");
    setOpeningCheck(path, {{"kept"}, true});
    auto db = Database::open(path);
    ASSERT_TRUE(db);
    {
      auto made = Database::create(beside);
      if (*c.sql) made->exec(c.sql);
      else made->exec("PRAGMA user_version = 7");  // a database file, without a table
    }
    ASSERT_EQ(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()), 0);
    try {
      EXPECT_TRUE(db->reopenIfReplaced());
      EXPECT_TRUE(c.taken);
    } catch (const DbError& e) {
      EXPECT_FALSE(c.taken);
      EXPECT_TRUE(e.damaged());
      EXPECT_TRUE(e.message().contains(QStringLiteral("缺少表 kept"))) << e.message().toStdString();
      EXPECT_TRUE(db->replaced());  // still on the old file: the next use tries again
    }
  }
}

// A connection that only its own thread uses (a store worker's) goes without SQLite's lock of
// every call, and stays so when it is opened anew on a file put in the place; every other
// connection keeps the lock, since any thread may reach it.
TEST(Database, OnlyAConnectionOfOneThreadGoesWithoutSQLitesLock) {
  if (sqlite3_threadsafe() == 0) GTEST_SKIP() << "SQLite built without any locks";
  test::TestEnv env;
  const QString path = env.root() + "/locks.mdb";
  Database::create(path)->exec("CREATE TABLE t (v INTEGER)");
  const struct Case {
    const char* what;
    Database::Mode mode;
    Database::Threads threads;
    bool locked;
  } cases[] = {{"shared, for writing", Database::Mode::ReadWrite, Database::Threads::Shared, true},
               {"shared, for reading", Database::Mode::ReadOnly, Database::Threads::Shared, true},
               {"of one thread, for writing", Database::Mode::ReadWrite, Database::Threads::OneThread, false},
               {"of one thread, for reading", Database::Mode::ReadOnly, Database::Threads::OneThread, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto db = Database::open(path, c.mode, nullptr, c.threads);
    ASSERT_TRUE(db);
    EXPECT_EQ(sqlite3_db_mutex(db->raw().getHandle()) != nullptr, c.locked);
    // Another file moved into the place: the connection opened anew is of the same kind.
    ASSERT_TRUE(QFile::copy(path, path + ".new"));
    ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
    sqlite3* before = db->raw().getHandle();
    ASSERT_TRUE(db->reopenIfReplaced());
    EXPECT_NE(db->raw().getHandle(), before);
    EXPECT_EQ(sqlite3_db_mutex(db->raw().getHandle()) != nullptr, c.locked);
  }
  EXPECT_NE(sqlite3_db_mutex(Database::open(path)->raw().getHandle()), nullptr) << "the default";
  EXPECT_NE(sqlite3_db_mutex(Database::create(env.root() + "/made.mdb")->raw().getHandle()), nullptr);
}

TEST(Database, TransactionsNest) {
  test::TestEnv env;
  auto db = Database::create(env.root() + "/n.db");
  db->exec("CREATE TABLE t (v INTEGER)");
  auto values = [&db] {
    auto q = db->prepare("SELECT coalesce(group_concat(v), '') FROM (SELECT v FROM t ORDER BY v)");
    return q.executeStep() ? q.getColumn(0).getString() : std::string("?");
  };
  {
    Transaction outer(*db);
    db->exec("INSERT INTO t VALUES (1)");
    {
      Transaction inner(*db);
      db->exec("INSERT INTO t VALUES (2)");
    }  // rolled back alone
    {
      Transaction inner(*db);
      db->exec("INSERT INTO t VALUES (3)");
      {
        Transaction innermost(*db);
        db->exec("INSERT INTO t VALUES (4)");
        innermost.commit();
      }
      inner.commit();
    }
    EXPECT_EQ(values(), "1,3,4");
    outer.commit();
  }
  EXPECT_EQ(values(), "1,3,4");
  {
    Transaction outer(*db);
    db->exec("INSERT INTO t VALUES (5)");
    {
      Transaction inner(*db);
      db->exec("INSERT INTO t VALUES (6)");
      inner.commit();
    }
  }  // the outer rollback takes the committed inner level with it
  EXPECT_EQ(values(), "1,3,4");
  // The connection is back in autocommit: a new transaction is an outermost one again.
  {
    Transaction tx(*db);
    db->exec("INSERT INTO t VALUES (7)");
    tx.commit();
  }
  EXPECT_EQ(values(), "1,3,4,7");
}

namespace {
// Runs `work` while the file at `path` is read-only for everyone, the superuser included.
void whileImmutable(const QString& path, const std::function<void()>& work) {
  test::setImmutable(path, true);
  struct Restore {
    QString path;
    ~Restore() { test::setImmutable(path, false); }
  } restore{path};
  work();
}
}  // namespace

// Every database failure reads the same way: the cause in Chinese and the file's path. SQLite's
// text of a failure is English: a refused typed draw ended in "（attempt to write a readonly
// database）", a full disk in "（database or disk is full）" after the Chinese cause. Each code
// SQLite fails with is told in the program's words, SQLite's own text left to the log, and a code
// it has no words for by its number; so are the store's own refusals that stand for them.
TEST(DbError, NamesTheCauseAndTheFileInTheProgramsWords) {
  test::TestEnv env;
  const QString path = env.root() + "/e.db";
  {
    auto db = Database::create(path);
    db->exec("CREATE TABLE t (v INTEGER PRIMARY KEY)");
    db->exec("INSERT INTO t VALUES (1)");
  }
  auto db = Database::open(path);
  auto readOnly = Database::open(path, Database::Mode::ReadOnly);
  ASSERT_NE(db, nullptr);
  ASSERT_NE(readOnly, nullptr);
  struct Case {
    const char* what;
    std::function<void()> fails;
    DbCause cause;
    QString causeText;
    QString file = QString();  // the file named; empty: the database's
  };
  sqlite3* handle = readOnly->raw().getHandle();
  const auto code = [handle](int c) { return [handle, c] { throwSqliteFailure(handle, c); }; };
  const QString missingFolder = env.root() + "/none/n.db";
  std::vector<Case> cases = {
      {"a write to a read-only file", [&] { readOnly->exec("INSERT INTO t VALUES (2)"); }, DbCause::ReadOnly, "只读"},
      {"a missing table", [&] { readOnly->exec("SELECT * FROM nothing"); }, DbCause::Other, "表或列"},
      {"a key the table holds", [&] { db->exec("INSERT INTO t VALUES (1)"); }, DbCause::Other, "约束"},
      {"a new file without its folder", [&] { Database::create(missingFolder); }, DbCause::CannotOpen,
       "无法打开数据库文件", missingFolder},
      // Without a limit on a file's size, a full disk is a full disk.
      {"a full disk", code(SQLITE_FULL), DbCause::DiskFull, "磁盘已满"},
      {"a file that is not a database", code(SQLITE_NOTADB), DbCause::Damaged, "数据库文件已损坏"},
      {"a damaged page", code(SQLITE_CORRUPT), DbCause::Damaged, "数据库文件已损坏"},
      {"a failed write to a file that can be written", code(SQLITE_IOERR_WRITE), DbCause::DiskIo, "读写磁盘出错"},
      {"a read-only file", code(SQLITE_READONLY), DbCause::ReadOnly, "只读"},
      {"a journal a read-only file cannot roll back", code(SQLITE_READONLY_ROLLBACK), DbCause::ReadOnly, "无法把它恢复"},
      {"a file moved away", code(SQLITE_READONLY_DBMOVED), DbCause::Replaced, "被移走"},
      {"a file that cannot be opened", code(SQLITE_CANTOPEN), DbCause::CannotOpen, "无法打开数据库文件"},
      {"a file in use", code(SQLITE_BUSY), DbCause::Busy, "正被其他程序使用"},
      {"a table in use", code(SQLITE_LOCKED), DbCause::Busy, "正被其他程序使用"},
      {"no permission", code(SQLITE_PERM), DbCause::NoPermission, "没有访问权限"},
      {"too large a value", code(SQLITE_TOOBIG), DbCause::Other, "太大"},
      {"a constraint", code(SQLITE_CONSTRAINT_UNIQUE), DbCause::Other, "约束"},
      {"a code without words", code(SQLITE_MISUSE), DbCause::Other, "数据库错误代码 21"},
  };
  // A write that fails on a file nobody may write is told as read-only, not as a failing disk; one
  // refused before it starts (a typed draw's) is told so too.
  if (test::setImmutable(path, true) && test::setImmutable(path, false)) {
    cases.push_back({"a failed write to a file that cannot be written",
                     [&] { whileImmutable(path, [&] { throwSqliteFailure(handle, SQLITE_IOERR_WRITE); }); },
                     DbCause::ReadOnly, "只读"});
    cases.push_back({"a write refused on a file made read-only", [&] { whileImmutable(path, [&] { Transaction tx(*db); }); },
                     DbCause::ReadOnly, "只读"});
  } else {
    std::fprintf(stderr, "this file system cannot make a file read-only for the superuser: two cases left out\n");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = QDir::toNativeSeparators(c.file.isEmpty() ? path : c.file);
    try {
      c.fails();
      ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
      const DbError error = dbError(e, path);
      EXPECT_EQ(error.cause, c.cause);
      EXPECT_EQ(isDamageError(e), c.cause == DbCause::Damaged);
      const QString message = error.message();
      EXPECT_TRUE(message.contains(file)) << message.toStdString();
      for (const QString& told : {message, error.causeText()}) {
        EXPECT_TRUE(told.contains(c.causeText)) << told.toStdString();
        EXPECT_TRUE(test::inOwnWords(told, {file})) << told.toStdString();
      }
      // The log keeps SQLite's own text.
      EXPECT_FALSE(error.sqliteText.isEmpty());
      EXPECT_EQ(dbErrorMessage(e, *readOnly), message);
    }
  }
}

// A failure on a file, at its opening or later, names the file as the program named it (here
// through a folder that is a link, in a name of its own characters), never as SQLite reaches it.
TEST(DbError, AFailureNamesTheFileAsTheProgramNamedIt) {
  test::TestEnv env;
  const QString folder = env.dataDir() + QStringLiteral("/方案 #1?%");
  ASSERT_TRUE(QDir().mkpath(env.dataDir() + "/real"));
  ASSERT_TRUE(QFile::link(env.dataDir() + "/real", folder));
  const QString path = folder + QStringLiteral("/号码.mdb");
  Database::create(path)->exec("CREATE TABLE t(a)");
  const QString damaged = writeFile(folder + "/damaged.mdb", QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x7f'));
  std::vector<std::pair<QString, QString>> messages{{refusedMessage(damaged), damaged}};
  for (const Database::Mode mode : {Database::Mode::ReadWrite, Database::Mode::ReadOnly}) {
    auto db = Database::open(path, mode);
    ASSERT_TRUE(db);
    try {
      throwSqliteFailure(db->raw().getHandle(), SQLITE_CORRUPT);
    } catch (const DbError& e) {
      EXPECT_EQ(e.path, path);
      messages.emplace_back(e.message(), path);
    }
  }
  for (const auto& [message, file] : messages) {
    EXPECT_TRUE(message.contains(file)) << message.toStdString();
    EXPECT_FALSE(message.contains("/proc/") || message.contains("/real/")) << message.toStdString();
  }
}

// Every failure of SQLite leaves the store as a DbError with its cause and the file, whichever way
// the command reached the file, so that commands catch database failures by their type.
TEST(DbError, EverySqliteFailureLeavesTheStoreAsADbError) {
  test::TestEnv env;
  const QString path = env.root() + "/e.db";
  {
    auto db = Database::create(path);
    db->exec("CREATE TABLE t (v INTEGER)");
  }
  auto readOnly = Database::open(path, Database::Mode::ReadOnly);
  ASSERT_NE(readOnly, nullptr);
  const struct Case {
    const char* what;
    std::function<void()> fails;
    DbCause cause;
    QString inPath;
  } cases[] = {
      {"a statement that does not compile", [&] { (void)readOnly->prepare("SELECT FROM WHERE"); }, DbCause::Other, path},
      {"a step that writes to a read-only file",
       [&] {
         Statement st = readOnly->prepare("INSERT INTO t VALUES (?)");
         st.bind(1, 7);
         st.executeStep();
       },
       DbCause::ReadOnly, path},
      {"a statement run to its end", [&] { readOnly->prepare("DELETE FROM t").exec(); }, DbCause::ReadOnly, path},
      {"a value bound beyond the statement's parameters", [&] { readOnly->prepare("SELECT ?").bind(3, 1); },
       DbCause::Other, path},
      {"a row inserted", [&] { insertRow(*readOnly, "t", {"v"}, {SqlValue(qint64(1))}); }, DbCause::ReadOnly, path},
      {"rows inserted in bulk",
       [&] {
         BulkInserter bulk(*readOnly, "t", {"v"});
         bulk.add({1});
         bulk.finish();
       },
       DbCause::ReadOnly, path},
      {"rows inserted in bulk filling a statement",
       [&] {
         BulkInserter bulk(*readOnly, "t", {"v"}, 2);
         bulk.add({1});
         bulk.add({2});
       },
       DbCause::ReadOnly, path},
      {"a row with a text inserted in bulk",
       [&] {
         BulkInserter bulk(*readOnly, "t", {"v"});
         const SqlValue row[] = {QStringLiteral("七")};
         bulk.add(row);
         bulk.finish();
       },
       DbCause::ReadOnly, path},
      {"rows inserted in bulk into a column that is not there",
       [&] {
         BulkInserter bulk(*readOnly, "t", {"none"});
         bulk.add({1});
         bulk.finish();
       },
       DbCause::Other, path},
      {"a transaction's write",
       [&] {
         Transaction tx(*readOnly);
         readOnly->exec("INSERT INTO t VALUES (1)");
         tx.commit();
       },
       DbCause::ReadOnly, path},
      {"a statement run through SQLite's own calls",
       [&] { throwSqliteFailure(readOnly->raw().getHandle(), SQLITE_READONLY); }, DbCause::ReadOnly, path},
      {"a file created in a folder that is not there", [&] { Database::create(env.root() + "/none/x.db"); },
       DbCause::CannotOpen, env.root() + "/none/x.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.fails();
      ADD_FAILURE() << "no failure";
    } catch (const DbError& e) {
      EXPECT_EQ(e.cause, c.cause) << e.message().toStdString();
      EXPECT_EQ(e.path, c.inPath);
      EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(c.inPath))) << e.message().toStdString();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a DbError: " << e.what();
    }
  }
}

// A fault of the program (an index out of range, a logic error) is no database failure: it is told
// as an internal error, never as "数据库操作失败". What the store throws is a DbError, a
// std::runtime_error, that keeps its cause.
TEST(DbError, AFaultOfTheProgramIsNotCalledADatabaseFailure) {
  const struct Case {
    const char* what;
    std::function<void()> fails;
    DbCause cause;
    const char* said;
  } cases[] = {
      {"an index out of range", [] { (void)std::vector<int>{1, 2}.at(5); }, DbCause::Internal, "程序内部错误"},
      {"a logic error", [] { throw std::logic_error("rows of another width"); }, DbCause::Internal, "程序内部错误"},
      {"memory running out", [] { throw std::bad_alloc(); }, DbCause::OutOfMemory, "内存不足"},
      // SQLite's own allocation failing is the same shortage, not a failed database operation.
      {"SQLite's memory running out", [] { throw SQLite::Exception("out of memory", SQLITE_NOMEM); },
       DbCause::OutOfMemory, "内存不足"},
      // A store worker's thread that cannot start (under a low limit on memory).
      {"a thread that cannot start",
       [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
       DbCause::OutOfMemory, "内存不足"},
      {"a table changed underneath",
       [] { throw DbError(DbCause::Changed, "/f/filnum.mdb", changedUnderneathMessage("zuhe")); }, DbCause::Changed,
       "不能写入"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.fails();
      ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
      const DbError error = dbError(e, "/f/filnum.mdb");
      EXPECT_EQ(error.cause, c.cause);
      EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.said))) << error.message().toStdString();
      EXPECT_FALSE(isDamageError(e));
      if (c.cause == DbCause::Changed) {
        // What the store throws is a DbError, a std::runtime_error, that keeps its cause.
        EXPECT_NE(dynamic_cast<const DbError*>(&e), nullptr);
        EXPECT_TRUE(error.retryCannotHelp());
      } else {
        EXPECT_FALSE(error.message().contains(QStringLiteral("数据库操作失败"))) << error.message().toStdString();
        EXPECT_FALSE(error.message().contains(QStringLiteral("程序内部错误")) && c.cause != DbCause::Internal)
            << error.message().toStdString();
      }
    }
  }
}

// A write stopped by the system's limit on a file's size names that limit, not a disk error.
TEST(DbError, AFileSizeLimitIsNamed) {
  test::TestEnv env;
  const QString path = env.root() + "/big.db";
  auto db = Database::create(path);
  db->exec("CREATE TABLE t (v BLOB)");
  QString message;
  {
    const test::FileSizeLimit limit(256 * 1024);
    ASSERT_TRUE(limit.ok());
    try {
      db->exec("INSERT INTO t VALUES (zeroblob(1048576))");
    } catch (const std::exception& e) {
      message = dbError(e, path).message();
    }
  }
  EXPECT_TRUE(message.contains(QStringLiteral("大小上限（262144 字节"))) << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral("读写磁盘出错"))) << message.toStdString();
}

TEST(Database, BulkInsertWritesEveryRowInOrderAcrossStatementBoundaries) {
  test::TestEnv env;
  auto db = Database::create(env.root() + "/b.db");
  recreateCombinationTable(*db, "zuhe");
  {
    Transaction tx(*db);
    BulkInserter ins(*db, "zuhe", {"idx", "fig1", "fig2", "fig3", "fig4", "fig5"}, 7);
    for (qint64 i = 1; i <= 1000; ++i) ins.add({i, i % 30 + 1, 2, 3, 4, 5});
    ins.finish();
    EXPECT_EQ(ins.rowsWritten(), 1000);
    tx.commit();
  }
  auto q = db->prepare("SELECT count(*), sum(idx), min(unslt), max(unslt) FROM zuhe");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 1000);
  EXPECT_EQ(q.getColumn(1).getInt64(), 500500);
  EXPECT_EQ(q.getColumn(2).getInt(), 0);  // the filter flags start cleared
  EXPECT_EQ(q.getColumn(3).getInt(), 0);
}

// Rows not handed over by finish() belong to a write that stopped on a failure: the destructor
// runs no SQL, also outside a transaction.
TEST(BulkInserter, TheDestructorWritesNothing) {
  test::TestEnv env;
  auto db = Database::create(env.root() + "/b.db");
  db->exec("CREATE TABLE t (n INTEGER)");
  {
    BulkInserter ins(*db, "t", {"n"}, 4);
    for (qint64 i = 1; i <= 6; ++i) ins.add({i});
  }
  auto q = db->prepare("SELECT count(*) FROM t");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt(), 4);  // the one full statement, not the two rows left over
}

// Rows of numbers alone are kept apart from rows with texts until they are written: mixed in
// any order, across statements and in the rest that finish() writes, every row keeps its place
// and its values.
TEST(BulkInserter, RowsOfNumbersAndRowsWithTextsKeepTheirOrder) {
  test::TestEnv env;
  auto db = Database::create(env.root() + "/b.db");
  db->exec("CREATE TABLE t (n INTEGER, s)");
  // 'n': a row of numbers; 't': a row with a text; 'z': a row with NULL.
  const QString kinds = "nntnnnntnznnnntnt";
  {
    Transaction tx(*db);
    BulkInserter ins(*db, "t", {"n", "s"}, 3);
    for (int i = 0; i < kinds.size(); ++i) {
      if (kinds[i] == 'n') {
        ins.add({i, 100 + i});
        continue;
      }
      const SqlValue row[] = {qint64(i), kinds[i] == 't' ? SqlValue{QStringLiteral("第%1行").arg(i)} : SqlValue{}};
      ins.add(row);
    }
    ins.finish();
    EXPECT_EQ(ins.rowsWritten(), kinds.size());
    tx.commit();
  }
  auto q = db->prepare("SELECT n, coalesce(s, 'NULL'), typeof(s) FROM t ORDER BY rowid");
  QStringList got, expected;
  while (q.executeStep())
    got << QStringLiteral("%1 %2 %3")
               .arg(q.getColumn(0).getInt())
               .arg(QString::fromStdString(q.getColumn(1).getString()), QString::fromStdString(q.getColumn(2).getString()));
  for (int i = 0; i < kinds.size(); ++i)
    expected << (kinds[i] == 'n' ? QStringLiteral("%1 %2 integer").arg(i).arg(100 + i)
                 : kinds[i] == 't' ? QStringLiteral("%1 第%1行 text").arg(i)
                                   : QStringLiteral("%1 NULL null").arg(i));
  EXPECT_EQ(got, expected);
}

TEST(BulkInserter, BindsTextsAndNullsBesideIntegers) {
  test::TestEnv env;
  auto db = Database::create(env.root() + "/b.db");
  db->exec("CREATE TABLE t (n INTEGER, s TEXT, x TEXT)");
  {
    Transaction tx(*db);
    BulkInserter ins(*db, "t", {"n", "s", "x"}, 2);
    for (qint64 i = 1; i <= 5; ++i) {
      const SqlValue row[] = {i, QStringLiteral("第%1位 \"引号\" '单'").arg(i), i % 2 ? SqlValue{} : SqlValue{QString()}};
      ins.add(row);
    }
    ins.finish();
    tx.commit();
  }
  auto q = db->prepare("SELECT n, s, x IS NULL, x FROM t ORDER BY n");
  QStringList got;
  while (q.executeStep())
    got << QStringLiteral("%1 %2 %3 [%4]")
               .arg(q.getColumn(0).getInt())
               .arg(QString::fromStdString(q.getColumn(1).getString()))
               .arg(q.getColumn(2).getInt())
               .arg(QString::fromStdString(q.getColumn(3).getString()));
  EXPECT_EQ(got, (QStringList{"1 第1位 \"引号\" '单' 1 []", "2 第2位 \"引号\" '单' 0 []", "3 第3位 \"引号\" '单' 1 []",
                              "4 第4位 \"引号\" '单' 0 []", "5 第5位 \"引号\" '单' 1 []"}));
}

}  // namespace
