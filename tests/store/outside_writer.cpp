// Another program writing a database the tests have open, as a database browser or a script of the
// player's would: one row into the table `outside`, committed without waiting for a lock; or, with
// "wal" after the name, the file put in write-ahead-log mode.
// Exit status: 0 committed (in that mode), 1 refused as busy, 2 another failure, 3 not opened.
#include <sqlite3.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 3;
  sqlite3_busy_timeout(db, 0);
  const bool wal = argc > 2 && std::strcmp(argv[2], "wal") == 0;
  bool inMode = !wal;
  const auto mode = [](void* in, int, char** values, char**) {
    *static_cast<bool*>(in) = values[0] && std::strcmp(values[0], "wal") == 0;
    return 0;
  };
  const int rc = wal ? sqlite3_exec(db, "PRAGMA journal_mode=WAL", mode, &inMode, nullptr)
                     : sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO outside VALUES(1); COMMIT", nullptr, nullptr, nullptr);
  const int status = rc == SQLITE_OK && inMode ? 0 : (rc & 0xff) == SQLITE_BUSY ? 1 : 2;
  sqlite3_close(db);
  return status;
}
