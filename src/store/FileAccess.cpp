#include "store/FileAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <utility>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/Paths.h"
#include "store/SystemCalls.h"

namespace velmora {

std::pair<QString, QString> sizesApart(qint64 size, qint64 limit) {
  // In tenths of a MB, rounded down: a size shown so never reads as more than it is.
  const auto tenths = [](qint64 bytes) { return bytes * 10 / (1024 * 1024); };
  const auto inMb = [](qint64 t) {
    return (t % 10 ? QStringLiteral("%1.%2").arg(t / 10).arg(t % 10) : QString::number(t / 10)) + QStringLiteral(" MB");
  };
  if (tenths(size) > tenths(limit)) return {inMb(tenths(size)), inMb(tenths(limit))};
  return {QStringLiteral("%1 字节").arg(size), QStringLiteral("%1 字节").arg(limit)};
}

QString fileSizeLimitCause(qint64 limit) {
  return QStringLiteral("文件达到了系统允许一个文件的大小上限（%1 字节，可用 ulimit -f 查看和调整）").arg(limit);
}

QString systemCause(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("磁盘已满");
    case EFBIG: {
      rlimit limit{};
      const bool limited = getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
      return fileSizeLimitCause(limited ? qint64(limit.rlim_cur) : 0);
    }
    case EROFS:
      return QStringLiteral("磁盘是只读的");
    case EACCES:
      return QStringLiteral("没有访问权限");
    case EPERM:
      return QStringLiteral("系统不允许这样做（没有访问权限，文件被设为不可更改，或者这里的文件系统不支持）");
    case EIO:
      return QStringLiteral("读写磁盘出错");
    case EREMOTEIO:
      return QStringLiteral("读写远程磁盘出错");
    case EUCLEAN:
      return QStringLiteral("磁盘上的文件系统已损坏，需要检查修复");
    case EEXIST:
      return QStringLiteral("这个名称已经有别的文件或链接");
    case ENOENT:
      return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR:
      return QStringLiteral("路径中有一处不是文件夹");
    case EISDIR:
      return QStringLiteral("这个名称是一个文件夹，不是文件");
    case ENOTEMPTY:
      return QStringLiteral("文件夹不是空的");
    case ENAMETOOLONG:
      return QStringLiteral("文件名太长");
    case EILSEQ:
      return QStringLiteral("这里的文件系统不能保存这个名称（名称中有它不接受的字符）");
    case ELOOP:
      return QStringLiteral("路径中的链接首尾相接，构成了循环");
    case ENOLCK:
      return QStringLiteral("这里的文件系统不提供文件锁");
    case EINVAL:
      return QStringLiteral("这里的文件系统不接受这样的操作或者这个名称（网络磁盘和一些外接磁盘的文件系统常常如此）");
    case ENOSYS:
    case EOPNOTSUPP:
      return QStringLiteral("这里的文件系统不支持这样的操作");
    case EXDEV:
      return QStringLiteral("两处不在同一个磁盘（文件系统）上，不能直接改名移过去");
    case EMLINK:
      return QStringLiteral("文件的名称数或者文件夹中的文件夹数达到了文件系统的上限");
    case EBUSY:
      return QStringLiteral("文件或文件夹正被系统或别的程序使用");
    case ETXTBSY:
      return QStringLiteral("文件正被作为程序运行");
    case EAGAIN:
      return QStringLiteral("文件暂时被别的程序占用，请稍后再试");
    case EINTR:
      return QStringLiteral("操作被中断");
    case EMFILE:
    case ENFILE:
      return QStringLiteral("同时打开的文件太多");
    case ENOMEM:
      return QStringLiteral("内存不足");
    case EOVERFLOW:
      return QStringLiteral("文件太大，程序无法处理");
    case EBADF:
      return QStringLiteral("文件没有以这样的方式打开（这里的文件系统可能不接受这样的操作）");
    case ESTALE:
      return QStringLiteral("网络磁盘上的这个文件已经失效（可能已被另一台电脑删除或改名）");
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
      return QStringLiteral("与磁盘的连接已经断开（例如网络磁盘）");
    case ETIMEDOUT:
      return QStringLiteral("磁盘没有及时响应（网络磁盘可能连不上）");
    case ENXIO:
    case ENODEV:
      return QStringLiteral("设备不存在或者没有就绪");
    case ENOMEDIUM:
      return QStringLiteral("驱动器中没有磁盘");
    case ENOKEY:
    case EKEYEXPIRED:
    case EKEYREVOKED:
      return QStringLiteral("文件夹是加密的，系统没有打开它的密钥");
    case ESRCH:
      return QStringLiteral("进程不存在");
    case EDEADLK:
      return QStringLiteral("等待文件锁会造成死锁");
    case EFAULT:
    case ERANGE:
    case ESPIPE:
    case ENOTTY:
      return QStringLiteral("程序对文件的操作出错");
    case 0:
      return QStringLiteral("原因不明");
    default:
      // The system's own text is not in the player's language: its number is.
      return QStringLiteral("原因不明，系统错误代码 %1").arg(code);
  }
}

