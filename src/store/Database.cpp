#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include <cerrno>

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>

#include "domain/OutsideText.h"
#include "store/ErrorText.h"
#include "store/FileAccess.h"
#include "store/Paths.h"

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
    db.exec("PRAGMA journal_mode=DELETE");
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
bool fileIdentity(const QString& path, quint64& device, quint64& inode, quint64* links = nullptr) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  device = static_cast<quint64>(st.st_dev);
  inode = static_cast<quint64>(st.st_ino);
  if (links) *links = static_cast<quint64>(st.st_nlink);
  return true;
}

bool isLink(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// What the program writes it reaches by the file's own name: a link at the name or a file that has
// other names too (a hard link: writing it would change the file of another name, wherever that
// is) is not opened for writing.
QString linkRefusal(const QString& path) {
  return QStringLiteral("没有写入数据库文件 %1：它是一个链接。程序不经由链接写入数据库文件；请把链接换成文件本身。")
      .arg(QDir::toNativeSeparators(path));
}
QString hardLinkRefusal(const QString& path, quint64 links) {
  return QStringLiteral("没有写入数据库文件 %1：这个文件还有别的名字（共 %2 个硬链接），写入它也会改变别处的文件。"
                        "请把它复制成一个单独的文件后再用。")
      .arg(QDir::toNativeSeparators(path))
      .arg(links);
}
// The file or a folder on its way was changed for another (a link to elsewhere) between the check
// and the opening.
QString swappedRefusal(const QString& path) {
  return QStringLiteral("没有写入数据库文件 %1：检查它之后、打开它之时，它或它所在的文件夹被换成了别的"
                        "（例如一个指向别处的链接）。程序只写入检查过的文件；请稍后再试。")
      .arg(QDir::toNativeSeparators(path));
}

std::atomic<void (*)(const QString&, OpenStep)> gDuringOpen{nullptr};
void duringOpen(const QString& path, OpenStep step) {
  if (auto hook = gDuringOpen.load()) hook(path, step);
}
}  // namespace

// The folder of a database opened for writing, held open while a connection uses the file. SQLite
// opens, looks at and deletes the file and its journal by name; every such call for the name the
// program checked goes through this descriptor instead, so a folder swapped for a link after the
// check cannot send the database or its journal elsewhere.
struct HeldFolder {
  std::string name;  // the database's name as SQLite was given it
  int fd = -1;
};

namespace {
std::mutex gHeldMutex;
std::map<std::string, std::vector<HeldFolder*>>& heldNames() {
  static std::map<std::string, std::vector<HeldFolder*>> held;
  return held;
}

// The descriptor of the checked file handed to SQLite's opening of its name on this thread.
struct HandOver {
  const std::string* name = nullptr;
  int fd = -1;
  int access = O_RDWR;
};
thread_local HandOver tHandOver;

using OpenCall = int (*)(const char*, int, int);
using CloseCall = int (*)(int);
using StatCall = int (*)(const char*, struct stat*);
using AccessCall = int (*)(const char*, int);
using UnlinkCall = int (*)(const char*);
OpenCall gOpen = nullptr;
CloseCall gClose = nullptr;
StatCall gStat = nullptr;
AccessCall gAccess = nullptr;
UnlinkCall gUnlink = nullptr;

// The files SQLite has open in this process, with its descriptors of each. The system keeps one set
// of locks per process and file, and closing any descriptor of the file ends all of them, the
// locks of a transaction under way included: a descriptor of such a file that the program opened
// itself is not closed while SQLite has one open, but kept until SQLite closes its last.
using FileKey = std::pair<quint64, quint64>;  // device, inode
struct SqliteFile {
  std::vector<int> sqlite;  // SQLite's descriptors of the file
  std::vector<int> kept;    // the program's, closed with SQLite's last
};
std::mutex gFilesMutex;
std::map<FileKey, SqliteFile>& sqliteFiles() {
  static std::map<FileKey, SqliteFile> files;
  return files;
}
std::map<int, FileKey>& sqliteDescriptors() {
  static std::map<int, FileKey> descriptors;
  return descriptors;
}
FileKey keyOf(const struct stat& st) { return {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)}; }

