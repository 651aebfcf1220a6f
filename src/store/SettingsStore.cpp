#include "store/SettingsStore.h"

#include "store/FileAccess.h"
#include "store/LockFile.h"
#include "store/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSettings>
#include <QSet>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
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
  QSet<QString> told;
  SettingsStore::FailureHandler handler;
};
WriteFailures& writeFailures() {
  static WriteFailures failures;
  return failures;
}

// A write that did not reach its file is told once per file and run: the player goes on, and
// learns that what he sets now will be gone at the next start.
void tellFailure(const QString& fileName, const QString& why) {
  const QString file = QDir::toNativeSeparators(fileName);
  qWarning("settings file %s not written: %s", qUtf8Printable(file), qUtf8Printable(why));
  SettingsStore::FailureHandler handler;
  {
    WriteFailures& f = writeFailures();
    std::lock_guard lock(f.mutex);
    if (f.told.contains(file)) return;
    f.told.insert(file);
    handler = f.handler;
  }
  const QString message = QStringLiteral("设置无法保存：设置文件 %1 无法写入（%2）。"
                                         "这次的更改没有保存，程序退出后不会保留；此后这个文件的更改如果同样无法保存，不再另行提示。")
                              .arg(file, why);
  qWarning("%s", qUtf8Printable(message));
  if (handler) handler(message);
}

// Far more than any settings file holds: a larger file at the name is not one of them.
constexpr qint64 kMaxSettingsBytes = qint64(16) << 20;

// Every key with its value, as `s` holds them.
QMap<QString, QVariant> contents(const QSettings& s) {
  QMap<QString, QVariant> all;
  for (const QString& key : s.allKeys()) all.insert(key, s.value(key));
  return all;
}

// Other writers hold a settings file's lock for one write, and make it, lock it and write their
// owner in it at once: a short wait for either, on the window's thread.
constexpr LockFile::Wait kLockWait{300, 300};

qint64 modifiedMs(const struct stat& st) { return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000; }

// Applies `change` to the settings in `file` and puts the result at its name. QSettings writes
// without telling a write that failed on the way (a full disk leaves it a shortened file it
// reports as written), so it writes only a copy of the old contents, a file of the program's own;
// that copy is read back under a name never read before (Qt keeps what it read of a file by its
// name) and compared key by key with what QSettings holds, and only then are its bytes put at the
// name through a checked, synced rename. Until then the file stays as it was. `why` gets the cause
// of a failure.
bool writeProven(const QString& file, const std::function<void(QSettings&)>& change, QString* why) {
  const auto fail = [why](const QString& text) {
    *why = text;
    return false;
  };
  // A settings file that is a link (the player's own arrangement) is written through, at its target.
  const QString target = resolvedPath(file);
  if (target.isEmpty()) return fail(QStringLiteral("a loop of links"));
  // Writers of the same file in other processes (QSettings, older copies) wait for each other
  // through its lock, judged as the start's is; one not had soon is told by its cause.
  LockFile lock(file + QStringLiteral(".lock"));
  if (lock.take(kLockWait, why) != LockFile::Outcome::Taken) return false;
  const QByteArray native = QFile::encodeName(target);
  QByteArray old;
  struct stat before {};
  const bool existed = ::stat(native.constData(), &before) == 0;
  if (existed) {
    QFile current;
    if (!openRegularFile(current, target, kMaxSettingsBytes, why)) return false;
    old = current.readAll();
    if (current.error() != QFileDevice::NoError) return fail(fileCause(current, 0));
  } else if (errno != ENOENT) {
    return fail(systemCause(errno));
  }

  const std::optional<HeldFolder> folder = HeldFolder::open(configFolder(), why);
  if (!folder) return false;
  QByteArray written, proven;
  const auto tidy = qScopeGuard([&] {
    if (!written.isEmpty()) folder->remove(written);
    if (!proven.isEmpty()) folder->remove(proven);
  });
  const auto systemError = [&] { return fail(systemCause(errno)); };
  const int fd = folder->makeOwnFile(OwnFile::Write, ".ini", 0600, &written);
  if (fd < 0) return systemError();
  const bool copied = writeFully(fd, old);
  if (::close(fd) != 0 || !copied) return systemError();
  QMap<QString, QVariant> meant;
  {
    QSettings s(folder->filePath(written), QSettings::IniFormat);
    change(s);
    s.sync();
    if (s.status() == QSettings::AccessError) return fail(QStringLiteral("QSettings could not write"));
    meant = contents(s);
  }
  // Under a name of its own, never read before, so what is read is what the file holds.
  const int other = folder->makeOwnFile(OwnFile::Write, ".ini", 0600, &proven);
  if (other < 0) return systemError();
  ::close(other);
  if (::renameat(folder->descriptor(), written.constData(), folder->descriptor(), proven.constData()) != 0)
    return systemError();
  written.clear();
  QFile back;
  if (!openRegularFile(back, folder->filePath(proven), kMaxSettingsBytes, why)) return false;
  const QByteArray bytes = back.readAll();
  if (back.error() != QFileDevice::NoError) return fail(fileCause(back, 0));
  {
    const QSettings check(folder->filePath(proven), QSettings::IniFormat);
    if (check.status() == QSettings::AccessError || contents(check) != meant)
      return fail(QStringLiteral("what was written does not read back as what was set"));
  }
  if (bytes == old) return true;
  if (!replaceFileContents(target, bytes, why)) return false;
  // The file holds password hashes, so it is kept for its owner alone; the mode of a file outside
  // the settings folder (reached through a link) is not the program's to change.
  if (isInsideFolder(target, configFolder())) makePrivateFile(target);
  // Qt reads a file again only when its size or its time of change (to the millisecond) is not
  // what it saw: new contents of the old size, written within the same tick of the file system's
  // clock as the old, would be hidden from the next read of this run.
  struct stat after {};
  if (existed && ::stat(native.constData(), &after) == 0 && modifiedMs(after) <= modifiedMs(before)) {
    const qint64 next = modifiedMs(before) + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(next / 1000), long(next % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, native.constData(), times, 0);
  }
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

QString SettingsStore::fileFor(const QString& app) {
  QString name = app;
  name.replace('/', '_').replace('\\', '_');
  return configFolder() + "/" + name + ".ini";
}

QString SettingsStore::get(const QString& app, const QString& section, const QString& key,
                           const QString& defaultValue) {
  QSettings s(fileFor(app), QSettings::IniFormat);
  const QVariant v = s.value(keyPath(section, key));
  return v.isValid() ? v.toString() : defaultValue;
}

void SettingsStore::set(const QString& app, const QString& section, const QString& key, const QString& value) {
  setMany(app, {{section, key, value}});
}

bool SettingsStore::setMany(const QString& app, const QList<Entry>& entries) {
  return write(app, [&](QSettings& s) {
    for (const Entry& e : entries) {
      if (e.removes)
        s.remove(keyPath(e.section, e.key));
      else
        s.setValue(keyPath(e.section, e.key), e.value);
    }
  });
}

void SettingsStore::removeKey(const QString& app, const QString& section, const QString& key) {
  setMany(app, {removal(section, key)});
}

void SettingsStore::removeSection(const QString& app, const QString& section) { setMany(app, {removal(section)}); }

QStringList SettingsStore::sections(const QString& app) {
  QSettings s(fileFor(app), QSettings::IniFormat);
  return s.childGroups();
}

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
