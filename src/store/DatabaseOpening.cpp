#include "store/DatabaseOpening.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "store/SystemCalls.h"

namespace velmora {

namespace {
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
// The file was changed for another (a link to elsewhere, a pipe) between the check and the opening.
QString fileSwappedRefusal(const QString& path) {
  return QStringLiteral("没有打开数据库文件 %1：检查它之后、打开它之时，它被换成了别的（例如一个指向别处的链接）。"
                        "程序只打开检查过的文件；请稍后再试。")
      .arg(QDir::toNativeSeparators(path));
}
// A file the player may not read at the database's own name.
QString unreadableRefusal(const QString& path) {
  return QStringLiteral("没有打开数据库文件 %1：程序没有读取它的权限。请让它可以读写（例如改变它的权限或所有者）后再试。")
      .arg(QDir::toNativeSeparators(path));
}

// What stands beside a database where SQLite keeps its journal or log, in words, when SQLite may not
// keep them there; empty for nothing or a regular file of one name the player may read and write.
QString besideProblem(const Standing& at) {
  switch (at.kind) {
    case Standing::Kind::Nothing: return {};
    case Standing::Kind::File:
      if (at.names() > 1) return QStringLiteral("一个还有别的名字的文件（共 %1 个硬链接）").arg(at.names());
      return at.readable && at.writable ? QString() : QStringLiteral("一个程序不能读写的文件");
    case Standing::Kind::Folder: return QStringLiteral("一个文件夹");
    case Standing::Kind::Pipe: return QStringLiteral("一个命名管道");
    case Standing::Kind::Link: return QStringLiteral("一个链接");
    case Standing::Kind::Device: return QStringLiteral("一个设备文件");
    case Standing::Kind::Socket: return QStringLiteral("一个套接字");
    case Standing::Kind::Other: break;
    case Standing::Kind::Unseen:
      return QStringLiteral("无法查看的东西（%1）").arg(systemCause(at.error));
  }
  return QStringLiteral("一个不是普通文件的东西");
}

// Why the database `path` is not opened (`later`: not read or written now, on a connection in use)
// for what stands beside it at `beside`; empty when SQLite may keep its journal or log there. A file
// of its own that only wants the rights is not to be moved: a journal left by a write that stopped
// holds what rolls the database back.
// What was not done to the database because of what stands beside it.
enum class Refused { Opening, Use, Making };

QString besideRefusal(const Standing& at, const QString& path, const QString& beside, Refused refused) {
  const QString stands = besideProblem(at);
  if (stands.isEmpty()) return {};
  const QString lead = (refused == Refused::Use      ? QStringLiteral("没有读写数据库文件 %1")
                        : refused == Refused::Making ? QStringLiteral("没有按模板新建数据库文件 %1")
                                                     : QStringLiteral("没有打开数据库文件 %1"))
                           .arg(QDir::toNativeSeparators(path));
  if (at.kind == Standing::Kind::File && at.names() == 1)
    return lead + QStringLiteral("：它旁边的 %1 是%2。SQLite 在那里存放数据库的日志，其中可能有把数据库恢复原样所需的内容，"
                                 "请不要移走或删除它；请让它可以读写（例如改变它的权限或所有者）后再试。")
                      .arg(QDir::toNativeSeparators(beside), stands);
  return lead + QStringLiteral("：它旁边的 %1 是%2。SQLite 在那里存放数据库的日志，那里只能是一个单独的"
                               "普通文件或者什么也没有；请把 %1 移走后再试。")
                    .arg(QDir::toNativeSeparators(beside), stands);
}

std::atomic<void (*)(const QString&, OpenStep)> gDuringOpen{nullptr};
void duringOpen(const QString& path, OpenStep step) {
  if (auto hook = gDuringOpen.load()) hook(path, step);
}

// SQLite's unix files, with the name the program gives kept as it stands: the unix one resolves
// links, and /proc/self/fd/<held folder> resolved is wherever the folder's path leads now.
int keepName(sqlite3_vfs*, const char* name, int size, char* out) {
  if (static_cast<int>(std::strlen(name)) >= size) return SQLITE_CANTOPEN;
  sqlite3_snprintf(size, out, "%s", name);
  return SQLITE_OK;
}
decltype(sqlite3_vfs::xOpen) gUnixOpen = nullptr;

// The last file SQLite was refused beside a database on this thread while its connection was in
// use, told with the database's name as the program gives it.
struct RefusedBeside {
  QString path, why;
};
thread_local RefusedBeside gRefusedBeside;

// SQLite opens a file's journal and write-ahead log by name whenever a transaction needs them, long
// after the opening judged what stood beside the file: they are judged again, as the opening judges
// them, and one that may not be used is not opened (a pipe would keep the transaction waiting for
// good, a file of another name would take the journal's bytes), and the transaction fails instead.
int openRegularOnly(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  if (name && !(flags & SQLITE_OPEN_MAIN_DB)) {
    const Standing at = standingAt(AT_FDCWD, QByteArray(name));
    if (!besideProblem(at).isEmpty()) {
      // Only a journal's and a log's names carry the database's parameters.
      if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
        const char* database = sqlite3_filename_database(name);
        const char* named = sqlite3_uri_parameter(name, "name");
        const char* beside = sqlite3_uri_parameter(name, "beside");
        const size_t stem = std::strlen(database);
        if (named && beside && std::strncmp(name, database, stem) == 0) {
          const QString path = QString::fromUtf8(named);
          gRefusedBeside = {path, besideRefusal(at, path, QString::fromUtf8(beside) + QFile::decodeName(name + stem),
                                                Refused::Use)};
        }
      }
      file->pMethods = nullptr;
      return SQLITE_CANTOPEN;
    }
  }
  return gUnixOpen(vfs, name, file, flags, outFlags);
}
const char* heldFolderFiles() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs own = *sqlite3_vfs_find("unix");
    own.zName = "velmora-held-folder";
    own.pNext = nullptr;
    own.xFullPathname = &keepName;
    gUnixOpen = own.xOpen;
    own.xOpen = &openRegularOnly;
    return own;
  }();
  static const int registered = sqlite3_vfs_register(&vfs, 0);
  if (registered != SQLITE_OK) throw SQLite::Exception("the files of held folders could not be set up", registered);
  return vfs.zName;
}

