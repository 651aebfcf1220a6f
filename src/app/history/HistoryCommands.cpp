#include "app/history/HistoryCommands.h"

#include "app/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "app/AppTitle.h"
#include "store/Database.h"
#include "store/FileAccess.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "store/SettingsStore.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "domain/OutsideText.h"
#include "domain/VbRules.h"
#include "engine/history/HistoryDownload.h"
#include "app/history/HistoryText.h"

namespace velmora::history {

namespace {

void storeFailed(Prompter& prompter, const QString& error) { say(prompter, error, texts::kStoreFailedTitle, MsgIcon::Critical); }

// What is wrong with the text at `path`, with the file named once (the player may keep several):
// a refusal of the whole file names it already.
void showTextProblem(Prompter& prompter, const TextReadResult& read, const QString& path) {
  QString text = textProblemMessage(read);
  if (const QString file = QDir::toNativeSeparators(path); !text.contains(file)) text += QStringLiteral("\n\n文件：%1").arg(file);
  if (read.problem == TextProblem::FiveNumbers)
    prompter.message(text, velmora::texts::kFiveNumbersTitle, MsgIcon::None);
  else
    say(prompter, text, velmora::texts::kFormatTitle, MsgIcon::Critical);
}

// Tells what a read left out: lines whose issue came earlier in the text.
void reportSkipped(Prompter& prompter, const TextReadResult& read) {
  if (read.skipped == 0) return;
  say(prompter, QStringLiteral("读入了 %1 期历史号码。有 %2 行的期号与前面的行重复，没有读入（只保留前面那一行）；"
                     "第一处在第 %3 行：“%4”")
          .arg(read.draws.size())
          .arg(read.skipped)
          .arg(read.firstSkipped.number)
          .arg(quotedOutside(read.firstSkipped.text)),
      texts::kReadTitle);
}

BusyToken busy(Prompter& prompter) { return prompter.busy(); }

// The history was stored but its text could not be rewritten (`warning`, empty when it was):
// told once nothing is busy any more.
void tellTextNotRewritten(Prompter& prompter, const QString& warning) {
  if (!warning.isEmpty()) say(prompter, warning, kTextNotRewrittenTitle, MsgIcon::Warning);
}

// Asks for the text to read. The chosen file is read where it is and never renamed.
QString chooseText(Prompter& prompter) {
  QDir().mkpath(historyTextFolder());
  const QString path =
      prompter.openFile(QStringLiteral("读入历史"), historyTextFolder(), QStringLiteral("Text(*.txt)"));
  if (path.isEmpty() || !path.toLower().endsWith("txt")) return {};
  return path;
}

}  // namespace

EntryOutcome manualEntry(Prompter& prompter, Session& s, const std::array<QString, 5>& boxes) {
  auto pos = [&](int box, int i) { return boxes[box].size() > i ? boxes[box][i] : QChar('_'); };
  // Box 5 emptied (by deleting its digits) is no attempt at an entry: nothing to complain about.
  if (pos(4, 0) == '_' && pos(4, 1) == '_') return EntryOutcome::Waiting;
  bool incomplete = pos(4, 0) == '_';
  for (int b = 0; b < 4; ++b) incomplete = incomplete || pos(b, 0) == '_' || pos(b, 1) == '_';
  if (incomplete) say(prompter, texts::kEntryIncomplete, texts::kEntryTitle, MsgIcon::Critical);
  if (incomplete || pos(4, 1) == '_') return EntryOutcome::Waiting;

  DrawNumbers numbers{};
  for (int b = 0; b < 5; ++b) {
    const QString text = boxes[b].left(2);
    numbers[b] = text[0].isDigit() && text[1].isDigit() ? text.toInt() : 0;
  }
  const DrawNumbers typed = numbers;
  switch (const DrawProblem problem = normalizeDraw(numbers, s.intBitnum(), s.blnEspeSL())) {
    case DrawProblem::OutOfRange:
      say(prompter, drawProblemText(typed, s.intBitnum(), problem) + "\n\n" + texts::kEntryRange, texts::kEntryTitle,
          MsgIcon::Critical);
      return EntryOutcome::Refused;
    case DrawProblem::Repeat:
      say(prompter, drawProblemText(typed, s.intBitnum(), problem) + "\n\n" + texts::kEntryRepeat, texts::kEntryTitle,
          MsgIcon::Critical);
      return EntryOutcome::Refused;
    case DrawProblem::None:
      break;
  }
  if (s.fig().intFigCount >= kMaxDraws) {
    // A limit of what the player may enter, told as the other refused entries are: the database is sound.
    say(prompter, QStringLiteral("历史号码最多只能有%1期").arg(kMaxDraws), texts::kEntryTitle, MsgIcon::Critical);
    return EntryOutcome::Failed;
  }
  QString error;
  if (!appendDraws(s, {Draw{static_cast<qint32>(nextIssue(s)), numbers}}, &error, &prompter)) {
    storeFailed(prompter, error);
    return EntryOutcome::Failed;
  }
  tellTextNotRewritten(prompter, error);
  return EntryOutcome::Appended;
}

bool wholeRead(Prompter& prompter, Session& s) {
  if (!confirmLoss(prompter, texts::kWholeReadQuestion, texts::kReadTitle)) return false;
  const QString path = chooseText(prompter);
  if (path.isEmpty()) return false;
  BusyToken wait = busy(prompter);
  // A text without a single draw changes nothing.
  const TextReadResult read = readWholeText(path, s.intBitnum(), s.blnEspeSL());
  if (read.problem != TextProblem::None) {
    wait.reset();
    showTextProblem(prompter, read, path);
    return false;
  }
  QString error;
  const bool stored = replaceHistory(s, read.draws, &error, &prompter);
  wait.reset();
  if (!stored) {
    storeFailed(prompter, error);
    return false;
  }
  tellTextNotRewritten(prompter, error);
  reportSkipped(prompter, read);
  return true;
}

bool appendRead(Prompter& prompter, Session& s) {
  if (!confirm(prompter, texts::kAppendReadQuestion, texts::kReadTitle)) return false;
  const QString path = chooseText(prompter);
  if (path.isEmpty()) return false;
  BusyToken wait = busy(prompter);
  const qint64 newest = s.fig().intFigCount > 0 ? s.fig().lngFig[s.fig().intFigCount][0] : 0;
  const TextReadResult read = readAppendText(path, newest, s.fig().intFigCount, s.intBitnum(), s.blnEspeSL());
  wait.reset();
  if (read.problem != TextProblem::None) {
    showTextProblem(prompter, read, path);
    return false;
  }
  if (read.draws.empty()) {
    say(prompter, s.fig().intFigCount > 0 ? texts::kNoNewerDraw.arg(newest) : texts::kNoDrawInText, texts::kReadTitle);
    return false;
  }
  QString error;
  {
    BusyToken storing = busy(prompter);
    if (!appendDraws(s, read.draws, &error, &prompter)) {
      storing.reset();
      storeFailed(prompter, error);
      return false;
    }
  }
  tellTextNotRewritten(prompter, error);
  reportSkipped(prompter, read);
  return true;
}

bool deleteLast(Prompter& prompter, Session& s) {
  if (s.fig().intFigCount < 1) return false;
  if (!confirmLoss(prompter, texts::kDeleteQuestion, texts::kDeleteTitle)) return false;
  QString error;
  bool stored = false;
  {
    BusyToken wait = busy(prompter);
    stored = deleteLastDraw(s, &error, &prompter);
  }
  if (!stored) {
    storeFailed(prompter, error);
    return false;
  }
  tellTextNotRewritten(prompter, error);
  return true;
}

bool clearAll(Prompter& prompter, Session& s) {
  if (!confirmLoss(prompter, texts::kClearQuestion, texts::kClearTitle)) return false;
  QString error;
  bool stored = false;
  {
    BusyToken wait = busy(prompter);
    stored = clearHistory(s, &error, &prompter);
  }
  if (!stored) {
    storeFailed(prompter, error);
    return false;
  }
  return true;
}

EditResult commitCellEdit(Prompter& prompter, Session& s, int row, int column, const QString& text) {
  const auto value = parseWholeNumber(text);
  QString error;
  EditResult result = EditResult::Refused;
  {
    BusyToken wait = busy(prompter);
    if (column == 1 && value && text.trimmed().size() == 7) result = editIssue(s, row, *value, &error, &prompter);
    if (column >= 2 && column <= 6 && value) result = editNumber(s, row, column - 1, *value, &error, &prompter);
  }
  const bool beforePrevious = column == 1 && value && row > 1 && row <= s.fig().intFigCount &&
                              *value <= s.fig().lngFig[row - 1][0];
  if (result == EditResult::Refused && column == 1)
    say(prompter,
        beforePrevious ? texts::kEditIssue + QStringLiteral("\n期号必须在上一期的期号 %1 之后。").arg(s.fig().lngFig[row - 1][0])
                       : texts::kEditIssue,
        texts::kEntryTitle, MsgIcon::Critical);
  if (result == EditResult::Refused && column >= 2 && column <= 6)
    say(prompter, texts::kEditOrder, texts::kEntryTitle, MsgIcon::Critical);
  if (result == EditResult::Failed) storeFailed(prompter, error);
  if (result == EditResult::Ok) tellTextNotRewritten(prompter, error);
  return result;
}

// ---- downloads ----

QString noServiceMessage() {
  return texts::kNoService + QStringLiteral("\n\n服务地址在设置文件 %1 中设置：在 [Service] 一节写上 HistoryHost=服务地址。")
                                 .arg(QDir::toNativeSeparators(SettingsStore::fileFor(AppSettings::serviceApp())));
}

namespace {

bool serviceSetUp(Prompter& prompter, const AppSettings& settings, QString* host) {
  *host = settings.downloadHost();
  if (host->isEmpty()) {
    say(prompter, noServiceMessage(), texts::kUpdateTitle, MsgIcon::Information);
    return false;
  }
  return true;
}

// The player is told why: too large, timed out, the server's answer, a bad row.
void downloadFailed(Prompter& prompter, const QString& why) {
  prompter.message(why.isEmpty() ? texts::kDownloadFailed : texts::kDownloadFailed + QStringLiteral("\n\n原因：") + why,
                   appTitle(), MsgIcon::None);
}

struct DownloadedHistory {
  std::vector<Draw> draws;
};

// Reads the draws of a downloaded history database: opened read-only, its table and columns
// checked, and every draw checked as a typed one is (numbers 1..N and different, a seven-digit
// issue after the one before). Nothing of the file is adopted but its draws; a bad row refuses the
// whole file, and `why` names the first one.
std::optional<DownloadedHistory> readDownloaded(const QString& path, int poolSize, bool special, QString* why) {
  DbOpenResult opened;
  auto db = Database::open(path, Database::Mode::ReadOnly, &opened);
  if (!db) {
    *why = opened.message;
    return std::nullopt;
  }
  auto refuse = [&](const QString& text) {
    *why = text;
    return std::nullopt;
  };
  try {
    if (!db->tableExists("fig")) return refuse(QStringLiteral("下载的数据库中没有历史号码表 fig"));
    for (const char* c : {"Idx", "fig0", "fig1", "fig2", "fig3", "fig4", "fig5"})
      if (!db->hasColumn("fig", c)) return refuse(QStringLiteral("下载的数据库的 fig 表中没有 %1 列").arg(c));
    auto q = db->prepare("SELECT fig0, fig1, fig2, fig3, fig4, fig5 FROM fig ORDER BY Idx");
    DownloadedHistory out;
    qint64 previous = -1;
    for (int row = 1; q.executeStep(); ++row) {
      if (row > kMaxDraws) return refuse(QStringLiteral("下载的历史号码超过了 %1 期").arg(kMaxDraws));
      std::array<qint64, 6> v{};
      const QString problem = readDrawRow(q, previous, poolSize, IssueRule::SevenDigits, v);
      if (!problem.isEmpty()) return refuse(QStringLiteral("下载的历史号码第 %1 行：%2").arg(row).arg(problem));
      Draw d;
      d.issue = qint32(v[0]);
      for (int k = 0; k < 5; ++k) d.numbers[size_t(k)] = int(v[size_t(k + 1)]);
      normalizeDraw(d.numbers, poolSize, special);  // checked above: only puts them in stored order
      previous = v[0];
      out.draws.push_back(d);
    }
    if (out.draws.empty()) return refuse(QStringLiteral("下载的数据库中没有历史号码"));
    return out;
  } catch (const DbError& e) {
    return refuse(dbError(e, path).message());
  }
}

// Reads the downloaded bytes through a file of their own: new in `folder` (made exclusively through
// the folder opened once, so no file or link of that name was there before and a folder swapped
// meanwhile is not written in), read and checked there, and removed again with what SQLite may
// have put beside it. No file of the profile is written or replaced by it, whatever name stands in
// the folder; what a download killed midway left there goes first.
std::optional<DownloadedHistory> readDownloadedBytes(const QString& folder, const QByteArray& data, int poolSize,
                                                     bool special, QString* why) {
  QString refused;
  const std::optional<HeldFolder> place = HeldFolder::open(folder, &refused);
  if (!place) {
    *why = refused;
    return std::nullopt;
  }
  place->removeOwnLeftovers({OwnFile::Download});
  QByteArray name;
  const int fd = place->makeOwnFile(OwnFile::Download, ".mdb", 0600, &name);
  const bool written = fd >= 0 && writeFully(fd, data);
  const QString error = systemCause(errno);
  if (fd >= 0) ::close(fd);
  std::optional<DownloadedHistory> got;
  if (!written)
    *why = QStringLiteral("无法在用户文件夹 %1 中写入下载的文件：%2").arg(QDir::toNativeSeparators(folder), error);
  else
    got = readDownloaded(place->filePath(name), poolSize, special, why);
  for (const char* companion : {"", "-wal", "-shm", "-journal"}) place->remove(name + companion);
  return got;
}

const QString kDownloading = QStringLiteral("正在下载 %1 …");

}  // namespace

bool downloadText(Prompter& prompter, const AppSettings& settings, Session& s, const GamePicker& pickGame) {
  QString host;
  if (!serviceSetUp(prompter, settings, &host)) return false;
  if (!confirm(prompter, texts::kTextDownloadQuestion, texts::kUpdateTitle, MsgIcon::None)) return false;
  const int index = pickGame ? pickGame() : -1;
  if (index < 0 || index >= downloadGames().size()) return false;
  const QString game = downloadGames()[index];
  QDir().mkpath(historyTextFolder());
  const QString local = QDir(historyTextFolder()).filePath(game + ".Txt");
  const QUrl url = historyTextUrl(host, game);
  bool written = false;
  QString why;
  // The transfer waits through the event loop, under a dialog that can cancel it.
  const bool finished = prompter.runCancellable(kDownloading.arg(game), texts::kUpdateTitle, [&](const std::atomic<bool>& cancel) {
    const FetchResult fetched = fetchFile(url, kMaxTextDownload, -1, &cancel);
    why = fetched.error;
    // Written beside the name and renamed onto it: a link standing there is replaced, not followed.
    written = fetched.ok && replaceFileContents(local, fetched.data, &why);
  });
  if (!finished) return false;
  if (!written) {
    downloadFailed(prompter, why);
    return false;
  }
  if (!confirm(prompter, texts::kTextDownloaded, texts::kUpdateTitle, MsgIcon::None)) return false;
  return wholeRead(prompter, s);
}

bool downloadDatabase(Prompter& prompter, AppSettings& settings, Session& s, const GamePicker& pickGame) {
  QString host;
  if (!serviceSetUp(prompter, settings, &host)) return false;
  if (!confirm(prompter, texts::kDbDownloadQuestion, texts::kUpdateTitle, MsgIcon::None)) return false;
  // The remembered game names a file in the profile folder: only a game of the list is taken, and
  // its place is the list's, whatever the settings file says.
  const AppSettings::DownloadGame chosen = settings.downloadGame(s.strUser());
  int index = downloadGames().indexOf(chosen.name);
  QString game = index >= 0 ? chosen.name : QString();
  if (game.isEmpty() || !confirm(prompter, QStringLiteral("您将更新的历史号码文件：") + game, texts::kUpdateTitle, MsgIcon::None)) {
    index = pickGame ? pickGame() : -1;
    if (index < 0 || index >= downloadGames().size()) return false;
    game = downloadGames()[index];
    settings.setDownloadGame(s.strUser(), {game, index});
  }
  const int poolSize = poolSizeFromGameName(game);
  if (poolSize < 10 || poolSize > 30) {
    downloadFailed(prompter, QString());
    return false;
  }

  // The downloaded file is made in the profile's own folder, which stays in the data folder.
  const QString folder = profileDir(s.strUser());
  if (!isInsideFolder(folder, dataDir())) {
    downloadFailed(prompter, QStringLiteral("用户文件夹 %1 经由链接指向数据文件夹 %2 之外，下载的文件不能写在那里，没有下载。")
                                 .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(dataDir())));
    return false;
  }

