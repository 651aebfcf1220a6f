#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "store/FileAccess.h"
#include "store/LockFile.h"

namespace velmora {

namespace {
QString runtimeFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir;
}

// Why no lock file can be made in `folder` (`what` names it: the data folder, or a folder): `code`,
// errno of the step that failed, or else (0) what a small file of the program's own, written and
// synced there, meets; empty where no cause is found.
QString cannotLock(const QString& folder, const QString& what, int code = 0) {
  QString refused;
  if (code) {
  } else if (const std::optional<HeldFolder> held = HeldFolder::open(folder, &refused)) {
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
// no owner to read is left that long to the copy that may be writing it. A lock found held is
// looked at that long before it counts as another copy's (a starting copy that removes an old
// lock holds it for a moment).
constexpr LockFile::Wait kStartWait{3000, 100};
}  // namespace

QString SingleInstance::keyForDataFolder(const QString& folder) {
  QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty()) canonical = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
  return QStringLiteral("velmora-") + QString::fromLatin1(hash);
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
  lock_ = std::make_unique<LockFile>(path);
  switch (lock_->take(kStartWait)) {
    case LockFile::Outcome::Taken: break;
    // Its file lock held, or its owner running on this machine as this program.
    case LockFile::Outcome::Held: return Start::AnotherCopy;
    case LockFile::Outcome::HeldElsewhere:
      // No copy here to bring forward: the player, who knows whether it still runs there, decides.
      return cannot(QStringLiteral("%1 %2 中的锁文件 %3 属于另一台电脑（%4）上的本程序，所以程序没有启动："
                                   "从这台电脑无法知道那里的本程序是否还在运行，而两个副本不能同时使用同一个%1。"
                                   "如果那台电脑上的本程序已经退出，请把 %3 移走后再启动本程序。")
                        .arg(what, QDir::toNativeSeparators(folder), QDir::toNativeSeparators(path),
                             lock_->owner().machineName()));
    case LockFile::Outcome::NotALockFile:
      // Taken for a lock held for good, it would keep every start out with no copy running.
      return cannot(QStringLiteral("%1 %2 中的 %3 不是普通文件，所以程序没有启动：程序在那里存放它的锁文件（防止同时运行两个副本），"
                                   "那里只能是一个普通文件或者什么也没有。请把 %3 移走后再启动本程序。")
                        .arg(what, QDir::toNativeSeparators(folder), QDir::toNativeSeparators(path)));
    case LockFile::Outcome::CannotMake: {
      const QString cause = cannotLock(folder, what, lock_->error());
      return cannot(!cause.isEmpty() ? cause
                                     : QStringLiteral("程序无法在%1 %2 中建立锁文件（原因不明），所以没有启动。")
                                           .arg(what, QDir::toNativeSeparators(folder)));
    }
    case LockFile::Outcome::CannotRemove:
      // No copy's lock: the folder may not be written (a disk mounted read-only after a crash), or
      // the file may not be removed.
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