QString fileCause(const QFileDevice& file, int code) {
  if (code) return systemCause(code);
  switch (file.error()) {
    case QFileDevice::ReadError: return QStringLiteral("读取文件出错");
    case QFileDevice::WriteError: return QStringLiteral("写入文件出错");
    case QFileDevice::ResourceError: return QStringLiteral("磁盘已满或系统资源不足");
    case QFileDevice::PermissionsError: return QStringLiteral("没有访问权限");
    case QFileDevice::OpenError: return QStringLiteral("无法打开文件");
    default: return QStringLiteral("原因不明");
  }
}

namespace {
QString systemError() { return systemCause(errno); }

// Opens `name` in the folder open as `dir` (AT_FDCWD: `name` as it stands) for reading, as
// openRegularFile describes, giving the descriptor (-1 when refused); `nameFlags` are added to the
// opening's own (O_NOFOLLOW: a link at the name is refused, not followed). `path` is what the
// messages name.
int openRegularDescriptorAt(int dir, const QByteArray& name, int nameFlags, const QString& path, qint64 maxBytes,
                            QString* error) {
  auto refuse = [&](const QString& why) {
    if (error) *error = why;
    return -1;
  };
  // Without O_NONBLOCK, opening a pipe waits until something opens its other end.
  const int fd = openAt(dir, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | nameFlags);
  if (fd < 0 && errno == ELOOP && (nameFlags & O_NOFOLLOW))
    return refuse(QStringLiteral("%1 是一个链接，没有读取：程序只读取文件本身，不经由链接读取别处的文件。")
                      .arg(QDir::toNativeSeparators(path)));
  if (fd < 0) return refuse(QStringLiteral("无法打开文件 %1：%2").arg(path, systemError()));
  struct stat st {};
  if (systemCalls().fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    systemCalls().close(fd);
    return refuse(notRegularFileRefusal(path));
  }
  if (maxBytes >= 0 && st.st_size > maxBytes) {
    systemCalls().close(fd);
    const auto [has, limit] = sizesApart(st.st_size, maxBytes);
    return refuse(QStringLiteral("文件 %1 有 %2，超过了可以读取的 %3，没有读取。").arg(path, has, limit));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool openRegularFileAt(QFile& file, int dir, const QByteArray& name, int nameFlags, const QString& path,
                       qint64 maxBytes, QString* error) {
  const int fd = openRegularDescriptorAt(dir, name, nameFlags, path, maxBytes, error);
  if (fd < 0) return false;
  errno = 0;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    const int code = errno;
    systemCalls().close(fd);
    if (error) *error = QStringLiteral("无法打开文件 %1：%2").arg(path, fileCause(file, code));
    return false;
  }
  return true;
}
}  // namespace

QString notRegularFileRefusal(const QString& path) { return QStringLiteral("%1 不是普通文件，无法读取。").arg(path); }

bool openRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* error) {
  return openRegularFileAt(file, AT_FDCWD, QFile::encodeName(path), 0, path, maxBytes, error);
}

