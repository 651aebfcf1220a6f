#pragma once
#include <QString>
#include <exception>

namespace velmora {

// The text of a caught failure for a message: SQLite and the standard library report in UTF-8.
inline QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace velmora
