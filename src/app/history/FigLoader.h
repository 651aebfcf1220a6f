#pragma once
#include <QString>

namespace velmora {

class Session;

// Fills the in-memory history (session.fig()) from the profile's `fig`, `Ylqs` and `Gailv`
// tables. Returns false with a message when the tables cannot be read; the history is then empty.
bool LoadFigArrays(Session& session, QString* error = nullptr);

}  // namespace velmora