namespace {
std::atomic<void (*)(const QString&)> gBeforeReplace{nullptr};
std::atomic<void (*)(const QString&)> gAfterOwnFileMade{nullptr};
std::atomic<void (*)(const QString&)> gAfterPutInPlace{nullptr};

const char* ownKind(OwnFile kind) {
  switch (kind) {
    case OwnFile::Write: return "write";
    case OwnFile::Export: return "export";
    case OwnFile::Download: return "download";
  }
  return "write";
}

QByteArray ownPrefix(OwnFile kind) { return QByteArray(".velmora-") + ownKind(kind) + "-"; }

std::atomic<void (*)(const QString&)> gFolderJudged{nullptr};

// The one refusal of a held folder that is not the folder judged, naming the file (or folder) the
// program was about to reach in it.
QString swappedFolder(const QString& file) {
  return QStringLiteral("没有打开 %1：检查之后、打开之时，它所在的文件夹被换成了别的（例如一个指向别处的链接）；"
                        "程序只在检查过的文件夹中读写文件。")
      .arg(QDir::toNativeSeparators(file));
}

// Removes, in the folder open as `dir`, the entries whose names start with the prefix of one of
// `kinds`; a folder of such a name stays (unlinkat without AT_REMOVEDIR removes none).
void removeOwnLeftoversIn(int dir, std::initializer_list<OwnFile> kinds, bool subfolders, qint64 minAgeSeconds = 0) {
  // A folder held by its path alone is listed through a descriptor of its own.
  const int listed = openAt(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (!entries) {
    systemCalls().close(listed);
    return;
  }
  QList<QByteArray> doomed, folders;
  while (const dirent* entry = ::readdir(entries)) {
    const QByteArray name(entry->d_name);
    if (name == "." || name == "..") continue;
    bool own = false;
    for (OwnFile kind : kinds) own = own || name.startsWith(ownPrefix(kind));
    if (own) doomed << name;
    else if (subfolders) folders << name;
  }
  ::closedir(entries);
  const time_t now = ::time(nullptr);
  for (const QByteArray& name : doomed) {
    struct stat st {};
    if (minAgeSeconds > 0 &&
        (lstatAt(dir, name.constData(), &st) != 0 || now - st.st_mtim.tv_sec < minAgeSeconds))
      continue;
    systemCalls().unlinkat(dir, name.constData(), 0);
  }
  for (const QByteArray& name : folders) {
    // Not through a link: a folder elsewhere is not the program's to tidy.
    const int sub = openAt(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    removeOwnLeftoversIn(sub, kinds, false);
    systemCalls().close(sub);
  }
}
}  // namespace

QString openedPathOf(int fd) {
  char target[4096];
  const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
  const ssize_t n = systemCalls().readlink(link.constData(), target, sizeof target);
  if (n <= 0 || size_t(n) >= sizeof target || target[0] != '/') return {};
  return QFile::decodeName(QByteArray(target, n));
}

namespace {
Standing::Kind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return Standing::Kind::File;
  if (S_ISDIR(mode)) return Standing::Kind::Folder;
  if (S_ISFIFO(mode)) return Standing::Kind::Pipe;
  if (S_ISLNK(mode)) return Standing::Kind::Link;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return Standing::Kind::Device;
  if (S_ISSOCK(mode)) return Standing::Kind::Socket;
  return Standing::Kind::Other;
}
}  // namespace

Standing standingAt(int folder, const QByteArray& name) {
  Standing out;
  if (lstatAt(folder, name.constData(), &out.st) != 0) {
    out.error = errno;
    out.kind = errno == ENOENT || errno == ENOTDIR ? Standing::Kind::Nothing : Standing::Kind::Unseen;
    return out;
  }
  out.kind = kindOf(out.st.st_mode);
  if (out.kind != Standing::Kind::File) return out;
  // As the kernel decides for the effective user: the superuser's rights, a read-only mount and an
  // immutable file included.
  out.readable = systemCalls().faccessat(folder, name.constData(), R_OK, AT_EACCESS) == 0;
  out.writable = systemCalls().faccessat(folder, name.constData(), W_OK, AT_EACCESS) == 0;
  return out;
}

void setBeforeReplaceForTests(void (*hook)(const QString&)) { gBeforeReplace = hook; }
void setAfterOwnFileMadeForTests(void (*hook)(const QString&)) { gAfterOwnFileMade = hook; }
void setAfterPutInPlaceForTests(void (*hook)(const QString&)) { gAfterPutInPlace = hook; }

bool writeFully(int fd, const QByteArray& bytes) {
  const char* at = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const ssize_t n = systemCalls().write(fd, at, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    at += n;
    left -= n;
  }
  return true;
}

void removeOwnLeftovers(const QString& folder, std::initializer_list<OwnFile> kinds, bool subfolders) {
  const int dir = openAt(AT_FDCWD, QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  removeOwnLeftoversIn(dir, kinds, subfolders);
  systemCalls().close(dir);
}

void setFolderJudgedForTests(void (*hook)(const QString&)) { gFolderJudged = hook; }

std::optional<HeldFolder> HeldFolder::forFile(const QString& file, QString* error, void (*afterCheck)(const QString&)) {
  QString judged;
  if (const QString refused = writeRefusal(file, &judged); !refused.isEmpty()) {
    if (error) *error = refused;
    return std::nullopt;
  }
  if (auto hook = afterCheck ? afterCheck : gBeforeReplace.load()) hook(file);
  // Also outside the data folder, the folder written in is the one the name was judged in.
  return openJudged(QFileInfo(QDir::cleanPath(QFileInfo(file).absoluteFilePath())).absolutePath(), judged, &file,
                    error);
}

std::optional<HeldFolder> HeldFolder::open(const QString& folder, QString* error, const QString& file) {
  return openJudged(folder, QString(), file.isEmpty() ? nullptr : &file, error);
}

std::optional<HeldFolder> HeldFolder::openJudged(const QString& folder, QString real, const QString* file,
                                                 QString* error) {
  const QString named = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  const auto cannot = [&](int code) {
    const QString why = systemCause(code);
    if (error)
      *error = file ? QStringLiteral("无法打开文件 %1 所在的文件夹：%2").arg(QDir::toNativeSeparators(*file), why)
                    : QStringLiteral("无法打开文件夹 %1：%2").arg(QDir::toNativeSeparators(folder), why);
    return std::nullopt;
  };
  const auto swapped = [&](const QString& refused) {
    if (error) *error = file ? swappedFolder(*file) : refused.isEmpty() ? swappedFolder(named) : refused;
    return std::nullopt;
  };
  // The one look-up of where the folder is: from here on only that path is opened and judged.
  if (real.isEmpty()) real = QFileInfo(named).canonicalFilePath();
  if (real.isEmpty()) return cannot(ENOENT);
  if (auto hook = gFolderJudged.load()) hook(named);
  // By its path alone: no listing is needed to reach files in it, and the folder is held without
  // the right to read it.
  const int fd = openAt(AT_FDCWD, QFile::encodeName(real).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP || errno == ENOTDIR ? swapped(QString()) : cannot(errno);
  HeldFolder opened(fd, openedPathOf(fd));
  // A folder on the way swapped for a link while it was opened: the folder opened is elsewhere.
  if (opened.path_ != real) return swapped(QString());
  if (const QString refused = folderRefusal(folder, opened.path_); !refused.isEmpty()) return swapped(refused);
  return opened;
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) systemCalls().close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) systemCalls().close(fd_);
}

QString HeldFolder::filePath(const QByteArray& name) const {
  return path_ == QLatin1String("/") ? "/" + QFile::decodeName(name) : path_ + "/" + QFile::decodeName(name);
}

int HeldFolder::makeOwnFile(OwnFile kind, const char* suffix, mode_t mode, QByteArray* name) const {
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    *name = ownPrefix(kind) + QByteArray::number(QRandomGenerator::global()->generate(), 36) + suffix;
    // Exclusive: a file or link already standing at the name is never opened.
    fd = openAt(fd_, name->constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd >= 0)
    if (auto hook = gAfterOwnFileMade.load()) hook(filePath(*name));
  return fd;
}

namespace {
// Where a file system refuses renameat2's flag that keeps a name that is there (network disks and
// FUSE disks answer so), the new name is made another way that never replaces a file: a second name
// for the file (a hard link, which never takes a name that is there) and the first then removed;
// where links are refused too (FAT and exFAT through FUSE), a file made exclusively at the name and
// the file renamed over it, only while the name still holds that very file. False, errno set.
bool linksRefused(int code) { return code == EPERM || code == EOPNOTSUPP || code == ENOSYS || code == EMLINK; }

bool renameOverPlaceholder(int dir, const char* from, const char* to) {
  struct stat source {};
  if (lstatAt(dir, from, &source) != 0) return false;
  const int fd = openAt(dir, to, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat placeholder {}, now {};
  int code = systemCalls().fstat(fd, &placeholder) == 0 ? 0 : errno;
  systemCalls().close(fd);
  // Judged right before it is replaced, as a lock file before its removal: a file put at the name
  // meanwhile, or bytes written into the placeholder, is not the placeholder and stays.
  const auto stillPlaceholder = [&] {
    return lstatAt(dir, to, &now) == 0 && sameFile(now, placeholder) && S_ISREG(now.st_mode) && now.st_size == 0;
  };
  if (!code && !stillPlaceholder()) {
    errno = EEXIST;
    return false;
  }
  if (!code && systemCalls().renameat2(dir, from, dir, to, 0) == 0) return true;
  if (!code) code = errno;
  if (stillPlaceholder()) systemCalls().unlinkat(dir, to, 0);
  errno = code;
  return false;
}

bool renameToNewName(int dir, const char* from, const char* to) {
  if (systemCalls().renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (systemCalls().linkat(dir, from, dir, to, 0) != 0)
    return linksRefused(errno) && renameOverPlaceholder(dir, from, to);
  if (systemCalls().unlinkat(dir, from, 0) == 0) return true;
  // The file keeps its first name, so the second goes: a file is renamed or left as it was.
  const int code = errno;
  struct stat a {}, b {};
  if (lstatAt(dir, to, &a) == 0 && lstatAt(dir, from, &b) == 0 && sameFile(a, b)) systemCalls().unlinkat(dir, to, 0);
  errno = code;
  return false;
}
}  // namespace

bool HeldFolder::putInPlace(const QByteArray& temporary, const struct stat& made, const QByteArray& name,
                            QString* why, bool replace) const {
  auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  const QString swapped = QStringLiteral("写入用的临时文件 %1 在写入时被换成了别的文件").arg(QDir::toNativeSeparators(filePath(temporary)));
  if (!stillMade(*this, temporary, made)) return fail(swapped);
  if (replace ? systemCalls().renameat2(fd_, temporary.constData(), fd_, name.constData(), 0) != 0
              : !renameToNewName(fd_, temporary.constData(), name.constData()))
    return fail(systemError());
  // What was renamed in the moment between the look and the rename is known only now.
  if (!stillMade(*this, name, made)) return fail(swapped);
  if (auto hook = gAfterPutInPlace.load()) hook(filePath(name));
  return true;
}

bool HeldFolder::renameToNew(const QByteArray& from, const QByteArray& to) const {
  return renameToNewName(fd_, from.constData(), to.constData());
}

bool HeldFolder::remove(const QByteArray& name) const { return systemCalls().unlinkat(fd_, name.constData(), 0) == 0; }

bool HeldFolder::openToRead(QFile& file, const QByteArray& name, qint64 maxBytes, QString* error) const {
  return openRegularFileAt(file, fd_, name, O_NOFOLLOW, filePath(name), maxBytes, error);
}

void HeldFolder::removeOwnLeftovers(std::initializer_list<OwnFile> kinds, qint64 minAgeSeconds) const {
  removeOwnLeftoversIn(fd_, kinds, false, minAgeSeconds);
}

std::optional<HeldFolder> privateFolder(QString* why) {
  QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty()) base = QDir::tempPath();
  const QString dir = QStringLiteral("%1/velmora-%2").arg(base).arg(::geteuid());
  const QByteArray native = QFile::encodeName(dir);
  const auto refuse = [&](const QString& cause) {
    *why = QStringLiteral("程序的私用文件夹 %1 无法使用：%2").arg(QDir::toNativeSeparators(dir), cause);
    return std::nullopt;
  };
  if (systemCalls().mkdirat(AT_FDCWD, native.constData(), 0700) != 0 && errno != EEXIST)
    return refuse(systemCause(errno));
  if (standingAt(AT_FDCWD, native).kind != Standing::Kind::Folder) return refuse(QStringLiteral("它不是文件夹"));
  std::optional<HeldFolder> held = HeldFolder::open(dir, why);
  if (!held) return std::nullopt;
  // Judged as it is open: ours, and no one else's to write in.
  struct stat st {};
  if (systemCalls().fstat(held->descriptor(), &st) != 0) return refuse(systemCause(errno));
  if (st.st_uid != ::geteuid()) return refuse(QStringLiteral("它属于别的用户"));
  if ((st.st_mode & 077) &&
      systemCalls().fchmodat(AT_FDCWD, QByteArray("/proc/self/fd/" + QByteArray::number(held->descriptor())).constData(),
                             0700, 0) != 0)
    return refuse(systemCause(errno));
  return held;
}

QString heldPath(const HeldFolder& folder, const QByteArray& name) {
  return QStringLiteral("/proc/self/fd/%1/%2").arg(folder.descriptor()).arg(QFile::decodeName(name));
}

bool stillMade(const HeldFolder& folder, const QByteArray& name, const struct stat& made) {
  struct stat at {};
  return lstatAt(folder.descriptor(), name.constData(), &at) == 0 && S_ISREG(at.st_mode) &&
         sameFile(at, made);
}

bool replaceFileContents(const QString& path, const QByteArray& bytes, QString* error) {
  auto cannot = [&](const QString& why) {
    if (error) *error = QStringLiteral("无法写入文件 %1：%2").arg(path, why);
    return false;
  };
  // Everything below goes through the folder opened once: no name is looked up again on the way.
  const std::optional<HeldFolder> folder = HeldFolder::forFile(path, error);
  if (!folder) return false;
  const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
  struct stat old {};
  const bool replacesFile =
      lstatAt(folder->descriptor(), name.constData(), &old) == 0 && S_ISREG(old.st_mode);
  QByteArray temporary;
  const int fd = folder->makeOwnFile(OwnFile::Write, ".tmp", 0666, &temporary);
  if (fd < 0) return cannot(systemError());
  if (replacesFile) systemCalls().fchmod(fd, old.st_mode & 07777);
  struct stat made {};
  bool ok = writeFully(fd, bytes) && systemCalls().fsync(fd) == 0 && systemCalls().fstat(fd, &made) == 0;
  QString why = ok ? QString() : systemError();
  if (systemCalls().close(fd) != 0 && ok) {
    ok = false;
    why = systemError();
  }
  if (ok) ok = folder->putInPlace(temporary, made, name, &why);
  if (!ok) folder->remove(temporary);
  return ok ? true : cannot(why);
}

bool copyToNewFile(const QString& from, const QString& to, QString* error, const CopyFinish& finish) {
  auto cannot = [&](const QString& why) {
    if (error) *error = QStringLiteral("无法把 %1 复制为 %2：%3").arg(from, to, why);
    return false;
  };
  std::optional<HeldFolder> held = HeldFolder::forFile(to, error);
  if (!held) return false;
  // Shared: what `finish` opens in the folder holds it too.
  const auto folder = std::make_shared<HeldFolder>(std::move(*held));
  QByteArray temporary;
  const int fd = folder->makeOwnFile(OwnFile::Write, ".tmp", 0600, &temporary);
  if (fd < 0) return cannot(systemError());
  // The source is read through an open folder too, never by its name looked up again: a dated
  // copy beside its text through the folder the copy is made in, a source elsewhere through its
  // own folder judged by the same rule. A link at its name is refused, so a text or a folder
  // swapped for a link meanwhile cannot put another file's bytes in the copy.
  const auto folderNamed = [](const QString& file) {
    return QFileInfo(QDir::cleanPath(QFileInfo(file).absoluteFilePath())).absolutePath();
  };
  const bool besideCopy = folderNamed(from) == folderNamed(to);
  std::optional<HeldFolder> elsewhere;
  QString why;
  if (!besideCopy) elsewhere = HeldFolder::open(folderNamed(from), &why);
  const HeldFolder* through = besideCopy ? &*folder : elsewhere ? &*elsewhere : nullptr;
  QFile source;
  bool ok = through && openRegularFileAt(source, through->descriptor(), QFile::encodeName(QFileInfo(from).fileName()),
                                         O_NOFOLLOW, from, -1, &why);
  // A source that cannot be reached is named by its own refusal: the copy is named beside it once.
  if (!ok) {
    folder->remove(temporary);
    if (error) *error = QStringLiteral("无法建立 %1：%2").arg(to, why);
    return false;
  }
  // A block at a time: a copy kept aside may be of a file of any size.
  while (ok && !source.atEnd()) {
    errno = 0;
    const QByteArray block = source.read(1 << 20);
    if (block.isEmpty() && source.error() != QFileDevice::NoError) {
      ok = false;
      why = fileCause(source, errno);
    } else if (!writeFully(fd, block)) {
      ok = false;
      why = systemError();
    }
    if (block.isEmpty()) break;
  }
  struct stat made {};
  if (ok && (systemCalls().fsync(fd) != 0 || systemCalls().fstat(fd, &made) != 0)) {
    ok = false;
    why = systemError();
  }
  if (systemCalls().close(fd) != 0 && ok) {
    ok = false;
    why = systemError();
  }
  if (ok && finish) ok = finish(folder, temporary, made, &why);
  if (ok) ok = folder->putInPlace(temporary, made, QFile::encodeName(QFileInfo(to).fileName()), &why, false);
  if (!ok) folder->remove(temporary);
  return ok ? true : cannot(why);
}

QString datedSiblingPath(const QString& path, const QString& label, QString* error) {
  const QFileInfo info(path);
  const QString dated = " " + label + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString ext = info.suffix().isEmpty() ? QString() : "." + info.suffix();
  // The files SQLite keeps beside a database move along under the new name with their own endings.
  constexpr qsizetype kLongestCompanion = sizeof("-journal") - 1;
  QString stem = info.completeBaseName();
  for (int n = 1;; ++n) {
    const QString tail = dated + (n > 1 ? "-" + QString::number(n) : QString()) + ext;
    const qsizetype room = NAME_MAX - kLongestCompanion - QFile::encodeName(tail).size();
    while (!stem.isEmpty() && QFile::encodeName(stem).size() > room)
      stem.chop(stem.size() > 1 && stem.back().isLowSurrogate() ? 2 : 1);
    const QString target = info.dir().filePath(stem + tail);
    // A link whose target is gone takes its name as much as a file does; a name that cannot be
    // looked at is never taken for free, nor passed over for the next number.
    const Standing at = standingAt(AT_FDCWD, QFile::encodeName(target));
    if (at.kind == Standing::Kind::Nothing) return target;
    if (at.kind == Standing::Kind::Unseen) {
      if (error)
        *error = QStringLiteral("无法为 %1 取一个新的名字来保存它：%2").arg(path, systemCause(at.error));
      return {};
    }
  }
}

QString moveAsideDated(const QString& path, const QString& label, QString* error) {
  const QString target = datedSiblingPath(path, label, error);
  if (target.isEmpty()) return {};
  auto cannot = [&](const QString& why) {
    if (error) *error = QStringLiteral("无法把 %1 改名为 %2%3").arg(path, target, why.isEmpty() ? QString() : "：" + why);
    return QString();
  };
  // Renamed within the folder opened once: a folder swapped for another meanwhile moves nothing
  // of the other, and a name that appeared at the target stays.
  QString why;
  const std::optional<HeldFolder> folder = HeldFolder::open(QFileInfo(path).absolutePath(), &why);
  if (!folder) return cannot(why);
  const QByteArray from = QFile::encodeName(QFileInfo(path).fileName());
  const QByteArray to = QFile::encodeName(QFileInfo(target).fileName());
  if (!folder->renameToNew(from, to)) return cannot(systemError());
  for (const char* companion : {"-journal", "-wal", "-shm"}) folder->renameToNew(from + companion, to + companion);
  return target;
}

}  // namespace velmora
