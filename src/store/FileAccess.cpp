#include "store/FileAccess.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool makePrivateFolder(const QString& path) {
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

bool makePrivateFile(const QString& path) {
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                         QFileDevice::WriteUser);
}

}  // namespace velmora
