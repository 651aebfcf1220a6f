/*
 * Plays the download service inside the test process. A test registers answers by path and hands
 * host() to the code it exercises; serve() then gathers a connection's bytes until the request
 * header is complete, notes the path and sends the registered answer. Each connection carries one
 * request, and nothing is served unless the thread's event loop turns.
 */
#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace velmora::test {

// A tiny HTTP server on 127.0.0.1 for the download tests: answers GET requests from a table of
// paths; anything else gets 404. Runs in the test's thread, served by the fetch's event loop.
class LoopbackServer : public QObject {
 public:
  struct Answer {
    int status = 200;
    QByteArray body;
    QByteArray location;  // a redirect's target
    bool silent = false;  // takes the request and never answers
    QByteArray reason = "X";  // the status line's reason phrase
  };

  LoopbackServer() {
    // Port 0 lets the system pick a free port, so two servers can run side by side.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      // One signal may stand for several waiting connections, hence the loop.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  void put(const QString& path, const QByteArray& body, int status = 200, const QByteArray& reason = "X") {
    answers_[path] = {status, body, {}, false, reason};
  }
  void redirect(const QString& path, const QString& target) { answers_[path] = {302, {}, QUrl(target).toEncoded(), false}; }
  void silence(const QString& path) { answers_[path] = {200, {}, {}, true}; }
  const QStringList& requested() const { return requested_; }

 private:
  void serve(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    if (buffer.size() > 65536) {
      socket->abort();
      return;
    }
    if (!buffer.contains("\r\n\r\n")) return;
    const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
    // buffer refers to the entry removed here and must not be used afterwards; first already holds
    // its own copies.
    pending_.remove(socket);
    const QString path = first.size() > 1 ? QUrl::fromPercentEncoding(first[1]) : QString();
    requested_ << path;
    const Answer answer = answers_.value(path, Answer{404, "not found", {}, false});
    // The path was noted above, so an unanswered request still shows in requested(); the socket is
    // left open for the client to give up on.
    if (answer.silent) return;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + answer.reason + "\r\nContent-Length: " +
                       QByteArray::number(answer.body.size()) + "\r\n" +
                       (answer.location.isEmpty() ? QByteArray() : "Location: " + answer.location + "\r\n") +
                       "Connection: close\r\n\r\n" + answer.body;
    socket->write(reply);
    // The socket closes only after the written reply has gone out.
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  QMap<QString, Answer> answers_;
  QMap<QTcpSocket*, QByteArray> pending_;
  QStringList requested_;
};

}  // namespace velmora::test
