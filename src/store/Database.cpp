#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "domain/OutsideText.h"
#include "store/ErrorText.h"
#include "store/FileAccess.h"

namespace velmora {

namespace {
std::string utf8(const QString& s) { return s.toStdString(); }

std::atomic<bool> gTriggersAllowed{false};

// A connection any thread may use is locked around every call whatever SQLite was built to do by
// default; one that only its own thread uses goes without.
int threadFlags(Database::Threads threads) {
  return threads == Database::Threads::OneThread ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX;
}

void applyPragmas(SQLite::Database& db, bool readOnly) {
  // The program's databases have no triggers of their own: one found in a file is someone else's
  // and must not run on the program's commands (one on a delete could fill the disk).
  if (sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, gTriggersAllowed ? 1 : 0, nullptr) != SQLITE_OK)
    throw SQLite::Exception("triggers could not be turned off", SQLITE_ERROR);
  db.exec("PRAGMA foreign_keys=OFF");
  db.exec("PRAGMA trusted_schema=OFF");
  if (!readOnly) {
    // Only a connection that has the file to itself can take it out of write-ahead-log mode (set by
    // another program): one that cannot at once, as when another connection of the program holds
    // the file, works in the file's mode, which is no failure and no other program's use.
    if (db.execAndGet("PRAGMA journal_mode").getString() != "delete") {
      db.setBusyTimeout(0);
      try {
        db.exec("PRAGMA journal_mode=DELETE");
      } catch (const SQLite::Exception& e) {
        if ((e.getErrorCode() & 0xff) != SQLITE_BUSY) throw;
      }
    }
    db.exec("PRAGMA synchronous=NORMAL");
  }
  db.exec("PRAGMA temp_store=MEMORY");
  db.exec("PRAGMA cache_size=-32768");
  // A filter table's state is written on a connection of its own beside the window's; the other
  // connection waits for that write to end instead of failing at once.
  db.setBusyTimeout(3000);
}
}  // namespace

namespace {
int primaryCode(const std::exception& e) {
  const auto* sql = dynamic_cast<const SQLite::Exception*>(&e);
  return sql ? (sql->getErrorCode() & 0xff) : -1;
}

// A file whose schema format is newer than this SQLite reads: SQLite gives it only the generic
// error code, with this text.
bool isUnsupportedFormat(const std::exception& e) {
  return primaryCode(e) == SQLITE_ERROR && std::string_view(e.what()).find("unsupported file format") != std::string_view::npos;
}
}  // namespace

namespace {
// The system's limit on the size of a file this process writes, in bytes; 0 when there is none.
qint64 fileSizeLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<qint64>(limit.rlim_cur);
}
}  // namespace

namespace {
bool fileIdentity(const QString& path, quint64& device, quint64& inode) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  device = static_cast<quint64>(st.st_dev);
  inode = static_cast<quint64>(st.st_ino);
  return true;
}

// A missing folder or file at `path`, or what stands there that is not read: no regular file (a
// pipe would keep a reader waiting), or a link that leads nowhere (no missing file to be made anew:
// a copy of a template would fail on the link); Ok otherwise. Opens nothing.
DbOpenResult whatStands(const QString& path) {
  QFileInfo info(path);
  if (!info.absoluteDir().exists())
    return {DbOpenStatus::FolderMissing, QStringLiteral("找不到文件夹 %1").arg(info.absolutePath())};
  Standing at = standingAt(AT_FDCWD, QFile::encodeName(path));
  if (at.kind == Standing::Kind::Nothing) return {DbOpenStatus::FileMissing, QStringLiteral("找不到文件 %1").arg(path)};
  // What is read through a link is the file it leads to, judged the same way.
  if (at.kind == Standing::Kind::Link) {
    at = standingAt(AT_FDCWD, QFile::encodeName(info.canonicalFilePath()));
    if (at.kind == Standing::Kind::Nothing)
      return {DbOpenStatus::Refused,
              QStringLiteral("没有打开数据库文件 %1：它是一个链接，而它指向的文件不存在。请把这个链接移走后再试。")
                  .arg(QDir::toNativeSeparators(path))};
  }
  if (at.kind == Standing::Kind::Unseen)
    return {DbOpenStatus::Unreadable,
            QStringLiteral("无法打开文件 %1：%2").arg(path, systemCause(at.error))};
  if (at.kind != Standing::Kind::File) return {DbOpenStatus::Refused, notRegularFileRefusal(path)};
  return {};
}