// One of SQLite's descriptors of the file `st` describes, -1 when SQLite has none. gFilesMutex held.
int sqliteDescriptorOf(const struct stat& st) {
  const auto found = sqliteFiles().find(keyOf(st));
  if (found == sqliteFiles().end()) return -1;
  for (const int fd : found->second.sqlite) {
    struct stat now {};
    if (::fstat(fd, &now) == 0 && keyOf(now) == keyOf(st)) return fd;
  }
  return -1;
}

// Closes a descriptor of the program's own, or keeps it while SQLite has the file open. gFilesMutex held.
void closeOrKeepLocked(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    const auto found = sqliteFiles().find(keyOf(st));
    if (found != sqliteFiles().end() && !found->second.sqlite.empty()) {
      found->second.kept.push_back(fd);
      return;
    }
  }
  ::close(fd);
}
void closeOrKeep(int fd) {
  std::lock_guard lock(gFilesMutex);
  closeOrKeepLocked(fd);
}

void noteSqliteOpen(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return;
  std::lock_guard lock(gFilesMutex);
  sqliteDescriptors()[fd] = keyOf(st);
  sqliteFiles()[keyOf(st)].sqlite.push_back(fd);
}

int heldClose(int fd) {
  std::lock_guard lock(gFilesMutex);
  const auto descriptor = sqliteDescriptors().find(fd);
  if (descriptor != sqliteDescriptors().end()) {
    const auto file = sqliteFiles().find(descriptor->second);
    sqliteDescriptors().erase(descriptor);
    if (file != sqliteFiles().end()) {
      std::erase(file->second.sqlite, fd);
      if (file->second.sqlite.empty()) {
        // SQLite closes its last descriptor of a file only when it holds no lock on it.
        for (const int kept : file->second.kept) ::close(kept);
        sqliteFiles().erase(file);
      }
    }
  }
  // Under the lock: a descriptor number given back is not taken for SQLite's before it is forgotten.
  return gClose(fd);
}

// Runs `at` with the held folder and last part of `name` when it names a held database or one of
// its companions (the journal, the write-ahead log and its index, which SQLite names after it);
// `plain` otherwise.
template <class At, class Plain>
int throughHeldFolder(const char* name, At at, Plain plain) {
  {
    const std::string_view whole(name);
    std::lock_guard lock(gHeldMutex);
    for (const std::string_view suffix : {"", "-journal", "-wal", "-shm"}) {
      if (whole.size() <= suffix.size() || whole.substr(whole.size() - suffix.size()) != suffix) continue;
      const auto found = heldNames().find(std::string(whole.substr(0, whole.size() - suffix.size())));
      if (found == heldNames().end() || found->second.empty()) continue;
      const std::string base(whole.substr(whole.rfind('/') + 1));
      // The newest hold: where the folder was made anew, the file of the old one is gone.
      return at(found->second.back()->fd, base.c_str());
    }
  }
  return plain();
}

int heldOpen(const char* name, int flags, int mode) {
  HandOver& h = tHandOver;
  int fd = -1;
  if (h.fd >= 0 && h.name && *h.name == name && (flags & O_ACCMODE) == h.access) {
    fd = h.fd;
    h.fd = -1;  // SQLite owns it now
  } else {
    fd = throughHeldFolder(
        name, [&](int folder, const char* base) { return ::openat(folder, base, flags | O_NOFOLLOW, mode); },
        [&] { return gOpen(name, flags, mode); });
  }
  noteSqliteOpen(fd);
  return fd;
}
int heldStat(const char* name, struct stat* st) {
  return throughHeldFolder(
      name, [&](int folder, const char* base) { return ::fstatat(folder, base, st, 0); }, [&] { return gStat(name, st); });
}
int heldAccess(const char* name, int mode) {
  return throughHeldFolder(
      name, [&](int folder, const char* base) { return ::faccessat(folder, base, mode, 0); },
      [&] { return gAccess(name, mode); });
}
int heldUnlink(const char* name) {
  return throughHeldFolder(
      name, [&](int folder, const char* base) { return ::unlinkat(folder, base, 0); }, [&] { return gUnlink(name); });
}

