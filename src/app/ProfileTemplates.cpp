#include "app/ProfileTemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/filter/TemplateReplay.h"
#include "engine/filter/SavedSettings.h"
#include "store/Database.h"
#include "store/FileAccess.h"
#include "store/Paths.h"
#include "domain/OutsideText.h"

#include <cerrno>

namespace velmora {

namespace {

// The boxes of the 27 filter conditions as saved settings and template steps keep them; the
// condition registry names them and fixes their order.
std::vector<Column> conditionColumns() {
  std::vector<Column> cols;
  for (const QString& name : filter::settingBoxColumns()) cols.push_back({name, "TEXT"});
  return cols;
}

// One saved filter setting, shared by every filter window of the profile; names may repeat.
TableDef canshuTable() {
  TableDef t{"Canshu", {{"Name", "TEXT"}, {"opt36", "INTEGER"}}, {}, {}};
  for (const Column& c : conditionColumns()) t.columns.push_back(c);
  return t;
}

// One recorded filter-template step: its kind and every parameter its replay needs.
TableDef mobanTable() {
  TableDef t{"moban", {{"Idx", "INTEGER"}, {"intCmdnb", "INTEGER"}, {"opt36", "INTEGER"}}, {}, {}};
  for (const Column& c : conditionColumns()) t.columns.push_back(c);
  for (int k = 0; k < filter::kConditionCount; ++k) t.columns.push_back({QStringLiteral("chk%1").arg(k), "INTEGER"});
  for (const char* c : {"ljh", "baoliu", "sknum", "skzu"}) t.columns.push_back({c, "INTEGER"});
  for (int k = 0; k <= 9; ++k) t.columns.push_back({QStringLiteral("sk%1").arg(k), "INTEGER"});
  for (const QString& c : filter::templateReplayColumns()) t.columns.push_back({c, "INTEGER"});
  return t;
}

TableDef xhmbTable() { return {"Xhmb", {{"Idx", "INTEGER"}, {"cmd", "INTEGER"}, {"nmb", "INTEGER"}}, {}, {}}; }

std::vector<TableDef> filnumTables() { return {canshuTable(), mobanTable(), xhmbTable()}; }

}  // namespace

namespace templates {

void createFilnumSchema(Database& db) { applyTables(db, filnumTables()); }

void ensureTemplates(const QString& folder) {
  const QString dir = folder.isEmpty() ? dataDir() : folder;
  QDir().mkpath(dir);
  writeTemplate(findCaseInsensitive(dir, kHistory), historySchema());
  writeTemplate(findCaseInsensitive(dir, kFilnum), filnumTables());
  writeTemplate(findCaseInsensitive(dir, kNumsave), numsaveSchema());
  writeTemplate(findCaseInsensitive(dir, kGailv), gailvSchema());
}

}  // namespace templates

namespace {

// Runs `made` on the database copied to `temporary` in the held `folder` (whose name to come is
// `to`), the file `copy` alone: opened through that folder, never by a name looked up again, so the
// file written is the one that takes the name. False, with the cause, when it could not.
bool finishHistoryCopy(const std::function<void(Database&)>& made, const std::shared_ptr<HeldFolder>& folder,
                       const QByteArray& temporary, const struct stat& copy, const QString& to, QString* why) {
  DbOpenResult opened;
  try {
    if (auto db = Database::openIn(folder, temporary, folder->filePath(temporary), quint64(copy.st_dev),
                                   quint64(copy.st_ino), Database::Mode::ReadWrite, &opened)) {
      made(*db);
      return true;
    }
    *why = opened.message;
  } catch (const std::exception& e) {
    // The copy's message names the file; the cause alone here, never the temporary's name.
    *why = dbError(e, to).causeText();
  }
  return false;
}

// `historyMade`: none, the history database is copied as the template is; otherwise only with the
// step it holds.
bool copyMissingTemplates(const QString& folder, const QString& profile, QString* error,
                          const std::function<void(Database&)>* historyMade) {
  bool ok = true;
  const QString data = dataDir();
  const std::pair<QString, QString> copies[] = {{templates::kHistory, profile + ".mdb"},
                                                {templates::kFilnum, templates::kFilnum},
                                                {templates::kNumsave, templates::kNumsave},
                                                {templates::kGailv, templates::kGailv}};
  for (const auto& [source, target] : copies) {
    const QString to = findCaseInsensitive(folder, target);
    if (QFileInfo::exists(to)) continue;
    const bool history = source == templates::kHistory;
    if (history && historyMade && !*historyMade) continue;
    // A journal or log beside the missing name belongs to no file of the profile's: nothing is made
    // to take it up, and it stays where it is.
    if (const QString beside = refusalBesideMissing(to); !beside.isEmpty()) {
      if (ok && error) *error = beside;
      ok = false;
      continue;
    }
    const QString from = findCaseInsensitive(data, source);
    CopyFinish finish;
    if (history && historyMade)
      finish = [&](const std::shared_ptr<HeldFolder>& held, const QByteArray& temporary, const struct stat& copy,
                   QString* why) { return finishHistoryCopy(*historyMade, held, temporary, copy, to, why); };
    // Made as a new file, writable by its owner alone, in the profile's folder as it was judged:
    // a folder swapped for a link meanwhile gets nothing.
    // Its message names the template and the copy.
    QString why;
    if (!copyToNewFile(from, to, &why, finish)) {
      if (ok && error) *error = why;
      ok = false;
    }
  }
  return ok;
}

}  // namespace

QString makeProfileFolder(const QString& folder, const QString& profile) {
  const int code = makeOwnFolder(folder);
  if (!code) return {};
  const QString at = QStringLiteral("无法建立文件夹 %1").arg(folder);
  // The file system takes no folder of that name: no other cause mends it than another name, or
  // another disk for the data folder.
  if (code == EINVAL || code == EILSEQ)
    return QStringLiteral("%1：数据文件夹所在磁盘的文件系统不接受“%2”这个名称（例如没有按 UTF-8 挂载的 FAT 磁盘），"
                          "这个用户名不能用作那里的文件夹名称。请新建一个只用英文字母和数字的用户名，或把数据文件夹放在别的磁盘上。")
        .arg(at, quotedName(profile));
  return QStringLiteral("%1：%2").arg(at, systemCause(code));
}

bool copyMissingProfileTemplates(const QString& folder, const QString& profile, QString* error) {
  return copyMissingTemplates(folder, profile, error, nullptr);
}

bool copyMissingTemplatesForRepair(const QString& folder, const QString& profile,
                                   const std::function<void(Database&)>& historyMade, QString* error) {
  return copyMissingTemplates(folder, profile, error, &historyMade);
}

}  // namespace velmora