// What the first bytes of the file the connection has open say of it: nothing (an empty file), a
// database, or something else.
DbOpenResult headerStatus(const QString& path, SQLite::Database& db) {
  constexpr int kHeaderBytes = 16;
  const std::optional<QByteArray> head = openFileStart(db, kHeaderBytes);
  if (!head) return {DbOpenStatus::Unreadable, QStringLiteral("无法读取文件 %1").arg(path)};
  if (head->isEmpty()) return {DbOpenStatus::EmptyFile, QStringLiteral("文件 %1 是空的（0 字节）").arg(path)};
  if (*head != QByteArray("SQLite format 3\0", kHeaderBytes))
    return {DbOpenStatus::NotADatabase, QStringLiteral("文件 %1 不是数据库").arg(path)};
  return {};
}

DbError refusalOf(const JudgedOpening& opened, const QString& path) {
  return DbError(opened.refused ? DbCause::OutsideFolder : DbCause::CannotOpen, path, opened.why);
}

DbOpenStatus statusOf(const JudgedOpening& opened) {
  return opened.refused ? DbOpenStatus::Refused : DbOpenStatus::Unreadable;
}

// What a failure on the way to a connection's first use comes to: damage, a refusal of what stands
// beside the file (put there after the opening judged it), or a file that cannot be read.
DbOpenResult failureOf(const std::exception& e, const QString& path) {
  const DbError error = dbError(e, path);
  const DbOpenStatus status = isDamageError(e)                        ? DbOpenStatus::NotADatabase
                              : error.cause == DbCause::OutsideFolder ? DbOpenStatus::Refused
                                                                      : DbOpenStatus::Unreadable;
  return {status, error.message()};
}
}  // namespace

namespace {
bool writableNow(const QString& path) {
  return ::access(QFile::encodeName(path).constData(), W_OK) == 0 || errno == ENOENT;
}
}  // namespace

void allowTriggersForTests(bool allowed) { gTriggersAllowed = allowed; }

DbError::DbError(DbCause why, QString file, QString found)
    : std::runtime_error(found.toStdString()), cause(why), path(std::move(file)), detail(std::move(found)) {}

DbError::DbError(DbCause why, QString file, int code, QString text)
    : std::runtime_error(text.toStdString()),
      cause(why),
      path(std::move(file)),
      sqliteCode(code),
      sqliteText(std::move(text)) {}

namespace {
// The code SQLite failed with, extended where it told one: an exception made from a code alone
// carries no extended code, and one made on a connection may carry the connection's last.
int sqliteCodeOf(const SQLite::Exception& e) {
  const int code = e.getErrorCode(), extended = e.getExtendedErrorCode();
  return code <= 0xff && extended > 0xff && (extended & 0xff) == code ? extended : code;
}
}  // namespace

QString sqliteCause(int code) {
  switch (code) {
    case SQLITE_READONLY_DBMOVED: return QStringLiteral("数据库文件在程序打开它之后被移走或换成了另一个文件");
    case SQLITE_READONLY_ROLLBACK:
      return QStringLiteral("数据库文件旁边有一次没有写完的修改（日志文件），而文件是只读的，无法把它恢复");
    case SQLITE_READONLY_DIRECTORY: return QStringLiteral("数据库文件所在的文件夹是只读的");
    case SQLITE_IOERR_NOMEM: return QStringLiteral("内存不足");
    default: break;
  }
  switch (code & 0xff) {
    case SQLITE_ERROR: return QStringLiteral("数据库文件中的表或列与程序要用的不符");
    case SQLITE_READONLY: return QStringLiteral("数据库文件或它所在的文件夹是只读的");
    case SQLITE_CORRUPT: return QStringLiteral("数据库文件已损坏");
    case SQLITE_NOTADB: return QStringLiteral("数据库文件已损坏（它不是可以读取的数据库）");
    case SQLITE_FULL: return QStringLiteral("磁盘已满");
    case SQLITE_CANTOPEN: return QStringLiteral("无法打开数据库文件或在它的文件夹中建立临时文件");
    case SQLITE_IOERR: return QStringLiteral("读写磁盘出错");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL: return QStringLiteral("数据库文件正被其他程序使用");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("没有访问权限");
    case SQLITE_NOMEM: return QStringLiteral("内存不足");
    case SQLITE_TOOBIG: return QStringLiteral("要存入的数据太大，超出了数据库的限制");
    case SQLITE_CONSTRAINT: return QStringLiteral("要存入的数据不符合数据库表的约束（例如与已有的数据重复）");
    case SQLITE_MISMATCH: return QStringLiteral("要存入的数据与数据库表的列的类型不符");
    case SQLITE_SCHEMA: return QStringLiteral("数据库的结构在操作进行时被改变了");
    case SQLITE_NOLFS: return QStringLiteral("系统不支持这么大的文件");
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT: return QStringLiteral("操作被中断");
    default: return QStringLiteral("原因不明，数据库错误代码 %1").arg(code);
  }
}

