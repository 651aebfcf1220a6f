#include "store/SettingsStore.h"

#include "store/FileAccess.h"
#include "store/LockFile.h"
#include "store/Paths.h"
#include "store/SettingsReading.h"
#include "store/SystemCalls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

using namespace settings_reading;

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

// A write's own file lives as long as the write; one unchanged for this long is what a killed run
// left, not what another running copy is writing now.
constexpr qint64 kLeftoverSeconds = 10 * 60;

// Other writers hold a settings file's lock for one write, and make it, lock it and write their
// owner in it at once: a short wait for either, on the window's thread.
constexpr LockFile::Wait kLockWait{300, 300};

const QString kCopySwapped = QStringLiteral("程序写入设置用的副本在写入时被换成了别的文件");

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

namespace {
QString valueIn(const Parsed& reading, const QString& section, const QString& key, const QString& defaultValue) {
  const QVariant v = reading.values.value(valuePath(section, key));
  return v.isValid() ? v.toString() : defaultValue;
}
}  // namespace

QString SettingsStore::get(const QString& app, const QString& section, const QString& key,
                           const QString& defaultValue) {
  return valueIn(*read(fileFor(app), tellReadFailure), section, key, defaultValue);
}

SettingsStore::Current SettingsStore::current(const QString& app) {
  const std::shared_ptr<const Parsed> reading = read(fileFor(app), tellReadFailure);
  return {[reading](const QString& section, const QString& key, const QString& defaultValue) {
            return valueIn(*reading, section, key, defaultValue);
          },
          [reading] { return reading->sections; }};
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
                          // Listed once: an update may look at them for every entry it makes.
                          [&s, groups = std::optional<QStringList>()]() mutable {
                            if (!groups) groups = s.childGroups();
                            return *groups;
                          }};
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

QStringList SettingsStore::sections(const QString& app) { return read(fileFor(app), tellReadFailure)->sections; }

bool SettingsStore::readable(const QString& app) { return !read(fileFor(app), tellReadFailure)->unread; }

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
