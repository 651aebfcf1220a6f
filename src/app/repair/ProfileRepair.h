#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <memory>

namespace velmora {

class Database;
class Prompter;

namespace repair {

// The title of the question that offers a damaged file's rebuild, and of the fatal message when a
// profile cannot be opened.
inline const QString kDamagedTitle = QStringLiteral("数据库错误");
// The title of what a rebuild tells.
inline const QString kRepairTitle = QStringLiteral("数据库修复");

// One of a profile's three databases as opening checks and repairs it.
struct Target {
  QString fileName;
  QStringList requiredTables;
  void (*schema)(Database&);
  // The combination tables of filnum.mdb are scratch the generators drop and re-create, and can
  // hold tens of megabytes: only the tables the profile keeps are checked, so opening stays quick.
  bool checkWholeFile;
  QString keptData;  // what stays behind in the kept copy when the file is made anew
  // The history database's: runs on its copy of the template (missing, or rebuilt) before the copy
  // takes its name, so that nothing else can stand there; a DbError it throws fails the making, as
  // a failed copy does. A repair of a target without it leaves a missing history database missing.
  std::function<void(Database&)> madeAnew = {};
};

// The profile's three databases: history (index 0), saved selections, filter data.
std::array<Target, 3> profileTargets(const QString& profile);

// How opening one database went: the database, or why not and whether the file is damaged.
struct Attempt {
  std::unique_ptr<Database> db;
  QString path;
  QString cause;
  bool damaged = false;
  // What the player can mend and enter again: what stands at the name or beside it is no file of
  // the program's (the player moves it), the template's copy or the profile's folder could not be
  // made (a full disk, a name the disk refuses).
  bool refused = false;
  bool madeAnew = false;  // the file was missing and this attempt copied it from the template
};

// Opens `t` in the profile's `folder`, repairing a missing folder or missing files from the
// templates (an existing file is never replaced); a file that is not a database, fails the quick
// check or lacks a table the program relies on comes back damaged.
Attempt openWithRepair(const QString& folder, const QString& profile, const Target& t);

// Asks whether to rebuild the damaged file of `a` and does it: the damaged file is kept aside
// under a dated name (`keptAs`) and a new one is copied from the template. `plan` is the last line
// of what the question says will be done; `inUse` says the profile stays open when the player
// declines (otherwise the program ends). False, with the cause in `error`, when nothing was rebuilt.
bool offerRebuild(Prompter& prompter, const QString& folder, const QString& profile, const Target& t, const Attempt& a,
                  const QString& plan, QString* keptAs, QString* error, bool inUse);

// The same for a file that keeps no history: the question names what stays in the kept copy, and
// a rebuild is told.
bool offerRebuildKeepingAside(Prompter& prompter, const QString& folder, const QString& profile, const Target& t,
                              const Attempt& a, QString* error, bool inUse);

// A damaged file found while the profile is in use: `offer` asks about the rebuild of `t` and makes
// the new file (filling `error` when it did not); then `db` goes on with the new file. False, with
// nothing changed, when the templates cannot be written, the player declined, or the rebuild failed
// (told).
using RebuildOffer = std::function<bool(const Attempt& damaged, QString* error)>;
bool rebuildInUse(Prompter& prompter, const QString& profile, const Target& t, Database& db,
                  const std::exception& failure, const RebuildOffer& offer);

}  // namespace repair

// Damage found while `profile` is in use (a recall, a listing, a prize check, a step's write):
// when `failure` says the file of `db` (the profile's saved selections or filter database) is
// damaged, the same rebuild is offered as at opening, the damaged copy kept under a dated name.
// On a rebuild `db` goes on with the new file and the result is true; otherwise (not damage, not
// such a file, declined, or the rebuild failed, which is told) nothing changed and the result is
// false. The history database, whose rebuild reads the history text back in, is the opening's.
bool offerRebuildIfDamaged(Prompter& prompter, const QString& profile, Database& db, const std::exception& failure);

}  // namespace velmora
