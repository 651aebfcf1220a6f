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

// The shown form of as many whole characters of `text` as fit in `length`, taken from its start
// (or, `fromEnd`, from its end, in their order); `units`: how many of the text's units they are.
QString shownWithin(QStringView text, qsizetype length, bool fromEnd, qsizetype* units) {
  QString out;
  qsizetype taken = 0;
  while (taken < text.size()) {
    const qsizetype at = fromEnd ? text.size() - 1 - taken : taken;
    char32_t c = text[at].unicode();
    qsizetype width = 1;
    if (!fromEnd && text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[at], text[at + 1]);
      width = 2;
    } else if (fromEnd && text[at].isLowSurrogate() && at > 0 && text[at - 1].isHighSurrogate()) {
      c = QChar::surrogateToUcs4(text[at - 1], text[at]);
      width = 2;
    }
    const QString piece = shownAs(c);
    if (out.size() + piece.size() > length) break;
    out = fromEnd ? piece + out : out + piece;
    taken += width;
  }
  *units = taken;
  return out;
}

// `moreFollows`: the text handed in is only the start of the text to quote.
QString quoteStart(QStringView text, bool moreFollows) {
  qsizetype units = 0;
  const QString out = shownWithin(text, kQuotedLength, false, &units);
  return moreFollows || units < text.size() ? out + QStringLiteral("…") : out;
}

}  // namespace

QString quotedOutside(QStringView text) { return quoteStart(text, false); }

QString quotedName(QStringView name, qsizetype length) {
  qsizetype units = 0;
  const QString whole = shownWithin(name, length, false, &units);
  if (units == name.size()) return whole;
  // Two thirds of the room for the start, the rest for the end, one for the "…".
  const qsizetype startRoom = (length - 1) * 2 / 3;
  const QString start = shownWithin(name, startRoom, false, &units);
  qsizetype endUnits = 0;
  const QString end = shownWithin(name.sliced(units), length - 1 - start.size(), true, &endUnits);
  return start + QStringLiteral("…") + end;
}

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