int DbError::resultCode() const {
  switch (cause) {
    case DbCause::Internal: return -1;
    case DbCause::ReadOnly: return SQLITE_READONLY;
    case DbCause::Damaged: return SQLITE_CORRUPT;
    case DbCause::DiskFull:
    case DbCause::SizeLimit: return SQLITE_FULL;
    case DbCause::Busy: return SQLITE_BUSY;
    case DbCause::CannotOpen: return SQLITE_CANTOPEN;
    case DbCause::DiskIo: return SQLITE_IOERR;
    case DbCause::NoPermission: return SQLITE_PERM;
    default: return SQLITE_ERROR;
  }
}

DbError dbError(const std::exception& e, const QString& path) {
  if (const auto* known = dynamic_cast<const DbError*>(&e)) {
    DbError out = *known;
    if (out.path.isEmpty()) out.path = path;
    return out;
  }
  if (isOutOfMemory(e)) return DbError(DbCause::OutOfMemory, path, QString());
  const auto* sql = dynamic_cast<const SQLite::Exception*>(&e);
  if (!sql) {
    // Not a failure of the file: a fault of the program, which its developer has to hear of.
    qCritical("internal error: %s", e.what());
    return DbError(DbCause::Internal, path, errorText(e));
  }
  const int code = sqliteCodeOf(*sql);
  DbCause cause = DbCause::Other;
  switch (code & 0xff) {
    case SQLITE_READONLY: cause = DbCause::ReadOnly; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: cause = DbCause::Damaged; break;
    case SQLITE_ERROR:
      if (isUnsupportedFormat(e)) cause = DbCause::UnsupportedFormat;
      break;
    case SQLITE_FULL: cause = DbCause::DiskFull; break;
    case SQLITE_NOMEM: cause = DbCause::OutOfMemory; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: cause = DbCause::Busy; break;
    case SQLITE_CANTOPEN: cause = DbCause::CannotOpen; break;
    case SQLITE_IOERR: cause = DbCause::DiskIo; break;
    case SQLITE_PERM:
    case SQLITE_AUTH: cause = DbCause::NoPermission; break;
    default: break;
  }
  // SQLite refuses to write a file that was moved away or replaced under the connection as it
  // refuses a read-only one: the file is not read-only, it is another one now.
  if (code == SQLITE_READONLY_DBMOVED) cause = DbCause::Replaced;
  // A file that turned read-only under a connection opened for writing refuses the write itself,
  // which SQLite reports as a failed write: it is read-only, not a failing disk.
  if (cause == DbCause::DiskIo && !path.isEmpty() && !writableNow(path)) cause = DbCause::ReadOnly;
  // A write stopped by the limit on a file's size fails as a full disk or a failed write; the
  // limit is what the player can change, so it is named.
  if ((cause == DbCause::DiskFull || cause == DbCause::DiskIo) && fileSizeLimit() > 0) cause = DbCause::SizeLimit;
  // What SQLite was not let open beside the file on a connection in use is named as the opening
  // names it: the journal or log it could not open, or a journal it could not roll back for that.
  if (cause == DbCause::CannotOpen || code == SQLITE_READONLY_ROLLBACK)
    if (QString why = takeRefusalBeside(path); !why.isEmpty()) return DbError(DbCause::OutsideFolder, path, why);
  // SQLite's own words are English and name tables, columns and constraints of the file: the log
  // keeps them, quoted short; the player reads the code's cause.
  const QString text = quotedOutsideUtf8(e.what());
  qWarning("database failure on %s: %s (SQLite code %d)", qUtf8Printable(path), qUtf8Printable(text), code);
  return DbError(cause, path, code, text);
}

