#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace velmora {

namespace {
QString runtimeFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir;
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

bool SingleInstance::acquire() {
  // In the data folder itself: every copy that works on the folder finds it there, whatever its
  // runtime folder.
  lock_ = std::make_unique<QLockFile>(lockFolder_.isEmpty() ? runtimeFolder() + "/" + key_ + ".lock"
                                                            : lockFolder_ + "/." + key_ + ".lock");
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(100)) return false;
  server_ = new QLocalServer(this);
  QLocalServer::removeServer(key_);
  server_->listen(key_);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      if (handler_) handler_();
    }
  });
  return true;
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
