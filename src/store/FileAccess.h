#pragma once
#include <QFile>
#include <QString>

namespace velmora {

// Opens `path` for reading only when it is a regular file of at most `maxBytes` bytes (no limit
// when `maxBytes` is negative). A named pipe, a device or a folder is refused without waiting
// for a writer, and a file too large for its reader is refused with the limit in the message.
// The check and the reading concern the same open file, so nothing can be swapped in between.
bool openRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* error = nullptr);

// The folders and files the program makes for its data and settings are for their owner alone:
// other local users may neither list nor read them (they hold password hashes and the draws).
// Both return false when the mode could not be set.
bool makePrivateFolder(const QString& path);
bool makePrivateFile(const QString& path);

}  // namespace velmora