bool isOutOfMemory(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return true;
  // A thread that cannot start (its stack cannot be mapped under a low limit on memory, or the
  // system's threads are used up) is too little memory or resources, not a fault of the program.
  const auto* system = dynamic_cast<const std::system_error*>(&e);
  return system && (system->code() == std::errc::resource_unavailable_try_again ||
                    system->code() == std::errc::not_enough_memory);
}

QString outOfMemoryMessage() {
  return QStringLiteral("内存不足，刚才的操作没有完成。已存入的数据保持原样，程序可以继续使用；"
                        "请关闭一些窗口或其他程序，或者用较少的号码再试。");
}

QString internalErrorMessage(const QString& what) {
  return QStringLiteral("程序内部错误：%1\n\n这是程序的缺陷，不是数据库的问题；刚才的操作没有完成。请把这段文字告诉程序的开发者。")
      .arg(what);
}

QString DbError::causeText() const {
  switch (cause) {
    case DbCause::Internal:
    case DbCause::OutOfMemory:
    case DbCause::Changed:
    case DbCause::Malformed:
    case DbCause::Missing:
    case DbCause::OutsideFolder: return message();
    case DbCause::Replaced: return sqliteCause(SQLITE_READONLY_DBMOVED);
    case DbCause::UnsupportedFormat: return QStringLiteral("数据库文件的格式无法识别（可能已损坏）");
    case DbCause::SizeLimit: return fileSizeLimitCause(fileSizeLimit());
    case DbCause::Other:
      return sqliteCode ? QStringLiteral("数据库操作失败，") + sqliteCause(sqliteCode) : QStringLiteral("数据库操作失败");
    default:
      // SQLite's own code tells more where it is of the cause (a journal that cannot be rolled
      // back, a folder that is read-only); a failure the store judged otherwise goes by its cause.
      return sqliteCause((sqliteCode & 0xff) == resultCode() ? sqliteCode : resultCode());
  }
}

QString DbError::message() const {
  if (cause == DbCause::Internal) return internalErrorMessage(detail);
  if (cause == DbCause::OutOfMemory) return outOfMemoryMessage();
  if (cause == DbCause::Changed || cause == DbCause::Malformed || cause == DbCause::Missing ||
      cause == DbCause::OutsideFolder)
    return detail;
  QString out = causeText() + QStringLiteral("：") + QDir::toNativeSeparators(path);
  if (!detail.isEmpty()) out += QStringLiteral("（%1）").arg(detail);
  return out;
}

void throwSqliteFailure(sqlite3* handle, int code) {
  throw dbError(SQLite::Exception(handle, code), programPathOf(handle));
}

Statement::Statement(SQLite::Database& db, const std::string& sql, const QString& path)
    : st_([&]() -> SQLite::Statement {
        try {
          return SQLite::Statement(db, sql);
        } catch (const SQLite::Exception& e) {
          throw dbError(e, path);
        }
      }()),
      path_(path) {}

void Statement::throwFailure(const SQLite::Exception& e) const { throw dbError(e, path_); }

bool isDamageError(const std::exception& e) {
  if (const auto* known = dynamic_cast<const DbError*>(&e))
    return known->damaged() || known->cause == DbCause::UnsupportedFormat;
  const int code = primaryCode(e);
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || isUnsupportedFormat(e);
}

QString quoteIdentifier(const QString& name) {
  QString escaped = name;
  escaped.replace('"', "\"\"");
  return '"' + escaped + '"';
}

DbOpenResult Database::probe(const QString& path) {
  if (DbOpenResult stands = whatStands(path); !stands.ok()) return stands;
  try {
    const JudgedOpening opened = openJudged(path, Access::Read, false, threadFlags(Threads::OneThread));
    if (!opened.db) return {statusOf(opened), refusalOf(opened, path).message()};
    return headerStatus(path, *opened.db);
  } catch (const std::exception& e) {
    return failureOf(e, path);
  }
}

