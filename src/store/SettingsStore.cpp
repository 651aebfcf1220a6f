#include "store/SettingsStore.h"

#include "store/FileAccess.h"
#include "store/LockFile.h"
#include "store/Paths.h"
#include "store/SystemCalls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QResource>
#include <QScopeGuard>
#include <QSettings>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace velmora {

namespace {
QString configFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  QString org = QCoreApplication::organizationName();
  if (org.isEmpty()) org = QStringLiteral("Velmora");
  const QString dir = base + "/" + org;
  if (!QFileInfo::exists(dir) && QDir().mkpath(dir)) makePrivateFolder(dir);
  return dir;
}

// A section or key may hold any text; QSettings treats '/' as a group separator, so it is
// escaped on the way in. With no key, the section itself.
QString keyPath(const QString& section, const QString& key) {
  QString s = section, k = key;
  s.replace('/', QStringLiteral("%2F"));
  k.replace('/', QStringLiteral("%2F"));
  return k.isEmpty() ? s : s + "/" + k;
}

struct WriteFailures {
  std::mutex mutex;
  QSet<QString> told, toldRead;
  SettingsStore::FailureHandler handler, readHandler;
};
WriteFailures& writeFailures() {
  static WriteFailures failures;
  return failures;
}

// `text` as a sentence of its own, ended once.
QString sentence(const QString& text) { return text.endsWith(QStringLiteral("。")) ? text : text + "。"; }

// Tells `message` through the handler of `which` the first time in a run that `file` is told there.
void tellOnce(const QString& file, QSet<QString> WriteFailures::*told,
              SettingsStore::FailureHandler WriteFailures::*which, const QString& message) {
  SettingsStore::FailureHandler handler;
  {
    WriteFailures& f = writeFailures();
    std::lock_guard lock(f.mutex);
    if ((f.*told).contains(file)) return;
    (f.*told).insert(file);
    handler = f.*which;
  }
  qWarning("%s", qUtf8Printable(message));
  if (handler) handler(message);
}

// A write that did not reach its file is told once per file and run, by the cause found: the
// player goes on, and learns that what he sets now will be gone at the next start.
void tellFailure(const QString& fileName, const QString& why) {
  const QString file = QDir::toNativeSeparators(fileName);
  const QString cause = why.contains(file) ? why : QStringLiteral("设置文件 %1 无法写入：%2").arg(file, why);
  tellOnce(file, &WriteFailures::told, &WriteFailures::handler,
           QStringLiteral("设置无法保存：%1这次的更改没有保存，程序退出后不会保留；此后这个文件的更改如果同样无法保存，不再另行提示。").arg(sentence(cause)));
}

// A settings file that cannot be read is told once per file and run; the program goes on with the
// defaults.
void tellReadFailure(const QString& fileName, const QString& why) {
  const QString file = QDir::toNativeSeparators(fileName);
  const QString cause = why.contains(file) ? why : QStringLiteral("设置文件 %1 无法读取：%2").arg(file, why);
  tellOnce(file, &WriteFailures::toldRead, &WriteFailures::readHandler,
           QStringLiteral("设置无法读取：%1程序使用默认设置。").arg(sentence(cause)));
}

// Far more than any settings file holds: a larger file at the name is not one of them.
constexpr qint64 kMaxSettingsBytes = qint64(16) << 20;

// A write's own file lives as long as the write; one unchanged for this long is what a killed run
// left, not what another running copy is writing now.
constexpr qint64 kLeftoverSeconds = 10 * 60;

// What a settings file holds, as QSettings reads it: every key with its value, and the sections.
struct Parsed {
  QMap<QString, QVariant> values;
  QStringList sections;
  // What stood at the name could not be read (told): the values are the defaults, not the file's.
  bool unread = false;
};

Parsed contents(const QSettings& s) {
  Parsed all;
  for (const QString& key : s.allKeys()) all.values.insert(key, s.value(key));
  all.sections = s.childGroups();
  return all;
}

