#pragma once
#include <QByteArray>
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

// Makes `bytes` the whole content of the file named `path`: they are written into a new file in
// the folder the name is in and renamed onto the name only when complete, so a link standing at
// the name is replaced, never written through, and a reader sees the old file or the new one. A
// name that writeRefusal refuses is not written, nor a folder that was swapped for another
// between that check and the write. The new file keeps the mode of a file it replaces.
bool replaceFileContents(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// For tests: runs between replaceFileContents' check of the name and its write (nullptr: none).
void setBeforeReplaceForTests(void (*hook)(const QString& path));

}  // namespace velmora