std::unique_ptr<Database> Database::open(const QString& path, Mode mode, DbOpenResult* result, Threads threads) {
  const auto failed = [&](const DbOpenResult& why) {
    if (result) *result = why;
    return std::unique_ptr<Database>();
  };
  if (const DbOpenResult stands = whatStands(path); !stands.ok()) return failed(stands);
  try {
    std::unique_ptr<Database> out =
        fromOpening(openJudged(path, mode == Mode::ReadOnly ? Access::Read : Access::Write, false, threadFlags(threads)),
                    path, mode, threads, result);
    // The file the connection has open is the one judged: one put at the name later is opened anew.
    if (out) out->identityKnown_ = true;
    return out;
  } catch (const std::exception& e) {
    return failed(failureOf(e, path));
  }
}

std::unique_ptr<Database> Database::fromOpening(JudgedOpening opened, const QString& path, Mode mode, Threads threads,
                                               DbOpenResult* result) {
  if (!opened.db) {
    if (result) *result = {statusOf(opened), refusalOf(opened, path).message()};
    return nullptr;
  }
  // What the file holds is told from the file opened, not from the name.
  if (const DbOpenResult held = headerStatus(path, *opened.db); !held.ok()) {
    if (result) *result = held;
    return nullptr;
  }
  // Reading the schema proves the file is a database that SQLite understands.
  opened.db->exec("SELECT count(*) FROM sqlite_master");
  applyPragmas(*opened.db, mode == Mode::ReadOnly);
  if (result) *result = {};
  std::unique_ptr<Database> out(new Database(std::move(opened.db), path));
  out->mode_ = mode;
  out->threads_ = threads;
  out->folder_ = std::move(opened.folder);
  out->device_ = opened.device;
  out->inode_ = opened.inode;
  return out;
}

std::unique_ptr<Database> Database::openIn(std::shared_ptr<HeldFolder> folder, const QByteArray& name,
                                           const QString& path, quint64 device, quint64 inode, Mode mode,
                                           DbOpenResult* result, Threads threads) {
  try {
    return fromOpening(openJudgedIn(std::move(folder), name, path, mode == Mode::ReadOnly ? Access::Read : Access::Write,
                                    threadFlags(threads), device, inode),
                       path, mode, threads, result);
  } catch (const std::exception& e) {
    if (result) *result = failureOf(e, path);
    return nullptr;
  }
}

std::unique_ptr<Database> Database::openReaderBeside(DbOpenResult* result) const {
  // SQLite reaches the file as <the held folder>/<its name there>: that name is the one opened again.
  const QByteArray file(sqlite3_db_filename(db_->getHandle(), "main"));
  const QByteArray through = folder_ ? "/proc/self/fd/" + QByteArray::number(folder_->descriptor()) + "/" : QByteArray();
  if (!folder_ || inode_ == 0 || !file.startsWith(through) || file.indexOf('/', through.size()) >= 0) {
    if (result) *result = {DbOpenStatus::Unreadable, QStringLiteral("无法读取文件 %1").arg(path_)};
    return nullptr;
  }
  return openIn(folder_, file.mid(through.size()), path_, device_, inode_, Mode::ReadOnly, result, Threads::OneThread);
}

std::unique_ptr<Database> Database::create(const QString& path) {
  // SQLite's own failure, as before any check: there is no folder to make the file in.
  if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
    throw DbError(DbCause::CannotOpen, path, SQLITE_CANTOPEN, QStringLiteral("unable to open database file"));
  JudgedOpening opened;
  try {
    opened = openJudged(path, Access::Write, true, threadFlags(Threads::Shared));
    if (opened.db) applyPragmas(*opened.db, false);
  } catch (const SQLite::Exception& e) {
    throw dbError(e, path);
  }
  if (!opened.db) throw refusalOf(opened, path);
  std::unique_ptr<Database> out(new Database(std::move(opened.db), path));
  out->folder_ = std::move(opened.folder);
  out->device_ = opened.device;
  out->inode_ = opened.inode;
  out->identityKnown_ = true;
  return out;
}