  const bool special = s.blnEspeSL();
  const QList<QUrl> urls = {historyDatabaseUrl(host, game), fallbackDatabaseUrl(host, index)};
  std::optional<DownloadedHistory> got;
  QString why;
  const bool finished = prompter.runCancellable(kDownloading.arg(game), texts::kUpdateTitle, [&](const std::atomic<bool>& cancel) {
    for (const QUrl& url : urls) {
      const FetchResult fetched = fetchFile(url, kMaxDatabaseDownload, -1, &cancel);
      if (fetched.cancelled) break;
      QString thisWhy = fetched.error;
      if (fetched.ok) got = readDownloadedBytes(folder, fetched.data, poolSize, special, &thisWhy);
      if (got) break;
      // When both addresses fail the player is told of each; the address is built from the host
      // setting, outside text.
      why += (why.isEmpty() ? QString() : QStringLiteral("\n")) + quotedOutside(url.toString(QUrl::RemoveUserInfo)) +
             QStringLiteral("：") + thisWhy;
    }
  });
  if (!finished) return false;
  if (!got) {
    downloadFailed(prompter, why);
    return false;
  }
  const QString question = QStringLiteral("您下载的是：%1 %2 至 %3期，是否确认为当前历史号码？")
                               .arg(game)
                               .arg(got->draws.front().issue)
                               .arg(got->draws.back().issue);
  if (!confirm(prompter, question, texts::kUpdateTitle, MsgIcon::None)) return false;

  // The statistics depend on N: they are computed for the game's N, and the old N stays on failure.
  // The file records the N with the draws, so that a program ended before the settings hold it
  // takes it at the next opening: the draws never stand under another game's N.
  QString error;
  bool stored = false;
  {
    BusyToken wait = busy(prompter);
    stored = replaceHistoryOfGame(s, got->draws, poolSize, &error, &prompter);
  }
  if (!stored) {
    downloadFailed(prompter, error);
    return false;
  }
  if (settings.setPoolSize(s.strUser(), poolSize))
    settleGamePoolSize(s, nullptr, &prompter);  // a record left behind only says the same again
  else
    say(prompter,
        QStringLiteral("号码范围 %1选5 无法保存到设置中；历史号码已按 %1选5 存入，下次进入本用户时号码范围仍将设为 %1选5。")
            .arg(poolSize),
        texts::kUpdateTitle, MsgIcon::Warning);
  tellTextNotRewritten(prompter, error);
  return true;
}

}  // namespace velmora::history
