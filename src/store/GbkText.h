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
// Decodes many pieces of GBK text with one converter: opening a converter costs more than
// decoding a short line, so a reader of many lines keeps one.
class GbkDecoder {
 public:
  GbkDecoder();
  ~GbkDecoder();
  GbkDecoder(const GbkDecoder&) = delete;
  GbkDecoder& operator=(const GbkDecoder&) = delete;
  // As decodeGbk.
  std::optional<QString> decode(const QByteArray& bytes, QString* error = nullptr, qint64 firstByte = 0);

 private:
  void* converter_;
};

std::optional<QByteArray> encodeGbk(const QString& text, QString* error = nullptr);

// The program's own texts stay below this (the largest, a print text of every six-number group,
// is about 18 MB); a larger file is no text of the program's and is refused before it is read.
inline constexpr qint64 kMaxGbkTextBytes = 64 * 1024 * 1024;

// Reads every line (CR LF, LF or CR endings; a last line without an ending counts). Anything but a
// regular file (a pipe, a device, a folder), and a file over `maxBytes`, is refused with an error.
std::optional<QStringList> readGbkLines(const QString& path, QString* error = nullptr, qint64 maxBytes = kMaxGbkTextBytes);

// Writes the lines, each ended by CR LF, as the whole new content of the file (replaceFileContents:
// a link at the name is replaced, never followed; a path writeRefusal refuses is not written).
bool writeGbkLines(const QString& path, const QStringList& lines, QString* error = nullptr);

}  // namespace velmora
