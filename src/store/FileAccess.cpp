#include "store/FileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/Paths.h"

namespace velmora {

namespace {
QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', bytes % (1024 * 1024) ? 1 : 0); }
}  // namespace

bool openRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* error) {
  auto refuse = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QByteArray native = QFile::encodeName(path);
  // Without O_NONBLOCK, opening a pipe waits until something opens its other end.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(QStringLiteral("无法打开文件 %1：%2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(QStringLiteral("%1 不是普通文件，无法读取。").arg(path));
  }
  if (maxBytes >= 0 && st.st_size > maxBytes) {
    ::close(fd);
    return refuse(QStringLiteral("文件 %1 有 %2 MB，超过了可以读取的 %3 MB，没有读取。")
                      .arg(path, megabytes(st.st_size), megabytes(maxBytes)));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return refuse(QStringLiteral("无法打开文件 %1：%2").arg(path, file.errorString()));
  }
  return true;
}

namespace {
std::atomic<void (*)(const QString&)> gBeforeReplace{nullptr};

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Where the folder open as `fd` really is (the system's own record of it), empty when unknown.
QString folderOf(int fd) { return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget(); }

bool writeAll(int fd, const QByteArray& bytes) {
  const char* at = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    left -= n;
  }
  return true;
}
}  // namespace

void setBeforeReplaceForTests(void (*hook)(const QString&)) { gBeforeReplace = hook; }

bool replaceFileContents(const QString& path, const QByteArray& bytes, QString* error) {
  auto refuse = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (const QString refused = writeRefusal(path); !refused.isEmpty()) return refuse(refused);
  const QFileInfo named(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  const QString folder = named.absolutePath();
  const QString judged = resolvedPath(folder);
  if (auto hook = gBeforeReplace.load()) hook(path);
  auto cannot = [&](const QString& why) { return refuse(QStringLiteral("无法写入文件 %1：%2").arg(path, why)); };
  // Everything below goes through the folder opened once: no name is looked up again on the way.
  const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return cannot(systemError());
  const QString opened = folderOf(dir);
  if (!opened.isEmpty() && opened != judged) {
    ::close(dir);
    return refuse(QStringLiteral("没有写入文件 %1：它的文件夹在写入之前被换成了别处的文件夹；程序只写入它自己文件夹中的文件。")
                      .arg(QDir::toNativeSeparators(path)));
  }
  const QByteArray name = QFile::encodeName(named.fileName());
  struct stat old {};
  const bool replacesFile = ::fstatat(dir, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  QByteArray temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = ".write-" + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
    // Exclusive: a file or link already standing at the name is never opened.
    fd = ::openat(dir, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const QString why = systemError();
    ::close(dir);
    return cannot(why);
  }
  if (replacesFile) ::fchmod(fd, old.st_mode & 07777);
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  QString why = ok ? QString() : systemError();
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = systemError();
  }
  if (ok && ::renameat(dir, temporary.constData(), dir, name.constData()) != 0) {
    ok = false;
    why = systemError();
  }
  if (!ok) ::unlinkat(dir, temporary.constData(), 0);
  ::close(dir);
  return ok ? true : cannot(why);
}

bool makePrivateFolder(const QString& path) {
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

bool makePrivateFile(const QString& path) {
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                         QFileDevice::WriteUser);
}

}  // namespace velmora
