#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

#include "store/FileAccess.h"

namespace velmora {

namespace {
QString runtimeFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir;
}

// Why no lock file could be made in `folder` (`what` names it: the data folder, or a folder).
// QLockFile tells no more than that it failed, so a small file of the program's own is written
// and synced there to learn the system's cause.
QString cannotLock(const QString& folder, const QString& what) {
  int code = 0;
  QString refused;
  if (const std::optional<HeldFolder> held = HeldFolder::open(folder, &refused)) {
    QByteArray name;
    const int fd = held->makeOwnFile(OwnFile::Write, ".probe", 0600, &name);
    if (fd < 0) {
      code = errno;
    } else {
      if (!writeFully(fd, QByteArray(512, '\n')) || ::fsync(fd) != 0) code = errno;
      ::close(fd);
      held->remove(name);
    }
  }
  const QString named = QDir::toNativeSeparators(folder);
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("%1 %2 %3，程序无法在其中写入，所以没有启动。请腾出磁盘空间后再启动本程序。")
          .arg(what, named, code == ENOSPC ? QStringLiteral("所在的磁盘已满") : QStringLiteral("所在磁盘上的配额已用完"));
    case EFBIG:
      return QStringLiteral("程序在%1 %2 中写入的文件超出了允许的文件大小，无法写入，所以没有启动。").arg(what, named);
    case EACCES:
    case EPERM:
    case EROFS:
      return QStringLiteral("%1 %2 无法写入（它是只读的，或者没有写入它的权限），所以程序没有启动。"
                            "请让这个文件夹可以写入后再启动本程序。")
          .arg(what, named);
    default:
      if (code) refused = QString::fromLocal8Bit(std::strerror(code));
      return QStringLiteral("程序无法在%1 %2 中建立锁文件（%3），所以没有启动。")
          .arg(what, named, refused.isEmpty() ? QStringLiteral("原因不明") : refused);
  }
}
}  // namespace

QString SingleInstance::keyForDataFolder(const QString& folder, const QString& user) {
  QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty()) canonical = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
  return QStringLiteral("velmora-") + user + "-" + QString::fromLatin1(hash);
}

SingleInstance::SingleInstance(const QString& key, const QString& lockFolder, QObject* parent)
    : QObject(parent), key_(key), lockFolder_(lockFolder) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

SingleInstance::Start SingleInstance::acquire(QString* why) {
  // In the data folder itself: every copy that works on the folder finds it there, whatever its
  // runtime folder.
  lock_ = std::make_unique<QLockFile>(lockFolder_.isEmpty() ? runtimeFolder() + "/" + key_ + ".lock"
                                                            : lockFolder_ + "/." + key_ + ".lock");
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(100)) {
    if (lock_->error() == QLockFile::LockFailedError) return Start::AnotherCopy;
    if (why)
      *why = lockFolder_.isEmpty() ? cannotLock(runtimeFolder(), QStringLiteral("文件夹"))
                                   : cannotLock(lockFolder_, QStringLiteral("数据文件夹"));
    return Start::CannotLock;
  }
  server_ = new QLocalServer(this);
  QLocalServer::removeServer(key_);
  server_->listen(key_);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      if (handler_) handler_();
    }
  });
  return Start::Alone;
}

bool SingleInstance::signalRunningCopy() {
  QLocalSocket socket;
  socket.connectToServer(key_);
  if (!socket.waitForConnected(1000)) return false;
  socket.write("activate");
  socket.waitForBytesWritten(500);
  socket.disconnectFromServer();
  return true;
}

}  // namespace velmora
