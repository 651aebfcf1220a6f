#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>

namespace velmora {

// The regional games whose history the download service publishes, in picker order.
const QStringList& downloadGames();

// N from a game name: the two digits before "选" and the count drawn ("楚天风采22选5" gives 22).
// 0 when the name holds none.
int poolSizeFromGameName(const QString& game);

struct FetchResult {
  bool ok = false;
  bool cancelled = false;
  QByteArray data;
  QString error;  // why it failed, for the player: too large, timed out, the server's status...
};

// Fetches one file over HTTP(S), waiting for it with a local event loop of the calling thread (the
// window's, which keeps serving its events meanwhile): no thread of its own. Refuses anything but a complete 200 answer no larger than
// `maxBytes`; follows a redirect only to the same scheme (or up to https), host and port; gives up
// after the time-out, and soon after `cancel` turns true.
FetchResult fetchFile(const QUrl& url, qint64 maxBytes, int timeoutMs = -1, const std::atomic<bool>* cancel = nullptr);

// Whether a redirect from `from` to `to` stays with the service: the same host and port, and
// never from https down to http.
bool redirectStaysWithService(const QUrl& from, const QUrl& to);

// Time-out of every transfer (30 s unless a test sets it).
void setDownloadTimeout(int ms);

// The paths on the service.
QUrl historyTextUrl(const QString& host, const QString& game);
QUrl historyDatabaseUrl(const QString& host, const QString& game);
QUrl fallbackDatabaseUrl(const QString& host, int gameIndex);

inline constexpr qint64 kMaxTextDownload = 8 * 1024 * 1024;
inline constexpr qint64 kMaxDatabaseDownload = 64 * 1024 * 1024;

}  // namespace velmora
