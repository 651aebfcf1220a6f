// Another program writing a database the tests have open, as a database browser or a script of the
// player's would: one row into the table `outside`, committed without waiting for a lock.
// Exit status: 0 committed, 1 refused as busy, 2 another failure, 3 not opened.
#include <sqlite3.h>

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 3;
  sqlite3_busy_timeout(db, 0);
  const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO outside VALUES(1); COMMIT", nullptr, nullptr, nullptr);
  const int status = rc == SQLITE_OK ? 0 : (rc & 0xff) == SQLITE_BUSY ? 1 : 2;
  sqlite3_close(db);
  return status;
}
