#pragma once
#include <QString>

namespace velmora {

// Loads Qt's own Chinese catalogue, so that the standard file, print and message dialogs speak
// Chinese, and makes Chinese the default locale of the program's widgets. Call once, after the
// application object exists. Returns false when the catalogue is missing (the dialogs then stay in
// Qt's own English).
bool useChineseCatalogue();

// Where the catalogue is looked for.
QString qtCatalogueFolder();

}  // namespace velmora
