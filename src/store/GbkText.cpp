/*
 * Converts text between GBK and Qt strings through iconv, with UTF-8 as the step in between, and
 * builds reading and writing of whole line files on that. Both directions end in one conversion
 * loop that yields the complete result or nothing, so a bad byte is never skipped or replaced.
 * Reading checks the file, decodes it whole and then splits it into lines; writing joins the
 * lines, encodes them and only then touches the file.
 */
#include "store/GbkText.h"

#include "store/FileAccess.h"
#include "domain/OutsideText.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <iconv.h>

namespace velmora {

namespace {
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

QString unsupported(const char* from) { return QStringLiteral("系统不支持 %1 编码转换").arg(QString::fromLatin1(from)); }

// Converts `in` with the open converter `cd`, which starts afresh.
std::optional<QByteArray> convertWith(iconv_t cd, const QByteArray& in, QString* error, qint64 firstByte) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  QByteArray out;
  // Ten bytes of five Chinese characters need 15 bytes in UTF-8 and get 36 here. The extra 16 keep
  // the buffer from being empty, so doubling it always gains room.
  out.resize(in.size() * 2 + 16);
  char* inPtr = const_cast<char*>(in.constData());
  size_t inLeft = static_cast<size_t>(in.size());
  char* outPtr = out.data();
  size_t outLeft = static_cast<size_t>(out.size());
  bool ok = true;
  while (inLeft > 0) {
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      // iconv has already moved both pointers past what it converted, so the loop resumes there.
      // Resizing may move the buffer, hence outPtr is rebuilt from its offset.
      if (errno == E2BIG) {
        const qsizetype used = outPtr - out.data();
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = static_cast<size_t>(out.size() - used);
        continue;
      }
      ok = false;
      if (error) {
        // inPtr stands at the start of the sequence that failed, also one cut off at the end of
        // the input. Counted from 1: firstByte 100 and index 4 give byte 105.
        const qint64 offset = firstByte + (inPtr - in.constData());
        *error = QStringLiteral("第 %1 字节处的文字无法按 GBK 编码处理").arg(offset + 1);
      }
      break;
    }
  }
  if (!ok) return std::nullopt;
  out.resize(outPtr - out.data());
  return out;
}

std::optional<QByteArray> convert(const char* to, const char* from, const QByteArray& in, QString* error) {
  iconv_t cd = iconv_open(to, from);
  if (cd == kNoConverter) {
    if (error) *error = unsupported(from);
    return std::nullopt;
  }
  auto out = convertWith(cd, in, error, 0);
  iconv_close(cd);
  return out;
}
}  // namespace

// A failed open cannot be returned from here; the kept kNoConverter makes each decode report it.
GbkDecoder::GbkDecoder() : converter_(iconv_open("UTF-8", "GBK")) {}

GbkDecoder::~GbkDecoder() {
  if (converter_ != kNoConverter) iconv_close(static_cast<iconv_t>(converter_));
}

std::optional<QString> GbkDecoder::decode(const QByteArray& bytes, QString* error, qint64 firstByte) {
  if (converter_ == kNoConverter) {
    if (error) *error = unsupported("GBK");
    return std::nullopt;
  }
  auto utf8 = convertWith(static_cast<iconv_t>(converter_), bytes, error, firstByte);
  if (!utf8) return std::nullopt;
  return QString::fromUtf8(*utf8);
}

std::optional<QString> decodeGbk(const QByteArray& bytes, QString* error, qint64 firstByte) {
  return GbkDecoder().decode(bytes, error, firstByte);
}

std::optional<QByteArray> encodeGbk(const QString& text, QString* error) {
  return convert("GBK", "UTF-8", text.toUtf8(), error);
}

std::optional<QStringList> readGbkLines(const QString& path, QString* error, qint64 maxBytes) {
  QFile file;
  if (!openRegularFile(file, path, maxBytes, error)) return std::nullopt;
  QString decodeError;
  auto text = decodeGbk(file.readAll(), &decodeError);
  if (!text) {
    if (error) *error = QStringLiteral("文件 %1 不是 GBK 文本：%2").arg(path, decodeError);
    return std::nullopt;
  }
  QStringList lines;
  forEachLine(reinterpret_cast<const char16_t*>(text->utf16()), text->size(), true, [&](qsizetype start, qsizetype length) {
    lines << text->mid(start, length);
    return true;
  });
  return lines;
}

bool writeGbkLines(const QString& path, const QStringList& lines, QString* error) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  QString encodeError;
  // Encoded before the file is replaced, so a character GBK lacks leaves the old content standing.
  auto bytes = encodeGbk(text, &encodeError);
  if (!bytes) {
    if (error) *error = encodeError;
    return false;
  }
  return replaceFileContents(path, *bytes, error);
}

}  // namespace velmora