Database::Database(std::unique_ptr<SQLite::Database> db, QString path) : db_(std::move(db)), path_(std::move(path)) {}
Database::~Database() = default;

void Database::adoptConnection(std::unique_ptr<Database> fresh) {
  const bool refusing = refusesWrites_ && !fresh->refusesWrites_;
  db_ = std::move(fresh->db_);
  folder_ = std::move(fresh->folder_);
  path_ = fresh->path_;
  mode_ = fresh->mode_;
  threads_ = fresh->threads_;
  device_ = fresh->device_;
  inode_ = fresh->inode_;
  identityKnown_ = fresh->identityKnown_;
  refusesWrites_ = fresh->refusesWrites_;
  if (refusing) refuseWrites();
}

void Database::refuseWrites() {
  // The connection keeps its file's journal as a writer's does (a hot journal left by a write that
  // stopped is rolled back on the next read), but takes no change of its own.
  exec("PRAGMA query_only=ON");
  refusesWrites_ = true;
}

bool Database::replaced() const {
  if (!identityKnown_) return false;
  quint64 device = 0, inode = 0;
  return !fileIdentity(path_, device, inode) || device != device_ || inode != inode_;
}

bool Database::reopenIfReplaced() {
  if (!replaced()) return false;
  sqlite3* handle = db_->getHandle();
  // A statement or a transaction under way belongs to the file it started on.
  if (!sqlite3_get_autocommit(handle) || sqlite3_next_stmt(handle, nullptr)) return false;
  DbOpenResult opened;
  std::unique_ptr<Database> fresh = open(path_, mode_, &opened, threads_);
  if (!fresh) throw DbError(opened.damaged() ? DbCause::Damaged : DbCause::CannotOpen, path_, opened.message);
  // The file put in the place is checked as the opening checked the one it replaced.
  fresh->requireOpeningCheck();
  adoptConnection(std::move(fresh));
  return true;
}

void Database::requireOpeningCheck() {
  const std::optional<OpeningCheck> check = openingCheckFor(path_);
  if (!check) return;
  QString problem;
  try {
    problem = openingProblem(*check, false);
  } catch (const std::exception& e) {
    throw dbError(e, path_);
  }
  if (!problem.isEmpty()) throw DbError(DbCause::Damaged, path_, problem);
}

void Database::exec(const QString& sql) {
  try {
    db_->exec(utf8(sql));
  } catch (const SQLite::Exception& e) {
    throw dbError(e, path_);
  }
}

Statement Database::prepare(const QString& sql) {
  reopenIfReplaced();
  return Statement(*db_, utf8(sql), path_);
}

