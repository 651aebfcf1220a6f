/*
 * Builds the addresses of the downloadable history files and fetches one file at a time into
 * memory. The URL functions all go through onHost, and their result is meant for fetchFile, which
 * starts the request, waits in a local event loop and turns the outcome into a FetchResult. Timers
 * and reply signals can each abort the transfer; they leave a flag behind, and the flags are read
 * once the reply has finished. The state shared between calls is the default time-out.
 */
#include "engine/history/HistoryDownload.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "domain/OutsideText.h"

namespace velmora {

namespace {
// Used by fetchFile when its caller passes no positive time-out.
int gTimeoutMs = 30000;
}  // namespace

const QStringList& downloadGames() {
  static const QStringList games = {
      "安徽风采15选5", "安徽风采25选5", "安徽体育21选5", "楚天风采22选5", "福建风采20选5", "福建体育22选5",
      "广西风采21选5", "广西体育20选5", "贵州体育21选5", "河北体育20选5", "河南体育21选5", "湖北体育21选5",
      "湖南风采22选5", "湖南体育21选5", "黄河风采20选5", "吉林风采21选5", "吉林体育21选5", "江苏风采15选5",
      "江苏体育22选5", "江西风采21选5", "江西体育20选5", "辽宁风采25选4", "龙江风采22选5", "龙江体育21选5",
      "内蒙风采22选5", "南粤风采26选5", "齐鲁风采23选5", "区域体育联网22选5", "三晋风采21选5", "山东体育21选5",
      "陕西风采21选5", "上海体育22选5", "天津风采15选5", "天津风采25选5", "天津体育21选5", "西北体育22选5",
      "燕赵风采20选5", "云贵川天天乐22选5", "云南体育21选5", "浙江风采15选5", "浙江体育20选5", "中原风采22选5",
      "重庆风采20选5", "重庆体育15选5"};
  return games;
}

// Looks for the two digits at fixed distances from the end. "楚天风采22选5" has 22 four characters from
// the end; the second try, six from the end, serves names with two more characters after that. A
// result of 0 from the first try, "00" included, leads to the second.
int poolSizeFromGameName(const QString& game) {
  auto twoDigitsAt = [&](int fromEnd) {
    // A shorter name would give mid() a negative start and fewer than two characters to index
    // below.
    if (game.size() < fromEnd) return 0;
    const QString two = game.mid(game.size() - fromEnd, 2);
    bool ok = false;
    const int n = two.toInt(&ok);
    // toInt() also accepts a sign, so "+5" would pass as 5 without the digit tests.
    return ok && two[0].isDigit() && two[1].isDigit() ? n : 0;
  };
  const int n = twoDigitsAt(4);
  return n ? n : twoDigitsAt(6);
}

// A transfer already running keeps its limit, because fetchFile copies the value at its start.
void setDownloadTimeout(int ms) { gTimeoutMs = ms; }

// Joins a configured host and an absolute path. The host may carry a scheme and a path of its own:
// the scheme is kept, with https put in when there is none, and the path goes in front of the new
// one. Trailing slashes are cut first, as the added path begins with one.
static QUrl onHost(const QString& host, const QString& path) {
  QString base = host;
  if (!base.contains("://")) base = "https://" + base;
  while (base.endsWith('/')) base.chop(1);
  QUrl url(base);
  // setPath() takes the path as decoded text, so the Chinese file names need no escaping by the
  // callers.
  url.setPath(url.path() + path);
  return url;
}

QUrl historyTextUrl(const QString& host, const QString& game) {
  return onHost(host, "/download/lshm/TXT/" + game + QStringLiteral("历史开奖号码.Txt"));
}
QUrl historyDatabaseUrl(const QString& host, const QString& game) {
  return onHost(host, "/download/lshm/" + game + ".mdb");
}
QUrl fallbackDatabaseUrl(const QString& host, int gameIndex) {
  return onHost(host, QStringLiteral("/download/lshm/Zintra%1.mdb").arg(gameIndex));
}

namespace {

// Fills in the scheme's default port, so that an https address without a port equals the same one
// with 443 written out.
int effectivePort(const QUrl& url) { return url.port(url.scheme().compare("https", Qt::CaseInsensitive) == 0 ? 443 : 80); }

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', 0); }

// Why a transfer failed, in the program's words; the toolkit's own text (English) goes to the log.
QString networkCause(const QNetworkReply& reply) {
  qWarning("download of %s failed: %s", qUtf8Printable(reply.url().toDisplayString()),
           qUtf8Printable(reply.errorString()));
  // fetchFile reports its own aborts, and any HTTP status other than 200, before it asks for this
  // text. A cancelled operation seen here was therefore not ended by one of its flags.
  switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("无法连接到服务器：服务器拒绝了连接");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("服务器在传送完成之前关闭了连接");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到服务器（请检查服务站点的地址和网络连接）");
    case QNetworkReply::TimeoutError: return QStringLiteral("连接服务器超时");
    case QNetworkReply::OperationCanceledError: return QStringLiteral("连接在完成之前被中止");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("无法与服务器建立安全连接（证书或加密协议不被接受）");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return QStringLiteral("网络暂时不可用");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return QStringLiteral("无法通过代理服务器连接");
    case QNetworkReply::ContentNotFoundError: return QStringLiteral("服务器上没有这个文件");
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::AuthenticationRequiredError: return QStringLiteral("服务器拒绝提供这个文件");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure: return QStringLiteral("服务器的回答不符合传送协议");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("服务器的转址无法跟随");
    default: return QStringLiteral("原因不明，网络错误代码 %1").arg(int(reply.error()));
  }
}

}  // namespace