// SQLite opens the name itself, and what stands there may be swapped after it was judged: for a
// pipe it cannot open for writing, SQLite tries again for reading, which waits for a writer that
// may never come. So it opens on a thread of its own, and the opening waits only while the name
// still holds the file judged; once it holds anything else, the opening is left to itself (and
// closes what it opened, should it ever end) and nullptr is returned.
std::unique_ptr<SQLite::Database> openWhileJudged(const std::string& name, int flags,
                                                  const std::shared_ptr<HeldFolder>& folder, const QByteArray& base,
                                                  const struct stat& judged, const QString& path) {
  struct Opening {
    std::mutex m;
    std::condition_variable ended;
    bool done = false, leftAlone = false;
    std::unique_ptr<SQLite::Database> db;
    std::exception_ptr error;
  };
  auto opening = std::make_shared<Opening>();
  const char* vfs = heldFolderFiles();
  // The thread holds the folder too: a number given back and reused could lead its opening elsewhere.
  std::thread([opening, folder, name, flags, vfs, path] {
    std::unique_ptr<SQLite::Database> db;
    std::exception_ptr error;
    try {
      duringOpen(path, OpenStep::SqliteOpening);
      db = std::make_unique<SQLite::Database>(name, flags, 5000, vfs);
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(opening->m);
    if (opening->leftAlone) return;  // `db` closes here
    opening->db = std::move(db);
    opening->error = error;
    opening->done = true;
    opening->ended.notify_one();
  }).detach();
  std::unique_lock<std::mutex> lock(opening->m);
  while (!opening->ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return opening->done; })) {
    struct stat now {};
    if (lstatAt(folder->descriptor(), base.constData(), &now) != 0 || !S_ISREG(now.st_mode) ||
        !sameFile(now, judged)) {
      opening->leftAlone = true;
      return nullptr;
    }
  }
  if (opening->error) std::rethrow_exception(opening->error);
  return std::move(opening->db);
}

bool linkAt(int folder, const QByteArray& base) { return standingAt(folder, base).kind == Standing::Kind::Link; }

// Why the file SQLite has open as `db` is not read, judged by what stands beside it where SQLite
// keeps its journal, its write-ahead log and, for a file in that mode (or with a log beside it,
// which SQLite then takes up), the log's index: SQLite opens them by name at the first read, and a
// pipe there keeps that read waiting for good, a folder fails it as a failing disk, a journal it
// cannot write it cannot roll back. `besideAs`: the name the files beside it are told by. Empty when
// each may be used.
QString besideRefusal(const HeldFolder& folder, const QByteArray& base, const QString& path, const QString& besideAs,
                      SQLite::Database& db) {
  const std::optional<QByteArray> head = openFileStart(db, 20);
  bool wal = head && head->size() == 20 && (head->at(18) == 2 || head->at(19) == 2);
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const bool index = std::strcmp(suffix, "-shm") == 0;
    if (index && !wal) continue;
    const Standing at = standingAt(folder.descriptor(), base + suffix);
    if (at.kind != Standing::Kind::Nothing && std::strcmp(suffix, "-wal") == 0) wal = true;
    if (const QString why = besideRefusal(at, path, besideAs + QFile::decodeName(suffix), Refused::Opening); !why.isEmpty())
      return why;
  }
  return {};
}
}  // namespace

