#include "shell/ProfileOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/ErrorText.h"
#include "common/Paths.h"
#include "common/Prompter.h"
#include "common/Schemas.h"
#include "common/Session.h"
#include "history/FigLoader.h"

namespace velmora {

namespace {

struct Target {
  QString templateName;
  QString fileName;
  QStringList requiredTables;
  void (*schema)(Database&);
};

// Copies every template whose target is missing; never touches a file that exists.
bool copyMissingTemplates(const QString& folder, const QString& profile, QString* error) {
  const std::pair<QString, QString> copies[] = {{templates::kHistory, profile + ".mdb"},
                                                {templates::kNumsave, templates::kNumsave},
                                                {templates::kFilnum, templates::kFilnum}};
  for (const auto& [source, target] : copies) {
    const QString to = findCaseInsensitive(folder, target);
    if (QFileInfo::exists(to)) continue;
    const QString from = findCaseInsensitive(dataDir(), source);
    if (!QFileInfo::exists(from) || !QFile::copy(from, to)) {
      if (error) *error = QStringLiteral("无法从模板 %1 复制 %2").arg(from, to);
      return false;
    }
    QFile(to).setPermissions(QFile(to).permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
  }
  return true;
}

std::unique_ptr<Database> openWithRepair(const QString& folder, const QString& profile, const Target& t,
                                         QString* error) {
  const QString path = findCaseInsensitive(folder, t.fileName);
  DbOpenResult probed = Database::probe(path);
  // Each repair is tried once, in the order the failures can follow each other.
  if (probed.status == DbOpenStatus::FolderMissing) {
    if (!isInsideFolder(folder, dataDir()) || !QDir().mkpath(folder)) {
      if (error) *error = QStringLiteral("无法建立文件夹 %1").arg(folder);
      return nullptr;
    }
    probed = Database::probe(path);
  }
  if (probed.status == DbOpenStatus::FileMissing) {
    if (!copyMissingTemplates(folder, profile, error)) return nullptr;
    probed = Database::probe(path);
  }
  if (!probed.ok()) {
    if (error) *error = probed.message;
    return nullptr;
  }
  DbOpenResult opened;
  auto db = Database::open(path, Database::Mode::ReadWrite, &opened);
  if (!db) {
    if (error) *error = opened.message;
    return nullptr;
  }
  try {
    // A file with tables of its own that lacks one the program relies on is damaged, not new:
    // it is left exactly as it is.
    bool anyTable = false;
    {
      auto q = db->prepare("SELECT count(*) FROM sqlite_master WHERE type='table'");
      anyTable = q.executeStep() && q.getColumn(0).getInt() > 0;
    }
    if (anyTable) {
      for (const QString& table : t.requiredTables) {
        if (!db->tableExists(table)) {
          if (error) *error = QStringLiteral("%1 中缺少表 %2").arg(path, table);
          return nullptr;
        }
      }
    }
    t.schema(*db);  // adds the columns an older file lacks
  } catch (const std::exception& e) {
    if (error) *error = errorText(e);
    return nullptr;
  }
  return db;
}

}  // namespace

bool openProfileDatabases(Session& s, QString* error) {
  s.setDbUser(nullptr);
  s.setDbSave(nullptr);
  s.setDbFilnum(nullptr);
  const QString folder = profileDir(s.strUser());
  s.setUserDb(folder + "/" + s.strUser() + ".mdb");
  try {
    templates::ensureTemplates();
  } catch (const std::exception& e) {
    if (error) *error = errorText(e);
    return false;
  }
  const Target history{templates::kHistory, s.strUser() + ".mdb", {"fig", "Ylqs", "Gailv"},
                       &templates::createHistorySchema};
  const Target numsave{templates::kNumsave, templates::kNumsave, {"SAVE", "SaveDan"},
                       &templates::createNumsaveSchema};
  const Target filnum{templates::kFilnum, templates::kFilnum, {"Canshu", "moban", "Xhmb"},
                      &templates::createFilnumSchema};

  auto dbUser = openWithRepair(folder, s.strUser(), history, error);
  if (!dbUser) return false;
  s.setUserDb(dbUser->path());
  auto dbSave = openWithRepair(folder, s.strUser(), numsave, error);
  if (!dbSave) return false;
  auto dbFilnum = openWithRepair(folder, s.strUser(), filnum, error);
  if (!dbFilnum) return false;
  s.setDatabases(std::move(dbUser), std::move(dbSave), std::move(dbFilnum));

  // The loader also brings the newest omission counts and the frequencies (counted from the draws,
  // so they always match them); an unreadable history stays empty.
  // A history that cannot be read leaves the profile usable with an empty grid; the player is
  // told why, and the history commands offer to read or download it anew.
  if (!s.fig().blnFigLoaded) {
    QString loadError;
    if (!LoadFigArrays(s, &loadError))
      say(QStringLiteral("历史号码无法读入:%1\n请整体读取历史号码文本、下载历史号码或清空历史号码。").arg(loadError),
          QStringLiteral("数据库错误"), MsgIcon::Warning);
  }

  return true;
}

}  // namespace velmora