// Other writers hold a settings file's lock for one write, and make it, lock it and write their
// owner in it at once: a short wait for either, on the window's thread.
constexpr LockFile::Wait kLockWait{300, 300};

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

// A settings file's bytes as the program's own opening finds them: a regular file (through the
// links at its name), never waited on, of a bounded size. No file at the name is no settings yet.
struct Found {
  bool exists = false;
  QByteArray bytes;
  struct stat st {};
};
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

// The program's own folder for the copies of settings QSettings writes into: in the runtime folder
// (held in memory, emptied at logout), for the user alone, so that no one else puts a file at a
// copy's name, its syncs cost nothing, and a kill leaves nothing beside the player's settings.
std::optional<HeldFolder> privateFolder(QString* why) {
  QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty()) base = QDir::tempPath();
  const QString dir = QStringLiteral("%1/velmora-%2").arg(base).arg(::geteuid());
  const QByteArray native = QFile::encodeName(dir);
  const auto refuse = [&](const QString& cause) {
    *why = QStringLiteral("程序的私用文件夹 %1 无法使用：%2").arg(QDir::toNativeSeparators(dir), cause);
    return std::nullopt;
  };
  if (systemCalls().mkdirat(AT_FDCWD, native.constData(), 0700) != 0 && errno != EEXIST)
    return refuse(systemCause(errno));
  if (standingAt(AT_FDCWD, native).kind != Standing::Kind::Folder) return refuse(QStringLiteral("它不是文件夹"));
  std::optional<HeldFolder> held = HeldFolder::open(dir, why);
  if (!held) return std::nullopt;
  // Judged as it is open: ours, and no one else's to write in.
  struct stat st {};
  if (systemCalls().fstat(held->descriptor(), &st) != 0) return refuse(systemCause(errno));
  if (st.st_uid != ::geteuid()) return refuse(QStringLiteral("它属于别的用户"));
  if ((st.st_mode & 077) &&
      systemCalls().fchmodat(AT_FDCWD, QByteArray("/proc/self/fd/" + QByteArray::number(held->descriptor())).constData(),
                             0700, 0) != 0)
    return refuse(systemCause(errno));
  return held;
}

// The name under which QSettings reaches `name` in `folder`: through the open folder itself,
// whatever its path leads to now.
QString heldPath(const HeldFolder& folder, const QByteArray& name) {
  return QStringLiteral("/proc/self/fd/%1/%2").arg(folder.descriptor()).arg(QFile::decodeName(name));
}

const QString kCopySwapped = QStringLiteral("程序写入设置用的副本在写入时被换成了别的文件");

// Whether `name` in `folder` is still the file `made` describes, nothing put in its place.
bool stillMade(const HeldFolder& folder, const QByteArray& name, const struct stat& made) {
  struct stat at {};
  return lstatAt(folder.descriptor(), name.constData(), &at) == 0 && S_ISREG(at.st_mode) &&
         sameFile(at, made);
}

// Why the writer's copy could not be made or written (`doing`) in `folder`, `code` the errno found:
// a disk without room is named as such, as the player can mend it there.
QString copyCause(const HeldFolder& folder, const QString& doing, int code) {
  const QString named = QDir::toNativeSeparators(folder.path());
  if (code == ENOSPC || code == EDQUOT)
    return QStringLiteral("程序的私用文件夹 %1 %2，无法在其中%3副本")
        .arg(named, code == ENOSPC ? QStringLiteral("所在的磁盘已满") : QStringLiteral("所在磁盘上的配额已用完"),
             doing);
  return QStringLiteral("程序无法在私用文件夹 %1 中%2副本：%3").arg(named, doing, systemCause(code));
}