// SQLite's unix files call the system through a table the program may change: its opening, looking
// at, testing and deleting of names go through the held folders. Done once, before any connection.
bool installHeldFolderCalls() {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall || !vfs->xGetSystemCall) return false;
  auto replace = [&](const char* call, auto& real, auto mine) {
    real = reinterpret_cast<std::remove_reference_t<decltype(real)>>(vfs->xGetSystemCall(vfs, call));
    return real && vfs->xSetSystemCall(vfs, call, reinterpret_cast<sqlite3_syscall_ptr>(mine)) == SQLITE_OK;
  };
  // Without the opening nothing is held: the check after the opening still refuses another file.
  return replace("open", gOpen, &heldOpen) && replace("close", gClose, &heldClose) &&
         replace("stat", gStat, &heldStat) && replace("access", gAccess, &heldAccess) &&
         replace("unlink", gUnlink, &heldUnlink);
}
bool heldFolderCallsInstalled() {
  static const bool installed = installHeldFolderCalls();
  return installed;
}
// Before main(): no other thread can be in SQLite yet.
[[maybe_unused]] const bool gInstalledAtStart = heldFolderCallsInstalled();

std::shared_ptr<HeldFolder> holdFolder(std::string name, int fd) {
  auto* held = new HeldFolder{std::move(name), fd};
  {
    std::lock_guard lock(gHeldMutex);
    heldNames()[held->name].push_back(held);
  }
  return std::shared_ptr<HeldFolder>(held, [](HeldFolder* h) {
    {
      std::lock_guard lock(gHeldMutex);
      auto found = heldNames().find(h->name);
      if (found != heldNames().end()) {
        std::erase(found->second, h);
        if (found->second.empty()) heldNames().erase(found);
      }
    }
    ::close(h->fd);
    delete h;
  });
}

// A file about to be opened for writing, judged by what is opened: its folder looked up once,
// that name judged by the data folder's rule and opened, and the file opened through it.
struct CheckedFile {
  std::string name;  // what SQLite is given
  int fd = -1;       // the file checked, handed to SQLite's opening of `name`
  int access = O_RDWR;
  std::shared_ptr<HeldFolder> folder;
  quint64 device = 0, inode = 0;
  // SQLite may have taken a descriptor a closed connection left instead of this one.
  ~CheckedFile() {
    if (fd >= 0) closeOrKeep(fd);
  }
};

// Nothing when `path` may be opened for writing (made when `create`), with `out` filled; the refusal
// (OutsideFolder) or the failure naming it otherwise.
std::optional<DbError> checkForWriting(const QString& path, bool create, CheckedFile& out) {
  const auto refusal = [&](const QString& why) { return DbError(DbCause::OutsideFolder, path, why); };
  if (const QString refused = writeRefusal(path); !refused.isEmpty()) return refusal(refused);
  duringOpen(path, OpenStep::NameChecked);
  heldFolderCallsInstalled();
  const QString named = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  // The one look-up of the folder: from here on only this string is judged and opened.
  const QString folder = QFileInfo(QFileInfo(named).absolutePath()).canonicalFilePath();
  if (folder.isEmpty()) return refusal(swappedRefusal(path));
  if (!folderRefusal(QFileInfo(named).absolutePath(), folder).isEmpty()) return refusal(swappedRefusal(path));
  const int folderFd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) return refusal(swappedRefusal(path));
  // A folder on the way swapped for a link while it was opened: the folder opened is elsewhere.
  if (openedPathOf(folderFd) != folder) {
    ::close(folderFd);
    return refusal(swappedRefusal(path));
  }
  const QString file = QFileInfo(named).fileName();
  out.folder = holdFolder(QFile::encodeName(folder.endsWith('/') ? folder + file : folder + "/" + file).toStdString(), folderFd);
  const QByteArray base = QFile::encodeName(file);
  const int flags = O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
  out.fd = ::openat(folderFd, base.constData(), O_RDWR | flags, 0600);
  if (out.fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS) && !create) {
    // A read-only file is opened as SQLite opens it, for reading: its writes are refused as read-only.
    out.access = O_RDONLY;
    out.fd = ::openat(folderFd, base.constData(), O_RDONLY | flags);
  }
  if (out.fd < 0) {
    if (errno == ELOOP) return refusal(linkRefusal(path));
    return DbError(DbCause::CannotOpen, path, QString::fromLocal8Bit(std::strerror(errno)));
  }
  struct stat st {};
  if (::fstat(out.fd, &st) != 0 || !S_ISREG(st.st_mode)) return refusal(swappedRefusal(path));
  if (st.st_nlink > 1) return refusal(hardLinkRefusal(path, static_cast<quint64>(st.st_nlink)));
  out.device = static_cast<quint64>(st.st_dev);
  out.inode = static_cast<quint64>(st.st_ino);
  out.name = out.folder->name;
  duringOpen(path, OpenStep::HandedToSqlite);
  return {};
}

