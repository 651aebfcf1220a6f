#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace velmora {

// Text that came from outside the program (a line of a file, a database cell, a server's answer,
// a setting) is quoted in a message, title, label or log line by its start: at most
// kQuotedLength characters on one line, line ends and other control characters written as escapes
// ("\n", "\t", "\x1B", "\u202E"), then "…" when more followed. Only the start of the text is
// looked at, so quoting a text of many megabytes costs what quoting a short one does, and the
// message stays one that a box can show at once.
inline constexpr qsizetype kQuotedLength = 60;
QString quotedOutside(QStringView text);
// The same for UTF-8 bytes (a database cell, a server's reason phrase): only the start is decoded.
QString quotedOutsideUtf8(QByteArrayView utf8);
// A name from outside (a profile's) is quoted so that names alike in their start are told apart:
// escaped as quotedOutside escapes, whole when it shows in at most `length` characters, else its
// start and its end with "…" between them, in `length` characters with the "…". Only the ends are
// looked at.
QString quotedName(QStringView name, qsizetype length = kQuotedLength);

// Lines of a text read from a file end in CR LF, LF or a lone CR alike. Hands each line of
// text[0, size) to `line(start, length)` (its end not included), in order; `line` returns false
// to stop, and then this returns -1.
// With `final` true every line is handed on, a last one without an end included. With `final`
// false the text is one block of a longer one: the unended rest, and a CR at the very end (the
// LF of its CR LF may open the next block), are kept back; the return value is how much of the
// text was used, and the rest goes in front of the next block. `scanFrom`: the text before it
// holds no line end (it was searched with the block before), so a long line is searched once.
template <class Char, class LineFn>
qsizetype forEachLine(const Char* text, qsizetype size, bool final, LineFn&& line, qsizetype scanFrom = 0) {
  qsizetype start = 0;
  for (qsizetype i = scanFrom; i < size; ++i) {
    const Char c = text[i];
    if (c != Char('\n') && c != Char('\r')) continue;
    if (c == Char('\r') && i + 1 == size && !final) break;
    if (!line(start, i - start)) return -1;
    if (c == Char('\r') && i + 1 < size && text[i + 1] == Char('\n')) ++i;
    start = i + 1;
  }
  if (final && start < size) {
    if (!line(start, size - start)) return -1;
    start = size;
  }
  return start;
}

}  // namespace velmora