bool Database::quickCheck(QString* problem, const QStringList& tables) {
  try {
    for (const QString& table : tables.isEmpty() ? QStringList{QString()} : tables) {
      SQLite::Statement q(*db_, table.isEmpty() ? std::string("PRAGMA quick_check(1)")
                                                : utf8("PRAGMA quick_check(" + quoteIdentifier(table) + ")"));
      const std::string first = q.executeStep() ? q.getColumn(0).getString() : std::string("no answer");
      if (first == "ok") continue;
      // The check's rows are SQLite's English and name tables and columns of the file: the log keeps
      // the first, quoted short; the player is told the file is damaged.
      qWarning("quick check of %s: %s", qUtf8Printable(path_), qUtf8Printable(quotedOutsideUtf8(first)));
      if (problem) *problem = QStringLiteral("文件 %1 已损坏：检查它的结构时发现了错误").arg(path_);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    if (problem) *problem = QStringLiteral("无法检查文件，") + dbError(e, path_).message();
  }
  return false;
}

QString Database::openingProblem(const OpeningCheck& check, bool emptyIsNew) {
  bool anyTable = false;
  {
    Statement q = prepare("SELECT count(*) FROM sqlite_master WHERE type='table'");
    anyTable = q.executeStep() && q.getColumn(0).getInt() > 0;
  }
  if (anyTable || !emptyIsNew) {
    for (const QString& table : check.requiredTables)
      if (!tableExists(table)) return QStringLiteral("%1 中缺少表 %2").arg(path_, table);
  }
  // Damage in a page or an index is found now, before anything is written to the file.
  QString problem;
  if (!quickCheck(&problem, anyTable && !check.wholeFile ? check.requiredTables : QStringList())) return problem;
  return {};
}

namespace {
std::mutex gChecksMutex;
std::map<QString, OpeningCheck>& openingChecks() {
  static std::map<QString, OpeningCheck> checks;
  return checks;
}
QString checkKey(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }
}  // namespace

void setOpeningCheck(const QString& path, const OpeningCheck& check) {
  std::lock_guard lock(gChecksMutex);
  openingChecks()[checkKey(path)] = check;
}

std::optional<OpeningCheck> openingCheckFor(const QString& path) {
  std::lock_guard lock(gChecksMutex);
  const auto found = openingChecks().find(checkKey(path));
  if (found == openingChecks().end()) return std::nullopt;
  return found->second;
}

bool Database::tableExists(const QString& table) {
  Statement q = prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
  q.bind(1, utf8(table));
  return q.executeStep();
}

QStringList Database::columns(const QString& table) {
  QStringList out;
  Statement q = prepare("SELECT name FROM pragma_table_info(?)");
  q.bind(1, utf8(table));
  while (q.executeStep()) out << QString::fromStdString(q.getColumn(0).getString());
  return out;
}

bool Database::hasColumn(const QString& table, const QString& column) {
  return columns(table).contains(column, Qt::CaseInsensitive);
}

void Database::dropTableIfExists(const QString& table) { exec("DROP TABLE IF EXISTS " + quoteIdentifier(table)); }

bool Database::fileWritable() const { return writableNow(path_); }

Transaction::Transaction(Database& db) : db_(db) {
  if (sqlite3_get_autocommit(db_.raw().getHandle())) {
    // A file replaced under the connection is written in its new form, not refused as moved.
    db_.reopenIfReplaced();
    // A file that turned read-only since the connection was opened would refuse the first page
    // written and leave a journal behind that no one can roll back (every later reader then
    // fails): the write is refused before it starts.
    sqlite3* handle = db_.raw().getHandle();
    if (!sqlite3_db_readonly(handle, "main") && !db_.fileWritable())
      throw DbError(DbCause::ReadOnly, db_.path(), SQLITE_READONLY, QStringLiteral("attempt to write a readonly database"));
    db_.exec("BEGIN IMMEDIATE");
    return;
  }
  // Already inside a transaction (a load inside a command's write): a savepoint of its own.
  // Connections may live on worker threads; names only need to differ within one connection.
  static std::atomic<quint64> serial{0};
  savepoint_ = QStringLiteral("nested_%1").arg(++serial);
  db_.exec("SAVEPOINT " + savepoint_);
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    if (savepoint_.isEmpty()) {
      db_.exec("ROLLBACK");
    } else {
      // Undoes this level only; the outer transaction goes on.
      db_.exec("ROLLBACK TO " + savepoint_);
      db_.exec("RELEASE " + savepoint_);
    }
  } catch (...) {
    // Nothing more can be done from a destructor; the connection stays usable.
  }
}

void Transaction::commit() {
  db_.exec(savepoint_.isEmpty() ? QStringLiteral("COMMIT") : "RELEASE " + savepoint_);
  done_ = true;
}

BulkInserter::BulkInserter(Database& db, const QString& table, const QStringList& columns, int rowsPerStatement)
    : db_(db), table_(table), columns_(columns), perStatement_(std::max(1, rowsPerStatement)) {
  // SQLite limits a statement to 32766 bound values.
  const int maxRows = std::max(1, 32000 / static_cast<int>(std::max<qsizetype>(1, columns_.size())));
  perStatement_ = std::min(perStatement_, maxRows);
  numbers_.reserve(static_cast<size_t>(perStatement_ * columns_.size()));
}

// Runs no SQL: rows not handed over by finish() belong to a write that stopped on a failure, which
// its transaction rolls back.
BulkInserter::~BulkInserter() = default;

QString BulkInserter::sqlFor(int rows) const {
  QStringList quoted;
  for (const QString& c : columns_) quoted << quoteIdentifier(c);
  QString one = "(" + QString("?,").repeated(columns_.size());
  one.chop(1);
  one += ")";
  QString sql = "INSERT INTO " + quoteIdentifier(table_) + " (" + quoted.join(',') + ") VALUES ";
  sql.reserve(sql.size() + rows * (one.size() + 1));
  for (int i = 0; i < rows; ++i) {
    if (i) sql += ',';
    sql += one;
  }
  return sql;
}