// What the first bytes of a file say of it: nothing (an empty file), a database, or something else.
DbOpenResult headerStatus(const QString& path, const QByteArray& head) {
  if (head.isEmpty()) return {DbOpenStatus::EmptyFile, QStringLiteral("文件 %1 是空的（0 字节）").arg(path)};
  if (head != QByteArray("SQLite format 3\0", 16))
    return {DbOpenStatus::NotADatabase, QStringLiteral("文件 %1 不是数据库").arg(path)};
  return {};
}
constexpr int kHeaderBytes = 16;
QByteArray readStart(int fd) {
  QByteArray head(kHeaderBytes, '\0');
  const ssize_t got = ::pread(fd, head.data(), kHeaderBytes, 0);
  head.resize(got > 0 ? static_cast<qsizetype>(got) : 0);
  return head;
}

// The first bytes of the file at `path`, read without closing a descriptor of a file SQLite has open
// (through one of SQLite's descriptors when it has the file open); the refusal when it cannot be read.
std::optional<QByteArray> readStartByName(const QString& path, QString* why) {
  std::lock_guard lock(gFilesMutex);
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
    if (const int fd = sqliteDescriptorOf(st); fd >= 0) return readStart(fd);
  // SQLite opens no file meanwhile (its opening waits for the lock), so this one is checked once
  // open: the name may have come to lead to a file SQLite has open since the look-up.
  const int fd = openRegularDescriptor(path, -1, why, &closeOrKeepLocked);
  if (fd < 0) return std::nullopt;
  QByteArray head = readStart(fd);
  closeOrKeepLocked(fd);
  return head;
}

// Opens `checked` in SQLite: the connection gets the very descriptor that was checked. Throws
// as SQLite does; a refusal (the name no longer what was checked) is returned, with nothing read.
QString openChecked(const QString& path, CheckedFile& checked, int flags, std::unique_ptr<SQLite::Database>& db) {
  tHandOver = {&checked.name, checked.fd, checked.access};
  checked.fd = -1;
  try {
    db = std::make_unique<SQLite::Database>(checked.name, flags | SQLITE_OPEN_NOFOLLOW, 5000);
  } catch (const SQLite::Exception& e) {
    checked.fd = tHandOver.fd;
    tHandOver = {};
    // SQLite met a link at the name or on the way to it.
    if (e.getExtendedErrorCode() == SQLITE_CANTOPEN_SYMLINK) return isLink(path) ? linkRefusal(path) : swappedRefusal(path);
    throw;
  }
  const bool handed = tHandOver.fd < 0;
  checked.fd = tHandOver.fd;
  tHandOver = {};
  // Not handed over: SQLite took an open descriptor of the file at the name (one a closed
  // connection left), or opened another name. Only the first is the file checked.
  const char* opened = sqlite3_db_filename(db->getHandle(), "main");
  int moved = 0;
  sqlite3_file_control(db->getHandle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
  struct stat now {};
  const bool same = handed || (opened && checked.name == opened && heldStat(opened, &now) == 0 &&
                               static_cast<quint64>(now.st_dev) == checked.device &&
                               static_cast<quint64>(now.st_ino) == checked.inode);
  if (moved || !same) {
    db.reset();
    return swappedRefusal(path);
  }
  return {};
}
}  // namespace

