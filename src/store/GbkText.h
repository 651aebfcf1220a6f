#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora {

// Text files of this program are GBK, one record a line, lines ending in CR LF.
// Text that is not valid GBK is an error, never silently turned into replacement characters.

// `firstByte` is the position of `bytes` in its file, so the error names the byte in the file.
std::optional<QString> decodeGbk(const QByteArray& bytes, QString* error = nullptr, qint64 firstByte = 0);
std::optional<QByteArray> encodeGbk(const QString& text, QString* error = nullptr);

// Reads every line (CR LF, LF or CR endings; a last line without an ending counts). Anything but a
// regular file (a pipe, a device, a folder) is refused with an error.
std::optional<QStringList> readGbkLines(const QString& path, QString* error = nullptr);

// Writes the lines, each ended by CR LF, through a temporary file renamed into place.
bool writeGbkLines(const QString& path, const QStringList& lines, QString* error = nullptr);

}  // namespace velmora
