#pragma once
#include <QString>

namespace velmora {

class Session;

// Opens the entered profile's three databases into the session, repairing a missing folder or
// missing files from the templates (an existing file is never replaced), then loads the in-memory
// history, the newest omission counts and the frequencies. On failure the session holds no open
// database and `error` says what went wrong; the caller ends the program with the fatal message.
bool openProfileDatabases(Session& session, QString* error = nullptr);

}  // namespace velmora
