#include "app/shell/ProfileOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <array>
#include <memory>
#include <optional>

#include "domain/OutsideText.h"
#include "store/Database.h"
#include "store/FileAccess.h"
#include "store/Paths.h"
#include "app/Prompter.h"
#include "app/ProfileTemplates.h"
#include "store/Schemas.h"
#include "app/AppSettings.h"
#include "app/Session.h"
#include "app/StoreWait.h"
#include "app/history/FigLoader.h"
#include "store/StoreWorker.h"
#include "app/history/HistoryStore.h"
#include "app/history/HistoryText.h"
#include "app/shell/ProfileStore.h"
#include "app/shell/ShellTexts.h"
#include "engine/shell/PasswordHash.h"
#include "app/workspace/Workspace.h"

namespace velmora {

namespace {

const QString kRepairTitle = QStringLiteral("数据库修复");

struct Target {
  QString fileName;
  QStringList requiredTables;
  void (*schema)(Database&);
  // The combination tables of filnum.mdb are scratch the generators drop and re-create, and can
  // hold tens of megabytes: only the tables the profile keeps are checked, so opening stays quick.
  bool checkWholeFile;
  QString keptData;  // what stays behind in the kept copy when the file is made anew
};

// How opening one database went: the database, or why not and whether the file is damaged.
struct Attempt {
  std::unique_ptr<Database> db;
  QString path;
  QString cause;
  bool damaged = false;
};

Attempt failed(Attempt a, const QString& cause, bool damaged) {
  a.cause = cause;
  a.damaged = damaged;
  return a;
}

Attempt openWithRepair(const QString& folder, const QString& profile, const Target& t) {
  Attempt a;
  a.path = findCaseInsensitive(folder, t.fileName);
  DbOpenResult probed = Database::probe(a.path);
  // Each repair is tried once, in the order the failures can follow each other.
  if (probed.status == DbOpenStatus::FolderMissing) {
    if (!isInsideFolder(folder, dataDir()) || !QDir().mkpath(folder) || !makePrivateFolder(folder))
      return failed(std::move(a), QStringLiteral("无法建立文件夹 %1").arg(folder), false);
    probed = Database::probe(a.path);
  }
  if (probed.status == DbOpenStatus::FileMissing) {
    QString copyError;
    copyMissingProfileTemplates(folder, profile, &copyError);
    a.path = findCaseInsensitive(folder, t.fileName);
    probed = Database::probe(a.path);
    if (probed.status == DbOpenStatus::FileMissing && !copyError.isEmpty())
      return failed(std::move(a), copyError, false);
  }
  const bool damaged = probed.status == DbOpenStatus::NotADatabase || probed.status == DbOpenStatus::EmptyFile;
  if (!probed.ok()) return failed(std::move(a), probed.message, damaged);
  DbOpenResult opened;
  auto db = Database::open(a.path, Database::Mode::ReadWrite, &opened);
  if (!db) return failed(std::move(a), opened.message, opened.status == DbOpenStatus::NotADatabase);
  try {
    // A file with tables of its own that lacks one the program relies on is damaged, not new.
    bool anyTable = false;
    {
      auto q = db->prepare("SELECT count(*) FROM sqlite_master WHERE type='table'");
      anyTable = q.executeStep() && q.getColumn(0).getInt() > 0;
    }
    if (anyTable) {
      for (const QString& table : t.requiredTables) {
        if (!db->tableExists(table))
          return failed(std::move(a), QStringLiteral("%1 中缺少表 %2").arg(a.path, table), true);
      }
    }
    // Damage in a page or an index is found now, before anything is written to the file.
    QString problem;
    if (!db->quickCheck(&problem, anyTable && !t.checkWholeFile ? t.requiredTables : QStringList()))
      return failed(std::move(a), problem, true);
    t.schema(*db);  // adds what an older file lacks; writes nothing to a file that lacks nothing
  } catch (const DbError& e) {
    return failed(std::move(a), dbError(e, a.path).message(), isDamageError(e));
  }
  a.db = std::move(db);
  return a;
}

// The history a rebuilt history database gets back: the profile's own text, read as a whole read
// reads it. Numbers up to 30 are taken, so no draw is lost to a pool size that was read wrong.
struct HistoryRestore {
  QString keptAs;
  QString textPath;
  TextReadResult read;
};

// Asks whether to rebuild a damaged database and does it: the damaged file is kept aside under a
// dated name and a new one is copied from the template.
bool offerRebuild(Prompter& prompter, const Session& s, const QString& folder, const Target& t, const Attempt& a,
                  std::optional<HistoryRestore>* restore, QString* error, bool inUse = false) {
  const bool history = restore != nullptr;
  QString plan;
  HistoryRestore r;
  if (history) {
    r.textPath = historyTextPath(s.strUser());
    r.read = readWholeText(r.textPath, 30, s.blnEspeSL());
    if (r.read.problem == TextProblem::None)
      plan = QStringLiteral("3. 读入本用户的历史号码文本“%1”中的 %2 期历史号码（%3 至 %4）。")
                 .arg(r.textPath)
                 .arg(r.read.draws.size())
                 .arg(r.read.draws.front().issue)
                 .arg(r.read.draws.back().issue);
    else
      plan = QStringLiteral("3. 本用户的历史号码文本“%1”无法读入（%2），新的数据库中将没有历史号码；"
                            "以后可以用“整体读取历史号码文本”或下载重新读入。")
                 .arg(r.textPath, textProblemMessage(r.read).section("\n\n", -1));
  } else {
    plan = QStringLiteral("其中%1留在改名保存的文件中，不能带到新的文件里。").arg(t.keptData);
  }
  const QString question =
      QStringLiteral("数据库文件已损坏，无法使用：\n%1\n\n可以这样修复：\n1. 把损坏的文件改名保存在原处（不会删除）；\n"
                     "2. 按模板建立新的 %2；\n%3\n\n是否现在修复？%4")
          .arg(a.cause, QFileInfo(a.path).fileName(), plan,
               inUse ? QStringLiteral("点击“取消”则不修复，文件都不改动，用到这个文件的功能仍无法使用。")
                     : QStringLiteral("点击“取消”则程序退出，文件都不改动。"));
  if (!confirm(prompter, question, shell::kDbFatalTitle, MsgIcon::Warning)) {
    if (error) *error = a.cause;
    return false;
  }
  QString why;
  const QString keptAs = moveAsideDated(a.path, QStringLiteral("损坏"), &why);
  if (keptAs.isEmpty()) {
    if (error) *error = a.cause + "\n" + why;
    return false;
  }
  copyMissingProfileTemplates(folder, s.strUser(), &why);
  if (!QFileInfo::exists(findCaseInsensitive(folder, t.fileName))) {
    if (error) *error = QStringLiteral("%1\n损坏的文件已保存为 %2，但无法建立新的文件：%3").arg(a.cause, keptAs, why);
    return false;
  }
  if (history) {
    r.keptAs = keptAs;
    *restore = std::move(r);
  } else {
    say(prompter, QStringLiteral("已重建 %1。\n损坏的文件保存为：%2").arg(QFileInfo(a.path).fileName(), keptAs), kRepairTitle);
  }
  return true;
}

// Reads the history text back into a rebuilt history database and says which history the player
// now has.
void restoreHistory(Prompter& prompter, Session& s, const HistoryRestore& r) {
  QString outcome;
  QString error;
  if (r.read.problem != TextProblem::None) {
    outcome = QStringLiteral("新的数据库中没有历史号码：历史号码文本“%1”无法读入。").arg(r.textPath);
  } else if (!history::replaceHistory(s, r.read.draws, &error)) {
    outcome = QStringLiteral("新的数据库中没有历史号码：读入历史号码文本失败：%1").arg(error);
  } else {
    outcome = QStringLiteral("现在的历史号码读自历史号码文本“%1”：共 %2 期，最新一期 %3。")
                  .arg(r.textPath)
                  .arg(s.fig().intFigCount)
                  .arg(s.fig().lngFig[s.fig().intFigCount][0]);
  }
  say(prompter, QStringLiteral("已重建历史号码数据库。\n损坏的文件保存为：%1\n%2").arg(r.keptAs, outcome), kRepairTitle);
}

// A pool size read wrong from damaged settings is kept to 10..30; a history with larger numbers
// then says so instead of loading silently.
void warnAboutNumbersAboveN(Prompter& prompter, const Session& s) {
  int largest = 0;
  for (int r = 1; r <= s.fig().intFigCount; ++r)
    for (int k = 1; k <= 5; ++k) largest = std::max(largest, int(s.fig().lngFig[r][k]));
  if (largest <= s.intBitnum()) return;
  say(prompter, QStringLiteral("本用户的历史号码中有大于 %1 的号码（最大是 %2），与现在的号码范围 %1选5 不符；"
                     "号码范围的设置可能已损坏。请在“用户设置”菜单的“彩票规则”中选择正确的号码范围。")
          .arg(s.intBitnum())
          .arg(largest),
      QStringLiteral("号码范围"), MsgIcon::Warning);
}

void reportTextSync(Prompter& prompter, const TextSync& sync, const Session& s) {
  const QString path = historyTextPath(s.strUser());
  if (sync.outcome == TextSync::Outcome::Replaced)
    say(prompter, QStringLiteral("本用户的历史号码文本与数据库中的历史号码不一致（上次写入可能被中断）。\n"
                       "数据库中的历史号码为准：共 %1 期，最新一期 %2；历史号码文本已按数据库重写：%3\n"
                       "原来的文本保存为：%4")
            .arg(s.fig().intFigCount)
            .arg(s.fig().lngFig[s.fig().intFigCount][0])
            .arg(path, sync.keptAs),
        QStringLiteral("历史号码文本"));
  else if (sync.outcome == TextSync::Outcome::Failed)
    say(prompter, QStringLiteral("本用户的历史号码文本 %1 与数据库中的历史号码不一致，但无法重写：%2\n"
                       "请不要整体读取这个文本，它不是现在的历史号码。")
            .arg(path, sync.error),
        QStringLiteral("历史号码文本"), MsgIcon::Warning);
}

// Writes the filter results the open profile's documents hold; true when they were written or the
// player gives them up (`question` asks that, with the cause after its first line).
bool flushOrGiveUp(Prompter& prompter, Session& s, const QString& question, const QString& title, QString* unwritten) {
  filter::Workspace* ws = s.workspace();
  if (!ws || ws->flush(QString(), unwritten)) return true;
  return confirm(prompter, question.arg(*unwritten), title, MsgIcon::Warning);
}

// The stored history and how the profile's history text compares with it, as read beside the window.
struct HistoryRead {
  bool ok = false;
  FigHistory fig;
  QString error;
  bool rowRefused = false;  // a row of the file is no draw
  std::optional<TextMatch> compared;
};

// Reads the history and compares the history text with it on the history database's store worker
// (its own connection), so that a history of tens of thousands of draws does not hold the window:
// meanwhile the windows paint but take no input, and a read that takes a while shows its progress.
HistoryRead readHistoryBesideTheWindow(Prompter& prompter, const Session& s) {
  auto read = std::make_shared<HistoryRead>();
  Database* db = s.dbUser();
  if (!db) {
    read->error = QStringLiteral("历史号码数据库没有打开");
    return std::move(*read);
  }
  const QString textPath = historyTextPath(s.strUser());
  const auto job = [read, textPath](Database& store) {
    read->ok = readFigHistory(store, read->fig, &read->error, &read->rowRefused);
    // An empty history leaves the text alone: nothing to compare.
    if (read->ok && read->fig.intFigCount > 0) read->compared = compareHistoryText(read->fig, textPath);
  };
  const std::shared_ptr<StoreWorker> worker = StoreWorker::of(db->path());
  if (!worker) {
    job(*db);
    return std::move(*read);
  }
  QObject context;
  std::optional<JobFailure> failure;
  const quint64 id = worker->post(job, &context, [&failure](const std::optional<JobFailure>& f) { failure = f; });
  waitForStoreJob(*worker, id, prompter, QStringLiteral("正在读入历史号码，请稍候……"), QStringLiteral("读入历史号码"));
  if (failure) {
    read->ok = false;
    read->error = failure->message;
  }
  return std::move(*read);
}

// The profile's three databases: history, saved selections, filter data.
std::array<Target, 3> profileTargets(const Session& s) {
  return {Target{s.strUser() + ".mdb", {"fig", "Ylqs", "Gailv"}, &templates::createHistorySchema, true, QString()},
          Target{templates::kNumsave, {"SAVE", "SaveDan"}, &templates::createNumsaveSchema, true,
                 QStringLiteral("保存的选号")},
          Target{templates::kFilnum, {"Canshu", "moban", "Xhmb"}, &templates::createFilnumSchema, false,
                 QStringLiteral("保存的过滤设置、过滤模板和选号模板")}};
}

}  // namespace

QString fatalOpeningMessage(const QString& cause) {
  return shell::kDbFatal + QStringLiteral("\n\n原因：%1").arg(cause);
}

bool openProfileDatabases(Prompter& prompter, Session& s, QString* error) {
  // Filter results of the files open now are written first; what cannot be written is given up
  // only when the player says so.
  QString unwritten;
  if (!flushOrGiveUp(prompter, s, QStringLiteral("过滤结果没有写入数据库:%1\n仍然重新打开数据库并放弃这些过滤结果吗？"),
                     kRepairTitle, &unwritten)) {
    if (error) *error = QStringLiteral("过滤结果没有写入数据库:%1").arg(unwritten);
    return false;
  }
  s.setDbUser(nullptr);
  s.setDbSave(nullptr);
  (void)s.setDbFilnum(nullptr);  // given up above
  const QString folder = profileDir(s.strUser());
  s.setUserDb(folder + "/" + s.strUser() + ".mdb");
  // The name comes from the settings file, which may have been edited by hand: nothing is opened or
  // written for a name that could not have been typed or whose folder leads out of the data folder.
  if (!isUsableProfile(s.strUser())) {
    if (error)
      *error = QStringLiteral("用户名“%1”不能用作文件夹名称，或者它的文件夹 %2 不在数据文件夹 %3 之内（设置文件可能被改动过）；"
                              "没有打开或写入任何文件。")
                   .arg(quotedOutside(s.strUser()), quotedOutside(folder), dataDir());
    return false;
  }
  try {
    templates::ensureTemplates();
  } catch (const DbError& e) {
    if (error) *error = dbError(e, dataDir()).message();
    return false;
  }
  const std::array<Target, 3> targets = profileTargets(s);
  std::unique_ptr<Database> opened[3];
  std::optional<HistoryRestore> restore;
  for (int i = 0; i < 3; ++i) {
    Attempt a = openWithRepair(folder, s.strUser(), targets[i]);
    if (!a.db && a.damaged) {
      if (!offerRebuild(prompter, s, folder, targets[i], a, i == 0 ? &restore : nullptr, error)) return false;
      a = openWithRepair(folder, s.strUser(), targets[i]);
    }
    if (!a.db) {
      if (error) *error = a.cause;
      return false;
    }
    opened[i] = std::move(a.db);
  }
  s.setDatabases(std::move(opened[0]), std::move(opened[1]), std::move(opened[2]));

  if (restore) restoreHistory(prompter, s, *restore);
  std::optional<TextMatch> compared;
  if (!s.fig().blnFigLoaded) {
    // The loader also brings the newest omission counts and the frequencies (counted from the
    // draws, so they always match them). A history that cannot be read leaves the profile usable
    // with an empty grid; the player is told why, and the history commands offer to read or
    // download it anew.
    HistoryRead read = readHistoryBesideTheWindow(prompter, s);
    if (read.ok) {
      s.setFig(std::move(read.fig));
      compared = read.compared;
    } else if (read.rowRefused) {
      // Rows no draw can be were not written by this program: the file is rebuilt from the
      // history text, the one copy of the history it keeps apart, which is never rewritten from it.
      s.setFig(FigHistory{});
      Database* db = s.dbUser();
      offerRebuildIfDamaged(prompter, s, *db, DbError(DbCause::Malformed, db->path(), read.error));
    } else {
      s.setFig(FigHistory{});
      say(prompter, QStringLiteral("历史号码无法读入：%1\n请整体读取历史号码文本、下载历史号码或清空历史号码。").arg(read.error),
          QStringLiteral("数据库错误"), MsgIcon::Warning);
    }
  }
  warnAboutNumbersAboveN(prompter, s);
  reportTextSync(prompter, bringHistoryTextInStep(s, compared), s);
  return true;
}

bool switchProfile(Prompter& prompter, Session& s, const AppSettings& settings, ProfileList& list, int slot,
                   const PasswordAsk& ask) {
  // A name the settings file holds but that could not have been typed is never opened.
  if (!list.usable(slot)) {
    say(prompter,
        QStringLiteral("用户名“%1”不能用作文件夹名称，或者它的文件夹不在数据文件夹之内（设置文件可能被改动过），不能进入。"
                       "请删除这个用户，或新建一个用户。")
            .arg(quotedOutside(list.name(slot))),
        QStringLiteral("用户名错误"), MsgIcon::Warning);
    return false;
  }
  const QString stored = list.password(slot);
  if (!stored.isEmpty()) {
    const std::optional<QString> typed = ask(stored);
    if (!typed) return false;
    // A password kept in plain text by an earlier installation is stored hashed from now on.
    if (!passwords::isHashed(stored)) list.setPassword(slot, passwords::makeStored(*typed));
  }
  // The open profile's filter results are written before it closes; what cannot be written is
  // lost only when the player says so.
  QString unwritten;
  if (!flushOrGiveUp(prompter, s, QStringLiteral("当前用户的过滤结果没有写入数据库:%1\n仍然切换用户并放弃这些过滤结果吗？"),
                     QStringLiteral("用户名"), &unwritten))
    return false;
  ProfileList::writeEntered(slot);
  // Whatever the close could not write is what the player has just given up.
  (void)s.closeProfile();
  s.setProfileSlot(slot);
  s.setUser(list.name(slot));
  s.setPoolSize(settings.poolSize(s.strUser()));
  return true;
}

bool offerRebuildIfDamaged(Prompter& prompter, Session& s, Database& db, const std::exception& failure) {
  if (!isDamageError(failure)) return false;
  const std::array<Target, 3> targets = profileTargets(s);
  int which = -1;
  for (int i = 0; i < 3; ++i)
    if ((i == 0 ? s.dbUser() : i == 1 ? s.dbSave() : s.dbFilnum()) == &db) which = i;
  if (which < 0) return false;
  const QString folder = profileDir(s.strUser());
  const Target& t = targets[size_t(which)];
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
  std::optional<HistoryRestore> restore;
  QString error;
  if (!offerRebuild(prompter, s, folder, t, damaged, which == 0 ? &restore : nullptr, &error, true)) {
    // Declined: nothing changed. A rebuild that could not be done says why.
    if (error != damaged.cause) say(prompter, QStringLiteral("无法修复：%1").arg(error), kRepairTitle, MsgIcon::Warning);
    return false;
  }
  // The damaged file now lies under its kept name; the holders of `db` go on with the new file.
  Attempt fresh = openWithRepair(folder, s.strUser(), t);
  if (!fresh.db) {
    say(prompter, QStringLiteral("损坏的文件已改名保存，但新的 %1 无法打开：%2").arg(t.fileName, fresh.cause), kRepairTitle,
        MsgIcon::Warning);
    return false;
  }
  db.adoptConnection(std::move(fresh.db));
  if (restore) restoreHistory(prompter, s, *restore);
  return true;
}

}  // namespace velmora
