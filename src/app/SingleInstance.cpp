#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/FileAccess.h"

namespace velmora {

namespace {
QString runtimeFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir;
}

// Why no lock file can be made in `folder` (`what` names it: the data folder, or a folder); empty
// where no cause is found. QLockFile tells no more than that it failed, so a small file of the
// program's own is written and synced there to learn the system's cause.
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
  } else {
    // The folder's own refusal speaks of a folder swapped while it was opened; one that is not
    // there, or no folder, is told by its cause.
    struct stat st {};
    code = ::stat(QFile::encodeName(folder).constData(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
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
      if (code) refused = systemCause(code);
      if (refused.isEmpty()) return {};
      return QStringLiteral("程序无法在%1 %2 中建立锁文件（%3），所以没有启动。").arg(what, named, refused);
  }
}

// A copy that starts writes its owner into its lock file right after making it: a lock file with
// no owner to read is left that long to the copy that may be writing it.
constexpr qint64 kOwnerGraceMs = 3000;

// Why what stands at the lock's name `path` is no lock file (a folder, a pipe, a link, a device):
// QLockFile would take it for a lock held for good, and reading a pipe there waits for a writer.
// Empty for a regular file or nothing.
QString notALockFile(const QString& path, const QString& folder, const QString& what) {
  const Standing::Kind kind = standingAt(AT_FDCWD, QFile::encodeName(path)).kind;
  if (kind == Standing::Kind::Nothing || kind == Standing::Kind::File || kind == Standing::Kind::Unseen) return {};
  return QStringLiteral("%1 %2 中的 %3 不是普通文件，所以程序没有启动：程序在那里存放它的锁文件（防止同时运行两个副本），"
                        "那里只能是一个普通文件或者什么也没有。请把 %3 移走后再启动本程序。")
      .arg(what, QDir::toNativeSeparators(folder), QDir::toNativeSeparators(path));
}

// Whether a process holds the lock file at `path` as QLockFile holds its own, whatever the file
// says of its owner.
bool heldByAProcess(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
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
  const QString folder = lockFolder_.isEmpty() ? runtimeFolder() : lockFolder_;
  const QString what = lockFolder_.isEmpty() ? QStringLiteral("文件夹") : QStringLiteral("数据文件夹");
  const QString path = lockFolder_.isEmpty() ? folder + "/" + key_ + ".lock" : folder + "/." + key_ + ".lock";
  const auto cannot = [why](const QString& text) {
    if (why) *why = text;
    return Start::CannotLock;
  };
  lock_ = std::make_unique<QLockFile>(path);
  lock_->setStaleLockTime(0);
  QElapsedTimer watched;
  watched.start();
  // Qt removes a lock whose owner, on this host, runs no more; what it cannot read an owner from
  // is no copy's lock either, and is removed here once no starting copy may still be writing it.
  while (true) {
    if (const QString refused = notALockFile(path, folder, what); !refused.isEmpty()) return cannot(refused);
    if (lock_->tryLock(100)) break;
    if (lock_->error() != QLockFile::LockFailedError) {
      const QString cause = cannotLock(folder, what);
      return cannot(!cause.isEmpty() ? cause
                                     : QStringLiteral("程序无法在%1 %2 中建立锁文件（原因不明），所以没有启动。")
                                           .arg(what, QDir::toNativeSeparators(folder)));
    }
    qint64 pid = 0;
    QString host, app;
    // An owner running on this host, or one on another host, whose running Qt cannot tell.
    if (lock_->getLockInfo(&pid, &host, &app)) return Start::AnotherCopy;
    const QFileInfo file(path);
    const qint64 age = std::llabs(file.lastModified().msecsTo(QDateTime::currentDateTime()));
    if (!file.exists() || (age < kOwnerGraceMs && watched.elapsed() < kOwnerGraceMs)) {
      QThread::msleep(100);
      continue;
    }
    // Gone also where a copy starting beside this one removed it first.
    if (watched.elapsed() < 3 * kOwnerGraceMs && (lock_->removeStaleLockFile() || !QFileInfo::exists(path))) continue;
    // Not removed (or not for good): a copy may hold it with its owner unreadable, the folder may
    // not be written (a disk mounted read-only after a crash), or the file may not be removed.
    if (heldByAProcess(path)) return Start::AnotherCopy;
    if (const QString cause = cannotLock(folder, what); !cause.isEmpty()) return cannot(cause);
    return cannot(QStringLiteral("%1 %2 中的锁文件 %3 不属于任何正在运行的副本，但程序无法删除它，所以没有启动。"
                                 "请把 %3 移走后再启动本程序。")
                      .arg(what, QDir::toNativeSeparators(folder), QDir::toNativeSeparators(path)));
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
