#pragma once
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/history/DrawStats.h"
#include "engine/history/StoredHistory.h"

namespace velmora {

class Database;
struct JobFailure;
class Prompter;
class Session;
struct FigHistory;

struct Draw {
  qint32 issue = 0;
  DrawNumbers numbers{};
};

// Puts a draw into its stored form: ascending, or with a special number the four basic numbers
// ascending and the special number last. Refuses numbers outside 1..N and repeats.
DrawProblem normalizeDraw(DrawNumbers& numbers, int poolSize, bool special);
// Which number keeps `numbers` (in the order given) from being a draw of a game of `poolSize`
// numbers, in the words a typed draw is refused with: the first outside 1..N for OutOfRange, the
// first given twice for Repeat. Empty for None.
QString drawProblemText(const DrawNumbers& numbers, int poolSize, DrawProblem problem);

// The writers of the stored history. Each is one transaction, written on the history database's
// store worker while the windows paint but take no input (progress shows through `prompter` where
// one is given): the tables change first, and the in-memory history (and the profile's history
// text, where the writer rewrites it) only after the commit. On failure they return false with the
// reason and nothing has changed. On success `error` says what to tell of the history text: where
// a text holding draws the tables lack was kept before it was rewritten, or that it could not be
// rewritten (empty when it simply was, or when the writer leaves the text alone).
// A writer that builds on the draws in memory (an entry, an edit, a deletion) is refused when the
// stored draws are no longer those (another program changed the file or put another in its place):
// `error` says so, and the session then holds the draws the file holds now.
namespace history {

bool appendDraws(Session& s, const std::vector<Draw>& draws, QString* error = nullptr, Prompter* prompter = nullptr);
bool replaceHistory(Session& s, const std::vector<Draw>& draws, QString* error = nullptr, Prompter* prompter = nullptr);
// The same for the history of another game: the statistics are those of `poolSize` numbers, and
// the session takes that N only when the new history is stored. The file records that N with the
// draws, in the same transaction, until settleGamePoolSize() says the settings hold it too.
bool replaceHistoryOfGame(Session& s, const std::vector<Draw>& draws, int poolSize, QString* error = nullptr,
                          Prompter* prompter = nullptr);
// The N recorded with the draws of the history database `db` that the settings may not hold yet;
// 0 when none is. Throws a DbError when the file cannot be read.
int pendingGamePoolSize(Database& db);
// Forgets that N: the settings hold it now. False, with `error`, when the file could not be written
// (the record stays, and says the same again later).
bool settleGamePoolSize(Session& s, QString* error = nullptr, Prompter* prompter = nullptr);
// Runs `job` on the store worker of the session's history database, the windows painting meanwhile
// but taking no input; a database opened read-only (a file the program may not change) is worked on
// through that connection, so that a write is refused as it should be. The failure, if any.
std::optional<JobFailure> onHistoryStore(Session& s, std::function<void(Database&)> job, Prompter* prompter,
                                         const QString& text);
bool deleteLastDraw(Session& s, QString* error = nullptr, Prompter* prompter = nullptr);
bool clearHistory(Session& s, QString* error = nullptr, Prompter* prompter = nullptr);

enum class EditResult { Ok, Refused, Failed };
// Changes number `position` (1..5) of draw `row`; the draw and every later one are recomputed.
EditResult editNumber(Session& s, int row, int position, int value, QString* error = nullptr,
                      Prompter* prompter = nullptr);
// Gives draw `row` the issue number `issue` (seven digits) and the later draws the following ones.
EditResult editIssue(Session& s, int row, qint64 issue, QString* error = nullptr, Prompter* prompter = nullptr);

// A history database made anew beside the profile's history text is marked before it takes its
// name, and any history write (the read-back's own, in its transaction) removes the mark: only a
// file with the mark waits for the text's draws. A file without it that holds no draw is an empty
// history (a new profile's, or one cleared), whatever text stands beside. A read-back only fills a
// history that holds no draw: a mark beside draws (another program's) is not pending, and
// dropReadBackMark removes it (nothing, when there is none or it cannot be written).
// The mark is made saying that no read-back has begun; readBackHistory records that one has before
// it writes a draw, and that it was put off again when it failed (told then): only a mark left by
// a run stopped inside a read-back says it began (readBackPutOff false). So an entry that stops
// after making the file, or whose read-back fails, needs no write to leave the next entry the truth.
// Where the text gives the file no draw (it cannot be read, it holds none), an entry that went on
// and told why records it (recordReadBackNoDrawTold; nothing when the file holds no mark or cannot
// be written): later entries need not tell it again, and an entry refused after making the file,
// which records nothing, leaves the next one to tell it.
void markReadBack(Database& db);
bool readBackPending(Database& db);
bool readBackPutOff(Database& db);
bool readBackNoDrawTold(Database& db);
void recordReadBackNoDrawTold(Session& s, Prompter* prompter = nullptr);
// Records that a read-back begins (nothing when it began already); throws a DbError when the file
// cannot be written.
void beginReadBack(Database& db);
// Reads `draws` back into the session's history database, waiting for them: as replaceHistory,
// between beginReadBack and, on failure, the record that it was put off again.
bool readBackHistory(Session& s, const std::vector<Draw>& draws, QString* error = nullptr, Prompter* prompter = nullptr);
void dropReadBackMark(Database& db);

// For tests: runs once a read-back has recorded its begin (ReadBackBegun, on the thread that asked
// for it), and inside every history write's transaction right before its commit (BeforeCommit, on
// the thread that writes) (nullptr: none).
enum class HistoryWriteStep { ReadBackBegun, BeforeCommit };
void setHistoryWriteStepForTests(void (*hook)(HistoryWriteStep step));

// The issue number that follows the newest draw (1 for an empty history).
qint64 nextIssue(const Session& s);

}  // namespace history
}  // namespace velmora
