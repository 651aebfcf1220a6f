#include "store/Paths.h"

#include "store/FileAccess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

namespace {
QString& dataOverride() {
  static QString dir;
  return dir;
}
QString& shippedOverride() {
  static QString dir;
  return dir;
}
}  // namespace

void setDataDirOverride(const QString& dir) { dataOverride() = dir; }
void setShippedDataDirOverride(const QString& dir) { shippedOverride() = dir; }

QString dataDir() {
  QString dir = dataOverride();
  if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  dir = QDir::cleanPath(dir);
  if (!QFileInfo::exists(dir) && QDir().mkpath(dir)) makePrivateFolder(dir);
  return dir;
}

QString shippedDataDir() {
  if (!shippedOverride().isEmpty()) return shippedOverride();
  const QString installed =
      QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../share/velmora");
  if (QFileInfo(installed + "/Newuser.TXT").exists()) return QDir::cleanPath(installed);
  return QStringLiteral(VELMORA_SOURCE_DATA_DIR);
}

QString profileDir(const QString& profile) { return dataDir() + "/" + profile; }

bool isInsideFolder(const QString& path, const QString& folder) {
  const QString base = QFileInfo(folder).canonicalFilePath();
  if (base.isEmpty()) return false;
  // A path that does not exist yet is judged by its nearest existing folder, links resolved, and
  // the rest of the path after it: a link further up cannot lead it out unseen.
  QString rest;
  QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  while (!QFileInfo::exists(existing)) {
    const int cut = existing.lastIndexOf('/');
    if (cut <= 0) return false;
    rest = existing.mid(cut) + rest;
    existing = existing.left(cut);
  }
  const QString resolved = QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
  return resolved.startsWith(base + "/") && resolved.size() > base.size() + 1;
}

QString findCaseInsensitive(const QString& folder, const QString& name) {
  QDir dir(folder);
  if (QFileInfo::exists(dir.filePath(name))) return dir.filePath(name);
  const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  }
  return dir.filePath(name);
}

QString datedSiblingPath(const QString& path, const QString& label) {
  const QFileInfo info(path);
  const QString stem = info.completeBaseName() + " " + label +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString ext = info.suffix().isEmpty() ? QString() : "." + info.suffix();
  QString target = info.dir().filePath(stem + ext);
  for (int n = 2; QFileInfo::exists(target); ++n) target = info.dir().filePath(stem + "-" + QString::number(n) + ext);
  return target;
}

QString moveAsideDated(const QString& path, const QString& label, QString* error) {
  const QString target = datedSiblingPath(path, label);
  if (!QFile::rename(path, target)) {
    if (error) *error = QStringLiteral("无法把 %1 改名为 %2").arg(path, target);
    return {};
  }
  for (const char* companion : {"-journal", "-wal", "-shm"}) {
    if (QFileInfo::exists(path + companion)) QFile::rename(path + companion, target + companion);
  }
  return target;
}

}  // namespace velmora
