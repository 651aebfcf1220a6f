#pragma once
#include "app/Prompter.h"
#include "store/SettingsStore.h"
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace velmora {

// The player's profiles as the settings application "TRNZ" keeps them: a count, one section per
// slot ("Username" & k, k from 1) with the name and the stored password value, and the position
// entered last. Slots are numbered without gaps.
class ProfileList {
 public:
  static constexpr int kMaxProfiles = 1023;

  // Reads the list. A count that is damaged (not a whole number, negative, above the limit) is
  // kept to 0..1023 and then only the slots present in the store are listed, so a damaged count
  // neither hides profiles nor invents them; a position that is not a whole number becomes 1.
  void load();

  int count() const { return int(names_.size()); }
  QString name(int slot) const { return names_.value(slot - 1); }
  QString password(int slot) const { return passwords_.value(slot - 1); }
  // False for a name that could not have been typed (the settings file may be edited by hand) or
  // whose folder leads out of the data folder: such a profile is listed but never opened.
  bool usable(int slot) const { return slot >= 1 && slot <= count() && usable_[size_t(slot - 1)]; }
  const QStringList& names() const { return names_; }
  // Slot to preselect (1..count, or 0 with an empty list).
  int preselected() const { return ftopt_; }
  // False when the settings file could not be read at the last load: the list is the default one,
  // not the player's.
  bool read() const { return read_; }

  // True when another slot than `exceptSlot` holds the name, letter case not counted.
  bool nameTaken(const QString& name, int exceptSlot = 0) const;

  // Each change below is applied to the list as the settings file holds it when it is written,
  // in one write of the whole list, so that a profile another running copy added or removed
  // meanwhile is kept as that copy left it; the list then is the one written. Only the folders of
  // the profile changed and of profiles new to this list are looked at again (whether they may be
  // opened): the others keep what the last load found. A change is
  // refused where the list was not read (the file could not be read: writing it would drop every
  // profile it holds). Without `why` a failure is told once as any settings write; with it, the
  // caller tells it. Appends a profile and returns its slot, 0 when it was not stored.
  int add(const QString& name, const QString& storedPassword, QString* why = nullptr);
  // Removes the profile listed at `slot`, moving the later ones down; false when that was not stored.
  bool remove(int slot, QString* why = nullptr);
  bool setPassword(int slot, const QString& storedPassword, QString* why = nullptr);
  static void writeEntered(int slot);

  // A deletion's two writes of the list. The first takes the profile at `slot` out of the list and,
  // in the same write, records its deletion as under way in this data folder (its name, stored
  // password and slot, and `asides`, the names its history text and settings are to be moved to),
  // so that a run stopped before the deletion is done leaves what the next start finishes. The
  // second drops the record of `name`; with `relist`, the profile goes back into the list at its
  // slot with its password (its database could not be removed).
  bool removeRecordingDeletion(int slot, const QStringList& asides, QString* why);
  bool endDeletion(const QString& name, bool relist, QString* why);
  // The profiles of this data folder whose deletion is under way, as the file held them at the last
  // load (one stopped on its way, or one whose record could not be dropped), and the names recorded
  // for their files set aside.
  QStringList deletionsUnderWay() const { return deleting_.keys(); }
  QStringList asideNames(const QString& name) const { return deleting_.value(name); }
  // A making that sets aside files standing under its name records first where they go (`asides`);
  // the write of add() that lists the profile drops the record, and endMaking() drops it where the
  // profile is not listed. Those a stopped run left, as the file held them at the last load.
  bool recordMaking(const QString& name, const QStringList& asides, QString* why);
  bool endMaking(const QString& name, QString* why);
  QStringList makingsUnderWay() const { return making_.keys(); }
  QStringList makingAsideNames(const QString& name) const { return making_.value(name); }
  // False where the file holds no count the program wrote (it is missing, or damaged).
  bool countStored() const { return countStored_; }

 private:
  // The list as `file` holds it; a name `known` holds keeps the state given there, the folders of
  // the others are looked at.
  void reload(const SettingsStore::Current& file, const QHash<QString, bool>& known);
  using Edit = std::function<QString(const SettingsStore::Current& file, QStringList& names, QStringList& passwords,
                                     QList<SettingsStore::Entry>& more)>;
  // `concerned`: the profile the change is made to, whose folder is looked at anew.
  bool change(const QString& concerned, const std::function<QString(QStringList& names, QStringList& passwords)>& edit,
              QString* why);
  // As change(), the edit also given the file as it stands and the entries it adds to the write.
  bool changeFile(const QString& concerned, const Edit& edit, QString* why);
  QStringList names_;
  QStringList passwords_;
  std::vector<bool> usable_;
  int ftopt_ = 0;
  bool read_ = true;
  bool countStored_ = true;
  QMap<QString, QStringList> deleting_, making_;
};

// A profile name becomes one folder directly under the data folder: no separators or characters
// a folder name may not hold, not "." or "..", no blanks at its ends nor a dot at either end (a
// hidden folder), not longer than kMaxProfileNameLength, not the name of the data folder's own
// entries. folderNameFault says which rule a name breaks first (None: it breaks none).
inline constexpr int kMaxProfileNameLength = 80;
enum class FolderNameFault { None, Empty, TooLong, Dots, BlankEnds, Forbidden, Reserved };
FolderNameFault folderNameFault(const QString& name);
inline bool isUsableFolderName(const QString& name) { return folderNameFault(name) == FolderNameFault::None; }

// A usable folder name whose folder, links resolved, lies inside the data folder. Everything that
// opens, writes or deletes in a profile's folder asks this first.
bool isUsableProfile(const QString& name);

// Creates the profile folder (kept when it exists) and copies the templates into it.
// Returns false when something could not be created.
bool prepareProfileFolder(const QString& name, QString* error = nullptr);

// Folders of the data folder that hold a profile's history database ("<folder>/<folder>.mdb")
// but are not in `list` nor made by the user-name command: profiles the list lost (a damaged
// settings file), sorted by name.
QStringList lostProfileFolders(const ProfileList& list);

// At start: names the profile folders the list lost and, when the player confirms, adds them to
// the list again, without a password (a lost password cannot be recovered, and the folder's files
// are readable anyway). Nothing is offered where the list or the user-name record could not be
// read, nor a folder whose deletion is under way. Returns the names added.
QStringList offerLostProfiles(Prompter& prompter, ProfileList& list);

// Deletes the files directly in the profile's folder (not the folder, not folders inside it),
// after making sure the folder lies inside the data folder; its history database goes first.
bool deleteProfileFiles(const QString& name, QString* error = nullptr);

// What a profile made or deleted at the player's command came to: `slot`, the profile's slot in
// the list as the file now holds it (0: none); what the player is told, the warnings first (why it
// was not kept, a file that could not be deleted), then the notes (where a deleted profile's files
// are kept).
struct ProfileChange {
  int slot = 0;
  QStringList warnings, notes;
};
// Sets aside the history text and settings of the name that are not the new profile's (left by a
// deleted profile, or put there), where they go recorded first, then adds the profile to the list
// and prepares its folder.
// `slot` 0: it was not stored (told why).
ProfileChange makeProfile(ProfileList& list, const QString& name, const QString& storedPassword);
// Takes the profile at `slot` out of the list, its deletion recorded in the same write, and only
// then deletes its folder's files, its history database first, and sets aside its text and
// settings; the record goes last. A database that cannot be removed leaves the profile listed with
// its password and every file; another file that cannot be removed is set aside, or named. `slot`:
// where the profile stands when the list kept it (told why), else 0.
ProfileChange deleteProfile(ProfileList& list, int slot);
// At start, before anything is asked: finishes each deletion of this data folder that a stopped run
// left under way, or lists the profile again, whole, where its database cannot be removed; and
// tells where a making that a stopped run left before its list's write set files aside.
ProfileChange finishDeletionsUnderWay(ProfileList& list);

// The steps of a making and a deletion, marked for tests: a run stopped between two of them is
// what the next start finds.
enum class ProfileStep {
  DeletionRecorded,  // out of the list, its deletion recorded, in one write
  DatabaseRemoved,   // the deleted profile's history database gone
  FileRemoved,       // one more file of its folder gone (or set aside)
  FileSetAside,      // its history text or its settings moved aside
  MakingListed,      // a new profile listed, its folder not prepared yet
};
void setProfileStepForTests(void (*hook)(ProfileStep step));

// A deletion removes the files of the profile folder only; the profile's history text and its
// settings file outside it would come back to a profile made later under the same name (its draws,
// its game). Moves both to dated names beside them, which no profile reads, unless the folder still
// holds the profile's history database (they are then its own). Returns what to tell the player:
// where they are kept, or what could not be moved; empty when there was nothing to move. `made`:
// they are met by a new profile of the name, not by its deletion (put there, or left by a deletion
// of an earlier build), and told as that. `asides`: the names a deletion's record chose for them
// (a file gone from its name and found at its chosen one was moved there by a run stopped since).
QString setAsideDeletedProfileFiles(const QString& name, bool made = false, const QStringList& asides = {});
// The files setAsideDeletedProfileFiles moves, in its order, and a free dated name for each that is
// there (empty for one that is not).
QStringList profileFilesOutside(const QString& name);
QStringList freeAsideNames(const QString& name);

}  // namespace velmora
