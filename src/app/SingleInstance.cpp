#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "store/FileAccess.h"
#include "store/LockFile.h"

namespace velmora {

namespace {
// The runtime folder where earlier builds kept their lock, named as Qt names it, but neither made
// nor warned of where it is missing.
QString runtimeFolder() {
  if (const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR"); !dir.isEmpty()) return dir;
  const passwd* user = ::getpwuid(::geteuid());
  return QDir::tempPath() + "/runtime-" + (user ? QString::fromLocal8Bit(user->pw_name) : QString());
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

namespace {
// The local socket of the copy on `folder`: named by what every path to the folder leads to, its
// device and inode.
QString serverFor(const QString& folder) {
  struct stat st {};
  if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return {};
  return QStringLiteral("velmora-%1-%2").arg(quint64(st.st_dev), 0, 16).arg(quint64(st.st_ino), 0, 16);
}

// A lock an earlier build took for a copy on the data folder, and the local socket that copy listens
// on; `taken`, whether this copy takes it too.
struct EarlierLock {
  QString path, server;
  bool taken = false;
};

// The locks earlier builds took for a copy on `folder`: in the folder, named by a hash of the path
// the copy had to it (with its user's name before that), whatever that path and that user; in the
// runtime folder, for this user, named by a hash of the folder's canonical path, of its path as
// written, and, the first build's, by the user alone. The last build's by this path comes first,
// taken by this copy as well: a copy of that build started beside this one meets it held.
std::vector<EarlierLock> earlierLocks(const QString& folder) {
  const auto hash = [](const QString& path) {
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
  };
  QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty()) canonical = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  const QString lastBuilds = QStringLiteral("velmora-") + hash(canonical);
  std::vector<EarlierLock> locks{{folder + "/." + lastBuilds + ".lock", lastBuilds, true}};
  static const QRegularExpression inFolder(QStringLiteral("^\\.(velmora-(?:.+-)?[0-9a-f]{12})\\.lock$"));
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (const QRegularExpressionMatch m = inFolder.match(name); m.hasMatch() && m.captured(1) != lastBuilds)
      locks.push_back({folder + "/" + name, m.captured(1)});
  }
  const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
  QStringList keys{QStringLiteral("velmora-%1-%2").arg(user, hash(canonical))};
  if (const QString written = QDir::cleanPath(folder); written != canonical)
    keys << QStringLiteral("velmora-%1-%2").arg(user, hash(written));
  keys << QStringLiteral("velmora-") + user;
  const QString runtime = runtimeFolder();
  for (const QString& key : keys) locks.push_back({runtime + "/" + key + ".lock", key});
  return locks;
}
}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent) : QObject(parent), folder_(dataFolder) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

SingleInstance::Start SingleInstance::acquire(QString* why) {
  // In the data folder itself: every copy that works on the folder finds it there, whatever its
  // runtime folder and its path to the folder.
  const QString& folder = folder_;
  const QString what = QStringLiteral("数据文件夹");
  const QString path = folder + "/" + kLockName;
  const auto cannot = [why](const QString& text) {
    if (why) *why = text;
    return Start::CannotLock;
  };
  const auto elsewhere = [&](const QString& lockPath, const LockFile::Owner& owner) {
    // No copy here to bring forward: the player, who knows whether it still runs there, decides.
    return cannot(QStringLiteral("%1 %2 中的锁文件 %3 属于另一台电脑（%4）上的本程序，所以程序没有启动："
                                 "从这台电脑无法知道那里的本程序是否还在运行，而两个副本不能同时使用同一个%1。"
                                 "如果那台电脑上的本程序已经退出，请把 %3 移走后再启动本程序。")
                      .arg(what, QDir::toNativeSeparators(folder), QDir::toNativeSeparators(lockPath),
                           owner.machineName()));
  };
  runningServer_ = serverFor(folder);
  lock_ = std::make_unique<LockFile>(path);
  switch (lock_->take(kStartWait)) {
    case LockFile::Outcome::Taken: break;
    // Its file lock held, or its owner running on this machine as this program.
    case LockFile::Outcome::Held: return Start::AnotherCopy;
    case LockFile::Outcome::HeldElsewhere: return elsewhere(path, lock_->owner());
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
  // A copy of an earlier build knows only its own lock: one it holds is a copy running on this
  // folder. Looked at once this copy's lock is held, so that a copy of this build starting now
  // meets this one.
  for (const EarlierLock& earlier : earlierLocks(folder)) {
    auto old = std::make_unique<LockFile>(earlier.path);
    std::optional<LockFile::Outcome> holder;
    if (!earlier.taken) {
      holder = old->holder();
    } else if (const LockFile::Outcome got = old->take(kStartWait); got == LockFile::Outcome::Taken) {
      lastBuildsLock_ = std::move(old);
      continue;
    } else if (got == LockFile::Outcome::Held || got == LockFile::Outcome::HeldElsewhere) {
      // What else stands there keeps no copy of that build out of this one's way: this copy runs.
      holder = got;
    }
    if (!holder) continue;
    lock_.reset();
    lastBuildsLock_.reset();
    if (*holder == LockFile::Outcome::HeldElsewhere) return elsewhere(earlier.path, old->owner());
    runningServer_ = earlier.server;
    return Start::AnotherCopy;
  }
  server_ = new QLocalServer(this);
  QLocalServer::removeServer(runningServer_);
  server_->listen(runningServer_);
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
  if (runningServer_.isEmpty()) return false;
  socket.connectToServer(runningServer_);
  if (!socket.waitForConnected(1000)) return false;
  socket.write("activate");
  socket.waitForBytesWritten(500);
  socket.disconnectFromServer();
  return true;
}

}  // namespace velmora