void BulkInserter::add(std::initializer_list<qint64> values) { add(values.begin()); }

void BulkInserter::add(const qint64* values) {
  if (pending_.empty()) numbers_.insert(numbers_.end(), values, values + columns_.size());
  else pending_.insert(pending_.end(), values, values + columns_.size());
  if (pendingValues() == static_cast<size_t>(perStatement_ * columns_.size())) flushFull();
}

void BulkInserter::add(const SqlValue* values) {
  // The rows of numbers before it go with it as values.
  pending_.insert(pending_.end(), numbers_.begin(), numbers_.end());
  numbers_.clear();
  pending_.insert(pending_.end(), values, values + columns_.size());
  if (pendingValues() == static_cast<size_t>(perStatement_ * columns_.size())) flushFull();
}

void bindValue(Statement& st, int index, const SqlValue& value) {
  if (const qint64* n = std::get_if<qint64>(&value)) st.bind(index, static_cast<int64_t>(*n));
  else if (const QString* t = std::get_if<QString>(&value)) st.bind(index, t->toStdString());
  else st.bind(index);
}

qint64 insertRow(Database& db, const QString& table, const QStringList& columns, const std::vector<SqlValue>& values) {
  QStringList quoted;
  for (const QString& c : columns) quoted << quoteIdentifier(c);
  QString marks = QString("?,").repeated(columns.size());
  marks.chop(1);
  Statement st =
      db.prepare("INSERT INTO " + quoteIdentifier(table) + " (" + quoted.join(',') + ") VALUES (" + marks + ")");
  for (size_t i = 0; i < values.size(); ++i) bindValue(st, static_cast<int>(i + 1), values[i]);
  st.exec();
  return db.raw().getLastInsertRowid();
}

namespace {
int bindRaw(sqlite3_stmt* st, int index, const SqlValue& value) {
  if (const qint64* n = std::get_if<qint64>(&value)) return sqlite3_bind_int64(st, index, *n);
  if (const QString* t = std::get_if<QString>(&value)) {
    const QByteArray text = t->toUtf8();
    return sqlite3_bind_text64(st, index, text.constData(), static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
  }
  return sqlite3_bind_null(st, index);
}
}  // namespace

void BulkInserter::Finalize::operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }

void BulkInserter::fail(int code) const { throw dbError(SQLite::Exception(db_.raw().getHandle(), code), db_.path()); }

BulkInserter::RawStatement BulkInserter::prepareFor(int rows) const {
  db_.reopenIfReplaced();
  const QByteArray sql = sqlFor(rows).toUtf8();
  sqlite3_stmt* st = nullptr;
  const int code = sqlite3_prepare_v2(db_.raw().getHandle(), sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
  RawStatement out(st);
  if (code != SQLITE_OK) fail(code);
  return out;
}

void BulkInserter::writePending(sqlite3_stmt* st) const {
  int code = SQLITE_OK;
  for (size_t i = 0; i < numbers_.size() && code == SQLITE_OK; ++i)
    code = sqlite3_bind_int64(st, static_cast<int>(i + 1), numbers_[i]);
  for (size_t i = 0; i < pending_.size() && code == SQLITE_OK; ++i)
    code = bindRaw(st, static_cast<int>(i + 1), pending_[i]);
  if (code == SQLITE_OK) {
    code = sqlite3_step(st);
    sqlite3_reset(st);
  }
  if (code != SQLITE_DONE) fail(code);
}

void BulkInserter::flushFull() {
  if (!full_) full_ = prepareFor(perStatement_);
  writePending(full_.get());
  written_ += perStatement_;
  numbers_.clear();
  pending_.clear();
}

void BulkInserter::finish() {
  if (pendingValues() == 0) return;
  const int rows = static_cast<int>(pendingValues() / static_cast<size_t>(columns_.size()));
  writePending(prepareFor(rows).get());
  written_ += rows;
  numbers_.clear();
  pending_.clear();
}

}  // namespace velmora
