#pragma once

namespace velmora {

class Database;
class Session;
struct FigHistory;

// The history database keeps the 32 statistics of each draw beside it. The program works them out
// from the draws whenever it reads them, so the stored copy is only for those who read the file;
// it is kept to the statistics the program shows, under the game's current N and rule.

// Rewrites the stored statistics of every row of `fig` whose draw is the draw of that position in
// `h` and whose values are not `h`'s, in one transaction; rows that hold other draws (changed from
// outside) are left as they are. Returns how many rows were rewritten. Throws DbError, after which
// the table is as it was.
int rewriteStoredStatistics(Database& db, const FigHistory& h);

// rewriteStoredStatistics, a failure only noted in the log: nothing reads the stored copy back, and
// the next entry of the profile tries again. Runs where `db` is written (the store worker).
void bringStoredStatisticsInStep(Database& db, const FigHistory& h);

// Brings the stored statistics of the session's history database in step with its in-memory
// history after the game's N or rule changed in the run, on the file's store worker (the window
// paints meanwhile; the rewrite of a long history is a fraction of a second). A file the program
// may not write, or a history that could not be read, is left alone.
void keepStoredStatisticsInStep(Session& s);

}  // namespace velmora
