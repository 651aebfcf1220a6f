#pragma once
#include <QString>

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

// Copies into the profile folder every template file it lacks: the history database (named after
// the profile), "filnum.mdb", "numsave.mdb" and "Gailv.mdb". A file that exists is never copied
// over, and a copy that fails does not stop the others. Returns false with the first failure.
// Both a new profile and the repair at opening use it, so a repaired folder holds what a new one does.
bool copyMissingProfileTemplates(const QString& folder, const QString& profile, QString* error = nullptr);

}  // namespace velmora