void setDuringOpenForTests(void (*hook)(const QString& path, OpenStep step)) { gDuringOpen = hook; }

std::string sqliteName(const QByteArray& file, const QString& path, const QString& besideAs) {
  return ("file:" + file.toPercentEncoding("/") + "?name=" + path.toUtf8().toPercentEncoding() +
          "&beside=" + besideAs.toUtf8().toPercentEncoding())
      .toStdString();
}

QString refusalBesideMissing(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  for (const char* suffix : {"-journal", "-wal"}) {
    const Standing at = standingAt(AT_FDCWD, name + suffix);
    if (at.kind == Standing::Kind::Nothing) continue;
    const QString beside = path + QFile::decodeName(suffix);
    if (at.kind != Standing::Kind::File) return besideRefusal(at, path, beside, Refused::Making);
    // An empty journal holds nothing to put back, and SQLite never plays it into a file: the new
    // file is made beside it, which takes it up as its journal where the program may use it so.
    if (at.st.st_size == 0 && std::strcmp(suffix, "-journal") == 0) {
      const QString stands = besideProblem(at);
      if (stands.isEmpty()) continue;
      return QStringLiteral("没有按模板新建数据库文件 %1：它旁边的 %2 是%3，是空的，其中没有要恢复的内容，"
                            "但 SQLite 要在那里存放数据库的日志；请把 %2 移走后再试。")
          .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(beside), stands);
    }
    return QStringLiteral("没有按模板新建数据库文件 %1：它旁边的 %2 是 SQLite 为这个名字的数据库留下的日志，"
                          "而那个数据库已不在这里。日志中可能有把它恢复原样所需的内容，按模板新建的文件却会被它改写而损坏。"
                          "如果 %1 被移到了别处，请把它放回原处；否则请把 %2 移走后再试。")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(beside));
  }
  return {};
}

QString takeRefusalBeside(const QString& path) {
  if (gRefusedBeside.path != path) return {};
  return std::exchange(gRefusedBeside, {}).why;
}

QString programPathOf(sqlite3* handle) {
  const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
  if (!file) return {};
  const char* named = sqlite3_uri_parameter(file, "name");
  return QString::fromUtf8(named ? named : file);
}

