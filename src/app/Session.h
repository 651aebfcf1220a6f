#pragma once
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "domain/FigHistory.h"
#include "store/Database.h"
#include "store/SettingsStore.h"

namespace velmora {

class Prompter;
namespace filter {
class Workspace;
}

// What the program knows of the current profile and game: the profile's name and databases, the
// game's N and special-number rule, and the in-memory history. Windows follow its signals instead
// of being told by each other. The program has one; tests make their own.
class Session : public QObject {
  Q_OBJECT
 public:
  explicit Session(QObject* parent = nullptr);
  ~Session() override;

  // ---- the profile
  const QString& strUser() const { return strUser_; }
  // Names the profile the next opening opens.
  void setUser(const QString& name) { strUser_ = name; }
  // The profile's history database file (<data>/<profile>/<profile>.mdb once opened).
  const QString& strUserDb() const { return strUserDb_; }
  void setUserDb(const QString& path) { strUserDb_ = path; }
  // Slot of the profile in the profile list (1-based; 0 before one was entered).
  int profileSlot() const { return profileSlot_; }
  void setProfileSlot(int slot) { profileSlot_ = slot; }
  // The per-profile settings application ("Vantro" & profile).
  QString profileApp() const { return profileSettingsApp(strUser_); }

  // The windows read the history database and filnum.mdb through these connections and change them
  // only through the file's store worker: handed to the session, each refuses every write
  // (Database::refuseWrites). The saved selections have no worker; the windows write them here.
  Database* dbUser() const { return dbUser_.get(); }      // history database
  Database* dbSave() const { return dbSave_.get(); }      // numsave.mdb
  Database* dbFilnum() const { return dbFilnum_.get(); }  // filnum.mdb
  // The filter documents over filnum.mdb; there is one exactly while filnum.mdb is open.
  filter::Workspace* workspace() const { return workspace_.get(); }
  // Where the workspace's waits for the store worker (its writes, its close) show their progress;
  // the context of the run hands in its prompter.
  void setPrompter(Prompter* prompter);
  Prompter* prompter() const { return prompter_; }
  void setDbUser(std::unique_ptr<Database> db);
  void setDbSave(std::unique_ptr<Database> db) { dbSave_ = std::move(db); }
  // Closes the workspace of the database it replaces (writing what it holds) and opens one on `db`.
  // Closes the workspace of the file before (its documents write what they hold) and returns the
  // changes that could not be written, one line per table, for the caller to tell.
  [[nodiscard]] QStringList setDbFilnum(std::unique_ptr<Database> db);
  // All three at once, as the profile's opening does.
  void setDatabases(std::unique_ptr<Database> user, std::unique_ptr<Database> save, std::unique_ptr<Database> filnum);
  // Writes and closes the filter documents, then closes the profile's databases and forgets its
  // history. Returns what could not be written (one line per table), for the caller to tell.
  QStringList closeProfile();

  // ---- the game
  int intBitnum() const { return intBitnum_; }  // the game's N (10..30)
  // The setters recompute the position means and announce the rule, also when it stays the same.
  // When the rule did change, the in-memory history's statistics are worked out again under it
  // before the rule is announced (the draws stay as they are), and historyChanged follows.
  void setPoolSize(int n);
  bool blnEspeSL() const { return blnEspeSL_; }  // the fifth number is a special number
  void setSpecialNumber(bool on);
  // Both at once, as entering a profile takes them from its settings: one recomputation.
  void setGame(int n, bool special);
  // The ideal mean of each position (index 1..5), from N and the special-number rule.
  const std::array<double, 6>& dblPosMean() const { return dblPosMean_; }
  static std::array<double, 6> positionMeans(int poolSize, bool special);
  int intDayin() const { return intDayin_; }  // combinations per printed line
  void setDayin(int dayin) { intDayin_ = dayin; }
  // Balls per simulated draw, also the count of numbers a listing combines.
  int intCapacity() const { return intCapacity_; }
  void setCapacity(int k) { intCapacity_ = k; }

  // ---- the history
  const FigHistory& fig() const { return fig_; }
  // Makes `history` the in-memory history and announces the change.
  void setFig(FigHistory history);
  // Reads the stored history into memory when nothing has loaded it yet (a window about to show
  // it calls this first). True when the history is in memory or there is no profile to read; on
  // failure the history is empty and `error` says why.
  bool ensureHistory(QString* error = nullptr);
  // False after every change of the history, so the history analysis window knows to rebuild.
  bool blnPicCurrent() const { return blnPicCurrent_; }
  void setPicCurrent(bool current) { blnPicCurrent_ = current; }

 Q_SIGNALS:
  void poolSizeChanged(int n);
  void specialNumberChanged(bool on);
  // The in-memory history changed (after a stored change was committed, or a load).
  void historyChanged();

 private:
  // Makes (n, special) the rule; true when it differs from the one before.
  bool applyRule(int n, bool special);
  // Announces what applyRule changed: the rule's signals, then the recomputed history.
  void announceRule(bool poolSize, bool special, bool historyRecomputed);
  QString strUser_;
  QString strUserDb_;
  int profileSlot_ = 0;
  int intBitnum_ = 28;
  bool blnEspeSL_ = false;
  std::array<double, 6> dblPosMean_{};
  int intDayin_ = 5;
  int intCapacity_ = 5;

  std::unique_ptr<Database> dbUser_;
  std::unique_ptr<Database> dbSave_;
  std::unique_ptr<Database> dbFilnum_;
  // After the databases, so that it goes first.
  std::unique_ptr<filter::Workspace> workspace_;
  Prompter* prompter_ = nullptr;

  FigHistory fig_;
  bool blnPicCurrent_ = false;
};

}  // namespace velmora
