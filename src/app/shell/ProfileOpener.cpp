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
#include "app/BusyBetweenQuestions.h"
#include "app/Prompter.h"
#include "app/ProfileTemplates.h"
#include "app/repair/ProfileRepair.h"
#include "store/Schemas.h"
#include "app/AppSettings.h"
#include "app/Session.h"
#include "app/StoreWrite.h"
#include "app/history/FigLoader.h"
#include "store/StoreWorker.h"
#include "app/history/HistoryStore.h"
#include "app/history/HistoryText.h"
#include "app/history/StoredStatistics.h"
#include "app/shell/GameSettings.h"
#include "app/shell/ProfileStore.h"
#include "app/shell/ShellTexts.h"
#include "engine/shell/PasswordHash.h"
#include "app/workspace/Workspace.h"

namespace velmora {

namespace {

using repair::kRepairTitle;

// The history a history database made anew gets back: the profile's own text, the history's
// second copy, with its draws as they are written there.
struct HistoryRestore {
  QString keptAs;
  QString textPath;
  TextReadResult read;
};

// Why the text read for a history database made anew gives it no draw, as the player is told.
QString noDrawsFrom(const QString& textPath, const TextReadResult& read) {
  if (read.problem == TextProblem::NoDraw) return QStringLiteral("历史号码文本“%1”中没有一行有效的历史号码").arg(textPath);
  return unreadableTextClause(textPath, textProblemCause(read));
}
QString noDrawsFrom(const HistoryRestore& r) { return noDrawsFrom(r.textPath, r.read); }

// The history database's target: a file made anew beside the profile's history text takes its
// name marked as waiting for the text's draws, so that a start ended before they are in leaves a
// file the next opening reads back again, not an empty history.
repair::Target historyTarget(const QString& profile) {
  repair::Target t = repair::profileTargets(profile)[0];
  t.madeAnew = [text = historyTextPath(profile)](Database& db) {
    if (QFileInfo(text).isFile()) history::markReadBack(db);
  };
  return t;
}

std::array<repair::Target, 3> targetsOf(const QString& profile) {
  std::array<repair::Target, 3> targets = repair::profileTargets(profile);
  targets[0] = historyTarget(profile);
  return targets;
}

// Asks whether to rebuild the damaged history database and does it; `restore` then holds the
// history the new file gets back from the profile's history text.
bool offerHistoryRebuild(Prompter& prompter, const Session& s, const QString& folder, const repair::Target& t,
                         const repair::Attempt& a, std::optional<HistoryRestore>* restore, QString* error,
                         bool inUse = false) {
  HistoryRestore r;
  QString plan;
  r.textPath = historyTextPath(s.strUser());
  r.read = readOwnHistoryText(r.textPath, s.blnEspeSL());
  if (r.read.problem == TextProblem::None)
    plan = QStringLiteral("3. 读入本用户的历史号码文本“%1”中的 %2 期历史号码（%3 至 %4）。")
               .arg(r.textPath, QString::number(r.read.draws.size()), QString::number(r.read.draws.front().issue),
                    QString::number(r.read.draws.back().issue));
  else
    plan = QStringLiteral("3. 本用户的%1，新的数据库中将没有历史号码；以后可以用“整体读取历史号码文本”或下载重新读入。")
               .arg(noDrawsFrom(r));
  if (!repair::offerRebuild(prompter, folder, s.strUser(), t, a, plan, &r.keptAs, error, inUse)) return false;
  *restore = std::move(r);
  return true;
}

// Reads the history text back into a history database made anew and says which history the player
// now has, after `done` (what was done to the file).
void restoreHistory(Prompter& prompter, Session& s, const HistoryRestore& r, const QString& done) {
  QString outcome;
  QString error;
  if (r.read.problem != TextProblem::None) {
    outcome = QStringLiteral("新的数据库中没有历史号码：%1。").arg(noDrawsFrom(r));
    history::recordReadBackNoDrawTold(s, &prompter);
  } else if (!history::readBackHistory(s, r.read.draws, &error, &prompter)) {
    // Told now: the next entry reads the text back again without calling this a run cut short.
    outcome = QStringLiteral("新的数据库中没有历史号码：读入历史号码文本失败：%1").arg(error);
  } else {
    // What the write tells of the text (a line under a repeated issue kept it aside) names it.
    const QString from = error.isEmpty() ? QStringLiteral("历史号码文本“%1”").arg(r.textPath) : QStringLiteral("历史号码文本");
    outcome = QStringLiteral("现在的历史号码读自%1：共 %2 期，最新一期 %3。")
                  .arg(from, QString::number(s.fig().intFigCount), QString::number(s.fig().lngFig[s.fig().intFigCount][0]));
    if (!error.isEmpty()) outcome += "\n" + error;
  }
  say(prompter, done + "\n" + outcome, kRepairTitle);
}

void restoreHistory(Prompter& prompter, Session& s, const HistoryRestore& r) {
  restoreHistory(prompter, s, r, QStringLiteral("已重建历史号码数据库。\n损坏的文件保存为：%1").arg(r.keptAs));
}

// A history database marked as waiting for the text's draws (made anew now, or left so by an
// earlier entry) gets them. `left`: it was left so; why a text gives it no draw is then not told
// again once an entry that went on told it (an entry refused after making the file told it only
// in its refusal). Only a mark whose read-back had begun was left by a run that may have been cut
// short.
void readBackHistoryText(Prompter& prompter, Session& s, bool left) {
  if (!history::readBackPending(*s.dbUser())) return;
  HistoryRestore r;
  r.textPath = historyTextPath(s.strUser());
  if (!QFileInfo::exists(r.textPath)) return;
  r.read = readOwnHistoryText(r.textPath, s.blnEspeSL());
  if (left && r.read.problem != TextProblem::None && history::readBackNoDrawTold(*s.dbUser())) return;
  QString done = QStringLiteral("历史号码数据库 %1 不存在，已按模板新建。").arg(s.strUserDb());
  if (left)
    done = history::readBackPutOff(*s.dbUser())
               ? QStringLiteral("历史号码数据库 %1 上次新建后还没有读回历史号码文本。").arg(s.strUserDb())
               : QStringLiteral("历史号码数据库 %1 上次新建后读回历史号码文本时没有读完（程序可能被中断）。").arg(s.strUserDb());
  restoreHistory(prompter, s, r, done);
}

// What an entry that stops after the history database was made anew or rebuilt did to it, for its
// refusal (empty: nothing). The new file took its name marked as waiting for the text's draws, none
// read back yet: the next entry reads them back, where the text holds any, and tells it as put off;
// where the text gives none, the refusal and the next entry say why.
QString historyMadeBeforeStopping(const Session& s, const std::optional<HistoryRestore>& restore, bool madeAnew) {
  if (!restore && !madeAnew) return {};
  QString told = restore ? QStringLiteral("这次进入时已重建历史号码数据库 %1，损坏的文件保存为：%2").arg(s.strUserDb(), restore->keptAs)
                         : QStringLiteral("这次进入时历史号码数据库 %1 不存在，已按模板新建").arg(s.strUserDb());
  const QString textPath = historyTextPath(s.strUser());
  const TextReadResult read = restore ? restore->read : readOwnHistoryText(textPath, s.blnEspeSL());
  if (read.problem == TextProblem::None)
    told += QStringLiteral("；它还没有历史号码，下次进入时将从本用户的历史号码文本读回");
  else if (restore || QFileInfo::exists(textPath))
    told += QStringLiteral("；它没有历史号码：%1").arg(noDrawsFrom(textPath, read));
  return told + QStringLiteral("。");
}

// A download stores its draws with their N in the history database, and the settings take the N
// only afterwards: the program may have ended in between. The draws' N is the game's; the settings
// are brought to it, and the record is forgotten once they hold it.
void takeDownloadedGame(Prompter& prompter, Session& s) {
  int n = 0;
  try {
    n = history::pendingGamePoolSize(*s.dbUser());
  } catch (const DbError&) {
    return;  // an unreadable file is told by the history read that follows
  }
  if (n == 0) return;
  const bool differs = n != s.intBitnum();
  if (differs) s.setPoolSize(n);
  const bool saved = AppSettings().setPoolSize(s.strUser(), n);
  if (saved) history::settleGamePoolSize(s);  // otherwise the record stays, and the next opening tries again
  if (!differs) return;
  say(prompter,
      QStringLiteral("上次下载的历史号码是 %1选5 的，但号码范围没有随之保存（程序可能在下载后被中断）；号码范围已设为 %1选5。")
              .arg(n) +
          (saved ? QString() : QStringLiteral("\n号码范围仍无法保存到设置中，下次进入本用户时将再次设为 %1选5。").arg(n)),
      QStringLiteral("号码范围"), MsgIcon::Warning);
}

// A history with numbers above the game's N (a smaller N chosen over it, or a pool size read from
// damaged settings kept to 10..30) names those draws at every opening instead of loading silently.
void warnAboutNumbersAboveN(Prompter& prompter, const Session& s) {
  const QString above = game::drawsAboveN(s);
  if (above.isEmpty()) return;
  const QString advice =
      QStringLiteral("\n\n如果您的彩票不是 %1选5，请在“用户设置”菜单的“彩票规则”中选择它的号码范围。").arg(s.intBitnum());
  say(prompter, above + advice, game::kPoolSizeTitle, MsgIcon::Warning);
}

void reportTextRewrite(Prompter& prompter, const TextRewrite& r, const Session& s) {
  const QString told = textRewriteMessage(historyTextPath(s.strUser()), r, s.fig().intFigCount);
  if (!told.isEmpty()) say(prompter, told, kTextNotRewrittenTitle, r.error.isEmpty() ? MsgIcon::Information : MsgIcon::Warning);
}

// Writes the filter results the open profile's documents hold; true when they were written or the
// player gives them up (`question` asks that, with the cause after its first line).
bool flushOrGiveUp(Prompter& prompter, Session& s, const QString& question, const QString& title, QString* unwritten) {
  filter::Workspace* ws = s.workspace();
  if (!ws || ws->flush(QString(), unwritten)) return true;
  return confirmLoss(prompter, question.arg(*unwritten), title, MsgIcon::Warning);
}

// The stored history and how the profile's history text compares with it, as read beside the window.
struct HistoryRead {
  bool ok = false;
  FigHistory fig;
  QString error;
  bool rowRefused = false;  // a row of the file is no draw
  std::optional<TextVerdict> compared;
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
  const auto job = [read, textPath, poolSize = s.intBitnum(), posMean = s.dblPosMean(), special = s.blnEspeSL()](Database& store) {
    read->ok = readFigHistory(store, poolSize, posMean, read->fig, &read->error, &read->rowRefused);
    // What an earlier run stored under another rule, or left half-rewritten, is brought in step.
    if (read->ok) bringStoredStatisticsInStep(store, read->fig);
    // An empty history leaves the text alone: nothing to compare. Beside draws, a read-back mark
    // counts for nothing.
    if (read->ok && read->fig.intFigCount > 0) {
      history::dropReadBackMark(store);
      read->compared = compareHistoryText(textPath, {&read->fig}, special);
    }
  };
  const std::shared_ptr<StoreWorker> worker = StoreWorker::of(db->path());
  if (!worker) {
    job(*db);
    return std::move(*read);
  }
  if (const std::optional<JobFailure> failure = runOnWorker(*worker, job, &prompter, QStringLiteral("正在读入历史号码，请稍候……"),
                                                           QStringLiteral("读入历史号码"))) {
    read->ok = false;
    read->error = failure->message;
  }
  return std::move(*read);
}

// Opens and checks the profile's three files beside the window, on the store worker of its history
// database: the quick check of a long history takes a while. Meanwhile the windows paint but take
// no input. Damage is only found here; the questions about it come afterwards on this thread.
std::array<repair::Attempt, 3> openBesideTheWindow(Prompter& prompter, const QString& folder, const QString& profile,
                                                   const std::array<repair::Target, 3>& targets,
                                                   const std::shared_ptr<StoreWorker>& worker) {
  auto attempts = std::make_shared<std::array<repair::Attempt, 3>>();
  const auto work = [attempts, folder, profile, targets] {
    for (size_t i = 0; i < targets.size(); ++i) (*attempts)[i] = repair::openWithRepair(folder, profile, targets[i]);
  };
  if (!worker) {
    work();
    return std::move(*attempts);
  }
  if (const std::optional<JobFailure> failure = runOnWorker(*worker, StoreWorker::Task(work), &prompter,
                                                           QStringLiteral("正在打开数据库，请稍候……"), QStringLiteral("打开数据库")))
    for (repair::Attempt& a : *attempts)
      if (!a.db && a.cause.isEmpty()) a.cause = failure->message;
  return std::move(*attempts);
}

}  // namespace

QString fatalOpeningMessage(const QString& cause, const QString& profile) {
  const bool deletionMends = !profile.isEmpty() && !isUsableProfile(profile);
  return (deletionMends ? shell::kDbFatal : shell::kDbFatalStart) + QStringLiteral("\n\n原因：%1").arg(cause);
}

bool openProfileDatabases(Prompter& outer, Session& s, QString* error, bool* refused) {
  BusyBetweenQuestions prompter(outer);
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
                   .arg(quotedName(s.strUser()), quotedOutside(folder), dataDir());
    return false;
  }
  try {
    templates::ensureTemplates();
  } catch (const DbError& e) {
    if (error) *error = dbError(e, dataDir()).message();
    // A disk without room for them: the player can make room and enter again.
    if (refused) *refused = e.cause == DbCause::DiskFull || e.cause == DbCause::SizeLimit;
    return false;
  }
  const std::array<repair::Target, 3> targets = targetsOf(s.strUser());
  // One worker opens the files and then reads the history.
  const std::shared_ptr<StoreWorker> worker = StoreWorker::of(QDir(folder).filePath(targets[0].fileName));
  std::array<repair::Attempt, 3> attempts = openBesideTheWindow(prompter, folder, s.strUser(), targets, worker);
  // A history database made anew from the template here has its draws read back from the history
  // text below, never left to be written over by the first draw typed.
  const bool historyMade = attempts[0].madeAnew;
  std::unique_ptr<Database> opened[3];
  std::optional<HistoryRestore> restore;
  for (int i = 0; i < 3; ++i) {
    repair::Attempt a = std::move(attempts[size_t(i)]);
    if (!a.db && a.damaged) {
      QString why;
      const bool rebuilt = i == 0 ? offerHistoryRebuild(prompter, s, folder, targets[i], a, &restore, &why)
                                  : repair::offerRebuildKeepingAside(prompter, folder, s.strUser(), targets[i], a,
                                                                     &why, false);
      if (rebuilt) {
        a = repair::openWithRepair(folder, s.strUser(), targets[i]);
      } else {
        // The damaged file kept aside and no new one made (a full disk): the player can make room
        // and enter again. Declined, the file stays as it was and the program ends.
        a.cause = why;
        a.refused = !QFileInfo::exists(findCaseInsensitive(folder, targets[i].fileName));
      }
    }
    if (!a.db) {
      // What the entry already did to the history database is told with why it stopped, whatever
      // stopped it.
      const QString made = historyMadeBeforeStopping(s, restore, i == 0 ? a.madeAnew : historyMade);
      if (error) *error = made.isEmpty() ? a.cause : a.cause + "\n\n" + made;
      if (refused) *refused = a.refused;
      return false;
    }
    opened[i] = std::move(a.db);
  }
  s.setDatabases(std::move(opened[0]), std::move(opened[1]), std::move(opened[2]));

