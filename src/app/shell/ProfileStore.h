#pragma once
#include "app/Prompter.h"
#include <QString>
#include <QStringList>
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

  // True when another slot than `exceptSlot` holds the name, letter case not counted.
  bool nameTaken(const QString& name, int exceptSlot = 0) const;

  // Each change below stores the whole list, count, names and passwords, in one write. Appends a
  // profile and returns its slot.
  int add(const QString& name, const QString& storedPassword);
  // Removes a slot, moving the later ones down.
  void remove(int slot);
  void setPassword(int slot, const QString& storedPassword);
  static void writeEntered(int slot);

 private:
  QStringList names_;
  QStringList passwords_;
  std::vector<bool> usable_;
  int ftopt_ = 0;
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
// are readable anyway). Returns the names added.
QStringList offerLostProfiles(Prompter& prompter, ProfileList& list);

// Deletes the files directly in the profile's folder (not the folder, not folders inside it),
// after making sure the folder lies inside the data folder.
bool deleteProfileFiles(const QString& name, QString* error = nullptr);

}  // namespace velmora
