#pragma once
#include <QString>

namespace velmora {

// The data folder, the program's own folder of everything it writes: profile folders, the history
// text folder, reports and exports all live below it. Created on first use.
QString dataDir();

// Where the files that ship with the program (wheels, tips, help pages) are read from:
// <prefix>/share/velmora beside an installed binary, the source tree's data/ otherwise.
QString shippedDataDir();

// Overrides for tests and tools; an empty string restores the default.
void setDataDirOverride(const QString& dir);
void setShippedDataDirOverride(const QString& dir);

// The folders and files the program makes for its data and settings are for their owner alone:
// other local users may neither list nor read them (they hold password hashes and the draws).
// Both return false when the mode could not be set.
bool makePrivateFolder(const QString& path);
bool makePrivateFile(const QString& path);
// Makes the folder `path` (its own folder is there) for its owner alone: 0 when it was made or a
// folder (or a link to one) stands there already, else the errno of the refusal.
int makeOwnFolder(const QString& path);

// <data>/<profile>
QString profileDir(const QString& profile);

// Where `path` leads: links followed (also a link whose target is not there yet), and a part that
// does not exist yet judged by its existing folder. Empty for a loop of links.
QString resolvedPath(const QString& path);

// True when `path` resolves to a location strictly inside `folder` (no "..", links followed).
bool isInsideFolder(const QString& path, const QString& folder);

// Why the program may not write `path`, naming the file; empty when it may. A file is written only
// where its name puts it: followed through its links, it stays in the folder it is named in, and a
// file named in the data folder stays in the data folder. Every writer of a file asks first.
QString writeRefusal(const QString& path);
// The same, telling where the file's folder was found to be when the name was judged (empty when
// that folder was not there yet), so a writer can hold what it opens to what was judged.
QString writeRefusal(const QString& path, QString* judgedFolder);

// The data folder's rule for a folder opened to be written in: a folder named in the data folder
// (or the data folder itself) must really be there. `openedFolder` is where the open folder is, as
// the system tells it (not a new look-up of the name). Empty when it may be written in, else why not.
QString folderRefusal(const QString& namedFolder, const QString& openedFolder);

// Finds `name` in `folder` without regard to case; returns the full path of the existing entry,
// or folder/name when there is none.
QString findCaseInsensitive(const QString& folder, const QString& name);

}  // namespace velmora
