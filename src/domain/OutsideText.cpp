#include "domain/OutsideText.h"

namespace velmora {

namespace {

// How a character is shown in a quote: itself, or an escape when it is a control character, a
// line or paragraph separator, or an invisible format character (a direction override would
// reorder the rest of the message).
QString shownAs(char32_t c) {
  switch (c) {
    case U'\n': return QStringLiteral("\\n");
    case U'\r': return QStringLiteral("\\r");
    case U'\t': return QStringLiteral("\\t");
    default: break;
  }
  const auto category = QChar::category(c);
  const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format ||
                      category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
                      category == QChar::Other_Surrogate;
  if (!hidden) return QString::fromUcs4(&c, 1);
  const QString hex = QString::number(uint(c), 16).toUpper();
  return c < 0x100 ? QStringLiteral("\\x") + hex.rightJustified(2, QChar('0')) : QStringLiteral("\\u") + hex.rightJustified(4, QChar('0'));
}

// `moreFollows`: the text handed in is only the start of the text to quote.
QString quoteStart(QStringView text, bool moreFollows) {
  QString out;
  qsizetype i = 0;
  while (i < text.size()) {
    char32_t c = text[i].unicode();
    qsizetype units = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      units = 2;
    }
    const QString piece = shownAs(c);
    if (out.size() + piece.size() > kQuotedLength) return out + QStringLiteral("…");
    out += piece;
    i += units;
  }
  return moreFollows ? out + QStringLiteral("…") : out;
}

}  // namespace

QString quotedOutside(QStringView text) { return quoteStart(text, false); }

QString quotedOutsideUtf8(QByteArrayView utf8) {
  // A character is at most four bytes, and every character shows as at least one.
  constexpr qsizetype kBytes = 4 * (kQuotedLength + 1);
  if (utf8.size() <= kBytes) return quoteStart(QString::fromUtf8(utf8), false);
  qsizetype cut = kBytes;
  // Not inside a character: back to the first byte of the one cut.
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  return quoteStart(QString::fromUtf8(utf8.first(cut)), true);
}

}  // namespace velmora
