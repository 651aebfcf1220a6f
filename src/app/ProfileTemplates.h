#pragma once
#include <QString>
#include <functional>

#include "store/Schemas.h"

namespace velmora::templates {

// The filter database's tables: saved filter settings (`Canshu`), the filter template (`moban`)
// and the combination template's command list (`Xhmb`).
void createFilnumSchema(Database& db);

// Writes any template that is missing from `folder` (the data folder by default). Never
// replaces a file that exists. Throws on failure.
void ensureTemplates(const QString& folder = QString());

}  // namespace velmora::templates

namespace velmora {

// Makes the profile's folder `folder`, directly in the data folder, for its owner alone; kept where
// a folder is there. Empty when the folder is there, else why it could not be made, naming it: a
// name the disk's file system refuses (a FAT disk mounted without UTF-8 names refuses 乙乙) is told
// as a name that cannot be a folder there, any other refusal by its own cause.
QString makeProfileFolder(const QString& folder, const QString& profile);

// Copies into the profile folder every template file it lacks: the history database (named after
// the profile), "filnum.mdb", "numsave.mdb" and "Gailv.mdb". A file that exists is never copied
// over, none is made where something stands beside its name where SQLite keeps a journal or log
// (refusalBesideMissing), and a copy that fails does not stop the others. Returns false with the first failure.
// A new profile's folder is filled so; a repair copies the same files through the variant below, so
// a repaired folder holds what a new one does.
bool copyMissingProfileTemplates(const QString& folder, const QString& profile, QString* error = nullptr);
// The same for a repair, where a history database made anew must say at once what it waits for: it
// is copied only with `historyMade`, which runs on the copy before it takes its name (a DbError
// there fails that copy: nothing stands at the name). Without it (the repair of another file) a
// missing history database stays missing, for the history's own repair to make.
bool copyMissingTemplatesForRepair(const QString& folder, const QString& profile,
                                   const std::function<void(Database&)>& historyMade, QString* error = nullptr);

}  // namespace velmora
