#pragma once
#include "app/Prompter.h"
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace velmora {

class AppSettings;
class Database;
class ProfileList;
class Session;

// Opens the entered profile's three databases into the session, repairing a missing folder or
// missing files from the templates (an existing file is never replaced), then loads the in-memory
// history, the newest omission counts and the frequencies, and brings the profile's history text
// in step with the stored draws. The busy pointer shows throughout, except over its questions and
// messages, and a long write of the history shows its progress.
//
// A database that is damaged (not a database, a file of zero bytes, a failed quick check, a table
// missing) is offered a rebuild: with the player's confirmation the damaged file is kept aside
// under a dated name, a new one is made from the template, and for the history database the
// profile's own history text is read back in. On failure, or when the player declines, the
// session holds no open database and `error` names the cause and the file; the caller ends the
// program with the fatal message, unless `refused` says the player can mend the cause and enter
// again: a file refused for what stands at its name or beside it (the player moves it), a
// template's copy that could not be made (a full disk: nothing stands at its name), or the
// profile's folder that could not be made (a name the disk's file system refuses, no room). Files already
// made or rebuilt by then stay: `error` says so after the cause (a history database made anew or
// rebuilt, and where the damaged file was kept), and the next entry reads the history text back
// where it holds draws. Nothing is made where something stands beside the missing file's name where
// SQLite keeps its journal or log: that is refused.
bool openProfileDatabases(Prompter& prompter, Session& session, QString* error = nullptr, bool* refused = nullptr);

// Asks the password of a profile against its stored value: the password typed once it matched, or
// nullopt when the player gave up.
using PasswordAsk = std::function<std::optional<QString>(const QString& stored)>;

// The start window's "进入系统" on the profile in `slot` of `list`: a profile that cannot be opened
// (its name unusable) is refused with a message; a profile with a password asks it through `ask`
// (a plain stored value is hashed from then on); the open profile's filter results are written
// first, and what cannot be written is given up only when the player says so. Then the open
// profile closes and the session names the entered one, its slot and its game (takeProfileGame); the caller
// opens its databases (openProfileDatabases). False, with the session as it was, when nothing
// was entered.
bool switchProfile(Prompter& prompter, Session& session, const AppSettings& settings, ProfileList& list, int slot,
                   const PasswordAsk& ask);

// Sets the session's game (N and the special-number rule) from the settings of the profile it
// names, as entering the profile does before its databases are opened and its history read.
void takeProfileGame(Session& session, const AppSettings& settings);

// The fatal message of a profile that cannot be opened, with its cause. It tells the player to
// delete the profile and make a new one only where `profile` names one whose name cannot be a
// folder: for any other cause (a file that is a link or has another name, a rebuild declined, a
// file that cannot be read) the cause says what mends it, and deleting the profile would lose its
// draws and saved selections.
QString fatalOpeningMessage(const QString& cause, const QString& profile = QString());

}  // namespace velmora