// No fewer bytes than QSettings writes for `settings` (each character of a key escaped to three,
// of a value to six), up to the bound of a settings file: a probe of that size meets what its write
// met.
qint64 writtenSize(const Parsed& settings) {
  qint64 bytes = 0;
  for (auto it = settings.values.cbegin(); it != settings.values.cend(); ++it) {
    const QVariant& v = it.value();
    const QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(", ") : v.toString();
    bytes += 3 * it.key().size() + 6 * text.size() + 8;
  }
  for (const QString& section : settings.sections) bytes += 3 * section.size() + 8;
  return std::min(bytes, kMaxSettingsBytes);
}

// What kept QSettings from writing `meant` over the copy `copy` (of `oldBytes` bytes) in `folder`,
// as the system tells it (0: nothing found). QSettings tells a failed write of its own without its
// cause, and may leave the copy itself shortened or emptied while telling none: so the copy goes,
// and files of the sizes its write had at once (the copy, the new file beside it, its lock file)
// are written in its place, synced and removed. The room they take is the room that write had,
// whatever the write freed since.
int writeProbe(const HeldFolder& folder, const QByteArray& copy, qint64 oldBytes, const Parsed& meant) {
  // As QSettings writes its lock file: a few lines, a block of the disk.
  constexpr qint64 kLockBytes = 256;
  folder.remove(copy);
  QList<QByteArray> probes;
  int code = 0;
  for (const qint64 bytes : {oldBytes, writtenSize(meant), kLockBytes}) {
    QByteArray name;
    const int fd = folder.makeOwnFile(OwnFile::Write, ".probe", 0600, &name);
    if (fd < 0) {
      code = errno;
      break;
    }
    probes << name;
    if (!writeFully(fd, QByteArray(bytes, '\n')) || systemCalls().fsync(fd) != 0) code = errno;
    if (systemCalls().close(fd) != 0 && !code) code = errno;
    if (code) break;
  }
  for (const QByteArray& name : probes) folder.remove(name);
  return code;
}