  if (restore) restoreHistory(prompter, s, *restore);
  else readBackHistoryText(prompter, s, !historyMade);
  takeDownloadedGame(prompter, s);
  std::optional<TextVerdict> compared;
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
      const repair::Target t = historyTarget(s.strUser());
      std::optional<HistoryRestore> restored;
      if (repair::rebuildInUse(prompter, s.strUser(), t, *db, DbError(DbCause::Malformed, db->path(), read.error),
                               [&](const repair::Attempt& damaged, QString* why) {
                                 return offerHistoryRebuild(prompter, s, folder, t, damaged, &restored, why, true);
                               }))
        restoreHistory(prompter, s, *restored);
    } else {
      s.setFig(FigHistory{});
      say(prompter, QStringLiteral("历史号码无法读入：%1\n请整体读取历史号码文本、下载历史号码或清空历史号码。").arg(read.error),
          QStringLiteral("数据库错误"), MsgIcon::Warning);
    }
  }
  warnAboutNumbersAboveN(prompter, s);
  reportTextRewrite(prompter, bringHistoryTextInStep(s, compared), s);
  return true;
}

bool switchProfile(Prompter& prompter, Session& s, const AppSettings& settings, ProfileList& list, int slot,
                   const PasswordAsk& ask) {
  // A name the settings file holds but that could not have been typed is never opened.
  if (!list.usable(slot)) {
    say(prompter,
        QStringLiteral("用户名“%1”不能用作文件夹名称，或者它的文件夹不在数据文件夹之内（设置文件可能被改动过），不能进入。"
                       "请删除这个用户，或新建一个用户。")
            .arg(quotedName(list.name(slot))),
        QStringLiteral("用户名错误"), MsgIcon::Warning);
    return false;
  }
  // Taken before the rehash below reads the list again, where another copy may have moved it.
  const QString name = list.name(slot);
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
  s.setUser(name);
  takeProfileGame(s, settings);
  return true;
}

void takeProfileGame(Session& s, const AppSettings& settings) {
  // Both before anything of the profile is read: the history's statistics (the position deviations
  // above all) are worked out under them.
  s.setGame(settings.poolSize(s.strUser()), settings.specialNumber(s.strUser()));
}

}  // namespace velmora