namespace {
bool writableNow(const QString& path) {
  return ::access(QFile::encodeName(path).constData(), W_OK) == 0 || errno == ENOENT;
}
}  // namespace

void allowTriggersForTests(bool allowed) { gTriggersAllowed = allowed; }
void setDuringOpenForTests(void (*hook)(const QString& path, OpenStep step)) { gDuringOpen = hook; }

DbError::DbError(DbCause why, QString file, QString detail)
    : std::runtime_error(detail.toStdString()), cause(why), path(std::move(file)), sqliteText(std::move(detail)) {}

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
  DbCause cause = DbCause::Other;
  switch (primaryCode(e)) {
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
  if (sql->getExtendedErrorCode() == SQLITE_READONLY_DBMOVED) cause = DbCause::Replaced;
  // A file that turned read-only under a connection opened for writing refuses the write itself,
  // which SQLite reports as a failed write: it is read-only, not a failing disk.
  if (cause == DbCause::DiskIo && !path.isEmpty() && !writableNow(path)) cause = DbCause::ReadOnly;
  // A write stopped by the limit on a file's size fails as a full disk or a failed write; the
  // limit is what the player can change, so it is named.
  if ((cause == DbCause::DiskFull || cause == DbCause::DiskIo) && fileSizeLimit() > 0) cause = DbCause::SizeLimit;
  // SQLite's own words name tables, columns and constraints of the file: outside text, quoted.
  return DbError(cause, path, quotedOutsideUtf8(e.what()));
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

QString DbError::message() const {
  if (cause == DbCause::Internal) return internalErrorMessage(sqliteText);
  if (cause == DbCause::OutOfMemory) return outOfMemoryMessage();
  if (cause == DbCause::Changed || cause == DbCause::Malformed || cause == DbCause::Missing ||
      cause == DbCause::OutsideFolder)
    return sqliteText;
  QString why;
  switch (cause) {
    case DbCause::ReadOnly: why = QStringLiteral("数据库文件或它所在的文件夹是只读的"); break;
    case DbCause::Replaced: why = QStringLiteral("数据库文件在程序打开它之后被移走或换成了另一个文件"); break;
    case DbCause::Damaged: why = QStringLiteral("数据库文件已损坏"); break;
    case DbCause::UnsupportedFormat: why = QStringLiteral("数据库文件的格式无法识别（可能已损坏）"); break;
    case DbCause::DiskFull: why = QStringLiteral("磁盘已满"); break;
    case DbCause::Busy: why = QStringLiteral("数据库文件正被其他程序使用"); break;
    case DbCause::CannotOpen: why = QStringLiteral("无法打开数据库文件或在它的文件夹中建立临时文件"); break;
    case DbCause::DiskIo: why = QStringLiteral("读写磁盘出错"); break;
    case DbCause::NoPermission: why = QStringLiteral("没有访问权限"); break;
    case DbCause::SizeLimit:
      why = QStringLiteral("文件达到了系统允许一个文件的大小上限（%1 字节，可用 ulimit -f 查看和调整）")
                .arg(fileSizeLimit());
      break;
    default: why = QStringLiteral("数据库操作失败"); break;
  }
  QString out = why + QStringLiteral("：") + QDir::toNativeSeparators(path);
  if (!sqliteText.isEmpty()) out += QStringLiteral("（%1）").arg(sqliteText);
  return out;
}

void throwSqliteFailure(sqlite3* handle, int code) {
  const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
  throw dbError(SQLite::Exception(handle, code), file ? QString::fromUtf8(file) : QString());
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
  QFileInfo info(path);
  if (!info.absoluteDir().exists())
    return {DbOpenStatus::FolderMissing, QStringLiteral("找不到文件夹 %1").arg(info.absolutePath())};
  if (!info.exists()) return {DbOpenStatus::FileMissing, QStringLiteral("找不到文件 %1").arg(path)};
  QString why;
  const std::optional<QByteArray> head = readStartByName(path, &why);
  if (!head) return {DbOpenStatus::Unreadable, why};
  return headerStatus(path, *head);
}

std::unique_ptr<Database> Database::open(const QString& path, Mode mode, DbOpenResult* result, Threads threads) {
  DbOpenResult probed = probe(path);
  if (!probed.ok()) {
    if (result) *result = probed;
    return nullptr;
  }
  CheckedFile checked;
  if (mode == Mode::ReadWrite) {
    if (const std::optional<DbError> refused = checkForWriting(path, false, checked)) {
      if (result) *result = {DbOpenStatus::Unreadable, refused->message()};
      return nullptr;
    }
    // The file checked is the one SQLite gets: what it holds is told from it, not from the name.
    if (const DbOpenResult held = headerStatus(path, readStart(checked.fd)); !held.ok()) {
      if (result) *result = held;
      return nullptr;
    }
  }
  // A file read only is known by its name, taken before opening: a file replaced in between is then
  // opened anew at the next use, never taken for the one it replaced.
  quint64 device = 0, inode = 0;
  const bool known = mode == Mode::ReadOnly ? fileIdentity(path, device, inode) : true;
  try {
    std::unique_ptr<SQLite::Database> db;
    if (mode == Mode::ReadOnly) {
      db = std::make_unique<SQLite::Database>(utf8(path), SQLite::OPEN_READONLY | threadFlags(threads), 5000);
    } else if (const QString refused = openChecked(path, checked, SQLite::OPEN_READWRITE | threadFlags(threads), db);
               !refused.isEmpty()) {
      if (result) *result = {DbOpenStatus::Unreadable, refused};
      return nullptr;
    }
    // Reading the schema proves the file is a database that SQLite understands.
    db->exec("SELECT count(*) FROM sqlite_master");
    applyPragmas(*db, mode == Mode::ReadOnly);
    if (result) *result = {};
    std::unique_ptr<Database> out(new Database(std::move(db), path));
    out->mode_ = mode;
    out->threads_ = threads;
    out->folder_ = std::move(checked.folder);
    // The file a connection for writing has open is the one checked.
    out->device_ = mode == Mode::ReadWrite ? checked.device : device;
    out->inode_ = mode == Mode::ReadWrite ? checked.inode : inode;
    out->identityKnown_ = known;
    return out;
  } catch (const std::exception& e) {
    if (result)
      *result = {isDamageError(e) ? DbOpenStatus::NotADatabase : DbOpenStatus::Unreadable,
                 dbError(e, path).message()};
    return nullptr;
  }
}

std::unique_ptr<Database> Database::create(const QString& path) {
  // SQLite's own failure, as before any check: there is no folder to make the file in.
  if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
    throw DbError(DbCause::CannotOpen, path, QStringLiteral("unable to open database file"));
  CheckedFile checked;
  if (const std::optional<DbError> refused = checkForWriting(path, true, checked)) throw *refused;
  std::unique_ptr<SQLite::Database> db;
  try {
    if (const QString refused = openChecked(path, checked,
                                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | threadFlags(Threads::Shared), db);
        !refused.isEmpty())
      throw DbError(DbCause::OutsideFolder, path, refused);
    applyPragmas(*db, false);
  } catch (const SQLite::Exception& e) {
    throw dbError(e, path);
  }
  // For its owner alone (as makePrivateFile makes it), set through the folder that was checked and
  // never through a link put at the name since.
  const std::string& name = checked.folder->name;
  ::fchmodat(checked.folder->fd, name.substr(name.rfind('/') + 1).c_str(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW);
  std::unique_ptr<Database> out(new Database(std::move(db), path));
  out->folder_ = std::move(checked.folder);
  out->device_ = checked.device;
  out->inode_ = checked.inode;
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
      // The check names tables and columns of the file: outside text, quoted short.
      if (problem) *problem = QStringLiteral("文件 %1 已损坏：%2").arg(path_, quotedOutsideUtf8(first));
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
      throw DbError(DbCause::ReadOnly, db_.path(), QStringLiteral("attempt to write a readonly database"));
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
