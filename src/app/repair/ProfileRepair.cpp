#include "app/repair/ProfileRepair.h"

#include <QDir>
#include <QFileInfo>

#include "app/ProfileTemplates.h"
#include "app/Prompter.h"
#include "store/Database.h"
#include "store/FileAccess.h"
#include "store/Paths.h"
#include "store/Schemas.h"

namespace velmora {

namespace repair {

namespace {

Attempt failed(Attempt a, const QString& cause, bool damaged) {
  a.cause = cause;
  a.damaged = damaged;
  return a;
}

Attempt failed(Attempt a, const DbOpenResult& why) {
  a.refused = why.refused();
  return failed(std::move(a), why.message, why.damaged());
}

}  // namespace

std::array<Target, 3> profileTargets(const QString& profile) {
  return {Target{profile + ".mdb", {"fig", "Ylqs", "Gailv"}, &templates::createHistorySchema, true, QString()},
          Target{templates::kNumsave, {"SAVE", "SaveDan"}, &templates::createNumsaveSchema, true,
                 QStringLiteral("保存的选号")},
          Target{templates::kFilnum, {"Canshu", "moban", "Xhmb"}, &templates::createFilnumSchema, false,
                 QStringLiteral("保存的过滤设置、过滤模板和选号模板")}};
}

Attempt openWithRepair(const QString& folder, const QString& profile, const Target& t) {
  Attempt a;
  a.path = findCaseInsensitive(folder, t.fileName);
  DbOpenResult probed = Database::probe(a.path);
  // Each repair is tried once, in the order the failures can follow each other.
  if (probed.status == DbOpenStatus::FolderMissing) {
    if (!isInsideFolder(folder, dataDir()))
      return failed(std::move(a), QStringLiteral("无法建立文件夹 %1").arg(folder), false);
    if (const QString why = makeProfileFolder(folder, profile); !why.isEmpty()) {
      // Nothing was made: the player can mend the cause (or make a profile of another name) and
      // enter again.
      a.refused = true;
      return failed(std::move(a), why, false);
    }
    probed = Database::probe(a.path);
  }
  if (probed.status == DbOpenStatus::FileMissing) {
    QString copyError;
    copyMissingTemplatesForRepair(folder, profile, t.madeAnew, &copyError);
    a.path = findCaseInsensitive(folder, t.fileName);
    probed = Database::probe(a.path);
    if (probed.status == DbOpenStatus::FileMissing && !copyError.isEmpty()) {
      // Nothing stands at the name: the player can make room (or mend the folder) and enter again.
      a.refused = true;
      return failed(std::move(a), copyError, false);
    }
    a.madeAnew = probed.status != DbOpenStatus::FileMissing;
  }
  if (!probed.ok()) return failed(std::move(a), probed);
  DbOpenResult opened;
  auto db = Database::open(a.path, Database::Mode::ReadWrite, &opened);
  if (!db) return failed(std::move(a), opened);
  const OpeningCheck check{t.requiredTables, t.checkWholeFile};
  try {
    if (const QString problem = db->openingProblem(check); !problem.isEmpty()) return failed(std::move(a), problem, true);
    t.schema(*db);  // adds what an older file lacks; writes nothing to a file that lacks nothing
  } catch (const DbError& e) {
    return failed(std::move(a), dbError(e, a.path).message(), isDamageError(e));
  }
  // A file put in its place while the profile is open is taken only when it passes the same check.
  setOpeningCheck(a.path, check);
  a.db = std::move(db);
  return a;
}

bool offerRebuild(Prompter& prompter, const QString& folder, const QString& profile, const Target& t, const Attempt& a,
                  const QString& plan, QString* keptAs, QString* error, bool inUse) {
  const QString question =
      QStringLiteral("数据库文件已损坏，无法使用：\n%1\n\n可以这样修复：\n1. 把损坏的文件改名保存在原处（不会删除）；\n"
                     "2. 按模板建立新的 %2；\n%3\n\n是否现在修复？%4")
          .arg(a.cause, QFileInfo(a.path).fileName(), plan,
               inUse ? QStringLiteral("点击“取消”则不修复，文件都不改动，用到这个文件的功能仍无法使用。")
                     : QStringLiteral("点击“取消”则程序退出，文件都不改动。"));
  if (!confirm(prompter, question, kDamagedTitle, MsgIcon::Warning)) {
    if (error) *error = a.cause;
    return false;
  }
  QString why;
  const QString kept = moveAsideDated(a.path, QStringLiteral("损坏"), &why);
  if (kept.isEmpty()) {
    // The damage was told with the question; the failed rename names the file.
    if (error) *error = why;
    return false;
  }
  copyMissingTemplatesForRepair(folder, profile, t.madeAnew, &why);
  if (!QFileInfo::exists(findCaseInsensitive(folder, t.fileName))) {
    // The damage was told with the question; the failed copy names the file it was to make.
    if (error) *error = QStringLiteral("损坏的数据库文件已改名保存为 %1，但无法按模板建立新的文件：%2").arg(kept, why);
    return false;
  }
  if (keptAs) *keptAs = kept;
  return true;
}

bool offerRebuildKeepingAside(Prompter& prompter, const QString& folder, const QString& profile, const Target& t,
                              const Attempt& a, QString* error, bool inUse) {
  QString keptAs;
  if (!offerRebuild(prompter, folder, profile, t, a,
                    QStringLiteral("其中%1留在改名保存的文件中，不能带到新的文件里。").arg(t.keptData), &keptAs, error,
                    inUse))
    return false;
  say(prompter, QStringLiteral("已重建 %1。\n损坏的文件保存为：%2").arg(QFileInfo(a.path).fileName(), keptAs), kRepairTitle);
  return true;
}

bool rebuildInUse(Prompter& prompter, const QString& profile, const Target& t, Database& db,
                  const std::exception& failure, const RebuildOffer& offer) {
  if (!isDamageError(failure)) return false;
  try {
    templates::ensureTemplates();  // the new file is copied from them
  } catch (const DbError& e) {
    say(prompter, QStringLiteral("无法修复：%1").arg(dbError(e, dataDir()).message()), kRepairTitle, MsgIcon::Warning);
    return false;
  }
  Attempt damaged;
  damaged.path = db.path();
  damaged.cause = dbError(failure, db.path()).message();
  damaged.damaged = true;
  QString error;
  if (!offer(damaged, &error)) {
    // Declined: nothing changed. A rebuild that could not be done says why.
    if (error != damaged.cause) say(prompter, QStringLiteral("无法修复：%1").arg(error), kRepairTitle, MsgIcon::Warning);
    return false;
  }
  // The damaged file now lies under its kept name; the holders of `db` go on with the new file.
  Attempt fresh = openWithRepair(profileDir(profile), profile, t);
  if (!fresh.db) {
    say(prompter, QStringLiteral("损坏的文件已改名保存，但新的 %1 无法打开：%2").arg(t.fileName, fresh.cause), kRepairTitle,
        MsgIcon::Warning);
    return false;
  }
  db.adoptConnection(std::move(fresh.db));
  return true;
}

}  // namespace repair

bool offerRebuildIfDamaged(Prompter& prompter, const QString& profile, Database& db, const std::exception& failure) {
  if (!isDamageError(failure)) return false;
  const QString folder = profileDir(profile);
  const QFileInfo file(db.path());
  if (QDir(file.absolutePath()) != QDir(folder)) return false;
  const std::array<repair::Target, 3> targets = repair::profileTargets(profile);
  const repair::Target* t = nullptr;
  for (size_t i = 1; i < targets.size(); ++i)
    if (file.fileName().compare(targets[i].fileName, Qt::CaseInsensitive) == 0) t = &targets[i];
  if (!t) return false;
  return repair::rebuildInUse(prompter, profile, *t, db, failure, [&](const repair::Attempt& damaged, QString* error) {
    return repair::offerRebuildKeepingAside(prompter, folder, profile, *t, damaged, error, true);
  });
}

}  // namespace velmora
