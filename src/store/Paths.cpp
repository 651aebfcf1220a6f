#include "store/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>

#include "store/SystemCalls.h"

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

namespace {
QString dataDirName() {
  QString dir = dataOverride();
  if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return QDir::cleanPath(dir);
}
}  // namespace

QString dataDir() {
  const QString dir = dataDirName();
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

bool makePrivateFolder(const QString& path) {
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

int makeOwnFolder(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  if (systemCalls().mkdirat(AT_FDCWD, native.constData(), 0700) == 0) {
    makePrivateFolder(path);
    return 0;
  }
  const int code = errno;
  // One made meanwhile (another copy making the same profile) is there.
  struct stat st {};
  if (code == EEXIST && statPath(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return code;
}

bool makePrivateFile(const QString& path) {
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                         QFileDevice::WriteUser);
}

QString profileDir(const QString& profile) { return dataDir() + "/" + profile; }

namespace {
// `steps` is shared by the whole resolution, folders included, so that no chain or circle of
// links (also one through a folder of its own target) can run on.
QString resolveWithin(const QString& path, int& steps) {
  QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  while (steps-- > 0) {
    const QFileInfo info(current);
    if (info.exists()) return info.canonicalFilePath();  // links, also further up, resolved
    if (info.isSymLink()) {
      // A link to nothing yet: a write would create its target, wherever that is.
      current = QDir::cleanPath(info.symLinkTarget());
      continue;
    }
    // Not there yet: judged by its folder, resolved the same way, and its name.
    const int cut = current.lastIndexOf('/');
    if (cut < 0) return {};
    const QString folder = resolveWithin(cut == 0 ? QStringLiteral("/") : current.left(cut), steps);
    if (folder.isEmpty()) return {};
    return QDir::cleanPath(folder + current.mid(cut));
  }
  return {};
}
}  // namespace

QString resolvedPath(const QString& path) {
  int steps = 64;  // more links than any real path holds: a loop
  return resolveWithin(path, steps);
}

bool isInsideFolder(const QString& path, const QString& folder) {
  const QString base = QFileInfo(folder).canonicalFilePath();
  if (base.isEmpty()) return false;
  const QString resolved = resolvedPath(path);
  return resolved.startsWith(base + "/") && resolved.size() > base.size() + 1;
}

namespace {
// Where the data folder really is: the place a folder opened in it has to be in.
QString realDataFolder() { return QFileInfo(dataDirName()).canonicalFilePath(); }
}  // namespace

QString folderRefusal(const QString& namedFolder, const QString& openedFolder) {
  const QString named = QDir::cleanPath(QFileInfo(namedFolder).absoluteFilePath());
  const QString data = dataDirName();
  if (named != data && !named.startsWith(data + "/")) return {};
  const QString base = realDataFolder();
  if (!base.isEmpty() && !openedFolder.isEmpty() && (openedFolder == base || openedFolder.startsWith(base + "/")))
    return {};
  return QStringLiteral("没有在文件夹 %1 中写入：打开的文件夹在数据文件夹 %2 之外；程序只写入它自己文件夹中的文件。")
      .arg(QDir::toNativeSeparators(named), QDir::toNativeSeparators(data));
}

QString writeRefusal(const QString& path) { return writeRefusal(path, nullptr); }

QString writeRefusal(const QString& path, QString* judgedFolder) {
  const QString named = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const QString data = dataDirName();
  const bool inData = named.startsWith(data + "/");
  // A folder made on the way (the history text folder) may not be there yet: then its nearest
  // existing folder is the one the file has to stay in.
  QString folder = QFileInfo(named).absolutePath();
  const QString namedFolder = folder;
  while (!QFileInfo::exists(folder) && folder.lastIndexOf('/') > 0) folder = folder.left(folder.lastIndexOf('/'));
  if (isInsideFolder(named, folder) && (!inData || isInsideFolder(named, data))) {
    if (judgedFolder) *judgedFolder = folder == namedFolder ? QFileInfo(folder).canonicalFilePath() : QString();
    return {};
  }
  return QStringLiteral("没有写入文件 %1：它经由链接指向文件夹 %2 之外；程序只写入它自己文件夹中的文件。")
      .arg(QDir::toNativeSeparators(named), QDir::toNativeSeparators(inData ? data : folder));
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

}  // namespace velmora
