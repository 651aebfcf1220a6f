#include "app/history/HistoryStore.h"

#include <sqlite3.h>
#include <algorithm>
#include <atomic>

#include "store/Database.h"
#include "store/Schemas.h"
#include "store/StoreWorker.h"
#include "app/Session.h"
#include "app/StoreWrite.h"
#include "app/history/HistoryText.h"
#include "domain/VbRules.h"

namespace velmora {

DrawProblem normalizeDraw(DrawNumbers& numbers, int poolSize, bool special) {
  if (const DrawProblem problem = checkDrawNumbers(numbers, poolSize); problem != DrawProblem::None) return problem;
  std::sort(numbers.begin(), numbers.begin() + (special ? 4 : 5));
  return DrawProblem::None;
}

QString drawProblemText(const DrawNumbers& numbers, int poolSize, DrawProblem problem) {
  for (int b = 0; b < 5; ++b) {
    if (problem == DrawProblem::OutOfRange && (numbers[b] < 1 || numbers[b] > poolSize))
      return QStringLiteral("第%1个号码%2不在1到%3之间。").arg(b + 1).arg(twoDigits(numbers[b])).arg(poolSize);
    for (int a = 0; problem == DrawProblem::Repeat && a < b; ++a)
      if (numbers[a] == numbers[b])
        return QStringLiteral("第%1个号码和第%2个号码都是%3。").arg(a + 1).arg(b + 1).arg(twoDigits(numbers[b]));
  }
  return {};
}

namespace history {

namespace {

void fail(QString* error, const QString& text) {
  if (error) *error = text;
}

bool ready(Session& s, QString* error) {
  if (!s.dbUser()) {
    fail(error, QStringLiteral("历史号码数据库没有打开"));
    return false;
  }
  return true;
}

// Whether the stored rows before `from` are draws 1..from-1 in both fig and Ylqs, the newest of
// them with the omission counts its draws give. An older or hand-edited file can have gaps in
// Idx, omission rows missing or stale counts.
bool storedRowsAligned(Database& db, const FigHistory& work, int from) {
  const int keep = from - 1;
  auto f = db.prepare("SELECT count(*), count(DISTINCT Idx), coalesce(min(Idx), 1), coalesce(max(Idx), 0) FROM fig "
                      "WHERE Idx < ?");
  f.bind(1, from);
  f.executeStep();
  if (f.getColumn(0).getInt() != keep || f.getColumn(1).getInt() != keep || f.getColumn(2).getInt() < 1 ||
      f.getColumn(3).getInt() != keep)
    return false;
  if (keep == 0) return true;
  const std::array<qint16, 31> omissions = countDraws(work, keep).omissions;
  QStringList cols = {"Qihao"};
  for (int n = 1; n <= 30; ++n) cols << QStringLiteral("ylqs%1").arg(n);
  auto y = db.prepare("SELECT " + cols.join(',') + " FROM Ylqs ORDER BY rowid LIMIT 1 OFFSET ?");
  y.bind(1, keep - 1);
  if (!y.executeStep() || y.getColumn(0).getInt() != work.lngFig[keep][0]) return false;
  for (int n = 1; n <= 30; ++n)
    if (y.getColumn(n).getInt() != omissions[n]) return false;
  return true;
}

// One write of the history, done on the store worker of the history database: everything it
// reads is its own.
struct HistoryWrite {
  FigHistory work;
  // The draws the session held before (no statistics), with what the table was when they were
  // read or last written.
  FigHistory before;
  // The write builds on `before` (an entry, an edit, a deletion): it is refused where the table no
  // longer holds those draws. A whole read, a download and clearing replace whatever is there.
  bool buildsOnCopy = true;
  int from = 1;
  int poolSize = 30;
  // The file records `poolSize` as the N of its draws until the settings hold it (a download).
  bool recordGame = false;
  std::array<double, 6> posMean{};
  bool special = false;  // the game's rule for the order of a draw's numbers
  QString textPath;  // the profile's history text, rewritten after the commit; empty: left alone
  TextRewrite text;  // how that rewrite went
};

const QString& kGameTable = templates::kDownloadedGame;

// Kept beside the tables' stamps: it lives and goes with the file.
const QString kReadBackMark = QStringLiteral("fig read back");
// Beside the mark: no read-back has begun (the file is made so), or the one begun failed and was
// told; without it the mark was left by a run stopped inside its read-back.
const QString kReadBackPutOff = QStringLiteral("fig read back put off");
// Beside the mark: an entry that went on has told why the text gives the file no draw.
const QString kReadBackNoDrawTold = QStringLiteral("fig read back no draw told");

std::atomic<void (*)(HistoryWriteStep)> gWriteStep{nullptr};
void writeStep(HistoryWriteStep step) {
  if (auto hook = gWriteStep.load()) hook(step);
}

// Writes rows `from`..end of `w.work` in place of the stored rows `from`..end, and the 30
// frequency rows, in one transaction, with the statistics of a game of `w.poolSize` numbers; then
// rewrites the history text. Throws on a database failure, after which the tables are as they were.
void writeHistory(Database& db, HistoryWrite& w) {
  FigHistory& work = w.work;
  int from = w.from;
  const bool outermost = sqlite3_get_autocommit(db.raw().getHandle()) != 0;
  Transaction tx(db);
  // Whatever another program changed since the draws were read is not written over.
  if (w.buildsOnCopy && !storedDrawsUnchanged(db, w.before))
    throw DbError(DbCause::Changed, db.path(), historyChangedMessage(db.path()));
  const qint64 counter = fileChangeCounter(db);
  // Tables out of step with the draws are rewritten whole, so row d of both is draw d again.
  if (from > 1 && !storedRowsAligned(db, work, from)) from = 1;
  {
    auto del = db.prepare("DELETE FROM fig WHERE Idx >= ?");
    del.bind(1, from);
    del.exec();
    // Ylqs has no position column: its rows stand in draw order.
    auto delY = db.prepare(
        "DELETE FROM Ylqs WHERE rowid IN (SELECT rowid FROM Ylqs ORDER BY rowid LIMIT -1 OFFSET ?)");
    delY.bind(1, from - 1);
    delY.exec();
  }
  QStringList figCols = {"Idx", "fig0", "fig1", "fig2", "fig3", "fig4", "fig5"};
  figCols += figStatColumns();
  QStringList quoted, marks;
  for (const QString& c : figCols) {
    quoted << quoteIdentifier(c);
    marks << "?";
  }
  auto insFig = db.prepare("INSERT INTO fig (" + quoted.join(',') + ") VALUES (" + marks.join(',') + ")");
  QStringList ylqsCols = {"Qihao"}, ylqsMarks = {"?"};
  for (int n = 1; n <= 30; ++n) {
    ylqsCols << QStringLiteral("ylqs%1").arg(n);
    ylqsMarks << "?";
  }
  auto insY = db.prepare("INSERT INTO Ylqs (" + ylqsCols.join(',') + ") VALUES (" + ylqsMarks.join(',') + ")");

  recomputeHistory(work, from, w.poolSize, w.posMean, [&](int r, const std::array<qint16, 31>& om) {
    const auto& row = work.lngFig[r];
    insFig.bind(1, r);
    for (int k = 0; k < 6; ++k) insFig.bind(2 + k, row[k]);
    for (int c = 0; c < kStatCount; ++c) {
      const double v = work.FigArrays[c][r];
      if (isIntegerStat(c)) insFig.bind(8 + c, static_cast<int64_t>(v));
      else insFig.bind(8 + c, v);
    }
    insFig.exec();
    insFig.reset();
    insY.bind(1, row[0]);
    for (int n = 1; n <= 30; ++n) insY.bind(1 + n, om[n]);
    insY.exec();
    insY.reset();
  });

  // Frequency rows by position: row k is number k; all 30 are written, zeros for an empty history.
  std::vector<int64_t> rowids;
  {
    auto q = db.prepare("SELECT rowid FROM Gailv ORDER BY rowid");
    while (q.executeStep()) rowids.push_back(q.getColumn(0).getInt64());
  }
  auto upd = db.prepare("UPDATE Gailv SET Number = ?, gailv = ?, Glnum = ? WHERE rowid = ?");
  auto insG = db.prepare("INSERT INTO Gailv (Number, gailv, Glnum) VALUES (?, ?, ?)");
  for (int n = 1; n <= 30; ++n) {
    auto& st = n <= int(rowids.size()) ? upd : insG;
    st.bind(1, n);
    st.bind(2, work.dblGailv[n]);
    st.bind(3, work.intGlnum[n]);
    if (n <= int(rowids.size())) st.bind(4, static_cast<int64_t>(rowids[n - 1]));
    st.exec();
    st.reset();
  }
  if (w.recordGame) {
    createTableIfMissing(db, templates::downloadedGameTable());
    db.exec("DELETE FROM " + quoteIdentifier(kGameTable));
    auto rec = db.prepare("INSERT INTO " + quoteIdentifier(kGameTable) + " (Bitnum) VALUES (?)");
    rec.bind(1, w.poolSize);
    rec.exec();
  }
  work.storedStamp = renewTableStamp(db, "fig");
  // The history is filled: a read-back that marked the file is done with it.
  forgetTableStamp(db, kReadBackMark);
  forgetTableStamp(db, kReadBackPutOff);
  forgetTableStamp(db, kReadBackNoDrawTold);
  writeStep(HistoryWriteStep::BeforeCommit);
  tx.commit();
  // The commit advanced the counter by one; inside another transaction it is not known yet.
  work.storedCounter = outermost && counter >= 0 ? counter + 1 : -1;
  work.blnFigLoaded = true;
  // The text is a copy of the stored history; a failure to write it leaves the history intact and
  // is told once the history is stored.
  if (!w.textPath.isEmpty()) w.text = rewriteHistoryText(w.textPath, w.before, work, w.special);
}

// The draws of `h` without their statistics, with what the table was when they were read.
FigHistory drawsOf(const FigHistory& h) {
  FigHistory out;
  out.lngFig.assign(h.lngFig.begin(), h.lngFig.begin() + std::min<size_t>(h.lngFig.size(), size_t(h.intFigCount) + 1));
  out.intFigCount = int(out.lngFig.size()) - 1;
  out.blnFigLoaded = h.blnFigLoaded;
  out.storedStamp = h.storedStamp;
  out.storedCounter = h.storedCounter;
  return out;
}

// After a write refused for a table changed from outside: the session takes the draws the file
// holds now, so that the grid shows them and the next write builds on them. Says what happened.
QString readAfresh(Session& s, Prompter* prompter) {
  auto read = std::make_shared<std::optional<FigHistory>>();
  auto why = std::make_shared<QString>();
  const std::optional<JobFailure> failure = onHistoryStore(
      s,
      [read, why, poolSize = s.intBitnum(), posMean = s.dblPosMean()](Database& db) {
        *read = readStoredHistory(db, poolSize, posMean, why.get());
      },
      prompter, QStringLiteral("正在读入历史号码，请稍候……"));
  if (!*read) return QStringLiteral("数据库中现在的历史号码也无法读入：%1").arg(failure ? failure->message : *why);
  s.setFig(std::move(**read));
  const FigHistory& h = s.fig();
  QString told = h.intFigCount > 0
                     ? QStringLiteral("已重新读入数据库中现在的历史号码：共 %1 期，最新一期 %2。请核对后再输入。")
                           .arg(h.intFigCount)
                           .arg(h.lngFig[h.intFigCount][0])
                     : QStringLiteral("已重新读入数据库中现在的历史号码：没有历史号码。");
  // The text follows the stored draws again; what it held beyond them is kept aside.
  const QString text = textRewriteMessage(historyTextPath(s.strUser()), bringHistoryTextInStep(s), h.intFigCount);
  if (!text.isEmpty()) told += "\n" + text;
  return told;
}

struct WriteKind {
  bool buildsOnCopy = true;
  bool rewriteText = true;
  bool recordGame = false;
};

// Stores `work` from row `from` on (writeHistory) on the store worker of the history database,
// the windows painting meanwhile but taking no input; then makes `poolSize` the session's N and
// `work` the in-memory history.
bool store(Session& s, FigHistory work, int from, WriteKind kind, QString* error, int poolSize, Prompter* prompter) {
  if (!ready(s, error)) return false;
  const int count = static_cast<int>(work.lngFig.size()) - 1;
  if (count > kMaxDraws) {
    fail(error, QStringLiteral("历史号码最多只能有%1期").arg(kMaxDraws));
    return false;
  }
  auto w = std::make_shared<HistoryWrite>();
  w->work = std::move(work);
  w->before = drawsOf(s.fig());
  w->buildsOnCopy = kind.buildsOnCopy;
  w->from = from;
  w->poolSize = poolSize;
  w->recordGame = kind.recordGame;
  w->special = s.blnEspeSL();
  w->posMean = Session::positionMeans(poolSize, s.blnEspeSL());
  if (kind.rewriteText) w->textPath = historyTextPath(s.strUser());
  const std::optional<JobFailure> failure =
      onHistoryStore(s, [w](Database& db) { writeHistory(db, *w); }, prompter, QStringLiteral("正在写入历史号码，请稍候……"));
  if (failure) {
    QString text = QStringLiteral("历史号码没有写入数据库，") + failure->message;
    if (failure->error.cause == DbCause::Changed) text += "\n" + readAfresh(s, prompter);
    fail(error, text);
    return false;
  }
  if (poolSize != s.intBitnum()) s.setPoolSize(poolSize);
  s.setFig(std::move(w->work));
  if (const QString told = textRewriteMessage(w->textPath, w->text, s.fig().intFigCount); !told.isEmpty())
    fail(error, told);
  return true;
}

}  // namespace

std::optional<JobFailure> onHistoryStore(Session& s, std::function<void(Database&)> job, Prompter* prompter,
                                         const QString& text) {
  const bool readOnly = sqlite3_db_readonly(s.dbUser()->raw().getHandle(), "main") == 1;
  if (const std::shared_ptr<StoreWorker> worker = readOnly ? nullptr : StoreWorker::of(s.dbUser()->path()))
    return runOnWorker(*worker, std::move(job), prompter, text, QStringLiteral("历史号码"));
  try {
    job(*s.dbUser());
  } catch (const DbError& e) {
    return JobFailure::of(e, s.dbUser()->path());
  }
  return std::nullopt;
}


void setHistoryWriteStepForTests(void (*hook)(HistoryWriteStep step)) { gWriteStep = hook; }

void markReadBack(Database& db) {
  Transaction tx(db);
  renewTableStamp(db, kReadBackMark);
  renewTableStamp(db, kReadBackPutOff);
  tx.commit();
}

bool readBackPending(Database& db) {
  try {
    return tableStamp(db, kReadBackMark) != 0 && !db.prepare("SELECT 1 FROM fig LIMIT 1").executeStep();
  } catch (const DbError&) {
    return false;  // an unreadable file is told by the history read that follows
  }
}

bool readBackPutOff(Database& db) {
  try {
    return tableStamp(db, kReadBackPutOff) != 0;
  } catch (const DbError&) {
    return false;
  }
}

bool readBackNoDrawTold(Database& db) {
  try {
    return tableStamp(db, kReadBackNoDrawTold) != 0;
  } catch (const DbError&) {
    return false;
  }
}

void recordReadBackNoDrawTold(Session& s, Prompter* prompter) {
  // Not recorded (a file that cannot be written): the next entry tells it again, which is as true.
  (void)onHistoryStore(
      s,
      [](Database& db) {
        if (tableStamp(db, kReadBackMark) == 0 || tableStamp(db, kReadBackNoDrawTold) != 0) return;
        Transaction tx(db);
        renewTableStamp(db, kReadBackNoDrawTold);
        tx.commit();
      },
      prompter, QStringLiteral("正在写入历史号码，请稍候……"));
}

void beginReadBack(Database& db) {
  if (tableStamp(db, kReadBackPutOff) == 0) return;
  Transaction tx(db);
  forgetTableStamp(db, kReadBackPutOff);
  tx.commit();
}

bool readBackHistory(Session& s, const std::vector<Draw>& draws, QString* error, Prompter* prompter) {
  if (!ready(s, error)) return false;
  const QString writing = QStringLiteral("正在写入历史号码，请稍候……");
  // Not begun: the mark still says put off, as it is told now.
  if (const std::optional<JobFailure> failure = onHistoryStore(s, &beginReadBack, prompter, writing)) {
    fail(error, QStringLiteral("历史号码没有写入数据库，") + failure->message);
    return false;
  }
  writeStep(HistoryWriteStep::ReadBackBegun);
  if (replaceHistory(s, draws, error, prompter)) return true;
  // Told now, and recorded as put off again: a write no larger than the one that recorded the
  // begin, so only a disk filled by another meanwhile refuses it (the next entry then tells a run
  // cut short).
  (void)onHistoryStore(
      s,
      [](Database& db) {
        Transaction tx(db);
        renewTableStamp(db, kReadBackPutOff);
        tx.commit();
      },
      prompter, writing);
  return false;
}

void dropReadBackMark(Database& db) {
  try {
    if (tableStamp(db, kReadBackMark) == 0) return;
    Transaction tx(db);
    forgetTableStamp(db, kReadBackMark);
    forgetTableStamp(db, kReadBackPutOff);
    forgetTableStamp(db, kReadBackNoDrawTold);
    tx.commit();
  } catch (const DbError&) {
    // A file that cannot be written keeps it: it counts for nothing beside draws.
  }
}

qint64 nextIssue(const Session& s) {
  const int count = s.fig().intFigCount;
  return (count > 0 ? qint64(s.fig().lngFig[count][0]) : 0) + 1;
}

bool appendDraws(Session& s, const std::vector<Draw>& draws, QString* error, Prompter* prompter) {
  // A stored history that could not be read is empty in memory; appending to that copy would
  // write over the stored draws. Only a whole read, a download or clearing replaces them.
  if (!s.fig().blnFigLoaded) {
    fail(error, QStringLiteral("历史号码数据库中的历史号码无法读入,不能追加。请整体读取历史号码文本、下载历史号码或清空历史号码。"));
    return false;
  }
  FigHistory work = s.fig();
  work.lngFig.resize(work.intFigCount + 1);
  const int from = work.intFigCount + 1;
  for (const Draw& d : draws) work.lngFig.push_back({d.issue, d.numbers[0], d.numbers[1], d.numbers[2], d.numbers[3], d.numbers[4]});
  return store(s, std::move(work), from, {}, error, s.intBitnum(), prompter);
}

namespace {
bool replaceWith(Session& s, const std::vector<Draw>& draws, int poolSize, bool recordGame, QString* error,
                 Prompter* prompter) {
  FigHistory work;
  for (const Draw& d : draws) work.lngFig.push_back({d.issue, d.numbers[0], d.numbers[1], d.numbers[2], d.numbers[3], d.numbers[4]});
  return store(s, std::move(work), 1, {.buildsOnCopy = false, .recordGame = recordGame}, error, poolSize, prompter);
}
}  // namespace

bool replaceHistory(Session& s, const std::vector<Draw>& draws, QString* error, Prompter* prompter) {
  return replaceWith(s, draws, s.intBitnum(), false, error, prompter);
}

bool replaceHistoryOfGame(Session& s, const std::vector<Draw>& draws, int poolSize, QString* error, Prompter* prompter) {
  return replaceWith(s, draws, poolSize, true, error, prompter);
}

int pendingGamePoolSize(Database& db) {
  if (!db.tableExists(kGameTable)) return 0;
  auto q = db.prepare("SELECT Bitnum FROM " + quoteIdentifier(kGameTable) + " LIMIT 1");
  if (!q.executeStep() || !q.getColumn(0).isInteger()) return 0;
  const qint64 n = q.getColumn(0).getInt64();
  return n >= 10 && n <= 30 ? int(n) : 0;
}

bool settleGamePoolSize(Session& s, QString* error, Prompter* prompter) {
  if (!ready(s, error)) return false;
  const std::optional<JobFailure> failure = onHistoryStore(
      s,
      [](Database& db) {
        Transaction tx(db);
        db.exec("DROP TABLE IF EXISTS " + quoteIdentifier(kGameTable));
        tx.commit();
      },
      prompter, QStringLiteral("正在写入历史号码，请稍候……"));
  if (failure) fail(error, failure->message);
  return !failure;
}

bool deleteLastDraw(Session& s, QString* error, Prompter* prompter) {
  if (s.fig().intFigCount < 1) return true;
  FigHistory work = s.fig();
  work.lngFig.resize(work.intFigCount);
  return store(s, std::move(work), s.fig().intFigCount, {}, error, s.intBitnum(), prompter);
}

bool clearHistory(Session& s, QString* error, Prompter* prompter) {
  return store(s, FigHistory{}, 1, {.buildsOnCopy = false, .rewriteText = false}, error, s.intBitnum(), prompter);
}

EditResult editNumber(Session& s, int row, int position, int value, QString* error, Prompter* prompter) {
  if (row < 1 || row > s.fig().intFigCount || position < 1 || position > 5) return EditResult::Refused;
  FigHistory work = s.fig();
  work.lngFig.resize(work.intFigCount + 1);
  auto& r = work.lngFig[row];
  DrawNumbers numbers{r[1], r[2], r[3], r[4], r[5]};
  numbers[position - 1] = value;
  // The new value must keep the stored order: it may not pass a neighbour.
  const int basics = s.blnEspeSL() ? 4 : 5;
  DrawNumbers check = numbers;
  if (normalizeDraw(check, s.intBitnum(), s.blnEspeSL()) != DrawProblem::None || check != numbers ||
      (position <= basics && !std::is_sorted(numbers.begin(), numbers.begin() + basics)))
    return EditResult::Refused;
  for (int k = 0; k < 5; ++k) r[k + 1] = numbers[k];
  return store(s, std::move(work), row, {}, error, s.intBitnum(), prompter) ? EditResult::Ok : EditResult::Failed;
}

EditResult editIssue(Session& s, int row, qint64 issue, QString* error, Prompter* prompter) {
  if (row < 1 || row > s.fig().intFigCount) return EditResult::Refused;
  const qint64 last = issue + (s.fig().intFigCount - row);
  // Issues up to 1000000 are not written to the history text, so they would not survive it.
  if (issue <= 1000000 || last > 9999999) return EditResult::Refused;
  // Issues stay in draw order: the history text is read back in issue order, and an opening
  // refuses a history whose issues are not.
  if (row > 1 && issue <= s.fig().lngFig[row - 1][0]) return EditResult::Refused;
  FigHistory work = s.fig();
  work.lngFig.resize(work.intFigCount + 1);
  for (int k = row; k <= work.intFigCount; ++k) work.lngFig[k][0] = static_cast<qint32>(issue + (k - row));
  return store(s, std::move(work), row, {}, error, s.intBitnum(), prompter) ? EditResult::Ok : EditResult::Failed;
}

}  // namespace history
}  // namespace velmora
