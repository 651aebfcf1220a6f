#include "store/SettingsStore.h"

#include "store/FileAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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

// Writes what was set; the file holds password hashes, so it is kept for its owner alone.
void syncPrivately(QSettings& s) {
  s.sync();
  if (QFileInfo(s.fileName()).isFile()) makePrivateFile(s.fileName());
}
}  // namespace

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
  return s.status() == QSettings::NoError;
}

void SettingsStore::removeKey(const QString& app, const QString& section, const QString& key) {
  QSettings s(fileFor(app), QSettings::IniFormat);
  s.remove(keyPath(section, key));
  s.sync();
}

void SettingsStore::removeSection(const QString& app, const QString& section) {
  QSettings s(fileFor(app), QSettings::IniFormat);
  QString sec = section;
  s.remove(sec.replace('/', QStringLiteral("%2F")));
  s.sync();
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