// Host names are compared without regard to case, and ports after their defaults are filled in.
// Any scheme other than http and https is refused before that.
bool redirectStaysWithService(const QUrl& from, const QUrl& to) {
  const QString scheme = to.scheme().toLower();
  if (scheme != "http" && scheme != "https") return false;
  if (from.scheme().compare("https", Qt::CaseInsensitive) == 0 && scheme != "https") return false;
  return from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && effectivePort(from) == effectivePort(to);
}

// Blocks the caller until the reply has finished, whatever ended it. Data is handed over just with
// `ok` set; in the other cases `error` holds the reason. `cancel` is polled during the wait, so it
// must outlive the call.
FetchResult fetchFile(const QUrl& url, qint64 maxBytes, int timeoutMs, const std::atomic<bool>* cancel) {
  FetchResult out;
  if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) {
    out.error = QStringLiteral("下载地址无效: %1").arg(quotedOutside(url.toString()));
    return out;
  }
  const int limitMs = timeoutMs > 0 ? timeoutMs : gTimeoutMs;
  // Owns the reply. It is declared before the loop, so the loop is destroyed first and takes the
  // connections to the lambdas with it before the reply goes.
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  // Under this policy the reply stops at each redirect until redirectAllowed is emitted, which
  // gives the handler below its say.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QTimer cancelWatch;
  bool tooLarge = false, timedOut = false, cancelled = false;
  QUrl refusedRedirect;
  // The abort makes the reply finish, which quits the loop. The reply's error would then just say
  // that it was cancelled, so the flag keeps the real reason.
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    reply->abort();
  });
  QObject::connect(&cancelWatch, &QTimer::timeout, &loop, [&] {
    if (cancel && cancel->load()) {
      cancelled = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
    // Each target is compared with the address first asked for, not with the previous hop, so a
    // chain of redirects cannot drift away step by step.
    if (redirectStaysWithService(url, target)) {
      Q_EMIT reply->redirectAllowed();
    } else {
      refusedRedirect = target;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
    // `total` stops a file whose announced size is too large early; it is -1 when the server gives
    // no size, and then `received` sets the limit. Exactly maxBytes is still accepted.
    if (received > maxBytes || total > maxBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // Limits the whole transfer, not a pause in it: a slow download that is still moving is cut off
  // as well.
  timer.start(limitMs);
  // The flag is an atomic without a signal, so it is looked at every 50 ms.
  if (cancel) cancelWatch.start(50);
  // The player waits for the transfer; clicks meanwhile must not start another command. A transfer
  // that can be cancelled runs under a modal dialog, whose Cancel button takes the clicks.
  const QEventLoop::ProcessEventsFlags flags = cancel ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
  // A reply that has already finished has sent its quit, and exec() would wait for one that never
  // comes.
  if (!reply->isFinished()) loop.exec(flags);
  // An exit of the application ends every event loop of the thread (and keeps new ones from
  // starting): the transfer is still waited for, or a part of it would pass for the whole file.
  while (!reply->isFinished()) loop.processEvents(flags | QEventLoop::WaitForMoreEvents);
  // Stays 0 when no HTTP answer arrived, which leaves the report to the network error below.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // The flags come before the status and the reply's error, since an aborted reply carries an
  // error too. If several are set, a cancel wins.
  if (cancelled) {
    out.cancelled = true;
    out.error = QStringLiteral("下载已取消");
  } else if (refusedRedirect.isValid()) {
    out.error = QStringLiteral("服务器把下载转到了服务站点以外的地址 %1，没有跟随").arg(quotedOutside(refusedRedirect.toString()));
  } else if (tooLarge) {
    out.error = QStringLiteral("下载的文件太大（超过 %1 MB）").arg(megabytes(maxBytes));
  } else if (timedOut) {
    out.error = QStringLiteral("下载超时（%1 秒内没有完成）").arg(limitMs / 1000.0);
  } else if (status != 0 && status != 200) {
    out.error = QStringLiteral("服务器回答 %1（%2）")
                    .arg(status)
                    .arg(quotedOutsideUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
  } else if (reply->error() != QNetworkReply::NoError) {
    out.error = networkCause(*reply);
  } else {
    out.data = reply->readAll();
    // Checks the bytes really read, whatever the progress signals reported, and drops them so that
    // a failed result carries no data.
    if (out.data.size() > maxBytes) {
      out.data.clear();
      out.error = QStringLiteral("下载的文件太大（超过 %1 MB）").arg(megabytes(maxBytes));
    } else {
      out.ok = true;
    }
  }
  reply->deleteLater();
  return out;
}

}  // namespace velmora
