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
