#include "app/Session.h"

#include <stdexcept>

#include "app/FreedMemory.h"
#include "app/workspace/Workspace.h"
#include "engine/history/StoredHistory.h"
#include "store/StoreWorker.h"

namespace velmora {

namespace {
// The window's connection to a file its store worker writes only reads; a database held in memory
// has no worker, and its one connection stays its writer.
std::unique_ptr<Database> readingOnly(std::unique_ptr<Database> db) {
  if (db && StoreWorker::serves(db->path())) db->refuseWrites();
  return db;
}
}  // namespace

Session::Session(QObject* parent) : QObject(parent) { dblPosMean_ = positionMeans(intBitnum_, blnEspeSL_); }

Session::~Session() = default;

std::array<double, 6> Session::positionMeans(int poolSize, bool special) {
  const double n = poolSize;
  std::array<double, 6> mean{};
  if (!special) {
    for (int k = 1; k <= 5; ++k) mean[k] = (k - 1) * n / 5 + n / 10;
  } else {
    for (int k = 1; k <= 4; ++k) mean[k] = (k - 1) * n / 4 + n / 8;
    mean[5] = n / 2;
  }
  return mean;
}

bool Session::applyRule(int n, bool special) {
  const bool changed = n != intBitnum_ || special != blnEspeSL_;
  intBitnum_ = n;
  blnEspeSL_ = special;
  dblPosMean_ = positionMeans(intBitnum_, blnEspeSL_);
  // What is derived from the draws follows the rule at once, so that no window shows statistics of
  // another N or rule than the one the game has now; the stored draws are unchanged.
  if (!changed || !fig_.blnFigLoaded || fig_.intFigCount < 1) return false;
  recomputeHistory(fig_, 1, intBitnum_, dblPosMean_);
  blnPicCurrent_ = false;
  return true;
}

void Session::announceRule(bool poolSize, bool special, bool historyRecomputed) {
  if (poolSize) Q_EMIT poolSizeChanged(intBitnum_);
  if (special) Q_EMIT specialNumberChanged(blnEspeSL_);
  if (historyRecomputed) Q_EMIT historyChanged();
}

void Session::setPoolSize(int n) { announceRule(true, false, applyRule(n, blnEspeSL_)); }

void Session::setSpecialNumber(bool on) { announceRule(false, true, applyRule(intBitnum_, on)); }

void Session::setGame(int n, bool special) { announceRule(true, true, applyRule(n, special)); }

QStringList Session::setDbFilnum(std::unique_ptr<Database> db) {
  QStringList lost;
  if (workspace_) lost = workspace_->close();
  workspace_.reset();
  dbFilnum_ = readingOnly(std::move(db));
  if (dbFilnum_) {
    workspace_ = std::make_unique<filter::Workspace>(*dbFilnum_);
    workspace_->setPrompter(prompter_);
  }
  return lost;
}

void Session::setDbUser(std::unique_ptr<Database> db) { dbUser_ = readingOnly(std::move(db)); }

void Session::setPrompter(Prompter* prompter) {
  prompter_ = prompter;
  if (workspace_) workspace_->setPrompter(prompter);
}

void Session::setDatabases(std::unique_ptr<Database> user, std::unique_ptr<Database> save,
                           std::unique_ptr<Database> filnum) {
  // The documents of the file before were written or given up when it closed (closeProfile,
  // openProfileDatabases): none is left to lose here. Should one still hold what it cannot write,
  // nothing is replaced over it, in any build: the caller's fault is told, the steps stay.
  QString unwritten;
  if (workspace_ && !workspace_->flush(std::nullopt, &unwritten))
    throw std::logic_error("the profile's files were to be replaced over unwritten filter results: " +
                           unwritten.toStdString());
  setDbUser(std::move(user));
  dbSave_ = std::move(save);
  const QStringList lost = setDbFilnum(std::move(filnum));
  if (!lost.isEmpty())
    throw std::logic_error("filter results were lost replacing the profile's files: " + lost.join(';').toStdString());
  if (dbUser_) strUserDb_ = dbUser_->path();
}

QStringList Session::closeProfile() {
  // The documents write and let go before the database they write into closes.
  QStringList lost;
  if (workspace_) lost = workspace_->close();
  workspace_.reset();
  dbUser_.reset();
  dbSave_.reset();
  dbFilnum_.reset();
  fig_.clear();
  // The documents' rows and the files' caches go back to the system with the profile.
  giveBackFreedMemory();
  return lost;
}

void Session::setFig(FigHistory history) {
  fig_ = std::move(history);
  blnPicCurrent_ = false;
  Q_EMIT historyChanged();
}

bool Session::ensureHistory(QString* error) {
  if (fig_.blnFigLoaded || !dbUser_) return true;
  std::optional<FigHistory> stored = readStoredHistory(*dbUser_, intBitnum_, dblPosMean_, error);
  setFig(stored ? std::move(*stored) : FigHistory{});
  return stored.has_value();
}

}  // namespace velmora
