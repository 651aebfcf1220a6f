#include "store/SettingsStore.h"

#include "store/FileAccess.h"
#include "store/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSet>
#include <QStandardPaths>
#include <mutex>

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
// escaped on the way in.
QString keyPath(const QString& section, const QString& key) {
  QString s = section, k = key;
  s.replace('/', QStringLiteral("%2F"));
  k.replace('/', QStringLiteral("%2F"));
  return s + "/" + k;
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

// Whether what was set reached the file. A format error (a hand-edited line Qt cannot read) is no
// failed write: Qt keeps the line as it reads it and writes the value all the same.
bool written(const QSettings& s) { return s.status() != QSettings::AccessError; }

// A write that did not reach its file is told once per file and run: the player goes on, and
// learns that what he sets now will be gone at the next start.
void noteOutcome(const QSettings& s) {
  if (written(s)) return;
  const QString file = QDir::toNativeSeparators(s.fileName());
  SettingsStore::FailureHandler handler;
  {
    WriteFailures& f = writeFailures();
    std::lock_guard lock(f.mutex);
    if (f.told.contains(file)) return;
    f.told.insert(file);
    handler = f.handler;
  }
  const QString message = QStringLiteral("设置无法保存：设置文件 %1 无法写入（文件或它所在的文件夹 %2 可能是只读的，或磁盘已满）。"
                                         "本次运行中的设置更改在程序退出后不会保留。")
                              .arg(file, QDir::toNativeSeparators(QFileInfo(s.fileName()).absolutePath()));
  qWarning("%s", qUtf8Printable(message));
  if (handler) handler(message);
}

// Writes what was set; the file holds password hashes, so it is kept for its owner alone. A
// settings file that is a link to a file elsewhere (the player's own arrangement) is written
// through, but the mode of a file outside the settings folder is not the program's to change.
void syncPrivately(QSettings& s) {
  s.sync();
  if (QFileInfo(s.fileName()).isFile() && isInsideFolder(s.fileName(), configFolder())) makePrivateFile(s.fileName());
  noteOutcome(s);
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
  QSettings s(fileFor(app), QSettings::IniFormat);
  s.setValue(keyPath(section, key), value);
  syncPrivately(s);
}

bool SettingsStore::setMany(const QString& app, const QList<Entry>& entries) {
  QSettings s(fileFor(app), QSettings::IniFormat);
  for (const Entry& e : entries) s.setValue(keyPath(e.section, e.key), e.value);
  syncPrivately(s);
  return written(s);
}

void SettingsStore::removeKey(const QString& app, const QString& section, const QString& key) {
  QSettings s(fileFor(app), QSettings::IniFormat);
  s.remove(keyPath(section, key));
  s.sync();
  noteOutcome(s);
}

void SettingsStore::removeSection(const QString& app, const QString& section) {
  QSettings s(fileFor(app), QSettings::IniFormat);
  QString sec = section;
  s.remove(sec.replace('/', QStringLiteral("%2F")));
  s.sync();
  noteOutcome(s);
}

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