// Makes a file of the program's own in `folder` holding `bytes`, for QSettings to use by its name.
bool makeCopy(const HeldFolder& folder, const QByteArray& bytes, QByteArray* name, QString* why) {
  const int fd = folder.makeOwnFile(OwnFile::Write, ".ini", 0600, name);
  if (fd < 0) {
    *why = copyCause(folder, QStringLiteral("建立"), errno);
    return false;
  }
  struct stat made {};
  bool ok = writeFully(fd, bytes) && systemCalls().fstat(fd, &made) == 0;
  int code = ok ? 0 : errno;
  if (systemCalls().close(fd) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    folder.remove(*name);
    *why = copyCause(folder, QStringLiteral("写入"), code);
    return false;
  }
  if (!stillMade(folder, *name, made)) {
    folder.remove(*name);
    *why = kCopySwapped;
    return false;
  }
  return true;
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

// The settings `file` holds; none (the defaults), told, when what stands at its name cannot be read.
std::shared_ptr<const Parsed> read(const QString& file) {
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
  ::clock_gettime(CLOCK_REALTIME_COARSE, &began);
  Found found;
  QString why;
  if (!readFile(file, &found, &why)) {
    tellReadFailure(file, why);
    return unread;
  }
  if (!found.exists) return none;
  std::optional<Parsed> parsed = parse(found.bytes, &why);
  if (!parsed) {
    tellReadFailure(file, why);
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

// What killed writes left: in the settings folder (the last step's new file; the copies of earlier
// builds, password hashes included) and in the private folder. Once a run for each folder, and only
// what has lain unchanged longer than any write takes: another running copy may be writing the
// younger ones.
void removeLeftoversOnce(const HeldFolder& own) {
  static std::mutex mutex;
  static QSet<QString> tidied;
  const QString settings = configFolder();
  std::lock_guard lock(mutex);
  if (!tidied.contains(own.path())) own.removeOwnLeftovers({OwnFile::Write}, kLeftoverSeconds);
  tidied.insert(own.path());
  if (tidied.contains(settings)) return;
  tidied.insert(settings);
  QString why;
  if (const std::optional<HeldFolder> folder = HeldFolder::open(settings, &why))
    folder->removeOwnLeftovers({OwnFile::Write}, kLeftoverSeconds);
}

// Applies `change` to the settings in `file` and puts the result at its name. QSettings writes
// without telling a write that failed on the way (a full disk leaves it a shortened file it
// reports as written), so it writes only a copy of the old contents, a file of the program's own in
// its private folder; the bytes of that copy are read back through the folder held, parsed anew as
// every read parses and compared key by key with what QSettings holds, and only then put at the
// name through a checked, synced rename. Until then the file stays as it was; a change that changes
// nothing leaves it untouched. `why` gets the cause of a failure, naming the file.
bool writeProven(const QString& file, const std::function<void(QSettings&)>& change, QString* why) {
  const auto fail = [why](const QString& text) {
    *why = text;
    return false;
  };
  // A settings file that is a link (the player's own arrangement) is written through, at its target.
  const QString target = resolvedPath(file);
  if (target.isEmpty())
    return fail(QStringLiteral("无法打开文件 %1：%2").arg(QDir::toNativeSeparators(file), systemCause(ELOOP)));
  // Writers of the same file in other processes (QSettings, older copies) wait for each other
  // through its lock, judged as the start's is; one not had soon is told by its cause.
  LockFile lock(file + QStringLiteral(".lock"));
  if (lock.take(kLockWait, why) != LockFile::Outcome::Taken) return false;
  Found old;
  if (!readFile(target, &old, why)) return false;
  // A settings file the player made read-only stays as he made it, contents and mode (also for the
  // superuser, whom the mode would not stop). A file the mode leaves writable that still cannot be
  // written (an immutable file, a read-only disk) fails below, by its own cause.
  if (old.exists && !(old.st.st_mode & S_IWUSR))
    return fail(QStringLiteral("设置文件 %1 是只读的，程序不改动它；要保存设置，请先取消它的只读")
                    .arg(QDir::toNativeSeparators(target)));

  const std::optional<HeldFolder> folder = privateFolder(why);
  if (!folder) return false;
  removeLeftoversOnce(*folder);
  QByteArray copy;
  if (!makeCopy(*folder, old.bytes, &copy, why)) return false;
  const auto tidy = qScopeGuard([&] { folder->remove(copy); });
  Parsed meant;
  {
    QSettings s(heldPath(*folder, copy), QSettings::IniFormat);
    const Parsed before = contents(s);
    change(s);
    meant = contents(s);
    if (meant.values == before.values) return true;
    s.sync();
    if (s.status() == QSettings::AccessError)
      return fail(copyCause(*folder, QStringLiteral("写入"), writeProbe(*folder, copy, old.bytes.size(), meant)));
  }
  // Read back by the program's own opening, never through a link at the copy's name.
  QFile back;
  if (!folder->openToRead(back, copy, kMaxSettingsBytes, why))
    return standingAt(folder->descriptor(), copy).kind == Standing::Kind::Link ? fail(kCopySwapped) : false;
  const QByteArray bytes = back.readAll();
  if (back.error() != QFileDevice::NoError) return fail(fileCause(back, 0));
  const std::optional<Parsed> proven = parse(bytes, why);
  if (!proven) return false;
  if (proven->values != meant.values) {
    // A write cut short by the disk reads back as less than was set: named by that cause.
    if (const int code = writeProbe(*folder, copy, old.bytes.size(), meant))
      return fail(copyCause(*folder, QStringLiteral("写入"), code));
    return fail(QStringLiteral("设置文件 %1 的新内容读回时与设置的不符").arg(QDir::toNativeSeparators(file)));
  }
  forget(file);
  if (!replaceFileContents(target, bytes, why)) return false;
  // The file holds password hashes, so it is kept for its owner alone; the mode of a file outside
  // the settings folder (reached through a link) is not the program's to change.
  struct stat st {};
  if (isInsideFolder(target, configFolder()) && statPath(QFile::encodeName(target).constData(), &st) == 0 &&
      (st.st_mode & 077))
    systemCalls().fchmodat(AT_FDCWD, QFile::encodeName(target).constData(), st.st_mode & 07700, 0);
  return true;
}

// Writes one change of an application's settings; false (told) when it did not reach its file.
bool write(const QString& app, const std::function<void(QSettings&)>& change) {
  const QString file = SettingsStore::fileFor(app);
  QString why;
  if (writeProven(file, change, &why)) return true;
  tellFailure(file, why);
  return false;
}
}  // namespace

void SettingsStore::onWriteFailure(FailureHandler handler) {
  WriteFailures& f = writeFailures();
  std::lock_guard lock(f.mutex);
  f.handler = std::move(handler);
  f.told.clear();
}

void SettingsStore::onReadFailure(FailureHandler handler) {
  WriteFailures& f = writeFailures();
  std::lock_guard lock(f.mutex);
  f.readHandler = std::move(handler);
  f.toldRead.clear();
}

QString SettingsStore::fileFor(const QString& app) {
  QString name = app;
  name.replace('/', '_').replace('\\', '_');
  return configFolder() + "/" + name + ".ini";
}

namespace {
// As QSettings finds a key: an empty section or key leaves no separator.
QString valuePath(const QString& section, const QString& key) {
  QString path = keyPath(section, key);
  while (path.startsWith('/')) path.remove(0, 1);
  while (path.endsWith('/')) path.chop(1);
  return path;
}

void apply(QSettings& s, const QList<SettingsStore::Entry>& entries) {
  for (const SettingsStore::Entry& e : entries) {
    if (e.removes)
      s.remove(keyPath(e.section, e.key));
    else
      s.setValue(keyPath(e.section, e.key), e.value);
  }
}
}  // namespace

QString SettingsStore::get(const QString& app, const QString& section, const QString& key,
                           const QString& defaultValue) {
  const QVariant v = read(fileFor(app))->values.value(valuePath(section, key));
  return v.isValid() ? v.toString() : defaultValue;
}

void SettingsStore::set(const QString& app, const QString& section, const QString& key, const QString& value) {
  setMany(app, {{section, key, value}});
}

bool SettingsStore::setMany(const QString& app, const QList<Entry>& entries) {
  return write(app, [&](QSettings& s) { apply(s, entries); });
}

bool SettingsStore::update(const QString& app, const std::function<QList<Entry>(const Current&)>& changes,
                           QString* why) {
  const auto change = [&](QSettings& s) {
    const Current current{[&s](const QString& section, const QString& key, const QString& defaultValue) {
                            const QVariant v = s.value(valuePath(section, key));
                            return v.isValid() ? v.toString() : defaultValue;
                          },
                          [&s] { return s.childGroups(); }};
    apply(s, changes(current));
  };
  if (!why) return write(app, change);
  if (writeProven(fileFor(app), change, why)) return true;
  qWarning("%s", qUtf8Printable(*why));
  return false;
}

void SettingsStore::removeKey(const QString& app, const QString& section, const QString& key) {
  setMany(app, {removal(section, key)});
}

void SettingsStore::removeSection(const QString& app, const QString& section) { setMany(app, {removal(section)}); }

QStringList SettingsStore::sections(const QString& app) { return read(fileFor(app))->sections; }

bool SettingsStore::readable(const QString& app) { return !read(fileFor(app))->unread; }

int SettingsStore::getInt(const QString& app, const QString& section, const QString& key, int defaultValue) {
  bool ok = false;
  const int v = get(app, section, key, QString::number(defaultValue)).trimmed().toInt(&ok);
  return ok ? v : defaultValue;
}

bool SettingsStore::getBool(const QString& app, const QString& section, const QString& key, bool defaultValue) {
  const QString v = get(app, section, key, defaultValue ? "True" : "False").trimmed();
  if (v.compare("True", Qt::CaseInsensitive) == 0 || v == "-1" || v == "1") return true;
  if (v.compare("False", Qt::CaseInsensitive) == 0 || v == "0") return false;
  return defaultValue;
}

}  // namespace velmora
