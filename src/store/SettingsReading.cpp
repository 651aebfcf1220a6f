#include "store/SettingsReading.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QResource>
#include <QScopeGuard>
#include <QSettings>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <time.h>

#include "store/FileAccess.h"
#include "store/SystemCalls.h"

namespace velmora::settings_reading {

namespace {
// What stands at a settings file's name, when it is no file to read: a pipe is never waited on, a
// folder never read as an empty file.
QString notAFile(const QString& file, mode_t mode) {
  const QString what = S_ISDIR(mode)                    ? QStringLiteral("一个文件夹")
                       : S_ISFIFO(mode)                 ? QStringLiteral("一个命名管道")
                       : S_ISCHR(mode) || S_ISBLK(mode) ? QStringLiteral("一个设备文件")
                       : S_ISSOCK(mode)                 ? QStringLiteral("一个套接字")
                                                        : QStringLiteral("一个特殊文件");
  return QStringLiteral("设置文件 %1 的位置上是%2，不是文件").arg(QDir::toNativeSeparators(file), what);
}

// Qt's resource data holding one file, `name` at the root, with `bytes` as its contents: the
// layout of its first format, uncompressed (a header, the tree of nodes, the names, the data).
QByteArray resourceHolding(const QString& name, const QByteArray& bytes) {
  QByteArray out;
  const auto put32 = [&out](quint32 v) {
    const quint32 big = qToBigEndian(v);
    out.append(reinterpret_cast<const char*>(&big), 4);
  };
  const auto put16 = [&out](quint16 v) {
    const quint16 big = qToBigEndian(v);
    out.append(reinterpret_cast<const char*>(&big), 2);
  };
  constexpr quint32 kHeader = 20, kNode = 14;
  constexpr quint16 kFolder = 0x02;
  const quint32 names = kHeader + 2 * kNode, data = names + 6 + 2 * quint32(name.size());
  out.append("qres", 4);
  put32(1);  // the format
  put32(kHeader);
  put32(data);
  put32(names);
  // The root folder, holding the one file that follows it.
  put32(0);
  put16(kFolder);
  put32(1);
  put32(1);
  // The file, for every locale.
  put32(0);
  put16(0);
  put16(QLocale::AnyTerritory);
  put16(QLocale::C);
  put32(0);
  put16(quint16(name.size()));
  put32(qt_hash(name));
  for (const QChar c : name) put16(c.unicode());
  put32(quint32(bytes.size()));
  out.append(bytes);
  return out;
}

// The last reading of each settings file, by the file it was (its identity, size and times to the
// nanosecond): the many reads of a window opening parse it once.
struct Identity {
  dev_t dev;
  ino_t ino;
  off_t size;
  timespec mtim, ctim;
  bool operator==(const Identity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtim.tv_sec == o.mtim.tv_sec &&
           mtim.tv_nsec == o.mtim.tv_nsec && ctim.tv_sec == o.ctim.tv_sec && ctim.tv_nsec == o.ctim.tv_nsec;
  }
};
Identity identityOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

// Whether a reading begun at `began` (by the clock the file system stamps its changes with) may be
// kept for the file it found: a file changed within the same tick of that clock may change again
// with the same times, unseen, so it is read anew until the clock has moved past its last change. A
// file system that stamps whole seconds (some count in two) is given that much.
bool keepable(const struct stat& st, const timespec& began) {
  const bool wholeSeconds = st.st_ctim.tv_nsec == 0 && st.st_mtim.tv_nsec == 0;
  const qint64 tick = wholeSeconds ? qint64(2'000'000'000) : 0;
  const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
  return ns(st.st_ctim) + tick < ns(began);
}

struct Readings {
  std::mutex mutex;
  QHash<QString, std::pair<Identity, std::shared_ptr<const Parsed>>> byFile;
};
Readings& readings() {
  static Readings r;
  return r;
}
}  // namespace

Parsed contents(const QSettings& s) {
  Parsed all;
  for (const QString& key : s.allKeys()) all.values.insert(key, s.value(key));
  all.sections = s.childGroups();
  return all;
}

bool readFile(const QString& file, Found* found, QString* why) {
  const QString named = QDir::toNativeSeparators(file);
  if (statPath(QFile::encodeName(file).constData(), &found->st) != 0) {
    if (errno == ENOENT) return true;
    *why = QStringLiteral("无法打开文件 %1：%2").arg(named, systemCause(errno));
    return false;
  }
  if (!S_ISREG(found->st.st_mode)) {
    *why = notAFile(file, found->st.st_mode);
    return false;
  }
  QFile f;
  if (!openRegularFile(f, file, kMaxSettingsBytes, why)) return false;
  errno = 0;
  found->bytes = f.readAll();
  if (f.error() != QFileDevice::NoError || systemCalls().fstat(f.handle(), &found->st) != 0) {
    *why = QStringLiteral("无法读取文件 %1：%2").arg(named, fileCause(f, errno));
    return false;
  }
  found->exists = true;
  return true;
}

// What `bytes` hold as settings, parsed by QSettings itself (so every file written by earlier runs
// reads as it always did) from memory: a read makes no file, so no full disk, file-size limit or
// folder of another user's keeps it from the player's settings. QSettings keeps what it read of a
// file by its name, so each reading is given a name never given before.
std::optional<Parsed> parse(const QByteArray& bytes, QString* why) {
  static std::atomic<quint64> readings{0};
  const QString name = QStringLiteral("velmora-settings-reading-%1.ini").arg(++readings);
  const QByteArray resource = resourceHolding(name, bytes);
  const auto* data = reinterpret_cast<const uchar*>(resource.constData());
  if (!QResource::registerResource(data)) {
    *why = QStringLiteral("程序无法解读它的内容");
    return std::nullopt;
  }
  const auto gone = qScopeGuard([data] { QResource::unregisterResource(data); });
  const QSettings s(QStringLiteral(":/") + name, QSettings::IniFormat);
  if (s.status() == QSettings::AccessError) {
    *why = QStringLiteral("程序无法解读它的内容");
    return std::nullopt;
  }
  return contents(s);
}

std::shared_ptr<const Parsed> read(const QString& file, void (*told)(const QString& file, const QString& why)) {
  static const auto none = std::make_shared<const Parsed>();
  static const auto unread = std::make_shared<const Parsed>(Parsed{{}, {}, true});
  struct stat st {};
  if (statPath(QFile::encodeName(file).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
    Readings& r = readings();
    std::lock_guard lock(r.mutex);
    const auto it = r.byFile.constFind(file);
    if (it != r.byFile.constEnd() && it->first == identityOf(st)) return it->second;
  }
  timespec began {};
  systemCalls().clock_gettime(CLOCK_REALTIME_COARSE, &began);
  Found found;
  QString why;
  if (!readFile(file, &found, &why)) {
    told(file, why);
    return unread;
  }
  if (!found.exists) return none;
  std::optional<Parsed> parsed = parse(found.bytes, &why);
  if (!parsed) {
    told(file, why);
    return unread;
  }
  auto shared = std::make_shared<const Parsed>(std::move(*parsed));
  Readings& r = readings();
  std::lock_guard lock(r.mutex);
  if (keepable(found.st, began))
    r.byFile.insert(file, {identityOf(found.st), shared});
  else
    r.byFile.remove(file);
  return shared;
}

void forget(const QString& file) {
  Readings& r = readings();
  std::lock_guard lock(r.mutex);
  r.byFile.remove(file);
}

}  // namespace velmora::settings_reading
