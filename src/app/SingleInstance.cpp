#include "app/SingleInstance.h"

#include <QDir>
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

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent), key_(key) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

bool SingleInstance::acquire() {
  lock_ = std::make_unique<QLockFile>(runtimeFolder() + "/" + key_ + ".lock");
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