std::optional<QByteArray> openFileStart(SQLite::Database& db, int bytes) {
  sqlite3_file* file = nullptr;
  sqlite3_int64 size = 0;
  if (sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
    return std::nullopt;
  QByteArray head(static_cast<qsizetype>(std::min<sqlite3_int64>(size, bytes)), '\0');
  if (!head.isEmpty() && file->pMethods->xRead(file, head.data(), static_cast<int>(head.size()), 0) != SQLITE_OK)
    return std::nullopt;
  return head;
}

namespace {
// What an opening was asked, once the folder is held: `base` in it, the program's `path` for it.
struct InFolder {
  QByteArray base;
  QString path, besideAs;  // what refusals name, and the name the files beside are told by
  Access access;
  bool create = false;
  int threadFlags = 0;
  quint64 device = 0, inode = 0;  // the only file that may be opened, when given
  bool nameLeadsThere = false;    // `path` itself must lead to the file opened
};

// The one way a database is opened once its folder is held: what stands at the name is judged
// (without following a link there), handed to SQLite through the held folder, checked to be still
// what was judged once SQLite has it open, and what stands beside it judged before the first read.
JudgedOpening openHeld(JudgedOpening out, const InFolder& in) {
  const auto refuse = [&](const QString& why) {
    out.db.reset();
    out.why = why;
    out.refused = true;
    return std::move(out);
  };
  const auto fail = [&](int error) {
    out.why = systemCause(error);
    return std::move(out);
  };
  const bool writing = in.access == Access::Write;
  const int folderFd = out.folder->descriptor();
  const QByteArray& base = in.base;
  const QString& path = in.path;
  if (writing && in.create) {
    // Made for its owner alone, and only where no name stands: a file made so has no lock of the
    // program's on it, which closing the descriptor could drop.
    const int made = openAt(folderFd, base.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made >= 0) systemCalls().close(made);
    else if (errno != EEXIST) return fail(errno);
  }
  const auto linkRefused = [&] { return refuse(writing ? linkRefusal(path) : fileSwappedRefusal(path)); };
  const Standing at = standingAt(folderFd, base);
  if (at.kind == Standing::Kind::Nothing || at.kind == Standing::Kind::Unseen) return fail(at.error);
  if (at.kind == Standing::Kind::Link) return linkRefused();
  const struct stat& judged = at.st;
  if (at.kind != Standing::Kind::File ||
      (in.inode && (quint64(judged.st_dev) != in.device || quint64(judged.st_ino) != in.inode)))
    return refuse(fileSwappedRefusal(path));
  if (writing && at.names() > 1) return refuse(hardLinkRefusal(path, at.names()));
  // One the player may read but not write is opened for reading: its writes are refused as a
  // read-only file's.
  if (!at.readable) return refuse(unreadableRefusal(path));
  duringOpen(path, OpenStep::HandedToSqlite);
  const int flags = (writing ? SQLite::OPEN_READWRITE | (in.create ? SQLite::OPEN_CREATE : 0) : SQLite::OPEN_READONLY) |
                    SQLite::OPEN_URI | in.threadFlags;
  const QByteArray throughFolder = "/proc/self/fd/" + QByteArray::number(folderFd) + "/" + base;
  try {
    out.db = openWhileJudged(sqliteName(throughFolder, path, in.besideAs), flags, out.folder, base, judged, path);
    if (!out.db) return refuse(fileSwappedRefusal(path));
  } catch (const SQLite::Exception& e) {
    // SQLite opens no link at the name.
    if ((e.getErrorCode() & 0xff) == SQLITE_CANTOPEN && linkAt(folderFd, base)) return linkRefused();
    throw;
  }
  // The file SQLite opened is the one judged: still at its name in the held folder, and, where the
  // opening looked it up by the program's name, at that name too.
  int moved = 0;
  struct stat now {}, atPath {};
  if (sqlite3_file_control(out.db->getHandle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved ||
      lstatAt(folderFd, base.constData(), &now) != 0 || !sameFile(now, judged) ||
      (in.nameLeadsThere && (statPath(QFile::encodeName(path).constData(), &atPath) != 0 || !sameFile(atPath, judged))))
    return linkAt(folderFd, base) ? linkRefused() : refuse(fileSwappedRefusal(path));
  // For its owner alone also when it was there, set through the held folder, never through a link.
  if (writing && in.create) systemCalls().fchmodat(folderFd, base.constData(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW);
  if (const QString beside = besideRefusal(*out.folder, base, path, in.besideAs, *out.db); !beside.isEmpty())
    return refuse(beside);
  out.device = static_cast<quint64>(judged.st_dev);
  out.inode = static_cast<quint64>(judged.st_ino);
  return out;
}
}  // namespace

JudgedOpening openJudged(const QString& path, Access access, bool create, int threadFlags) {
  JudgedOpening out;
  const bool writing = access == Access::Write;
  // What is read is the file a link at the name leads to, looked up once; what is written is the
  // file at the name itself.
  const QString file = writing ? path : QFileInfo(path).canonicalFilePath();
  if (file.isEmpty()) {
    out.why = systemCause(ENOENT);
    return out;
  }
  QString why;
  std::optional<HeldFolder> held;
  if (writing) {
    held = HeldFolder::forFile(path, &why, [](const QString& named) { duringOpen(named, OpenStep::NameChecked); });
  } else {
    duringOpen(path, OpenStep::NameChecked);
    held = HeldFolder::open(QFileInfo(file).absolutePath(), &why, path);
  }
  if (!held) {
    out.why = why;
    out.refused = true;
    return out;
  }
  out.folder = std::make_shared<HeldFolder>(std::move(*held));
  const QByteArray base = QFile::encodeName(QFileInfo(file).fileName());
  // The files beside are told by the program's name of the file, unless a link at that name led
  // elsewhere: then by where they stand, beside the file read.
  const QString besideAs =
      writing || standingAt(AT_FDCWD, QFile::encodeName(path)).kind != Standing::Kind::Link ? path
                                                                                              : out.folder->filePath(base);
  return openHeld(std::move(out), {base, path, besideAs, access, create, threadFlags, 0, 0, true});
}

JudgedOpening openJudgedIn(std::shared_ptr<HeldFolder> folder, const QByteArray& name, const QString& path,
                           Access access, int threadFlags, quint64 device, quint64 inode) {
  JudgedOpening out;
  out.folder = std::move(folder);
  duringOpen(path, OpenStep::NameChecked);
  return openHeld(std::move(out), {name, path, path, access, false, threadFlags, device, inode, false});
}

}  // namespace velmora
